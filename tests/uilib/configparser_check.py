"""Reads the ini file that test_uilib wrote with Python's configparser and
compares every value with the list the test wrote beside it."""
import configparser
import pathlib
import shutil
import sys

folder = pathlib.Path(sys.argv[1])
try:
    ini = folder / "written.ini"
    expected = folder / "written.expected"
    if not ini.exists() or not expected.exists():
        sys.exit(f"missing {ini} or {expected}")
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # names keep their case, as in the program
    parser.read_string(ini.read_bytes().decode("cp1252"))
    failures = 0
    lines = expected.read_bytes().decode("cp1252").splitlines()
    if not lines:
        sys.exit(f"{expected} lists no value: nothing was checked")
    for line in lines:
        section, name, value = line.split("\t")
        got = parser.get(section, name, fallback=None)
        if got != value:
            print(f"[{section}] {name}: configparser read {got!r}, want {value!r}")
            failures += 1
    if failures:
        sys.exit(1)
    print(f"configparser: {len(lines)} values checked")
finally:
    # Each run checks what this run wrote, never an earlier run's files.
    shutil.rmtree(folder, ignore_errors=True)
