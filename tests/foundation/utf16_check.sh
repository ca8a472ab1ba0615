#!/usr/bin/env bash
# Converts the UTF-16 file that test_foundation wrote back to code page 1252
# with iconv and compares it with the fixture it was written from.
set -euo pipefail
dir=$1 fixture=$2
trap 'rm -rf "$dir"' EXIT
file=$dir/written_utf16.txt
[ -f "$file" ] || { echo "missing $file"; exit 1; }
[ "$(head -c 2 "$file" | od -An -tx1 | tr -d ' ')" = fffe ] || { echo "$file does not start with FF FE"; exit 1; }
tail -c +3 "$file" | iconv -f UTF-16LE -t CP1252 | cmp - "$fixture"
echo "iconv: $file matches $fixture"
