#include "CQXRProApp.h"

#include <objbase.h>

#include "CBackupManager.h"
#include "CBackupMonitorDlg.h"
#include "CDlg_Relay.h"
#include "CGlobals.h"
#include "CInstanceSection.h"
#include "CKException.h"
#include "CPlaceholderMainDlg.h"
#include "CTraceScope.h"
#include "CrashReportFilter.h"
#include "StartRoad.h"
#include "resource.h"

namespace {

const char kResourceModule[] = "QXRLang.dll";
// Literal: without the module there is no string table to take it from.
const char kMissingResourceText[] = "Error missing Reource file\nPlease re-install the Application";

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
        ::MessageBoxA(NULL, kMissingResourceText, m_pszAppName, MB_OK | MB_ICONERROR);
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
    LONG nCount = section.Increment();
    m_bCounted = TRUE;

    if (!LoadResourceModule())
        return FALSE;
    ::SetUnhandledExceptionFilter(CrashReportFilter);

    if (nCount > 1) {
        CDlg_Relay relay(nCount);
        if (relay.DoModal() != IDOK)
            return TRUE;  // no main window: the program ends at once
    }

    // Everything after the program path, whole; the shared buffer gets what fits.
    section.ClearCommandLine();
    if (__argc > 1) {
        m_strArguments = m_lpCmdLine;
        m_strArguments.Trim();
        section.SetCommandLine(m_strArguments);
    }

    if (!InitServices())
        return FALSE;

    if (!theGlobals.m_Registry.Initilize()) {
        AfxMessageBox(IDS_REGISTRY_INIT_FAILED, MB_OK | MB_ICONERROR);
        m_nExitCode = 0;
        return FALSE;
    }
    m_bStarted = TRUE;
    // Without a log file the program runs on without one.
    theGlobals.StartLog();
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProApp::InitInstance");
    if (theGlobals.m_Registry.RegExtension)
        theGlobals.m_Registry.RegisterFilesExtension();
    ::SetCurrentDirectoryA(theGlobals.m_Registry.m_strProgramFolder);
    theGlobals.LoadResources();

    StartChoice choice = ChooseStartRoad(m_strArguments, theGlobals.m_Registry.m_strProgramFile);
    if (choice.road == StartRoad::Restore)
        section.SetCommandLine(choice.path);

    m_nOldAutorun = theBackupManager.DisableCDAutorun();
    if (choice.road == StartRoad::MonitorScript || choice.road == StartRoad::MonitorSwitches)
        RunBackupMonitor();
    else
        RunMainDialog();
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

void CQXRProApp::RunMainDialog()
{
    try {
        CPlaceholderMainDlg dlg(GetInstanceSection().GetCommandLine());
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
    LONG nRemaining = 0;
    if (m_bCounted) {
        nRemaining = GetInstanceSection().Decrement();
        m_bCounted = FALSE;
    }
    // Every instance that ran cleans up after itself, whether or not another
    // one waits in the relay dialog: the waiting one loads the settings only
    // after this one has saved them. The work folders' common root goes only
    // with the last instance, as others may work below it.
    if (m_bStarted) {
        if (m_nOldAutorun > 0)
            theBackupManager.RestoreCDAutorun();
        if (nRemaining == 0)
            theBackupManager.m_ProjectDataManager.DeleteWorkFolder(TRUE);
        else
            theBackupManager.m_ProjectDataManager.DeleteWorkFolderKeepOthers();
        theGlobals.m_Registry.SaveRegistry();
        m_bStarted = FALSE;
    }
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
    // The main window's keyboard commands come with the main dialog; until
    // then every message takes the framework's way.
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
    return NULL;
}
