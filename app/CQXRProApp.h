// The application object of QXRST: one run of the program is one modal
// dialog, the main window or the Backup Monitor, chosen from the command
// line once at start-up. InitInstance does the whole run and returns FALSE;
// ExitInstance undoes what this instance set up.
#pragma once
#include <afxwin.h>

class CKPropertiesPages;

class CQXRProApp : public CWinApp
{
public:
    CQXRProApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnIdle(LONG lCount) override;

    // The argument text after the program path, whole (the shared buffer may
    // hold it cut short).
    const CString& GetArgumentText() const { return m_strArguments; }
    // The exit code of the process: set by the dialog that ran.
    void SetExitCode(int nCode) { m_nExitCode = nCode; }

    DWORD m_nOldAutorun;

protected:
    // Steps of InitInstance; FALSE ends the start-up.
    BOOL LoadResourceModule();
    BOOL InitServices();
    void RunMainDialog(const CString& restorePath);
    void RunBackupMonitor();

    CString m_strArguments;
    HINSTANCE m_hResourceModule;
    BOOL m_bCounted;      // the instance counter holds this process
    BOOL m_bStarted;      // settings loaded: the exit saves them
    BOOL m_bComStarted;
    BOOL m_bSocketsStarted;
    int m_nExitCode;      // -1: the base class's result
};

extern CQXRProApp theApp;

// The current thread's main window: the main dialog, or the Backup Monitor
// in an unattended run; NULL without a thread object.
CWnd* GetMainDlg();
// The main dialog's page host; NULL while no main dialog runs.
CKPropertiesPages* GetMainPages();
