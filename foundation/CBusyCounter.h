// The process-wide count of running long operations. Cursor handlers keep
// the wait cursor while IsAppBusy() is TRUE.
#pragma once
#include <windows.h>

#include <afx.h>
#include <afxmt.h>

class CBusyCounter
{
public:
    CBusyCounter() : m_nCount(0) {}
    CBusyCounter(const CBusyCounter&) = delete;
    CBusyCounter& operator=(const CBusyCounter&) = delete;

    void Increment();
    void Decrement();
    BOOL IsBusy();

private:
    int m_nCount;
    CCriticalSection m_lock;
};

extern CBusyCounter g_BusyCounter;

BOOL IsAppBusy();
