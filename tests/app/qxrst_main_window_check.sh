#!/usr/bin/env bash
# Starts QXRST.exe without arguments under Wine, as a person does, and looks
# at the main window with a probe inside the prefix and with Wine's reg:
#   qxrst_main_window_check.sh <bin folder> <source root> [picture folder]
set -euo pipefail
bin=$1
root=$2
pictures=${3:-}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
. "$root/tests/app/app_settings.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

key='HKCU\Software\Brannock\QXRZada\Main'
reg() { "$WINELOADER" reg "$@"; }
# No welcome screen, no Open File Manager warning, no exit question.
prime_settings
for v in ShowWelcomeScreen ShowOFMDlg; do reg add "$key" /v $v /t REG_DWORD /d 0 /f >/dev/null 2>&1; done
reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f >/dev/null 2>&1
reg delete "$key" /v Postion /f >/dev/null 2>&1 || true

title='Quillmoor Zede Razuvov'
# run <picture> [x y cx cy]: one start, looked at and closed; the probe's
# lines land in $out.
out=$(mktemp)
run() {
  local pic=$1; shift
  "$WINELOADER" 'p:\QXRST.exe' &
  local pid=$!
  "$WINELOADER" 'p:\mainwindowprobe.exe' "$title" "$pic" "$@" | tr -d '\r' >"$out" || fail "no main window"
  local rc=0
  wait $pid || rc=$?
  [ "$rc" -eq 0 ] || fail "exit code $rc after WM_CLOSE"
}
val() { sed -n "s/^$1=//p" "$out"; }

# 1. The first start: 800 x 600 in the middle of the screen, menu bar, side
#    bar below the corner picture with the home view's two panels, the page
#    host right of it; smaller than 720 x 540 is refused.
run 'p:\main_first.bmp' 40 30 760 560
cat "$out"
read -r sw sh <<<"$(val screen)"
read -r x y w h <<<"$(val window)"
[ "$w $h" = "800 600" ] || fail "window size $w x $h"
[ "$x" -eq $(((sw - 800) / 2)) ] || fail "window not centred across: x $x on a screen $sw wide"
[ "$y" -ge 0 ] && [ "$y" -le $(((sh - 600) / 2 + 1)) ] || fail "window not centred: y $y on a screen $sh high"
[ "$(val menu)" -eq 1 ] || fail "no menu bar"
read -r nonclient captionmenu <<<"$(val nonclient)"
[ "$nonclient" -ge "$captionmenu" ] || fail "no room for caption and menu bar: $nonclient < $captionmenu"
read -r bx by bw bh <<<"$(val sidebar)"
read -r px py pw ph <<<"$(val pages)"
[ "$bw" -eq 170 ] || fail "side bar width $bw"
[ "$(val panels)" -eq 2 ] || fail "home view shows $(val panels) panels"
[ "$px" -eq 170 ] || fail "page host at x $px"
read -r sx sy sw2 sh2 <<<"$(val shrunk)"
[ "$sw2" -ge 720 ] && [ "$sh2" -ge 540 ] || fail "window shrank to $sw2 x $sh2"
read -r ax ay aw ah <<<"$(val pages_after)"
read -r cx cy cw ch <<<"$(val sidebar_after)"
[ "$ax" -eq 170 ] && [ "$ay" -eq "$py" ] || fail "page host moved to $ax $ay"
[ "$cx $cy $cw" = "$bx $by 170" ] || fail "side bar moved to $cx $cy $cw"
[ "$(val final)" = "40 30 760 560" ] || fail "the window was not moved: $(val final)"

# 2. The closed window left its placement: a 44-byte value.
line=$(reg query "$key" /v Postion | tr -d '\r' | grep Postion) || fail "no Postion value"
data=$(awk '{print $3}' <<<"$line")
[ "$(awk '{print $2}' <<<"$line")" = REG_BINARY ] || fail "Postion is not binary: $line"
[ ${#data} -eq 88 ] || fail "Postion holds $((${#data} / 2)) bytes"

# 3. The next start puts the window back there.
run 'p:\main_second.bmp'
[ "$(val window)" = "40 30 760 560" ] || fail "second start at $(val window)"

if [ -n "$pictures" ]; then
  mkdir -p "$pictures"
  convert "$bin/main_first.bmp" "$pictures/main_first.png"
  convert "$bin/main_second.bmp" "$pictures/main_second.png"
fi
rm -f "$out" "$bin/main_first.bmp" "$bin/main_second.bmp"
echo "main window check passed"
