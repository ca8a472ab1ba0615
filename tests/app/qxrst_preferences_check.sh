#!/usr/bin/env bash
# The Preferences of QXRST.exe started without arguments, opened with Ctrl+P
# and from the Tools menu through the driver program inside the prefix, as a
# person does: each of the nine pages is chosen in the category tree,
# pictured and its controls set; after OK, Wine's reg shows every value the
# pages edit in its stored form. Cancel then stores nothing, and closing the
# window asks the exit question that the General page turned on:
#   qxrst_preferences_check.sh <bin folder> <source root> [picture folder]
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/preferences_pictures}
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
. "$root/tests/app/app_settings.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
fail() {
  echo "FAIL: $*" >&2
  timeout 10 import -window root "$pictures/failure.png" || true
  [ -n "${qxpid:-}" ] && kill "$qxpid" 2>/dev/null
  exit 1
}

reg() { "$WINELOADER" reg "$@" >/dev/null 2>&1; }
# What the pages store must not reach the other checks.
save_settings qx_prefs_saved_settings.reg
# Nor may the auto-exclude list that OK writes beside the jobs.
c=$WINEPREFIX/drive_c
roaming=$(find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1)
[ -n "$roaming" ] || fail "no application-data folder in the prefix"
autoex=$roaming/Brannock/QXRZada/Data/AutoEx.xdat
autoex_saved=$(mktemp)
had_autoex=0
[ -f "$autoex" ] && { cp "$autoex" "$autoex_saved"; had_autoex=1; }
restore_settings() {
  if [ "$had_autoex" = 1 ]; then cp "$autoex_saved" "$autoex"; else rm -f "$autoex"; fi
  rm -f "$autoex_saved"
  put_back_settings
  "$WINESERVER" -k >/dev/null 2>&1 || true
}
trap restore_settings EXIT
title='Quillmoor Zede Razuvov'
drive() { "$WINELOADER" 'p:\qxdriver.exe' | tr -d '\r'; return "${PIPESTATUS[0]}"; }

for v in ShowWelcomeScreen ShowOFMDlg ImportQXR4 SMTPEnable; do reg add "$key" /v $v /t REG_DWORD /d 0 /f; done
reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f
# An empty sender and subject are filled in by the mail page's OK.
reg add "$key" /v SMTPFrom /t REG_SZ /d '' /f
reg add "$key" /v SMTPSubject /t REG_SZ /d '' /f
rm -rf "$pictures"
mkdir -p "$pictures"

tree=5000

# page | tree path | the driver's commands that set its controls (";" between)
pages=(
  "0|General|check 2068 1;radio 2017;type 2071 \"C:\\QX Temp\";check 2069 0;check 2074 0;check 2272 1;check 2075 1;combo 2023 3"
  "1|General\\Sounds|check 2120 0"
  "2|Cataloging|check 2084 0;check 2085 1"
  "3|Backup Settings|type 2162 \"D:\\Backups Here\";check 2130 1;check 2132 1;check 2129 1;check 2131 1;type 2281 5;type 2279 60;check 2128 1;radio 4011"
  "4|Restore Settings|check 2129 0;radio 4014;check 2128 1"
  "5|DVD/CD Settings|check 2132 0;check 2129 0;check 2131 1;check 2130 0;check 2133 0;check 2134 0;check 2135 1"
  "6|Email Notification Settings|type 2131 mail.example.test;type 2027 2525;type 2133 owner@example.test;check 2130 1;check 2135 0"
  "7|Auto Exclude|check 2137 0"
  "8|Backup Settings\\Advanced Settings|check 2133 0;check 2128 0;check 2129 1;radio 2270;type 2278 0;check 2135 0;type 2279 \"2 GB\";check 2130 1"
)
# control | value | stored form, as reg shows it
expected=(
  "2068 (ticked: ask before closing)|ShowExitConfirmDlg|REG_DWORD 0x0"
  "2017|TempType|REG_DWORD 0x1"
  "2071|TempUserPath|REG_SZ C:\\QX Temp"
  "2069|AssoExt|REG_DWORD 0x0"
  "2074|SaveWndPos|REG_DWORD 0x0"
  "2272|EnableAdvLogging|REG_DWORD 0x1"
  "2075|ImportQXR4|REG_DWORD 0x1"
  "2023 (item 3)|ThreadPriority|REG_DWORD 0x3"
  "2023 (item 3)|Priority|REG_DWORD 0x1"
  "2120|EnableSound|REG_DWORD 0x0"
  "2084|EnableCataloging|REG_DWORD 0x0"
  "2085|Cata_Index|REG_DWORD 0x1"
  "2162|DefBackupLocation|REG_SZ D:\\Backups Here"
  "2130|AutoCloseOL|REG_DWORD 0x1"
  "2132|AutoOpenOL|REG_DWORD 0x1"
  "2129|AutoCloseOE|REG_DWORD 0x1"
  "2131|AutoOpenOE|REG_DWORD 0x1"
  "2281|OLCloseTime|REG_DWORD 0x5"
  "2279|OECloseTime|REG_DWORD 0x3c"
  "2128|ShowLog|REG_DWORD 0x1"
  "4011|VerifyBackupType|REG_DWORD 0x2"
  "2129|R_Attrib|REG_DWORD 0x0"
  "4014|RestoreFileType|REG_DWORD 0x2"
  "2128|RestoreShowLog|REG_DWORD 0x1"
  "2132|CDWXP_UseBurnProof|REG_DWORD 0x0"
  "2129|CDWXP_IncludeJoliet|REG_DWORD 0x0"
  "2131|CDWXP_FinalizeDisc|REG_DWORD 0x1"
  "2130|CDWXP_CacheImage|REG_DWORD 0x0"
  "2133|CDWXP_ImportSessions|REG_DWORD 0x0"
  "2134|CDWXP_ImportSessionsR|REG_DWORD 0x0"
  "2135|CDWXP_DisableAutoNotification|REG_DWORD 0x1"
  "2131|SMTPServer|REG_SZ mail.example.test"
  "2027|SMTPPort|REG_DWORD 0x9dd"
  "2133|SMTPTo|REG_SZ owner@example.test"
  "2130|SMTPEnable|REG_DWORD 0x1"
  "2135|SMTPAttach|REG_DWORD 0x0"
  "2132 (left empty)|SMTPFrom|REG_SZ Quillmoor Zede Razuvov"
  "2134 (left empty)|SMTPSubject|REG_SZ QXR Zede Razuvov Notification"
  "2137|AutoExclude|REG_DWORD 0x0"
  "2133|ShowHiddenFolders|REG_DWORD 0x0"
  "2128|EnableOFM|REG_DWORD 0x0"
  "2129|IgnoreArchiveFlag|REG_DWORD 0x1"
  "2270|MyFoldersSelType|REG_DWORD 0x0"
  "2278|IVeriTime|REG_DWORD 0x0"
  "2135|BVeriTime|REG_DWORD 0x0"
  "2279|SFXSize|REG_SZ 2 GB"
  "2130|SFXEnable|REG_DWORD 0x1"
)

"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!

# 1. Ctrl+P opens the Preferences on the General page; each page is chosen
#    in the tree, its controls set and pictured; then OK.
out=$(printf 'window "%s" 60\nsleep 500\nctrl p\ndialog Preferences 20\nvisible 2068\n' "$title" | drive) ||
  fail "Ctrl+P: $out"
grep -q '^visible 2068 1' <<<"$out" || fail "Ctrl+P did not open the General page: $out"
for p in "${pages[@]}"; do
  IFS='|' read -r index path commands <<<"$p"
  out=$({ printf 'dialog Preferences 10\ntree-find %s "%s"\n' "$tree" "$path"; tr ';' '\n' <<<"$commands"
          printf '\nsleep 1500\nrect\n'; } | drive) || fail "page $index ($path): $(tail -2 <<<"$out")"
  read -r x y w h <<<"$(sed -n 's/^rect //p' <<<"$out")"
  timeout 20 import -window root -crop "${w}x${h}+${x}+${y}" "$pictures/preferences_page_$index.png" ||
    fail "picture of page $index"
done
printf 'dialog Preferences 10\nanswer 1\nno-dialog 500\n' | drive >/dev/null || fail "OK did not close the Preferences"

# 2. Every value the pages edit, as reg shows it.
printf '%-34s %-30s %s\n' control value stored
for e in "${expected[@]}"; do
  IFS='|' read -r control value want <<<"$e"
  line=$(query "$value") || fail "no $value"
  type=$(awk '{print $2}' <<<"$line")
  data=$(sed -E 's/^ *[^ ]+ +[^ ]+ *//' <<<"$line")
  printf '%-34s %-30s %s\n' "$control" "$value" "$type $data"
  [ "$type $data" = "$want" ] || fail "$value from control $control: stored $type $data, not $want"
done
pass=$(query SmtpAuthPass) || fail "no SmtpAuthPass"
grep -q REG_BINARY <<<"$pass" || fail "SmtpAuthPass is no longer protected: $pass"
# The Auto Exclude page was opened: OK wrote its list.
[ -s "$autoex" ] || fail "OK wrote no auto-exclude list at $autoex"

# 3. Opened again, a changed control and Cancel store nothing.
settings() { "$WINELOADER" reg query "$key" 2>/dev/null | tr -d '\r' | grep -v -i Postion | sort; }
before=$(settings)
printf 'window "%s" 20\nctrl p\ndialog Preferences 20\ntree-find %s "Cataloging"\ncheck 2084 1\nanswer 2\n' \
  "$title" "$tree" | drive >/dev/null || fail "Cancel"
[ "$before" = "$(settings)" ] || fail "Cancel stored: $(diff <(echo "$before") <(settings) || true)"

# 4. The General page turned the exit question on: closing asks it; OK ends.
out=$(printf 'window "%s" 20\nclose\ndialog "%s" 20\nvisible %s\nanswer 1\ngone "%s" 30\n' \
        "$title" "$title" 2024 "$title" | drive) || fail "no exit question: $out"
rc=0
wait "$qxpid" || rc=$?
qxpid=
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "preferences check passed"
