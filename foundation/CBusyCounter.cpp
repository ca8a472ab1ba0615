/*
 * Counts running operations under one lock; each Increment needs its own Decrement before IsBusy
 * can turn FALSE again.
 */
#include <windows.h>

#include "CBusyCounter.h"

CBusyCounter g_BusyCounter;

void CBusyCounter::Increment()
{
    CSingleLock lock(&m_lock, TRUE);
    m_nCount++;
}

void CBusyCounter::Decrement()
{
    CSingleLock lock(&m_lock, TRUE);
    m_nCount--;
}

BOOL CBusyCounter::IsBusy()
{
    CSingleLock lock(&m_lock, TRUE);
    return m_nCount > 0;
}

BOOL IsAppBusy()
{
    return g_BusyCounter.IsBusy();
}
