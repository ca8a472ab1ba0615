// A manual-reset, unnamed event whose waits keep the waiting thread's user
// interface alive: messages are pumped and idle processing runs while the
// thread sleeps in MsgWaitForMultipleObjects.
#pragma once
#include <windows.h>

#include <afx.h>
#include <afxmt.h>

class CEventEx : public CEvent
{
public:
    explicit CEventEx(BOOL bInitiallySet = FALSE);
    ~CEventEx() override;

    void Set();
    void Reset();
    // A wait of 0 ms would succeed. Read from a copy of the state that Set
    // and Reset keep with the handle: a look costs no trip to the system,
    // which matters to loops that ask for every piece of work. The copy is
    // read under the lock, so a thread that sees a new state (and may then
    // destroy the event) sees it only once Set or Reset is done with it.
    BOOL IsSet() const;

    // dwMilliseconds INFINITE ((DWORD)-1) waits without limit.
    BOOL WaitUntilSet(DWORD dwMilliseconds) { return WaitForState(TRUE, dwMilliseconds); }
    BOOL WaitUntilReset(DWORD dwMilliseconds) { return WaitForState(FALSE, dwMilliseconds); }
    // TRUE once IsSet() equals bSet and the Set or Reset that made it so has
    // returned, so the caller may destroy the event; FALSE on time-out or when
    // the thread's queue says quit (the quit message is posted again for the
    // caller's loop).
    BOOL WaitForState(BOOL bSet, DWORD dwMilliseconds);

private:
    // Signalled while the event is reset, so a wait for the reset state can
    // sleep too; both change together under the lock.
    HANDLE m_hResetEvent;
    mutable CCriticalSection m_lock;
    volatile LONG m_lSet;  // changed under the lock with the handles
};
