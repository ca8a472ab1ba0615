/*
 * Counts the bytes of a running restore and posts progress, notices and texts to a window. The zip
 * library reports through OnProgress, other code through Step, and both end in AddProgress, where
 * a set stop event turns into a false return. Reset has to come before a new run, since it clears
 * the count and the stop event.
 */
#include "CProgressNotifier.h"

#include <afxwin.h>

namespace extractor {

CProgressNotifier::CProgressNotifier()
    : m_bRangeChanged(FALSE), m_nDone(0), m_nGrandTotal(0), m_pEngine(NULL), m_RunningEvent(FALSE),
      m_StopEvent(FALSE), m_hWnd(NULL), m_nProgressPending(0)
{
    m_iType = 0;
}

void CProgressNotifier::Reset(DWORD total)
{
    m_nGrandTotal = total;
    m_nDone = 0;
    m_iType = 0;
    m_bRangeChanged = TRUE;
    m_nProgressPending = 0;
    m_StopEvent.Reset();
}

void CProgressNotifier::SetRunning()
{
    m_RunningEvent.Set();
}

void CProgressNotifier::Finish(BYTE)
{
    m_RunningEvent.Reset();
    PostProgress();
    if (m_iType == 2 || m_iType == 4)
        m_iType = 1;
}

void CProgressNotifier::PostProgress()
{
    // The exchange sets the flag and tells whether it was already set, so a second message isn't
    // posted while one waits. A failed post clears it again, or no later progress would get
    // through.
    if (m_hWnd == NULL || ::InterlockedExchange(&m_nProgressPending, 1) != 0)
        return;
    if (!::PostMessageA(m_hWnd, WM_RESTORE_PROGRESS, reinterpret_cast<WPARAM>(this), 0))
        ::InterlockedExchange(&m_nProgressPending, 0);
}

void CProgressNotifier::PostNotify(UINT code, LPARAM value)
{
    if (m_hWnd != NULL)
        ::PostMessageA(m_hWnd, WM_RESTORE_NOTIFY, code, value);
}

void CProgressNotifier::PostText(UINT code, const CString& text)
{
    if (m_hWnd == NULL)
        return;
    CString* pText = new CString(text);
    // A posted text belongs to the receiver; only a failed post leaves it to be deleted here.
    if (!::PostMessageA(m_hWnd, WM_RESTORE_NOTIFY, code, reinterpret_cast<LPARAM>(pText)))
        delete pText;
}

BOOL CProgressNotifier::AddProgress(DWORD bytes)
{
    if (m_StopEvent.IsSet())
        return FALSE;
    // The type is tested as bits against 0x416: type 2 moves no bytes into the total, type 1 does.
    if ((m_iType & kUncountedKinds) == 0)
        m_nDone += bytes;
    PostProgress();
    return TRUE;
}

void CProgressNotifier::CallbackEnd()
{
    if (m_iType & kUncountedKinds)
        m_bRangeChanged = TRUE;
}

void CProgressNotifier::Step(DWORD bytes)
{
    m_uTotalSoFar += bytes;
    Callback(static_cast<int>(bytes));
}

bool CProgressNotifier::OnProgress(ULONGLONG nBytes)
{
    return Callback(static_cast<int>(nBytes));
}

}  // namespace extractor
