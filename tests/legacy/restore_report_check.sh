#!/usr/bin/env bash
# Reads the restore report of a run with failures with xmllint's HTML
# parser: it must parse without complaint, name the failed entries (a name
# with markup characters read back as text) and end with the error line.
set -euo pipefail
dir=$1
trap 'rm -f "$dir/Restore.html"' EXIT
command -v xmllint >/dev/null || { echo "xmllint is not installed (libxml2-utils)"; exit 1; }
report=$dir/Restore.html
[ -f "$report" ] || { echo "no report in $dir"; exit 1; }
status=0
complaints=$(xmllint --html --noout "$report" 2>&1 || true)
[ -z "$complaints" ] || { echo "$report: $complaints"; status=1; }
text=$(xmllint --html --xpath "string(//body)" "$report")
for want in 'Failed to restore the file Fav\gone.txt' 'Failed to restore the file Fav\<b>x.txt' \
            'Finished restoring your files with errors'; do
  case "$text" in *"$want"*) ;; *) echo "missing: $want"; status=1;; esac
done
[ "$(xmllint --html --xpath "count(//body//b)" "$report")" = 0 ] || { echo "markup from a name"; status=1; }
[ "$status" = 0 ] && echo "xmllint: the restore report parses and names the failed entries"
exit $status
