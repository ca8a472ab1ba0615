// Per-thread state of the window layer (not for callers outside port/afx).
#pragma once
#include <windows.h>

#include <unordered_map>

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
    int nTempLock = 0;
    int nWaitCursor = 0;
    HCURSOR hcurWaitRestore = NULL;
};

AfxWndThreadState& AfxGetWndThreadState();

// Attaches pWnd to the next window the calling thread creates.
void AfxHookWindowCreate(CWnd* pWnd);
void AfxUnhookWindowCreate();

// Reports an exception caught at a window or dialog procedure's edge.
void AfxReportWndProcException(LPCSTR lpszWhat, const MSG& msg);

// One message of the thread's queue through PreTranslateMessage; FALSE on WM_QUIT.
BOOL AfxPumpMessageForModal(MSG& msg);
