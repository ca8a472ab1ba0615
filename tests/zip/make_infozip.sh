#!/usr/bin/env bash
# Makes the archives that test_zip reads with Info-ZIP zip, a program we did
# not write: deflated, stored, password-protected, with data descriptors and
# streamed to a pipe, all of one source tree that the test compares with.
set -euo pipefail
dir=$1
command -v zip >/dev/null || { echo "zip is not installed"; exit 1; }
rm -rf "$dir"
mkdir -p "$dir/src/nested/deeper" "$dir/src/emptydir"
/usr/bin/python3 - "$dir/src" <<'PY'
import random, sys
root = sys.argv[1]
rnd = random.Random(20261217)
text = "".join("line %d of the sample text, with some words repeated\r\n" % i for i in range(4000))
open(root + "/text.txt", "w", newline="").write(text)
open(root + "/random.bin", "wb").write(bytes(rnd.getrandbits(8) for _ in range(70000)))
open(root + "/empty.dat", "wb").close()
open(root + "/nested/deeper/note.txt", "wb").write(b"a note in a nested folder\n")
PY
cd "$dir/src"
zip -q -r ../deflated.zip .
zip -q -r -0 ../stored.zip .
zip -q -r -e -P 'Info Secret' ../encrypted.zip .
zip -q -r -fd ../descriptor.zip .
zip -q -r - . > ../streamed.zip
# From a pipe zip cannot know the size: Zip64 records follow the directory.
zip -q ../stdin.zip - < random.bin
echo "Info-ZIP archives in $dir"
