#include <windows.h>

#include "CEventEx.h"

#include <afxthread.h>

namespace {

// A wait for the reset state looks again at least this often, in case the
// handle itself was changed without going through Set and Reset.
const DWORD kResetRecheckMs = 100;

}  // namespace

CEventEx::CEventEx(BOOL bInitiallySet)
    : CEvent(bInitiallySet, TRUE, NULL, NULL), m_hResetEvent(::CreateEventA(NULL, TRUE, !bInitiallySet, NULL)),
      m_lSet(bInitiallySet ? 1 : 0)
{
}

CEventEx::~CEventEx()
{
    if (m_hResetEvent != NULL)
        ::CloseHandle(m_hResetEvent);
}

void CEventEx::Set()
{
    CSingleLock lock(&m_lock, TRUE);
    // The copy first: a waiter woken by a handle finds it already changed.
    ::InterlockedExchange(&m_lSet, 1);
    ::SetEvent(m_hObject);
    ::ResetEvent(m_hResetEvent);
}

void CEventEx::Reset()
{
    CSingleLock lock(&m_lock, TRUE);
    ::InterlockedExchange(&m_lSet, 0);
    ::ResetEvent(m_hObject);
    ::SetEvent(m_hResetEvent);
}

BOOL CEventEx::IsSet() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_lSet != 0;
}

BOOL CEventEx::WaitForState(BOOL bSet, DWORD dwMilliseconds)
{
    const bool bLimited = dwMilliseconds != INFINITE;
    const DWORD dwStart = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
            if (!AfxPumpMessage()) {
                ::PostQuitMessage(0);
                return FALSE;
            }
        }
        if (CWinThread* pThread = AfxGetThread()) {
            for (LONG lCount = 0; pThread->OnIdle(lCount); lCount++) {
            }
        }
        if (IsSet() == bSet)
            return TRUE;  // IsSet saw it under the lock: Set or Reset is done with the event

        DWORD dwWait = INFINITE;
        if (bLimited) {
            DWORD dwElapsed = ::GetTickCount() - dwStart;
            if (dwElapsed >= dwMilliseconds)
                return FALSE;
            dwWait = dwMilliseconds - dwElapsed;
        }
        // Sleep until the state may have changed or input arrives.
        HANDLE hWake = bSet ? m_hObject : m_hResetEvent;
        if (!bSet && dwWait > kResetRecheckMs)
            dwWait = kResetRecheckMs;
        ::MsgWaitForMultipleObjectsEx(1, &hWake, dwWait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}
