#!/usr/bin/env bash
# A scheduled run of a job with the report mail on, QXRST.exe -e -job, against
# the test mail servers (tests/smtp/smtp_servers.py): the mail read by Python's
# email package under two time zones, the failures that must end the run by
# itself with the reason in backup.html, and the password kept to the server.
#   qxrst_mail_check.sh <bin folder> <source root>
set -euo pipefail
bin=$1
root=$2
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }

servers=$bin/smtp-servers-app
py=/usr/bin/python3
cleanup() {
  "$py" "$root/tests/smtp/smtp_servers.py" stop "$servers" || true
  # Mail stays off for the other whole-program checks of this prefix.
  "$WINELOADER" reg add 'HKCU\Software\Brannock\QXRZada\Main' /v SMTPEnable /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
  "$WINESERVER" -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$py" "$root/tests/smtp/smtp_servers.py" start "$servers"
port() { awk -v n="$1" '$1 == n { print $2 }' "$servers/ports"; }
count() { { find "$servers/messages" -name '*.eml' 2>/dev/null || true; } | wc -l; }

user=backup-user
password='s3cret-Pass word'  # as the test servers know it
sent_line=$'Your test email was sent successfully\nPlease check your email'

c=$WINEPREFIX/drive_c
base=$c/QxMailCheck
rm -rf "$base"
mkdir -p "$base/Data" "$base/Out"
echo "mailed file" >"$base/Data/a.txt"
head -c 50000 /dev/urandom >"$base/Data/b.bin"

appdata() { find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1; }
# job <recipients> <server> <auth type>: the job MailRun and the mail settings
job() {
  "$WINELOADER" 'p:\mailjob.exe' MailRun 'C:\QxMailCheck\Out' 'C:\QxMailCheck\Data' "$(port "$2")" "$1" "$3" \
    "$user" "$password" || fail "mailjob"
}
# A failed mail opens backup.html in the browser, which this machine does not
# have: its start-up is refused instead of left to wait for a display.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;iexplore.exe=d;winebrowser.exe=d"
# run [environment...]: the scheduled run; a box or a wait without end fails
run() {
  local rc=0
  env "$@" timeout 180 "$WINELOADER" 'p:\QXRST.exe' -e -job MailRun || rc=$?
  if [ "$rc" -eq 124 ]; then
    ps -eo args | grep -i '\.exe' | grep -v grep >&2 || true
    fail "the run did not end by itself"
  fi
  # The exit code is the backup's: a failed mail does not change it.
  [ "$rc" -eq 0 ] || fail "run exit code $rc"
  local listing
  listing=$(unzip -Z1 "$base/Out/MailRun.qxr") || fail "the archive"
  grep -q 'b\.bin$' <<<"$listing" || fail "the archive does not hold the job's files"
}

# 1. One mail per run, whole, with a Date right under India's and New York's
#    time zones; AUTH LOGIN, so the password crossed the network.
job admin@example.org smtp 1
for zone in Asia/Kolkata America/New_York; do
  before=$(count)
  run TZ=$zone
  [ "$(count)" -eq $((before + 1)) ] || fail "$zone: $(( $(count) - before )) mails"
  roaming=$(appdata)
  "$py" "$root/tests/app/mail_run_check.py" sent "$servers/messages/$before.eml" "$servers/messages/$before.env" \
    "$roaming/Brannock/QXRZada/Jobs/MailRun/backup.html" "$roaming/Brannock/QXRZada/logs/QXRZada.log" \
    "$password" "$sent_line" || fail "$zone: the delivered mail"
done
grep -q 'unencrypted' "$(appdata)/Brannock/QXRZada/logs/QXRZada.log" || fail "no warning for the clear login"
"$WINELOADER" reg query 'HKCU\Software\Brannock\QXRZada\Main' /v SmtpAuthPass | grep -q REG_BINARY ||
  fail "SmtpAuthPass is not REG_BINARY"

# 2. Refused recipients, a server that never greets and one that hangs up
#    during the data: no mail, the reason escaped in backup.html.
check_failed() {
  local before
  before=$(count)
  run "${@:3}"
  [ "$(count)" -eq "$before" ] || fail "$1: a mail was recorded"
  roaming=$(appdata)
  "$py" "$root/tests/app/mail_run_check.py" failed "$roaming/Brannock/QXRZada/Jobs/MailRun/backup.html" \
    "$roaming/Brannock/QXRZada/logs/QXRZada.log" "$password" "$2" || fail "$1: the report"
}
job 'refused@example.org; refused2@example.org' smtp 2
check_failed "refused recipients" '&lt;refused@example.org&gt; is not taken here'
job admin@example.org silent 3
check_failed "no greeting" "Couldn't connect to server!, Error:10060" QX_SMTP_TIMEOUT_MS=2000
job admin@example.org drop 0
check_failed "dropped during the data" "Couldn't send message!" QX_SMTP_TIMEOUT_MS=2000
echo "qxrst mail check passed"
