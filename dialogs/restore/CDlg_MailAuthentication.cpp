/*
 * Edits the mail server login: a method, a user name and a password. The constructor copies them
 * from theGlobals.m_Registry, UpdateControls enables the login fields to suit the method, and OnOK
 * checks them and writes them back. They are stored as soon as OK succeeds, whatever the window
 * that opened the dialog does later.
 */
#include "CDlg_MailAuthentication.h"

#include "CGlobals.h"
#include "resource.h"

namespace {

// In the order of the setting's values.
const char* const kMethods[] = {"None", "LOGIN", "CRAM-MD5", "PLAIN"};
const int kMethodCount = sizeof(kMethods) / sizeof(kMethods[0]);

// Covers the entries of kMethods after "None". A fifth method would have index 4 and needs this
// range widened.
BOOL NeedsLogin(int type)
{
    return type >= 1 && type <= 3;
}

}  // namespace

CDlg_MailAuthentication::CDlg_MailAuthentication(CWnd* pParent)
    : CDialog(IDD_MAIL_AUTHENTICATION, pParent), m_nType(0)
{
    const CMRegistryData& settings = theGlobals.m_Registry;
    // A stored value outside the table, such as -1 or 4, falls back to 0, "None".
    m_nType = settings.SmtpAuthType >= 0 && settings.SmtpAuthType < kMethodCount ? settings.SmtpAuthType : 0;
    m_strUser = settings.SmtpAuthName;
    m_strPassword = settings.SmtpAuthPass;
}

BEGIN_MESSAGE_MAP(CDlg_MailAuthentication, CDialog)
    ON_CBN_SELCHANGE(IDC_MA_TYPE, &CDlg_MailAuthentication::OnTypeChanged)
END_MESSAGE_MAP()

void CDlg_MailAuthentication::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_MA_TYPE, m_nType);
    DDX_Text(pDX, IDC_MA_USER, m_strUser);
    DDX_Text(pDX, IDC_MA_PASSWORD, m_strPassword);
}

BOOL CDlg_MailAuthentication::OnInitDialog()
{
    // The list is filled before the base call, whose data exchange selects entry m_nType; an empty
    // list would have nothing to select. The combo box must not sort, as its index is the stored
    // value.
    CComboBox* pType = static_cast<CComboBox*>(GetDlgItem(IDC_MA_TYPE));
    for (const char* method : kMethods)
        pType->AddString(method);
    CDialog::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CDlg_MailAuthentication::UpdateControls()
{
    // Reads the method just chosen into m_nType before it is tested.
    UpdateData(TRUE);
    const BOOL login = NeedsLogin(m_nType);
    for (UINT id : {IDC_MA_USER, IDC_MA_PASSWORD, IDC_MA_USER_LABEL, IDC_MA_PASSWORD_LABEL})
        GetDlgItem(id)->EnableWindow(login);
}

void CDlg_MailAuthentication::OnTypeChanged()
{
    UpdateControls();
}

void CDlg_MailAuthentication::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // With "None" the name and password may be empty, and are still saved as they stand.
    if (NeedsLogin(m_nType)) {
        if (m_strUser.IsEmpty()) {
            AfxMessageBox(IDS_ENTER_USERNAME, MB_OK);
            GetDlgItem(IDC_MA_USER)->SetFocus();
            return;
        }
        if (m_strPassword.IsEmpty()) {
            AfxMessageBox(IDS_ENTER_PASSWORD, MB_OK);
            GetDlgItem(IDC_MA_PASSWORD)->SetFocus();
            return;
        }
    }
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.SmtpAuthType = m_nType;
    settings.SmtpAuthName = m_strUser;
    settings.SmtpAuthPass = m_strPassword;
    EndDialog(IDOK);
}
