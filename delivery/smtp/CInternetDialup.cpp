/*
 * Loads WinINet from the system directory and looks up three of its functions for a single global
 * object. The methods test the pointers they need and fail with ERROR_CALL_NOT_IMPLEMENTED when
 * the library or a function is absent.
 */
#include "CInternetDialup.h"

CInternetDialup theDialup;

CInternetDialup::CInternetDialup()
{
    // By full path: a bare name would search the program's folder first.
    char path[MAX_PATH];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    // The length n leaves out the terminating zero, while sizeof counts it. A directory too long
    // for the buffer returns the needed size, which fails this test too.
    if (n == 0 || n + sizeof("\\WININET.DLL") > MAX_PATH)
        return;
    lstrcatA(path, "\\WININET.DLL");
    m_hWinInet = LoadLibraryA(path);
    if (m_hWinInet == NULL)
        return;
    m_pfnGetConnectedState = reinterpret_cast<GetConnectedStateFn>(
        reinterpret_cast<void*>(GetProcAddress(m_hWinInet, "InternetGetConnectedState")));
    m_pfnAutodialHangup = reinterpret_cast<AutodialHangupFn>(
        reinterpret_cast<void*>(GetProcAddress(m_hWinInet, "InternetAutodialHangup")));
    m_pfnAttemptConnect = reinterpret_cast<AttemptConnectFn>(
        reinterpret_cast<void*>(GetProcAddress(m_hWinInet, "InternetAttemptConnect")));
}

// The function pointers are valid only while the module stays loaded.
CInternetDialup::~CInternetDialup()
{
    if (m_hWinInet != NULL)
        FreeLibrary(m_hWinInet);
}

BOOL CInternetDialup::EnsureInternetConnection()
{
    if (m_pfnGetConnectedState == NULL || m_pfnAttemptConnect == NULL) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    DWORD flags = 0;
    if (m_pfnGetConnectedState(&flags, 0))
        return TRUE;
    // The result is itself an error code, with 0 for success.
    DWORD result = m_pfnAttemptConnect(0);
    if (result == 0)
        return TRUE;
    SetLastError(result);
    return FALSE;
}

BOOL CInternetDialup::HangUpAutodial()
{
    if (m_pfnAutodialHangup == NULL) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    return m_pfnAutodialHangup(0);
}
