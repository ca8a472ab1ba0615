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
    return ::SendMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(code), value);
}

void CProgressNotifier::TellNotify(int code, LPARAM value)
{
    if (m_pWnd != NULL && m_pWnd->GetSafeHwnd() != NULL)
        ::SendNotifyMessageA(m_pWnd->GetSafeHwnd(), WM_ENGINE_NOTIFY, static_cast<WPARAM>(code), value);
}

void CProgressNotifier::NoteFile(int code, LPCSTR lpszPath)
{
    if (m_pWnd == NULL || m_pWnd->GetSafeHwnd() == NULL)
        return;
    CString& slot = m_strNotes[m_nNotes % kNoteSlots];
    slot = lpszPath != NULL ? lpszPath : "";
    const LPARAM text = reinterpret_cast<LPARAM>(slot.GetString());
    if (++m_nNotes % m_nNoteSyncEvery == 0)
        SendNotify(code, text);
    else
        TellNotify(code, text);
}

void CProgressNotifier::PostNotify(int code, LPARAM value)
{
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
}

int CProgressNotifier::Finish(int, BYTE code)
{
    m_evRunning.Reset();
    PostProgress(code);
    return (m_nActionKind == kAddTemp || m_nActionKind == kAddStored) ? kAdd : m_nActionKind;
}

BOOL CProgressNotifier::AddProgress(ULONGLONG ullBytes)
{
    if (m_evStop.IsSet())
        return FALSE;
    if (!(m_nActionKind & kSubActionMask))
        m_ullRunDone += ullBytes;
    // The window reads the figures when it repaints: a message per piece of
    // a file would cost the worker more than the repaints are worth.
    const DWORD now = ::GetTickCount();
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
    m_ullActionDone += ullBytes;
    return OnProgress(ullBytes);
}
