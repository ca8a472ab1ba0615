#!/usr/bin/env bash
# Reads the run reports that test_engine wrote with xmllint's HTML parser, a
# parser we did not write: each must parse without complaint, and the text of
# its sections must be the logged lines (listed in <report>.jobinfo,
# <report>.status and, when given, <report>.verify), in order, with the
# outside text read back unescaped.
set -euo pipefail
dir=$1
# Each run must check what this run wrote, never an earlier run's files.
trap 'rm -rf "$dir"' EXIT
command -v xmllint >/dev/null || { echo "xmllint is not installed (libxml2-utils)"; exit 1; }
count=0
status=0
for report in "$dir"/*.html; do
  [ -e "$report" ] || break
  complaints=$(xmllint --html --noout "$report" 2>&1 || true)
  [ -z "$complaints" ] || { echo "$report: $complaints"; status=1; }
  for section in jobinfo status verify; do
    [ "$section" != verify ] || [ -f "${report%.html}.$section" ] || continue
    mapfile -t want < "${report%.html}.$section"
    for i in "${!want[@]}"; do
      n=$((i + 1))
      got=$(xmllint --html --xpath "normalize-space(//div[@id='$section']/text()[$n])" "$report")
      line=$(printf '%s' "${want[$i]}" | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e 's/[[:space:]]\+/ /g')
      if [ "$got" != "$line" ]; then
        echo "$report $section line $n: got [$got], want [$line]"
        status=1
      fi
    done
    extra=$(xmllint --html --xpath "normalize-space(//div[@id='$section']/text()[${#want[@]} + 1])" "$report")
    [ -z "$extra" ] || { echo "$report $section: unexpected line [$extra]"; status=1; }
  done
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no reports in $dir"; exit 1; }
[ "$status" = 0 ] && echo "xmllint: $count run reports checked"
exit $status
