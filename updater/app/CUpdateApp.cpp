/*
 * Fills the colour table, which the progress page reads when it is set up, then runs the dialog
 * and ends with it.
 */
#include "CUpdateApp.h"

#include "CUpdateColors.h"
#include "CUpdateDlg.h"

CUpdateApp theApp;

BOOL CUpdateApp::InitInstance()
{
    Enable3dControls();
    theUpdateColors.Fill();
    CUpdateDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // dlg is a local, so the pointer must not outlive it.
    m_pMainWnd = NULL;
    return FALSE;  // no message loop after the dialog
}

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
