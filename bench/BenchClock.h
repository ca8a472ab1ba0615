// The benchmarks' clock and memory reading.
#pragma once
#include <windows.h>

#include <psapi.h>

namespace {

inline double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Windows' peak private memory of the process. Wine answers it with the
// current figure (the anonymous pages resident now), so under Wine it is what
// the process holds at the call, not its peak: bench/bench_memory.sh reads
// the peak from Linux.
inline SIZE_T PeakMemory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakPagefileUsage;
}

}  // namespace
