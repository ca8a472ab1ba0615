/*
 * Shows one resource string in a box; the window must exist before SetMessage is called.
 */
#include "CDlg_PleaseWait.h"

#include "resource.h"

CDlg_PleaseWait::CDlg_PleaseWait(CWnd* pParent) : CDialog(IDD_PLEASE_WAIT, pParent) {}

void CDlg_PleaseWait::SetMessage(UINT nIDString)
{
    CString text;
    text.LoadString(nIDString);
    SetDlgItemText(IDC_PLEASE_WAIT_TEXT, text);
}
