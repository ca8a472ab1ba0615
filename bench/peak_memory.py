# Runs a command (a program under Wine) and prints the peak memory of its
# process as Linux sees it; the command's own output passes through.
#   peak_memory.py <result-file> <command...>
# Under Wine, GetProcessMemoryInfo's peak figures are the current ones and
# its private usage is 0, so the peak is taken from /proc/<pid>/status:
# private memory is RssAnon + VmSwap (anonymous pages, what the process
# itself allocated), read every 5 ms; VmHWM is the kernel's own peak of the
# resident set, shared pages of the mapped modules included. The result
# file gets "private_mb hwm_mb seconds rc".
import subprocess, sys, time

def status(pid):
    fields = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("RssAnon", "VmSwap", "VmHWM"):
                    fields[key] = int(value.split()[0])
    except OSError:
        return None
    return fields

def main():
    out, cmd = sys.argv[1], sys.argv[2:]
    start = time.monotonic()
    proc = subprocess.Popen(cmd)
    peak_private = peak_hwm = 0
    while proc.poll() is None:
        fields = status(proc.pid)
        if fields:
            peak_private = max(peak_private, fields.get("RssAnon", 0) + fields.get("VmSwap", 0))
            peak_hwm = max(peak_hwm, fields.get("VmHWM", 0))
        time.sleep(0.005)
    seconds = time.monotonic() - start
    with open(out, "w") as f:
        f.write(f"{peak_private / 1024:.1f} {peak_hwm / 1024:.1f} {seconds:.1f} {proc.returncode}\n")

main()
