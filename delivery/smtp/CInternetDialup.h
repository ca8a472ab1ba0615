#pragma once
#include <windows.h>

// The dial-up functions of WinINet, bound at run time so that the program
// starts on a system without them.
class CInternetDialup
{
public:
    CInternetDialup();
    CInternetDialup(const CInternetDialup&) = delete;
    CInternetDialup& operator=(const CInternetDialup&) = delete;
    ~CInternetDialup();

    // TRUE when a connection exists or could be made; the reason in the last error otherwise.
    BOOL EnsureInternetConnection();
    BOOL HangUpAutodial();
    HMODULE GetModule() const { return m_hWinInet; }

private:
    using GetConnectedStateFn = BOOL(WINAPI*)(LPDWORD flags, DWORD reserved);
    using AutodialHangupFn = BOOL(WINAPI*)(DWORD reserved);
    using AttemptConnectFn = DWORD(WINAPI*)(DWORD reserved);

    HMODULE m_hWinInet = NULL;
    GetConnectedStateFn m_pfnGetConnectedState = NULL;
    AutodialHangupFn m_pfnAutodialHangup = NULL;
    AttemptConnectFn m_pfnAttemptConnect = NULL;
};

extern CInternetDialup theDialup;
