/*
 * Sets up the application object as the main thread's CWinThread and supplies its names, command
 * line and resources. The constructor registers the object; SetCurrentHandles must follow before
 * the instance handle, command line and default names can be used. Many m_psz members point into
 * the matching CString members, so changing such a string means setting its pointer again. Running
 * and idle work are left to CWinThread.
 */
#include "afxwin.h"

#include <stdlib.h>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

const UINT kIdsAppTitle = 0xE000;  // the application's title in its resources

}  // namespace

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_pszAppName(NULL),
      m_hInstance(NULL),
      m_lpCmdLine(NULL),
      m_nCmdShow(SW_SHOWNORMAL),
      m_pszExeName(NULL),
      m_pszHelpFilePath(NULL),
      m_pszProfileName(NULL),
      m_pszRegistryKey(NULL)
{
    if (lpszAppName != NULL) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    // The application object is the main thread's thread object.
    m_hThread = ::GetCurrentThread();
    m_nThreadID = ::GetCurrentThreadId();
    // CWinThread::Delete would otherwise call delete on the application object.
    m_bAutoDelete = FALSE;
    AfxSetApp(this);
    AfxSetThread(this);
}

CWinApp::~CWinApp()
{
    // The base destructor runs next and closes any handle that is not NULL.
    m_hThread = NULL;  // a pseudo handle: nothing to close
    if (AfxGetApp() == this)
        AfxSetApp(NULL);
    if (AfxGetThread() == this)
        AfxSetThread(NULL);
}

void CWinApp::SetCurrentHandles(HINSTANCE hInstance, LPSTR lpCmdLine, int nCmdShow)
{
    m_hInstance = hInstance;
    m_strCmdLine = lpCmdLine != NULL ? lpCmdLine : "";
    // Points into m_strCmdLine and holds until that string changes.
    m_lpCmdLine = const_cast<LPSTR>(static_cast<LPCSTR>(m_strCmdLine));
    m_nCmdShow = nCmdShow;

    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(hInstance, path, MAX_PATH);
    CString name(path);
    // Without a backslash ReverseFind gives -1 and Mid(0) keeps the whole name.
    // C:\Tools\Editor.exe becomes Editor.exe, then Editor below.
    name = name.Mid(name.ReverseFind('\\') + 1);
    int dot = name.ReverseFind('.');
    // A dot in first place does not start an extension, so such a name stays whole.
    m_strExeName = dot > 0 ? name.Left(dot) : name;
    m_pszExeName = m_strExeName;

    // The name given to the constructor wins, then the resource title, then the program's file
    // name.
    if (m_pszAppName == NULL) {
        if (!m_strAppName.LoadString(kIdsAppTitle) || m_strAppName.IsEmpty())
            m_strAppName = m_strExeName;
        m_pszAppName = m_strAppName;
    }
    AfxSetAppName(m_pszAppName);

    if (m_pszHelpFilePath == NULL) {
        CString help(path);
        int ext = help.ReverseFind('.');
        // A dot counts only after the last backslash: C:\v1.2\Editor keeps its folder and gives
        // C:\v1.2\Editor.HLP.
        if (ext > help.ReverseFind('\\'))
            help = help.Left(ext);
        m_strHelpFilePath = help + ".HLP";
        m_pszHelpFilePath = m_strHelpFilePath;
    }
    // A profile name that is already set, for instance by SetRegistryKey, is kept.
    if (m_pszProfileName == NULL) {
        m_strProfileName = m_strExeName + ".INI";
        m_pszProfileName = m_strProfileName;
    }
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return CWinThread::ExitInstance();
}

int CWinApp::Run()
{
    // The loop in CWinThread::Run finds the quit message and returns through ExitInstance.
    if (m_pMainWnd == NULL)
        ::PostQuitMessage(0);  // nothing to run: the program ends
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    if (CWinThread::PreTranslateMessage(pMsg))
        return TRUE;
    CWnd* pMainWnd = GetMainWnd();
    // No member call through a null pointer: the compiler would drop the
    // NULL checks below (a dialog can run before there is a main window).
    if (CWnd::WalkPreTranslateTree(pMainWnd != NULL ? pMainWnd->m_hWnd : NULL, pMsg))
        return TRUE;
    // A modeless window outside the main window's family still gets the main
    // window's keyboard handling.
    if (pMainWnd != NULL && pMainWnd->m_hWnd != NULL) {
        CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
        if (pWnd != NULL && pWnd->GetTopLevelParent() != pMainWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // Starts at 1, as __argv[0] is the program. For "/p a.txt", ParseParam gets "p" as a flag and
    // then "a.txt" as the last, plain parameter.
    for (int i = 1; i < __argc; i++) {
        const char* pszParam = __argv[i];
        BOOL bFlag = FALSE;
        BOOL bLast = (i + 1 == __argc);
        if (pszParam[0] == '-' || pszParam[0] == '/') {
            bFlag = TRUE;
            // One prefix character is removed, so "--x" arrives as the flag "-x".
            ++pszParam;
        }
        rCmdInfo.ParseParam(pszParam, bFlag, bLast);
    }
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return LoadIcon(MAKEINTRESOURCEA(nIDResource));
}

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const
{
    // Icons are looked up by their group resource, from which LoadIconA picks a fitting image.
    return ::LoadIconA(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}

HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const
{
    return ::LoadIconA(NULL, lpszIconName);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    LPCSTR name = MAKEINTRESOURCEA(nIDResource);
    return ::LoadCursorA(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const
{
    return ::LoadCursorA(NULL, lpszCursorName);
}
