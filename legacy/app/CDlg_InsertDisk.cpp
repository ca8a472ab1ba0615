/*
 * Shows the caller's prompt for a missing volume and returns a path in m_strPath.
 */
#include "CDlg_InsertDisk.h"

#include "AppResource.h"
#include "CDlg_LocateFileBrowse.h"

namespace extractor {

BEGIN_MESSAGE_MAP(CDlg_InsertDisk, CDialog)
    ON_BN_CLICKED(IDC_X_BROWSE, &CDlg_InsertDisk::OnBrowse)
END_MESSAGE_MAP()

CDlg_InsertDisk::CDlg_InsertDisk(CWnd* pParent) : CDialog(IDD_X_INSERT_DISK, pParent) {}

void CDlg_InsertDisk::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_X_PROMPT, m_strPrompt);
}

void CDlg_InsertDisk::OnBrowse()
{
    CDlg_LocateFileBrowse browse(this);
    browse.m_strText = m_strPrompt;
    if (browse.DoModal() != IDOK)
        return;
    // A confirmed browse closes this dialog too, with IDOK; a cancelled one leaves it open and
    // m_strPath unchanged.
    m_strPath = browse.m_strPath;
    EndDialog(IDOK);
}

}  // namespace extractor
