#!/usr/bin/env bash
# Runs an FTP test program with a test FTP server beside it: the server's
# root and state lie in a folder of the program's own in the bin folder
# (drive P: of the prefix), its ports reach the program through QX_FTP_PORTS,
# and it is stopped at the end.
#   run_with_server.sh <bin folder> <test program> [arguments...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$1; shift
exe=$1; shift
name=$(basename "$exe" .exe)
work="$bin/ftp-test-$name"
rm -rf "$work"
mkdir -p "$work/root" "$work/state"
/usr/bin/python3 "$here/ftp_server.py" "$work/root" "$work/state" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$work/state/ports" ] && break
  sleep 0.1
done
[ -s "$work/state/ports" ] || { echo "FTP test server did not start"; cat "$work/server.log"; exit 1; }
export QX_FTP_PORTS=$(cat "$work/state/ports")
export QX_FTP_WORK="P:\\ftp-test-$name"
"$here/../../tools/wine-exec" "$exe" "$@"
