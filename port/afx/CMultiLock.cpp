/*
 * Waits on several sync objects at once and remembers in m_bLockedArray which ones it holds, so
 * that Unlock releases just those. The handles are copied once at construction, so the objects
 * must outlive the lock.
 */
#include "afxmt.h"

#include <algorithm>

CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock)
    : m_ppObjectArray(ppObjects, ppObjects + dwCount), m_pHandleArray(dwCount), m_bLockedArray(dwCount, FALSE),
      m_dwCount(dwCount)
{
    for (DWORD i = 0; i < dwCount; ++i)
        m_pHandleArray[i] = ppObjects[i]->m_hObject;
    if (bInitialLock)
        Lock();
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD dwWakeMask)
{
    DWORD r = dwWakeMask == 0
                  ? ::WaitForMultipleObjects(m_dwCount, m_pHandleArray.data(), bWaitForAll, dwTimeOut)
                  : ::MsgWaitForMultipleObjects(m_dwCount, m_pHandleArray.data(), bWaitForAll, dwTimeOut,
                                                dwWakeMask);
    // A timeout, a failure or, with a wake mask, a waiting message falls outside both ranges and
    // marks nothing as held. An abandoned mutex does count as held.
    DWORD first = MAXDWORD;
    if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + m_dwCount)
        first = r - WAIT_OBJECT_0;
    else if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + m_dwCount)
        first = r - WAIT_ABANDONED_0;
    if (first != MAXDWORD) {
        if (bWaitForAll)
            std::fill(m_bLockedArray.begin(), m_bLockedArray.end(), TRUE);
        else
            m_bLockedArray[first] = TRUE;
    }
    return r;
}

BOOL CMultiLock::Unlock()
{
    for (DWORD i = 0; i < m_dwCount; ++i) {
        // A failed release leaves the mark set, so a later Unlock tries it again.
        if (m_bLockedArray[i])
            m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
    }
    return TRUE;
}

BOOL CMultiLock::Unlock(LONG lCount, LPLONG lPrevCount)
{
    BOOL bGotOne = FALSE;
    for (DWORD i = 0; i < m_dwCount; ++i) {
        // Release counts have a meaning for semaphores, so other held objects are passed over.
        if (m_bLockedArray[i] && dynamic_cast<CSemaphore*>(m_ppObjectArray[i]) != NULL) {
            bGotOne = TRUE;
            m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock(lCount, lPrevCount);
        }
    }
    return bGotOne;
}
