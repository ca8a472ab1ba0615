// What the installation asks of the system: moving files, scheduling them for
// the next start, running the registration program and writing the RunOnce
// value. Tests replace it to make calls fail that cannot be made to fail for
// real.
#pragma once
#include <windows.h>

#include <afx.h>

class CUpdateSystem
{
public:
    virtual ~CUpdateSystem() {}
    virtual BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) { return ::MoveFileExA(from, to, flags); }
    virtual BOOL DeleteFile(LPCSTR path) { return ::DeleteFileA(path); }
    virtual BOOL RunProgramAndWait(const CString& commandLine);
    // HKEY_LOCAL_MACHINE\...\RunOnce, value name and text.
    virtual BOOL WriteRunOnce(const CString& name, const CString& command);
    // TRUE when the file's signature verifies (WinVerifyTrust, no interface).
    virtual BOOL VerifySignature(const CString& path);

    static CUpdateSystem& Default();
};
