/*
 * Turns the steps of a running archive operation into window messages, choosing for each one
 * whether the worker waits for the receiver. NoteLatest and NoteLatestFile go through SendLatest,
 * which holds back at most one note and lets a newer one of the same code replace it. FlushLatest
 * empties that holder, and SendNotify, TellNotify and PostNotify call it first so that notes keep
 * their order. AddProgress adds up the bytes, and its FALSE carries a stop back to the caller.
 */
#include "CProgressNotifier.h"

#include <afxwin.h>

#include "EngineMessages.h"

CProgressNotifier::CProgressNotifier()
    : m_nActionKind(0),
      m_ullActionTotal(0),
      m_ullActionDone(0),
      m_bRangeChanged(0),
      m_ullRunDone(0),
      m_ullRunTotal(0),
      m_pOwner(NULL),
      m_pWnd(NULL),
      m_pHandleWnd(new CWnd)
{
}

CProgressNotifier::~CProgressNotifier()
{
    m_pHandleWnd->m_hWnd = NULL;  // the window is not ours to destroy
    delete m_pHandleWnd;
}

void CProgressNotifier::SetWindow(HWND hWnd)
{
    if (hWnd == NULL) {
        m_pWnd = NULL;
        return;
    }
    // Only windows of the calling thread are found here, so a dialog made by another thread goes
    // through m_pHandleWnd.
    CWnd* pOwn = CWnd::FromHandlePermanent(hWnd);
    if (pOwn == NULL) {
        m_pHandleWnd->m_hWnd = hWnd;
        pOwn = m_pHandleWnd;
    }
    m_pWnd = pOwn;
}

LRESULT CProgressNotifier::SendNotify(int code, LPARAM value)
{
    if (m_pWnd == NULL || m_pWnd->GetSafeHwnd() == NULL)
        return 0;
    FlushLatest();
    return ::SendMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(code), value);
}

void CProgressNotifier::TellNotify(int code, LPARAM value)
{
    FlushLatest();
    if (m_pWnd != NULL && m_pWnd->GetSafeHwnd() != NULL)
        ::SendNotifyMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(code), value);
}

void CProgressNotifier::NoteFile(int code, LPCSTR lpszPath)
{
    if (m_pWnd == NULL || m_pWnd->GetSafeHwnd() == NULL)
        return;
    // With the defaults the 32nd and 64th notes are waited for, so the 65th, which takes slot 0
    // again, comes after the window has read the first.
    CString& slot = m_strNotes[m_nNotes % kNoteSlots];
    slot = lpszPath != NULL ? lpszPath : "";
    const LPARAM text = reinterpret_cast<LPARAM>(slot.GetString());
    // Straight to the window: a held note of the other kind may stay held
    // across the per-file notes that come between.
    if (++m_nNotes % m_nNoteSyncEvery == 0)
        ::SendMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(code), text);
    else
        ::SendNotifyMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(code), text);
}

void CProgressNotifier::NoteLatest(int code, LPARAM value)
{
    SendLatest(code, value, FALSE, NULL);
}

void CProgressNotifier::NoteLatestFile(int code, LPCSTR lpszPath)
{
    SendLatest(code, 0, TRUE, lpszPath);
}

void CProgressNotifier::SendLatest(int code, LPARAM value, BOOL bPath, LPCSTR lpszPath)
{
    if (m_pWnd == NULL || m_pWnd->GetSafeHwnd() == NULL)
        return;
    // Only the newest of one kind may replace a held note.
    if (m_bLatestHeld && m_nHeldCode != code)
        FlushLatest();
    m_nHeldCode = code;
    m_lHeldValue = value;
    m_bHeldPath = bPath;
    m_strHeldPath = lpszPath != NULL ? lpszPath : "";
    m_bLatestHeld = TRUE;
    // Unsigned subtraction stays right when the tick count wraps. With 40 ms and no progress steps
    // between, notes at 0, 10, 25 and 41 ms send the first and the last; those at 10 and 25 are
    // replaced.
    if (m_bLatestFresh || ::GetTickCount() - m_dwLastLatest >= m_dwNoteInterval)
        FlushLatest();
}

void CProgressNotifier::FlushLatest()
{
    if (!m_bLatestHeld)
        return;
    // Cleared before sending, so that a nested call during a waited send does not give the same
    // note twice.
    m_bLatestHeld = FALSE;
    m_bLatestFresh = FALSE;
    m_dwLastLatest = ::GetTickCount();
    if (m_bHeldPath)
        NoteFile(m_nHeldCode, m_strHeldPath);
    else if (m_pWnd != NULL && m_pWnd->GetSafeHwnd() != NULL)
        ::SendNotifyMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(m_nHeldCode), m_lHeldValue);
}

void CProgressNotifier::PostNotify(int code, LPARAM value)
{
    FlushLatest();
    if (m_pWnd != NULL && m_pWnd->GetSafeHwnd() != NULL)
        ::PostMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(code), value);
}

void CProgressNotifier::PostProgress(BYTE code)
{
    if (m_pWnd != NULL && m_pWnd->GetSafeHwnd() != NULL)
        ::PostMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_PROGRESS, reinterpret_cast<WPARAM>(this), code);
}

void CProgressNotifier::Reset(ULONGLONG ullRunTotal)
{
    m_ullRunTotal = ullRunTotal;
    m_ullRunDone = 0;
    m_nActionKind = 0;
    m_bRangeChanged = 1;
    m_bLatestFresh = TRUE;
}

int CProgressNotifier::Finish(int, BYTE code)
{
    FlushLatest();
    // Reset before the message is posted, so the window finds the run ended when it handles the
    // code.
    m_evRunning.Reset();
    PostProgress(code);
    return (m_nActionKind == kAddTemp || m_nActionKind == kAddStored) ? kAdd : m_nActionKind;
}

BOOL CProgressNotifier::AddProgress(ULONGLONG ullBytes)
{
    if (m_evStop.IsSet())
        return FALSE;
    // Sub-actions still see a stop and still post progress; only their bytes stay out of the run's
    // count.
    if (!(m_nActionKind & kSubActionMask))
        m_ullRunDone += ullBytes;
    // The window reads the figures when it repaints: a message per piece of
    // a file would cost the worker more than the repaints are worth.
    const DWORD now = ::GetTickCount();
    if (m_bLatestHeld && now - m_dwLastLatest >= m_dwNoteInterval)
        FlushLatest();
    if (now - m_dwLastProgressPost >= kProgressInterval) {
        m_dwLastProgressPost = now;
        PostProgress(1);
    }
    return TRUE;
}

void CProgressNotifier::BeginAction(LPCSTR lpszFileInArchive, LPCSTR lpszExternalFile)
{
    m_strFileInArchive = lpszFileInArchive ? lpszFileInArchive : "";
    m_strExternalFile = lpszExternalFile ? lpszExternalFile : "";
    // The total is cleared as well, so SetActionTotal has to come after BeginAction.
    m_ullActionTotal = 0;
    m_ullActionDone = 0;
}

void CProgressNotifier::EndAction()
{
    // The receiver sets its range again for the next action.
    if (m_nActionKind & kSubActionMask)
        m_bRangeChanged = 1;
}

BOOL CProgressNotifier::AddActionBytes(ULONGLONG ullBytes)
{
    // Moves the action's own figure first; the overridable OnProgress then moves the run's and
    // gives FALSE on a stop.
    m_ullActionDone += ullBytes;
    return OnProgress(ullBytes);
}
