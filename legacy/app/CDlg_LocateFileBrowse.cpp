#include "CDlg_LocateFileBrowse.h"

#include "AppResource.h"
#include "Globals.h"

namespace extractor {

CDlg_LocateFileBrowse::CDlg_LocateFileBrowse(CWnd* pParent) : CDialog(IDD_X_LOCATE_FILE, pParent) {}

BOOL CDlg_LocateFileBrowse::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_X_LOCATE_TEXT, m_strText);
    // The utility's shell tree is not built into this program yet.
    DebugPrintf("Failed to create Tree Control view\n");
    return TRUE;
}

void CDlg_LocateFileBrowse::OnOK()
{
    m_strPath.Empty();
    EndDialog(IDOK);
}

}  // namespace extractor
