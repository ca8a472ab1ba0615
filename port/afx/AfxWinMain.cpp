#include "afxwin.h"

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    AfxSetInstanceHandle(hInstance);
    CWinApp* pApp = AfxGetApp();
    CWinThread* pThread = AfxGetThread();
    if (pApp == NULL || pThread == NULL)
        return -1;  // the program has no application object
    pApp->SetCurrentHandles(hInstance, lpCmdLine, nCmdShow);
    if (!pApp->InitApplication())
        return -1;
    if (!pThread->InitInstance()) {
        // The usual end of a dialog program: InitInstance ran its dialog.
        if (pThread->m_pMainWnd != NULL && pThread->m_pMainWnd->m_hWnd != NULL)
            pThread->m_pMainWnd->DestroyWindow();
        return pThread->ExitInstance();
    }
    return pThread->Run();
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread != NULL ? pThread->GetMainWnd() : NULL;
}
