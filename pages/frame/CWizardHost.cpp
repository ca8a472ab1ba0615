/*
 * Finds the wizard through the calling thread's main window; dynamic_cast gives NULL for no window
 * or another class.
 */
#include "CWizardHost.h"

#include <afxwin.h>

CWizardHost* GetWizardHost()
{
    CWinThread* pThread = AfxGetThread();
    CWnd* pMain = pThread != NULL ? pThread->GetMainWnd() : NULL;
    return dynamic_cast<CWizardHost*>(pMain);
}

BOOL IsRestoreStubWizard()
{
    CWizardHost* pHost = GetWizardHost();
    return pHost != NULL && pHost->IsRestoreStub();
}
