#!/usr/bin/env bash
# Checks what the start page's real backup left (test_pages,
# StartBackupPageRun) with programs we did not write: Info-ZIP unzip tests the
# archive, Python's zipfile finds every source file in it with a sound CRC,
# and xmllint parses the run report.
set -euo pipefail
dir=$1
trap 'rm -rf "$dir"' EXIT
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 1; }
command -v xmllint >/dev/null || { echo "xmllint is not installed"; exit 1; }
[ -f "$dir/page-run.qxr" ] || { echo "no archive in $dir"; exit 1; }
unzip -tq "$dir/page-run.qxr"
/usr/bin/python3 - "$dir" <<'PY'
import os, sys, zipfile
d = sys.argv[1]
with zipfile.ZipFile(os.path.join(d, "page-run.qxr")) as z:
    bad = z.testzip()
    if bad is not None:
        sys.exit("bad CRC: " + bad)
    names = [n.replace("\\", "/") for n in z.namelist()]
    for want in open(os.path.join(d, "page-run.names")).read().split("\n"):
        if want and not any(n.endswith("/Src/" + want) for n in names):
            sys.exit("missing from the archive: " + want + " in " + repr(names))
print("archive holds every source file")
PY
xmllint --html --noout "$dir/page-run.html"
iconv -f UTF-16 -t UTF-8 "$dir/page-run.html" | grep -q "PageRun" || { echo "the report does not name the job"; exit 1; }
echo "report parses and names the job"
