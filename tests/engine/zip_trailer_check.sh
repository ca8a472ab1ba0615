#!/usr/bin/env bash
# Reads the archives that test_engine finished with a trailer using Info-ZIP's
# unzip and Python's zipfile, readers we did not write: the 120 bytes behind
# the central directory must not disturb them, the entries must be the ones
# listed in <archive>.names, and the trailer's fields are checked one by one.
set -euo pipefail
dir=$1
# Each run must check what this run wrote, never an earlier run's files.
trap 'rm -rf "$dir"' EXIT
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 1; }
count=0
for archive in "$dir"/*.qxr; do
  [ -e "$archive" ] || break
  unzip -tq "$archive" >/dev/null || { echo "unzip -t: $archive"; exit 1; }
  /usr/bin/python3 - "$archive" "${archive%.qxr}.names" <<'EOF'
import sys, zipfile
path, listing = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path) as z:
    bad = z.testzip()
    assert bad is None, f"{path}: damaged entry {bad}"
    want = [l.replace('\\', '/') for l in open(listing).read().split('\n') if l]
    assert sorted(z.namelist()) == sorted(want), f"{path}: {z.namelist()} != {want}"
t = open(path, 'rb').read()[-120:]
assert t[0:6] == b'KBH100', f"{path}: magic {t[0:6]!r}"
if t[6] == 0x01:                      # AES: key type, 32-byte verifier, zeros
    assert t[7] in (0, 1, 2), f"{path}: key type {t[7]}"
    assert any(t[8:40]), f"{path}: empty verifier"
    assert t[40:] == bytes(80), f"{path}: not zero after the verifier"
else:                                 # '0' '0' '0' and the filler i + 100
    assert t[6:9] == b'000', f"{path}: {t[6:9]!r}"
    assert t[9:] == bytes(range(109, 220)), f"{path}: filler"
EOF
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no archives in $dir"; exit 1; }
echo "unzip and zipfile: $count archives with trailers checked"
