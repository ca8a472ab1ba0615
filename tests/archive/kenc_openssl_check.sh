#!/usr/bin/env bash
# Decrypts the ".kenc" entries that test_archive wrote with openssl (AES-128
# ECB, no padding) and compares each with its source, cut to the plain size
# that the entry's header records.
set -euo pipefail
dir=$1
trap 'rm -rf "$dir"' EXIT
count=0
for enc in "$dir"/*.kenc; do
  [ -e "$enc" ] || break
  base=${enc%.kenc}
  size=$(od -An -tu4 -j8 -N4 "$enc" | tr -d ' ')
  tail -c +65 "$enc" | openssl enc -d -aes-128-ecb -nopad -K "$(cat "$base.key")" | head -c "$size" \
    | cmp - "$base.plain"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no entries in $dir"; exit 1; }
echo "openssl: $count entries decrypt to their sources"
