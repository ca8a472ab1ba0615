#!/usr/bin/env bash
# Checks the XML documents that test_foundation wrote with xmllint, a parser
# we did not write: each must be well-formed, and the values written into
# values.xml must read back as the lines of values.txt, as element text and
# as the attribute "a".
set -euo pipefail
dir=$1
# Each run must check what this run wrote, never an earlier run's files.
trap 'rm -rf "$dir"' EXIT
command -v xmllint >/dev/null || { echo "xmllint is not installed (libxml2-utils)"; exit 1; }
for name in playlist.xml values.xml cdata.xml edited.xml; do
  [ -f "$dir/$name" ] || { echo "missing $dir/$name"; exit 1; }
  xmllint --noout "$dir/$name"
done

mapfile -t want < "$dir/values.txt"
[ "${#want[@]}" -gt 0 ] || { echo "no values in $dir/values.txt"; exit 1; }
status=0
for i in "${!want[@]}"; do
  n=$((i + 1))
  for path in "/values/v[$n]" "/values/v[$n]/@a"; do
    got=$(xmllint --xpath "string($path)" "$dir/values.xml")
    if [ "$got" != "${want[$i]}" ]; then
      echo "$path: got [$got], want [${want[$i]}]"
      status=1
    fi
  done
done
[ "$(xmllint --xpath 'string(/r/e)' "$dir/cdata.xml")" = 'a<b&c' ] || { echo "cdata.xml: CDATA read wrong"; status=1; }
[ "$(xmllint --xpath 'string(/r/f)' "$dir/cdata.xml")" = 'x]]>y' ] || { echo "cdata.xml: escaped text read wrong"; status=1; }
[ "$status" = 0 ] && echo "xmllint: ${#want[@]} values and 4 documents checked"
exit $status
