#!/usr/bin/env python3
"""Prints a wrong password that the check byte of every enciphered entry of a
ZIP archive refuses. One wrong password in 256 gets past that one-byte check
of an entry and is then taken for damage, not for a wrong password; a check
of the wrong-password road must not depend on that chance.

  wrong_password.py <archive> <right password>
"""
import sys
import zipfile


def refused_by_every_entry(archive, password):
    for info in archive.infolist():
        if not info.flag_bits & 1:
            continue
        try:
            archive.open(info, pwd=password).close()
        except RuntimeError:  # the check byte refused it
            continue
        except Exception:
            return False
        return False
    return True


def main():
    path, right = sys.argv[1], sys.argv[2].encode()
    with zipfile.ZipFile(path) as archive:
        if not any(info.flag_bits & 1 for info in archive.infolist()):
            sys.exit("no enciphered entry in " + path)
        for n in range(1000):
            candidate = b"not the password %d" % n
            if candidate != right and refused_by_every_entry(archive, candidate):
                print(candidate.decode())
                return
    sys.exit("no wrong password refused by every entry")


main()
