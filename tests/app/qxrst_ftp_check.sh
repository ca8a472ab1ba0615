#!/usr/bin/env bash
# Runs QXRST.exe under Wine with run scripts of FTP jobs against the test FTP
# server (pyftpdlib) and its bare listener, the way a scheduled task does:
#   qxrst_ftp_check.sh <bin folder> <source root>
# A refused login and a server that never answers each end with a non-zero
# exit code and no box; the run report tells why, escaped; no password
# reaches the trace log, the report or the catalogue copies. A good run
# leaves the server's copy equal to what Info-ZIP accepts and restores, and
# no local copy without KeepLocally.
set -euo pipefail
bin=$1
root=$2
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
fail() { echo "FAIL: $*" >&2; exit 1; }

c=$WINEPREFIX/drive_c
base=$c/QxFtpCheck
work=$bin/ftp-test-qxrst
rm -rf "$base" "$work"
mkdir -p "$base/Data/sub dir" "$work/root" "$work/state"
echo "first file" >"$base/Data/a.txt"
head -c 300000 /dev/urandom >"$base/Data/sub dir/random.bin"

/usr/bin/python3 "$root/tests/ftp/ftp_server.py" "$work/root" "$work/state" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; "$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
for _ in $(seq 100); do
  [ -s "$work/state/ports" ] && break
  sleep 0.1
done
[ -s "$work/state/ports" ] || { cat "$work/server.log"; fail "FTP test server did not start"; }
read -r ftp_port bare_port <"$work/state/ports"

password='s3cret&pw'
proxy_password='Pr0xy<pass>'
# script <file> <job> <port>: a zip job to the server's folder "up", kept
# nowhere locally, with a proxy password that the system's settings leave
# unused.
script() {
  cat >"$base/$1" <<XML
<Backup><Main><Jobname>$2</Jobname><Type>0</Type><MediaType>2</MediaType>
<Verify>true</Verify><TimeToBackup>-1</TimeToBackup></Main>
<Media><FTP><Host>ftp://127.0.0.1</Host><Port>$3</Port><Username>quill</Username>
<Password>s3cret&amp;pw</Password><Folder>up</Folder><PassiveMode>true</PassiveMode>
<UsePreConfig>true</UsePreConfig><KeepLocally>false</KeepLocally><UseFTPProxy>true</UseFTPProxy>
<FTPProxy>proxy.invalid:8021</FTPProxy><FTPProxyUsername>proxyuser</FTPProxyUsername>
<FTPProxyPass>Pr0xy&lt;pass&gt;</FTPProxyPass></FTP></Media>
<Data><MyProfile></MyProfile><MyFolders><Folder IncludeSub="true">C:\QxFtpCheck\Data</Folder></MyFolders>
<MyPrograms></MyPrograms></Data>
<Settings><BackupType>0</BackupType><CompressionType>1</CompressionType><Security>0</Security>
<ShutdownQXR>true</ShutdownQXR></Settings></Backup>
XML
}
# run <script>: QXRST's exit code; 124 when it waited (a box would wait for ever).
run() {
  local rc=0
  timeout 180 "$WINELOADER" 'p:\QXRST.exe' "C:\\QxFtpCheck\\$1" >&2 || rc=$?
  echo "$rc"
}
appdata() { find "$c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -1; }
jobdir() { echo "$(appdata)/Brannock/QXRZada/Jobs/$1"; }
report() { iconv -f UTF-16 -t UTF-8 "$(jobdir "$1")/backup.html"; }
tracelog() { echo "$(appdata)/Brannock/QXRZada/logs/QXRZada.log"; }
# no_secret <file>...: neither password, plain, escaped or in UTF-16.
no_secret() {
  local f p
  for f in "$@"; do
    [ -f "$f" ] || continue
    for p in "$password" 's3cret&amp;pw' "$proxy_password" 'Pr0xy&lt;pass&gt;'; do
      ! grep -aqF "$p" "$f" || fail "a password is in $f"
      ! iconv -f UTF-16LE -t UTF-8 "$f" 2>/dev/null | grep -aqF "$p" || fail "a password (UTF-16) is in $f"
    done
  done
}

# 1. A good run: exit code 0; the server's copy passes Info-ZIP and gives the
#    files back; the local copy went with the work folder.
script good.xml FtpGood "$ftp_port"
rc=$(run good.xml)
[ "$rc" -eq 0 ] || { report FtpGood || true; fail "good FTP run exit code $rc"; }
archive=$work/root/up/FtpGood.qxr
[ -f "$archive" ] || fail "no archive on the server"
unzip -tq "$archive" || fail "unzip -t of the server's copy"
mkdir -p "$base/restore"
unzip -q "$archive" -d "$base/restore"
restored=$(dirname "$(find "$base/restore" -name a.txt | head -1)")
[ -n "$restored" ] && [ "$restored" != . ] || fail "a.txt is not in the server's copy"
diff -r "$base/Data" "$restored" || fail "files restored from the server's copy differ"
[ -z "$(find "$c" "$bin/Temp" -name FtpGood.qxr 2>/dev/null)" ] || fail "a local copy remains without KeepLocally"
ls "$(jobdir FtpGood)"/index_kix.* >/dev/null 2>&1 || fail "the good run kept no catalogue copy"
unzip -p "$archive" '*index.kix' >"$base/index.kix" || fail "no catalogue in the server's copy"
# Each run starts the trace log anew.
no_secret "$(tracelog)" "$(jobdir FtpGood)"/* "$base/index.kix"

# 2. A refused login: non-zero, no box, the reason in the report, escaped.
echo '{"refuse": {"PASS": "530 No <entry> & \"out\"."}}' >"$work/state/control.json"
script refused.xml FtpRefused "$ftp_port"
rc=$(run refused.xml)
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "refused login exit code $rc"
report FtpRefused >"$base/refused.txt" || fail "no report of the refused login"
grep -qF 'Failed to upload files' "$base/refused.txt" || fail "no upload failure in the report"
grep -qF '<b>----------- FTP log ----------- </b>' "$base/refused.txt" || fail "no FTP log section in the report"
grep -qF '530 No &lt;entry&gt; &amp; &quot;out&quot;.' "$base/refused.txt" || fail "the server's reply is not in the report, escaped"
! grep -qF '<entry>' "$base/refused.txt" || fail "the server's reply went into the report unescaped"
! ls "$(jobdir FtpRefused)"/index_kix.* >/dev/null 2>&1 || fail "a run that never reached the server kept a catalogue copy"
no_secret "$(tracelog)" "$(jobdir FtpRefused)"/*
echo '{}' >"$work/state/control.json"

# 3. A listener that never speaks: the job's time-out ends the connect.
script silent.xml FtpSilent "$bare_port"
rc=$(run silent.xml)
[ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || fail "silent server exit code $rc"
report FtpSilent >"$base/silent.txt" || fail "no report of the silent server"
grep -qF 'Failed to upload files' "$base/silent.txt" || fail "no upload failure in the silent server's report"
grep -qF '1460' "$base/silent.txt" || fail "the time-out is not in the report"

no_secret "$(tracelog)" "$(jobdir FtpSilent)"/*
echo "qxrst FTP check passed"
