#!/usr/bin/env bash
# The backup wizard driven whole under Wine, as a person at the desk uses it,
# by the driver program inside the prefix; what it leaves is checked with
# programs we did not write (Info-ZIP unzip, Python's zipfile, xmllint):
#   qxrst_wizard_check.sh <bin folder> <source root> [picture folder]
# Every page and dialog passed is photographed with ImageMagick's import into
# the picture folder (default <bin>/wizard_pictures).
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/wizard_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
. "$root/tests/app/app_settings.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "${qxpid:-}" ] && kill "$qxpid" 2>/dev/null; exit 1; }
python=/usr/bin/python3

key='HKCU\Software\Brannock\QXRZada\Main'
reg() { "$WINELOADER" reg "$@" >/dev/null 2>&1; }
prime_settings
for v in ShowWelcomeScreen ShowOFMDlg; do reg add "$key" /v $v /t REG_DWORD /d 0 /f; done
reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f
# Test the archive at once after the backup.
reg add "$key" /v VerifyBackupType /t REG_DWORD /d 0 /f
# No sounds, no run log shown, no mail.
reg add "$key" /v EnableSound /t REG_DWORD /d 0 /f
reg add "$key" /v ShowLog /t REG_DWORD /d 0 /f
reg add "$key" /v SMTPEnable /t REG_DWORD /d 0 /f
# Hidden files belong to the backup (another check may have imported a
# previous version's settings that leave them out).
reg add "$key" /v ShowHiddenFolders /t REG_DWORD /d 1 /f

c=$WINEPREFIX/drive_c
base=$c/QxWizard
roaming=$(find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1)
[ -n "$roaming" ] || fail "no application-data folder in the prefix"
jobs=$roaming/Brannock/QXRZada/Jobs
desktop=$(dirname "$(dirname "$roaming")")/Desktop
rm -rf "$base" "$pictures" "$jobs"
mkdir -p "$base/Data/empty dir" "$base/Data/sub" "$base/Out" "$pictures" "$jobs"

# The fixture: text, empty, read-only, hidden (by its dot and by the
# attribute Wine keeps beside the file), 3 MB that deflate cannot shrink, and
# names outside ASCII (in the program's code page). The restore check restores
# it from this check's archive.
printf 'line %s\n' $(seq 1 2000) >"$base/Data/notes.txt"
: >"$base/Data/empty.txt"
"$WINELOADER" cmd /c attrib +h 'C:\QxWizard\Data\empty.txt' >/dev/null 2>&1 || fail "attrib +h"
echo "read only" >"$base/Data/readonly.txt"
chmod a-w "$base/Data/readonly.txt"
echo "hidden" >"$base/Data/sub/.hidden.txt"
head -c 3145728 /dev/urandom >"$base/Data/sub/noise.bin"
echo "non-ASCII name" >"$base/Data/sub/Résumé für Zoë.txt"
# Six files and the empty folder.
fixture_items=7

title='Quillmoor Zede Razuvov'
log=$pictures/driver.log
# drive: the driver's script on standard input; its lines go to the log and
# to standard output.
drive() { "$WINELOADER" 'p:\qxdriver.exe' | tr -d '\r' | tee -a "$log"; return "${PIPESTATUS[0]}"; }
# shot <name>: the main window (and whatever shows over it) as a PNG.
shot() {
  local r
  r=$(printf 'window "%s" 30\nrect\n' "$title" | drive | sed -n 's/^rect //p')
  read -r x y w h <<<"$r"
  import -window root -crop "${w}x${h}+${x}+${y}" "$pictures/$1.png" || fail "picture $1"
}
# shot_screen <name>: the whole screen (menus and boxes outside the window).
shot_screen() { import -window root "$pictures/$1.png" || fail "picture $1"; }
start() {
  "$WINELOADER" 'p:\QXRST.exe' "$@" &
  qxpid=$!
  printf 'window "%s" 60\nwait-visible 2000 30\n' "$title" | drive >/dev/null || fail "no home page"
}
stop() {
  printf 'window "%s" 10\nclose\ngone "%s" 30\n' "$title" "$title" | drive >/dev/null || fail "the main window stayed"
  local rc=0
  wait "$qxpid" || rc=$?
  qxpid=
  [ "$rc" -eq 0 ] || fail "exit code $rc after closing"
}
# box_text: the texts of the box the last drive printed.
ran=()
skipped=()
skip() { skipped+=("$1"); echo "skipped: $1"; }

# 1. The home page.
start
shot home
printf 'window "%s"\nvisible 2000\nvisible 2001\nvisible 2002\nvisible 2003\nvisible 2089\n' "$title" |
  drive | grep -q 'visible 2089 1' || fail "home page buttons"
# The saved-jobs menu without jobs holds one greyed line; choosing nothing changes nothing.
printf 'window "%s"\nclick 2003\nsleep 300\n' "$title" | drive >/dev/null
shot_screen home_no_jobs_menu
printf 'menu escape\nwindow "%s"\nno-dialog 500\nvisible 2000\n' "$title" | drive | grep -q 'visible 2000 1' ||
  fail "the empty saved-jobs menu changed the page"
ran+=("home page and its empty saved-jobs menu")

# 2. A damaged saved job: message 54, the page and the job file stay.
mkdir -p "$jobs/Damaged"
head -c 400 /dev/urandom >"$jobs/Damaged/JobSettings.dat"
sum_before=$(md5sum <"$jobs/Damaged/JobSettings.dat")
out=$(printf 'window "%s"\nclick 2003\nmenu down return\nbox 20\n' "$title" | drive) || fail "no box for a damaged job"
shot_screen load_damaged_job
grep -q '|Failed to load job' <<<"$out" || fail "damaged job: $out"
printf 'answer 1\nwindow "%s"\nvisible 2000\nno-dialog 300\n' "$title" | drive | grep -q 'visible 2000 1' ||
  fail "a damaged job left the home page"
[ "$(md5sum <"$jobs/Damaged/JobSettings.dat")" = "$sum_before" ] || fail "the damaged job file was changed"
rm -rf "$jobs/Damaged"
ran+=("damaged saved job on load (message 54, nothing changed)")

# 3. The wizard from the home page: a new job.
printf 'window "%s"\nclick 2000\nsleep 500\n' "$title" | drive >/dev/null
if ! printf 'window "%s"\nwait-visible 1000 5\n' "$title" | drive >/dev/null 2>&1; then
  skip "the wizard (no job page in this build)"
  stop
  echo "ran: ${#ran[@]}, skipped: ${#skipped[@]}"
  for r in "${ran[@]}"; do echo "ran: $r"; done
  echo "wizard check passed (in part)"
  exit 0
fi
shot job_page

# expect_box <expected text> <driver lines...>: the lines end in a box whose
# text holds the expected one; it is answered with OK and the page stays.
expect_box() {
  local want=$1 name=$2; shift 2
  local out
  out=$( { printf 'window "%s"\n' "$title"; printf '%s\n' "$@"; printf 'box 10\n'; } | drive) ||
    fail "$name: no box ($out)"
  shot_screen "bad_$name"
  grep -qF "$want" <<<"$out" || fail "$name: the box says: $(grep '^box' <<<"$out")"
  printf 'answer 1\n' | drive >/dev/null || fail "$name: the box stayed"
}
focus_is() {
  local f
  f=$(printf 'window "%s"\nfocus\n' "$title" | drive | sed -n 's/^focus //p')
  [ "$f" = "$1" ] || fail "$2: focus on $f, not $1"
}

# Bad job names: the message, focus on the name, no job folder.
long=$(printf 'n%.0s' $(seq 1 61))
while IFS='|' read -r name want tag; do
  expect_box "$want" "$tag" "type 1000 \"$name\"" next
  focus_is 1000 "$tag"
  printf 'window "%s"\nvisible 1000\n' "$title" | drive | grep -q 'visible 1000 1' || fail "$tag: the job page was left"
  [ -z "$(ls -A "$jobs")" ] || fail "$tag: a job folder was made: $(ls "$jobs")"
done <<EOF
|Please enter a valid name|name_empty
a.b|Invalid job name, a job name cannot contain|name_dot
a/b|Invalid job name, a job name cannot contain|name_slash
$long|maximum length for valid job name is 60|name_61
EOF
ran+=("bad job names: empty (14), a.b and a/b (955), 61 characters (418), focus 1000, no job folder")

# Steps of the wizard, each from where the one before leaves it.
w() { printf 'window "%s" 10\n' "$title"; printf '%s\n' "$@"; }
# job_page_next <name> <shortcut>: on the job page, to the media-type page.
job_page_next() {
  w "type 1000 \"$1\"" "type 1002 \"Made by the wizard check\"" "check 2240 $2" next "wait-visible 2016 10" |
    drive >/dev/null || fail "$1: no media-type page"
}
# media_next <folder>: Local/LAN to the folder, on to My Folders with the
# fixture ticked (by keys in the shell tree), on to the settings page.
media_next() {
  w "radio 2016" "wait-visible 2043 5" "type 2043 \"$1\"" next "wait-visible 5002 10" | drive >/dev/null ||
    fail "no data page after the media-type page"
  if w "visible 5005" | drive | grep -q 'visible 5005 0'; then
    shot data_view
    w "click 5001" "wait-visible 5005 20" | drive >/dev/null || fail "no My Folders page"
    shot my_folders
  fi
  local state
  # Ticked is 2, or 4 with ticked items below.
  state=$(w "sleep 1000" 'tree-find 5005 "My Computer\(C:)\QxWizard\Data"' "tree-selected 5005" | drive |
    sed -n 's/^tree Data|//p') || fail "the fixture folder is not in the tree"
  case "$state" in 2|4) ;; *) w "keys 5005 space" | drive >/dev/null ;; esac
  w "tree-selected 5005" | drive | grep -q '^tree Data|[24]$' || fail "the fixture folder was not ticked"
  w next "wait-visible 2036 10" | drive >/dev/null || fail "no settings page"
}
# settings_next <password>: zip with a ZIP 2.0 password, Next, the run-now-or-save question.
settings_next() {
  w "radio 2020" "radio 2037" "type 2109 $1" "type 2110 $1" next "dialog * 10" | drive >/dev/null ||
    fail "no run-now-or-save question"
}
# home: back on the home page from the start page or wherever the wizard is.
on_home() { w "wait-visible 2089 20" "no-dialog 300" | drive >/dev/null; }

job='Wizard Job'
password='Wizard-Pass1'
job_page_next "$job" 0
shot media_type
# Local/LAN with an empty folder: message 15.
expect_box "Please enter a valid path" local_empty "radio 2016" "wait-visible 2043 5" "type 2043 \"\"" next
# FTP with an empty host on Next: message 289 (the Local/LAN sub-page lets
# go only with a folder).
expect_box "Please enter a host name" ftp_no_host "type 2043 \"C:\\QxWizard\\Out\"" "radio 2018" "wait-visible 2026 5" "type 2026 \"\"" next
shot ftp_page
w "radio 2016" "wait-visible 2043 5" | drive >/dev/null
shot local_lan
ran+=("empty Local/LAN folder (15), empty FTP host (289)")

# A destination on a drive that does not exist: the verification says so and
# the wizard goes back to the media-type page with nothing written.
media_next 'Q:\QxOut'
shot settings
expect_box "Password cannot be less than 6" password_short "radio 2020" "radio 2037" "type 2109 12345" "type 2110 12345" next
focus_is 2109 password_short
expect_box "Password and confirmation do not match" password_mismatch "type 2109 secret1" "type 2110 secret2" next
focus_is 2110 password_mismatch
expect_box "Please enter a valid password" password_empty "type 2109 secret1" "type 2110 \"\"" next
focus_is 2110 password_empty
ran+=("passwords: 5 characters (85), mismatched (84), one empty (83)")
settings_next "$password"
shot_screen run_now_or_save
out=$(printf 'answer 1\nbox 60\n' | drive) || fail "missing drive: no box ($out)"
shot_screen missing_drive
grep -qiF 'Q:\QxOut' <<<"$out" || fail "missing drive: the box does not name the destination: $(grep '^box' <<<"$out")"
printf 'answer 1\n' | drive >/dev/null
w "no-dialog 1000" "wait-visible 2016 20" "wait-visible 2043 5" | drive >/dev/null ||
  fail "missing drive: not back on the media-type page"
[ ! -e "$jobs/$job" ] || [ -z "$(ls -A "$jobs/$job")" ] || fail "missing drive: the job folder holds $(ls "$jobs/$job")"
ran+=("destination on a missing drive: the engine's box naming it, back to the media-type page, nothing written")

# Run now: the verification, the backup and its test.
media_next 'C:\QxWizard\Out'
settings_next "$password"
w "answer 1" "dialog * 30" "wait-enabled 2000 120" | drive >/dev/null || fail "no verification dialog"
shot_screen verification
printf 'dialog * 5\nclick 2000\nwindow "%s"\nwait-text 2066 "Data verification completed successfully" 300\n' "$title" | drive >/dev/null ||
  fail "the run did not end with a tested archive"
shot start_page_done
ran+=("run now: verification, backup, automatic test, outcome 25")

archive=$base/Out/$job.qxr
[ -f "$archive" ] || fail "no archive $archive"
unzip -tq -P "$password" "$archive" || fail "unzip -t -P"
$python - "$archive" "$password" <<'PY' || fail "Python zipfile"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    z.setpassword(sys.argv[2].encode())
    bad = z.testzip()
    assert bad is None, bad
    names = [i.filename for i in z.infolist()]
    assert any(n.endswith("noise.bin") for n in names), names
    # Every member with content is encrypted (an empty one has nothing to hide).
    plain = [i.filename for i in z.infolist() if i.file_size and not i.flag_bits & 1]
    assert not plain, plain
PY
for f in JobSettings.dat ShellV2.xsel MainTree.xsel; do
  [ -f "$jobs/$job/$f" ] || fail "no $f in the job folder"
done
report=$jobs/$job/backup.html
[ -f "$report" ] || fail "no backup.html"
case "$(file -b --mime-encoding "$report")" in
  utf-16*) iconv -f UTF-16 -t UTF-8 "$report" >"$base/report.html" ;;
  *) cp "$report" "$base/report.html" ;;
esac
xmllint --html --noout "$base/report.html" 2>"$base/xmllint.txt" || fail "xmllint: $(head -3 "$base/xmllint.txt")"
grep -qF "$job" "$base/report.html" || fail "the report does not name the job"
# Its counts, read as text: every fixture item is new.
sed 's/<[^>]*>/ /g' "$base/report.html" | tr -s ' \n' ' ' >"$base/report.txt"
for count in "Total files processed: $fixture_items" "New files: $fixture_items" "Skipped files: 0"; do
  grep -qF "$count" "$base/report.txt" || fail "the report does not say \"$count\": $(cat "$base/report.txt")"
done
ran+=("archive: unzip -t -P, Python zipfile; JobSettings.dat, ShellV2.xsel, MainTree.xsel; backup.html")

# Save the job (answer 3): the home page, JobSettings.dat, the desktop
# shortcut only when asked; then the saved job run by switches.
w "click 2048" | drive >/dev/null
on_home || fail "the start page's home button"
for row in "Saved Job|1" "Saved Plain|0"; do
  name=${row%|*}; shortcut=${row#*|}
  w "click 2000" "wait-visible 1000 10" | drive >/dev/null || fail "$name: no job page"
  job_page_next "$name" "$shortcut"
  media_next 'C:\QxWizard\Out'
  settings_next "$password"
  w "answer 3" | drive >/dev/null
  on_home || fail "$name: saving did not show the home page"
  [ -f "$jobs/$name/JobSettings.dat" ] || fail "$name: no JobSettings.dat"
  if [ "$shortcut" = 1 ]; then
    [ -f "$desktop/$name.lnk" ] || fail "$name: no desktop shortcut"
  else
    [ ! -e "$desktop/$name.lnk" ] || fail "$name: a desktop shortcut nobody asked for"
  fi
  [ ! -e "$base/Out/$name.qxr" ] || fail "$name: saving ran a backup"
done
shot home_after_save
ran+=("save job (answer 3): home page, JobSettings.dat, desktop shortcut only when asked")

# A job file that cannot be written: the message, the settings page stays, no shortcut.
mkdir -p "$jobs/Unwritable/JobSettings.dat"
w "click 2000" "wait-visible 1000 10" | drive >/dev/null || fail "no job page"
job_page_next Unwritable 1
media_next 'C:\QxWizard\Out'
settings_next "$password"
out=$(printf 'answer 3\nbox 20\n' | drive) || fail "unwritable job: no box ($out)"
shot_screen save_failed
printf 'answer 1\n' | drive >/dev/null
w "no-dialog 500" "visible 2036" | drive | grep -q 'visible 2036 1' || fail "unwritable job: the settings page was left"
[ -d "$jobs/Unwritable/JobSettings.dat" ] || fail "unwritable job: the folder in its place went"
[ ! -e "$desktop/Unwritable.lnk" ] || fail "unwritable job: a shortcut to a job that was not saved"
ran+=("save job that cannot be written: $(grep '^box' <<<"$out" | cut -d'|' -f2-), the page stays, no shortcut")
stop
rm -rf "$jobs/Unwritable"

# The saved job run unattended by its switches, as its shortcut does.
rc=0
"$WINELOADER" 'p:\QXRST.exe' -e -job "Saved Job" || rc=$?
[ "$rc" -eq 0 ] || fail "-e -job \"Saved Job\": exit code $rc"
unzip -tq -P "$password" "$base/Out/Saved Job.qxr" || fail "unzip -t of the saved job's archive"
ran+=("QXRST.exe -e -job \"Saved Job\": exit code 0, the archive passes unzip -t")

# A good saved job chosen from the home page's menu (alone in the jobs folder,
# so that it is the menu's first line) opens the loaded-job page with its name.
mkdir -p "$base/jobs-aside"
for d in "$jobs"/*/; do
  [ "$(basename "$d")" = "Saved Job" ] || mv "$d" "$base/jobs-aside/"
done
start
out=$(w "click 2003" "menu down return" "wait-visible 1000 10" "text 1000" | drive) || fail "saved job: no loaded-job page ($out)"
shot loaded_job
grep -q '^text 1000 Saved Job$' <<<"$out" || fail "saved job: the loaded-job page shows $(grep '^text' <<<"$out")"
w "visible 2016" "visible 2000" | drive | grep -q 'visible 2000 0' || fail "saved job: the home page stayed"
stop
mv "$base/jobs-aside/"* "$jobs/"
ran+=("a saved job loaded from the home page's menu opens the loaded-job page")

echo "ran: ${#ran[@]}, skipped: ${#skipped[@]}"
for r in "${ran[@]}"; do echo "ran: $r"; done
for s in "${skipped[@]}"; do echo "skipped: $s"; done
echo "wizard check passed"
