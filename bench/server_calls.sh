#!/usr/bin/env bash
# Counts the calls to the Wine server that the engine makes per file on its
# backup and restore roads (every file system call, every message between
# threads is one), where wall time on a busy machine says little:
#   bench/server_calls.sh [files]      (default 200 small files)
# Runs bench_engine's small-file part once with WINEDEBUG=+server and splits
# the trace at the marks the benchmark writes around each road.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/lib.sh"
qx_wine_env
files=${1:-200}
trace=$(mktemp)
cleanup() {
  rm -f "$trace"
  "$WINESERVER" -k >/dev/null 2>&1 || true
  qx_stop_display
}
trap cleanup EXIT
qx_start_display
qx_prepare_prefix
# The server traces for the server that the traced program starts itself.
"$WINESERVER" -k >/dev/null 2>&1 || true
WINEDEBUG=+server,+debugstr "$WINELOADER" 'p:\bench_engine.exe' small 1 "$files" </dev/null 2>"$trace" >/dev/null
road() {
  # Requests only (not their replies), between the road's two marks.
  awk -v begin="qxbench: small $1 begins" -v end="qxbench: small $1 ends" -v files="$files" -v road="$1" '
    index($0, begin) { on = 1; next }
    index($0, end) { on = 0 }
    on && /^[0-9a-f]+: [a-z_]+\( / {
      name = $2; sub(/\(.*/, "", name); n[name]++; total++
    }
    END {
      printf "%s: %.2f server calls a file (%d for %d files)\n", road, total / files, total, files
      for (k in n) if (n[k] / files >= 0.05) printf "  %-28s %6.2f a file\n", k, n[k] / files
    }' "$trace" | { read -r head; echo "$head"; sort -k2 -rn; }
}
road backup
road restore
