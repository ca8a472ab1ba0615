#!/usr/bin/env bash
# The archive that the extract dialog took out of a self-extracting backup
# (under its "(1)" name, next to the original) must pass Info-ZIP's test.
set -euo pipefail
dir=$1
trap 'rm -rf "$dir"' EXIT
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 1; }
archive="$dir/Job(1).qxr"
[ -f "$archive" ] || { echo "no extracted archive in $dir"; exit 1; }
unzip -t "$archive"
