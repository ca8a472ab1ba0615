# What the whole-program checks that drive one program's main window share:
# the driver, pictures, starting and closing the program, its boxes. Sourced
# with $title (the main window's caption), $program (the program in the
# prefix), $pictures and $log set and fail defined.

# drive: the driver's script on standard input; its lines go to the log and
# to standard output.
drive() { "$WINELOADER" 'p:\qxdriver.exe' | tr -d '\r' | tee -a "$log"; return "${PIPESTATUS[0]}"; }
# w <command>...: the commands, one a line, on the main window.
w() { printf 'window "%s" 10\n' "$title"; printf '%s\n' "$@"; }
# shot <name>: the main window as a PNG; shot_screen <name>: the whole screen
# (dialogs and boxes over it).
shot() {
  local r
  r=$(w rect | drive | sed -n 's/^rect //p')
  read -r x y cx cy <<<"$r"
  timeout 20 import -window root -crop "${cx}x${cy}+${x}+${y}" "$pictures/$1.png" || fail "picture $1"
}
shot_screen() { timeout 20 import -window root "$pictures/$1.png" || fail "picture $1"; }
start() {
  "$WINELOADER" "$program" "$@" &
  qxpid=$!
  printf 'window "%s" 60\n' "$title" | drive >/dev/null || fail "no main window"
}
# stop: the close box ends the program at once, with exit code 0.
stop() {
  w close "gone \"$title\" 30" | drive >/dev/null || fail "the main window stayed"
  local rc=0
  wait "$qxpid" || rc=$?
  qxpid=
  [ "$rc" -eq 0 ] || fail "exit code $rc after closing"
}
# box_says <text> <picture>: a box shows with the text; photographed, answered OK.
box_says() {
  local out
  out=$(printf 'box 20\n' | drive) || fail "$2: no box"
  shot_screen "$2"
  grep -qF "$1" <<<"$out" || fail "$2: the box says $(grep '^box' <<<"$out")"
  printf 'answer 1\n' | drive >/dev/null || fail "$2: the box stayed"
}
