// One step of the engine for bench/bench_memory.sh, which measures the
// process's peak private memory from outside (Wine answers the peak figures
// of GetProcessMemoryInfo with the current ones):
//   bench_memory backup <folder> <threads> <out> [walk]
//       a level 6 backup of the folder into out\bench.qxr
//   bench_memory restore <archive> <folder>
//       restores everything in the archive below the folder
// Prints the seconds and what Windows' counters say at the end; with "walk",
// also the peak of the committed private memory as the
// process's own address space shows it (a walk with VirtualQuery every
// 20 ms, on a thread of its own that adds to the memory it measures).
#include <afxwin.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "BenchEngineRun.h"

namespace {

void PrintCounters()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    printf("Windows' counters at the end: pagefile %.1f MB, peak pagefile %.1f MB, peak working set %.1f MB\n",
           counters.PagefileUsage / 1048576.0, counters.PeakPagefileUsage / 1048576.0,
           counters.PeakWorkingSetSize / 1048576.0);
}

SIZE_T CommittedPrivate()
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const BYTE* p = NULL; VirtualQuery(p, &info, sizeof(info)) == sizeof(info);
         p = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
        if (static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize < p)
            break;
    }
    return total;
}

// Samples CommittedPrivate from a thread of its own until it is destroyed.
class CommitSampler
{
public:
    CommitSampler() : m_peak(0), m_hStop(CreateEventA(NULL, TRUE, FALSE, NULL))
    {
        m_hThread = CreateThread(NULL, 0, Run, this, 0, NULL);
    }
    ~CommitSampler()
    {
        SetEvent(m_hStop);
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        CloseHandle(m_hStop);
    }
    SIZE_T Peak() { return std::max<SIZE_T>(InterlockedCompareExchange(&m_peak, 0, 0), CommittedPrivate()); }

private:
    static DWORD WINAPI Run(void* pSelf)
    {
        CommitSampler* self = static_cast<CommitSampler*>(pSelf);
        do {
            const LONG now = static_cast<LONG>(CommittedPrivate());
            if (now > InterlockedCompareExchange(&self->m_peak, 0, 0))
                InterlockedExchange(&self->m_peak, now);
        } while (WaitForSingleObject(self->m_hStop, 20) == WAIT_TIMEOUT);
        return 0;
    }
    volatile LONG m_peak;  // only this thread writes it
    HANDLE m_hStop;
    HANDLE m_hThread;
};

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool bWalk = mode == "backup" && argc == 6 && std::string(argv[5]) == "walk";
    if ((mode != "backup" || (argc != 5 && !bWalk)) && (mode != "restore" || argc != 4)) {
        printf("usage: bench_memory backup <folder> <threads> <out> [walk] | restore <archive> <folder>\n");
        return 2;
    }
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string dir = std::string(temp) + "qx_bench_memory";
    if (!SetUpEngine(dir))
        return 1;
    std::unique_ptr<CommitSampler> sampler;
    if (bWalk)
        sampler = std::make_unique<CommitSampler>();
    double seconds = -1;
    if (mode == "backup") {
        theGlobals.m_Registry.DeflateThreads = atoi(argv[3]);
        theBackupManager.m_ProjectDataManager.m_csLocalLanPath = argv[4];
        seconds = EngineBackup(argv[2], argv[4]);
        if (seconds >= 0)
            printf("archive: %s\n", static_cast<LPCTSTR>(theBackupManager.m_csWrittenArchivePath));
    } else {
        theBackupManager.m_csWrittenArchivePath = argv[2];
        seconds = EngineRestore(argv[3]);
    }
    theBackupManager.m_ProjectDataManager.DeleteWorkFolder(TRUE);
    RemoveTree(dir);
    if (seconds < 0) {
        printf("%s failed\n", mode.c_str());
        return 1;
    }
    printf("%s: %.1f s\n", mode.c_str(), seconds);
    PrintCounters();
    if (sampler)
        printf("committed private memory (VirtualQuery), peak: %.1f MB\n", sampler->Peak() / 1048576.0);
    return 0;
}
