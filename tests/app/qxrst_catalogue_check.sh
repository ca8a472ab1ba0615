#!/usr/bin/env bash
# The catalogue browser opened whole from the home page's Catalogue button
# under Wine, by the driver program; closed again, the home page stays:
#   qxrst_catalogue_check.sh <bin folder> <source root> [picture folder]
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/catalogue_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
. "$root/tests/app/app_settings.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "${qxpid:-}" ] && kill "$qxpid" 2>/dev/null; exit 1; }

key='HKCU\Software\Brannock\QXRZada\Main'
prime_settings
for v in ShowWelcomeScreen ShowOFMDlg EnableSound; do
  "$WINELOADER" reg add "$key" /v $v /t REG_DWORD /d 0 /f >/dev/null 2>&1
done
"$WINELOADER" reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f >/dev/null 2>&1
rm -rf "$pictures"
mkdir -p "$pictures"

title='Quillmoor Zede Razuvov'
catalogue='Backup Catalog'
drive() { "$WINELOADER" 'p:\qxdriver.exe' | tr -d '\r'; return "${PIPESTATUS[0]}"; }
shot() {
  local r
  r=$(printf 'window "%s" 30\nrect\n' "$1" | drive | sed -n 's/^rect //p')
  read -r x y w h <<<"$r"
  import -window root -crop "${w}x${h}+${x}+${y}" "$pictures/$2.png" || fail "picture $2"
}

"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!
printf 'window "%s" 60\nwait-visible 2000 30\n' "$title" | drive >/dev/null || fail "no home page"
out=$(printf 'window "%s"\nclick 2002\ndialog "%s" 20\nenabled 3\ntext 2195\n' "$title" "$catalogue" | drive) ||
  fail "the Catalogue button opened no catalogue ($out)"
grep -q '^enabled 3 0$' <<<"$out" || fail "restore button enabled without a file list: $out"
shot "$catalogue" catalogue_empty
printf 'dialog "%s" 5\nclick 2\ngone "%s" 20\nwindow "%s"\nvisible 2000\n' "$catalogue" "$catalogue" "$title" |
  drive | grep -q 'visible 2000 1' || fail "closing the catalogue left the home page"
printf 'window "%s" 10\nclose\ngone "%s" 30\n' "$title" "$title" | drive >/dev/null || fail "the main window stayed"
rc=0
wait "$qxpid" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after closing"
echo "catalogue check passed"
