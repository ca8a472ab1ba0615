#!/usr/bin/env bash
# Reads the test dialog's report page with xmllint's HTML parser: it must
# parse without complaint, its status section must start with the tested
# path and its link must name the status log, both read back unescaped.
set -euo pipefail
dir=$1
trap 'rm -rf "$dir"' EXIT
command -v xmllint >/dev/null || { echo "xmllint is not installed (libxml2-utils)"; exit 1; }
report=$dir/KProTest.html
[ -f "$report" ] || { echo "no report in $dir"; exit 1; }
status=0
complaints=$(xmllint --html --noout "$report" 2>&1 || true)
[ -z "$complaints" ] || { echo "$report: $complaints"; status=1; }
testfile=$(tr -d '\r\n' < "$dir/KProTest.testfile")
logpath=$(tr -d '\r\n' < "$dir/KProTest.logpath")
got=$(xmllint --html --xpath "normalize-space(//div[@id='status']/text()[1])" "$report")
[ "$got" = "Test File: $testfile" ] || { echo "status line: got [$got], want [Test File: $testfile]"; status=1; }
href=$(xmllint --html --xpath "string(//div[@id='detail']/a/@href)" "$report")
[ "$href" = "$logpath" ] || { echo "log link: got [$href], want [$logpath]"; status=1; }
[ "$status" = 0 ] && echo "xmllint: the test report parses and names the test file and the status log"
exit $status
