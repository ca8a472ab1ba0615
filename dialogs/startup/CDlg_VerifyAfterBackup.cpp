/*
 * Puts a yes or no question whose answer is the DoModal result; the class itself adds only the F1
 * help.
 */
#include "CDlg_VerifyAfterBackup.h"

#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_VerifyAfterBackup, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDlg_VerifyAfterBackup::CDlg_VerifyAfterBackup(CWnd* pParent) : CDialog(IDD_VERIFY_AFTER_BACKUP, pParent) {}

BOOL CDlg_VerifyAfterBackup::OnHelpInfo(HELPINFO*)
{
    theGlobals.ShowHelp(CString());
    return TRUE;
}
