"""Reads the test mail of the Preferences dialog as the mail server saved it,
with Python's email package: one message, with the sender's name and address,
the recipient and the subject the test typed."""
import email
import email.policy
import email.utils
import pathlib
import sys

folder = pathlib.Path(sys.argv[1])
messages = sorted((folder / "messages").glob("*.eml"))
if len(messages) != 1:
    sys.exit(f"{len(messages)} messages in {folder}, want 1")
msg = email.message_from_bytes(messages[0].read_bytes(), policy=email.policy.default)
failures = []
want = {
    "From": ("Preferences Tester", "tester@example.test"),
    "To": ("", "owner@example.test"),
}
for name, pair in want.items():
    got = email.utils.parseaddr(str(msg[name]))
    if got != pair:
        failures.append(f"{name}: {got!r}, want {pair!r}")
if str(msg["Subject"]) != "Preferences test mail":
    failures.append(f"Subject: {msg['Subject']!r}")
envelope = messages[0].with_suffix(".env").read_text().splitlines()
if "from tester@example.test" not in envelope or "to owner@example.test" not in envelope:
    failures.append(f"envelope: {envelope!r}")
if msg.is_multipart() and any(part.get_filename() for part in msg.iter_attachments()):
    failures.append("the test mail carries an attachment")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
