#!/usr/bin/env bash
# The test-a-backup dialog in the whole program: a saved job backed up by its
# switches, then tested from the side bar's Tools panel, good and with one
# flipped data byte; the report page it writes is read by xmllint:
#   qxrst_test_dialog_check.sh <bin folder> <source root> [picture folder]
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/test_dialog_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
. "$root/tests/app/app_settings.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "${qxpid:-}" ] && kill "$qxpid" 2>/dev/null; exit 1; }
# The report would open in a browser, which this machine does not have.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;iexplore.exe=d;winebrowser.exe=d"

key='HKCU\Software\Brannock\QXRZada\Main'
reg() { "$WINELOADER" reg "$@" >/dev/null 2>&1; }
prime_settings
for v in ShowWelcomeScreen ShowOFMDlg EnableSound ShowLog; do reg add "$key" /v $v /t REG_DWORD /d 0 /f; done
reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f

c=$WINEPREFIX/drive_c
base=$c/QxTestDialog
roaming=$(find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1)
[ -n "$roaming" ] || fail "no application-data folder in the prefix"
jobs=$roaming/Brannock/QXRZada/Jobs
rm -rf "$base" "$pictures" "$jobs/TestRun"
mkdir -p "$base/Data" "$base/Out" "$pictures"
echo "tested file" >"$base/Data/a.txt"
head -c 200000 /dev/urandom >"$base/Data/noise.bin"

# The saved job (its mail settings switched off again) and its backup.
"$WINELOADER" 'p:\mailjob.exe' TestRun 'C:\QxTestDialog\Out' 'C:\QxTestDialog\Data' 25 nobody@example.org 0 u p ||
  fail "the job was not saved"
reg add "$key" /v SMTPEnable /t REG_DWORD /d 0 /f
rc=0
timeout 180 "$WINELOADER" 'p:\QXRST.exe' -e -job TestRun || rc=$?
[ "$rc" -eq 0 ] || fail "the backup run: exit code $rc"
archive=$base/Out/TestRun.qxr
unzip -tq "$archive" >/dev/null || fail "unzip -t of the job's archive"

title='Quillmoor Zede Razuvov'
dialog='Test a Backup'
drive() { "$WINELOADER" 'p:\qxdriver.exe' | tr -d '\r'; return "${PIPESTATUS[0]}"; }
shot() {
  local r
  r=$(printf 'window "%s" 30\ndialog "%s" 10\nrect\n' "$title" "$dialog" | drive | sed -n 's/^rect //p')
  read -r x y w h <<<"$r"
  import -window root -crop "${w}x${h}+${x}+${y}" "$pictures/$1.png" || fail "picture $1"
}
"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!
printf 'window "%s" 60\nwait-visible 2000 30\n' "$title" | drive >/dev/null || fail "no home page"
# The Tools panel's button sends the main window's test command.
printf 'window "%s"\nclick 2165\ndialog "%s" 20\nwait-enabled 2116 10\n' "$title" "$dialog" | drive >/dev/null ||
  fail "no test dialog, or Test Now stays disabled"
shot jobs
# test <picture> <expected end text>: Test Now on this check's saved job, picked
# by typing its name in the list (other checks leave their jobs in the prefix).
test_now() {
  printf 'window "%s"\ndialog "%s" 10\nkeys 5005 home c:TestRun\nclick 2116\nwait-text 2062 "%s" 120\nwait-enabled 2115 10\n' \
    "$title" "$dialog" "$2" | drive >/dev/null || { shot "$1-unfinished"; fail "$1: the test did not end with \"$2\""; }
  shot "$1"
}
test_now passed "Data verification completed successfully"

# One data byte of the stored noise flipped: the file and the test fail.
/usr/bin/python3 - "$archive" "$base/Data/noise.bin" <<'PY' || fail "the noise is not in the archive"
import sys
archive, noise = sys.argv[1], sys.argv[2]
data = bytearray(open(archive, 'rb').read())
chunk = open(noise, 'rb').read()[100000:100064]
at = data.find(chunk)
if at < 0:
    sys.exit(1)
data[at + 10] ^= 1
open(archive, 'wb').write(bytes(data))
PY
printf 'window "%s"\ndialog "%s" 10\nclick 2112\nwait-enabled 2116 10\n' "$title" "$dialog" | drive >/dev/null ||
  fail "refresh"
test_now failed "Data verification completed with errors"
out=$(printf 'window "%s"\ndialog "%s" 10\ntext 2062\n' "$title" "$dialog" | drive)
grep -q 'completed with errors' <<<"$out" || fail "the status shows $out"

# View: the report page in the work folder, read by xmllint while the program runs.
printf 'window "%s"\ndialog "%s" 10\nclick 2115\nsleep 1000\n' "$title" "$dialog" | drive >/dev/null
report=$(find "$c" -name KProTest.html -newer "$archive" 2>/dev/null | head -1)
[ -n "$report" ] || fail "no KProTest.html"
complaints=$(xmllint --html --noout "$report" 2>&1 || true)
[ -z "$complaints" ] || fail "xmllint: $complaints"
log=$(xmllint --html --xpath "string(//div[@id='detail']/a/@href)" "$report")
[ -n "$log" ] || fail "the report names no status log"
logfile=$c/$(sed -e 's/^[Cc]://' -e 's/\\/\//g' <<<"$log")
grep -q 'noise.bin... Failed' "$logfile" || fail "the status log has no failed line: $(cat "$logfile")"
grep -q 'a.txt... Ok' "$logfile" || fail "the status log has no good line"

printf 'window "%s"\ndialog "%s" 10\nclick 1\ngone "%s" 20\n' "$title" "$dialog" "$dialog" | drive >/dev/null ||
  fail "the dialog stayed"
printf 'window "%s" 10\nclose\ngone "%s" 30\n' "$title" "$title" | drive >/dev/null || fail "the main window stayed"
rc=0
wait "$qxpid" || rc=$?
qxpid=
[ "$rc" -eq 0 ] || fail "exit code $rc after closing"
echo "test dialog check passed"
