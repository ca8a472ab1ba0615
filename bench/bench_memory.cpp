// One step of the engine for bench/bench_memory.sh, which measures the
// process's peak private memory from outside (Wine answers the peak figures
// of GetProcessMemoryInfo with the current ones):
//   bench_memory backup <folder> <threads> <out>   level 6 backup of the
//                                            folder into out\bench.qxr
//   bench_memory restore <archive> <folder>  restores everything in the archive
//                                            below the folder
// Prints the seconds and what Windows' counters say at the end.
#include <afxwin.h>

#include <stdio.h>
#include <stdlib.h>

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

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "backup" || argc != 5) && (mode != "restore" || argc != 4)) {
        printf("usage: bench_memory backup <folder> <threads> <out> | restore <archive> <folder>\n");
        return 2;
    }
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string dir = std::string(temp) + "qx_bench_memory";
    if (!SetUpEngine(dir))
        return 1;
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
    return 0;
}
