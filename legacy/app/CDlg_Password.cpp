/*
 * Asks for a password; the data exchange on OK copies the typed text into m_strPassword.
 */
#include "CDlg_Password.h"

#include "AppResource.h"

namespace extractor {

CDlg_Password::CDlg_Password(CWnd* pParent) : CDialog(IDD_X_PASSWORD, pParent) {}

void CDlg_Password::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_X_PASSWORD, m_strPassword);
}

}  // namespace extractor
