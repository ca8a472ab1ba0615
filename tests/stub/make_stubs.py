#!/usr/bin/env python3
"""Writes self-extracting files from the restore stub, by the packager's layout:
the stub, the appended files, then per entry offset, size, name bytes and
name length (32-bit little-endian), the entry count and the end marker.

  make_stubs.py <stub.exe> <out folder> hostile
      damaged and hostile tails, one file per case: <case>.exe
  make_stubs.py <stub.exe> <out.exe> pack <file>...
      a good self-extractor of the files, in order
  make_stubs.py <self-extractor.exe> <out folder> unpack
      its appended files, read by the layout alone
"""
import os
import struct
import sys

MARKER = b"!KEXE_SFX_V3!"


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def directory(entries, count=None):
    out = b""
    for offset, size, name in entries:
        out += u32(offset) + u32(size) + name + u32(len(name))
    return out + u32(len(entries) if count is None else count)


def pack(stub, files):
    body = bytearray(stub)
    entries = []
    for name, data in files:
        entries.append((len(body), len(data), name))
        body += data
    return bytes(body) + directory(entries) + MARKER


def hostile(stub):
    data = b"payload of the hostile entry\r\n"
    start = len(stub)
    good = stub + data
    one = lambda name: good + directory([(start, len(data), name)]) + MARKER
    cases = {
        # "Archive contins no data": no entries, too many, names that would
        # leave the work folder, a name longer than 260 bytes, offsets and
        # sizes outside the file, a directory cut short.
        "count0": good + u32(0) + MARKER,
        "count257": good + directory([(start, len(data), b"a.qxr")]) [:-4] + u32(257) + MARKER,
        "dotdot": one(b"..\\QxCanaryUp.qxr"),
        "drive": one(b"C:QxCanaryDrive.qxr"),
        "rooted": one(b"\\QxCanaryRoot.qxr"),
        "longname": one(b"n" * 296 + b".qxr"),
        "offset": good + directory([(len(good) + 4096, 4, b"far.qxr")]) + MARKER,
        "size": good + directory([(start, len(data) + 100000, b"big.qxr")]) + MARKER,
        # Two entries counted, one written: the second is read out of the payload.
        "cut": good + directory([(start, len(data), b"a.qxr")])[:-4] + u32(2) + MARKER,
        # Not a self-extractor at all: the stub starts as a plain restore program.
        "zeros9": one(b"z.qxr") + b"\0" * 9,
        "lowercase": good + directory([(start, len(data), b"l.qxr")]) + MARKER.lower(),
    }
    return cases


def main():
    stub_path, out, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(stub_path, "rb") as f:
        stub = f.read()
    if mode == "hostile":
        os.makedirs(out, exist_ok=True)
        for name, content in hostile(stub).items():
            with open(os.path.join(out, name + ".exe"), "wb") as f:
                f.write(content)
            print(name)
    elif mode == "pack":
        files = []
        for path in sys.argv[4:]:
            with open(path, "rb") as f:
                files.append((os.path.basename(path).encode("latin-1"), f.read()))
        with open(out, "wb") as f:
            f.write(pack(stub, files))
    elif mode == "unpack":
        pos = len(stub) - len(MARKER)
        assert stub[pos:] == MARKER, "no end marker"
        count, = struct.unpack_from("<I", stub, pos - 4)
        pos -= 4
        os.makedirs(out, exist_ok=True)
        for _ in range(count):
            n, = struct.unpack_from("<I", stub, pos - 4)
            name = stub[pos - 4 - n:pos - 4].decode("latin-1")
            pos -= 4 + n
            offset, size = struct.unpack_from("<II", stub, pos - 8)
            pos -= 8
            with open(os.path.join(out, name), "wb") as f:
                f.write(stub[offset:offset + size])
            print(name)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
