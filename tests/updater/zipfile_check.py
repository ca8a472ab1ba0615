"""Compares the files the update run installed with the entries of the
packages they came from, as Python's zipfile reads them: the same bytes
(SHA-256) and, as os.stat sees it, the entry's modification time."""
import hashlib
import os
import pathlib
import shutil
import sys
import time
import zipfile

folder = pathlib.Path(sys.argv[1])
try:
    manifest = folder / "installed.txt"
    if not manifest.exists():
        sys.exit(f"missing {manifest}")
    lines = manifest.read_text().splitlines()
    if not lines:
        sys.exit(f"{manifest} lists nothing: nothing was checked")
    failures = 0
    for line in lines:
        package, entry, installed = line.split("\t")
        with zipfile.ZipFile(folder / package) as z:
            info = next(i for i in z.infolist() if i.filename.lower() == entry.lower())
            want = hashlib.sha256(z.read(info)).hexdigest()
        path = folder / installed
        got = hashlib.sha256(path.read_bytes()).hexdigest()
        if got != want:
            print(f"{installed}: sha256 {got}, the entry {entry} of {package} has {want}")
            failures += 1
        mtime = time.localtime(os.stat(path).st_mtime)[:6]
        if mtime != info.date_time:
            print(f"{installed}: modified {mtime}, the entry says {info.date_time}")
            failures += 1
    if failures:
        sys.exit(1)
    print(f"zipfile: {len(lines)} installed files checked")
finally:
    shutil.rmtree(folder, ignore_errors=True)
