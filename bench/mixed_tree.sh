#!/usr/bin/env bash
# Makes the benchmarks' mixed tree in <base>/Data once (bench/mixed_tree.py)
# and keeps it for later runs; remove <base> to make it again.
set -euo pipefail
base=$1
if [ ! -f "$base/.tree-1" ]; then
  rm -rf "$base"
  mkdir -p "$base/Data"
  /usr/bin/python3 "$(dirname "$0")/mixed_tree.py" "$base/Data"
  touch "$base/.tree-1"
fi
