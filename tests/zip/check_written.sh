#!/usr/bin/env bash
# Checks the archives that test_zip wrote with programs we did not write:
# unzip -t, 7z t and Python's zipfile must pass them, and unzip must extract
# them byte for byte as the source tree the test wrote beside them.
set -euo pipefail
dir=$1
# Each run must check what this run wrote, never an earlier run's files.
trap 'rm -rf "$dir" "$tmp"' EXIT
tmp=$(mktemp -d)
for tool in unzip 7z; do command -v $tool >/dev/null || { echo "$tool is not installed"; exit 1; }; done
shopt -s nullglob
archives=("$dir"/*.zip)
[ "${#archives[@]}" -gt 0 ] || { echo "no archives in $dir"; exit 1; }
for z in "${archives[@]}"; do
  name=$(basename "$z" .zip)
  pw=""
  [ -f "$dir/$name.password" ] && pw=$(cat "$dir/$name.password")
  src="$dir/$name.src"
  echo "== $name"
  unzip -tq ${pw:+-P "$pw"} "$z"
  7z t -tzip ${pw:+-p"$pw"} "$z" >/dev/null
  rm -rf "$tmp/x"
  unzip -q ${pw:+-P "$pw"} "$z" -d "$tmp/x"
  diff -r "$tmp/x" "$src"
  rm -rf "$tmp/y"
  7z x -tzip ${pw:+-p"$pw"} -o"$tmp/y" "$z" >/dev/null
  diff -r "$tmp/y" "$src"
  /usr/bin/python3 - "$z" "$src" "$pw" <<'PY'
import os, sys, zipfile
path, src, pw = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(path) as z:
    if pw:
        z.setpassword(pw.encode())
    bad = z.testzip()
    assert bad is None, "bad entry %s" % bad
    for info in z.infolist():
        target = os.path.join(src, *info.filename.rstrip("/").split("/"))
        if info.is_dir():
            assert os.path.isdir(target), info.filename
        else:
            assert z.read(info) == open(target, "rb").read(), info.filename
print("zipfile: %s ok" % os.path.basename(path))
PY
done
