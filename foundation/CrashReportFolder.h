// Where the crash filter leaves its report and dump, and where the crash
// report program looks for them: a folder of the user's own, because the
// program folder is usually not writable. Header-only so the stand-alone
// crash report program can share it without the foundation library.
#pragma once
#include <windows.h>
#include <shlobj.h>

const char kCrashReportFileName[] = "KERRORLOG.TXT";
const char kCrashDumpFileName[] = "KCRASH.DMP";
const char kCrashReportProgram[] = "KCrash.exe";

// Fills folder (MAX_PATH characters) with the local application data folder
// followed by "\Brannock\QXRZada\Crash"; with bCreate the missing folders
// are created. FALSE when the base folder is unknown or a folder
// cannot be created.
inline BOOL GetCrashReportFolder(char* folder, BOOL bCreate)
{
    static const char* const kParts[] = {"\\Brannock", "\\QXRZada", "\\Crash"};
    folder[0] = '\0';
    if (FAILED(SHGetFolderPathA(NULL, CSIDL_LOCAL_APPDATA, NULL, SHGFP_TYPE_CURRENT, folder)))
    {
        folder[0] = '\0';
        return FALSE;
    }
    for (const char* part : kParts)
    {
        if (lstrlenA(folder) + lstrlenA(part) >= MAX_PATH)
            return FALSE;
        lstrcatA(folder, part);
        if (bCreate && !CreateDirectoryA(folder, NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    return TRUE;
}

// folder + "\" + name into path (MAX_PATH characters); FALSE when too long.
inline BOOL MakeCrashFilePath(char* path, const char* folder, const char* name)
{
    if (lstrlenA(folder) + 1 + lstrlenA(name) >= MAX_PATH)
        return FALSE;
    lstrcpyA(path, folder);
    lstrcatA(path, "\\");
    lstrcatA(path, name);
    return TRUE;
}
