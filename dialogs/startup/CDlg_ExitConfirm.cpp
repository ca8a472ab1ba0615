/*
 * Confirms closing the program and keeps the check box in the registry settings on OK; Cancel
 * leaves the setting alone. ShowExitConfirmDlg reads the opposite of its name: nonzero means no
 * question.
 */
#include "CDlg_ExitConfirm.h"

#include "CGlobals.h"
#include "resource.h"

CDlg_ExitConfirm::CDlg_ExitConfirm(CWnd* pParent)
    : CDialog(IDD_EXIT_CONFIRM, pParent), m_bDontAsk(theGlobals.m_Registry.ShowExitConfirmDlg != 0)
{
}

BOOL CDlg_ExitConfirm::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_EXIT_DONT_ASK, m_bDontAsk ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDlg_ExitConfirm::OnOK()
{
    // 1 closes without asking next time.
    m_bDontAsk = IsDlgButtonChecked(IDC_EXIT_DONT_ASK) == BST_CHECKED;
    theGlobals.m_Registry.ShowExitConfirmDlg = m_bDontAsk ? 1 : 0;
    CDialog::OnOK();
}
