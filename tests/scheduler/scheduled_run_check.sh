#!/usr/bin/env bash
# A job scheduled through the schedule record, then started the way the Task
# Scheduler starts it: QXRST.exe with the application, parameters and working
# folder read back from the task. The run must end by itself with 0 and leave
# an archive that Info-ZIP tests.
#   scheduled_run_check.sh <bin folder> <source root>
set -euo pipefail
bin=$1
root=$2
. "$root/tools/lib.sh"
QX_BUILD=$(dirname "$bin")
qx_wine_env
[ -n "${DISPLAY:-}" ] || { echo "no display: run through tools/test" >&2; exit 1; }
trap '"$WINELOADER" "p:\\taskjob.exe" --delete QxTaskRun >/dev/null 2>&1 || true; "$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

c=$WINEPREFIX/drive_c
base=$c/QxTaskRun
rm -rf "$base"
mkdir -p "$base/Data" "$base/Out"
echo "scheduled file" >"$base/Data/a.txt"
head -c 100000 /dev/urandom >"$base/Data/b.bin"

mapfile -t task < <("$WINELOADER" 'p:\taskjob.exe' QxTaskRun 'C:\QxTaskRun\Out' 'C:\QxTaskRun\Data' | tr -d '\r')
[ "${#task[@]}" -eq 3 ] || fail "taskjob printed ${#task[@]} lines"
app=${task[0]} params=${task[1]} folder=${task[2]}
[ "$params" = '-e -job "QxTaskRun"' ] || fail "parameters: $params"
tasks=$("$WINELOADER" cmd /c echo %windir% | tr -d '\r')\\Tasks
[ -f "$("$WINELOADER" winepath -u "$tasks\\QXRZada Task - QxTaskRun.job" 2>/dev/null)" ] || fail "no task file"

# As the Task Scheduler starts it: in the working folder, with the parameters.
eval "set -- $params"
unix_folder=$("$WINELOADER" winepath -u "$folder" 2>/dev/null)
rc=0
(cd "$unix_folder" && timeout 300 "$WINELOADER" "$app" "$@") || rc=$?
[ "$rc" -ne 124 ] || fail "the scheduled run did not end by itself"
[ "$rc" -eq 0 ] || fail "scheduled run exit code $rc"
archive=$base/Out/QxTaskRun.qxr
[ -f "$archive" ] || fail "no archive $archive"
unzip -tq "$archive" || fail "unzip -t"
listing=$(unzip -l "$archive")
grep -q 'QxTaskRun/Data/a.txt' <<<"$listing" || fail "a.txt is not in the archive"
echo "scheduled run: ok"
