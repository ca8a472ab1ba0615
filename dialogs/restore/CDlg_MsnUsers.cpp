/*
 * Fills a list box from the handler's users when the dialog opens and turns the selection into an
 * index that the caller reads from m_nSelected after DoModal.
 */
#include "CDlg_MsnUsers.h"

#include "CBackupManager.h"
#include "resource.h"

CDlg_MsnUsers::CDlg_MsnUsers(CWnd* pParent, CDataMSN* pHandler)
    : CDialog(IDD_MSN_USERS, pParent), m_nSelected(-1), m_pHandler(pHandler)
{
    if (m_pHandler == NULL)
        m_pHandler = &theBackupManager.m_DataMSN;
}

BOOL CDlg_MsnUsers::OnInitDialog()
{
    CDialog::OnInitDialog();
    CListBox* pList = static_cast<CListBox*>(GetDlgItem(IDC_MSN_USER_LIST));
    // The list keeps the handler's order: the index is the handler's index.
    for (int i = 0; i < m_pHandler->GetUserCount(); ++i)
        pList->AddString(m_pHandler->GetUser(i));
    return TRUE;
}

void CDlg_MsnUsers::OnOK()
{
    CListBox* pList = static_cast<CListBox*>(GetDlgItem(IDC_MSN_USER_LIST));
    const int selected = pList->GetCurSel();
    // OK without a selection still ends with IDOK, so the caller must test for -1 before using the
    // index.
    m_nSelected = selected == LB_ERR ? -1 : selected;
    EndDialog(IDOK);
}
