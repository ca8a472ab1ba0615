#!/usr/bin/env python3
"""Builds previous-version backups for the restore utility's tests: zip
volume sets with and without the 80-byte "KM30" trailer, ".bf0" members,
a traditional zip password (Info-ZIP zip -P), CD folders with the 128-byte
descriptor and the index.kix / indexq.kix table of contents, job records
(ProjectData.xdat), and damaged and hostile variants of each.

Usage: make_fixtures.py OUTDIR TRAILERKEY
TRAILERKEY is the 16-byte key text the tests configure; the repository keeps
none. Every file a test compares is listed in OUTDIR/manifest.json with its
sha256 and its target. The script checks its cipher first (published vectors
and openssl) and stops when anything disagrees.
"""
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zipfile


# ---------------------------------------------------------------- Blowfish

def _pi_words(count):
    digits = count * 8 + 16
    scale = 1 << (4 * digits)

    def arctan_inv(x):
        total = term = scale // x
        x2, k, sign = x * x, 1, -1
        while term:
            term //= x2
            total += sign * (term // (2 * k + 1))
            sign, k = -sign, k + 1
        return total

    frac = 4 * (4 * arctan_inv(5) - arctan_inv(239)) - 3 * scale
    text = format(frac, "x").zfill(digits)
    return [int(text[i * 8:i * 8 + 8], 16) for i in range(count)]


_PI = _pi_words(18 + 4 * 256)
M32 = 0xFFFFFFFF


class Blowfish:
    """The published cipher; blocks as the previous version laid them out:
    each 4-byte half read little-endian."""

    def __init__(self, key):
        key = bytes(key)[:99]
        if 0 in key:
            key = key[:key.index(0)]
        assert key, "empty key"
        self.p = list(_PI[:18])
        self.s = [list(_PI[18 + 256 * b:18 + 256 * (b + 1)]) for b in range(4)]
        k = 0
        for i in range(18):
            word = 0
            for _ in range(4):
                word = (word << 8) | key[k]
                k = (k + 1) % len(key)
            self.p[i] ^= word
        l = r = 0
        for i in range(0, 18, 2):
            l, r = self.block(l, r)
            self.p[i], self.p[i + 1] = l, r
        for b in range(4):
            for i in range(0, 256, 2):
                l, r = self.block(l, r)
                self.s[b][i], self.s[b][i + 1] = l, r

    def f(self, x):
        s = self.s
        return ((((s[0][x >> 24] + s[1][(x >> 16) & 255]) & M32) ^ s[2][(x >> 8) & 255]) + s[3][x & 255]) & M32

    def block(self, l, r, decrypt=False):
        order = range(17, 1, -1) if decrypt else range(16)
        p = self.p
        for i in order:
            l ^= p[i]
            r ^= self.f(l)
            l, r = r, l
        l, r = r, l
        if decrypt:
            r ^= p[1]
            l ^= p[0]
        else:
            r ^= p[16]
            l ^= p[17]
        return l, r

    def _run(self, data, decrypt):
        out = bytearray()
        for off in range(0, len(data), 8):
            l, r = struct.unpack("<II", data[off:off + 8])
            out += struct.pack("<II", *self.block(l, r, decrypt))
        return bytes(out)

    def encrypt(self, data):
        data = bytes(data) + b"\0" * (-len(data) % 8)
        return self._run(data, False)

    def decrypt(self, data):
        return self._run(bytes(data), True)


def _swap_words(data):
    return b"".join(data[i:i + 4][::-1] for i in range(0, len(data), 4))


VECTORS = [  # key, published plain, published cipher (big-endian words)
    ("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"),
    ("0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"),
    ("FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"),
    ("F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"),
]


def self_check():
    for key, plain, cipher in VECTORS:
        bf = Blowfish(bytes.fromhex(key))
        got = bf.encrypt(_swap_words(bytes.fromhex(plain)))
        if got != _swap_words(bytes.fromhex(cipher)):
            sys.exit("Blowfish vector failed for key " + key)
        if bf.decrypt(got) != _swap_words(bytes.fromhex(plain)):
            sys.exit("Blowfish decipher failed for key " + key)
    if Blowfish(b"QxTestTrailerK16").encrypt(b"Secret123").hex().upper() != "347A33CDA078C8391F205D43DDB816E1":
        sys.exit("trailer example failed")
    if Blowfish(b"Secret123").encrypt(b"Hello, world!").hex().upper() != "C520127C217D048A05046832D4E80961":
        sys.exit("member example failed")
    # openssl agrees for 16-byte keys once every 4-byte word is reversed.
    openssl = shutil.which("openssl")
    if openssl is None:
        sys.exit("openssl is not installed")
    for key, text in [(b"QxTestTrailerK16", b"Secret123\0\0\0\0\0\0\0"),
                      (bytes.fromhex(VECTORS[3][0]), bytes(range(64)))]:
        ours = Blowfish(key).encrypt(text)
        theirs = subprocess.run(
            [openssl, "enc", "-provider", "legacy", "-provider", "default", "-bf-ecb", "-nopad",
             "-K", key.hex()], input=_swap_words(text), capture_output=True, check=True).stdout
        if _swap_words(theirs) != ours:
            sys.exit("openssl disagrees for key " + key.hex())


# ------------------------------------------------------ MFC archive streams

class Arc:
    """Writes MFC's CArchive byte format: CString lengths, counts, objects
    with class tags."""

    def __init__(self):
        self.b = bytearray()
        self.classes = {}
        self.map_count = 1

    def u32(self, v):
        self.b += struct.pack("<I", v & M32)
        return self

    def u16(self, v):
        self.b += struct.pack("<H", v)
        return self

    def string(self, s):
        data = s.encode("latin-1") if isinstance(s, str) else s
        n = len(data)
        if n < 255:
            self.b += bytes([n])
        elif n < 0xFFFE:
            self.b += b"\xFF" + struct.pack("<H", n)
        else:
            self.b += b"\xFF\xFF\xFF" + struct.pack("<I", n)
        self.b += data
        return self

    def count(self, n):
        if n < 0xFFFF:
            self.u16(n)
        else:
            self.u16(0xFFFF).u32(n)
        return self

    def object(self, class_name, write_fields):
        if class_name in self.classes:
            self.u16(0x8000 | self.classes[class_name])
        else:
            self.u16(0xFFFF).u16(0).u16(len(class_name))
            self.b += class_name.encode("ascii")
            self.classes[class_name] = self.map_count
            self.map_count += 1
        self.map_count += 1
        write_fields(self)
        return self

    def data(self):
        return bytes(self.b)


def add_info_list(items):
    """A ".kdat" item list: CObArray of CAddInfo."""
    a = Arc().count(len(items))
    for it in items:
        a.object("CAddInfo", lambda a, it=it: a.string(it["path"]).string(it["member"]).u32(it.get("folder", 0))
                 .u32(it["size"]).string(it.get("tree", "")).u32(it.get("type", 0)))
    return a.data()


def tree_list(entries, class_name="CBackupTreeItem"):
    """treeobj.kdat: CObArray of CBackupTreeItem (text, second text, type)."""
    a = Arc().count(len(entries))
    for entry in entries:
        text, text2, code = entry if len(entry) == 3 else (entry[0], "", entry[1])
        a.object(class_name, lambda a, t=text, t2=text2, c=code: a.string(t).string(t2).u32(c))
    return a.data()


def cd_index(discs, disc_count=None, current=7, reserved=5, class_name="CCDObject"):
    """index.kix: the manager's fields, then each disc record directly."""
    a = Arc().u32(0).u32(len(discs) if disc_count is None else disc_count).u32(current).u32(reserved)
    a.u32(len(discs))
    for objects in discs:
        a.u32(0).u32(len(objects)).count(len(objects))
        for o in objects:
            a.object(class_name, lambda a, o=o: a.u32(0).string(o.get("split", "")).string(o["name"])
                     .string(o.get("restore", "")).string(o.get("disc_path", "")).u32(o["size"])
                     .u32(o.get("time", 1104573600)).u32(o["disc"]))
    return a.data()


def cd_path_index(pairs):
    """indexq.kix: a CMap<CString, int> in MFC's map format."""
    a = Arc().count(len(pairs))
    for path, index in pairs:
        a.string(path).u32(index)
    return a.data()


def program_list(programs):
    """myapp.kdat and restored.dat: CObArray of CDataApplicationObject, each
    record in its stored order with its five entry lists."""
    def entries(a, cls, items, write):
        a.count(len(items))
        for it in items:
            a.object(cls, lambda a, it=it: write(a, it))

    def registry(a, r):
        a.string(r["key"]).u32(r.get("sub", 1)).count(len(r.get("values", [])))
        for v in r.get("values", []):
            a.string(v)

    def files(a, f):
        a.string(f["from"]).string(f["to"]).u32(f.get("filter", 0)).u32(0).u32(f.get("never", 0))
        a.u32(f.get("compare", 0)).u32(f.get("regserver", 0)).u32(f.get("time", 0))

    def ini(a, i):
        a.string(i["file"]).string(i["section"]).string(i["value"]).string(i["name"])

    def link(a, l):
        a.u32(l.get("url", 0)).string(l["target"]).string(l.get("args", "")).string(l.get("comment", ""))
        a.u16(0).string(l.get("icon", "")).u32(l.get("show", 0)).u32(l.get("icon_index", 0))
        a.string(l.get("workdir", "")).string(l["save"])

    def folder(a, f):
        a.string(f["from"]).string(f["to"]).u32(f.get("sub", 1)).string(f.get("ext", ""))

    def record(a, p):
        for key in ("name", "page_text", "page_url", "max", "min", "restore_note", "restore_path", "category",
                    "subcategory", "note"):
            a.string(p.get(key, ""))
        a.u32(p.get("must_exist", 0)).u32(p.get("uninstall", 1))
        for key in ("author", "company", "date", "author_page", "email", "file_name"):
            a.string(p.get(key, ""))
        a.u32(p.get("type", -1)).string(p.get("key", "")).u32(p.get("include_sub", 1)).u32(p.get("enable", 1))
        a.string(p.get("value", "")).string(p.get("folder", "")).string(p.get("file", ""))
        entries(a, "CDataApp_Registry", p.get("registry", []), registry)
        entries(a, "CDataApp_Files", p.get("files", []), files)
        entries(a, "CDataApp_IniFiles", p.get("ini", []), ini)
        entries(a, "CDataApp_Links", p.get("links", []), link)
        entries(a, "CDataApp_Folders", p.get("folders", []), folder)

    a = Arc().count(len(programs))
    for prog in programs:
        a.object("CDataApplicationObject", lambda a, prog=prog: record(a, prog))
    return a.data()


def project_data(strings=None, numbers=None, lists=((), ())):
    """ProjectData.xdat: items 1-28 in order, then two string lists."""
    strings = dict(strings or {})
    numbers = dict(numbers or {})
    string_items = [1, 2, 3, 4, 5, 6, 7, 8, 14, 16, 19, 21, 22, 27, 28]
    a = Arc()
    for item in range(1, 29):
        if item in string_items:
            a.string(strings.get(item, ""))
        else:
            a.u32(numbers.get(item, 0))
    for lst in lists:
        a.count(len(lst))
        for s in lst:
            a.string(s)
    return a.data()


# ------------------------------------------------------------- the backups

def trailer(count, password=None, key=None, length=None, flag=None, magic=b"KM30"):
    t = bytearray(80)
    t[0], t[1] = count >> 8, count & 255
    t[4:8] = magic
    if password is not None:
        enc = Blowfish(key).encrypt(password.encode("latin-1"))
        t[2] = 1
        t[3] = len(enc) if length is None else length
        t[8:8 + len(enc)] = enc
    if flag is not None:
        t[2] = flag
    if length is not None:
        t[3] = length
    return bytes(t)


def descriptor(password=None, key=None, length=None, flag=None):
    d = bytearray(128)
    d[0:3] = b"QXR"
    if password is not None:
        enc = Blowfish(key).encrypt(password.encode("latin-1"))
        d[3], d[4] = 1, len(enc)
        d[5:5 + len(enc)] = enc
    if flag is not None:
        d[3] = flag
    if length is not None:
        d[4] = length
    return bytes(d)


def sample_files():
    """Plain files of every awkward size, with their stored member names."""
    seed = hashlib.sha256(b"legacy fixtures").digest()
    stream = b"".join(hashlib.sha256(seed + bytes([i, j])).digest() for i in range(8) for j in range(256))
    return [
        ("My Folders\\docs\\empty.txt", b""),
        ("My Folders\\docs\\one.bin", b"\x01"),
        ("My Folders\\docs\\seven.bin", stream[:7]),
        ("My Folders\\docs\\eight.bin", stream[8:16]),
        ("My Folders\\docs\\block.bin", stream[:65536]),
        ("My Folders\\docs\\zeros.bin", b"ends in zeros" + b"\0" * 11),
        ("My Folders\\docs\\hello.txt", b"Hello, world!"),
    ]


MAINDATA = (b"[Main]\r\nProjectName=Legacy job\r\nProjectDescription=Fixture backup\r\n"
            b"ProjectDate=01/02/2005\r\nProjectTime=10:00:00\r\n")
TREE = tree_list([("Desktop", 30), ("My Folders", 48)])


class Builder:
    def __init__(self, out, key):
        self.out = out
        self.key = key
        self.manifest = {}
        # Per data type, for the backup holding them all: its tree entries,
        # plain members, and (member, data, target) rows for the manifest.
        self.types = {}

    def path(self, *parts):
        p = os.path.join(self.out, *parts)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    def write(self, rel, data):
        with open(self.path(*rel.split("/")), "wb") as f:
            f.write(data)

    def expect(self, fixture, member, data):
        self.manifest.setdefault(fixture, []).append({
            "member": member, "size": len(data), "sha256": hashlib.sha256(data).hexdigest(),
            "target": member.split("\\")[-1]})

    @staticmethod
    def zip_volume(path, members):
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in members:
                info = zipfile.ZipInfo(name.replace("\\", "/"), date_time=(2005, 1, 2, 10, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED if len(data) > 0 else zipfile.ZIP_STORED
                z.writestr(info, data)

    def members(self, password=None):
        files = sample_files()
        control = [("maindata.ini", MAINDATA), ("treeobj.kdat", TREE),
                   ("Desktop.kdat", add_info_list([{"path": "C:\\old\\" + n.split("\\")[-1], "member": n,
                                                    "size": len(d), "tree": n, "type": 30}
                                                   for n, d in files]))]
        out = []
        for name, data in control + files:
            if password:
                out.append((name + ".bf0", Blowfish(password.encode()).encrypt(data)))
            else:
                out.append((name, data))
        return out, files

    def zip_sets(self):
        # One volume, no trailer at all; one with an unprotected trailer.
        members, files = self.members()
        for name, tail in [("zip_plain", b""), ("zip_plain_trailer", trailer(0))]:
            p = self.path(name, "job.qxr")
            self.zip_volume(p, members)
            with open(p, "ab") as f:
                f.write(tail)
            for n, d in files:
                self.expect(name, n, d)
            self.expect(name, "maindata.ini", MAINDATA)

        # Protected: every member under ".bf0", the password in the trailer.
        members, files = self.members("Secret123")
        p = self.path("zip_prot", "job.qxr")
        self.zip_volume(p, members)
        with open(p, "ab") as f:
            f.write(trailer(0, "Secret123", self.key))
        # The same members as the last of two volumes.
        p = self.path("zip_prot_two", "job.qxr")
        self.zip_volume(p, members)
        with open(p, "ab") as f:
            f.write(trailer(2, "Secret123", self.key))
        for n, d in files:
            self.expect("zip_prot", n, d)
        self.expect("zip_prot", "maindata.ini", MAINDATA)

        # Three volumes; the last carries the table, a file split over the
        # last two (first piece plain, the next under ".001").
        big = hashlib.sha256(b"split").digest() * 3000
        first, rest = big[:50000], big[50000:]
        self.zip_volume(self.path("zip_multi", "job.000"), [("My Folders\\a\\one.bin", b"\x01")])
        self.zip_volume(self.path("zip_multi", "job.001"), [("My Folders\\a\\split.bin", first)])
        objects = [[{"name": "My Folders\\a\\one.bin", "size": 1, "disc": 0}],
                   [{"name": "My Folders\\a\\split.bin", "size": len(first), "disc": 1, "split": "split.bin"}],
                   [{"name": "My Folders\\a\\split.bin.001", "size": len(rest), "disc": 2, "split": "split.bin"},
                    {"name": "maindata.ini", "size": len(MAINDATA), "disc": 2}]]
        index = cd_index(objects)
        q = cd_path_index([("My Folders\\a\\one.bin", 0), ("My Folders\\a\\split.bin", 1),
                           ("My Folders\\a\\split.bin.001", 2), ("maindata.ini", 3)])
        p = self.path("zip_multi", "job.qxr")
        self.zip_volume(p, [("My Folders\\a\\split.bin.001", rest), ("maindata.ini", MAINDATA),
                            ("treeobj.kdat", TREE), ("index.kix", index), ("indexq.kix", q)])
        with open(p, "ab") as f:
            f.write(trailer(3))
        self.expect("zip_multi", "My Folders\\a\\split.bin", big)
        self.expect("zip_multi", "My Folders\\a\\one.bin", b"\x01")

        # Entries under the traditional zip password, made by Info-ZIP zip.
        src = self.path("zip_trad_src", "maindata.ini")
        with open(src, "wb") as f:
            f.write(MAINDATA)
        with open(self.path("zip_trad_src", "hello.txt"), "wb") as f:
            f.write(b"Hello, world!")
        target = os.path.abspath(self.path("zip_trad", "job.qxr"))
        subprocess.run(["zip", "-q", "-P", "Zip Secret", target, "maindata.ini", "hello.txt"],
                       cwd=os.path.dirname(src), check=True)
        shutil.rmtree(os.path.dirname(src))
        self.expect("zip_trad", "hello.txt", b"Hello, world!")

    def cd_folders(self):
        files = sample_files()
        for name, password in [("cd_plain", None), ("cd_prot", "Secret123")]:
            objects, pairs = [], []
            for i, (member, data) in enumerate(files):
                objects.append({"name": member, "size": len(data), "disc": 0})
                pairs.append((member, i))
            # A file kept on the disc under another path, restored by its
            # stored name.
            moved = b"moved on the disc\r\n"
            objects.append({"name": "My Folders\\docs\\moved.txt", "size": len(moved), "disc": 0,
                            "disc_path": "ALT\\M0001.DAT", "restore": "moved.txt"})
            pairs.append(("My Folders\\docs\\moved.txt", len(files)))
            objects.append({"name": "maindata.ini", "size": len(MAINDATA), "disc": 0})
            pairs.append(("maindata.ini", len(files) + 1))
            objects.append({"name": "treeobj.kdat", "size": len(TREE), "disc": 0})
            pairs.append(("treeobj.kdat", len(files) + 2))
            stored = [(m, d) for m, d in files] + [("ALT\\M0001.DAT", moved), ("maindata.ini", MAINDATA),
                                                   ("treeobj.kdat", TREE)]
            for member, data in stored:
                rel = name + "/" + member.replace("\\", "/")
                if password:
                    self.write(rel + ".bf0", Blowfish(password.encode()).encrypt(data))
                else:
                    self.write(rel, data)
            self.write(name + "/index.kix", cd_index([objects], current=0))
            self.write(name + "/indexq.kix", cd_path_index(pairs))
            self.write(name + "/backup.qxd", descriptor(password, self.key))
            for member, data in files:
                self.expect(name, member, data)
            self.expect(name, "My Folders\\docs\\moved.txt", moved)
            self.expect(name, "maindata.ini", MAINDATA)

        # A file split over two disc folders (disc1 holds the table).
        big = hashlib.sha256(b"cd split").digest() * 4000
        first, rest = big[:70000], big[70000:]
        objects = [[{"name": "My Folders\\big.bin", "size": len(first), "disc": 0, "split": "big.bin"}],
                   [{"name": "My Folders\\big.bin.001", "size": len(rest), "disc": 1, "split": "big.bin"},
                    {"name": "maindata.ini", "size": len(MAINDATA), "disc": 1}]]
        self.write("cd_split/disc0/My Folders/big.bin", first)
        self.write("cd_split/disc1/My Folders/big.bin.001", rest)
        self.write("cd_split/disc1/maindata.ini", MAINDATA)
        self.write("cd_split/disc1/index.kix", cd_index(objects, current=0))
        self.write("cd_split/disc1/indexq.kix", cd_path_index([("My Folders\\big.bin", 0),
                                                              ("My Folders\\big.bin.001", 1),
                                                              ("maindata.ini", 2)]))
        self.write("cd_split/disc1/backup.qxd", descriptor())
        self.expect("cd_split", "My Folders\\big.bin", big)

    def fav_sets(self):
        """Favourites backups for whole restore runs: the favourites list
        (tree paths "Fav\\..."), its members, a folder record."""
        files = [("Fav\\docs\\" + n.split("\\")[-1], d) for n, d in sample_files()]
        tree = tree_list([("Windows Favorites", 13)])

        def records(extra=()):
            items = [{"path": "C:\\Old\\Favorites\\docs\\" + m.split("\\")[-1], "member": m,
                      "size": len(d), "tree": m} for m, d in files]
            items.append({"path": "C:\\Old\\Favorites\\empty dir", "member": "Fav\\empty dir",
                          "folder": 1, "size": 0, "tree": "Fav\\empty dir"})
            return add_info_list(items + list(extra))

        def expect_all(fixture):
            for m, d in files:
                self.expect(fixture, m, d)
                self.manifest[fixture][-1]["target"] = m[4:]

        plain = [("maindata.ini", MAINDATA), ("treeobj.kdat", tree), ("favorites.kdat", records())] + files
        self.zip_volume(self.path("run_fav", "job.qxr"), plain)
        expect_all("run_fav")

        prot = [(n + ".bf0", Blowfish(b"Secret123").encrypt(d)) for n, d in plain]
        p = self.path("run_fav_prot", "job.qxr")
        self.zip_volume(p, prot)
        with open(p, "ab") as f:
            f.write(trailer(0, "Secret123", self.key))
        expect_all("run_fav_prot")

        # A member that is not in the archive, one whose ".bf0" stream is
        # shorter than its size, and names that would leave the favourites.
        hostile = [
            {"path": "C:\\Old\\Favorites\\gone.txt", "member": "Fav\\gone.txt", "size": 3, "tree": "Fav\\gone.txt"},
            {"path": "C:\\Old\\Favorites\\short.bin", "member": "Fav\\short.bin", "size": 40, "tree": "Fav\\short.bin"},
            {"path": "C:\\Old\\Favorites\\<b>x.txt", "member": "Fav\\<b>x.txt", "size": 3, "tree": "Fav\\<b>x.txt"},
            {"path": "C:\\Old\\..", "member": "Fav\\docs\\one.bin", "size": 1, "tree": "Fav\\docs\\dots"},
            {"path": "C:\\Old\\x.txt", "member": "Fav\\docs\\one.bin", "size": 1, "tree": "Fav\\..\\..\\escaped\\x.txt"},
            {"path": "C:\\Old\\y.txt", "member": "Fav\\docs\\one.bin", "size": 1, "tree": "Fav\\C:\\escaped\\y.txt"},
            {"path": "C:\\Old\\z.txt", "member": "Fav\\docs\\one.bin", "size": 1,
             "tree": "Fav\\\\\\server\\share\\z.txt"},
        ]
        bad = [(n + ".bf0", Blowfish(b"Secret123").encrypt(d)) for n, d in
               [("maindata.ini", MAINDATA), ("treeobj.kdat", tree), ("favorites.kdat", records(hostile))] + files]
        bad.append(("Fav\\short.bin.bf0", Blowfish(b"Secret123").encrypt(b"x" * 16)))
        p = self.path("run_fav_bad", "job.qxr")
        self.zip_volume(p, bad)
        with open(p, "ab") as f:
            f.write(trailer(0, "Secret123", self.key))
        expect_all("run_fav_bad")

        # Three volumes, the list and the table in the last; a file split over
        # the last two, its continuation stored under the ".001" name.
        big = hashlib.sha256(b"fav split").digest() * 3000
        first, rest = big[:50000], big[50000:]
        items = add_info_list([
            {"path": "C:\\Old\\Favorites\\a\\one.bin", "member": "Fav\\a\\one.bin", "size": 1, "tree": "Fav\\a\\one.bin"},
            {"path": "C:\\Old\\Favorites\\a\\split.bin", "member": "Fav\\a\\split.bin", "size": len(big),
             "tree": "Fav\\a\\split.bin"}])
        objects = [[{"name": "Fav\\a\\one.bin", "size": 1, "disc": 0}],
                   [{"name": "Fav\\a\\split.bin", "size": len(first), "disc": 1, "split": "split.bin"}],
                   [{"name": "Fav\\a\\split.bin.001", "size": len(rest), "disc": 2, "split": "split.bin"},
                    {"name": "maindata.ini", "size": len(MAINDATA), "disc": 2}]]
        q = cd_path_index([("Fav\\a\\one.bin", 0), ("Fav\\a\\split.bin", 1),
                           ("Fav\\a\\split.bin.001", 2), ("maindata.ini", 3)])
        # Beside the whole set: the continuation stored elsewhere in the table
        # (not right after the first piece; still whole), and broken sets: a
        # volume gone; the continuation missing from table and volume; a last
        # piece shorter than the listing says.
        misplaced = [objects[0], objects[1], [objects[2][1], objects[2][0]]]
        misplaced_q = cd_path_index([("Fav\\a\\one.bin", 0), ("Fav\\a\\split.bin", 1),
                                     ("maindata.ini", 2), ("Fav\\a\\split.bin.001", 3)])
        lost = [objects[0], objects[1], [objects[2][1]]]
        lost_q = cd_path_index([("Fav\\a\\one.bin", 0), ("Fav\\a\\split.bin", 1), ("maindata.ini", 2)])
        short = rest[:-1000]
        short_objects = [objects[0], objects[1], [dict(objects[2][0], size=len(short)), objects[2][1]]]
        for name, table, paths, last in (("run_multi", objects, q, rest), ("run_multi_gone", objects, q, rest),
                                         ("run_multi_misplaced", misplaced, misplaced_q, rest),
                                         ("run_multi_lost", lost, lost_q, None),
                                         ("run_multi_short", short_objects, q, short)):
            self.zip_volume(self.path(name, "job.000"), [("Fav\\a\\one.bin", b"\x01")])
            if name != "run_multi_gone":
                self.zip_volume(self.path(name, "job.001"), [("Fav\\a\\split.bin", first)])
            p = self.path(name, "job.qxr")
            pieces = [] if last is None else [("Fav\\a\\split.bin.001", last)]
            self.zip_volume(p, pieces + [("maindata.ini", MAINDATA), ("treeobj.kdat", tree), ("favorites.kdat", items),
                                         ("index.kix", cd_index(table)), ("indexq.kix", paths)])
            with open(p, "ab") as f:
                f.write(trailer(3))
        for name in ("run_multi", "run_multi_misplaced"):
            self.expect(name, "Fav\\a\\one.bin", b"\x01")
            self.expect(name, "Fav\\a\\split.bin", big)
            for e in self.manifest[name]:
                e["target"] = e["member"][4:]

        # Two split files of one file name in two folders, side by side in the
        # table: the last piece of the first is followed by the first piece of
        # the second, which shares its split name but is not its continuation.
        other = hashlib.sha256(b"fav split twin").digest() * 2000
        twins = add_info_list([
            {"path": "C:\\Old\\Favorites\\a\\split.bin", "member": "Fav\\a\\split.bin", "size": len(big),
             "tree": "Fav\\a\\split.bin"},
            {"path": "C:\\Old\\Favorites\\b\\split.bin", "member": "Fav\\b\\split.bin", "size": len(other),
             "tree": "Fav\\b\\split.bin"}])
        twin_objects = [[{"name": "Fav\\a\\one.bin", "size": 1, "disc": 0}],
                        [{"name": "Fav\\a\\split.bin", "size": len(first), "disc": 1, "split": "split.bin"}],
                        [{"name": "Fav\\a\\split.bin.001", "size": len(rest), "disc": 2, "split": "split.bin"},
                         {"name": "Fav\\b\\split.bin", "size": 30000, "disc": 2, "split": "split.bin"},
                         {"name": "Fav\\b\\split.bin.001", "size": len(other) - 30000, "disc": 2, "split": "split.bin"},
                         {"name": "maindata.ini", "size": len(MAINDATA), "disc": 2}]]
        twin_q = cd_path_index([(o["name"], i) for i, o in enumerate(sum(twin_objects, []))])
        self.zip_volume(self.path("run_multi_twins", "job.000"), [("Fav\\a\\one.bin", b"\x01")])
        self.zip_volume(self.path("run_multi_twins", "job.001"), [("Fav\\a\\split.bin", first)])
        p = self.path("run_multi_twins", "job.qxr")
        self.zip_volume(p, [("Fav\\a\\split.bin.001", rest), ("Fav\\b\\split.bin", other[:30000]),
                            ("Fav\\b\\split.bin.001", other[30000:]), ("maindata.ini", MAINDATA),
                            ("treeobj.kdat", tree), ("favorites.kdat", twins), ("index.kix", cd_index(twin_objects)),
                            ("indexq.kix", twin_q)])
        with open(p, "ab") as f:
            f.write(trailer(3))
        self.expect("run_multi_twins", "Fav\\a\\split.bin", big)
        self.expect("run_multi_twins", "Fav\\b\\split.bin", other)
        for e in self.manifest["run_multi_twins"]:
            e["target"] = e["member"][4:]

        # The same set protected: every part enciphered on its own, the last
        # one ending inside a cipher block.
        big3 = big + b"end"
        first, rest = big3[:50000], big3[50000:]
        bf = Blowfish(b"Secret123")
        items3 = add_info_list([
            {"path": "C:\\Old\\Favorites\\a\\one.bin", "member": "Fav\\a\\one.bin", "size": 1, "tree": "Fav\\a\\one.bin"},
            {"path": "C:\\Old\\Favorites\\a\\split.bin", "member": "Fav\\a\\split.bin", "size": len(big3),
             "tree": "Fav\\a\\split.bin"}])
        objects3 = [objects[0], [dict(objects[1][0], size=len(first))],
                    [dict(objects[2][0], size=len(rest)), objects[2][1]]]
        self.zip_volume(self.path("run_multi_prot", "job.000"), [("Fav\\a\\one.bin.bf0", bf.encrypt(b"\x01"))])
        self.zip_volume(self.path("run_multi_prot", "job.001"), [("Fav\\a\\split.bin.bf0", bf.encrypt(first))])
        p = self.path("run_multi_prot", "job.qxr")
        self.zip_volume(p, [(n + ".bf0", bf.encrypt(d)) for n, d in
                            [("Fav\\a\\split.bin.001", rest), ("maindata.ini", MAINDATA), ("treeobj.kdat", tree),
                             ("favorites.kdat", items3), ("index.kix", cd_index(objects3)), ("indexq.kix", q)]])
        with open(p, "ab") as f:
            f.write(trailer(3, "Secret123", self.key))
        self.expect("run_multi_prot", "Fav\\a\\one.bin", b"\x01")
        self.expect("run_multi_prot", "Fav\\a\\split.bin", big3)
        for e in self.manifest["run_multi_prot"]:
            e["target"] = e["member"][4:]
        self.multi_fav = {"volumes": [[("Fav\\a\\one.bin", b"\x01")], [("Fav\\a\\split.bin", first)]],
                          "last": [("Fav\\a\\split.bin.001", rest), ("maindata.ini", MAINDATA),
                                   ("favorites.kdat", items3), ("index.kix", cd_index(objects3)), ("indexq.kix", q)],
                          "rows": [("Fav\\a\\one.bin", b"\x01", "FAV\\a\\one.bin"),
                                   ("Fav\\a\\split.bin", big3, "FAV\\a\\split.bin")]}

    def folder_sets(self):
        """My Folders backups: "MyFiles.kdat" with the original places on a
        drive Q: that the test machine lacks, in zip mode and on CD."""
        files = sample_files()
        tree = tree_list([("My Folders", 48)])
        items = [{"path": "Q:\\Data\\docs\\" + m.split("\\")[-1], "member": m, "size": len(d),
                  "tree": "Q:\\Data\\docs\\" + m.split("\\")[-1]} for m, d in files]
        items.append({"path": "Q:\\Data\\empty", "member": "My Folders\\empty", "folder": 1, "size": 0,
                      "tree": "Q:\\Data\\empty"})
        hostile = [{"path": "Data\\rel.txt", "member": files[1][0], "size": 1, "tree": "Q:\\Data\\rel.txt"},
                   {"path": "Q:\\Data\\..\\..\\up.txt", "member": files[1][0], "size": 1,
                    "tree": "Q:\\Data\\up.txt"}]
        listing = add_info_list(items + hostile)

        def expect_all(fixture, pairs):
            for m, d in pairs:
                self.expect(fixture, m, d)
                self.manifest[fixture][-1]["target"] = "Data\\docs\\" + m.split("\\")[-1]

        self.zip_volume(self.path("run_folders", "job.qxr"),
                        [("maindata.ini", MAINDATA), ("treeobj.kdat", tree), ("MyFiles.kdat", listing)] + files)
        expect_all("run_folders", files)
        self.folder_items = items
        self.types["folders"] = ([("My Folders", 48)], [("MyFiles.kdat", add_info_list(items))] + files,
                                 [(m, d, "FOLDERS\\Data\\docs\\" + m.split("\\")[-1]) for m, d in files])

        # One protected disc.
        stored = [("maindata.ini", MAINDATA), ("treeobj.kdat", tree), ("MyFiles.kdat", listing)] + files
        objects = [{"name": m, "size": len(d), "disc": 0} for m, d in stored]
        for m, d in stored:
            self.write("run_folders_cd/" + m.replace("\\", "/") + ".bf0", Blowfish(b"Secret123").encrypt(d))
        self.write("run_folders_cd/index.kix", cd_index([objects], current=0))
        self.write("run_folders_cd/indexq.kix", cd_path_index([(o["name"], i) for i, o in enumerate(objects)]))
        self.write("run_folders_cd/backup.qxd", descriptor("Secret123", self.key))
        expect_all("run_folders_cd", files)

        # A file split over two discs; the second holds the table.
        big = hashlib.sha256(b"folders split").digest() * 4000
        first, rest = big[:70000], big[70000:]
        split_list = add_info_list([{"path": "Q:\\Data\\docs\\big.bin", "member": "My Folders\\big.bin",
                                     "size": len(big), "tree": "Q:\\Data\\docs\\big.bin"}])
        objects = [[{"name": "My Folders\\big.bin", "size": len(first), "disc": 0, "split": "big.bin"}],
                   [{"name": "My Folders\\big.bin.001", "size": len(rest), "disc": 1, "split": "big.bin"},
                    {"name": "maindata.ini", "size": len(MAINDATA), "disc": 1},
                    {"name": "MyFiles.kdat", "size": len(split_list), "disc": 1}]]
        # The same with the continuation last on its disc, after the lists.
        misplaced = [objects[0], [objects[1][1], objects[1][2], objects[1][0]]]
        for name, table, paths in (
                ("run_folders_cdsplit", objects, [("My Folders\\big.bin", 0), ("My Folders\\big.bin.001", 1),
                                                  ("maindata.ini", 2), ("MyFiles.kdat", 3)]),
                ("run_folders_cdsplit_misplaced", misplaced, [("My Folders\\big.bin", 0), ("maindata.ini", 1),
                                                              ("MyFiles.kdat", 2), ("My Folders\\big.bin.001", 3)])):
            self.write(name + "/disc0/My Folders/big.bin", first)
            self.write(name + "/disc1/My Folders/big.bin.001", rest)
            self.write(name + "/disc1/maindata.ini", MAINDATA)
            self.write(name + "/disc1/MyFiles.kdat", split_list)
            self.write(name + "/disc1/index.kix", cd_index(table, current=0))
            self.write(name + "/disc1/indexq.kix", cd_path_index(paths))
            self.write(name + "/disc1/backup.qxd", descriptor())
            expect_all(name, [("My Folders\\big.bin", big)])

    def data_sets(self):
        """Desktop, fonts, address book and browser settings in one backup."""
        seed = hashlib.sha256(b"data types").digest()
        desk = [("Desktop\\notes\\x.txt", b"desktop note\r\n"), ("Desktop\\big.bin", seed * 2048 + b"\0\0")]
        fonts = [("Fonts\\qxtest.ttf", seed * 3)]
        wab = [("WAB\\old.wab", b"first book\0"), ("WAB\\second.wab", b"second book")]
        ie_reg = (b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxLegacyIE]\r\n"
                  b"\"Path\"=\"$$P_WIN$$\\\\x\"\r\n")
        ie = [("IE\\settings.reg", ie_reg, 52), ("IE\\cookie.txt", b"cookie", 53), ("IE\\history.dat", b"h", 54)]
        lists = [
            ("Desktop.kdat", add_info_list([{"path": "C:\\Old\\" + m, "member": m, "size": len(d), "tree": m,
                                             "type": 30} for m, d in desk])),
            ("Fonts.kdat", add_info_list([{"path": "C:\\WINDOWS\\" + m, "member": m, "size": len(d)}
                                          for m, d in fonts])),
            ("wab.kdat", add_info_list([{"path": "C:\\Old\\Address Book\\" + m[4:], "member": m, "size": len(d)}
                                        for m, d in wab])),
            ("iesettings.kdat", add_info_list([{"path": "C:\\Old\\IE\\" + m[3:], "member": m, "size": len(d),
                                                "type": t} for m, d, t in ie])),
        ]
        tree = tree_list([("Desktop", 30), ("Fonts", 24), ("WAB", 15), ("IE", 52)])
        members = [("maindata.ini", MAINDATA), ("treeobj.kdat", tree)] + lists + desk + fonts + wab + \
            [(m, d) for m, d, _ in ie]
        prot = [(n + ".bf0", Blowfish(b"Secret123").encrypt(d)) for n, d in members]
        p = self.path("run_data", "job.qxr")
        self.zip_volume(p, prot)
        with open(p, "ab") as f:
            f.write(trailer(0, "Secret123", self.key))
        targets = [(desk[0], "desk\\notes\\x.txt"), (desk[1], "desk\\big.bin"), (fonts[0], "fonts\\qxtest.ttf"),
                   (wab[0], "wab\\me.wab"), ((ie[1][0], ie[1][1]), "cookies\\cookie.txt")]
        for (m, d), target in targets:
            self.expect("run_data", m, d)
            self.manifest["run_data"][-1]["target"] = target
        tokens = {"desk": "CHOSEN", "fonts": "FONTS", "wab": "WAB", "cookies": "COOKIES"}
        self.types["data"] = ([("Desktop", 30), ("Fonts", 24), ("WAB", 15), ("IE", 52)], members[2:],
                              [(m, d, tokens[t.split("\\")[0]] + t[t.index("\\"):]) for (m, d), t in targets])

    def settings_sets(self):
        """Registry keys and Windows settings: exports in both encodings, two
        of one settings group, a sound file that goes with its group."""
        def utf16(text):
            return b"\xff\xfe" + text.encode("utf-16-le")
        key1 = utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxLegacyReg]\r\n"
                     "\"One\"=\"1\"\r\n")
        key2 = b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxLegacyReg2]\r\n\"Two\"=\"2\"\r\n"
        ap1 = b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxLegacyWS]\r\n\"A1\"=\"$$P_WIN$$\\\\one\"\r\n"
        ap2 = utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxLegacyWS]\r\n"
                    "\"A2\"=\"2\"\r\n")
        media = b"media export\r\n"
        wav = b"RIFF" + hashlib.sha256(b"wav").digest() + b"\0" * 4
        reg = [("Registry\\key1.reg", key1, "HKCU\\Software\\QxLegacyReg"),
               ("Registry\\key2.reg", key2, "HKCU\\Software\\QxLegacyReg2")]
        ws = [("WinSettings\\appear1.reg", ap1, 57), ("WinSettings\\media.reg", media, 65),
              ("WinSettings\\appear2.reg", ap2, 57), ("WinSettings\\qxtest.wav", wav, 69)]
        members = [("maindata.ini", MAINDATA), ("treeobj.kdat", tree_list([("Registry", 51), ("Settings", 55)])),
                   ("regsitry.kdat", add_info_list([{"path": "C:\\Old\\" + m, "member": m, "size": len(d),
                                                     "tree": t, "type": 51} for m, d, t in reg])),
                   ("winsettings.kdat", add_info_list([{"path": "C:\\Old\\" + m, "member": m, "size": len(d),
                                                        "type": t} for m, d, t in ws]))]
        members += [(m, d) for m, d, _ in reg] + [(m, d) for m, d, _ in ws]
        self.zip_volume(self.path("run_settings", "job.qxr"), members)
        self.expect("run_settings", "WinSettings\\qxtest.wav", wav)
        self.manifest["run_settings"][-1]["target"] = "Media\\qxtest.wav"
        self.types["settings"] = ([("Registry", 51), ("Settings", 55)], members[2:],
                                  [("WinSettings\\qxtest.wav", wav, "MEDIA\\qxtest.wav")])

    def program_sets(self):
        """My Programs: myapp.kdat with the program records, one AppObj.xdat
        item list per program below "APP\<name>", the program's files,
        registry export, filtered copy and folder files; a hostile program;
        the same good program on a protected disc; restored.dat files."""
        stamp = 1104573600
        demo = {
            "name": "QxDemo", "min": "ALL", "max": "ALL", "file_name": "demo.exe", "type": -1,
            "registry": [{"key": "HKEY_CURRENT_USER\\Software\\QxLegacyApp"}],
            "files": [
                {"from": "$$P_APPPATH$$\\filtered.cfg", "to": "$$P_APPPATH$$", "filter": 1},
                {"from": "C:\\Old\\System\\qxdemo.dll", "to": "$$P_APPPATH$$\\lib", "regserver": 1},
                {"from": "C:\\Old\\keep.dat", "to": "$$P_APPPATH$$", "compare": 1, "time": stamp},
                {"from": "C:\\Old\\System\\gone.dll", "to": "$$P_APPPATH$$\\lib", "regserver": 1},
            ],
            "ini": [
                {"file": "$$P_APPPATH$$\\demo.ini", "section": "Settings", "name": "State", "value": "restored"},
                {"file": "$$P_APPPATH$$\\new.ini", "section": "Fresh", "name": "Made", "value": "1"},
            ],
            "links": [
                {"target": "$$P_APPPATH$$\\demo.exe", "args": "-open \"$$P_APPPATH$$\\Data\"",
                 "comment": "Quillmoor demo", "icon": "$$P_APPPATH$$\\demo.exe", "icon_index": 1,
                 "workdir": "$$P_APPPATH$$", "show": 7, "save": "$$P_APPPATH$$\\Menu\\Demo.txt"},
                {"url": 1, "target": "http://127.0.0.1/qxdemo", "args": "$$P_APPPATH$$",
                 "save": "$$P_APPPATH$$\\Menu\\Site"},
                {"target": "$$P_APPPATH$$\\demo.exe", "save": "$$P_COMMON_PROGRAMS$$\\QxDemo\\Common Demo.lnk"},
            ],
            "folders": [{"from": "C:\\Old\\QxDemo\\Data", "to": "C:\\Old\\QxDemo\\Data"}],
        }
        block = hashlib.sha256(b"program block").digest() * 2048
        reg = (b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxLegacyApp]\r\n"
               b"\"Folder\"=\"$$P_APPPATH$$\"\r\n\"Exe\"=\"$$P_APPPATH$$\\\\demo.exe\"\r\n")
        plain = [  # (member below APP\QxDemo, data, type, tree path, target below the restore folder)
            ("Files\\demo.exe", b"MZdemo\0", 44, "", "demo.exe"),
            ("Files\\sub\\data.bin", block, 44, "", "sub\\data.bin"),
            ("Files\\empty.txt", b"", 44, "", "empty.txt"),
            ("AFile\\qxdemo.dll", b"dll bytes", 46, "1", "lib\\qxdemo.dll"),
            ("AFolder\\notes\\n.txt", b"folder note\r\n", 47, "$$P_APPPATH$$\\Data", "Data\\notes\\n.txt"),
            ("AFolder\\zeros.bin", b"zeros" + b"\0" * 11, 47, "$$P_APPPATH$$\\Data", "Data\\zeros.bin"),
        ]
        special = [
            ("Files\\demo.ini", b"[Settings]\r\nKeep=yes\r\n; stays\r\n", 44, ""),
            # The filtered copy first: a plain copy restored after it would show.
            ("AFile\\filtered.cfg", b"root=$$P_APPPATH$$\r\nexe=$$P_APPPATH$$\\demo.exe\r\n", 49, "0"),
            ("Files\\filtered.cfg", b"the plain copy, never restored\r\n", 44, ""),
            ("AFile\\keep.dat", b"archived keep\r\n", 46, "2"),
            ("Reg\\demo.reg", reg, 45, ""),
        ]
        demo_files = [("APP\\QxDemo\\" + m, d) for m, d, _, _, _ in plain] + \
                     [("APP\\QxDemo\\" + m, d) for m, d, _, _ in special]
        demo_items = add_info_list(
            [{"path": "C:\\Old\\QxDemo\\" + m.split("\\", 1)[1], "member": "APP\\QxDemo\\" + m, "size": len(d),
              "type": t, "tree": tree} for m, d, t, tree, _ in plain] +
            [{"path": "C:\\Old\\QxDemo\\" + m.split("\\", 1)[1], "member": "APP\\QxDemo\\" + m, "size": len(d),
              "type": t, "tree": tree} for m, d, t, tree in special] +
            [{"path": "C:\\Old\\x", "member": "APP\\QxDemo\\Other\\x", "size": 1, "type": 48}])

        hostile = {
            "name": "QxHostile", "file_name": "h.exe", "type": -1,
            "files": [{"from": "C:\\Old\\evil4.txt", "to": "..\\rel"}],
            "ini": [{"file": "relative.ini", "section": "S", "name": "N", "value": "V"}],
            "links": [{"target": "C:\\x.exe", "save": "..\\escape.lnk"}],
        }
        hostile_items = add_info_list([
            {"path": "C:\\Old\\ok.txt", "member": "APP\\QxHostile\\Files\\ok.txt", "size": 2, "type": 44},
            {"path": "C:\\e1", "member": "APP\\QxHostile\\Files\\..\\..\\evil1.txt", "size": 2, "type": 44},
            {"path": "C:\\e2", "member": "APP\\QxHostile\\Files\\C:\\evil2.txt", "size": 2, "type": 44},
            {"path": "C:\\e3", "member": "APP\\QxHostile\\Reg\\\\\\server\\share\\evil3.reg", "size": 2, "type": 45},
            {"path": "C:\\e4", "member": "APP\\QxHostile\\AFile\\evil4.txt", "size": 2, "type": 46, "tree": "0"},
            {"path": "C:\\e5", "member": "APP\\QxHostile\\AFile\\evil5.txt", "size": 2, "type": 46, "tree": "7"},
            {"path": "C:\\e6", "member": "APP\\QxHostile\\AFolder\\evil6.txt", "size": 2, "type": 47,
             "tree": "Data\\..\\.."},
            {"path": "C:\\e7", "member": "APP\\Other\\Files\\evil7.txt", "size": 2, "type": 44},
        ])
        escape = {"name": "..\\Escape", "file_name": "e.exe", "type": -1}
        nolist = {"name": "QxNoList", "file_name": "n.exe", "type": -1}
        must = {"name": "QxMustExist", "file_name": "must.exe", "type": 1, "key": "QxLegacyMust.exe",
                "must_exist": 1}
        programs = program_list([demo, hostile, escape, nolist, must])
        tree = tree_list([("My Programs", 22)])
        members = [("maindata.ini", MAINDATA), ("treeobj.kdat", tree), ("myapp.kdat", programs),
                   ("APP\\QxDemo\\AppObj.xdat", demo_items), ("APP\\QxHostile\\AppObj.xdat", hostile_items),
                   ("APP\\QxHostile\\Files\\ok.txt", b"ok"), ("APP\\..\\Escape\\AppObj.xdat", demo_items)]
        members += demo_files
        self.zip_volume(self.path("run_programs", "job.qxr"), members)

        # The good program on one protected disc.
        stored = [("maindata.ini", MAINDATA), ("treeobj.kdat", tree), ("myapp.kdat", program_list([demo])),
                  ("APP\\QxDemo\\AppObj.xdat", demo_items)] + demo_files
        objects = [{"name": m, "size": len(d), "disc": 0} for m, d in stored]
        for m, d in stored:
            self.write("run_programs_cd/" + m.replace("\\", "/") + ".bf0", Blowfish(b"Secret123").encrypt(d))
        self.write("run_programs_cd/index.kix", cd_index([objects], current=0))
        self.write("run_programs_cd/indexq.kix", cd_path_index([(o["name"], i) for i, o in enumerate(objects)]))
        self.write("run_programs_cd/backup.qxd", descriptor("Secret123", self.key))

        for fixture in ("run_programs", "run_programs_cd"):
            for m, d, _, _, target in plain:
                self.expect(fixture, "APP\\QxDemo\\" + m, d)
                self.manifest[fixture][-1]["target"] = target
        self.types["programs"] = ([("My Programs", 22)], stored[2:],
                                  [("APP\\QxDemo\\" + m, d, "PROGRAM\\" + t) for m, d, _, _, t in plain])

        # restored.dat of an earlier restore: the same program in other
        # letters, and another one; and a damaged one.
        before = program_list([{"name": "qxdemo", "folder": "C:\\Earlier"}, {"name": "Other Program"}])
        self.write("programs/restored_before.dat", before)
        self.write("programs/restored_damaged.dat", before[:-7])
        self.write("programs/myapp_cut.kdat", programs[:len(programs) // 2])
        self.write("programs/myapp_class.kdat", demo_items)

    def mail_sets(self):
        """Outlook, an Outlook Express identity, Eudora and MSN 8 in one
        protected backup. Targets in the manifest start with a token for the
        folder the test gives them: LOCAL (local application data), PST (the
        restored PST folder below My Documents), STORE (the target
        identity's store), EUDORA, MSNDB and MSNSTORE."""
        seed = hashlib.sha256(b"mail").digest()
        old_id = "{0A1B2C3D-0000-4000-8000-00000000AB01}"
        key = old_id + ".kdat"
        profiles = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\"

        def reg4(*lines):
            return ("REGEDIT4\r\n\r\n" + "\r\n".join(lines) + "\r\n").encode("latin-1")

        def utf16(text):
            return b"\xff\xfe" + text.encode("utf-16-le")
        pst = seed * 2048 + b"pst" + b"\0" * 5       # 65,544 bytes, ending in zeros
        archive = b"archive pst \x00\x01"
        outlook = [  # member, data, type, tree path, original path
            # The PST restored last is the one the profile gets.
            ("Outlook\\archive.pst", archive, 50, "Outlook\\Personal Folders\\archive.pst", "D:\\Mail\\archive.pst"),
            ("Outlook\\Outlook.pst", pst, 50, "Outlook\\Personal Folders\\Outlook.pst", "C:\\Old\\Outlook.pst"),
            ("Outlook\\me.htm", b"<p>signature</p>", 9, "Outlook\\Signatures\\me.htm", "C:\\Old\\Sig\\me.htm"),
            ("Outlook\\OLAccounts.reg", reg4("[HKEY_CURRENT_USER\\Software\\QxLegacyOL]", '"Acct"="1"'), 26,
             "Outlook\\Accounts", "C:\\Old\\OLAccounts.reg"),
            ("Outlook\\OLAccountsP.reg", utf16("Windows Registry Editor Version 5.00\r\n\r\n[" + profiles
                                                 + "QxProfile]\r\n\"QxImported\"=\"1\"\r\n"), 77, "",
             "C:\\Old\\OLAccountsP.reg"),
        ]
        inbox = seed * 40 + b"\0"
        oe = [
            ("OE\\Inbox.dbx", inbox, 21, "Mail\\Inbox.dbx", "C:\\Old\\Store\\Inbox.dbx"),
            ("OE\\Folders.dbx", b"folders", 21, "", "C:\\Old\\Store\\Folders.dbx"),
            ("OE\\ident.reg", reg4("[HKEY_CURRENT_USER\\Software\\Microsoft\\QxLegacyOE]", '"V"="1"'), 10,
             "Settings\\ident.reg", "C:\\Old\\ident.reg"),
            ("OE\\rules.reg", reg4("[HKEY_CURRENT_USER\\Identities\\" + old_id +
                                    "\\Software\\Microsoft\\Outlook Express\\5.0\\Rules\\Mail]", '"R"="1"'), 16,
             "Settings\\rules.reg", "C:\\Old\\rules.reg"),
            ("OE\\accounts.reg", reg4("[HKEY_CURRENT_USER\\Identities\\" + old_id +
                                       "\\Software\\QxLegacyOEAcct]", '"B"="1"'), 20,
             "Settings\\accounts.reg", "C:\\Old\\accounts.reg"),
            ("OE\\OEAccounts.reg", reg4("[HKEY_CURRENT_USER\\Identities\\" + old_id +
                                         "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001]",
                                         '"A"="1"'), 20, "", "C:\\Old\\OEAccounts.reg"),
        ]
        eudora = [
            ("Eudora\\eudora.ini", b"[Settings]\r\nRealName=Kim\r\n", 31, "Eudora\\Settings",
             "C:\\Eudora\\eudora.ini"),
            ("Eudora\\nndbase.txt", b"alias kim kim@example.com\r\n", 31, "", "C:\\Eudora\\nndbase.txt"),
            ("Eudora\\Mail\\in.mbx", seed * 9 + b"\0\0", 43, "Eudora\\Mailboxes\\in.mbx",
             "C:\\Eudora\\Mail\\in.mbx"),
            ("Eudora\\Mail\\empty.mbx", b"", 43, "Eudora\\Mailboxes\\empty.mbx", "C:\\Eudora\\Mail\\empty.mbx"),
            ("Eudora\\attach\\a.bin", b"attachment", 37, "Eudora\\Attachments", "C:\\Eudora\\attach\\a.bin"),
            # A category whose stored names would leave the data folder.
            ("Eudora\\..\\..\\escaped.txt", b"escape", 32, "Eudora\\Filters", "C:\\Eudora\\escaped.txt"),
            ("Eudora\\C:\\escaped.txt", b"escape", 32, "", "C:\\Eudora\\escaped2.txt"),
        ]
        msn = [
            ("MSN\\mail.db", seed * 5, 73, "MSN\\Mail", "C:\\Old\\db\\mail.db"),
            ("MSN\\contacts.ab", b"contacts\0", 76, "MSN\\Contacts", "C:\\Old\\Store\\contacts.ab"),
            ("MSN\\settings.reg", reg4("[HKEY_CURRENT_USER\\Software\\QxLegacyMSN]", '"S"="1"'), 74,
             "old@msn.example|{OLD}", "C:\\Old\\settings.reg"),
            ("MSN\\msnacct.reg", reg4("[HKEY_CURRENT_USER\\Software\\Microsoft\\MSN6\\Users\\old@msn.example"
                                       "\\QxAccounts]", '"A"="1"'), 75, "old@msn.example|{OLD}",
             "C:\\Old\\msnacct.reg"),
        ]

        def listing(rows):
            return add_info_list([{"path": p, "member": m, "size": len(d), "tree": t, "type": ty}
                                  for m, d, ty, t, p in rows])
        tree = Arc().count(4)
        for text, text2, code in [("Outlook", "", 0), (key, "Old Identity", 2), ("Eudora", "", 29), ("MSN 8", "", 72)]:
            tree.object("CBackupTreeItem", lambda a, t=text, t2=text2, c=code: a.string(t).string(t2).u32(c))
        members = [("maindata.ini", MAINDATA), ("treeobj.kdat", tree.data()), ("Outlook.kdat", listing(outlook)),
                   (key, listing(oe)), ("Eudora.kdat", listing(eudora)), ("msn8.kdat", listing(msn))]
        members += [(m, d) for rows in (outlook, oe, eudora, msn) for m, d, _, _, _ in rows]
        bf = Blowfish(b"Secret123")
        p = self.path("run_mail", "job.qxr")
        self.zip_volume(p, [(n + ".bf0", bf.encrypt(d)) for n, d in members])
        with open(p, "ab") as f:
            f.write(trailer(0, "Secret123", self.key))
        targets = [(outlook[1], "LOCAL\\Microsoft\\Outlook\\Outlook.pst"), (outlook[0], "PST\\archive.pst"),
                   (outlook[2], "ROAMING\\Microsoft\\Signatures\\me.htm"),
                   (oe[0], "STORE\\Inbox.dbx"), (oe[1], "STORE\\Folders.dbx"),
                   (eudora[0], "EUDORA\\eudora.ini"), (eudora[1], "EUDORA\\nndbase.txt"),
                   (eudora[2], "EUDORA\\Mail\\in.mbx"), (eudora[3], "EUDORA\\Mail\\empty.mbx"),
                   (msn[0], "MSNDB\\mail.db"), (msn[1], "MSNSTORE\\contacts.ab")]
        for row, target in targets:
            self.expect("run_mail", row[0], row[1])
            self.manifest["run_mail"][-1]["target"] = target
        # Without the identity (it needs a target identity of this computer)
        # and the categories whose names would leave the data folder.
        good_eudora = [r for r in eudora if ".." not in r[0] and ":" not in r[0]]
        self.types["mail"] = (
            [("Outlook", "", 0), ("Eudora", "", 29), ("MSN 8", "", 72)],
            [("Outlook.kdat", listing(outlook)), ("Eudora.kdat", listing(good_eudora)), ("msn8.kdat", listing(msn))]
            + [(m, d) for rows in (outlook, good_eudora, msn) for m, d, _, _, _ in rows],
            [(row[0], row[1], target) for row, target in targets if not target.startswith("STORE")])

        # The same backup on a protected disc; the names that would leave
        # the data folder are in the list only.
        stored = [(n, d) for n, d in members if ".." not in n and ":" not in n]
        objects = [{"name": n, "size": len(d), "disc": 0} for n, d in stored]
        for n, d in stored:
            self.write("run_mail_cd/" + n.replace("\\", "/") + ".bf0", bf.encrypt(d))
        self.write("run_mail_cd/index.kix", cd_index([objects], current=0))
        self.write("run_mail_cd/indexq.kix", cd_path_index([(o["name"], i) for i, o in enumerate(objects)]))
        self.write("run_mail_cd/backup.qxd", descriptor("Secret123", self.key))

        # The same backup with its Eudora list cut short and an identity whose
        # key would leave the work folder.
        tree = Arc().count(2)
        for text, code in [("Eudora", 29), ("..\\" + key, 2)]:
            tree.object("CBackupTreeItem", lambda a, t=text, c=code: a.string(t).string("").u32(c))
        damaged = [(n, d) for n, d in members if n not in ("treeobj.kdat", "Eudora.kdat")]
        damaged += [("treeobj.kdat", tree.data()), ("Eudora.kdat", listing(eudora)[:-9])]
        p = self.path("run_mail_bad", "job.qxr")
        self.zip_volume(p, [(n + ".bf0", bf.encrypt(d)) for n, d in damaged])
        with open(p, "ab") as f:
            f.write(trailer(0, "Secret123", self.key))

    def every_type_sets(self):
        """Every data type the utility restores in one backup: the protected
        three-volume favourites with the other types in the last volume, and
        the same on two discs (a My Folders file split over them). Manifest
        targets start with a token for the folder the test gives them."""
        tree, members, rows = [("Windows Favorites", 13)], [], list(self.multi_fav["rows"])
        for name in ("data", "settings", "folders", "programs", "mail"):
            t, m, r = self.types[name]
            tree += t
            members += m
            rows += r
        tree = tree_list(tree)
        bf = Blowfish(b"Secret123")
        for i, volume in enumerate(self.multi_fav["volumes"]):
            self.zip_volume(self.path("run_every", "job.%03d" % i), [(n + ".bf0", bf.encrypt(d)) for n, d in volume])
        p = self.path("run_every", "job.qxr")
        self.zip_volume(p, [(n + ".bf0", bf.encrypt(d)) for n, d in
                            self.multi_fav["last"] + [("treeobj.kdat", tree)] + members])
        with open(p, "ab") as f:
            f.write(trailer(3, "Secret123", self.key))
        for m, d, target in rows:
            self.expect("run_every", m, d)
            self.manifest["run_every"][-1]["target"] = target

        # Two discs: the favourites whole, My Folders with a file split over
        # both discs; the second disc holds the table and everything else.
        fav = [(m, d) for m, d, _ in self.multi_fav["rows"]]
        folders = self.types["folders"]
        big = hashlib.sha256(b"every split").digest() * 4000
        first, rest = big[:70000], big[70000:]
        big_row = {"path": "Q:\\Data\\docs\\big.bin", "member": "My Folders\\big.bin", "size": len(big),
                   "tree": "Q:\\Data\\docs\\big.bin"}
        listing = add_info_list(self.folder_items + [big_row])
        # A piece's continuation is the next object of the table.
        stored = [("My Folders\\big.bin.001", rest), ("maindata.ini", MAINDATA), ("treeobj.kdat", tree),
                  ("favorites.kdat", dict(self.multi_fav["last"])["favorites.kdat"])] + fav + \
            [(m, d) for m, d in members if m != "MyFiles.kdat"] + [("MyFiles.kdat", listing)]
        objects = [[{"name": "My Folders\\big.bin", "size": len(first), "disc": 0, "split": "big.bin"}],
                   [dict({"name": m, "size": len(d), "disc": 1},
                         **({"split": "big.bin"} if m.endswith(".001") else {})) for m, d in stored]]
        self.write("run_every_cd/disc0/My Folders/big.bin", first)
        for m, d in stored:
            self.write("run_every_cd/disc1/" + m.replace("\\", "/"), d)
        self.write("run_every_cd/disc1/index.kix", cd_index(objects, current=0))
        self.write("run_every_cd/disc1/indexq.kix", cd_path_index(
            [("My Folders\\big.bin", 0)] + [(m, i + 1) for i, (m, _) in enumerate(stored)]))
        self.write("run_every_cd/disc1/backup.qxd", descriptor())
        for m, d, target in rows + [("My Folders\\big.bin", big, "FOLDERS\\Data\\docs\\big.bin")]:
            self.expect("run_every_cd", m, d)
            self.manifest["run_every_cd"][-1]["target"] = target

    def job_records(self):
        self.write("xdat/minimal.xdat", project_data())
        self.write("xdat/long.xdat", project_data({1: "D" * 300, 2: "Job", 27: "plain pw"}))
        self.write("xdat/full.xdat", project_data(
            {1: "E:\\Backups", 2: "Weekly", 3: "All my mail", 14: "2 GB", 16: "zip pw", 21: "A:\\",
             22: "carried", 27: "Secret123", 28: "x"},
            {9: 1104573600, 12: 6, 13: 3, 17: 1, 23: 7, 24: 8},
            (["first", "second"], ["only"])))
        self.write("xdat/short.xdat", project_data()[:-3])

    def damaged(self):
        members, _ = self.members()
        prot, _ = self.members("Secret123")
        cases = {
            "len80": trailer(0, "Secret123", self.key, length=80),
            "len13": trailer(0, "Secret123", self.key, length=13),
            "len0": trailer(0, flag=1, length=0),
            "count258": trailer(258),
            "nomagic_flag": trailer(0, "Secret123", self.key, magic=b"XXXX"),
        }
        for name, tail in cases.items():
            p = self.path("bad", name, "job.qxr")
            self.zip_volume(p, members)
            with open(p, "ab") as f:
                f.write(tail)
        # ".bf0" members behind a trailer that gives no password.
        p = self.path("bad", "bf0_no_trailer", "job.qxr")
        self.zip_volume(p, prot)
        # A trailer cut short: the file ends inside it.
        self.write("bad/cut/job.qxr", trailer(0, "Secret123", self.key)[:60])
        self.write("bad/desc200/backup.qxd", descriptor("Secret123", self.key, length=200))
        self.write("bad/desc_len13/backup.qxd", descriptor("Secret123", self.key, length=13))
        self.write("bad/desc_bf0_plain/backup.qxd", descriptor())
        self.write("bad/desc_bf0_plain/maindata.ini.bf0", Blowfish(b"Secret123").encrypt(MAINDATA))

        good = cd_index([[{"name": "a.txt", "size": 1, "disc": 0}, {"name": "b.txt", "size": 2, "disc": 0}]])
        self.write("bad/toc/index_cut.kix", good[:len(good) - 9])
        self.write("bad/toc/index_class.kix", cd_index([[{"name": "a.txt", "size": 1, "disc": 0}]],
                                                       class_name="CAddInfo"))
        self.write("bad/toc/index_huge.kix", Arc().u32(0).u32(1).u32(0).u32(0).u32(1).u32(0).u32(5)
                   .count(0xFFFFFFF0).data())
        q = cd_path_index([("a.txt", 0), ("b.txt", 1)])
        self.write("bad/toc/indexq_cut.kix", q[:-3])
        tree = tree_list([("Desktop", 30), ("My Folders", 48)])
        self.write("bad/treeobj_cut.kdat", tree[:-2])
        self.write("bad/treeobj_class.kdat", tree_list([("Desktop", 30)], class_name="CAddInfo"))
        lst = add_info_list([{"path": "C:\\x\\a.txt", "member": "a.txt", "size": 1}])
        self.write("bad/list_cut.kdat", lst[:-5])

        # Disc names that would leave the disc root.
        for name, member in [("dotdot", "..\\outside.txt"), ("drive", "C:\\outside.txt"),
                             ("unc", "\\\\server\\share\\outside.txt")]:
            objects = [{"name": member, "size": 4, "disc": 0}]
            self.write("hostile/%s/index.kix" % name, cd_index([objects], current=0))
            self.write("hostile/%s/indexq.kix" % name, cd_path_index([(member, 0)]))
            self.write("hostile/%s/backup.qxd" % name, descriptor())
        objects = [{"name": "ok.txt", "size": 4, "disc": 0, "disc_path": "..\\..\\escape.txt", "restore": "ok.txt"}]
        self.write("hostile/discpath/index.kix", cd_index([objects], current=0))
        self.write("hostile/discpath/indexq.kix", cd_path_index([("ok.txt", 0)]))
        self.write("hostile/discpath/backup.qxd", descriptor())

    def run(self):
        self.zip_sets()
        self.cd_folders()
        self.fav_sets()
        self.folder_sets()
        self.data_sets()
        self.settings_sets()
        self.program_sets()
        self.mail_sets()
        self.every_type_sets()
        self.job_records()
        self.damaged()
        with open(os.path.join(self.out, "manifest.json"), "w") as f:
            json.dump(self.manifest, f, indent=1, sort_keys=True)
        # The same, one file a line, for the test programs.
        with open(os.path.join(self.out, "manifest.txt"), "w", newline="\r\n") as f:
            for fixture in sorted(self.manifest):
                for e in self.manifest[fixture]:
                    f.write("%s\t%s\t%d\t%s\t%s\n" % (fixture, e["member"], e["size"], e["sha256"], e["target"]))


def main():
    if len(sys.argv) != 3 or len(sys.argv[2].encode()) != 16:
        sys.exit("usage: make_fixtures.py OUTDIR KEY16")
    self_check()
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    Builder(out, sys.argv[2].encode()).run()
    print("legacy fixtures in", out)


if __name__ == "__main__":
    main()
