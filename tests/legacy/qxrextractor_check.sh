#!/usr/bin/env bash
# QXRExtractor driven whole under Wine by the driver program, over the
# fixture builder's previous-version backups:
#   qxrextractor_check.sh <bin folder> <source root> [picture folder]
# The select-backup page as a table of start-up paths and answers (Next is
# enabled exactly while a backup is open), then a protected three-volume
# backup restored end to end from the command line, its files compared with
# the manifest, and the end states of the restore page. Every page and box
# passed is photographed into the picture folder (default
# <bin>/extractor_pictures).
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/extractor_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
. "$root/tests/legacy/qxrextractor_lib.sh"

prot_win='C:\QxExtractor\Multi\job.qxr'
mkdir -p "$work/Multi" "$work/With blanks" "$work/Damaged"
cp "$fixtures"/run_multi_prot/job.* "$work/Multi/"
cp "$fixtures/zip_plain/job.qxr" "$work/With blanks/My backup.qxr"
cp "$fixtures/bad/cut/job.qxr" "$work/Damaged/job.qxr"
long=$(printf 'C:\\%0290d.qxr' 0)
# The protected disc of the mail backup in the CD-ROM drive K: for the
# descriptor rows (a 128-byte file is a disc's descriptor).
k=$c/qxdiscs/k
rm -rf "$k"/*
cp -r "$fixtures/run_mail_cd/." "$k/"

# 1. The select page as a table: start-up argument, answers, then Next, the
# path and the job name shown. An argument starting with "=" is passed whole
# (Wine quotes it on the command line, since it holds blanks); any other is
# split into words, so the command line holds its blanks without quotes.
# Answers: "pw:<text>" types a password,
# "pw:-" cancels the prompt, "box:<text>" expects a box saying that.
cases=(
  "none||-|0|||"
  "missing|C:\\QxExtractor\\gone.qxr|-|0|||"
  "too_long|$long|-|0|||"
  "blanks|C:\\QxExtractor\\With blanks\\My backup.qxr|-|1|C:\\QxExtractor\\With blanks\\My backup.qxr|Legacy job|"
  "quoted|=C:\\QxExtractor\\With blanks\\My backup.qxr|-|1|C:\\QxExtractor\\With blanks\\My backup.qxr|Legacy job|"
  "protected|$prot_win|pw:Secret123|1|$prot_win|Legacy job|"
  "wrong_then_right|$prot_win|pw:wrong;box:Incorrect password;pw:Secret123|1|$prot_win|Legacy job|"
  "password_cancelled|$prot_win|pw:-|0|||"
  "damaged|C:\\QxExtractor\\Damaged\\job.qxr|box:Open Backup File failed|0|||"
  "disc_password_cancelled|K:\\backup.qxd|pw:-|0|||"
  "disc_wrong_then_right|K:\\backup.qxd|pw:wrong;box:Incorrect password;pw:Secret123|1|K:|Legacy job|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name arg answers next path job _ <<<"$row"
  echo "case $name" >>"$log"
  if [ -z "$arg" ]; then
    start
  elif [ "${arg:0:1}" = = ]; then
    start "${arg:1}"
  else
    read -ra words <<<"$arg"
    start "${words[@]}"
  fi
  if [ "$answers" != - ]; then
    IFS=';' read -ra steps <<<"$answers"
    for s in "${steps[@]}"; do
      case $s in
        pw:*) password "${s#pw:}" "${name}_password" ;;
        box:*) box_says "${s#box:}" "${name}_box" ;;
      esac
    done
  fi
  page_state "$next" "$path" "$job" "$name"
  shot "select_$name"
  printf 'no-dialog 500\n' | drive >/dev/null || fail "$name: a box stayed"
  stop
done

# 2. A cancelled Open dialog keeps the open backup, its information and Next.
start "C:\\QxExtractor\\With blanks\\My backup.qxr"
page_state 1 'C:\QxExtractor\With blanks\My backup.qxr' 'Legacy job' "before the Open dialog"
w "click 1032" | drive >/dev/null
printf 'dialog "Open" 20\n' | drive >/dev/null || fail "no Open dialog"
shot_screen open_dialog
printf 'dialog "Open" 5\nanswer 2\n' | drive >/dev/null || fail "the Open dialog stayed"
page_state 1 'C:\QxExtractor\With blanks\My backup.qxr' 'Legacy job' "after the cancelled Open dialog"
stop

# open_protected: the three-volume protected backup opened from the command
# line, then Next to the items page with its tree filled.
open_protected() {
  start "$prot_win"
  password Secret123 ""
  page_state 1 "$prot_win" 'Legacy job' "$1"
  w next "wait-visible 1006 20" 'wait-tree 1006 "1 Windows Favorites|" 30' | drive >/dev/null ||
    fail "$1: no items page, or its tree stays empty"
}
favorites=$(find "$c/users" -mindepth 2 -maxdepth 2 -type d -name Favorites | grep -v '/Public/' | head -1)
[ -n "$favorites" ] || favorites=$(find "$c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)/Favorites
temp_work=$(find "$c/users" -maxdepth 5 -type d -name QXREXETempDir 2>/dev/null | head -1)

# 3. Nothing ticked: string 215, and the items page again with Next.
open_protected "nothing ticked"
shot items
restore_now confirmation_nothing
box_says "detected no items to restore" nothing_to_restore
w "wait-visible 1006 10" "bar-enabled next 1 10" | drive | grep -qxF 'bar-enabled next 1' || fail "not back on the items page"
stop

# 4. Favourites ticked and restored end to end: every file equals the
# manifest, 1087 reads the success text, the log opens through the browser.
rm -rf "$favorites/a" "$actions"
open_protected "restore"
tick 'Legacy job\Windows Favorites'
w 'tree-selected 1006' | drive | grep -qF '|2' || fail "the favourites are not ticked"
shot items_ticked
restore_now confirmation
out=$(w "wait-text 1087 \"Finished restoring your files successfully\" 60" "enabled 1006" "enabled 1007" "enabled 1009" \
        "text 1089" "text 1088" | drive) || fail "the restore did not finish: $(w 'text 1087' | drive)"
shot progress_done
for want in 'enabled 1006 0' 'enabled 1007 1' 'enabled 1009 1'; do
  grep -qxF "$want" <<<"$out" || fail "after the run: $(grep '^enabled' <<<"$out" | tr '\n' ' ')"
done
grep -qF 'text 1089 1 items' <<<"$out" || fail "total items: $(grep '^text 1089' <<<"$out")"
manifest_same run_multi_prot "$favorites" || fail "the restored favourites differ from the manifest"
w "click 1007" | drive >/dev/null
sleep 1
grep -qE '^browser .*Restore\.html' "$actions" || fail "View Restore Log File opened $(cat "$actions" 2>/dev/null)"
report=$(find "$c/users" -name Restore.html | head -1)
[ -n "$report" ] && grep -qF 'Finished restoring your files successfully' "$report" || fail "no report of the run"
w "click 1009" "gone \"$title\" 30" | drive >/dev/null || fail "Quit did not end the program"
rc=0; wait "$qxpid" || rc=$?; qxpid=
[ "$rc" -eq 0 ] || fail "exit code $rc after Quit"
temp_work=$(find "$c/users" -maxdepth 6 -type d -name QXREXETempDir 2>/dev/null | head -1)
[ -z "$temp_work" ] || [ -z "$(ls -A "$temp_work")" ] || fail "the work folder holds $(ls -A "$temp_work")"

# 5. A run with a failing entry: string 242, the log and Quit enabled.
mkdir -p "$work/Bad"
cp "$fixtures/run_fav_bad/job.qxr" "$work/Bad/job.qxr"
start 'C:\QxExtractor\Bad\job.qxr'
password Secret123 ""
w next "wait-visible 1006 20" 'wait-tree 1006 "1 Windows Favorites|" 30' | drive >/dev/null || fail "bad: no items page"
tick 'Legacy job\Windows Favorites'
restore_now confirmation_bad
out=$(w "wait-text 1087 \"Finished restoring your files with errors\" 60" "enabled 1006" "enabled 1007" "enabled 1009" |
      drive) || fail "the failing run did not end with string 242: $(w 'text 1087' | drive)"
shot progress_errors
for want in 'enabled 1006 0' 'enabled 1007 1' 'enabled 1009 1'; do
  grep -qxF "$want" <<<"$out" || fail "after the failing run: $(grep '^enabled' <<<"$out" | tr '\n' ' ')"
done
stop

# 6. My Folders: the location starts at "Original location" on every visit;
# "Alternate" and "Single folder" show the alternate-location controls.
mkdir -p "$work/Folders"
cp "$fixtures/run_folders/job.qxr" "$work/Folders/job.qxr"
start 'C:\QxExtractor\Folders\job.qxr'
w "wait-visible 1031 20" next "wait-visible 1006 20" "click 1010" "wait-visible 1012 20" \
  'wait-tree 1012 "0 Legacy job|" 20' | drive >/dev/null || fail "no My Folders page"
shot folders
for row in "0 0" "1 1" "2 1" "0 0"; do
  read -r index shown <<<"$row"
  out=$(w "combo 1048 $index" "visible 1042" | drive) || fail "combo $index"
  grep -qxF "visible 1042 $shown" <<<"$out" || fail "location $index: $(grep '^visible' <<<"$out")"
done
w "combo 1048 1" "type 1042 C:\\Elsewhere" "click 1011" "wait-visible 1006 20" "click 1010" "wait-visible 1012 20" "sleep 700" \
  "visible 1042" "combo 1048 1" "text 1042" "combo 1048 0" | drive >"$pictures/folders_again.txt" ||
  fail "back to My Folders"
grep -qxF 'visible 1042 0' "$pictures/folders_again.txt" || fail "the alternate location stays shown on a new visit"
grep -qxF 'text 1042 ' "$pictures/folders_again.txt" || fail "the alternate folder was kept: $(grep '^text' "$pictures/folders_again.txt")"

# 7. The original drive is missing: the location error's "Cancel Restore"
# (result 7) shows string 219 and the items page, the ticks kept.
w "tree-find 1012 \"Legacy job\\\\Q:\"" "keys 1012 space" | drive >/dev/null || fail "cannot tick My Folders"
restore_now confirmation_folders
printf 'dialog "Restore File Location Error" 20\n' | drive >/dev/null || { shot_screen no_location_error; fail "no location error"; }
shot_screen destination_error
out=$(printf 'dialog "Restore File Location Error" 5\nenabled 1\n' | drive) || fail "location error"
grep -qxF 'enabled 1 0' <<<"$out" || fail "OK is enabled before a location was chosen"
printf 'dialog "Restore File Location Error" 5\nanswer 2\n' | drive >/dev/null || fail "the location error stayed"
box_says "Restore Canceled" restore_canceled
w "wait-visible 1006 20" "click 1010" "wait-visible 1012 20" "tree-selected 1012" | drive | grep -qE '[|][24]$' ||
  fail "the My Folders ticks were lost"
stop

# 8. Each data type's page shown by selecting its node; the desktop can't be
# ticked for an alternate place without a folder (string 291); with one it
# is restored there, every file equal to the manifest.
mkdir -p "$work/Data" "$work/Desktop copy"
cp "$fixtures/run_data/job.qxr" "$work/Data/job.qxr"
export QXR_BROWSE_FOLDER='C:\QxExtractor\Desktop copy'
start 'C:\QxExtractor\Data\job.qxr'
password Secret123 ""
w "wait-visible 1031 20" next "wait-visible 1006 20" 'wait-tree 1006 "1 Windows Desktop|" 30' | drive >/dev/null ||
  fail "data: no items page"
for node in "Windows Fonts:fonts:1014" "Windows Address Book (WAB):wab:1025" "Internet Explorer Settings:ie:1014" \
            "Windows Desktop:desktop:1006/SysTreeView32"; do
  IFS=: read -r text name control <<<"$node"
  w "tree-find 1006 \"Legacy job\\\\$text\"" "sleep 500" | drive >/dev/null || fail "cannot select $text"
  shot "items_$name"
done
w "radio 1056" "tree-find 1006 \"Legacy job\\\\Windows Desktop\"" "keys 1006 space" | drive >/dev/null
box_says "You must select a folder to restore your desktop data" desktop_refused
w 'tree-selected 1006' | drive | grep -qF 'Windows Desktop|1' || fail "the refused desktop stayed ticked"
w "click 1077" "wait-text 1078 \"Desktop copy\" 10" "tree-find 1006 \"Legacy job\\\\Windows Desktop\"" \
  "keys 1006 space" "tree-selected 1006" | drive | grep -qF 'Windows Desktop|2' || fail "the desktop with a folder is not ticked"
shot items_desktop_elsewhere
restore_now confirmation_desktop
w "wait-text 1087 \"Finished restoring your files successfully\" 60" | drive >/dev/null ||
  fail "the desktop restore did not finish: $(w 'text 1087' | drive)"
/usr/bin/python3 - "$fixtures/manifest.json" "$work/Desktop copy" <<'PY' || fail "the restored desktop differs from the manifest"
import hashlib, json, os, sys
manifest, root = json.load(open(sys.argv[1])), sys.argv[2]
for e in manifest["run_data"]:
    if not e["member"].startswith("Desktop\\"):
        continue
    path = os.path.join(root, *e["target"].split("\\")[1:])
    got = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.exists(path) else "missing"
    if got != e["sha256"]:
        sys.exit(f"{e['target']}: {got}")
PY
stop
unset QXR_BROWSE_FOLDER

# 10. My Programs: a ticked program for an alternate place without a folder
# blocks Next with string 491 and the page stays; unticked, Next goes on.
mkdir -p "$work/Programs"
cp "$fixtures/run_programs/job.qxr" "$work/Programs/job.qxr"
start 'C:\QxExtractor\Programs\job.qxr'
w "wait-text 1033 \"Legacy job\" 30" next "wait-visible 1006 20" 'wait-tree 1006 "1 My Programs|" 30' "click 1015" \
  "wait-visible 1014 20" "keys 1014 home" "keys 1014 space" "sleep 300" "enabled 1056" | drive >"$pictures/programs.txt" ||
  fail "no My Programs page"
grep -qxF 'enabled 1056 1' "$pictures/programs.txt" || fail "the location radios stay disabled with a selected row"
shot programs
w "radio 1056" next | drive >/dev/null || fail "programs: Next"
box_says "Please enter a valid alternate location to restore" program_folder_refused
w "wait-visible 1014 10" "visible 1014" | drive | grep -qxF 'visible 1014 1' || fail "the My Programs page was left"
shot programs_refused
w "keys 1014 space" next | drive >/dev/null || fail "programs: Next after unticking"
printf 'dialog "Restore Confirmation" 20\n' | drive >/dev/null || fail "unticked: Next did not go on"
printf 'dialog "Restore Confirmation" 5\nanswer 2\n' | drive >/dev/null || fail "the confirmation stayed"
w "wait-visible 1006 20" | drive >/dev/null || fail "Cancel did not go back to the items page"
stop

# 11. The registry page: View opens the selected key's file in notepad by its
# full path, quoted; Export replaces only the chosen file, after the
# overwrite prompt, and a file named like the member in that folder stays.
mkdir -p "$work/Settings" "$work/Export"
cp "$fixtures/run_settings/job.qxr" "$work/Settings/job.qxr"
printf 'keep me' >"$work/Export/key1.reg"
printf 'old' >"$work/Export/old.reg"
rm -f "$actions"
start 'C:\QxExtractor\Settings\job.qxr'
w "wait-text 1033 \"Legacy job\" 30" next "wait-visible 1006 20" 'wait-tree 1006 "1 Windows Registry|" 30' \
  "tree-find 1006 \"Legacy job\\\\Windows Registry\"" "wait-visible 1014 10" "keys 1014 down" "sleep 300" "click 1002" \
  "sleep 500" | drive >/dev/null || fail "registry: no page"
shot items_registry
viewed=$(tr -d '\r' <"$actions" | sed -n 's/^execute open|C:\\windows\\notepad.exe|"\(.*\)"$/\1/p')
[ -n "$viewed" ] || fail "View opened $(cat "$actions")"
viewed_unix=$c/$(sed 's/^C:\\//; s/\\/\//g' <<<"$viewed")
w "click 1003" | drive >/dev/null
printf 'dialog "Save As" 20\n' | drive >/dev/null || fail "no Save dialog"
shot_screen export_dialog
printf 'dialog "Save As" 5\ntype 1148/Edit "C:\\QxExtractor\\Export\\old.reg"\npress 1/Button\n' | drive >/dev/null ||
  fail "the Save dialog stayed"
out=$(printf 'box 20\n' | drive) || fail "no overwrite prompt"
shot_screen export_overwrite
printf 'answer 6\n' | drive >/dev/null || fail "the overwrite prompt stayed"
sleep 1
cmp -s "$viewed_unix" "$work/Export/old.reg" || fail "old.reg is not the stored key file"
[ "$(cat "$work/Export/key1.reg")" = 'keep me' ] || fail "the file named like the member was written"
[ "$(ls "$work/Export" | wc -l)" -eq 2 ] || fail "the export folder holds $(ls "$work/Export")"
stop

# 12. Volumes on the CD-ROM drive, the last one opened from the command line:
# each missing volume is asked for with "Specify File Location"; with the
# disc put in, OK without Browse looks again in the drive.
rm -rf "$k"/* "$favorites/a"
cp "$fixtures/run_multi_prot/job.qxr" "$k/"
start 'K:\job.qxr'
password Secret123 ""
page_state 1 'K:\job.qxr' 'Legacy job' "volumes on a disc"
w next "wait-visible 1006 20" 'wait-tree 1006 "1 Windows Favorites|" 30' | drive >/dev/null ||
  fail "volumes on a disc: no items page"
tick 'Legacy job\Windows Favorites'
restore_now confirmation_disc_volumes
for want in job.000 job.001; do
  out=$(printf 'dialog "Specify File Location" 60\ntext 1185\n' | drive) || { shot_screen no_insert_disk; fail "no prompt for $want"; }
  grep -qF "$want" <<<"$out" || fail "the prompt for $want says $(grep -A1 '^text 1185' <<<"$out" | tr '\n' ' ')"
  [ "$want" = job.000 ] && shot_screen insert_disk
  cp "$fixtures/run_multi_prot/$want" "$k/"
  printf 'dialog "Specify File Location" 5\nanswer 1\n' | drive >/dev/null || fail "the prompt for $want stayed"
done
w 'wait-text 1087 "Finished restoring your files successfully" 60' | drive >/dev/null ||
  fail "the restore from the disc's volumes did not finish: $(w 'text 1087' | drive)"
manifest_same run_multi_prot "$favorites" || fail "the favourites from the disc's volumes differ from the manifest"
stop

# 13. A two-disc CD backup picked through the Open dialog on the CD-ROM
# drive, the second disc (with the catalogue) in it: My Folders to another
# folder; the first disc is asked for, put in, and Retry goes on.
rm -rf "$k"/*
cp -r "$fixtures/run_folders_cdsplit/disc1/." "$k/"
mkdir -p "$work/CD out"
start
w "click 1032" | drive >/dev/null
printf 'dialog "Open" 20\ntype 1148/Edit "K:\\backup.qxd"\npress 1/Button\n' | drive >/dev/null || fail "CD: the Open dialog"
page_state 1 'K:' 'Legacy job' "a CD backup picked in the Open dialog"
shot select_cd
w next "wait-visible 1006 20" "click 1010" "wait-visible 1012 20" 'wait-tree 1012 "1 Q:|" 20' | drive >/dev/null ||
  fail "CD: no My Folders page"
w "combo 1048 1" 'type 1042 "C:\QxExtractor\CD out"' 'tree-find 1012 "Legacy job\\Q:"' "keys 1012 space" | drive >/dev/null ||
  fail "CD: cannot choose the folders"
restore_now confirmation_cd
first_disc "$fixtures/run_folders_cdsplit/disc0/My Folders/big.bin" disc_prompt CD
w 'wait-text 1087 "Finished restoring your files successfully" 60' | drive >/dev/null ||
  fail "the CD restore did not finish: $(w 'text 1087' | drive)"
manifest_same run_folders_cdsplit "$work/CD out" || fail "the CD restore differs from the manifest"
stop
rm -rf "$k"/*

# 9. A long run: closing asks string 221; No keeps the run going, Yes stops
# it and the program ends; Abort ends the display with the log and Quit on.
# The backup is made here from the builder's record layouts: twelve stored
# 64 MB favourites, so the run lasts.
mkdir -p "$work/Long"
/usr/bin/python3 - "$root/tests/legacy" "$work/Long/job.qxr" <<'PY'
import os, sys, zipfile
sys.path.insert(0, sys.argv[1])
import make_fixtures as mf
files = [("Fav\\long\\part%d.bin" % i, os.urandom(64 << 20)) for i in range(12)]
items = [{"path": "C:\\Old\\Favorites\\long\\" + m.split("\\")[-1], "member": m, "size": len(d), "tree": m}
         for m, d in files]
members = [("maindata.ini", mf.MAINDATA), ("treeobj.kdat", mf.tree_list([("Windows Favorites", 13)])),
           ("favorites.kdat", mf.add_info_list(items))] + files
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_STORED) as z:
    for name, data in members:
        z.writestr(zipfile.ZipInfo(name.replace("\\", "/"), date_time=(2005, 1, 2, 10, 0, 0)), data)
PY
# long_run <picture> <command>: the long backup's run confirmed, and the
# command given to the main window at once, in the same driver session. The
# run holds after its first file until the gate file is made, so the command
# meets a run under way however slow the machine.
gate=$work/gate
long_run() {
  rm -f "$gate"
  QXR_RESTORE_GATE='C:\QxExtractor\gate' start 'C:\QxExtractor\Long\job.qxr'
  w "wait-text 1033 \"Legacy job\" 30" next "wait-visible 1006 20" 'wait-tree 1006 "1 Windows Favorites|" 30' |
    drive >/dev/null || fail "long: no items page"
  tick 'Legacy job\Windows Favorites'
  w next | drive >/dev/null || fail "$1: Next"
  printf 'dialog "Restore Confirmation" 20\n' | drive >/dev/null || fail "$1: no restore confirmation"
  printf 'dialog "Restore Confirmation" 5\nanswer 1\nwindow "%s" 5\n%s\n' "$title" "$2" | drive >/dev/null ||
    fail "$1: $2"
}
rm -rf "$favorites/long"
long_run confirmation_long close
out=$(printf 'box 20\n' | drive) || { shot_screen close_running_failed; fail "closing during a run asked nothing"; }
shot_screen close_running
grep -qF 'There is a task in progress' <<<"$out" || fail "closing during a run: $(grep '^box' <<<"$out")"
printf 'answer 7\n' | drive >/dev/null || fail "the question stayed"
touch "$gate"
w "wait-text 1087 \"Finished restoring your files successfully\" 120" | drive >/dev/null ||
  fail "No did not keep the run going: $(w 'text 1087' | drive)"
stop
long_run confirmation_long_abort "click 1006"
w "wait-enabled 1009 30" "enabled 1006" "enabled 1007" | drive >"$pictures/abort.txt" || fail "Abort"
shot progress_aborted
grep -qxF 'enabled 1006 0' "$pictures/abort.txt" && grep -qxF 'enabled 1007 1' "$pictures/abort.txt" ||
  fail "after Abort: $(grep '^enabled' "$pictures/abort.txt" | tr '\n' ' ')"
report=$(find "$c/users" -name Restore.html | head -1)
grep -qF 'The restore was stopped before it was complete' "$report" || fail "the report of the stopped run says no stop"
stop
rm -rf "$favorites/long"
long_run confirmation_long_close close
out=$(printf 'box 20\n' | drive) || fail "closing during a run asked nothing"
printf 'answer 6\n' | drive >/dev/null || fail "the question stayed"
printf 'gone "%s" 60\n' "$title" | drive >/dev/null || fail "Yes did not end the program"
rc=0; wait "$qxpid" || rc=$?; qxpid=
[ "$rc" -eq 0 ] || fail "exit code $rc after stopping the run"
# The run is held while the question shows; Yes stops it and ends the
# program, with no part file left.
! find "$favorites/long" -name '*.qxrpart' | grep -q . || fail "a part file was left: $(find "$favorites/long" -name '*.qxrpart')"
temp_work=$(find "$c/users" -maxdepth 6 -type d -name QXREXETempDir 2>/dev/null | head -1)
[ -z "$temp_work" ] || [ -z "$(ls -A "$temp_work")" ] || fail "the work folder holds $(ls -A "$temp_work")"
rm -rf "$work/Long" "$favorites/long"

echo "extractor check passed; pictures in $pictures"
