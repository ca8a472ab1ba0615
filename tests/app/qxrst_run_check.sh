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

fail() { echo "FAIL: $*" >&2; exit 1; }

c=$WINEPREFIX/drive_c
base=$c/QxRunCheck
rm -rf "$base"
mkdir -p "$base/Data/sub dir" "$base/Out"
echo "first file" >"$base/Data/a.txt"
printf 'line %s\n' $(seq 1 5000) >"$base/Data/sub dir/lines.txt"
head -c 200000 /dev/urandom >"$base/Data/sub dir/random.bin"

# script <file> <job> <output folder> <seconds before the run>
script() {
  cat >"$base/$1" <<XML
<Backup><Main><Jobname>$2</Jobname><Type>0</Type><MediaType>0</MediaType>
<Verify>true</Verify><TimeToBackup>$4</TimeToBackup></Main>
<Media><LocalLan><OutputPath>$3</OutputPath></LocalLan></Media>
<Data><MyProfile></MyProfile><MyFolders><Folder IncludeSub="true">C:\\QxRunCheck\\Data</Folder></MyFolders>
<MyPrograms></MyPrograms></Data>
<Settings><BackupType>0</BackupType><CompressionType>1</CompressionType><Security>0</Security>
<ShutdownQXR>true</ShutdownQXR></Settings></Backup>
XML
}
qxrst() { "$WINELOADER" 'p:\QXRST.exe' "$@"; }
appdata() { find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1; }
# Everything below the work folders' root, which lands on the roomiest fixed
# drive (here the bin folder), and any work folder below the user folders;
# the test programs keep theirs below qxtest.
work_listing() {
  { find "$bin/Temp" 2>/dev/null || true
    find "$c/users" -path '*/qxtest' -prune -o -path '*QXRHTempDir*' -print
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
echo "qxrst run check passed"
