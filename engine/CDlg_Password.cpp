/*
 * Carries the typed password between the edit box and m_strPassword by dialog data exchange.
 */
#include "CDlg_Password.h"

#include "resource.h"

CDlg_Password::CDlg_Password(CWnd* pParent) : CDialog(IDD_PASSWORD, pParent)
{
}

void CDlg_Password::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD_EDIT, m_strPassword);
}
