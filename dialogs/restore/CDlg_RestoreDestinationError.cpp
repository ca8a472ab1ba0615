/*
 * Shows the path and drive that the caller put into the members before DoModal and lets the user
 * browse for a replacement folder, which also enables OK.
 */
#include "CDlg_RestoreDestinationError.h"

#include "CGlobals.h"
#include "resource.h"

CDlg_RestoreDestinationError::CDlg_RestoreDestinationError(CWnd* pParent)
    : CDialog(IDD_RESTORE_DESTINATION_ERROR, pParent)
{
}

BEGIN_MESSAGE_MAP(CDlg_RestoreDestinationError, CDialog)
    ON_BN_CLICKED(IDC_SELECT_NEW_LOCATION, &CDlg_RestoreDestinationError::OnSelectNewLocation)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

void CDlg_RestoreDestinationError::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEW_LOCATION, m_csNewLocation);
    DDX_Text(pDX, IDC_ORIGINAL_PATH, m_csOriginalPath);
    DDX_Text(pDX, IDC_ORIGINAL_DRIVE, m_csDrive);
}

BOOL CDlg_RestoreDestinationError::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A location preset by the caller counts as chosen, so OK starts enabled then.
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->EnableWindow(!m_csNewLocation.IsEmpty());
    return TRUE;
}

void CDlg_RestoreDestinationError::OnSelectNewLocation()
{
    CString folder = theGlobals.BrowseForFolder(CString());
    if (folder.IsEmpty())
        return;
    m_csNewLocation = folder;
    // CDialog::OnOK reads the controls back into the members, so the control must hold the folder
    // as well.
    SetDlgItemText(IDC_NEW_LOCATION, folder);
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->EnableWindow(TRUE);
}

BOOL CDlg_RestoreDestinationError::OnHelpInfo(HELPINFO*)
{
    return TRUE;
}
