// Per-thread state of the window layer (not for callers outside port/afx).
#pragma once
#include <windows.h>

#include <exception>
#include <map>
#include <utility>
#include <typeinfo>
#include <unordered_map>

#include "afxstr.h"

class CWnd;

struct AfxWndThreadState
{
    ~AfxWndThreadState();

    MSG lastSent = {};                 // the message being handled, for Default()
    CWnd* pWndInit = NULL;             // object the creation hook attaches
    HHOOK hHookCreate = NULL;
    HWND hLockoutNotifyWindow = NULL;  // UpdateData runs: its control notifications are ignored
    int nDispatchDepth = 0;            // window procedures on the stack
    HWND hPassDlg = NULL;              // DefDlgProc asked for default processing of
    UINT nPassMsg = 0;                 //   this message: the dialog procedure declines it
    std::unordered_map<HWND, CWnd*> temps;
    std::map<std::pair<HWND, UINT_PTR>, TIMERPROC> timers;  // the callers' procedures behind AfxTimerThunk
    int nTempLock = 0;
    int nWaitCursor = 0;
    HCURSOR hcurWaitRestore = NULL;
};

AfxWndThreadState& AfxGetWndThreadState();

// One object of type T per thread, made on the thread's first use and deleted
// as the thread ends, from a TLS callback of the module (OnThreadEnd). Not a
// thread_local object: this runtime frees a thread's thread_local storage
// before it runs their destructors, which then read freed memory. Nothing is
// deleted at process exit: the other threads are gone by then, perhaps
// halfway through the same maps.
template <class T>
class AfxThreadSlot
{
public:
    // NULL while the thread has not made it.
    T* Peek() const
    {
        DWORD dwError = ::GetLastError();  // TlsGetValue clears it
        T* p = static_cast<T*>(::TlsGetValue(m_dwIndex));
        ::SetLastError(dwError);
        return p;
    }

    T& Get()
    {
        T* p = Peek();
        if (p == NULL) {
            p = new T;
            ::TlsSetValue(m_dwIndex, p);
        }
        return *p;
    }

    void OnThreadEnd(DWORD dwReason)
    {
        if (dwReason != DLL_THREAD_DETACH)
            return;
        if (T* p = Peek()) {
            ::TlsSetValue(m_dwIndex, NULL);
            delete p;
        }
    }

private:
    DWORD m_dwIndex = ::TlsAlloc();
};

// Makes fn a TLS callback of the program or DLL that holds it: the system
// calls it as each thread starts and ends.
#define AFX_TLS_CALLBACK(name, fn) \
    static PIMAGE_TLS_CALLBACK name __attribute__((used, section(".CRT$XLB"))) = fn

// Attaches pWnd to the next window the calling thread creates.
void AfxHookWindowCreate(CWnd* pWnd);
void AfxUnhookWindowCreate();

// Reports the exception being handled, caught while hWnd handled the message
// (or lpszStage did, for it); the report names the window's class and the message.
void AfxReportMessageException(HWND hWnd, UINT message, LPCSTR lpszStage = NULL);

class CWinThread;
// The thread's PreTranslateMessage (and, with bWalkWindows, the windows'),
// stopping an exception there: the message is then dropped.
BOOL AfxPreTranslateGuarded(CWinThread* pThread, MSG* pMsg, BOOL bWalkWindows);

// A class's name without its namespaces, as the prompt seam and reports show it.
CString AfxTypeName(const std::type_info& type);

// One message of the thread's queue through PreTranslateMessage; FALSE on WM_QUIT.
BOOL AfxPumpMessageForModal(MSG& msg);

// Timer procedures given to CWnd::SetTimer run behind this one, which stops
// their exceptions (they cannot cross the system's frames).
void CALLBACK AfxTimerThunk(HWND hWnd, UINT message, UINT_PTR nIDEvent, DWORD dwTime);
void AfxForgetTimers(HWND hWnd);

// A caller's comparison that a control calls while it sorts. An exception
// stops at the callback's edge, the remaining pairs compare equal, and it is
// thrown again once the sort has returned.
struct AfxSortGuard
{
    typedef int(CALLBACK* Compare)(LPARAM, LPARAM, LPARAM);
    Compare pfnCompare;
    LPARAM lParamSort;
    std::exception_ptr error;

    static int CALLBACK Call(LPARAM lParam1, LPARAM lParam2, LPARAM lThis);
    void Rethrow()
    {
        if (error)
            std::rethrow_exception(error);
    }
};
