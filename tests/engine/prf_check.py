#!/usr/bin/env python3
"""Reads the Outlook profile files that test_engine left with configparser,
as the profile-file import reads them, and compares the values named in
<name>.expect (section, key, value separated by tabs)."""
import configparser
import glob
import os
import shutil
import sys

d = sys.argv[1]
bad = 0
checked = 0
try:
    for expect in sorted(glob.glob(os.path.join(d, "*.expect"))):
        name = os.path.splitext(expect)[0]
        prf = configparser.ConfigParser(interpolation=None, strict=True)
        prf.optionxform = str
        raw = open(name + ".prf", "rb").read()
        # Written as UTF-16 with its byte-order mark, or as ANSI text.
        text = raw.decode("utf-16") if raw[:2] == b"\xff\xfe" else raw.decode("cp1252")
        prf.read_string(text)
        for needed in ("General", "Service List", "Service1", "Personal Folders"):
            if not prf.has_section(needed):
                print("FAIL: %s has no [%s]" % (name, needed)); bad += 1
        for key in ("Name", "PathToPersonalFolders", "EncryptionType"):
            if not prf.has_option("Personal Folders", key):
                print("FAIL: %s: [Personal Folders] defines no %s" % (name, key)); bad += 1
        for line in open(expect, encoding="cp1252"):
            section, key, value = line.rstrip("\n").split("\t")
            got = prf.get(section, key, fallback=None)
            checked += 1
            if got != value:
                print("FAIL: %s [%s] %s is %r, not %r" % (name, section, key, got, value)); bad += 1
finally:
    shutil.rmtree(d, ignore_errors=True)
if checked == 0:
    print("FAIL: no profile file was left in " + d); bad += 1
print("checked %d values" % checked)
sys.exit(1 if bad else 0)
