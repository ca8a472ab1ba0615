/*
 * Shows the original location and its drive, and collects a replacement folder in m_strAlternate.
 */
#include "CDlg_RestoreDestinationError.h"

#include "AppResource.h"
#include "Globals.h"

namespace extractor {

BEGIN_MESSAGE_MAP(CDlg_RestoreDestinationError, CDialog)
    ON_BN_CLICKED(IDC_X_DEST_CHOOSE, &CDlg_RestoreDestinationError::OnChoose)
END_MESSAGE_MAP()

CDlg_RestoreDestinationError::CDlg_RestoreDestinationError(CWnd* pParent) : CDialog(IDD_X_DESTINATION_ERROR, pParent) {}

BOOL CDlg_RestoreDestinationError::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_X_DEST_ORIGINAL, m_strOriginal);
    SetDlgItemText(IDC_X_DEST_DRIVE, m_strDrive);
    // The button stays disabled until OnChoose has a folder, so clicking OK can't answer without
    // one.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    return TRUE;
}

void CDlg_RestoreDestinationError::OnChoose()
{
    const CString folder = theGlobals.BrowseForFolder("");
    // An empty result means nothing was picked; an earlier choice and the state of OK remain.
    if (folder.IsEmpty())
        return;
    m_strAlternate = folder;
    SetDlgItemText(IDC_X_DEST_ALTERNATE, folder);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
}

}  // namespace extractor
