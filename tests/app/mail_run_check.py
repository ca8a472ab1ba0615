"""Checks what one whole-program run with the report mail left, with
Python's email package:

  mail_run_check.py sent <message.eml> <message.env> <backup.html> <trace log> <password> <sent line>
      the mail came whole: envelope and From of the sender setting, no
      Reply-To, a Date within two minutes of the server's receipt, the
      attachment is backup.html as it stood before the mail's own line, and
      the password is in none of the mail, the report and the trace log
  mail_run_check.py failed <backup.html> <trace log> <password> <text>
      the report holds the escaped error text and the password is nowhere
"""
import datetime
import email
import email.policy
import email.utils
import pathlib
import sys

failures = []


def report_text(path):
    return pathlib.Path(path).read_bytes().decode("utf-16")


def no_secret(password, **texts):
    for name, text in texts.items():
        if password in text:
            failures.append(f"the password is in the {name}")


def check_sent(eml, env, report, trace, password, sent_line):
    raw = pathlib.Path(eml).read_bytes()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    envelope = pathlib.Path(env).read_text().splitlines()
    if envelope[0] != "from robot@example.org":
        failures.append(f"envelope {envelope[0]!r}")
    if str(msg["From"]) != "Nightly Robot <robot@example.org>":
        failures.append(f"From {msg['From']!r}")
    if msg["Reply-To"] is not None:
        failures.append(f"Reply-To {msg['Reply-To']!r}")
    date = email.utils.parsedate_to_datetime(msg["Date"])
    received = datetime.datetime.fromtimestamp(pathlib.Path(eml).stat().st_mtime, datetime.timezone.utc)
    if abs((date - received).total_seconds()) > 120:
        failures.append(f"Date {msg['Date']!r} is {date - received} off the receipt at {received}")
    parts = [p for p in msg.walk() if p.get_filename() == "backup.html"]
    if len(parts) != 1:
        failures.append(f"{len(parts)} attachments named backup.html")
        return
    attached = parts[0].get_payload(decode=True).decode("utf-16")
    final = report_text(report)
    added = "<br>" + sent_line + "<br>"
    if final.count(added) != 1:
        failures.append(f"backup.html does not hold the sent line once: {final!r}")
    elif final.replace(added, "", 1) != attached:
        failures.append("the attachment is not backup.html as it stood before the mail's line")
    body = next(p for p in msg.walk() if p.get_content_type() == "text/plain").get_content()
    if "MailRun" not in body or "[$" in body:
        failures.append(f"body {body!r}")
    no_secret(password, mail=raw.decode("latin-1"), report=final,
              trace=pathlib.Path(trace).read_bytes().decode("latin-1"))
    print(f"mail: delivered whole, Date {msg['Date']}")


def check_failed(report, trace, password, text):
    final = report_text(report)
    if text not in final:
        failures.append(f"backup.html lacks {text!r}: {final[-600:]!r}")
    no_secret(password, report=final, trace=pathlib.Path(trace).read_bytes().decode("latin-1"))


if sys.argv[1] == "sent":
    check_sent(*sys.argv[2:8])
else:
    check_failed(*sys.argv[2:6])
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
