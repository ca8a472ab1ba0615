// What the page benchmarks share: the language and pages modules loaded from
// beside the benchmark, a folder of small files, a message pump that waits
// for the run and processor time.
#pragma once
#include <afxwin.h>

#include <stdio.h>

#include <functional>
#include <string>

#include "BenchCorpus.h"
#include "BenchModules.h"
#include "CColorScheme.h"
#include "CGlobals.h"

namespace {

const int kPerFolder = 500;

// Processor time (user and kernel) of the process, in seconds: on a busy
// machine the wall clock mostly measures the neighbours.
inline double ProcessCpu()
{
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
    return static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
}

// Runs the thread's messages until done() or the time-out; FALSE on time-out.
inline BOOL PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD until = ::GetTickCount() + timeoutMs;
    while (!done()) {
        if (static_cast<int>(until - ::GetTickCount()) <= 0)
            return FALSE;
        ::MsgWaitForMultipleObjectsEx(0, NULL, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return TRUE;
}

// The pages' texts and pictures from the modules beside the benchmark; FALSE
// (said on the output) where the language module is missing.
inline BOOL LoadPageModules()
{
    if (!LoadBenchModules())
        return FALSE;
    theColors.SetSlots(FALSE);
    return TRUE;
}

// count text files of 300 to 1,000 bytes in folders of kPerFolder below
// folder, which exists.
inline void WriteSmallFiles(const std::string& folder, int count)
{
    for (int i = 0; i < count; i++) {
        const std::string sub = folder + "\\d" + std::to_string(i / kPerFolder);
        if (i % kPerFolder == 0)
            CreateDirectoryA(sub.c_str(), NULL);
        const std::string content = MakeContent(0, i, 300 + i % 700);
        HANDLE h = CreateFileA((sub + "\\f" + std::to_string(i) + ".txt").c_str(), GENERIC_WRITE, 0, NULL,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        DWORD n = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &n, NULL);
        CloseHandle(h);
    }
}

}  // namespace
