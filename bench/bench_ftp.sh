#!/usr/bin/env bash
# Runs bench_ftp with the test FTP server beside it, after Python's ftplib
# has stored the same 200 MB file to the same server; ftplib's rate goes to
# the program, which prints both.
#   bench_ftp.sh <bin folder> <wine loader>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
loader=$2
work=$bin/ftp-test-bench_ftp
rm -rf "$work"
mkdir -p "$work/root" "$work/state"
/usr/bin/python3 "$here/../tests/ftp/ftp_server.py" "$work/root" "$work/state" >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/state/ports" ] && break
  sleep 0.1
done
[ -s "$work/state/ports" ] || { cat "$work/server.log"; echo "FTP test server did not start"; exit 1; }
read -r port _ <"$work/state/ports"
head -c 209715200 /dev/urandom >"$work/payload.bin"
rate=$(/usr/bin/python3 - "$port" "$work/payload.bin" <<'PY'
import ftplib, os, sys, time
port, path = int(sys.argv[1]), sys.argv[2]
ftp = ftplib.FTP()
ftp.connect("127.0.0.1", port)
ftp.login()
with open(path, "rb") as f:
    t = time.perf_counter()
    ftp.storbinary("STOR ftplib.bin", f)
    t = time.perf_counter() - t
ftp.quit()
print("%.3f" % (os.path.getsize(path) / 1048576.0 / t))
PY
)
export QX_FTP_PORTS=$(cat "$work/state/ports")
export QX_FTP_WORK='P:\ftp-test-bench_ftp'
"$loader" 'p:\bench_ftp.exe' "$rate" </dev/null
