#!/usr/bin/env bash
# QXRST.exe started without arguments finds a job of the previous version and
# offers its import; the driver program answers the box Yes, as a person
# does. The job folder, its selection file and the next start
# (which offers nothing) are checked from outside:
#   qxrst_import_check.sh <bin folder> <source root> [picture folder]
set -euo pipefail
bin=$1
root=$2
pictures=${3:-$bin/import_pictures}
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
# The imported settings must not reach the other checks.
save_settings qx_import_saved_settings.reg
restore_settings() {
  put_back_settings
  "$WINESERVER" -k >/dev/null 2>&1 || true
}
trap restore_settings EXIT
title='Quillmoor Zede Razuvov'
drive() { "$WINELOADER" 'p:\qxdriver.exe' | tr -d '\r'; return "${PIPESTATUS[0]}"; }
for v in ShowWelcomeScreen ShowOFMDlg ImportQXR4; do reg add "$key" /v $v /t REG_DWORD /d 0 /f; done
reg add "$key" /v ShowExitConfirmDlg /t REG_DWORD /d 1 /f
# What the import must bring, not left over from another check. A missing
# value would make the program start again from its defaults, so the values
# are changed, not deleted.
reg add "$key" /v SMTPServer /t REG_SZ /d before.invalid /f
reg add "$key" /v SMTPSubject /t REG_SZ /d 'Before the import' /f
pass_before=$(query SmtpAuthPass) || true

c=$WINEPREFIX/drive_c
roaming=$(find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1)
[ -n "$roaming" ] || fail "no application-data folder in the prefix"
old=$roaming/Brannock/Quillmoor
jobs=$roaming/Brannock/QXRZada/Jobs
job="Imported Job $$"
rm -rf "$old" "$pictures"
mkdir -p "$old/$job" "$pictures"
# No readable job record: the job still gets its folder and its selections.
printf 'damaged' >"$old/$job/ProjectData.xdat"
printf 'programs selection' >"$old/$job/Programs.xsel"

# The previous version's settings key, complete (its reader takes all or
# nothing); its mail password is plain text there.
oldkey='HKEY_CURRENT_USER\Software\Brannock\QXRManager4\Main'
regfile=$c/qx_import_old.reg
{
  echo REGEDIT4
  echo
  echo "[$oldkey]"
  for v in ResLocationType:2 ResFileType:0 VerifyT:0 P_ShowBackupLog:1 ShowHiddenFolders:0 CDWXP_FinalizeDisc:1 \
           CDWXP_IncludeJoliet:0 CDWXP_CacheImage:0 CDWXP_UseBurnProof:0 CDWXP_ImportSessions:0 \
           CDWXP_ImportSessionsR:0 TempType:1 SMTPPort:24b SMTPEnable:0 SMTPAttach:0 ESound1:0 ESound2:0 ESound3:0 \
           ESound4:1 ESound5:0 EnableSound:0 SmtpAuthType:2 "Position x1:1" "Position y1:1" "Position x2:1" \
           "Position y2:1" Priority:1 ComLevel:1 SmaLevel:1 R_O2_Rename:1 R_Wab_Save:1 BComplete:1 Quitb:1 WData:1 \
           Reg_Ext:1 ShowCDRW:1 ExShortCuts:1 P_OERENAME:1 P_ShowLog_R:1 ShowO2000Note:1 LastUpdateTime:1 Upgrade:1 \
           Layout:1 CDWXP_CheckTempSize:1 BOEWithoutClose:1 BOLWithoutClose:1 NoCDCheck:1 EnableCacheLog:1 \
           HidePrograms:1 EraseCD:1 ShowTip1:1 AutoExclude:1; do
    printf '"%s"=dword:%08x\n' "${v%%:*}" "0x${v##*:}"
  done
  for v in 'TempLevel=C:\\OldTemp' 'EudoraStorePath=C:\\Eudora' SMTPServer=mail.example.org SMTPFrom=me@example.org \
           SMTPTo=you@example.org 'SMTPSubject=Old report' SmtpAuthName=mailuser 'SmtpAuthPass=pa55 w0rd' TempAuto= \
           PSTLocationR= Sound1= Sound2= Sound3= Sound4= Sound5= 'ResLocation=C:\\windows'; do
    printf '"%s"="%s"\n' "${v%%=*}" "${v#*=}"
  done
} >"$regfile"
"$WINELOADER" regedit /s 'C:\qx_import_old.reg' >/dev/null 2>&1 || fail "regedit refused the old settings"
rm -f "$regfile"

close_main() {
  printf 'window "%s" 60\nclose\ngone "%s" 30\n' "$title" "$title" | drive >/dev/null || fail "the main window stayed"
  wait "$qxpid" || fail "QXRST ended with $?"
  qxpid=
}

# 1. The offer comes before the main window; Yes imports.
"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!
# The box has no owner yet (it comes before the main window): the driver
# finds it as a top-level window by its caption and presses Yes (IDYES 6).
out=$(printf 'window QXRST 60\ntext 65535\n' | drive) || fail "no import offer"
grep -q 'previous version' <<<"$out" || fail "not the import offer: $out"
timeout 10 import -window root "$pictures/import_offer.png" || true
printf 'window QXRST 5\nclick 6\n' | drive >/dev/null || fail "the offer could not be answered"
close_main
[ -d "$jobs/$job" ] || fail "the job folder was not made"
[ "$(cat "$jobs/$job/Programs.xsel")" = 'programs selection' ] || fail "the selection was not copied"
[ ! -e "$jobs/$job/JobSettings.dat" ] || fail "a job record came from a damaged file"
# The settings came over; the mail password is protected now.
query SMTPServer | grep -q 'REG_SZ *mail.example.org$' || fail "SMTPServer: $(query SMTPServer)"
query SMTPSubject | grep -q 'REG_SZ *Old report$' || fail "SMTPSubject: $(query SMTPSubject)"
pass=$(query SmtpAuthPass) || fail "no SmtpAuthPass"
grep -q REG_BINARY <<<"$pass" || fail "SmtpAuthPass is not protected: $pass"
[ "$pass" != "$pass_before" ] || fail "SmtpAuthPass was not imported"
plainhex=$(printf 'pa55 w0rd' | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
! grep -qi "$plainhex" <<<"$pass" || fail "SmtpAuthPass holds the password in the clear"

# 2. The next start offers nothing: the main window comes at once.
"$WINELOADER" 'p:\QXRST.exe' &
qxpid=$!
printf 'window "%s" 60\nno-dialog 1000\n' "$title" | drive >/dev/null || fail "an offer or box at the second start"
close_main
rm -rf "$old" "$jobs/$job"
"$WINELOADER" reg delete 'HKCU\Software\Brannock\QXRManager4' /f >/dev/null 2>&1 || true
echo "import check passed"
