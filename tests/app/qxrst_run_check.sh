#!/usr/bin/env bash
# Runs QXRST.exe under Wine with run scripts, the way a scheduled task does,
# and checks what it leaves with programs we did not write:
#   qxrst_run_check.sh <bin folder> <source root>
set -euo pipefail
bin=$1
root=$2
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }

# Wine's background processes started during the check (a killed instance
# leaves some) keep the output open: end them, or the caller waits for them.
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

c=$WINEPREFIX/drive_c
base=$c/QxRunCheck
rm -rf "$base"
mkdir -p "$base/Data/sub dir" "$base/Out"
echo "first file" >"$base/Data/a.txt"
printf 'line %s\n' $(seq 1 5000) >"$base/Data/sub dir/lines.txt"
head -c 200000 /dev/urandom >"$base/Data/sub dir/random.bin"

# script <file> <job> <output folder> <seconds before the run> [profile items] [source folder] [programs]
script() {
  local profile=${5:-} source=${6:-'C:\QxRunCheck\Data'} programs=${7:-}
  cat >"$base/$1" <<XML
<Backup><Main><Jobname>$2</Jobname><Type>0</Type><MediaType>0</MediaType>
<Verify>true</Verify><TimeToBackup>$4</TimeToBackup></Main>
<Media><LocalLan><OutputPath>$3</OutputPath></LocalLan></Media>
<Data><MyProfile>$profile</MyProfile><MyFolders><Folder IncludeSub="true">$source</Folder></MyFolders>
<MyPrograms>$programs</MyPrograms></Data>
<Settings><BackupType>0</BackupType><CompressionType>1</CompressionType><Security>0</Security>
<ShutdownQXR>true</ShutdownQXR></Settings></Backup>
XML
}
qxrst() { "$WINELOADER" 'p:\QXRST.exe' "$@"; }
appdata() { find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1; }
# report <job>: the job's run report as UTF-8 text
report() { iconv -f UTF-16 -t UTF-8 "$(appdata)/Brannock/QXRZada/Jobs/$1/backup.html"; }
# The work folders below either root the program may choose (the roomiest
# fixed drive's Temp, or the user's temporary folder), the test programs' own
# left out.
workfolders() {
  find "$bin/Temp/QXRHTempDir" "$c"/users/*/Temp/QXRHTempDir -mindepth 1 -maxdepth 1 -type d 2>/dev/null | sort || true
}
# Everything below the work folders' root, which lands on the roomiest fixed
# drive: here every drive is one disk, so the bin folder or, on a tie, the
# user's temporary folder. The test programs keep theirs below qxtest.
# The shared root and its Temp parent may stay behind empty when the instance
# that made them was not the last to end; any folder or file below them counts.
work_listing() {
  { find "$bin/Temp" 2>/dev/null | grep -vxF -e "$bin/Temp" -e "$bin/Temp/QXRHTempDir" || true
    find "$c/users" -path '*/qxtest' -prune -o -path '*/QXRHTempDir/*' -print
  } | LC_ALL=C sort
}
work_before=$(work_listing)

# 1. A whole run: exit code 0, an archive that Info-ZIP tests and restores
#    byte for byte, the trace log and the run report where they belong.
script good.xml RunCheck 'C:\QxRunCheck\Out' -1
rc=0
qxrst 'C:\QxRunCheck\good.xml' || rc=$?
[ "$rc" -eq 0 ] || fail "good run exit code $rc"
archive=$base/Out/RunCheck.qxr
[ -f "$archive" ] || fail "no archive $archive"
unzip -tq "$archive" || fail "unzip -t"
mkdir -p "$base/restore"
unzip -q "$archive" -d "$base/restore"
restored=$(dirname "$(find "$base/restore" -name a.txt | head -1)")
[ -n "$restored" ] && [ "$restored" != . ] || fail "a.txt is not in the archive"
diff -r "$base/Data" "$restored" || fail "restored files differ"

roaming=$(appdata)
log=$roaming/Brannock/QXRZada/logs/QXRZada.log
[ -f "$log" ] || fail "no log $log"
grep -q '^Start Logging\.\.\.' "$log" || fail "log header"
grep -q '^Quillmoor Zede Razuvov' "$log" || fail "log product line"
grep -Eq '^0x[0-9a-f]{4,} : 0x[0-9a-f]+ : [0-9]{2}:[0-9]{2}:[0-9]{2} ms:[0-9]{3} : ' "$log" || fail "log line format"
report=$roaming/Brannock/QXRZada/Jobs/RunCheck/backup.html
[ -f "$report" ] || fail "no report $report"
# The report is UTF-16.
iconv -f UTF-16 -t UTF-8 "$report" | grep -q 'Total files processed: 3' || fail "report summary"

# 2. A run that cannot write its archive ends with a non-zero exit code.
script bad.xml RunCheckBad 'Q:\nowhere' -1
rc=0
qxrst 'C:\QxRunCheck\bad.xml' || rc=$?
[ "$rc" -ne 0 ] || fail "failing run exit code 0"

# 2a. Mail profiles, identities and users, a playlist and a program this
#     computer does not have are error lines naming them; the rest is still
#     backed up and the run ends non-zero.
script missing.xml RunCheckMissing 'C:\QxRunCheck\Out' -1 \
  '<Outlook><ProfileName>Work</ProfileName></Outlook><OutlookExpress><Identity><IdentityName>Main Identity</IdentityName></Identity></OutlookExpress><MSN><User>chat@example.org</User></MSN><Eudora><User>dora</User></Eudora><MediaPlaylist><File>C:\QxRunCheck\a.m3u</File></MediaPlaylist>' \
  '' '<Program>Editor</Program>'
rc=0
qxrst 'C:\QxRunCheck\missing.xml' || rc=$?
[ "$rc" -ne 0 ] || fail "run with categories without a handler exit code 0"
report RunCheckMissing >"$base/missing.txt" || fail "no report of the run with missing handlers"
for element in 'Outlook (2002/2003): Work:' 'Outlook Express: Main Identity:' \
               'Failed to locate MSN user: chat@example.org' 'dora: the mail folder was not found' \
               'a.m3u:' 'My Programs: Editor:'; do
  grep -qiF "$element" "$base/missing.txt" || { cat "$base/missing.txt"; fail "no error line naming $element"; }
done
unzip -tq "$base/Out/RunCheckMissing.qxr" || fail "the rest of a run with missing handlers"

# 2g. The user's folders and settings named by the script: a clean run whose
#     archive holds each category's list and the files of the user's folders.
user=$(find "$c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
mkdir -p "$user/Desktop/QxRunCheck" "$user/Documents/QxRunCheck" "$user/Favorites/QxRunCheck"
echo "on the desktop" >"$user/Desktop/QxRunCheck/note.txt"
echo "a document" >"$user/Documents/QxRunCheck/letter.txt"
printf '[InternetShortcut]\r\nURL=http://example.org/\r\n' >"$user/Favorites/QxRunCheck/Example.url"
script profile.xml RunCheckProfile 'C:\QxRunCheck\Out' -1 \
  '<Desktop>true</Desktop><Fonts>true</Fonts><MyDocuments>true</MyDocuments><Favorites>true</Favorites><WinSettings>true</WinSettings><IESettings>true</IESettings>'
rc=0
qxrst 'C:\QxRunCheck\profile.xml' || rc=$?
[ "$rc" -eq 0 ] || { report RunCheckProfile || true; fail "run of the user's folders and settings exit code $rc"; }
unzip -tq "$base/Out/RunCheckProfile.qxr" || fail "unzip -t of the user's folders and settings"
/usr/bin/python3 - "$base/Out/RunCheckProfile.qxr" <<'PY' || fail "members of the user's folders and settings"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = {n.replace("\\", "/").lower(): n for n in z.namelist()}
want = ["desktop.kdat", "fonts.kdat", "mydoc.kdat", "favorites.kdat", "winsettings.kdat", "iesettings.kdat",
        "desktop/qxruncheck/note.txt", "mydoc/qxruncheck/letter.txt", "fav/qxruncheck/example.url",
        "ie/iesettings.reg"]
missing = [w for w in want if w not in names]
regs = [n for n in names if n.endswith(".reg")]
bad = [n for n in regs if not z.read(names[n]).startswith(b"REGEDIT4")]
if missing or bad:
    print("missing:", missing, "not REGEDIT4:", bad, "in", sorted(names))
    sys.exit(1)
PY
rm -rf "$user/Desktop/QxRunCheck" "$user/Documents/QxRunCheck" "$user/Favorites/QxRunCheck"

# 2b. A verification that fails ends the run as failed at once.
script verify.xml RunCheckVerify 'C:\QxRunCheck\Out' -1
rc=0
QX_FORCE_COLLECT_RESULT=1 timeout 120 "$WINELOADER" 'p:\QXRST.exe' 'C:\QxRunCheck\verify.xml' || rc=$?
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "failed verification exit code $rc"
report RunCheckVerify >"$base/verify.txt" || fail "no report of the failed verification"
grep -q 'Failed to verify' "$base/verify.txt" || fail "failed verification not in the report"
[ ! -e "$base/Out/RunCheckVerify.qxr" ] || fail "a backup ran after a failed verification"

# 2c. Without the resource module: a non-zero exit code and no box (a box
#     would wait for ever).
nolang=$c/QxNoLang
rm -rf "$nolang"; mkdir -p "$nolang"
cp "$bin/QXRST.exe" "$nolang/"
for dll in "$bin"/*.dll; do [ "$(basename "$dll")" = QXRLang.dll ] || cp "$dll" "$nolang/"; done
rc=0
(cd "$nolang" && timeout 120 "$WINELOADER" 'C:\QxNoLang\QXRST.exe' 'C:\QxRunCheck\good.xml') || rc=$?
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "missing resource module exit code $rc"
rm -rf "$nolang"

# 2d. Run scripts in UTF-16 and UTF-8 with non-ASCII folder names run like
#     their ANSI twin. Names the OEM code page cannot spell lie in the zip
#     under substitute names (new in each run); the catalogue keeps the real
#     name, in the ANSI code page.
mkdir -p "$base/Dätä été"
echo "non-ASCII names" >"$base/Dätä été/Grüße.txt"
for enc in ansi utf8 utf16; do
  script "enc-$enc.xml" "RunCheckEnc$enc" 'C:\QxRunCheck\Out' -1 '' 'C:\QxRunCheck\Dätä été'
  case $enc in
    ansi) iconv -f UTF-8 -t CP1252 "$base/enc-$enc.xml" >"$base/enc.tmp" ;;
    utf8) { printf '\xef\xbb\xbf'; cat "$base/enc-$enc.xml"; } >"$base/enc.tmp" ;;
    utf16) { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$base/enc-$enc.xml"; } >"$base/enc.tmp" ;;
  esac
  mv "$base/enc.tmp" "$base/enc-$enc.xml"
  rc=0
  qxrst "C:\\QxRunCheck\\enc-$enc.xml" || rc=$?
  [ "$rc" -eq 0 ] || fail "$enc run script exit code $rc"
  unzip -Z1 "$base/Out/RunCheckEnc$enc.qxr" | grep -av '\.kdat$\|\.ini$\|\.kix$' |
    sed 's#KRename/[0-9A-Fa-f]\{32\}#KRename/<guid>#' >"$base/enc-$enc.list" || fail "$enc archive listing"
  unzip -p "$base/Out/RunCheckEnc$enc.qxr" index.kix >"$base/enc-$enc.kix" || fail "$enc catalogue"
  LC_ALL=C grep -aqF "$(printf 'D\xe4t\xe4 \xe9t\xe9\\Gr\xfc\xdfe.txt')" "$base/enc-$enc.kix" ||
    fail "$enc catalogue lacks the real name"
done
grep -aqx 'KRename/<guid>' "$base/enc-ansi.list" || fail "the ANSI twin did not store the file under a substitute name"
[ "$(unzip -p "$base/Out/RunCheckEncansi.qxr" 'KRename/*')" = "non-ASCII names" ] ||
  fail "the file stored under its substitute name differs"
cmp -s "$base/enc-ansi.list" "$base/enc-utf8.list" || fail "UTF-8 script stored other names"
cmp -s "$base/enc-ansi.list" "$base/enc-utf16.list" || fail "UTF-16 script stored other names"

# 2e. A switch run of a job that does not exist ends non-zero.
rc=0
qxrst -e -job NoSuchJob || rc=$?
[ "$rc" -ne 0 ] || fail "switch run of a missing job exit code 0"

# 2f. A job that burns to disc through the stand-in recorder: the unattended
#     run writes the disc without any input and ends 0; the archive on the
#     disc (drive K:, a CD-ROM drive) passes Info-ZIP and 7-Zip. A failing
#     write ends the run by itself with a non-zero exit code.
disc=$c/qxdiscs/k
rm -rf "${disc:?}"/*
recorder() {
  cat >"$base/primosdk.ini" <<INI
[SDK]
Units=K
SectorsPerPoll=200
[Unit K]
Folder=C:\qxdiscs\k
Host=1
Type=516
Medium=516
Kind=516
Free=2295104
$1
INI
}
cat >"$base/disc.xml" <<XML
<Backup><Main><Jobname>DiscRun</Jobname><Type>0</Type><MediaType>3</MediaType>
<Verify>true</Verify><TimeToBackup>-1</TimeToBackup></Main>
<Media><DVD_CD><DriveNumber>0</DriveNumber><SpaceType>0</SpaceType><UsePacketWriting>false</UsePacketWriting>
<Erase>false</Erase></DVD_CD></Media>
<Data><MyFolders><Folder IncludeSub="true">C:\QxRunCheck\Data</Folder></MyFolders></Data>
<Settings><BackupType>0</BackupType><CompressionType>1</CompressionType><Security>0</Security>
<ShutdownQXR>true</ShutdownQXR></Settings></Backup>
XML
export QX_PRIMOSDK_CONFIG='C:\QxRunCheck\primosdk.ini'
recorder ""
rc=0
timeout 300 "$WINELOADER" 'p:\QXRST.exe' 'C:\QxRunCheck\disc.xml' || rc=$?
[ "$rc" -eq 0 ] || fail "disc run exit code $rc"
[ -f "$disc/DiscRun.qxr" ] || fail "no archive on the disc"
unzip -tq "$disc/DiscRun.qxr" || fail "unzip -t of the disc's archive"
7z t -bd "$disc/DiscRun.qxr" >/dev/null || fail "7z t of the disc's archive"
chmod -R u+w "$disc"; rm -rf "${disc:?}"/*
recorder "WriteErrorAt=100"
rc=0
timeout 300 "$WINELOADER" 'p:\QXRST.exe' 'C:\QxRunCheck\disc.xml' || rc=$?
[ "$rc" -ne 124 ] || fail "the failed disc run waited"
[ "$rc" -ne 0 ] || fail "failed disc run exit code 0"
report DiscRun | grep -q 'PrimoSDK_RunningStatus failed with error 31' || fail "write error in the disc run's report"
unset QX_PRIMOSDK_CONFIG

# 3. Two instances: the second waits in the relay dialog until the first
#    has ended, then runs; both archives are written and no work folder stays.
script first.xml RelayFirst 'C:\QxRunCheck\Out' 4
script second.xml RelaySecond 'C:\QxRunCheck\Out' -1
qxrst 'C:\QxRunCheck\first.xml' & first=$!
sleep 2
qxrst 'C:\QxRunCheck\second.xml' & second=$!
rc1=0; wait $first || rc1=$?
rc2=0; wait $second || rc2=$?
[ "$rc1" -eq 0 ] && [ "$rc2" -eq 0 ] || fail "relay runs exit codes $rc1 $rc2"
[ -f "$base/Out/RelayFirst.qxr" ] && [ -f "$base/Out/RelaySecond.qxr" ] || fail "relay archives"
[ "$base/Out/RelaySecond.qxr" -nt "$base/Out/RelayFirst.qxr" ] || fail "second ran before the first ended"
unzip -tq "$base/Out/RelaySecond.qxr" || fail "unzip -t second"
# No run leaves anything of its work folders.
left=$(LC_ALL=C comm -13 <(echo "$work_before") <(work_listing))
[ -z "$left" ] || fail "work folders left behind: $left"

# 4. A second instance whose relay dialog is cancelled ends non-zero; the
#    first one runs on.
# The first one's countdown is long enough that a loaded machine still starts
# the second while the first is counted as running.
script hold.xml RelayHold 'C:\QxRunCheck\Out' 20
qxrst 'C:\QxRunCheck\hold.xml' & first=$!
sleep 5
qxrst 'C:\QxRunCheck\second.xml' & second=$!
"$WINELOADER" 'p:\windowdriver.exe' 'Waiting for Quillmoor' 2 60 || fail "no relay dialog"
rc2=0; wait $second || rc2=$?
rc1=0; wait $first || rc1=$?
[ "$rc2" -ne 0 ] || fail "cancelled relay exit code 0"
[ "$rc1" -eq 0 ] || fail "the running instance failed after the other one was cancelled: $rc1"

# 5. Two sessions (their own instance sections) whose work roots collide: the
#    one that ends first leaves the other's work folder alone.
before=$(workfolders)
# Its countdown outlasts this session's whole run, even on a slow machine.
script other.xml OtherSession 'C:\QxRunCheck\Out' 30
QX_INSTANCE_SECTION=QxRunCheckOtherSession qxrst 'C:\QxRunCheck\other.xml' & other=$!
for _ in $(seq 300); do
  theirs=$(comm -13 <(echo "$before") <(workfolders) | head -1)
  [ -n "$theirs" ] && break; sleep 0.2
done
[ -n "$theirs" ] || fail "the other session's work folder did not appear"
rc=0
qxrst 'C:\QxRunCheck\good.xml' || rc=$?
[ "$rc" -eq 0 ] || fail "run beside another session exit code $rc"
[ -d "$theirs" ] || fail "the other session's work folder was removed"
rc=0; wait $other || rc=$?
[ "$rc" -eq 0 ] || fail "other session's run exit code $rc"

# 6. After an instance was killed, the next one runs without waiting.
before=$(workfolders)
script killed.xml Killed 'C:\QxRunCheck\Out' 60
"$WINELOADER" 'p:\QXRST.exe' 'C:\QxRunCheck\killed.xml' & victim=$!
sleep 3
kill -9 $victim; wait $victim 2>/dev/null || true
rc=0
timeout 120 "$WINELOADER" 'p:\QXRST.exe' 'C:\QxRunCheck\good.xml' || rc=$?
[ "$rc" -eq 0 ] || fail "run after a killed instance exit code $rc (124: it waited)"
# The killed one could not clean up after itself.
comm -13 <(echo "$before") <(workfolders) | while read -r folder; do rm -rf "$folder"; rmdir "$(dirname "$folder")" 2>/dev/null || true; done
grep -qxF "$bin/Temp" <<<"$work_before" || rmdir "$bin/Temp" 2>/dev/null || true
echo "qxrst run check passed"
