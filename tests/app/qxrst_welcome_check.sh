#!/usr/bin/env bash
# The welcome screen of QXRST.exe started without arguments, driven by the
# driver program inside the prefix: it shows while ShowWelcomeScreen is on,
# unticking its box and OK leave 0 in the registry (read by Wine's reg) when
# the program ends, and the next start shows no welcome:
#   qxrst_welcome_check.sh <bin folder> <source root> [picture folder]
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/welcome_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
. "$root/tests/app/app_settings.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "${qxpid:-}" ] && kill "$qxpid" 2>/dev/null; exit 1; }

key='HKCU\Software\Brannock\QXRZada\Main'
reg() { "$WINELOADER" reg "$@"; }
prime_settings
reg add "$key" /v ShowWelcomeScreen /t REG_DWORD /d 1 /f >/dev/null 2>&1
reg add "$key" /v ShowOFMDlg /t REG_DWORD /d 0 /f >/dev/null 2>&1
reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f >/dev/null 2>&1
mkdir -p "$pictures"

title='Quillmoor Zede Razuvov'
drive() { "$WINELOADER" 'p:\qxdriver.exe' | tr -d '\r'; return "${PIPESTATUS[0]}"; }
finish() {
  local rc=0
  wait "$qxpid" || rc=$?
  qxpid=
  [ "$rc" -eq 0 ] || fail "exit code $rc"
}

# 1. The first start shows the welcome with its box ticked; untick, OK.
"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!
# It shows from the main window's start, before that window itself shows.
out=$(printf 'dialog Welcome 60\nchecked 2024\nrect\n' | drive) || fail "no welcome screen: $out"
grep -q '^checked 2024 1' <<<"$out" || fail "the box was not ticked: $out"
read -r x y w h <<<"$(sed -n 's/^rect //p' <<<"$out")"
timeout 20 import -window root -crop "${w}x${h}+${x}+${y}" "$pictures/welcome_at_start.png" || fail "picture"
printf 'dialog Welcome 10\ncheck 2024 0\nanswer 1\nwindow "%s" 30\nno-dialog 500\nclose\n' "$title" | drive >/dev/null ||
  fail "the welcome did not close"
finish
line=$(reg query "$key" /v ShowWelcomeScreen | tr -d '\r' | grep ShowWelcomeScreen) || fail "no ShowWelcomeScreen value"
[ "$(awk '{print $2, $3}' <<<"$line")" = "REG_DWORD 0x0" ] || fail "stored: $line"

# 2. The next start goes straight to the main window.
"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!
printf 'window "%s" 60\nno-dialog 1500\nclose\n' "$title" | drive >/dev/null || fail "the welcome showed again"
finish
echo "welcome check passed"
