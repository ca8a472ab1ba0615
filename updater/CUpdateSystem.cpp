/*
 * Carries out the system calls of the installation that need more than one step: running a
 * program, writing a RunOnce value and checking a signature. Callers go through the virtual
 * methods, and Default supplies the one shared object for normal use.
 */
#include "CUpdateSystem.h"

#include <softpub.h>
#include <wintrust.h>

#include <string>

#include "CRegistry.h"
#include "UpdateHelpers.h"

BOOL CUpdateSystem::RunProgramAndWait(const CString& commandLine)
{
    // The :: is needed: without it the call would find this method again and recurse without end.
    return ::RunProgramAndWait(commandLine);
}

BOOL CUpdateSystem::WriteRunOnce(const CString& name, const CString& command)
{
    CRegistry reg(NULL);
    return reg.Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", KEY_ALL_ACCESS) &&
           reg.Write(name, command);
}

BOOL CUpdateSystem::VerifySignature(const CString& path)
{
    int n = MultiByteToWideChar(CP_ACP, 0, path, -1, NULL, 0);
    if (n <= 0)
        return FALSE;
    // n counts the terminating null because the length was given as -1: "ab" needs 3.
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], n);

    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = wide.c_str();
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call keeps state that this second call releases; status already holds the
    // verdict, so its result is ignored.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status == ERROR_SUCCESS;
}

CUpdateSystem& CUpdateSystem::Default()
{
    static CUpdateSystem system;
    return system;
}
