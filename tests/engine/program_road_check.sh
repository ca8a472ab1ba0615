#!/usr/bin/env bash
# Checks the archive of the My Programs road test with programs we did not
# write: unzip -t passes, Python's zipfile finds every stored name of
# entries.txt with the bytes of the file named beside it (and none of
# absent.txt; with members.txt, also each control file named there), every
# ".reg" member starts with REGEDIT4, and the restored Internet shortcut reads
# with configparser. Other road tests leave
# their archive under another name: program_road_check.sh <dir> [<archive>].
set -euo pipefail
dir=$1
archive=${2:-programs.qxr}
trap 'rm -rf "$dir"' EXIT
[ -f "$dir/$archive" ] || { echo "no archive in $dir"; exit 1; }
unzip -tq "$dir/$archive"
/usr/bin/python3 - "$dir" "$archive" <<'PY'
import configparser, os, sys, zipfile
d = sys.argv[1]
z = zipfile.ZipFile(os.path.join(d, sys.argv[2]))
names = z.namelist()
def find(name):
    name = name.replace("\\", "/").lower()
    hits = [n for n in names if n.lower() == name or n.lower().endswith("/" + name)]
    return hits
bad = 0
for line in open(os.path.join(d, "entries.txt"), encoding="cp1252"):
    name, content = line.rstrip("\n").split("\t")
    hits = find(name)
    want = open(os.path.join(d, content), "rb").read()
    if len(hits) != 1:
        print("FAIL: %s stored %d times in %s" % (name, len(hits), names)); bad += 1
    elif z.read(hits[0]) != want:
        print("FAIL: %s holds other bytes" % name); bad += 1
for line in open(os.path.join(d, "absent.txt"), encoding="cp1252"):
    if find(line.strip()):
        print("FAIL: %s is stored" % line.strip()); bad += 1
if os.path.exists(os.path.join(d, "members.txt")):
    for line in open(os.path.join(d, "members.txt"), encoding="cp1252"):
        if len(find(line.strip())) != 1:
            print("FAIL: %s is not stored once" % line.strip()); bad += 1
# Registry files are for the registry editor of any Windows version.
for n in names:
    if n.lower().endswith(".reg") and not z.read(n).startswith(b"REGEDIT4"):
        print("FAIL: %s does not start with REGEDIT4" % n); bad += 1
# Made where the platform's Internet shortcut object can (not under Wine).
if os.path.exists(os.path.join(d, "Home.url")):
    url = configparser.ConfigParser(interpolation=None)
    url.read(os.path.join(d, "Home.url"), encoding="cp1252")
    if url["InternetShortcut"]["URL"] != "http://www.example.org/prog/":
        print("FAIL: the shortcut's URL is " + url["InternetShortcut"]["URL"]); bad += 1
print("checked %d names" % len(names))
sys.exit(1 if bad else 0)
PY
