/*
 * Edits the mail settings in page members, which ApplySettings copies into theGlobals.m_Registry
 * after its checks pass. ValidateFields serves the enable box, the test button and ApplySettings:
 * it reads the controls, fills in defaults and hands a missing value to Refuse. The test mail is
 * sent from the members, so unsaved texts take effect. The login dialog runs on its own and its
 * result isn't used here.
 */
#include "CKPage_PrefEmail.h"

#include "CBackupManager.h"
#include "CDlg_MailAuthentication.h"
#include "CGlobals.h"
#include "CWaitCursorScope.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_PrefEmail, CKPage_PrefBase)
    ON_BN_CLICKED(IDC_PREF_SMTP_ENABLE, &CKPage_PrefEmail::OnEnable)
    ON_BN_CLICKED(IDC_PREF_SMTP_TEST, &CKPage_PrefEmail::OnTest)
    ON_BN_CLICKED(IDC_PREF_SMTP_AUTH, &CKPage_PrefEmail::OnAuthentication)
END_MESSAGE_MAP()

CKPage_PrefEmail::CKPage_PrefEmail(CWnd* pParent) : CKPage_PrefBase(IDD_PREF_EMAIL, IDS_PREF_EMAIL, pParent)
{
    LoadFromSettings();
}

void CKPage_PrefEmail::LoadFromSettings()
{
    const CMRegistryData& reg = theGlobals.m_Registry;
    m_bEnable = reg.SMTPEnable;
    m_strServer = reg.SMTPServer;
    m_nPort = reg.SMTPPort;
    m_strFrom = reg.SMTPFrom;
    m_strTo = reg.SMTPTo;
    m_strSubject = reg.SMTPSubject;
    m_bAttach = reg.SMTPAttach;
}

void CKPage_PrefEmail::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PREF_SMTP_ENABLE, m_bEnable);
    DDX_Text(pDX, IDC_PREF_SMTP_SERVER, m_strServer);
    DDX_Text(pDX, IDC_PREF_SMTP_FROM, m_strFrom);
    DDX_Text(pDX, IDC_PREF_SMTP_TO, m_strTo);
    DDX_Text(pDX, IDC_PREF_SMTP_SUBJECT, m_strSubject);
    DDX_Check(pDX, IDC_PREF_SMTP_ATTACH, m_bAttach);
    // Text that isn't a number makes the exchange fail, and UpdateData(TRUE) then gives FALSE.
    DDX_Text(pDX, IDC_PREF_SMTP_PORT, m_nPort);
}

BOOL CKPage_PrefEmail::OnInitDialog()
{
    CKPage_PrefBase::OnInitDialog();
    for (int id : {IDC_PREF_SMTP_SERVER, IDC_PREF_SMTP_FROM, IDC_PREF_SMTP_TO, IDC_PREF_SMTP_SUBJECT})
        LimitText(id);
    // The default texts go into the members and controls only; the settings keep their empty
    // strings until ApplySettings.
    if (m_strFrom.IsEmpty())
        m_strFrom.LoadString(IDS_PREF_DEFAULT_SENDER);
    if (m_strSubject.IsEmpty())
        m_strSubject.LoadString(IDS_PREF_DEFAULT_SUBJECT);
    UpdateData(FALSE);
    return TRUE;
}

BOOL CKPage_PrefEmail::Refuse(UINT nMessageID, int nFocusID)
{
    AfxMessageBox(nMessageID, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* pEdit = GetDlgItem(nFocusID))
        pEdit->SetFocus();
    // Setting the box from code sends no BN_CLICKED, so OnEnable doesn't run again. m_bEnable is
    // cleared as well because CheckDlgButton leaves the member alone.
    CheckDlgButton(IDC_PREF_SMTP_ENABLE, BST_UNCHECKED);
    m_bEnable = 0;
    return FALSE;
}

BOOL CKPage_PrefEmail::ValidateFields()
{
    if (!UpdateData(TRUE))
        return FALSE;
    if (m_strFrom.IsEmpty() || m_strSubject.IsEmpty()) {
        if (m_strFrom.IsEmpty())
            m_strFrom.LoadString(IDS_PREF_DEFAULT_SENDER);
        if (m_strSubject.IsEmpty())
            m_strSubject.LoadString(IDS_PREF_DEFAULT_SUBJECT);
        // Without this the controls would stay empty, and the next UpdateData(TRUE) would replace
        // the defaults with empty strings again.
        UpdateData(FALSE);
    }
    if (m_strServer.IsEmpty())
        return Refuse(IDS_PREF_NO_SMTP_SERVER, IDC_PREF_SMTP_SERVER);
    if (m_nPort <= 0)
        return Refuse(IDS_PREF_NO_SMTP_PORT, IDC_PREF_SMTP_PORT);
    if (m_strTo.IsEmpty())
        return Refuse(IDS_PREF_NO_SMTP_TO, IDC_PREF_SMTP_TO);
    return TRUE;
}

BOOL CKPage_PrefEmail::CheckTextLengths()
{
    // The chain stops at the first field that fails, so the later ones aren't checked.
    return CheckTextLength(IDC_PREF_SMTP_SERVER, m_strServer, IDS_PREF_FIELD_SERVER) &&
           CheckTextLength(IDC_PREF_SMTP_FROM, m_strFrom, IDS_PREF_FIELD_SENDER) &&
           CheckTextLength(IDC_PREF_SMTP_TO, m_strTo, IDS_PREF_FIELD_RECIPIENTS) &&
           CheckTextLength(IDC_PREF_SMTP_SUBJECT, m_strSubject, IDS_PREF_FIELD_SUBJECT);
}

void CKPage_PrefEmail::OnEnable()
{
    // The result can be dropped: on a missing value Refuse has already unchecked the box.
    ValidateFields();
}

void CKPage_PrefEmail::OnTest()
{
    if (!ValidateFields())
        return;
    CString error;
    BOOL sent;
    {
        // The block ends the wait cursor's scope before a result box opens.
        CWaitCursorScope wait;
        sent = theBackupManager.SendEmail(m_strServer, m_nPort, m_strFrom, m_strTo, m_strSubject, CString(), CString(),
                                          &error);
    }
    if (sent)
        AfxMessageBox(IDS_MAIL_SENT, MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(error, MB_OK | MB_ICONSTOP);
}

void CKPage_PrefEmail::OnAuthentication()
{
    CDlg_MailAuthentication dialog(this);
    dialog.DoModal();
}

BOOL CKPage_PrefEmail::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    // With the switch off, a missing server, port or recipient doesn't stop the page from being
    // saved.
    if (m_bEnable && !ValidateFields())
        return FALSE;
    if (!CheckTextLengths())
        return FALSE;
    // Nothing is written before this point, so a refusal above leaves the stored settings as they
    // were.
    CMRegistryData& reg = theGlobals.m_Registry;
    reg.SMTPServer = m_strServer;
    reg.SMTPPort = m_nPort;
    reg.SMTPFrom = m_strFrom;
    reg.SMTPTo = m_strTo;
    reg.SMTPSubject = m_strSubject;
    reg.SMTPEnable = m_bEnable;
    reg.SMTPAttach = m_bAttach;
    return TRUE;
}

BOOL CKPage_PrefEmail::RestoreDefaults()
{
    theGlobals.m_Registry.SetEmailDefaults();
    LoadFromSettings();
    UpdateData(FALSE);
    return TRUE;
}
