/*
 * Lists the backup manager's MSN users and answers with the index of the selected row.
 */
#include "CDlg_MsnUsers.h"

#include "AppResource.h"
#include "CBackupManager.h"

namespace extractor {

namespace {

const UINT kUsers = 1205;

}  // namespace

CDlg_MsnUsers::CDlg_MsnUsers(CWnd* pParent) : CDialog(IDD_X_MSN_USERS, pParent), m_nSelected(-1) {}

BOOL CDlg_MsnUsers::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CStringArray& users = theBackupManager.m_MSN.m_Users;
    for (INT_PTR i = 0; i < users.GetSize(); ++i)
        SendDlgItemMessage(kUsers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(users[i])));
    return TRUE;
}

void CDlg_MsnUsers::OnOK()
{
    // The row serves as an index into m_Users, which holds only while the list box keeps the order
    // of insertion. Without a selection LB_GETCURSEL gives LB_ERR, which is -1.
    m_nSelected = static_cast<int>(SendDlgItemMessage(kUsers, LB_GETCURSEL, 0, 0));
    EndDialog(IDOK);
}

}  // namespace extractor
