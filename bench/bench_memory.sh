#!/usr/bin/env bash
# Peak private memory of a backup and a restore, on the mixed tree and on one
# 3 GB file, beside the goal of 64 MB plus 4 MB per deflate worker:
#   tools/bench memory
# The engine (bench_memory.exe) backs up with one worker and with one per
# processor, then restores; QXRST.exe backs up the same sources through a
# run script. Each process's peak is read from Linux (bench/peak_memory.py);
# at the end the engine's backup of the tree runs again with a walk of its
# committed private memory (Windows' view, as Wine keeps it).
# The 3 GB file is mostly sparse (quick to make and to read) with 1 MB of
# text every 64 MB; it is compared with its restored copy, its archive is
# tested with unzip -t, and all of it is deleted at the end.
set -euo pipefail
bin=$1
loader=$2
root=$(cd "$(dirname "$0")/.." && pwd)
drive_c=$WINEPREFIX/drive_c
tree_base=$drive_c/QxBenchBackup
work=$drive_c/QxBenchMemory
result=$(mktemp)
cleanup() {
  rm -rf "$work" "$result"
}
trap cleanup EXIT
"$root/bench/mixed_tree.sh" "$tree_base"
rm -rf "$work"
mkdir -p "$work/Big" "$work/Out"
/usr/bin/python3 - "$work/Big/big.bin" <<'PY'
import sys
size, step = 3 << 30, 64 << 20
line = b"the big file, block %010d, of text that deflates but not to nothing\r\n"
with open(sys.argv[1], "wb") as f:
    f.truncate(size)
    for at in range(0, size, step):
        f.seek(at)
        chunk = b"".join(line % (at + i) for i in range(0, 1 << 20, 70))
        f.write(chunk[: 1 << 20])
PY
threads=$(nproc)
[ "$threads" -gt 8 ] && threads=8
echo "deflate workers with one per processor: $threads"
status=0
# measure <label> <workers> <command...>
measure() {
  local label=$1 workers=$2
  shift 2
  /usr/bin/python3 "$root/bench/peak_memory.py" "$result" "$@" >"$work/last.log" 2>&1 || true
  local private hwm seconds rc
  read -r private hwm seconds rc <"$result"
  local goal=$((64 + 4 * workers))
  local verdict=met
  [ "$(echo "$private > $goal" | bc -l)" = 1 ] && verdict="NOT MET"
  [ "$rc" = 0 ] || { verdict="FAILED (exit $rc)"; status=1; sed 's/^/    /' "$work/last.log"; }
  printf '  %-40s %6.1f s  peak private %6.1f MB  (goal %3d MB: %s)  peak resident %6.1f MB\n' \
    "$label" "$seconds" "$private" "$goal" "$verdict" "$hwm"
  grep -E "^(Windows' counters|committed private)" "$work/last.log" | sed 's/^/    /' || true
}
archive='C:\QxBenchMemory\Engine\bench.qxr'
for source in tree big; do
  if [ "$source" = tree ]; then win='C:\QxBenchBackup\Data'; else win='C:\QxBenchMemory\Big'; fi
  echo "== $source ($win)"
  for workers in 1 "$threads"; do
    measure "engine backup, $workers worker(s)" "$workers" "$loader" 'p:\bench_memory.exe' backup "$win" "$workers" 'C:\QxBenchMemory\Engine'
  done
  # The restore reads the last archive, written with all workers; it inflates
  # on its own thread, with no workers.
  measure "engine restore" 0 "$loader" 'p:\bench_memory.exe' restore "$archive" 'C:\QxBenchMemory\Restored'
  if [ "$source" = big ]; then
    restored=$(find "$work/Restored" -name big.bin | head -1)
    if [ -n "$restored" ] && cmp -s "$work/Big/big.bin" "$restored"; then
      echo "  restored 3 GB file equals the source"
    else
      echo "  RESTORED 3 GB FILE DIFFERS OR IS MISSING"; status=1
    fi
  fi
  rm -rf "$work/Restored"
  cat >"$work/run.xml" <<XML
<Backup><Main><Jobname>BenchMemory</Jobname><Type>0</Type><MediaType>0</MediaType>
<Verify>false</Verify><TimeToBackup>-1</TimeToBackup></Main>
<Media><LocalLan><OutputPath>C:\QxBenchMemory\Out</OutputPath></LocalLan></Media>
<Data><MyFolders><Folder IncludeSub="true">$win</Folder></MyFolders></Data>
<Settings><BackupType>0</BackupType><CompressionType>1</CompressionType><CompressionLevel>6</CompressionLevel>
<Security>0</Security><ShutdownQXR>true</ShutdownQXR></Settings></Backup>
XML
  rm -f "$work/Out/BenchMemory.qxr"
  measure "QXRST run script, $threads worker(s)" "$threads" "$loader" 'p:\QXRST.exe' 'C:\QxBenchMemory\run.xml'
  if [ "$source" = big ]; then
    if unzip -tq "$work/Out/BenchMemory.qxr" >/dev/null 2>&1 &&
       unzip -l "$work/Out/BenchMemory.qxr" | grep -q "^ *$((3 << 30)) .*big\.bin$"; then
      echo "  unzip -t passes on the 3 GB file's archive, which holds it whole"
    else
      echo "  UNZIP -t FAILS on the 3 GB file's archive"; status=1
    fi
  fi
done
# Windows' view of the same (committed private pages, as Wine keeps them),
# apart: the walk's own thread adds to what the figures above measure.
echo "== committed private memory, tree (C:\QxBenchBackup\Data)"
for workers in 1 "$threads"; do
  measure "engine backup, $workers worker(s), walked" "$workers" \
    "$loader" 'p:\bench_memory.exe' backup 'C:\QxBenchBackup\Data' "$workers" 'C:\QxBenchMemory\Engine' walk
done
exit $status
