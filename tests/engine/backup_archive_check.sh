#!/usr/bin/env bash
# Checks the archives that the backup-road tests of test_engine wrote, with
# programs we did not write. For each <name>: volumes <name>.v00, .v01 ...
# (zip files, or a plain-copy folder), the selection <name>.src, the expected
# maindata.ini keys <name>.ini, optionally <name>.password (ZIP 2.0) and the
# marker <name>.kenc (entries in the program's own cipher: names only) and
# <name>.only (the relative names an incremental archive holds, one a line) and
# <name>.7z (7-Zip tests the volumes as well).
# unzip -t must pass every volume; Python's zipfile must find every source
# file, split pieces joined in volume order, byte for byte, and maindata.ini.
# A file whose name the OEM code page cannot spell must lie under a substitute
# name "KRename/" + 32 hex digits instead, and never under its own name.
set -euo pipefail
dir=$1
trap 'rm -rf "$dir"' EXIT
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 1; }
shopt -s nullglob
names=()
for src in "$dir"/*.src; do names+=("$(basename "$src" .src)"); done
[ "${#names[@]}" -gt 0 ] || { echo "no backup archives in $dir"; exit 1; }
for name in "${names[@]}"; do
  echo "== $name"
  pw=""
  [ -f "$dir/$name.password" ] && pw=$(cat "$dir/$name.password")
  for v in "$dir/$name".v[0-9][0-9]; do
    [ -f "$v" ] && unzip -tq ${pw:+-P "$pw"} "$v"
    # <name>.7z: 7-Zip must pass the volumes too.
    if [ -f "$v" ] && [ -f "$dir/$name.7z" ]; then 7z t -bd ${pw:+-p"$pw"} "$v" >/dev/null; fi
  done
  /usr/bin/python3 - "$dir" "$name" "$pw" <<'PY'
import configparser, os, re, sys, zipfile
d, name, pw = sys.argv[1], sys.argv[2], sys.argv[3]
src = os.path.join(d, name + ".src")
kenc = os.path.exists(os.path.join(d, name + ".kenc"))
volumes = sorted(p for p in os.listdir(d) if re.fullmatch(re.escape(name) + r"\.v\d\d", p))
control = {"maindata.ini", "index.kix", "treeobj.kdat"}
pieces = {}   # relative name -> [bytes of each piece in order]
substituted = {}  # substitute name -> [bytes of each piece in order]
ini = None

def substitute(name):
    # The substitute name a stored name (or a piece of one, ".nnn") ends in.
    m = re.search(r"(?:^|/)(KRename/[0-9A-Fa-f]{32})(?:\.\d{3})?$", name)
    return name[:m.end(1)] if m else None

def oem(rel):
    # The prefix's OEM code page (437) writes every character as the ANSI one
    # (1252) does: true for ASCII only.
    return rel.encode("cp1252", "replace") == rel.encode("cp437", "replace")

def relative(entry):
    # Stored names carry the whole source path; the selection starts at Src/.
    entry = entry.replace("\\", "/")
    return entry.split("/Src/", 1)[1] if "/Src/" in entry else None

def add(rel, data):
    m = re.fullmatch(r"(.*)\.(\d{3})", rel)
    if m and m.group(1) in pieces:
        pieces[m.group(1)].append(data)
    else:
        pieces.setdefault(rel, []).append(data)

for v in volumes:
    path = os.path.join(d, v)
    if os.path.isdir(path):
        for root, _, files in os.walk(path):
            # A piece's name sorts after its file's: pieces join in order.
            for f in sorted(files):
                full = os.path.join(root, f)
                if f == "maindata.ini":
                    ini = open(full, "rb").read()
                stem = substitute(full.replace(os.sep, "/"))
                if stem is not None:
                    substituted.setdefault(stem, []).append(open(full, "rb").read())
                    continue
                rel = relative(full.replace(os.sep, "/"))
                if rel is not None:
                    add(rel, open(full, "rb").read())
        continue
    with zipfile.ZipFile(path) as z:
        if pw:
            z.setpassword(pw.encode())
        if not kenc:
            assert z.testzip() is None, v
        for info in z.infolist():
            # Names without the UTF-8 flag are in the prefix's ANSI code page.
            if not info.flag_bits & 0x800:
                info.filename = info.filename.encode("cp437").decode("cp1252")
            base = info.filename.rsplit("/", 1)[-1]
            if base == "maindata.ini":
                ini = z.read(info)
            stem = substitute(info.filename[:-5] if kenc and info.filename.endswith(".kenc") else info.filename)
            if stem is not None:
                substituted.setdefault(stem, []).append(b"" if kenc else z.read(info))
                continue
            rel = relative(info.filename)
            if rel is None or info.is_dir():
                # Control files, handlers' lists and registry exports.
                assert (base in control or base.endswith(".kdat") or base.endswith(".kenc") or base.endswith(".reg")
                        or info.is_dir()), info.filename
                continue
            if kenc:
                assert rel.endswith(".kenc"), info.filename
                add(rel[:-5], b"")
            else:
                add(rel, z.read(info))

want = {}
for root, _, files in os.walk(src):
    for f in files:
        full = os.path.join(root, f)
        want[os.path.relpath(full, src).replace(os.sep, "/")] = open(full, "rb").read()
only = os.path.join(d, name + ".only")
if os.path.exists(only):
    keep = set(open(only).read().split("\n")) - {""}
    want = {k: v for k, v in want.items() if k in keep}
renamed = sorted(data for rel, data in want.items() if not oem(rel))
want = {k: v for k, v in want.items() if oem(k)}
assert sorted(pieces) == sorted(want), (sorted(pieces), sorted(want))
assert len(substituted) == len(renamed), (sorted(substituted), len(renamed))
if not kenc:
    for rel, data in want.items():
        assert b"".join(pieces[rel]) == data, rel
    assert sorted(b"".join(p) for p in substituted.values()) == renamed, "substituted files differ"
if not kenc:
    assert ini is not None, "maindata.ini missing"
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read_string(ini.decode("cp1252"))
    expected = dict(line.split("=", 1) for line in open(os.path.join(d, name + ".ini"), encoding="cp1252").read().splitlines() if line)
    assert dict(parser["Main"]) == expected, (dict(parser["Main"]), expected)
print("zipfile: %s ok (%d volume(s), %d file(s), %d under a substitute name)"
      % (name, len(volumes), len(want), len(renamed)))
PY
done
