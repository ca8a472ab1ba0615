// Run by the crash filter tests:
//   crashhelper write0    installs the filter and writes to address 0
//   crashhelper debugger  with a debugger reported present, calls the filter
//                         twice on a made-up exception; the first report and
//                         dump are renamed to KERRORLOG.1ST and KCRASH.1ST in
//                         between. Exit code: bit 0 set when the first call
//                         did not return 0, bit 1 when the second did not.
//   crashhelper dump FILE  writes a minidump without exception pointers into
//                         FILE; exit code 0 when it was written.
#include <windows.h>

#include <string.h>

#include "CrashReportFilter.h"
#include "CrashReportFolder.h"

namespace {

const DWORD kMadeUpException = 0xE0000001;

BOOL WINAPI DebuggerPresent()
{
    return TRUE;
}

void RenameCrashFile(const char* folder, const char* name, const char* newName)
{
    char from[MAX_PATH];
    char to[MAX_PATH];
    if (MakeCrashFilePath(from, folder, name) && MakeCrashFilePath(to, folder, newName))
        MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING);
}

int WriteToAddressZero()
{
    SetUnhandledExceptionFilter(CrashReportFilter);
    // Volatile both ways, so the compiler neither sees the null nor drops the store.
    volatile int* volatile p = nullptr;
    *p = 1;
    return 0;
}

int CallFilterTwice()
{
    SetCrashDebuggerProbe(DebuggerPresent);
    EXCEPTION_RECORD record;
    ZeroMemory(&record, sizeof(record));
    record.ExceptionCode = kMadeUpException;
    record.ExceptionAddress = reinterpret_cast<PVOID>(&CallFilterTwice);
    CONTEXT context;
    ZeroMemory(&context, sizeof(context));
    RtlCaptureContext(&context);
    EXCEPTION_POINTERS pointers = {&record, &context};

    int status = 0;
    if (CrashReportFilter(&pointers) != 0)
        status |= 1;
    char folder[MAX_PATH];
    if (GetCrashReportFolder(folder, FALSE))
    {
        RenameCrashFile(folder, kCrashReportFileName, "KERRORLOG.1ST");
        RenameCrashFile(folder, kCrashDumpFileName, "KCRASH.1ST");
    }
    if (CrashReportFilter(&pointers) != 0)
        status |= 2;
    return status;
}

int DumpWithoutPointers(const char* path)
{
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return 2;
    BOOL written = WriteMiniDump(h, NULL);
    CloseHandle(h);
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "write0") == 0)
        return WriteToAddressZero();
    if (argc == 2 && strcmp(argv[1], "debugger") == 0)
        return CallFilterTwice();
    if (argc == 3 && strcmp(argv[1], "dump") == 0)
        return DumpWithoutPointers(argv[2]);
    return 100;
}
