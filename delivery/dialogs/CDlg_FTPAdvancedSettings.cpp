/*
 * Edits a working copy of the current job's FTP options. The constructor copies the job into the
 * members, DoDataExchange moves them to and from the controls, and OnOK writes them back once the
 * proxy checks pass. Check box clicks go through UpdateControls, which reads the controls before
 * it enables or disables the dependent fields. The job keeps the proxy password after OK, while
 * the dialog's own copy is wiped as the window is destroyed.
 */
#include "CDlg_FTPAdvancedSettings.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CProjectData.h"
#include "resource.h"

namespace {

const char kHelpTopic[] = "help/Backup/where%20to%20backup/FTP/ftp.htm";

// Overwrites a secret's characters before the text is let go.
void Wipe(CString& text)
{
    // Taken before GetBuffer, which gives this string its own buffer if the text is shared, so
    // another CString holding the same password keeps it.
    int n = text.GetLength();
    if (n > 0) {
        // SecureZeroMemory is used because a plain memset just before the text is dropped may be
        // optimised away.
        SecureZeroMemory(text.GetBuffer(n), static_cast<SIZE_T>(n));
        text.ReleaseBuffer(0);
    }
    text.Empty();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_FTPAdvancedSettings, CDialog)
    ON_BN_CLICKED(IDC_FTPADV_USE_PROXY, &CDlg_FTPAdvancedSettings::OnOptionChanged)
    ON_BN_CLICKED(IDC_FTPADV_PROXY_LOGIN, &CDlg_FTPAdvancedSettings::OnOptionChanged)
    ON_BN_CLICKED(IDC_FTPADV_KEEP_LOCALLY, &CDlg_FTPAdvancedSettings::OnOptionChanged)
    ON_BN_CLICKED(IDC_FTPADV_BROWSE, &CDlg_FTPAdvancedSettings::OnBrowse)
    ON_WM_HELPINFO()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlg_FTPAdvancedSettings::CDlg_FTPAdvancedSettings(CWnd* pParent)
    : CDialog(IDD_FTP_ADVANCED, pParent), m_job(theBackupManager.m_ProjectDataManager)
{
    // m_job is a reference to the live job, so edits stay in these copies until OnOK.
    m_bPassiveMode = m_job.m_bFTPPassive;
    m_bUsePreConfig = m_job.m_bFTPUsePreConfig;
    m_bKeepLocally = m_job.m_bFTPKeepLocally;
    m_csStorePath = m_job.m_csFTPStorePath;
    m_bUseProxy = m_job.m_bFTPUseProxy;
    m_csProxyAddress = m_job.m_csFTPProxyHost;
    m_nProxyPort = m_job.m_nFTPProxyPort;
    m_bProxyLogin = m_job.m_bFTPProxyLogon;
    m_csProxyUser = m_job.m_csFTPProxyUser;
    m_csProxyPassword = m_job.m_csFTPProxyPassword;
    m_nTimeout = m_job.m_nFTPTimeout;
    m_bRetry = m_job.m_bFTPRetry;
    m_nMaxTries = m_job.m_nFTPTries;
    m_csRateLimit = m_job.m_csFTPSizeText;
}

void CDlg_FTPAdvancedSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_FTPADV_PASSIVE, m_bPassiveMode);
    DDX_Check(pDX, IDC_FTPADV_USE_PRECONFIG, m_bUsePreConfig);
    DDX_Check(pDX, IDC_FTPADV_KEEP_LOCALLY, m_bKeepLocally);
    DDX_Text(pDX, IDC_FTPADV_STORE_PATH, m_csStorePath);
    DDX_Check(pDX, IDC_FTPADV_USE_PROXY, m_bUseProxy);
    DDX_Text(pDX, IDC_FTPADV_PROXY_ADDRESS, m_csProxyAddress);
    DDX_Text(pDX, IDC_FTPADV_PROXY_PORT, m_nProxyPort);
    DDX_Check(pDX, IDC_FTPADV_PROXY_LOGIN, m_bProxyLogin);
    DDX_Text(pDX, IDC_FTPADV_PROXY_USER, m_csProxyUser);
    DDX_Text(pDX, IDC_FTPADV_PROXY_PASSWORD, m_csProxyPassword);
    DDX_Text(pDX, IDC_FTPADV_TIMEOUT, m_nTimeout);
    DDX_Check(pDX, IDC_FTPADV_RETRY, m_bRetry);
    DDX_Text(pDX, IDC_FTPADV_MAX_TRIES, m_nMaxTries);
    DDX_Text(pDX, IDC_FTPADV_RATE_LIMIT, m_csRateLimit);
    DDX_Control(pDX, IDC_FTPADV_BROWSE, m_btnBrowse);
}

BOOL CDlg_FTPAdvancedSettings::OnInitDialog()
{
    // The base call runs the first exchange, which attaches m_btnBrowse to its control; the button
    // set-up below needs that.
    CDialog::OnInitDialog();
    if (m_csStorePath.IsEmpty()) {
        m_csStorePath = GetDefaultBackupFolder();
        // The default must reach the field before UpdateControls reads the controls back, or the
        // empty field would overwrite it.
        UpdateData(FALSE);
    }
    m_btnBrowse.SetThemeHelper(&theGlobals.m_ThemeHelper);
    m_btnBrowse.SetIcon(IDI_BROWSE_FOLDER);
    m_btnBrowse.SetFlat(FALSE, TRUE);
    UpdateControls();
    return TRUE;
}

void CDlg_FTPAdvancedSettings::UpdateControls()
{
    UpdateData(TRUE);
    GetDlgItem(IDC_FTPADV_PROXY_ADDRESS)->EnableWindow(m_bUseProxy);
    GetDlgItem(IDC_FTPADV_PROXY_PORT)->EnableWindow(m_bUseProxy);
    GetDlgItem(IDC_FTPADV_PROXY_LOGIN)->EnableWindow(m_bUseProxy);
    // The login fields need both boxes: with the login ticked but the proxy off they stay
    // disabled, and ticking the proxy again enables them with the login choice kept.
    GetDlgItem(IDC_FTPADV_PROXY_USER)->EnableWindow(m_bUseProxy && m_bProxyLogin);
    GetDlgItem(IDC_FTPADV_PROXY_PASSWORD)->EnableWindow(m_bUseProxy && m_bProxyLogin);
    GetDlgItem(IDC_FTPADV_STORE_PATH)->EnableWindow(m_bKeepLocally);
    m_btnBrowse.EnableWindow(m_bKeepLocally);
}

void CDlg_FTPAdvancedSettings::OnOptionChanged()
{
    UpdateControls();
}

void CDlg_FTPAdvancedSettings::OnBrowse()
{
    CString folder = theGlobals.BrowseForFolder(CString());
    // An empty result leaves the path as it was.
    if (folder.IsEmpty())
        return;
    // Collects unsaved typing first, because UpdateData(FALSE) rewrites every field from the
    // members.
    UpdateData(TRUE);
    m_csStorePath = folder;
    UpdateData(FALSE);
}

BOOL CDlg_FTPAdvancedSettings::OnHelpInfo(HELPINFO*)
{
    theGlobals.ShowHelp(kHelpTopic);
    return TRUE;
}

void CDlg_FTPAdvancedSettings::Refuse(UINT nIDPrompt, int nIDField)
{
    AfxMessageBox(nIDPrompt, MB_OK | MB_ICONEXCLAMATION);
    GetDlgItem(nIDField)->SetFocus();
}

void CDlg_FTPAdvancedSettings::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // With the proxy off, its fields are not checked but are still saved below. The first failed
    // check returns before the job is touched.
    if (m_bUseProxy) {
        if (m_csProxyAddress.IsEmpty()) {
            Refuse(IDS_ENTER_PROXY_ADDRESS, IDC_FTPADV_PROXY_ADDRESS);
            return;
        }
        if (m_bProxyLogin && m_csProxyUser.IsEmpty()) {
            Refuse(IDS_ENTER_PROXY_USER, IDC_FTPADV_PROXY_USER);
            return;
        }
        if (m_bProxyLogin && m_csProxyPassword.IsEmpty()) {
            Refuse(IDS_ENTER_PROXY_PASSWORD, IDC_FTPADV_PROXY_PASSWORD);
            return;
        }
    }
    m_job.m_bFTPPassive = m_bPassiveMode;
    m_job.m_bFTPUsePreConfig = m_bUsePreConfig;
    m_job.m_bFTPKeepLocally = m_bKeepLocally;
    m_job.m_csFTPStorePath = m_csStorePath;
    m_job.m_bFTPUseProxy = m_bUseProxy;
    m_job.m_csFTPProxyHost = m_csProxyAddress;
    m_job.m_nFTPProxyPort = m_nProxyPort;
    m_job.m_bFTPProxyLogon = m_bProxyLogin;
    m_job.m_csFTPProxyUser = m_csProxyUser;
    m_job.m_csFTPProxyPassword = m_csProxyPassword;
    m_job.m_nFTPTimeout = m_nTimeout;
    m_job.m_bFTPRetry = m_bRetry;
    m_job.m_nFTPTries = m_nMaxTries;
    m_job.m_csFTPSizeText = m_csRateLimit;
    EndDialog(IDOK);
}

// The password leaves memory with the window: the member and the field.
void CDlg_FTPAdvancedSettings::OnDestroy()
{
    // Runs after OK and Cancel alike, so after DoModal the password has to be read from the job,
    // not from this member.
    Wipe(m_csProxyPassword);
    CWnd* pField = GetDlgItem(IDC_FTPADV_PROXY_PASSWORD);
    // The child controls still exist during WM_DESTROY, so the field can be cleared here.
    if (pField != NULL)
        pField->SetWindowText("");
    CDialog::OnDestroy();
}
