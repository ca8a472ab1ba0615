/*
 * Loads the resource DLL, makes it the source of all dialogs and strings, and runs the main
 * dialog.
 */
#include "CScriptCompilerApp.h"

#include <commctrl.h>

#include "CDefinitionFile.h"
#include "CScriptCompilerDlg.h"

namespace {

const char kResourceModule[] = "KScriptLang.dll";
const char kMissingResourceText[] =
    "Error missing Reource file KScriptStrings.dll\nPlease re-install the Application";

}  // namespace

CScriptCompilerApp theApp;

CScriptCompilerApp::CScriptCompilerApp() : m_hResourceModule(NULL)
{
}

BOOL CScriptCompilerApp::InitInstance()
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    Enable3dControls();
    QxRegisterProgramDefinitionClasses();

    m_hResourceModule = ::LoadLibraryA(kResourceModule);
    if (m_hResourceModule == NULL) {
        AfxMessageBox(kMissingResourceText, MB_OK);
        return FALSE;
    }
    // Must come before the dialog is constructed, since its constructor already loads an icon from
    // this handle.
    AfxSetResourceHandle(m_hResourceModule);

    CScriptCompilerDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = NULL;
    // FALSE keeps MFC from starting a message loop after the dialog has closed.
    return FALSE;
}

int CScriptCompilerApp::ExitInstance()
{
    if (m_hResourceModule != NULL) {
        // The handle goes back to the program's own module before the DLL is unloaded.
        AfxSetResourceHandle(m_hInstance);
        ::FreeLibrary(m_hResourceModule);
        m_hResourceModule = NULL;
    }
    return CWinApp::ExitInstance();
}
