/*
 * Hands the typed text back in m_strPassword once OK finds it non-empty; otherwise a message
 * appears, the focus returns to the edit and the dialog stays open.
 */
#include "CDlg_Password.h"

#include "resource.h"

CDlg_Password::CDlg_Password(CWnd* pParent) : CDialog(IDD_PASSWORD, pParent)
{
}

BEGIN_MESSAGE_MAP(CDlg_Password, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

void CDlg_Password::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD_EDIT, m_strPassword);
}

void CDlg_Password::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Blanks are a password like any other; only nothing at all is refused.
    if (m_strPassword.IsEmpty()) {
        AfxMessageBox(IDS_INVALID_PASSWORD, MB_OK);
        if (CWnd* pEdit = GetDlgItem(IDC_PASSWORD_EDIT))
            pEdit->SetFocus();
        return;
    }
    EndDialog(IDOK);
}

BOOL CDlg_Password::OnHelpInfo(HELPINFO*)
{
    // TRUE marks the help request as handled, so nothing opens.
    return TRUE;
}
