#!/usr/bin/env bash
# Runs the update tests with the test HTTP server beside them: its root and
# state lie in a folder of the program's own in the bin folder (drive P: of
# the prefix), its ports reach the program through QX_HTTP_PORTS, and it is
# stopped at the end. The proxy variables are cleared: WinINet under Wine
# would send the loopback requests to a proxy.
#   run_with_server.sh <bin folder> <test program> [arguments...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
bin=$1; shift
exe=$1; shift
name=$(basename "$exe" .exe)
work="$bin/http-test-$name"
rm -rf "$work"
mkdir -p "$work/root" "$work/state"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
/usr/bin/python3 "$here/http_server.py" "$work/root" "$work/state" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$work/state/ports" ] && break
  sleep 0.1
done
[ -s "$work/state/ports" ] || { echo "HTTP test server did not start"; cat "$work/server.log"; exit 1; }
export QX_HTTP_PORTS=$(cat "$work/state/ports")
export QX_HTTP_WORK="P:\\http-test-$name"
"$here/../../tools/wine-exec" "$exe" "$@"
