# The mixed tree of the whole-program benchmarks: about 210 MB in 5,000 and
# more files (text, compressible binaries, random data, many small files),
# the same bytes on every machine (a fixed seed).
#   mixed_tree.py <folder>
import os, random, struct, sys
root = sys.argv[1]
rnd = random.Random(17)
words = ("backup archive volume restore the of file folder settings profile mail "
         "catalogue and to copy data report session monitor disk").split()
def text(size):
    out, n = [], 0
    while n < size:
        line = " ".join(rnd.choices(words, k=rnd.randint(4, 14))) + ".\r\n"
        out.append(line); n += len(line)
    return "".join(out).encode()[:size]
def records(size):
    # Fixed-width records of small numbers: a binary that deflates well.
    count = size // 32
    vals = [rnd.getrandbits(10) for _ in range(count * 8)]
    return struct.pack("<%dI" % len(vals), *vals)[:size]
def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
for i in range(40):
    write(f"{root}/text/doc{i:02d}.txt", text(1 << 20))
for i in range(2):
    write(f"{root}/text/big{i}.log", text(10 << 20))
for i in range(20):
    write(f"{root}/bin/records{i:02d}.dat", records(3 << 20))
for i in range(10):
    write(f"{root}/random/noise{i}.bin", rnd.randbytes(8 << 20))
for i in range(5000):
    size = rnd.randint(200, 3000)
    body = text(size) if i % 3 else rnd.randbytes(size)
    write(f"{root}/small/d{i // 100:02d}/f{i:04d}.{'txt' if i % 3 else 'bin'}", body)
