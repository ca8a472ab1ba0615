/*
 * Free functions that split and check paths, compare versions, clear attributes and run child
 * processes. They share no state. The path checks build on each other: IsPathBelow compares what
 * CanonicalPath returns for both sides, and an empty result there means refusal.
 */
#include "UpdateHelpers.h"

#include <stdlib.h>
#include <string.h>

CString SplitFileName(CString path, CString* folder)
{
    // A slash counts only when there is no backslash: "a\b/c" splits into "a\" and "b/c". Without
    // either, cut is -1, so the folder is empty and the whole path is the name.
    int cut = path.ReverseFind('\\');
    if (cut < 0)
        cut = path.ReverseFind('/');
    if (folder != NULL)
        *folder = path.Left(cut + 1);
    return path.Mid(cut + 1);
}

BOOL ClearFileAttributes(CString path)
{
    DWORD attr = GetFileAttributesA(path);
    if (attr == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    const DWORD clear = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if ((attr & clear) == 0)
        return TRUE;
    attr &= ~clear;
    return SetFileAttributesA(path, attr != 0 ? attr : FILE_ATTRIBUTE_NORMAL);
}

BOOL RunProgramAndWait(CString commandLine)
{
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable buffer, which is why the command line is passed by value and
    // handed over through GetBuffer.
    if (!CreateProcessA(NULL, commandLine.GetBuffer(commandLine.GetLength() + 1), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        commandLine.ReleaseBuffer();
        return FALSE;
    }
    commandLine.ReleaseBuffer();
    // Waits without a time limit and without handling messages, so the calling thread stands still
    // until the program ends.
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return TRUE;
}

LONGLONG GetFileSize64(CString path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    // The high half is widened first; shifting a 32-bit value by 32 is undefined.
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {

int SplitVersion(const CString& text, char separator, int parts[3])
{
    int n = 0;
    int start = 0;
    while (n < 3) {
        int end = text.Find(separator, start);
        CString token = end < 0 ? text.Mid(start) : text.Mid(start, end - start);
        parts[n++] = atoi(token);
        if (end < 0)
            break;
        start = end + 1;
    }
    return n;
}

}  // namespace

ULONGLONG VersionValue(const CString& text)
{
    int parts[3] = {0, 0, 0};
    // Commas are tried only when dots give fewer than three parts: "6,0,2900,5" is one part by
    // dots and 6, 0, 2900 by commas. "7.1" has too few either way and stays 7, 1, 0.
    if (SplitVersion(text, '.', parts) < 3) {
        int commaParts[3] = {0, 0, 0};
        if (SplitVersion(text, ',', commaParts) >= 3)
            memcpy(parts, commaParts, sizeof(parts));
    }
    // "1.2.3" gives 0x0001000200030000, so plain number comparison orders versions part by part.
    // Each part keeps its low 16 bits: 65536 counts as 0.
    return (static_cast<ULONGLONG>(parts[0] & 0xFFFF) << 48) | (static_cast<ULONGLONG>(parts[1] & 0xFFFF) << 32) |
           (static_cast<ULONGLONG>(parts[2] & 0xFFFF) << 16);
}

BOOL IsBareFileName(const CString& name)
{
    // The colon is refused because it would allow a drive ("C:a") or a stream ("a.txt:b").
    return !name.IsEmpty() && name.FindOneOf("\\/:") < 0 && name != "." && name != "..";
}

CString CanonicalPath(const CString& path)
{
    if (path.IsEmpty())
        return CString();
    char full[MAX_PATH];
    char* pName = NULL;
    DWORD n = GetFullPathNameA(path, MAX_PATH, full, &pName);
    // A result of MAX_PATH or more means that the buffer was too small and holds no usable path.
    if (n == 0 || n >= MAX_PATH)
        return CString();
    return CString(full);
}

BOOL IsPathBelow(const CString& path, const CString& folder)
{
    CString base = CanonicalPath(folder);
    CString full = CanonicalPath(path);
    if (base.IsEmpty() || full.IsEmpty())
        return FALSE;
    // The closing backslash keeps "C:\Apps\a.dll" from counting as below "C:\App"; the length test
    // below refuses the folder itself.
    if (base.Right(1) != "\\")
        base += "\\";
    return full.GetLength() > base.GetLength() && full.Left(base.GetLength()).CompareNoCase(base) == 0;
}

CString RegisterCommand(const CString& target, BOOL bUnregister)
{
    char system[MAX_PATH] = "";
    UINT n = GetSystemDirectoryA(system, MAX_PATH);
    CString folder = n > 0 && n < MAX_PATH ? CString(system) + "\\" : CString();
    CString command;
    command.Format("\"%sregsvr32.exe\" /s %s \"%s\"", (LPCSTR)folder, bUnregister ? "/u" : "", (LPCSTR)target);
    return command;
}

CString RewriteStatusText(const CString& text)
{
    int digit = text.FindOneOf("0123456789");
    if (digit < 0)
        return text;
    return text.Left(digit) + "brannock servers...";
}
