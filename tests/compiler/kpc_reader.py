#!/usr/bin/python3
"""Reads compiled program-definition files (.kpc) written by the compiler
tests and checks every field against what their sources say.

Written from the format's tables alone: little-endian values; texts with a
length prefix (a byte; 0xFF then a u16; 0xFF, 0xFFFF then a u32); counts as a
u16 (0xFFFF then a u32); tagged list elements (0x0000 none, 0xFFFF new class
with schema, name length and name, 0x8000 | n a class seen before, 0x7FFF and
a u32 for big numbers); one numbering of classes and objects for the file.
"""
import struct
import sys
from pathlib import Path

ELEMENT_FIELDS = {
    "CDataApp_Registry": [("key", "text"), ("include_sub", "i32"), ("values", "texts")],
    "CDataApp_Files": [("source", "text"), ("destination", "text"), ("filter", "i32"), ("reserved", "i32"),
                       ("never_uninstall", "i32"), ("compare_time", "i32"), ("regserver", "i32"),
                       ("time_stamp", "i32")],
    "CDataApp_Links": [("url", "i32"), ("target", "text"), ("arguments", "text"), ("comment", "text"),
                       ("hot_key", "u16"), ("icon_location", "text"), ("show", "i32"), ("icon_index", "i32"),
                       ("working_dir", "text"), ("save_path", "text")],
    "CDataApp_Folders": [("source", "text"), ("destination", "text"), ("include_sub", "i32"),
                         ("extension", "text")],
    "CDataApp_IniFiles": [("file", "text"), ("section", "text"), ("value", "text"), ("value_name", "text")],
}

PROGRAM_FIELDS = [
    ("name", "text"), ("page_text", "text"), ("page_url", "text"), ("max", "text"), ("min", "text"),
    ("restore_note", "text"), ("restore_path", "text"), ("category", "text"), ("subcategory", "text"),
    ("note", "text"), ("path_must_exist", "i32"), ("uninstall", "i32"),
    ("author", "text"), ("company", "text"), ("date", "text"), ("author_page", "text"), ("email", "text"),
    ("file_name", "text"), ("type", "i32"), ("key_name", "text"), ("include_sub", "i32"), ("enable", "i32"),
    ("value_name", "text"), ("program_folder", "text"), ("program_file", "text"),
]
LISTS = [("registry", "CDataApp_Registry"), ("files", "CDataApp_Files"), ("ini", "CDataApp_IniFiles"),
         ("links", "CDataApp_Links"), ("folders", "CDataApp_Folders")]


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.map = [None]  # index 0: none; then classes and objects in order

    def take(self, n):
        if self.pos + n > len(self.data):
            raise Damaged("ends early at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def text(self):
        n = self.u8()
        if n == 0xFF:
            n = self.u16()
            if n == 0xFFFF:
                n = self.u32()
        return self.take(n).decode("cp1252")

    def count(self):
        n = self.u16()
        return self.u32() if n == 0xFFFF else n

    def texts(self):
        return [self.text() for _ in range(self.count())]

    def field(self, kind):
        return {"text": self.text, "i32": self.i32, "u16": self.u16, "texts": self.texts}[kind]()

    def element(self, wanted):
        tag = self.u16()
        if tag == 0x7FFF:
            tag = self.u32()
            is_class, number = bool(tag & 0x80000000), tag & 0x7FFFFFFF
        else:
            is_class, number = bool(tag & 0x8000), tag & 0x7FFF
        if tag == 0xFFFF:
            schema, length = self.u16(), self.u16()
            name = self.take(length).decode("ascii")
            if schema != 0 or name not in ELEMENT_FIELDS:
                raise Damaged("unknown class %r schema %d" % (name, schema))
            self.map.append(("class", name))
        elif is_class:
            if number >= len(self.map) or self.map[number] is None or self.map[number][0] != "class":
                raise Damaged("bad class number %d" % number)
            name = self.map[number][1]
        elif tag == 0:
            raise Damaged("null element")
        else:
            raise Damaged("back reference to object %d" % number)
        if name != wanted:
            raise Damaged("%s in a list of %s" % (name, wanted))
        self.map.append(("object", name))
        return {key: self.field(kind) for key, kind in ELEMENT_FIELDS[name]}

    def program(self):
        record = {key: self.field(kind) for key, kind in PROGRAM_FIELDS}
        for key, cls in LISTS:
            record[key] = [self.element(cls) for _ in range(self.count())]
        return record

    def file(self):
        header = {"format": self.i32(), "version": self.i32(), "version_text": self.text()}
        n = self.i32()
        programs = [self.program() for _ in range(n)]
        if self.pos != len(self.data):
            raise Damaged("%d bytes after the last program" % (len(self.data) - self.pos))
        return header, programs, self.map


def program(**fields):
    """A record with the compiler's defaults and the given fields."""
    record = {key: (0 if kind == "i32" else "") for key, kind in PROGRAM_FIELDS}
    record.update(uninstall=1, include_sub=1, enable=1)
    for key, _ in LISTS:
        record[key] = []
    record.update(fields)
    return record


def files(**fields):
    entry = dict(source="", destination="", filter=0, reserved=0, never_uninstall=0, compare_time=0, regserver=0,
                 time_stamp=0)
    entry.update(fields)
    return entry


EXPECTED = {
    "minimal.kpc": [program(name="Gamma", restore_path="C:\\Gamma", file_name="g.exe", type=-1)],
    "two.kpc": [
        program(name="Alpha Writer", page_text="Alpha home", page_url="http://alpha.test/", max="5.1.2", min="5.0.0",
                restore_note="Close Alpha first", restore_path="$$P_PROGRAMFILES$$\\Alpha", category="Office",
                subcategory="Word processing", note="n" * 300, path_must_exist=1, uninstall=0,
                author="Ann Author", company="Alpha & Co", date="2004-05-06", author_page="http://author.test/",
                email="ann@alpha.test", file_name="alpha.exe", type=1, key_name="alpha.exe", include_sub=0,
                registry=[dict(key="HKEY_CURRENT_USER\\Software\\Alpha", include_sub=1, values=[]),
                          dict(key="HKEY_LOCAL_MACHINE\\Software\\Alpha", include_sub=0, values=["Color", "Size"])],
                files=[files(source="$$P_APPPATH$$\\data\\alpha.dat", destination="$$P_APPPATH$$\\data", filter=1,
                             regserver=1)]),
        program(name="Beta Mail", max="ALL", min="ALL", category="Mail", file_name="beta.exe", type=3,
                key_name="HKEY_LOCAL_MACHINE\\Software\\Beta", value_name="InstallDir",
                registry=[dict(key="HKEY_CURRENT_USER\\Software\\Beta", include_sub=0, values=[])],
                files=[files(source="C:\\Beta\\beta.ini", destination="$$P_APPPATH$$", never_uninstall=1,
                             compare_time=1)],
                ini=[dict(file="$$P_WIN$$\\beta.ini", section="Main", value="$$P_APPPATH$$", value_name="Path")],
                links=[dict(url=0, target="$$P_APPPATHEXE$$", arguments="-quiet", comment="Start Beta", hot_key=0,
                            icon_location="$$P_APPPATHEXE$$", show=0, icon_index=2, working_dir="",
                            save_path="$$P_COMMON_PROGRAMS$$\\Beta\\Beta Mail.lnk")],
                folders=[dict(source="$$P_APPDATA$$\\Beta", destination="$$P_APPDATA$$\\Beta", include_sub=0,
                              extension="*.dat;*.idx")]),
    ],
}


def main():
    folder = Path(sys.argv[1])
    failures = []
    for name, expected in EXPECTED.items():
        path = folder / name
        if not path.exists():
            failures.append("%s: missing" % name)
            continue
        data = path.read_bytes()
        try:
            header, programs, numbering = Reader(data).file()
        except Damaged as e:
            failures.append("%s: %s" % (name, e))
            continue
        if header != {"format": 4, "version": 400002, "version_text": "4.0.2"}:
            failures.append("%s: header %r" % (name, header))
        if data[:8] != bytes.fromhex("04000000821A0600"):
            failures.append("%s: first bytes %s" % (name, data[:8].hex()))
        if len(programs) != len(expected):
            failures.append("%s: %d programs" % (name, len(programs)))
        for i, (got, want) in enumerate(zip(programs, expected)):
            for key in want:
                if got[key] != want[key]:
                    failures.append("%s program %d %s: %r, expected %r" % (name, i, key, got[key], want[key]))
        # Beta refers to the classes Alpha introduced: five classes in all.
        if name == "two.kpc" and sum(1 for m in numbering if m and m[0] == "class") != 5:
            failures.append("two.kpc: classes %r" % [m for m in numbering if m and m[0] == "class"])
        # A cut file is never read as a good one.
        for cut in range(len(data)):
            try:
                Reader(data[:cut]).file()
                failures.append("%s cut at %d read without fault" % (name, cut))
                break
            except Damaged:
                pass
    for line in failures:
        print("FAIL", line)
    print("kpc_reader: %d files, %d failures" % (len(EXPECTED), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
