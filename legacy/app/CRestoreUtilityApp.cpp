/*
 * Takes the utility from start to exit around one modal dialog. InitInstance cuts the archive path
 * out of the command line, sets up the common controls and COM, checks the path and runs the main
 * window; ExitInstance undoes the COM set-up and deletes the work folder again. theStartupArchive
 * holds the raw argument first and the checked path later.
 */
#include "CRestoreUtilityApp.h"

#include <commctrl.h>
#include <objbase.h>

#include "AppPrompts.h"
#include "CProjectDataManager.h"
#include "CRestoreUtilityDlg.h"
#include "Globals.h"

namespace extractor {

char theStartupArchive[MAX_PATH] = "";

CString CommandLineTail(LPCSTR commandLine)
{
    if (commandLine == NULL)
        return CString();
    LPCSTR p = commandLine;
    while (*p == ' ' || *p == '\t')
        ++p;
    // A quoted program name may contain blanks, so it ends at the next quote: "C:\a b\x.exe"
    // "D:\y" yields "D:\y" with its quotes still on. An unclosed quote runs to the end and yields
    // "".
    if (*p == '"') {
        ++p;
        while (*p != 0 && *p != '"')
            ++p;
        if (*p == '"')
            ++p;
    } else {
        while (*p != 0 && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (strlen(p) >= MAX_PATH)
        return CString();
    return CString(p);
}

CString UsableArchivePath(CString path)
{
    path.Trim('"');
    if (path.IsEmpty())
        return path;
    const DWORD attributes = ::GetFileAttributesA(path);
    // A folder has valid attributes too, so it needs its own test.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return CString();
    return path;
}

CRestoreUtilityApp::CRestoreUtilityApp() {}

BOOL CRestoreUtilityApp::InitInstance()
{
    theStartupArchive[0] = 0;
    const CString tail = CommandLineTail(::GetCommandLineA());
    lstrcpynA(theStartupArchive, tail, MAX_PATH);

    Enable3dControls();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::CoInitialize(NULL);

    theProjectManager.DeleteWorkFolder();
    theGlobals.m_Registry.SetDefaults();
    if (theStartupArchive[0] != 0)
        lstrcpynA(theStartupArchive, UsableArchivePath(theStartupArchive), MAX_PATH);

    InstallUtilityPrompts();
    CRestoreUtilityDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // dlg is about to go out of scope; MFC would otherwise try to destroy the window through this
    // pointer.
    m_pMainWnd = NULL;
    // FALSE skips the application's message loop, as the modal dialog has already done all the
    // work; ExitInstance still runs.
    return FALSE;
}

int CRestoreUtilityApp::ExitInstance()
{
    ::CoUninitialize();
    theProjectManager.DeleteWorkFolder();
    return CWinApp::ExitInstance();
}

}  // namespace extractor
