#!/usr/bin/env bash
# The self-extracting restore stub run whole. QXRST writes Job.exe from a
# saved self-extracting job (-e -job) in the build's prefix; the stub then
# runs in a second Wine prefix made here, which holds nothing of ours but the
# driver program on a drive of its own. What the stub leaves is read from
# Linux (cmp, stat), with Wine's attrib and reg.
#   stub_check.sh <bin folder> <source root> [picture folder]
# Pictures of the welcome dialog and the wizard's pages land in the picture
# folder (default <bin>/stub_pictures).
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/stub_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
first=$WINEPREFIX
second=$QX_BUILD/stubprefix
driverdir=$QX_BUILD/stubdriver
key='HKCU\Software\QxSfxCheck'
stop_all() {
  WINEPREFIX=$first "$WINELOADER" reg delete "$key" /f >/dev/null 2>&1 || true
  WINEPREFIX=$second "$WINESERVER" -k >/dev/null 2>&1 || true
  WINEPREFIX=$first "$WINESERVER" -k >/dev/null 2>&1 || true
  rm -f "$bin/shfolder.dll"
  # The second prefix alone takes some 600 MB.
  rm -rf "$second" "$QX_BUILD/stubcd" "$QX_BUILD/stub_hostile" "$QX_BUILD/stub_link_target" "$QX_BUILD/stub_locked"
}
trap stop_all EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$pictures"
mkdir -p "$pictures"
log=$pictures/driver.log

welcome='QXR Zede Razuvov Self-extractor'
title='Quillmoor Zede Razuvov'
job=SfxRun
c1=$first/drive_c
data_win='C:\QxSfxCheck\Data'
data=$c1/QxSfxCheck/Data
out=$c1/QxSfxCheck/Out

# --- the backup: QXRST writes Job.exe in the first prefix -------------------
make_data() {
  rm -rf "$c1/QxSfxCheck"
  mkdir -p "$data/empty folder" "$data/sub/deeper" "$out"
  printf 'plain text\r\n' >"$data/plain.txt"
  : >"$data/zero.bin"
  printf 'hidden\n' >"$data/sub/hidden.txt"
  printf 'read only\n' >"$data/sub/readonly.txt"
  printf 'deep\n' >"$data/sub/deeper/deep.txt"
  # Wine keeps names as UTF-8 on the Linux side.
  printf 'caf\xe9\n' >"$data/café naïve.txt"
  head -c 5242880 /dev/urandom >"$data/random.bin"
  touch -d '2021-03-04 05:06:07' "$data/plain.txt" "$data/sub/deeper/deep.txt"
  WINEPREFIX=$first "$WINELOADER" cmd /c attrib +h 'C:\QxSfxCheck\Data\sub\hidden.txt' >/dev/null 2>&1
  WINEPREFIX=$first "$WINELOADER" cmd /c attrib +r 'C:\QxSfxCheck\Data\sub\readonly.txt' >/dev/null 2>&1
  # A key of every common value type, with a sub-key.
  WINEPREFIX=$first "$WINELOADER" reg delete "$key" /f >/dev/null 2>&1 || true
  r1 add "$key" /ve /d 'the default value' /f
  r1 add "$key" /v Text /t REG_SZ /d 'a text with blanks, "quotes" and a \ backslash' /f
  r1 add "$key" /v Empty /t REG_SZ /d '' /f
  r1 add "$key" /v Number /t REG_DWORD /d 305419896 /f
  r1 add "$key" /v Bytes /t REG_BINARY /d 00ff10203040 /f
  r1 add "$key" /v Expand /t REG_EXPAND_SZ /d '%SystemRoot%\qx' /f
  r1 add "$key" /v Lines /t REG_MULTI_SZ /d 'one\0two words\0three' /f
  r1 add "$key\Sub key" /v Deep /t REG_SZ /d below /f
}
r1() { WINEPREFIX=$first "$WINELOADER" reg "$@" >/dev/null 2>&1 || fail "reg $*"; }
# keys <prefix>: the test key as Wine's reg lists it.
keys() { WINEPREFIX=$1 "$WINELOADER" reg query "$key" /s 2>/dev/null | tr -d '\r'; }

# backup <job> <source> <registry key|-> <with shfolder 0|1> [password]:
# <job>.exe in $out.
backup() {
  local name=$1
  rm -f "$bin/shfolder.dll"
  [ "$4" = 1 ] && cp "$c1/windows/system32/shfolder.dll" "$bin/shfolder.dll"
  rm -f "$out/$name".*
  WINEPREFIX=$first "$WINELOADER" 'p:\sfxjob.exe' "$name" 'C:\QxSfxCheck\Out' "$2" "$3" ${5:+"$5"} \
    || fail "sfxjob $name"
  local rc=0
  WINEPREFIX=$first timeout 300 "$WINELOADER" 'p:\QXRST.exe' -e -job "$name" || rc=$?
  [ "$rc" = 0 ] || fail "QXRST -e -job $name ended with $rc"
  [ -f "$out/$name.exe" ] || fail "no $name.exe: $(ls "$out")"
  [ ! -e "$out/$name.qxr" ] || fail "$name.qxr stayed beside $name.exe"
  rm -f "$bin/shfolder.dll"
}

# --- the second prefix: nothing of ours but the driver on D: ----------------
s2() { WINEPREFIX=$second "$@"; }
make_second() {
  s2 "$WINESERVER" -k >/dev/null 2>&1 || true
  rm -rf "$second" "$driverdir"
  s2 "$WINELOADER" wineboot -i >/dev/null 2>&1
  s2 "$WINESERVER" -w
  s2 "$WINELOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  s2 "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # Wine prefers its own copies of these; told to take a file beside the
  # program first, as Windows does, the marker libraries show a search that
  # reaches the stub's folder.
  local dll
  for dll in shfolder uxtheme; do
    s2 "$WINELOADER" reg add 'HKCU\Software\Wine\DllOverrides' /v $dll /t REG_SZ /d native,builtin /f >/dev/null 2>&1
  done
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    mkdir -p "$second/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$second/drive_c/windows/Fonts/"
  fi
  mkdir -p "$driverdir"
  cp "$bin/qxdriver.exe" "$driverdir/"
  for dll in libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    [ -f "$bin/$dll" ] && cp "$bin/$dll" "$driverdir/"
  done
  rm -f "$second/dosdevices/z:"
  ln -sfn "$driverdir" "$second/dosdevices/d:"
  s2 "$WINESERVER" -w
}
c2() { echo "$second/drive_c"; }
temp2() { find "$(c2)/users" -maxdepth 2 -type d -name Temp | head -1; }
drive() { s2 "$WINELOADER" 'd:\qxdriver.exe' | tr -d '\r' | tee -a "$log"; return "${PIPESTATUS[0]}"; }
shot() { import -window root "$pictures/$1.png" || fail "picture $1"; }
# start <path> [argument]: the stub in the second prefix, in the background.
start() {
  s2 "$WINELOADER" "$@" >/dev/null 2>&1 &
  stubpid=$!
}
# ended <what>: the stub's process ends within 60 s.
ended() {
  local i
  for i in $(seq 600); do
    kill -0 "$stubpid" 2>/dev/null || { wait "$stubpid" || true; return 0; }
    sleep 0.1
  done
  fail "$1: the stub is still running"
}
# disabled next|previous <where>: the main window's button is disabled.
disabled() {
  local said
  said=$(printf 'window "%s" 5\n%s\n' "$title" "$1" | drive 2>&1 || true)
  grep -q "$1 is disabled" <<<"$said" || fail "$2: $1 is enabled ($said)"
}
work_folders() { find "$(temp2)/QXRHTempDir" -mindepth 1 -maxdepth 1 -name 'KBP*Temp' 2>/dev/null || true; }
no_work_folder() { [ -z "$(work_folders)" ] || fail "$1: a work folder stayed: $(work_folders)"; }
no_settings_key() {
  if s2 "$WINELOADER" reg query 'HKCU\Software\Brannock\QXRZada\Main' >/dev/null 2>&1; then
    fail "$1: the program's settings key exists in the second prefix"
  fi
}

make_data
backup $job "$data_win" 'HKEY_CURRENT_USER\Software\QxSfxCheck' 1
# A small archive with a ZIP password, for the password that is not given.
locked=SfxLocked
mkdir -p "$c1/QxSfxCheck/Small"
printf 'small\n' >"$c1/QxSfxCheck/Small/small.txt"
backup $locked 'C:\QxSfxCheck\Small' - 0 'the right one'
make_second
stub2=$(c2)/QxStub
mkdir -p "$stub2"

# --- damaged and hostile stubs -----------------------------------------------
python3 "$root/tests/stub/make_stubs.py" "$bin/QXRZada_SFX.exe" "$QX_BUILD/stub_hostile" hostile >/dev/null
for f in "$QX_BUILD"/stub_hostile/*.exe; do
  name=$(basename "$f" .exe)
  cp "$f" "$stub2/"
  start "C:\\QxStub\\$name.exe"
  case $name in
    zeros9|lowercase)
      # No self-extractor: the plain restore program, nothing extracted.
      printf 'window "%s" 20\nwait-visible 2044 10\n' "$title" | drive >"$pictures/$name.txt" \
        || fail "$name: no main window"
      disabled next "$name"
      printf 'window "%s" 5\nclose\n' "$title" | drive >/dev/null
      ;;
    *)
      printf 'window "%s" 20\npress 1\nbox 20\nanswer 1\nback\nwait-enabled 1 10\n' "$welcome" \
        | drive >"$pictures/$name.txt" || fail "$name: $(tail -1 "$pictures/$name.txt")"
      grep -qE '^box .*\|(Archive contins no data|Internal Error : Please ReBackup your data)' "$pictures/$name.txt" \
        || fail "$name: $(grep '^box' "$pictures/$name.txt")"
      [ "$name" = count0 ] && shot hostile_box_answered
      printf 'window "%s" 5\npress 2\n' "$welcome" | drive >/dev/null || fail "$name: Cancel"
      ;;
  esac
  ended "$name"
  no_work_folder "$name"
  canary=$(find "$(c2)" -iname 'QxCanary*' | head -1)
  [ -z "$canary" ] || fail "$name: a hostile name reached $canary"
  rm -f "$stub2/$name.exe"
done
echo "hostile stubs: ok"

# --- the restore: Extract, Next, Next, the confirmation, Quit ----------------
# restore <what> <file|link> [pictures]: $job.exe restored in the second
# prefix, with libraries named like the system's beside it (copies or links
# to them), which it must not load; every file and the key come back as they
# were.
restore() {
  local what=$1 pictured=${3-} f t r
  pic() { [ -z "$pictured" ] || shot "$1"; }
  rm -rf "$(c2)/QxSfxCheck" "$stub2"/* "$(c2)/Brannock" "$(c2)"/users/*/AppData/Roaming/Brannock
  s2 "$WINELOADER" reg delete "$key" /f >/dev/null 2>&1 || true
  cp "$out/$job.exe" "$stub2/"
  for f in shfolder uxtheme; do
    if [ "$2" = link ]; then ln -s "$QX_BUILD/markers/$f.dll" "$stub2/$f.dll"; else cp "$QX_BUILD/markers/$f.dll" "$stub2/"; fi
  done
  rm -f "$(c2)"/QxMarker_*
  start "C:\\QxStub\\$job.exe"
  printf 'window "%s" 20\n' "$welcome" | drive >/dev/null || fail "$what: no welcome dialog"
  pic welcome
  # The picture during the extraction: once the archive starts to appear in
  # the work folder (the 5 MB file takes a moment).
  (printf 'window "%s" 5\npress 1\n' "$welcome" | drive >/dev/null) &
  local presser=$! i
  for i in $(seq 1000); do
    [ -n "$(find "$(temp2)/QXRHTempDir" -name "$job.qxr" 2>/dev/null)" ] && break
    sleep 0.01
  done
  pic welcome_extracting
  wait "$presser" || true
  printf 'window "%s" 30\nwait-text 2096 "%s" 30\nwait-text 2093 "%s" 5\n' "$title" "$job" "$job.qxr" | drive >/dev/null \
    || fail "$what: page 2054 did not open the extracted archive"
  pic page2054
  printf 'window "%s" 5\ntext 2096\n' "$title" | drive >"$pictures/page2054.txt"
  grep -q "^text 2096 $job" "$pictures/page2054.txt" || fail "$what: job name: $(cat "$pictures/page2054.txt")"
  disabled previous "$what: page 2054"
  printf 'window "%s" 5\nnext\nwait-tree 5000 "1 Registry|" 30\n' "$title" | drive >/dev/null || fail "$what: Next on page 2054"
  disabled previous "$what: page 2058"
  pic page2058
  # The registry item ticked: its page lists the stored key, ticked.
  printf 'window "%s" 5\ntree-find 5000 "%s\\Registry"\nkeys 5000 space\nwait-tree 5000 "1 Registry|2" 10\nsleep 500\n' \
    "$title" "$job" | drive >/dev/null || fail "$what: the registry item could not be ticked"
  pic page2058_registry
  # My Folders: C: ticked with everything below it, to the original place.
  printf 'window "%s" 5\nclick 5001\nwait-visible 5005 30\nwait-tree 5005 "3 Data|" 30\n' "$title" | drive >/dev/null \
    || fail "$what: My Folders led to no page 2056 with the archived folders"
  printf 'window "%s" 5\ntree-find 5005 "%s\\C:"\nkeys 5005 space\nwait-tree 5005 "3 Data|4" 10\n' "$title" "$job" \
    | drive >/dev/null || fail "$what: ticking C: did not tick the folders below it"
  disabled previous "$what: page 2056"
  pic page2056
  printf 'window "%s" 5\nnext\ndialog "Restore Confirmation" 20\n' "$title" | drive >/dev/null \
    || fail "$what: no restore confirmation"
  pic confirmation
  printf 'dialog "Restore Confirmation" 5\nanswer 1\n' | drive >/dev/null || fail "$what: the confirmation stayed"
  printf 'window "%s" 5\nwait-text 2123 "Restoring files was completed" 120\n' "$title" | drive >/dev/null \
    || { shot restore_unfinished; fail "$what: the restore did not end"; }
  sleep 1
  pic page2069_end
  printf 'window "%s" 5\npress 2049\n' "$title" | drive >/dev/null || fail "$what: Quit"
  ended "$what"
  no_work_folder "$what"
  no_settings_key "$what"

  local restored=$(c2)/QxSfxCheck/Data
  [ -d "$restored" ] || fail "$what: nothing restored at $data_win"
  diff -r "$data" "$restored" >/dev/null || fail "$what: restored files differ: $(diff -rq "$data" "$restored" | head -5)"
  # Whole seconds, or zip's DOS time in two-second steps.
  for f in plain.txt sub/deeper/deep.txt random.bin zero.bin; do
    t=$(stat -c %Y "$data/$f")
    r=$(stat -c %Y "$restored/$f")
    [ "$r" -eq "$t" ] || [ "$r" -eq $((t - t % 2)) ] || fail "$what: time of $f: $(stat -c %y "$restored/$f")"
  done
  [ "$(attrs "$first")" = "$(attrs "$second")" ] || fail "$what: attributes differ: $(diff <(attrs "$first") <(attrs "$second"))"
  [ -n "$(keys "$second")" ] && [ "$(keys "$first")" = "$(keys "$second")" ] \
    || fail "$what: the key came back otherwise: $(diff <(keys "$first") <(keys "$second"))"
  local markers
  markers=$(find "$(c2)" -maxdepth 1 -name 'QxMarker_*')
  [ -z "$markers" ] || fail "$what: a library beside the stub was loaded: $markers"
  # Special folders still resolve: the restore log is in the user's
  # application data, not below a drive's root; it is the archive's job's
  # log, in that job's folder, and the only one.
  local logs
  logs=$(cd "$(c2)" && find . -iname restore.html 2>/dev/null)
  [ "$(echo "$logs" | wc -l)" -eq 1 ] && [[ "$logs" == ./users/*/AppData/Roaming/Brannock/QXRZada/Jobs/$job/restore.html ]] \
    && [ ! -e "$(c2)/Brannock" ] \
    || fail "$what: the restore log is not the job's log in the user's application data: $logs"
  # The report is UTF-16 text.
  iconv -f UTF-16 -t UTF-8 "$(c2)/$logs" | grep -qF "\\$job.qxr" || fail "$what: the restore log does not name the backup"
  rm -f "$stub2/shfolder.dll" "$stub2/uxtheme.dll"
  echo "restore, $what: ok"
}
attrs() { WINEPREFIX=$1 "$WINELOADER" cmd /c attrib /s 'C:\QxSfxCheck\Data\*' 2>/dev/null | tr -d '\r' | sort; }

restore "two entries, library copies beside it" file pictures
# Without shfolder.dll beside QXRST the set holds the archive alone.
backup $job "$data_win" 'HKEY_CURRENT_USER\Software\QxSfxCheck' 0
restore "the archive alone, library links beside it" link

# --- start forms ---------------------------------------------------------------
# (a) No argument and no appended data: page 2054 waits for Browse.
plain=$(c2)/QxPlain
one="$(c2)/Qx One"
two=$(c2)/QxTwo
mkdir -p "$plain" "$one" "$two"
cp "$bin/QXRZada_SFX.exe" "$plain/"
python3 "$root/tests/stub/make_stubs.py" "$out/$job.exe" "$one" unpack >/dev/null
rm -f "$one/shfolder.dll"
cp "$one/$job.qxr" "$two/$job.qxr"
cp "$one/$job.qxr" "$two/Second.qxr"
# waits <what>: the main window on page 2054 with nothing opened; closed.
waits() {
  printf 'window "%s" 20\nwait-visible 2044 10\nsleep 2000\ntext 2096\n' "$title" | drive >"$pictures/form.txt" \
    || fail "$1: no main window"
  grep -qx 'text 2096 ' "$pictures/form.txt" || fail "$1: an archive was opened: $(cat "$pictures/form.txt")"
  disabled next "$1"
  printf 'window "%s" 5\nclose\n' "$title" | drive >/dev/null
  ended "$1"
}
# opens <what>: page 2054 shows the job without a click; closed.
opens() {
  printf 'window "%s" 20\nwait-text 2096 "%s" 30\n' "$title" "$job" | drive >/dev/null || fail "$1: the archive was not opened"
  printf 'window "%s" 5\nclose\n' "$title" | drive >/dev/null
  ended "$1"
}
start 'C:\QxPlain\QXRZada_SFX.exe'
waits "no argument, no appended data"
# (b) A folder with one archive (its blank makes Wine quote it on the command
#     line): opened; with two: the page waits.
start 'C:\QxPlain\QXRZada_SFX.exe' 'C:\Qx One'
opens "a folder with one archive"
start 'C:\QxPlain\QXRZada_SFX.exe' 'C:\QxTwo'
waits "a folder with two archives"
# (c) An archive path given to the self-extractor: no welcome dialog,
#     nothing extracted.
start "C:\\QxStub\\$job.exe" "C:\\Qx One\\$job.qxr"
if printf 'window "%s" 3\n' "$welcome" | drive >/dev/null 2>&1; then fail "an archive path showed the welcome dialog"; fi
opens "an archive path"
[ -z "$(find "$(temp2)" -name "$job.qxr")" ] || fail "an archive path extracted the backup"
no_work_folder "an archive path"
# (d) Cancel in the welcome dialog: nothing extracted, no main window.
start "C:\\QxStub\\$job.exe"
printf 'window "%s" 20\npress 2\n' "$welcome" | drive >/dev/null || fail "Cancel"
ended "Cancel"
if printf 'window "%s" 2\n' "$title" | drive >/dev/null 2>&1; then fail "Cancel opened the main window"; fi
[ -z "$(find "$(temp2)" -name "$job.qxr")" ] || fail "Cancel extracted the backup"
no_settings_key "start forms"
echo "start forms: ok"

# --- start from a CD: a private copy in a new folder restarts with the index
#     path; the first instance ends; what was planted under the copy's name
#     stays; the handed work folder goes when the copy ends.
cd_dir=$QX_BUILD/stubcd
rm -rf "$cd_dir"
mkdir -p "$cd_dir"
cp "$out/$job.exe" "$cd_dir/"
ln -sfn "$cd_dir" "$second/dosdevices/e:"
s2 "$WINELOADER" reg add 'HKLM\Software\Wine\Drives' /v e: /t REG_SZ /d cdrom /f >/dev/null 2>&1
s2 "$WINESERVER" -k >/dev/null 2>&1 || true
s2 "$WINESERVER" -w
temp=$(temp2)
printf 'planted\n' >"$temp/KelvaneEXE_SFX1.exe"
start "E:\\$job.exe"
printf 'window "%s" 20\npress 1\n' "$welcome" | drive >/dev/null || fail "CD: no welcome dialog"
ended "CD: the first instance"
printf 'window "%s" 30\nwait-text 2096 "%s" 30\n' "$title" "$job" | drive >/dev/null \
  || fail "CD: the copy did not open the archive"
shot cd_copy
[ "$(cat "$temp/KelvaneEXE_SFX1.exe")" = planted ] || fail "CD: the planted file was changed"
copy=$(find "$temp" -mindepth 2 -maxdepth 2 -name KelvaneEXE_SFX1.exe | head -1)
[ -n "$copy" ] && cmp -s "$copy" "$cd_dir/$job.exe" || fail "CD: no private copy of the stub: $(find "$temp" -maxdepth 2)"
handed=$(work_folders)
[ -n "$handed" ] || fail "CD: no work folder handed to the copy"
printf 'window "%s" 5\nclose\n' "$title" | drive >/dev/null
for i in $(seq 100); do [ -z "$(work_folders)" ] && break; sleep 0.2; done
no_work_folder "CD: after the copy ended"
no_settings_key "CD"
echo "CD start: ok"

# --- again from the CD, with a link planted under the copy's name and an
#     archive whose password is not given: the link and what it points at
#     stay; in the copy a wrong password, then Cancel, gives the reader's
#     boxes and the copy ends by itself (nothing more from its page), and the
#     handed work folder goes.
rm -f "$cd_dir"/* "$temp/KelvaneEXE_SFX1.exe"
cp "$out/$locked.exe" "$cd_dir/"
target=$QX_BUILD/stub_link_target
printf 'what the link points at\n' >"$target"
ln -s "$target" "$temp/KelvaneEXE_SFX1.exe"
python3 "$root/tests/stub/make_stubs.py" "$out/$locked.exe" "$QX_BUILD/stub_locked" unpack >/dev/null
wrong=$(python3 "$root/tests/stub/wrong_password.py" "$QX_BUILD/stub_locked/$locked.qxr" 'the right one') \
  || fail "CD, password: no wrong password to type"
start "E:\\$locked.exe"
printf 'window "%s" 20\npress 1\n' "$welcome" | drive >/dev/null || fail "CD, password: no welcome dialog"
ended "CD, password: the first instance"
printf 'dialog "Backup Password" 30\ntype 2111 "%s"\nanswer 1\nbox 20\nanswer 1\ndialog "Backup Password" 20\nanswer 2\nbox 20\nanswer 1\n' "$wrong" \
  | drive >"$pictures/password.txt" || fail "CD, password: $(tail -1 "$pictures/password.txt")"
grep -q '^box .*|Incorrect password Please try again' "$pictures/password.txt" \
  || fail "CD, password: the wrong password was not refused: $(grep '^box' "$pictures/password.txt")"
grep -q '^box .*|Wrong backup password' "$pictures/password.txt" \
  || fail "CD, password: no word that the password was wrong: $(grep '^box' "$pictures/password.txt")"
for i in $(seq 150); do [ -z "$(work_folders)" ] && break; sleep 0.2; done
no_work_folder "CD, password: after the copy ended"
if printf 'window "%s" 1\n' "$title" | drive >/dev/null 2>&1; then fail "CD, password: the main window stayed"; fi
[ -L "$temp/KelvaneEXE_SFX1.exe" ] && [ "$(readlink "$temp/KelvaneEXE_SFX1.exe")" = "$target" ] \
  || fail "CD, password: the planted link was replaced"
[ "$(cat "$target")" = 'what the link points at' ] || fail "CD, password: the file behind the planted link was written"
no_settings_key "CD, password"
echo "CD start, password not given: ok"
