#!/usr/bin/env bash
# QXRST.exe started without arguments finds a job of the previous version and
# offers its import; the driver program answers the box Yes, as a person
# does. The job folder, its selection file and the next start
# (which offers nothing) are checked from outside:
#   qxrst_import_check.sh <bin folder> <source root> [picture folder]
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/import_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "${qxpid:-}" ] && kill "$qxpid" 2>/dev/null; exit 1; }

key='HKCU\Software\Brannock\QXRZada\Main'
reg() { "$WINELOADER" reg "$@" >/dev/null 2>&1; }
for v in ShowWelcomeScreen ShowOFMDlg ImportQXR4; do reg add "$key" /v $v /t REG_DWORD /d 0 /f; done
reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f

c=$WINEPREFIX/drive_c
roaming=$(find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1)
[ -n "$roaming" ] || fail "no application-data folder in the prefix"
old=$roaming/Brannock/Quillmoor
jobs=$roaming/Brannock/QXRZada/Jobs
job="Imported Job $$"
rm -rf "$old" "$pictures"
mkdir -p "$old/$job" "$pictures"
# No readable job record: the job still gets its folder and its selections.
printf 'damaged' >"$old/$job/ProjectData.xdat"
printf 'programs selection' >"$old/$job/Programs.xsel"

title='Quillmoor Zede Razuvov'
drive() { "$WINELOADER" 'p:\qxdriver.exe' | tr -d '\r'; return "${PIPESTATUS[0]}"; }
close_main() {
  printf 'window "%s" 60\nclose\ngone "%s" 30\n' "$title" "$title" | drive >/dev/null || fail "the main window stayed"
  wait "$qxpid" || fail "QXRST ended with $?"
  qxpid=
}

# 1. The offer comes before the main window; Yes imports.
"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!
# The box has no owner yet (it comes before the main window): the driver
# finds it as a top-level window by its caption and presses Yes (IDYES 6).
out=$(printf 'window QXRST 60\ntext 65535\n' | drive) || fail "no import offer"
grep -q 'previous version' <<<"$out" || fail "not the import offer: $out"
timeout 10 import -window root "$pictures/import_offer.png" || true
printf 'window QXRST 5\nclick 6\n' | drive >/dev/null || fail "the offer could not be answered"
close_main
[ -d "$jobs/$job" ] || fail "the job folder was not made"
[ "$(cat "$jobs/$job/Programs.xsel")" = 'programs selection' ] || fail "the selection was not copied"
[ ! -e "$jobs/$job/JobSettings.dat" ] || fail "a job record came from a damaged file"

# 2. The next start offers nothing: the main window comes at once.
"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!
printf 'window "%s" 60\nno-dialog 1000\n' "$title" | drive >/dev/null || fail "an offer or box at the second start"
close_main
rm -rf "$old" "$jobs/$job"
echo "import check passed"
