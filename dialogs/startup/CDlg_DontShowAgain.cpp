/*
 * Shows the caller's message with a warning icon and a check box. The caller sets m_strMessage and
 * m_bDontShow before DoModal and reads m_bDontShow afterwards; it changes only on OK.
 */
#include "CDlg_DontShowAgain.h"

#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_DontShowAgain, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDlg_DontShowAgain::CDlg_DontShowAgain(CWnd* pParent) : CDialog(IDD_DONT_SHOW_AGAIN, pParent), m_bDontShow(FALSE) {}

BOOL CDlg_DontShowAgain::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_DSA_MESSAGE, m_strMessage);
    // The icon is a shared system one and must not be destroyed.
    SendDlgItemMessage(IDC_DSA_ICON, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconA(NULL, IDI_WARNING)), 0);
    CheckDlgButton(IDC_DSA_CHECK, m_bDontShow ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDlg_DontShowAgain::OnOK()
{
    m_bDontShow = IsDlgButtonChecked(IDC_DSA_CHECK) == BST_CHECKED;
    CDialog::OnOK();
}

BOOL CDlg_DontShowAgain::OnHelpInfo(HELPINFO*)
{
    theGlobals.ShowHelp(CString());
    return TRUE;
}
