#!/usr/bin/env python3
"""Reads the playlists that test_profile exported, as a player would, and
compares the media each lists with <name>.expect (Windows paths, one a line).
M3U lines are resolved from the folder in <name>.folder; the PLS file is read
with configparser; the WPL file must pass xmllint and its media are read with
ElementTree."""
import configparser
import ntpath
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

d = sys.argv[1]
failed = False


def fail(text):
    global failed
    print("FAIL: " + text)
    failed = True


def expected(name):
    with open(os.path.join(d, name + ".expect"), encoding="cp1252") as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def m3u(path, folder):
    with open(path, "rb") as f:
        data = f.read().decode("cp1252")
    if not data.startswith("#EXTM3U\r\n"):
        fail(path + ": no #EXTM3U header")
    media = []
    for line in data.split("\r\n"):
        if not line or line.startswith("#"):
            continue
        if line.startswith("\\"):
            media.append(ntpath.splitdrive(folder)[0] + line)
        elif len(line) > 1 and line[1] == ":":
            media.append(line)
        else:
            media.append(ntpath.normpath(ntpath.join(folder, line)))
    return media


def pls(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    with open(path, encoding="cp1252") as f:
        parser.read_file(f)
    section = parser["playlist"]
    count = int(section["NumberOfEntries"])
    if section["Version"] != "2":
        fail(path + ": Version " + section["Version"])
    media = [section["File%d" % n] for n in range(1, count + 1)]
    if ("File%d" % (count + 1)) in section:
        fail(path + ": more entries than NumberOfEntries")
    return media


def wpl(path):
    subprocess.run(["xmllint", "--noout", path], check=True)
    root = ET.parse(path).getroot()
    if root.tag != "smil":
        fail(path + ": root " + root.tag)
    return [m.get("src") for m in root.findall("./body/seq/media")]


names = sorted(n[:-len(".expect")] for n in os.listdir(d) if n.endswith(".expect"))
if not names:
    print("no playlists in " + d)
    sys.exit(1)
for name in names:
    path = os.path.join(d, name)
    ext = name.rsplit(".", 1)[1].lower()
    if ext == "m3u":
        with open(path + ".folder", encoding="cp1252") as f:
            got = m3u(path, f.read().strip())
    elif ext == "pls":
        got = pls(path)
    else:
        got = wpl(path)
    want = expected(name)
    if [g.lower() for g in got] != [w.lower() for w in want]:
        fail("%s lists %r, not %r" % (name, got, want))
    else:
        print("ok " + name)
sys.exit(1 if failed else 0)
