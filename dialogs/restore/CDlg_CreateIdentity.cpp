/*
 * Takes a name for a new mail identity, checks it and has the identity manager create it. OnOK
 * does the whole job and closes the dialog only on success, leaving the new identity's id in
 * m_strId for the caller.
 */
#include "CDlg_CreateIdentity.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "resource.h"

namespace {

const char kHelpTopic[] = "help/Restore/My%20Profile/outlookexpress.htm";

}  // namespace

CDlg_CreateIdentity::CDlg_CreateIdentity(CWnd* pParent, CDataOEManager* pManager)
    : CDialog(IDD_CREATE_IDENTITY, pParent), m_pManager(pManager)
{
    // The manager is used but not owned; one passed in must outlive the dialog.
    if (m_pManager == NULL)
        m_pManager = &theBackupManager.m_DataOEManager;
}

BEGIN_MESSAGE_MAP(CDlg_CreateIdentity, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

void CDlg_CreateIdentity::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_IDENTITY_NAME, m_strName);
}

void CDlg_CreateIdentity::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    UINT refusal = 0;
    if (m_strName.IsEmpty())
        refusal = IDS_IDENTITY_NAME_EMPTY;
    else if (m_pManager->IdentityExists(m_strName))
        refusal = IDS_IDENTITY_NAME_EXISTS;
    if (refusal != 0) {
        // The dialog stays open with the typed name, so the user can correct it.
        AfxMessageBox(refusal, MB_OK);
        if (CWnd* pEdit = GetDlgItem(IDC_IDENTITY_NAME))
            pEdit->SetFocus();
        return;
    }
    // A negative result means failure; zero and above count as created.
    if (m_pManager->CreateIdentity(m_strName, m_strId) < 0) {
        AfxMessageBox(IDS_IDENTITY_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(IDOK);
}

BOOL CDlg_CreateIdentity::OnHelpInfo(HELPINFO*)
{
    theGlobals.ShowHelp(kHelpTopic);
    return TRUE;
}
