"""Reads what test_smtp wrote with Python's own decoders: the quoted-printable
text with quopri, the saved message with the email package."""
import datetime
import email
import email.policy
import email.utils
import pathlib
import quopri
import shutil
import sys

folder = pathlib.Path(sys.argv[1])
failures = 0


def fail(text):
    global failures
    print(text)
    failures += 1


def check_message(folder):
    path = folder / "mail.eml"
    if not path.exists():
        return fail(f"missing {path}")
    raw = path.read_bytes()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    want = {
        "From": "Backup \u00e9t\u00e9 <sender@example.org>",
        "To": "to1@example.org, Ann Lee <to2@example.org>",
        "Cc": "\"Smith, John\" <cc@example.org>",
        "Subject": "R\u00e9sum\u00e9 = ok? _yes_",
    }
    for name, value in want.items():
        got = str(msg[name])
        if got != value:
            fail(f"{name}: {got!r}, want {value!r}")
    if msg["Bcc"] is not None or b"hidden@" in raw:
        fail("the Bcc address is in the message")
    addresses = [a for _, a in email.utils.getaddresses(msg.get_all("To") + msg.get_all("Cc"))]
    if addresses != ["to1@example.org", "to2@example.org", "cc@example.org"]:
        fail(f"addresses {addresses}")
    date = email.utils.parsedate_to_datetime(msg["Date"])
    if date != datetime.datetime(2026, 7, 4, 12, 34, 56, tzinfo=datetime.timezone(datetime.timedelta(hours=-4))):
        fail(f"Date {msg['Date']!r} read as {date!r}")
    layout = [p.get_content_type() for p in msg.walk()]
    if layout != ["multipart/mixed", "application/octet-stream", "text/plain"]:
        fail(f"layout {layout}")
        return
    parts = list(msg.walk())
    attachment = parts[1]
    if attachment.get_filename() != "backup.html":
        fail(f"attachment name {attachment.get_filename()!r}")
    if attachment.get_payload(decode=True) != (folder / "mail.attachment").read_bytes():
        fail("attachment bytes differ")
    text = parts[2]
    if text.get_content_charset() != "utf-8":
        fail(f"text charset {text.get_content_charset()!r}")
    body = text.get_content()
    want_body = "Caf\u00e9 line one\r\n\r\n" + "x" * 120 + "\r\nlast = line"
    if body != want_body:
        fail(f"body {body!r}, want {want_body!r}")
    if msg.defects or any(p.defects for p in parts[1:]):
        print(f"note: defects {msg.defects} {[p.defects for p in parts]}")
    print("email: the saved message reads as written")


def check_delivered(folder):
    """The 1 MB attachment as the SMTP server received it."""
    path = folder / "big.eml"
    if not path.exists():
        return print("note: no delivered message to check (mail servers not running)")
    msg = email.message_from_bytes(path.read_bytes(), policy=email.policy.default)
    parts = [p for p in msg.walk() if p.get_filename() == "big.bin"]
    if len(parts) != 1:
        return fail(f"delivered message: {len(parts)} parts named big.bin")
    if parts[0].get_payload(decode=True) != (folder / "big.attachment").read_bytes():
        return fail("delivered message: the attachment bytes differ")
    print("email: the delivered 1 MB attachment is identical")


try:
    encoded = folder / "qp.encoded"
    plain = folder / "qp.plain"
    if not encoded.exists() or not plain.exists():
        sys.exit(f"missing {encoded} or {plain}")
    got = quopri.decodestring(encoded.read_bytes())
    want = plain.read_bytes()
    if got != want:
        fail(f"quopri: decoded {got!r}\nwant {want!r}")
    else:
        print("quopri: the encoded text decodes to its bytes")
    check_message(folder)
    check_delivered(folder)
    if failures:
        sys.exit(1)
finally:
    # Each run checks what this run wrote, never an earlier run's files.
    shutil.rmtree(folder, ignore_errors=True)
