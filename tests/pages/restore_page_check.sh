#!/usr/bin/env bash
# Checks what the start-restore page's real restore left (test_pages,
# StartRestorePageRun) with programs we did not write: cmp finds every
# restored file equal to its source, and xmllint parses the restore report.
set -euo pipefail
dir=$1
trap 'rm -rf "$dir"' EXIT
command -v xmllint >/dev/null || { echo "xmllint is not installed"; exit 1; }
[ -f "$dir/restore.html" ] || { echo "no restore report in $dir"; exit 1; }
count=0
while IFS= read -r -d '' source; do
  cmp "$source" "$dir/restored/${source#"$dir/source/"}"
  count=$((count + 1))
done < <(find "$dir/source" -type f -print0)
[ "$count" -ge 6 ] || { echo "only $count files were compared"; exit 1; }
echo "$count restored files equal their sources"
xmllint --html --noout "$dir/restore.html"
iconv -f UTF-16 -t UTF-8 "$dir/restore.html" | grep -q "restore.qxr" || { echo "the report does not name the archive"; exit 1; }
echo "restore report parses and names the archive"
