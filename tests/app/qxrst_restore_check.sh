#!/usr/bin/env bash
# The restore wizard driven whole under Wine by the driver program, over the
# archive that the wizard check left (a ZIP 2.0 password, its fixture folder
# beside it): opened through Wine's file dialog and, at a second start, from
# the command line; My Folders restored to a new alternate folder. What it
# leaves is checked with cmp, stat, Wine's attrib and xmllint:
#   qxrst_restore_check.sh <bin folder> <source root> [picture folder]
# Every page and dialog passed is photographed into the picture folder
# (default <bin>/restore_pictures).
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/restore_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
. "$root/tests/app/app_settings.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "${qxpid:-}" ] && kill "$qxpid" 2>/dev/null; exit 1; }
# View Restore Log would open a browser, which this machine does not have.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;iexplore.exe=d;winebrowser.exe=d"

key='HKCU\Software\Brannock\QXRZada\Main'
reg() { "$WINELOADER" reg "$@" >/dev/null 2>&1; }
prime_settings
for v in ShowWelcomeScreen ShowOFMDlg EnableSound ShowLog RestoreType; do reg add "$key" /v $v /t REG_DWORD /d 0 /f; done
reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f

c=$WINEPREFIX/drive_c
source_win='C:\QxWizard\Data'
source=$c/QxWizard/Data
archive_win='C:\QxWizard\Out\Wizard Job.qxr'
archive=$c/QxWizard/Out/Wizard\ Job.qxr
password='Wizard-Pass1'
[ -f "$archive" ] && [ -d "$source" ] || fail "no archive of the wizard check (run qxrst_wizard_app first)"
roaming=$(find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1)
[ -n "$roaming" ] || fail "no application-data folder in the prefix"
jobs=$roaming/Brannock/QXRZada/Jobs
# The new folder the files go to: the restore makes it.
target_win='C:\QxRestoreCheck\New folder'
target=$c/QxRestoreCheck/New\ folder
restored=$target/QxWizard/Data
rm -rf "$c/QxRestoreCheck" "$pictures" "$jobs/restore.html"
mkdir -p "$pictures"

title='Quillmoor Zede Razuvov'
log=$pictures/driver.log
program='p:\QXRST.exe'
. "$root/tests/common/program_window.sh"
# password <text> <picture>: the password dialog answered with the text.
password() {
  printf 'dialog "Backup Password" 30\n' | drive >/dev/null || fail "no password dialog"
  shot_screen "$2"
  printf 'dialog "Backup Password" 5\ntype 2111 "%s"\nanswer 1\n' "$1" | drive >/dev/null || fail "the password dialog stayed"
}
# job_information <picture>: page 2054 shows the archive and its job, and Next goes on.
job_information() {
  local out
  out=$(w "wait-text 2096 \"Wizard Job\" 30" "text 2093" "text 2097" "text 1002" "text 1003" | drive) ||
    fail "no job information"
  shot "$1"
  grep -qxF "text 2093 $archive_win" <<<"$out" || fail "the page shows the path $(grep '^text 2093' <<<"$out")"
  grep -qxF 'text 1003 Made by the wizard check' <<<"$out" || fail "description: $(grep '^text 1003' <<<"$out")"
  grep -q '^text 2097 ..*' <<<"$out" && grep -q '^text 1002 ..*' <<<"$out" || fail "no date or time: $out"
}
# data_view <picture>: Next to page 2058, whose tree holds the archive's items.
data_view() {
  local out
  # The tree is filled while the page first shows.
  out=$(w next "wait-visible 5001 30" 'wait-tree 5000 "1 My Programs|" 30' "tree-items 5000" | drive) ||
    fail "no restore data view, or its tree stays empty"
  shot "$1"
  for item in '0 Wizard Job|' '1 My Folders|' '1 My Programs|'; do
    grep -qF "tree-item $item" <<<"$out" || fail "the restore tree lacks \"$item\": $(grep '^tree-item' <<<"$out")"
  done
}
# confirmed <picture>: the confirmation before a restore, answered Restore Now.
confirmed() {
  printf 'dialog "Restore Confirmation" 20\n' | drive >/dev/null || fail "no restore confirmation"
  shot_screen "$1"
  printf 'dialog "Restore Confirmation" 5\nanswer 1\n' | drive >/dev/null || fail "the confirmation stayed"
}
ran=()

# 1. The home page's Restore button: page 2054, empty, Next disabled.
start
w "wait-visible 2000 30" | drive >/dev/null || fail "no home page"
shot home
w "click 2001" "wait-visible 2044 20" | drive >/dev/null || fail "no choose-backup page"
shot choose_backup
out=$(w next | drive || true)
grep -q 'next is disabled' <<<"$out" || fail "Next is enabled before an archive is open"

# 2. Browse: Wine's file dialog, the path typed and Return; a wrong password
#    first (message 86, the dialog again), then the right one.
w "click 2044" 'dialog Open 20' | drive >/dev/null || fail "no file dialog"
shot_screen file_dialog
printf 'dialog Open 5\ntype 1148/Edit "%s"\nqueued-keys 1148/Edit return\n' "$archive_win" | drive >/dev/null ||
  fail "the file dialog took no path"
password wrong-password password_dialog
box_says "Incorrect password" wrong_password
password "$password" password_again
job_information job_information
ran+=("2054 through Browse (Wine's file dialog): a wrong password gives 86, the right one the job information")

# 3. Page 2058 and its tree; Restore Now with nothing ticked: 187, back on 2058, nothing restored.
data_view data_view
w next | drive >/dev/null || fail "Next on the restore data view"
confirmed confirmation_nothing
box_says "no items were selected for restore" nothing_selected
w "wait-visible 5001 10" "no-dialog 500" | drive >/dev/null || fail "not back on the restore data view after 187"
[ ! -e "$c/QxRestoreCheck" ] || fail "a restore with nothing ticked made $target_win"
ran+=("2058 fills its tree; nothing ticked: 187, back on 2058, nothing written")

# 4. My Folders: page 2056 with the archived folders; C: ticked (the item named
#    after the job is fixed), restored to "Alternate" in a new folder.
out=$(w "click 5001" "wait-visible 5005 30" 'wait-tree 5005 "3 Data|" 30' "tree-items 5005" | drive) ||
  fail "My Folders led to no page 2056 with the archived folders"
shot my_folders
grep -qF 'tree-item 3 Data|1' <<<"$out" || fail "the folder tree: $(grep '^tree-item' <<<"$out")"
out=$(w 'tree-find 5005 "Wizard Job\C:"' "keys 5005 space" 'wait-tree 5005 "4 sub|2" 10' "tree-items 5005" | drive) ||
  fail "ticking C: did not tick the folders below it"
if grep '^tree-item [1-9]' <<<"$out" | grep -qv '|[24]$'; then
  fail "ticking C: left folders unticked: $(grep '^tree-item' <<<"$out")"
fi
w "combo 2098 1" "wait-visible 2124 5" | drive >/dev/null || fail "Alternate shows no folder"
# An empty alternate folder is refused (message 15, focus on the folder).
out=$( (w 'type 2124 ""' next; printf 'box 20\n') | drive) || fail "empty alternate folder: no box"
shot_screen alternate_empty
grep -qF 'Please enter a valid path' <<<"$out" || fail "empty alternate folder: $(grep '^box' <<<"$out")"
printf 'answer 1\n' | drive >/dev/null
w "wait-focus 2124 5" | drive >/dev/null || fail "empty alternate folder: the focus is not on 2124"
w "type 2124 \"$target_win\"" | drive >/dev/null
shot alternate
ran+=("2056: C: ticked with every folder below, Alternate; an empty folder refused (15)")

# 5. Next, Restore Now: the run ends with string 189.
w next | drive >/dev/null || fail "Next on page 2056"
confirmed confirmation
out=$(w "wait-text 2123 \"Restoring files was completed\" 120" "text 2119" "text 2120" "enabled 2046" "enabled 2050" |
  drive) || { shot restore_unfinished; fail "the restore did not end"; }
shot restore_done
grep -qF 'Restoring files was completed successfully' <<<"$out" || fail "the run ended with $(grep '^wait-text' <<<"$out")"
grep -qxF "text 2119 $archive_win" <<<"$out" || fail "the page names $(grep '^text 2119' <<<"$out")"
grep -qx 'enabled 2046 1' <<<"$out" && grep -qx 'enabled 2050 0' <<<"$out" || fail "buttons after the run: $out"
ran+=("2069: Restore Now, 189")

# 6. What the restore left: every file the same bytes, time and attributes,
#    the empty folder too; nothing beside the fixture's folder.
[ -d "$restored" ] || fail "nothing under $target_win: $(find "$c/QxRestoreCheck" | head)"
[ -d "$restored/empty dir" ] || fail "the empty folder was not restored"
files=0
while IFS= read -r -d '' f; do
  rel=${f#"$source"/}
  [ -f "$restored/$rel" ] || fail "$rel was not restored"
  cmp -s "$f" "$restored/$rel" || fail "$rel differs from its source"
  # Whole seconds: the catalogue's time where the run set it, else zip's DOS
  # time in two-second steps (the odd second dropped).
  t=$(stat -c %Y "$f")
  r=$(stat -c %Y "$restored/$rel")
  [ "$r" -eq "$t" ] || [ "$r" -eq $((t - t % 2)) ] ||
    fail "$rel: time $(stat -c %y "$restored/$rel"), its source's $(stat -c %y "$f")"
  files=$((files + 1))
done < <(find "$source" -type f -print0)
[ "$files" -ge 6 ] || fail "only $files fixture files"
[ "$(find "$restored" -type f | wc -l)" -eq "$files" ] || fail "files beside the fixture's: $(find "$restored" -type f)"
[ "$(ls -A "$target")" = QxWizard ] || fail "beside the restored folder: $(ls -A "$target")"
# The attributes as Windows sees them, from inside the prefix.
attributes() { "$WINELOADER" cmd /c attrib /s "$1\\*" 2>/dev/null | tr -d '\r' | sed "s/ *$(sed 's/[\\.]/\\&/g' <<<"$1")\\\\/ /" | sort; }
want=$(attributes "$source_win")
got=$(attributes "$target_win\\QxWizard\\Data")
[ "$want" = "$got" ] || fail "attributes differ: $(diff <(echo "$want") <(echo "$got"))"
grep -q '^A *R *readonly.txt$' <<<"$got" || fail "readonly.txt is not read-only: $got"
grep -q '^A *H *sub\\.hidden.txt$' <<<"$got" || fail "sub\\.hidden.txt is not hidden: $got"
# The wizard check marks empty.txt hidden where the file system keeps Wine's attributes.
if grep -q '^A *H *empty.txt$' <<<"$want"; then
  ran+=("empty.txt restored hidden by its attribute alone")
else
  echo "skipped: empty.txt hidden (this file system keeps no Windows attributes)"
fi
ran+=("$files files equal to their sources (cmp), with their times (to the archive's two seconds) and read-only/hidden attributes")

# The restore log, read by xmllint.
report=$jobs/restore.html
[ -f "$report" ] || fail "no restore.html: $(find "$c" -name restore.html 2>/dev/null)"
case "$(file -b --mime-encoding "$report")" in
  utf-16*) iconv -f UTF-16 -t UTF-8 "$report" >"$pictures/restore.html" ;;
  *) cp "$report" "$pictures/restore.html" ;;
esac
complaints=$(xmllint --html --noout "$pictures/restore.html" 2>&1) || fail "xmllint: $complaints"
[ -z "$complaints" ] || fail "xmllint: $complaints"
grep -qF "$archive_win" "$pictures/restore.html" || fail "restore.html does not name the archive"
ran+=("restore.html parses with xmllint --html and names the archive")
stop

# 7. A second start with the archive on the command line: page 2054 opens it
#    at once, asks for the password, shows the job; 2058 fills its tree.
start "$archive_win"
password "$password" command_line_password
job_information command_line_job_information
data_view command_line_data_view
stop
ran+=("a second start with the archive on the command line: password, job information, 2058 filled")
# Later starts restore to the original location again, as a fresh setup does.
reg add "$key" /v RestoreType /t REG_DWORD /d 0 /f

echo "ran: ${#ran[@]}"
for r in "${ran[@]}"; do echo "ran: $r"; done
echo "restore check passed"
