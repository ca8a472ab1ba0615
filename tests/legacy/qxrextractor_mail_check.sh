#!/usr/bin/env bash
# QXRExtractor's mail pages driven whole under Wine over the fixture builder's
# mail backup, with Outlook, Eudora and two MSN users set up in the prefix's
# registry (the keys are saved first and put back at the end):
#   qxrextractor_mail_check.sh <bin folder> <source root> [picture folder]
# Without Eudora its node can't be ticked (string 325). With it: the Outlook
# page's PST folder chosen with Browse and Next pressed at once, the Eudora
# page's two choices, the MSN user changed with "&Change User"; the restore
# puts every file where those choices say, compared with the manifest.
# Then every data type restored in one run, from a three-volume backup and
# from two discs (the address book, fonts, browser and Windows settings put
# into this computer's own places are removed again at the end).
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/extractor_mail_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
. "$root/tests/legacy/qxrextractor_lib.sh"

reg() { "$WINELOADER" reg "$@" >/dev/null 2>&1; }
saved=$work/saved-keys
saved_win='C:\QxExtractor\saved-keys'
mkdir -p "$saved"
keys=(
  'HKCU\Software\Microsoft\Office'
  'HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows Messaging Subsystem\Profiles'
  'HKCU\Identities'
  'HKCU\Software\Microsoft\MSN6'
  'HKCU\Software\Microsoft\Internet Account Manager'
  'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Eudora.exe'
  'HKCU\Software\Microsoft\WAB'
)
# What the restore itself imports.
imported=('HKCU\Software\QxLegacyOL' 'HKCU\Software\QxLegacyMSN' 'HKCU\Software\QxLegacyIE'
          'HKCU\Software\QxLegacyReg' 'HKCU\Software\QxLegacyReg2' 'HKCU\Software\QxLegacyWS'
          'HKCU\Software\QxLegacyApp')
local_app=$(find "$c/users" -maxdepth 3 -type d -path '*/AppData/Local' ! -path '*/Public/*' | head -1)
roaming=$(find "$c/users" -maxdepth 3 -type d -path '*/AppData/Roaming' ! -path '*/Public/*' | head -1)
documents=$(find "$c/users" -maxdepth 2 -type d -name Documents ! -path '*/Public/*' | head -1)
[ -n "$local_app" ] && [ -n "$roaming" ] && [ -n "$documents" ] || fail "no user folders in the prefix"
made=()
for f in "$local_app/Microsoft/Outlook" "$local_app/Microsoft/FORMS" "$local_app/Microsoft/MSN" \
         "$roaming/Microsoft/Outlook" "$roaming/Microsoft/Signatures" "$roaming/Microsoft/Stationery" \
         "$documents/My Restored Files"; do
  [ -d "$f" ] || made+=("$f")
done
restore_prefix() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  local i
  for i in "${!keys[@]}"; do
    reg delete "${keys[$i]}" /f || true
    [ -f "$saved/$i.reg" ] && { reg import "$saved_win\\$i.reg" || echo "could not put back ${keys[$i]}" >&2; }
  done
  for k in "${imported[@]}"; do reg delete "$k" /f || true; done
  for f in "${made[@]}"; do rm -rf "$f"; done
  # What the every-type restore put into this computer's own folders.
  rm -f "$c/windows/Fonts/qxtest.ttf" "$c/windows/Media/qxtest.wav"
  find "$c/users" -name cookie.txt -path '*Cookies*' -delete 2>/dev/null || true
  find "$c" -maxdepth 6 -type d -name QxDemo -path '*Start Menu*' -exec rm -rf {} + 2>/dev/null || true
  "$WINESERVER" -k >/dev/null 2>&1 || true
}
trap restore_prefix EXIT
for i in "${!keys[@]}"; do
  if reg query "${keys[$i]}"; then
    reg export "${keys[$i]}" "$saved_win\\$i.reg" /y || fail "cannot save ${keys[$i]}"
    reg delete "${keys[$i]}" /f
  fi
done

# Outlook 2002 with one profile; two MSN users with mail stores. Made again
# before each restore, which changes them, with the restored files removed.
profiles='HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows Messaging Subsystem\Profiles'
mail_computer() {
  local f
  for f in "$local_app/Microsoft/Outlook" "$roaming/Microsoft/Outlook" "$local_app/Microsoft/MSN"; do
    [[ " ${made[*]} " == *" $f "* ]] && rm -rf "$f"  # only what this check made
  done
  rm -rf "$work/msn" "$work/PST here" "$work/EudoraData"
  mkdir -p "$local_app/Microsoft/Outlook" "$roaming/Microsoft/Outlook" "$work/msn/new" "$work/msn/other" \
    "$work/PST here" "$work/EudoraData"
  reg add 'HKCU\Software\Microsoft\Office\10.0\Outlook' /v x /d '' /f
  reg add "$profiles\\QxProfile\\a1" /v 001e6700 /d 'C:\old.pst' /f
  local user k
  for user in new other; do
    k="HKCU\\Software\\Microsoft\\MSN6\\Users\\$user@msn.example"
    reg add "$k" /v GUID /d "{$user}" /f
    reg add "$k\\MSMail\\Software\\Microsoft\\MSMail\\1.0" /v 'Store Root' /d "C:\\QxExtractor\\msn\\$user" /f
  done
}
mkdir -p "$work/Mail"
cp "$fixtures/run_mail/job.qxr" "$work/Mail/job.qxr"
# The same backup on a protected disc in the CD-ROM drive K:.
k=$c/qxdiscs/k
rm -rf "$k"/*
cp -r "$fixtures/run_mail_cd/." "$k/"

# open_mail <case> [path]: the mail backup (the zip one unless a path is
# given) opened from the command line, then Next to the items page with its
# tree filled.
open_mail() {
  start "${2:-C:\QxExtractor\Mail\job.qxr}"
  password Secret123 ""
  w "wait-text 1033 \"Legacy job\" 30" next "wait-visible 1006 20" 'wait-tree 1006 "1 Outlook Data (2000/2002/2003)|" 30' |
    drive >/dev/null || fail "$1: no items page, or its tree stays empty"
}

# 0. No mail program on this computer: the Outlook and MSN nodes are fixed,
# and the Outlook page only says that Outlook can't be found.
open_mail "without mail programs"
w 'tree-items 1006' | drive >"$pictures/items_none.txt"
for want in '1 Outlook Data (2000/2002/2003)|5' '1 MSN 8|5'; do
  grep -qxF "tree-item $want" "$pictures/items_none.txt" || fail "without mail programs: not fixed: $want"
done
out=$(w 'tree-find 1006 "Legacy job\\Outlook Data*"' "wait-visible 1039 10" "visible 1182" "visible 1038" | drive) ||
  fail "without Outlook the page does not say so"
grep -qxF 'visible 1182 0' <<<"$out" && grep -qxF 'visible 1038 0' <<<"$out" ||
  fail "without Outlook the page shows $(grep '^visible' <<<"$out" | tr '\n' ' ')"
shot items_outlook_missing
stop

# 1. Eudora is not on this computer: its node is fixed, and ticking it says
# why (string 325) and leaves it fixed.
mail_computer
open_mail "without Eudora"
w 'wait-tree 1006 "1 Eudora E-mail|5" 5' | drive >/dev/null || fail "the Eudora node is not fixed without Eudora"
tick 'Legacy job\Eudora E-mail'
box_says "can't find Eudora e-mail program" eudora_missing
w 'tree-selected 1006' | drive | grep -qxF 'tree Eudora E-mail|5' || fail "the Eudora node changed without Eudora"
stop

# 2. With Eudora (App Paths and its ini naming the data folder), from the
# zip backup and from the disc.
mkdir -p "$work/EudoraProg"
printf '[Settings]\r\nDataFolder=C:\\QxExtractor\\EudoraData\r\n' >"$work/EudoraProg/deudora.ini"
reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Eudora.exe' /v Path /d 'C:\QxExtractor\EudoraProg' /f
export QXR_BROWSE_FOLDER='C:\QxExtractor\PST here'
# mail_restore <case> [path]
mail_restore() {
open_mail "$1" "${2:-}"
for node in 'Outlook Data*' 'Eudora E-mail' 'MSN 8'; do
  tick "Legacy job\\$node"
done
w 'tree-items 1006' | drive >"$pictures/items.txt"
for want in '1 Outlook Data (2000/2002/2003)|2' '1 Eudora E-mail|2' '1 MSN 8|2'; do
  grep -qxF "tree-item $want" "$pictures/items.txt" || fail "not ticked: $want"
done

# The Eudora page: "Full restore" hides the tree and its buttons and says
# everything is replaced; "Selected folders" shows them again. The category
# whose stored names would leave the data folder is unticked.
selected_text='you may select which mail files or folders'
full_text='All current mail files and folders will be replaced'
w 'tree-find 1006 "Legacy job\\Eudora E-mail"' "wait-text 1116 \"$selected_text\" 10" "visible 1000" | drive |
  grep -qxF 'visible 1000 1' || fail "the Eudora page does not show its tree's buttons"
w 'tree-items 1006#1' | drive >"$pictures/eudora_tree.txt" || fail "no Eudora tree"
grep -qF 'in.mbx|2' "$pictures/eudora_tree.txt" || fail "the Eudora tree: $(cat "$pictures/eudora_tree.txt")"
shot items_eudora
for row in "1056 $full_text 0" "1055 $selected_text 1" "1056 $full_text 0" "1055 $selected_text 1"; do
  radio=${row%% *}; shown=${row##* }; text=${row#* }; text=${text% *}
  out=$(w "radio $radio" "wait-text 1116 \"$text\" 10" "visible 1000" | drive) || fail "radio $radio: $(w 'text 1116' | drive)"
  grep -qxF "visible 1000 $shown" <<<"$out" || fail "radio $radio: the tree's buttons $(grep '^visible' <<<"$out")"
  [ "$radio" = 1056 ] && [ ! -f "$pictures/items_eudora_full.png" ] && shot items_eudora_full
done
w 'tree-find 1006#1 "Eudora\\Filters"' 'keys 1006#1 space' 'tree-selected 1006#1' | drive | grep -qxF 'tree Filters|1' ||
  fail "cannot untick the Eudora filters"

# The MSN page starts on "Restore Selected Items"; the full restore hides
# the list. "&Change User" makes the second user the target.
w 'tree-find 1006 "Legacy job\\MSN 8"' 'wait-text 1208 "new@msn.example" 10' "checked 1209" | drive |
  grep -qxF 'checked 1209 1' || fail "the MSN page does not start on the selected items of the first user"
for row in "1056 All current MSN files 0" "1209 you may select which MSN items 1"; do
  radio=${row%% *}; shown=${row##* }; text=${row#* }; text=${text% *}
  out=$(w "radio $radio" "wait-text 1116 \"$text\" 10" "visible 1014" | drive) || fail "MSN radio $radio"
  grep -qxF "visible 1014 $shown" <<<"$out" || fail "MSN radio $radio: the list $(grep '^visible' <<<"$out")"
done
w "click 1207" | drive >/dev/null
printf 'dialog "MSN Users" 20\n' | drive >/dev/null || fail "no MSN Users dialog"
shot_screen msn_users
printf 'dialog "MSN Users" 5\nkeys 1205 home down\nanswer 1\n' | drive >/dev/null || fail "the MSN Users dialog stayed"
w 'wait-text 1208 "other@msn.example" 10' | drive >/dev/null || fail "Change User: $(w 'text 1208' | drive)"
shot items_msn

# The Outlook page: the PST folder starts below My Documents; Browse picks
# another, and Next at once restores there.
w 'tree-find 1006 "Legacy job\\Outlook Data*"' "wait-visible 1182 10" "text 1078" | drive >"$pictures/outlook.txt" ||
  fail "no Outlook page"
grep -qF 'PST' "$pictures/outlook.txt" || fail "the PST folder shows $(grep '^text' "$pictures/outlook.txt")"
w 'tree-items 1006#1' | drive | grep -qF 'archive.pst|2' || fail "the Outlook tree does not hold the ticked PST"
shot items_outlook
w "click 1077" 'wait-text 1078 "PST here" 10' | drive >/dev/null || fail "Browse: $(w 'text 1078' | drive)"
shot items_outlook_browsed
# Kept when the user leaves the page and comes back.
w 'tree-find 1006 "Legacy job\\MSN 8"' "wait-visible 1208 10" 'tree-find 1006 "Legacy job\\Outlook Data*"' \
  'wait-text 1078 "PST here" 10' | drive >/dev/null || fail "the PST folder was not kept: $(w 'text 1078' | drive)"
restore_now confirmation_mail
w 'wait-text 1087 "Finished restoring your files successfully" 120' | drive >/dev/null ||
  { shot progress_mail_failed; fail "the mail restore did not finish: $(w 'text 1087' | drive)"; }
shot progress_mail
/usr/bin/python3 - "$fixtures/manifest.json" "LOCAL=$local_app" "ROAMING=$roaming" "PST=$work/PST here" \
  "EUDORA=$work/EudoraData" "MSNDB=$local_app/Microsoft/MSN/db" "MSNSTORE=$work/msn/other" \
  <<'PY' || fail "the restored mail differs from the manifest"
import hashlib, json, os, sys
manifest = json.load(open(sys.argv[1]))
bases = dict(a.split("=", 1) for a in sys.argv[2:])
for e in manifest["run_mail"]:
    token, _, rest = e["target"].partition("\\")
    if token == "STORE":  # the identity's store: no identity is restored here
        continue
    path = os.path.join(bases[token], *rest.split("\\"))
    got = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.exists(path) else "missing"
    if got != e["sha256"]:
        sys.exit(f"{e['target']}: {got}")
PY
[ ! -e "$documents/My Restored Files/PST/archive.pst" ] || fail "the PST went to the default folder, not the chosen one"
[ ! -e "$work/msn/new/contacts.ab" ] || fail "the first MSN user's store was written"
msn_mail='HKCU\Software\Microsoft\MSN6\Users\USER@msn.example\MSMail\Software\Microsoft\MSMail\1.0'
"$WINELOADER" reg query "${msn_mail/USER/new}" /v 'Store Root' >/dev/null 2>&1 || fail "the first user's store root went"
! "$WINELOADER" reg query "${msn_mail/USER/other}" /v 'Store Root' >/dev/null 2>&1 ||
  fail "the chosen user's store root was not reset"
stop
}
mail_restore "with Eudora"
mail_computer
mail_restore "with Eudora, from the disc" 'K:\backup.qxd'
rm -rf "$k"/*

# 3. Every data type in one run, from the protected three-volume backup
# opened from the command line and from the two-disc backup picked in the
# Open dialog on K: (the disc with the table in the drive): every type on the
# items page ticked (the desktop to a chosen folder), My Folders and My
# Programs to other folders; every file equals the manifest, every imported
# key is there, the log opens through the browser.
favorites=$(find "$c/users" -mindepth 2 -maxdepth 2 -type d -name Favorites ! -path '*/Public/*' | head -1)
[ -n "$favorites" ] || favorites=$(find "$c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)/Favorites
# Where this Windows keeps cookies (CSIDL_COOKIES), by its known names.
cookies=$(find "$c/users" -maxdepth 6 -type d \( -name Cookies -o -name INetCookies \) ! -path '*/Public/*' | head -1)
[ -n "$cookies" ] || fail "no cookies folder in the prefix"
export QXR_BROWSE_FOLDER='C:\QxExtractor\Chosen'
# every_restore <fixture>: the backup's program already on its select page
# with the backup open.
every_restore() {
  local case="every type ($1)"
  w next "wait-visible 1006 20" 'wait-tree 1006 "1 Windows Favorites|" 30' | drive >/dev/null ||
    fail "$case: no items page, or its tree stays empty"
  w 'tree-items 1006' | drive >"$pictures/$1_items.txt"
  # The desktop needs its folder before it can be ticked.
  w 'tree-find 1006 "Legacy job\\Windows Desktop"' "wait-visible 1077 10" "radio 1056" "click 1077" \
    'wait-text 1078 "Chosen" 10' | drive >/dev/null || fail "$case: the desktop's folder"
  local types node
  types=$(sed -n 's/^tree-item 1 \(.*\)|[0-9]*$/\1/p' "$pictures/$1_items.txt")
  [ "$(wc -l <<<"$types")" -eq 12 ] || fail "$case: the items page lists $(tr '\n' ',' <<<"$types")"
  # My Folders and My Programs are ticked on their own pages below.
  while read -r node; do
    [ "$node" = "My Folders" ] || [ "$node" = "My Programs" ] || tick "Legacy job\\$node"
  done <<<"$types"
  w 'tree-items 1006' | drive >"$pictures/$1_ticked.txt"
  ! grep '^tree-item 1 ' "$pictures/$1_ticked.txt" | grep -v '^tree-item 1 My ' | grep -qv '|2$' ||
    fail "$case: not all ticked: $(grep '^tree-item 1 ' "$pictures/$1_ticked.txt" | tr '\n' ' ')"
  shot "$1_items"
  w "click 1010" "wait-visible 1012 20" 'wait-tree 1012 "1 Q:|" 20' "combo 1048 1" \
    'type 1042 "C:\QxExtractor\Folders out"' 'tree-find 1012 "Legacy job\\Q:"' "keys 1012 space" | drive >/dev/null ||
    fail "$case: My Folders"
  shot "$1_folders"
  w "click 1011" "wait-visible 1006 20" "click 1015" "wait-visible 1014 20" "keys 1014 home" "keys 1014 space" \
    "wait-enabled 1056 10" "radio 1056" 'type 1078 "C:\QxExtractor\Program out"' | drive >/dev/null ||
    fail "$case: My Programs"
  shot "$1_programs"
  restore_now "$1_confirmation"
}
# every_check <fixture>: the finished run's page, files, keys and log.
every_check() {
  local case="every type ($1)" out key
  out=$(w 'wait-text 1087 "Finished restoring your files successfully" 180' "text 1089" | drive) ||
    { shot "$1_progress_failed"; fail "$case: the restore did not finish: $(w 'text 1087' | drive)"; }
  shot "$1_progress"
  grep -qxF 'text 1089 12 items' <<<"$out" || fail "$case: total items $(grep '^text 1089' <<<"$out")"
  /usr/bin/python3 - "$fixtures/manifest.json" "$1" "FAV=$favorites" "CHOSEN=$work/Chosen" "FONTS=$c/windows/Fonts" \
    "WAB=$work/Book" "COOKIES=$cookies" "MEDIA=$c/windows/Media" "FOLDERS=$work/Folders out" \
    "PROGRAM=$work/Program out" "LOCAL=$local_app" "ROAMING=$roaming" "PST=$documents/My Restored Files/PST" \
    "EUDORA=$work/EudoraData" "MSNDB=$local_app/Microsoft/MSN/db" "MSNSTORE=$work/msn/new" \
    <<'PY' || fail "$case: the restored files differ from the manifest"
import hashlib, json, os, sys
bases = dict(a.split("=", 1) for a in sys.argv[3:])
for e in json.load(open(sys.argv[1]))[sys.argv[2]]:
    token, _, rest = e["target"].partition("\\")
    path = os.path.join(bases[token], *rest.split("\\"))
    got = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.exists(path) else "missing"
    if got != e["sha256"]:
        sys.exit(f"{e['target']}: {got}")
PY
  for key in QxLegacyIE QxLegacyReg QxLegacyReg2 QxLegacyWS QxLegacyApp QxLegacyOL QxLegacyMSN; do
    "$WINELOADER" reg query "HKCU\\Software\\$key" >/dev/null 2>&1 || fail "$case: $key was not imported"
  done
  w "click 1007" | drive >/dev/null
  for _ in $(seq 300); do grep -qE '^browser .*Restore\.html' "$actions" 2>/dev/null && break; sleep 0.2; done
  grep -qE '^browser .*Restore\.html' "$actions" || fail "$case: View Restore Log File opened $(cat "$actions" 2>/dev/null)"
  stop
}
# every_computer: the mail programs and the address book set up afresh, with
# what an earlier run restored and imported removed.
every_computer() {
  mail_computer
  local key
  for key in "${imported[@]}"; do reg delete "$key" /f || true; done
  rm -f "$c/windows/Fonts/qxtest.ttf" "$c/windows/Media/qxtest.wav" "$cookies/cookie.txt"
  rm -rf "$work/Chosen" "$work/Book" "$work/Folders out" "$work/Program out" "$work/Every" "$actions" \
    "$favorites/a" "$documents/My Restored Files/PST"
  mkdir -p "$work/Chosen" "$work/Book" "$work/Folders out" "$work/Program out" "$work/Every"
  reg add 'HKCU\Software\Microsoft\WAB\WAB4\Wab File Name' /ve /d 'C:\QxExtractor\Book\me.wab' /f
}

every_computer
cp "$fixtures"/run_every/job.* "$work/Every/"
start 'C:\QxExtractor\Every\job.qxr'
password Secret123 ""
page_state 1 'C:\QxExtractor\Every\job.qxr' 'Legacy job' "every type (run_every)"
every_restore run_every
every_check run_every

# The discs: the first one is asked for during the run, put in, and Retry
# goes on.
every_computer
rm -rf "$k"/*
cp -r "$fixtures/run_every_cd/disc1/." "$k/"
start
w "click 1032" | drive >/dev/null
printf 'dialog "Open" 20\ntype 1148/Edit "K:\\backup.qxd"\npress 1/Button\n' | drive >/dev/null ||
  fail "every type (run_every_cd): the Open dialog"
page_state 1 'K:' 'Legacy job' "every type (run_every_cd)"
every_restore run_every_cd
first_disc "$fixtures/run_every_cd/disc0/My Folders/big.bin" run_every_cd_disc_prompt "every type (run_every_cd)"
every_check run_every_cd
rm -rf "$k"/* "$favorites/a"
unset QXR_BROWSE_FOLDER

echo "extractor mail check passed; pictures in $pictures"
