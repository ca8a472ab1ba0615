// CWinThread: a thread of the program, either a worker (a function and its
// parameter) or a user-interface thread with a message loop. The object owns
// the thread's handle; with m_bAutoDelete it deletes itself when the thread ends.
#pragma once
#include <windows.h>
#include "afx.h"

#ifndef AFX_CDECL
#define AFX_CDECL __cdecl
#endif

// Sent into the message loop to make it run OnIdle; never dispatched.
#define WM_KICKIDLE 0x036A

class CWnd;

typedef UINT(AFX_CDECL* AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    // The thread starts suspended inside, so the object is complete before it
    // runs; it is resumed here unless CREATE_SUSPENDED is asked for.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);

    operator HANDLE() const { return m_hThread; }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
    }

    virtual CWnd* GetMainWnd();  // m_pActiveWnd, else m_pMainWnd

    virtual BOOL InitInstance();
    virtual int ExitInstance();  // the thread's exit code
    virtual int Run();           // the message loop, until WM_QUIT
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();  // FALSE on WM_QUIT
    virtual BOOL OnIdle(LONG lCount);  // TRUE: more idle work wanted
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual void Delete();  // deletes the object when m_bAutoDelete

    CWnd* m_pMainWnd;
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;
    MSG m_msgCur;

    AFX_THREADPROC m_pfnThreadProc;  // NULL for a user-interface thread
    LPVOID m_pThreadParams;

protected:
    POINT m_ptCursorLast;
    UINT m_nMsgLast;
};

// Worker thread running pfnThreadProc(pParam).
CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);
// User-interface thread: an object of the class is created and its
// InitInstance, Run and ExitInstance run on the new thread.
CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);
// Ends the calling thread at once; objects on its stack are not destroyed.
[[noreturn]] void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// The calling thread's CWinThread, or NULL. The application object makes
// itself the main thread's with AfxSetThread when it is built.
CWinThread* AFXAPI AfxGetThread();
void AFXAPI AfxSetThread(CWinThread* pThread);

// One turn of the calling thread's message loop (its CWinThread's PumpMessage
// when it has one); FALSE on WM_QUIT.
BOOL AFXAPI AfxPumpMessage();
