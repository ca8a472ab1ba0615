# What the whole-program checks of QXRExtractor share: the driver, pictures,
# starting and closing the program and its boxes (program_window.sh), its
# password prompt, the pages' commands. Sourced after qx_wine_env with $bin,
# $root and $pictures set; it makes the work folder C:\QxExtractor and the
# picture folder afresh.
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "${qxpid:-}" ] && kill "$qxpid" 2>/dev/null; exit 1; }

fixtures=$bin/legacy-fixtures
[ -f "$fixtures/manifest.json" ] || fail "no fixtures (legacy_make_fixtures runs first)"
# The trailer key of this installation: the tests' own, as the fixtures were made.
printf '[Archive]\r\nTrailerKey=%s\r\n' "$(printf QxTestTrailerK16 | od -An -tx1 | tr -d ' \n')" >"$bin/QXRExtractor.ini"
c=$WINEPREFIX/drive_c
work=$c/QxExtractor
rm -rf "$work" "$pictures"
mkdir -p "$work" "$pictures"
actions_win='C:\QxExtractor\actions.log'
actions=$work/actions.log
export QXR_ACTIONS_LOG=$actions_win

title='QXR 4.0 Restore Utility'
log=$pictures/driver.log
program='p:\QXRExtractor.exe'
. "$root/tests/common/program_window.sh"
# password <text|-> <picture>: the password dialog answered with the text, or cancelled (-).
password() {
  printf 'dialog "Enter Your Password" 30\n' | drive >/dev/null || fail "$2: no password dialog"
  [ -n "$2" ] && shot_screen "$2"
  if [ "$1" = - ]; then
    printf 'dialog "Enter Your Password" 5\nanswer 2\n' | drive >/dev/null || fail "the password dialog stayed"
  else
    printf 'dialog "Enter Your Password" 5\ntype 1050 "%s"\nanswer 1\n' "$1" | drive >/dev/null ||
      fail "the password dialog stayed"
  fi
}
# page_state <next 0|1> <path> <job name> <case>: page 151 after the pick (the
# start-up backup opens after the page shows: Next is waited for).
page_state() {
  local out
  out=$(w "wait-visible 1031 20" "bar-enabled next $1 20" "text 1031" "text 1033" | drive) || fail "$4: no select page"
  grep -qxF "bar-enabled next $1" <<<"$out" || fail "$4: Next is $(grep '^bar-enabled' <<<"$out"), not $1"
  grep -qxF "text 1031 $2" <<<"$out" || fail "$4: the path shows $(grep '^text 1031' <<<"$out")"
  grep -qxF "text 1033 $3" <<<"$out" || fail "$4: the job name shows $(grep '^text 1033' <<<"$out")"
}

# tick <tree item path>: the item found by keys and its box toggled by Space.
tick() { w "tree-find 1006 \"$1\"" "keys 1006 space" | drive >/dev/null || fail "cannot tick $1"; }
# restore_now <picture>: Next, the confirmation photographed and answered Restore Now.
restore_now() {
  w next | drive >/dev/null || fail "$1: Next"
  printf 'dialog "Restore Confirmation" 20\n' | drive >/dev/null || fail "$1: no restore confirmation"
  shot_screen "$1"
  printf 'dialog "Restore Confirmation" 5\nanswer 1\n' | drive >/dev/null || fail "$1: the confirmation stayed"
}
# first_disc <piece> <picture> <case>: the run's prompt for the first disc,
# which holds the start of My Folders\big.bin, answered Retry once the piece
# is put into the drive K:.
first_disc() {
  local out
  out=$(printf 'box 60\n' | drive) || { shot_screen "no_$2"; fail "$3: the first disc was not asked for"; }
  shot_screen "$2"
  grep -qF 'My Folders\big.bin' <<<"$out" || fail "$3: the prompt says $(grep '^box' <<<"$out")"
  cp "$1" "$c/qxdiscs/k/My Folders/"
  printf 'answer 4\n' | drive >/dev/null || fail "$3: the disc prompt stayed"
}
# manifest_same <fixture> <folder> [member prefix]: every file of the fixture's
# manifest (those whose member starts with the prefix) equals the one at its
# target below the folder.
manifest_same() {
  /usr/bin/python3 - "$fixtures/manifest.json" "$1" "$2" "${3:-}" <<'PY'
import hashlib, json, os, sys
manifest, fixture, root, prefix = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3], sys.argv[4]
for e in manifest[fixture]:
    if not e["member"].startswith(prefix):
        continue
    path = os.path.join(root, *e["target"].split("\\"))
    got = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.exists(path) else "missing"
    if got != e["sha256"]:
        sys.exit(f"{e['target']}: {got}")
PY
}
