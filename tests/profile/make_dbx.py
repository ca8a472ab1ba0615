#!/usr/bin/env python3
"""Writes Outlook Express folder files (Folders.dbx and message folders) for
the reader's tests, from the file layout: a 9404-byte header, index tree
nodes of 636 bytes whose values are record offsets (left subtree, then each
entry's value and its child subtree), records of index words and a data area
(direct values in the index word, indirect ones as offsets into the data
area), and message texts in chained blocks. Beside the good files it writes
damaged ones, each with one fault, and truncated copies of the good files.

    make_dbx.py OUTPUT_FOLDER
"""
import os
import shutil
import struct
import sys

HEADER = 9404
NODE = 636
MAX_ENTRIES = 51
MSG_COUNT, FOLDER_COUNT, MSG_ROOT, FOLDER_ROOT = 0xC4, 0xCC, 0xE4, 0xEC


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


class Dbx:
    def __init__(self):
        self.buf = bytearray(HEADER)
        self.buf[0:4] = b'\xcf\xad\x12\xfe'  # the files' signature; the reader does not look at it

    def alloc(self, n):
        off = len(self.buf)
        self.buf.extend(b'\0' * n)
        return off

    def put(self, off, data):
        self.buf[off:off + len(data)] = data

    def header(self, at, value):
        self.put(at, u32(value))

    # A record: fields are (number, value) with value an int (direct, 3
    # bytes) or bytes (indirect, in the data area in the order given).
    # Overrides let a test break one thing: 'entries' (the count byte),
    # 'body' (the length word), 'words' (index words as written).
    def record(self, fields, entries=None, body=None, words=None, marker=None):
        index, data = [], bytearray()
        for num, value in fields:
            if isinstance(value, int):
                index.append(num | 0x80 | (value << 8))
            else:
                index.append(num | (len(data) << 8))
                data.extend(value)
        if words is not None:
            index = words
        payload = b''.join(u32(w) for w in index) + bytes(data)
        off = self.alloc(12 + len(payload))
        self.put(off, u32(off if marker is None else marker) + u32(len(payload) if body is None else body) +
                 struct.pack('<HBB', 0, len(index) if entries is None else entries, 0))
        self.put(off + 12, payload)
        return off

    # A message text in blocks of at most `block` bytes; next_of lets a test
    # point a block's next offset elsewhere (block number -> offset).
    def text(self, data, block=512, next_of=None, count_of=None):
        pieces = [data[i:i + block] for i in range(0, len(data), block)] or [b'']
        offs = [self.alloc(16 + len(p)) for p in pieces]
        for i, (off, piece) in enumerate(zip(offs, pieces)):
            nxt = offs[i + 1] if i + 1 < len(offs) else 0
            if next_of is not None and i in next_of:
                nxt = next_of[i](offs)
            count = len(piece) if count_of is None or i not in count_of else count_of[i]
            self.put(off, u32(off) + u32(0) + u32(count) + u32(nxt))
            self.put(off + 16, piece)
        return offs[0]

    # An index tree over the record offsets: a node holds a left subtree and
    # up to `fan` entries, each a value followed by its child subtree; values
    # are taken in that order. spoil changes the root node's fields.
    def tree(self, values, fan=3, parent=0, spoil=None):
        spoil = spoil or {}
        off = self.alloc(NODE)
        vals = list(values)
        k = min(fan, len(vals))
        rest = len(vals) - k
        sizes = [rest // (k + 1) + (1 if i < rest % (k + 1) else 0) for i in range(k + 1)]
        pos = 0
        left = vals[pos:pos + sizes[0]]
        pos += sizes[0]
        entries = []
        for i in range(k):
            value = vals[pos]
            child = vals[pos + 1:pos + 1 + sizes[i + 1]]
            pos += 1 + sizes[i + 1]
            entries.append((value, child))
        left_off = self.tree(left, fan, off) if left else 0
        words = [(value, self.tree(child, fan, off) if child else 0, len(child)) for value, child in entries]
        head = u32(spoil.get('marker', off)) + u32(0) + u32(left_off) + u32(spoil.get('parent', parent))
        head += bytes([0, spoil.get('entries', len(words))]) + b'\0\0' + u32(len(left))
        self.put(off, head + b''.join(u32(v) + u32(c) + u32(n) for v, c, n in words))
        return off

    def write(self, path, cut=None):
        with open(path, 'wb') as f:
            f.write(bytes(self.buf if cut is None else self.buf[:cut]))


# The folders of the good identity: the root has no file and no parent field.
GOOD_FOLDERS = [
    # index, parent, name, dbx file, messages
    (1, None, 'Local Folders', None, None),
    (2, 1, 'Inbox', 'Inbox.dbx', 4),
    (3, 1, 'Outbox', 'Outbox.dbx', 0),
    (4, 1, 'Sent Items', 'Sent Items.dbx', 1),
    (5, 2, 'Projects', 'Projects.dbx', 2),
    (6, 5, 'Archive 2004', 'Archive 2004.dbx', 0),
    (7, 1, 'Deleted Items', 'Deleted Items.dbx', 0),
    (8, 1, 'Drafts', 'Drafts.dbx', 0),
    (9, 2, 'Missing', 'Missing.dbx', 0),  # listed, its file is not there
]


def folders_file(folders, fan=3, spoil_tree=None, spoil_record=None, count=None, root=None):
    d = Dbx()
    offs = []
    for i, (index, parent, name, dbx, msgs) in enumerate(folders):
        fields = [(0, index)]
        if parent is not None:
            fields.append((1, parent))
        if name is not None:
            fields.append((2, name.encode('latin-1') + b'\0'))
        if dbx is not None:
            fields.append((3, dbx.encode('latin-1') + b'\0'))
        if msgs is not None:
            fields.append((7, msgs))
        kw = spoil_record(i) if spoil_record else {}
        offs.append(d.record(fields, **kw) if kw is not None else d.record(fields))
    r = d.tree(offs, fan, spoil=spoil_tree)
    d.header(FOLDER_COUNT, len(offs) if count is None else count)
    d.header(FOLDER_ROOT, r if root is None else root)
    return d


def filetime(year, month, day, hour, minute):
    import calendar
    t = calendar.timegm((year, month, day, hour, minute, 0, 0, 0, 0))
    return struct.pack('<Q', (t + 11644473600) * 10000000)


def message_text(sender, subject, body):
    lines = ['From: %s' % sender, 'To: kelvane@example.org', 'Subject: %s' % subject,
             'Date: Mon, 1 Mar 2004 10:00:00 +0000', 'MIME-Version: 1.0', 'Content-Type: text/plain', '', body]
    return ('\r\n'.join(lines) + '\r\n').encode('latin-1')


# Messages of the good folder: sender, subject, account, received, body.
MESSAGES = [
    ('Ann Example <ann@example.org>', 'Quarterly report', 'Work', (2004, 3, 1, 9, 30), 'See the attachment.\r\n' * 3),
    ('Bob Example <bob@example.org>', 'Re: a/b?', 'Home', (2003, 12, 24, 18, 5), 'Merry.'),
    ('Cid Example <cid@example.org>', 'Say "hello"', 'Home', None, 'No date on this one.'),
    ('Dee Example <dee@example.org>', 'CON', 'Work', (2004, 7, 4, 12, 0), ('Long line %d. ' % 7) * 200),
]


def message_file(messages=MESSAGES, spoil_text=None, count=None, without_text=()):
    d = Dbx()
    offs = []
    for i, (sender, subject, account, received, body) in enumerate(messages):
        kw = spoil_text(i) if spoil_text else {}
        text = d.text(message_text(sender, subject, body), **kw)
        fields = [(0, i + 1)]
        if received is not None:
            fields.append((2, filetime(*received)))
        if i not in without_text:
            # The text offset: direct while it fits three bytes, like the files do.
            fields.append((4, text) if text < (1 << 24) else (4, u32(text)))
        fields.append((8, subject.encode('latin-1') + b'\0'))
        fields.append((0x0D, sender.split(' <')[0].encode('latin-1') + b'\0'))
        fields.append((0x1A, account.encode('latin-1') + b'\0'))
        offs.append(d.record(fields))
    r = d.tree(offs, 2)
    d.header(MSG_COUNT, len(offs) if count is None else count)
    d.header(MSG_ROOT, r)
    return d


def main():
    out = sys.argv[1]
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)

    def path(*parts):
        p = os.path.join(out, *parts)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    # A whole store folder: Folders.dbx and its message folders.
    good = folders_file(GOOD_FOLDERS)
    good.write(path('store', 'Folders.dbx'))
    for index, parent, name, dbx, msgs in GOOD_FOLDERS:
        if dbx is None or dbx == 'Missing.dbx':
            continue
        if dbx == 'Inbox.dbx':
            message_file().write(path('store', dbx))
        else:
            message_file(MESSAGES[:msgs] if msgs else []).write(path('store', dbx))
    inbox = message_file()

    # Many folders: nodes three levels deep with left and entry subtrees.
    many = [(1, None, 'Local Folders', None, None)] + [(i, 1, 'F%03d' % i, 'F%03d.dbx' % i, 0) for i in range(2, 200)]
    folders_file(many, fan=4).write(path('folders', 'many.dbx'))

    # Edge cases of the layout.
    Dbx().write(path('folders', 'empty.dbx'), cut=0)
    folders_file(GOOD_FOLDERS, count=0).write(path('folders', 'count0.dbx'))
    folders_file(GOOD_FOLDERS, root=0).write(path('folders', 'root0.dbx'))
    folders_file(GOOD_FOLDERS, spoil_tree={'entries': 52}).write(path('folders', 'entries52.dbx'))
    folders_file(GOOD_FOLDERS, count=len(GOOD_FOLDERS) + 2).write(path('folders', 'fewer_values.dbx'))
    folders_file(GOOD_FOLDERS, spoil_tree={'marker': 4}).write(path('folders', 'node_marker.dbx'))
    folders_file(GOOD_FOLDERS, spoil_tree={'parent': 4}).write(path('folders', 'node_parent.dbx'))
    folders_file(GOOD_FOLDERS, count=0x7FFFFFFF).write(path('folders', 'huge_count.dbx'))
    folders_file(GOOD_FOLDERS, root=0x7FFFFF00).write(path('folders', 'root_outside.dbx'))
    # Header shorter than its 9404 bytes: the counts are there, the rest reads as 0.
    short = Dbx()
    short.header(FOLDER_COUNT, 3)
    short.header(FOLDER_ROOT, 9000)
    short.write(path('folders', 'short_header.dbx'), cut=0x100)

    def spoil_third(kw):
        return lambda i: kw if i == 2 else {}
    folders_file(GOOD_FOLDERS, spoil_record=spoil_third({'body': 0x7FFFFFF0})).write(path('folders', 'huge_body.dbx'))
    folders_file(GOOD_FOLDERS, spoil_record=spoil_third({'entries': 200})).write(path('folders', 'index_beyond_body.dbx'))
    folders_file(GOOD_FOLDERS, spoil_record=spoil_third({'marker': 1})).write(path('folders', 'record_marker.dbx'))
    # Indirect data outside the data area, and in decreasing order.
    folders_file(GOOD_FOLDERS, spoil_record=spoil_third({'words': [0x80 | (3 << 8), 2 | (0x4000 << 8)]})).write(
        path('folders', 'indirect_outside.dbx'))
    folders_file(GOOD_FOLDERS, spoil_record=spoil_third({'words': [0x80 | (3 << 8), 2 | (6 << 8), 3 | (0 << 8)]})).write(
        path('folders', 'indirect_decreasing.dbx'))
    folders_file(GOOD_FOLDERS, spoil_record=spoil_third({'words': [0x80 | (3 << 8), 0x20 | 0x80]})).write(
        path('folders', 'field_number_32.dbx'))
    # A name without its NUL at the end of the body.
    d = Dbx()
    offs = [d.record([(0, 1), (2, b'Local Folders\0')]),
            d.record([(0, 2), (1, 1), (3, b'Inbox.dbx\0'), (2, b'Unterminated')])]
    d.header(FOLDER_COUNT, 2)
    d.header(FOLDER_ROOT, d.tree(offs))
    d.write(path('folders', 'unterminated.dbx'))
    # The Part's lengths: indirect fields at 0 and 10 of a 25-byte data area,
    # and a direct integer 5.
    d = Dbx()
    offs = [d.record([(0, 5), (2, b'ten bytes\0'), (3, b'fifteen bytes!\0')])]
    d.header(FOLDER_COUNT, 1)
    d.header(FOLDER_ROOT, d.tree(offs))
    d.write(path('folders', 'lengths.dbx'))
    # An integer field two bytes long (indirect): too short, absent.
    d = Dbx()
    offs = [d.record([(0, b'\x07\x00'), (2, b'Short index\0'), (7, b'\x09\x00\x00\x00')])]
    d.header(FOLDER_COUNT, 1)
    d.header(FOLDER_ROOT, d.tree(offs))
    d.write(path('folders', 'short_int.dbx'))
    # Parent cycles, a folder that is its own parent, duplicate indexes.
    folders_file([(1, None, 'Local Folders', None, None), (2, 1, 'Inbox', 'Inbox.dbx', 0),
                  (3, 4, 'Ring A', 'RingA.dbx', 0), (4, 3, 'Ring B', 'RingB.dbx', 0),
                  (5, 5, 'Self', 'Self.dbx', 0)]).write(path('folders', 'parent_cycle.dbx'))
    folders_file([(1, None, 'Local Folders', None, None), (2, 1, 'Twin one', 'Twin1.dbx', 0),
                  (2, 1, 'Twin two', 'Twin2.dbx', 0), (3, 2, 'Child', 'Child.dbx', 0),
                  (1, 3, 'Loop back', 'Loop.dbx', 0)]).write(path('folders', 'duplicate_index.dbx'))
    # File names that are no bare names.
    folders_file([(1, None, 'Local Folders', None, None), (2, 1, 'Up', '..\\store\\Folders.dbx', 0),
                  (3, 1, 'Drive', 'C:\\windows\\win.ini', 0), (4, 1, 'Sub', 'sub\\x.dbx', 0),
                  (5, 1, 'Slash', 'a/b.dbx', 0), (6, 1, 'Dots', '..', 0), (7, 1, 'Empty', '', 0),
                  (8, 1, 'Fine', 'Inbox.dbx', 0)]).write(path('folders', 'names.dbx'))
    # A tree deeper than 16 nodes: each node's only value sits behind a left child.
    d = Dbx()
    recs = [d.record([(0, i + 1), (2, b'deep\0')]) for i in range(20)]

    def chain(level, parent):
        off = d.alloc(NODE)
        left = chain(level + 1, off) if level + 1 < len(recs) else 0
        below = len(recs) - level - 1
        d.put(off, u32(off) + u32(0) + u32(left) + u32(parent) + bytes([0, 1]) + b'\0\0' + u32(below) +
              u32(recs[level]) + u32(0) + u32(0))
        return off
    d.header(FOLDER_COUNT, len(recs))
    d.header(FOLDER_ROOT, chain(0, 0))
    d.write(path('folders', 'deep.dbx'))
    # A node that is its own left child.
    d = Dbx()
    rec = d.record([(0, 1), (2, b'x\0')])
    node = d.alloc(NODE)
    d.put(node, u32(node) + u32(0) + u32(node) + u32(0) + bytes([0, 1]) + b'\0\0' + u32(1) + u32(rec) + u32(0) + u32(0))
    d.header(FOLDER_COUNT, 2)
    d.header(FOLDER_ROOT, node)
    d.write(path('folders', 'node_loop.dbx'))

    # Message folders.
    inbox.write(path('messages', 'inbox.dbx'))
    message_file(count=0).write(path('messages', 'count0.dbx'))
    message_file(count=0x40000000).write(path('messages', 'huge_count.dbx'))
    message_file(spoil_text=lambda i: {'next_of': {1: lambda offs: offs[0]}} if i == 3 else {}).write(
        path('messages', 'text_loop.dbx'))
    message_file(spoil_text=lambda i: {'next_of': {0: lambda offs: offs[0]}} if i == 3 else {}).write(
        path('messages', 'text_self.dbx'))
    message_file(spoil_text=lambda i: {'count_of': {0: 0x7FFFFFF0}} if i == 0 else {}).write(
        path('messages', 'text_huge_block.dbx'))
    message_file(spoil_text=lambda i: {'next_of': {0: lambda offs: 0x7FFFFF00}} if i == 3 else {}).write(
        path('messages', 'text_next_outside.dbx'))
    message_file(spoil_text=lambda i: {'count_of': {0: 0}} if i == 1 else {}, ).write(
        path('messages', 'text_empty.dbx'))
    message_file(without_text=(2,)).write(path('messages', 'without_text.dbx'))
    # The six bytes a, CR, LF, b, CR, LF as a message's whole text.
    d = Dbx()
    offs = [d.record([(0, 1), (4, d.text(b'a\r\nb\r\n')), (8, b'crlf\0')])]
    d.header(MSG_COUNT, 1)
    d.header(MSG_ROOT, d.tree(offs))
    d.write(path('messages', 'crlf.dbx'))

    # Every structure of the good files cut at its start, inside and before
    # its end: the reader meets each truncation once.
    for name, dbx in (('folders', good), ('inbox', inbox)):
        size = len(dbx.buf)
        cuts = set([0, 1, 4, MSG_COUNT + 2, FOLDER_ROOT + 2, HEADER - 1, HEADER, HEADER + 1])
        step = 11
        cuts.update(range(HEADER, size, step))
        for cut in sorted(c for c in cuts if c < size):
            dbx.write(path('truncated', '%s_%06d.dbx' % (name, cut)), cut=cut)


if __name__ == '__main__':
    main()
