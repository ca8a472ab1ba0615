#!/usr/bin/env bash
# Reads the ini files that a My Programs restore wrote with Python's
# configparser: the existing file keeps its value and gains the new one, the
# new file holds its one section and value.
set -euo pipefail
dir=$1/programs
trap 'rm -rf "$dir"' EXIT
[ -f "$dir/demo.ini" ] && [ -f "$dir/new.ini" ] || { echo "no ini files in $dir"; exit 1; }
/usr/bin/python3 - "$dir" <<'PY'
import configparser, sys
d = sys.argv[1]
def read(name):
    c = configparser.ConfigParser(comment_prefixes=(";",), interpolation=None)
    c.optionxform = str
    with open(d + "/" + name, encoding="latin-1") as f:
        c.read_file(f)
    return c
demo, new = read("demo.ini"), read("new.ini")
want = [(demo, "Settings", "Keep", "yes"), (demo, "Settings", "State", "restored"), (new, "Fresh", "Made", "1")]
bad = [(s, k) for c, s, k, v in want if not c.has_option(s, k) or c.get(s, k) != v]
if bad or new.sections() != ["Fresh"]:
    sys.exit("configparser: wrong values %s, sections %s" % (bad, new.sections()))
print("configparser: the restored program's ini values read back")
PY
