#!/usr/bin/env bash
# Reads the self-extracting archives that test_engine built, without our
# reader: Python walks the appended directory backwards from the end marker,
# each appended file must be byte for byte the file handed over beside it
# (<name>.part<i>), and the backup archive taken out of it must pass Info-ZIP's
# unzip -t and list the files of the selection with 7-Zip.
set -euo pipefail
dir=$1
trap 'rm -rf "$dir"' EXIT
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 1; }
command -v 7z >/dev/null || { echo "7z is not installed"; exit 1; }
shopt -s nullglob
exes=("$dir"/*.exe)
[ "${#exes[@]}" -gt 0 ] || { echo "no self-extracting archives in $dir"; exit 1; }
for exe in "${exes[@]}"; do
  name=$(basename "$exe" .exe)
  echo "== $name"
  /usr/bin/python3 - "$dir" "$name" <<'PY'
import os, struct, sys
d, name = sys.argv[1], sys.argv[2]
data = open(os.path.join(d, name + ".exe"), "rb").read()
stub = open(os.path.join(d, name + ".stub"), "rb").read()
assert data.startswith(stub), "the executable does not start with the stub"
assert data[-13:] == b"!KEXE_SFX_V3!", data[-13:]
pos = len(data) - 13
count, = struct.unpack_from("<I", data, pos - 4); pos -= 4
entries = []
for _ in range(count):
    n, = struct.unpack_from("<I", data, pos - 4); pos -= 4
    fname = data[pos - n:pos].decode("cp1252"); pos -= n
    size, = struct.unpack_from("<I", data, pos - 4); pos -= 4
    offset, = struct.unpack_from("<I", data, pos - 4); pos -= 4
    entries.insert(0, (fname, offset, size))
want = open(os.path.join(d, name + ".names")).read().split()
assert [e[0] for e in entries] == want, (entries, want)
# The files follow the stub one after another, the directory right after them.
expected = len(stub)
for i, (fname, offset, size) in enumerate(entries):
    assert offset == expected, (fname, offset, expected)
    part = open(os.path.join(d, "%s.part%d" % (name, i)), "rb").read()
    assert data[offset:offset + size] == part, fname
    expected += size
    if fname.lower().endswith(".qxr"):
        open(os.path.join(d, name + ".inner.zip"), "wb").write(part)
assert expected == pos, (expected, pos)
print("directory: %s ok (%d file(s))" % (name, count))
PY
  inner="$dir/$name.inner.zip"
  unzip -tq "$inner"
  listing=$(7z l -ba "$inner")
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    grep -qF "$f" <<<"$listing" || { echo "7z l: $f missing from the archive"; echo "$listing"; exit 1; }
  done < "$dir/$name.files"
  echo "7z: $name ok"
done
