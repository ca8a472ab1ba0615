/*
 * Runs threads as objects, each with either a plain procedure or a message loop. AfxBeginThread
 * creates the object and StartThread its suspended thread; ThreadEntry then records the object in
 * t_pCurrentThread, runs it and finally lets it delete itself. Run alternates idle work with
 * PumpMessage until WM_QUIT arrives. With m_bAutoDelete set, the object can vanish as soon as its
 * thread runs, so a caller that needs it longer must clear that flag while the thread is still
 * suspended.
 */
#include "afxwin.h"
#include "afxwndstate.h"

#include <process.h>
#include <stdio.h>
#include <exception>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

// One pointer per thread, NULL where no object has been set. ThreadEntry fills it for threads
// started here and AfxSetThread for others, such as the main thread.
thread_local CWinThread* t_pCurrentThread = NULL;

// Exit code of a thread whose procedure let an exception out.
const UINT kEscapedExceptionExitCode = 0xFFFFFFFF;

// A procedure replaces the whole InitInstance and Run sequence. If InitInstance returns FALSE,
// ExitInstance still runs and supplies the exit code.
UINT RunThread(CWinThread* pThread)
{
    if (pThread->m_pfnThreadProc != NULL)
        return pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    if (!pThread->InitInstance())
        return static_cast<UINT>(pThread->ExitInstance());
    return static_cast<UINT>(pThread->Run());
}

unsigned __stdcall ThreadEntry(void* pv)
{
    CWinThread* pThread = static_cast<CWinThread*>(pv);
    t_pCurrentThread = pThread;
    // Set in advance, so it remains the exit code when RunThread throws.
    UINT nResult = kEscapedExceptionExitCode;
    // Nothing may unwind past the start of a thread.
    try {
        nResult = RunThread(pThread);
    } catch (...) {
        char where[64];
        snprintf(where, sizeof(where), "Thread %lu", static_cast<unsigned long>(::GetCurrentThreadId()));
        AfxReportCaughtException(where);
    }
    // Cleared first, so AfxGetThread cannot hand out an object that is being destroyed. After
    // Delete just the local result is used.
    t_pCurrentThread = NULL;
    pThread->Delete();
    return nResult;
}

CWinThread* StartThread(CWinThread* pThread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // Suspended first so the priority is in place before the thread runs.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        // No thread exists that could delete the object, so it is done here.
        pThread->Delete();
        return NULL;
    }
    pThread->SetThreadPriority(nPriority);
    // A caller that asked for a suspended thread must resume it itself. Otherwise the thread may
    // end, and its object be deleted, before the returned pointer is looked at.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

}  // namespace

CWinThread::CWinThread() : CWinThread(NULL, NULL)
{
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pMainWnd(NULL), m_pActiveWnd(NULL), m_bAutoDelete(TRUE), m_hThread(NULL), m_nThreadID(0),
      m_msgCur(), m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam), m_ptCursorLast{-1, -1},
      m_nMsgLast(0)
{
}

CWinThread::~CWinThread()
{
    if (m_hThread != NULL)
        ::CloseHandle(m_hThread);
    // Affects the calling thread's pointer alone; an object destroyed from another thread does not
    // clear its own thread's pointer.
    if (t_pCurrentThread == this)
        t_pCurrentThread = NULL;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    unsigned id = 0;
    // Created suspended in every case, so m_hThread and m_nThreadID are filled in before the new
    // thread can read them or delete the object.
    uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, &ThreadEntry, this,
                                 dwCreateFlags | CREATE_SUSPENDED, &id);
    if (h == 0)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_nThreadID = id;
    // Once resumed, an auto-deleting object may be gone: members are not
    // touched after this.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(reinterpret_cast<HANDLE>(h));
    return TRUE;
}

// The active window, when set, takes precedence over the main window.
CWnd* CWinThread::GetMainWnd()
{
    return m_pActiveWnd != NULL ? m_pActiveWnd : m_pMainWnd;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;  // no message loop unless a derived class asks for one
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);  // PostQuitMessage's code
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // While the queue is empty, OnIdle is called with 0, 1, 2 and so on until it returns
        // FALSE. PM_NOREMOVE leaves a waiting message for PumpMessage. An exception from OnIdle is
        // reported and ends this idle round, as bMore stays FALSE.
        while (bIdle && !::PeekMessageA(&m_msgCur, NULL, 0, 0, PM_NOREMOVE)) {
            BOOL bMore = FALSE;
            try {
                bMore = OnIdle(lIdleCount++);
            } catch (...) {
                AfxReportCaughtException(AfxTypeName(typeid(*this)) + ", OnIdle");
            }
            if (!bMore)
                bIdle = FALSE;
        }
        // With idle work finished and the queue empty, GetMessageA inside PumpMessage blocks here
        // until something arrives.
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                // The next idle round starts at 0 again, the count at which the base OnIdle does
                // its cleanup.
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, NULL, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    BOOL r = ::GetMessageA(&m_msgCur, NULL, 0, 0);
    // 0 means WM_QUIT. An error, -1, returns TRUE without dispatching, so the loop goes on.
    if (r == 0)
        return FALSE;
    // WM_KICKIDLE is taken from the queue but not dispatched.
    if (r != -1 && m_msgCur.message != WM_KICKIDLE && !AfxPreTranslateGuarded(this, &m_msgCur, FALSE)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // Temporary objects go once no handler below holds one: a handler that
    // waits and pumps (CEventEx) runs idle processing inside a dispatch.
    if (lCount <= 0 && AfxGetWndThreadState().nDispatchDepth == 0) {
        AfxLockTempMaps();
        AfxUnlockTempMaps(TRUE);
        AfxDeleteTempGdiObjects();
    }
    // FALSE for the counts Run passes, from 0 up, so the base class asks for one call per idle
    // round.
    return lCount < 0;
}

// Repeated mouse moves to the same point, paints and the caret's blink timer
// (WM_SYSTIMER) do not restart idle processing.
BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    const UINT kSysTimer = 0x0118;
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // Position and message must both match: a WM_NCMOUSEMOVE after a WM_MOUSEMOVE at the same
        // point still counts as new.
        if (m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y && pMsg->message == m_nMsgLast)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != kSysTimer;
}

// The object may be gone on return, so callers must not touch it afterwards.
void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags,
                       lpSecurityAttrs);
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    CObject* pObject = pThreadClass != NULL ? pThreadClass->CreateObject() : NULL;
    // A class not derived from CWinThread gives NULL here; its object is deleted and no thread
    // starts.
    CWinThread* pThread = dynamic_cast<CWinThread*>(pObject);
    if (pThread == NULL) {
        delete pObject;
        return NULL;
    }
    return StartThread(pThread, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    // _endthreadex does not return to ThreadEntry, so its last steps, clearing the pointer and
    // deleting the object, are done here. With bDelete FALSE the object stays, and its owner must
    // delete it.
    CWinThread* pThread = t_pCurrentThread;
    t_pCurrentThread = NULL;
    if (pThread != NULL && bDelete)
        pThread->Delete();
    _endthreadex(nExitCode);
}

CWinThread* AFXAPI AfxGetThread()
{
    return t_pCurrentThread;
}

void AFXAPI AfxSetThread(CWinThread* pThread)
{
    t_pCurrentThread = pThread;
}

// Serves threads without a CWinThread as well. They follow the same rules for WM_QUIT, errors and
// WM_KICKIDLE, but their messages get no pre-translation.
BOOL AFXAPI AfxPumpMessage()
{
    CWinThread* pThread = t_pCurrentThread;
    if (pThread != NULL)
        return pThread->PumpMessage();
    MSG msg;
    BOOL r = ::GetMessageA(&msg, NULL, 0, 0);
    if (r == 0)
        return FALSE;
    if (r != -1 && msg.message != WM_KICKIDLE) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}
