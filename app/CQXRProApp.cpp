#include "CQXRProApp.h"
#include "CDataApplicationObject.h"

#include <objbase.h>
#include <stdlib.h>

#include "CBackupManager.h"
#include "CBackupMonitorDlg.h"
#include "CDlg_Relay.h"
#include "CGlobals.h"
#include "CInstanceSection.h"
#include "CKException.h"
#include "CLogger.h"
#include "CQXRProDlg.h"
#include "CTraceScope.h"
#include "CrashReportFilter.h"
#include "StartRoad.h"
#include "resource.h"

namespace {

const char kResourceModule[] = "QXRLang.dll";
// Literal: without the module there is no string table to take it from.
const char kMissingResourceText[] = "Error missing Reource file\nPlease re-install the Application";
// Whole-program checks make the collection of the selection end with this
// result (a failed verification) through this variable.
const char kForcedCollectVariable[] = "QX_FORCE_COLLECT_RESULT";
// Whole-program checks shorten the mail server's reply time-out (ms) through
// this variable.
const char kMailTimeoutVariable[] = "QX_SMTP_TIMEOUT_MS";
// How long the exit waits for a worker that was told to stop.
const DWORD kWorkerEndMs = 60000;

// An unattended start shows no box before the Backup Monitor takes over
// (with prompts of its own): the text goes to the trace log (when there is
// one yet) and the box takes its cancel path. The dialogs of the start, the
// relay dialog (the queue of scheduled runs) and the monitor, are shown.
class CStartupPrompts : public CPromptHandler
{
public:
    int Prompt(const AFX_PROMPT& prompt) override
    {
        if (prompt.kind == AFX_PROMPT::dialog)
            return AFX_PROMPT_SHOW;
        if (theGlobals.m_pLogger != NULL && prompt.lpszText != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, prompt.lpszText);
        return AfxPromptCancelAnswer(prompt.nType);
    }
};

CStartupPrompts g_StartupPrompts;

BOOL IsUnattendedStart(const CString& arguments)
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    StartRoad road = ChooseStartRoad(arguments, path).road;
    return road == StartRoad::MonitorScript || road == StartRoad::MonitorSwitches;
}

// TRUE once neither the verification nor the engine's worker runs; each is
// told to stop first.
BOOL StopEngineWorkers()
{
    CBackupManager& engine = theBackupManager;
    if (engine.m_evVerifyRunning.IsSet())
        engine.m_evVerifyStop.Set();
    if (engine.m_Notifier.m_evRunning.IsSet())
        engine.m_Notifier.m_evStop.Set();
    const DWORD start = ::GetTickCount();
    while (engine.m_evVerifyRunning.IsSet() || engine.m_Notifier.m_evRunning.IsSet()) {
        if (::GetTickCount() - start > kWorkerEndMs)
            return FALSE;
        ::Sleep(20);
    }
    return TRUE;
}

}  // namespace

CQXRProApp::CQXRProApp()
    : m_nOldAutorun(0),
      m_hResourceModule(NULL),
      m_bCounted(FALSE),
      m_bStarted(FALSE),
      m_bComStarted(FALSE),
      m_bSocketsStarted(FALSE),
      m_nExitCode(-1)
{
}

BOOL CQXRProApp::LoadResourceModule()
{
    m_hResourceModule = ::LoadLibraryA(kResourceModule);
    if (m_hResourceModule == NULL) {
        AfxMessageBox(kMissingResourceText, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    AfxSetResourceHandle(m_hResourceModule);
    return TRUE;
}

BOOL CQXRProApp::InitServices()
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    m_bComStarted = SUCCEEDED(::CoInitialize(NULL));
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return FALSE;
    m_bSocketsStarted = TRUE;
    return TRUE;
}

BOOL CQXRProApp::InitInstance()
{
    CInstanceSection& section = GetInstanceSection();
    section.Increment();
    m_bCounted = TRUE;
    // Every end before the dialog ran is a run that did not happen.
    m_nExitCode = 1;

    if (__argc > 1) {
        m_strArguments = m_lpCmdLine;
        m_strArguments.Trim();
    }
    if (IsUnattendedStart(m_strArguments))
        AfxSetPromptHandler(&g_StartupPrompts);

    if (!LoadResourceModule())
        return FALSE;
    ::SetUnhandledExceptionFilter(CrashReportFilter);

    // Queue behind the instance of this session that runs, if any.
    if (!section.TryTakeRunLock()) {
        CDlg_Relay relay;
        if (relay.DoModal() != IDOK)
            return TRUE;  // no main window: the program ends at once
    }

    // Everything after the program path, whole; the shared buffer gets what fits.
    section.ClearCommandLine();
    if (!m_strArguments.IsEmpty())
        section.SetCommandLine(m_strArguments);

    if (!InitServices())
        return FALSE;

    if (!theGlobals.m_Registry.Initilize()) {
        AfxMessageBox(IDS_REGISTRY_INIT_FAILED, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    m_bStarted = TRUE;
    // Without a log file the program runs on without one.
    theGlobals.StartLog();
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProApp::InitInstance");
    char forced[16] = "";
    DWORD nForced = ::GetEnvironmentVariableA(kForcedCollectVariable, forced, sizeof(forced));
    if (nForced > 0 && nForced < sizeof(forced)) {
        const int result = atoi(forced);
        theBackupManager.m_fnCollectSelection = [result] { return result; };
    }
    char timeout[16] = "";
    DWORD nTimeout = ::GetEnvironmentVariableA(kMailTimeoutVariable, timeout, sizeof(timeout));
    if (nTimeout > 0 && nTimeout < sizeof(timeout) && atoi(timeout) > 0)
        theBackupManager.m_dwMailTimeoutMs = static_cast<DWORD>(atoi(timeout));
    if (theGlobals.m_Registry.RegExtension)
        theGlobals.m_Registry.RegisterFilesExtension();
    ::SetCurrentDirectoryA(theGlobals.m_Registry.m_strProgramFolder);
    theGlobals.LoadResources();
    // Program lists read from archives and from restored.dat hold program
    // objects, not bare records.
    CDataApplicationObject::UseForLoadedDefinitions();
    if (m_strArguments.IsEmpty())
        theBackupManager.QXR4_CheckForImportData();

    StartChoice choice = ChooseStartRoad(m_strArguments, theGlobals.m_Registry.m_strProgramFile);
    if (choice.road == StartRoad::Restore)
        section.SetCommandLine(choice.path);

    m_nOldAutorun = theBackupManager.DisableCDAutorun();
    if (choice.road == StartRoad::MonitorScript || choice.road == StartRoad::MonitorSwitches) {
        RunBackupMonitor();
    } else {
        m_nExitCode = 0;
        RunMainDialog(choice.road == StartRoad::Restore ? choice.path : CString());
    }
    return FALSE;
}

void CQXRProApp::RunBackupMonitor()
{
    CBackupMonitorDlg dlg;
    dlg.m_strCommandText = m_strArguments;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = NULL;
    m_nExitCode = dlg.GetExitCode();
}

void CQXRProApp::RunMainDialog(const CString& restorePath)
{
    try {
        CQXRProDlg dlg(restorePath);
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = NULL;
    } catch (CKException* e) {
        m_pMainWnd = NULL;
        e->ReportError();
        e->Delete();
    }
    GetInstanceSection().SetMainWnd(NULL);
}

int CQXRProApp::ExitInstance()
{
    if (m_bCounted) {
        GetInstanceSection().Decrement();
        m_bCounted = FALSE;
    }
    // Every instance that ran cleans up after itself, whether or not another
    // one waits in the relay dialog: the waiting one loads the settings only
    // after this one has saved them (it gets the run lock below). The work
    // folders' common root goes only when empty, as others may work below it.
    if (m_bStarted) {
        if (m_nOldAutorun > 0)
            theBackupManager.RestoreCDAutorun();
        // A worker still writing keeps its work folder.
        if (StopEngineWorkers())
            theBackupManager.m_ProjectDataManager.DeleteWorkFolder(TRUE);
        else if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "A worker did not stop: the work folder is kept");
        theGlobals.m_Registry.SaveRegistry();
        m_bStarted = FALSE;
    }
    GetInstanceSection().ReleaseRunLock();
    if (AfxGetPromptHandler() == &g_StartupPrompts)
        AfxSetPromptHandler(NULL);
    if (m_bComStarted) {
        ::CoUninitialize();
        m_bComStarted = FALSE;
    }
    if (m_bSocketsStarted) {
        ::WSACleanup();
        m_bSocketsStarted = FALSE;
    }
    int nBase = CWinApp::ExitInstance();
    return m_nExitCode >= 0 ? m_nExitCode : nBase;
}

BOOL CQXRProApp::PreTranslateMessage(MSG* pMsg)
{
    // The main window's keyboard commands, while no modal dialog of the
    // program is in front of it.
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
        CQXRProDlg* pMain = dynamic_cast<CQXRProDlg*>(m_pMainWnd);
        if (pMain != NULL && pMain->GetSafeHwnd() != NULL) {
            CWnd* pTop = pMain->GetTopLevelParent();
            if ((pTop == NULL || pTop->IsWindowEnabled()) && pMain->HandleAccelerator((UINT)pMsg->wParam))
                return TRUE;
        }
    }
    return CWinApp::PreTranslateMessage(pMsg);
}

BOOL CQXRProApp::OnIdle(LONG lCount)
{
    return CWinApp::OnIdle(lCount);
}

CWnd* GetMainDlg()
{
    CWinThread* pThread = AfxGetThread();
    return pThread != NULL ? pThread->GetMainWnd() : NULL;
}

CKPropertiesPages* GetMainPages()
{
    CQXRProDlg* pMain = dynamic_cast<CQXRProDlg*>(GetMainDlg());
    return pMain != NULL && pMain->GetSafeHwnd() != NULL ? &pMain->m_Pages : NULL;
}
