#include "CKPage_BType_FTP.h"

#include "CBackupManager.h"
#include "CDlg_FTPAdvancedSettings.h"
#include "CFTPEngine.h"
#include "CFTPSettings.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

// Targets towards which the fields are left unchecked: the other destination
// sub-pages, and 2163, kept with them though no page of this program has it.
bool LeavesUnchecked(UINT nTemplateID)
{
    return nTemplateID == IDD_BTYPE_LOCALLAN || nTemplateID == IDD_BTYPE_REMOVABLE ||
           nTemplateID == IDD_BTYPE_DVDCD || nTemplateID == 2163;
}

CString LoadText(UINT nID)
{
    CString text;
    text.LoadString(nID);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_BType_FTP, CKPageDestination)
    ON_BN_CLICKED(IDC_FTP_TEST, &CKPage_BType_FTP::OnTestConnection)
    ON_BN_CLICKED(IDC_FTP_ADVANCED, &CKPage_BType_FTP::OnAdvanced)
END_MESSAGE_MAP()

CKPage_BType_FTP::CKPage_BType_FTP()
    : CKPageDestination(IDD_BTYPE_FTP, IDS_BTYPE_FTP, "CKPage_BType_FTP"), m_nPort(0), m_bKeepTyped(FALSE)
{
}

void CKPage_BType_FTP::DoDataExchange(CDataExchange* pDX)
{
    CKPageDestination::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FTP_TEST, m_btnTest);
    DDX_Control(pDX, IDC_FTP_ADVANCED, m_btnAdvanced);
    DDX_Text(pDX, IDC_FTP_HOST, m_csHost);
    DDX_Text(pDX, IDC_FTP_PASSWORD, m_csPassword);
    DDX_Text(pDX, IDC_FTP_PORT, m_nPort);
    DDX_Text(pDX, IDC_FTP_USER, m_csUser);
}

BOOL CKPage_BType_FTP::OnInitDialog()
{
    CKPageDestination::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnTest, -1);
    theGlobals.StyleNavButton(&m_btnAdvanced, -1);
    theBackupManager.m_ProjectDataManager.SetMediaTypes_FTP_Wnd(m_hWnd);
    return TRUE;
}

BOOL CKPage_BType_FTP::OnKillActive(int nNewIndex, UINT nNewTemplateID)
{
    // A half-typed server may stay while another destination is tried; it
    // is checked when the media-type page itself is left.
    if (LeavesUnchecked(nNewTemplateID)) {
        m_bKeepTyped = TRUE;
        return TRUE;
    }
    return CKPageDestination::OnKillActive(nNewIndex, nNewTemplateID);
}

void CKPage_BType_FTP::OnSetActive()
{
    // Back from another destination: the fields still hold what was typed,
    // which the job has not taken yet; loading the job would wipe it.
    if (m_bKeepTyped) {
        m_bKeepTyped = FALSE;
        return;
    }
    CKPageDestination::OnSetActive();
}

CString CKPage_BType_FTP::StripHostPrefix(const CString& host)
{
    CString head = host.Left(6);
    if (head.CompareNoCase("ftp://") == 0 || head.CompareNoCase("ftp:\\") == 0)
        return host.Mid(6);
    return host;
}

void CKPage_BType_FTP::OnTestConnection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnTestConnection"));
    CWaitCursor wait;
    if (!UpdateData(TRUE))
        return;
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    if (m_csHost.IsEmpty()) {
        job.ShowWizardMessage(IDS_FTP_NO_HOST);
        return;
    }
    CString host = StripHostPrefix(m_csHost);
    if (host != m_csHost) {
        m_csHost = host;
        SetDlgItemText(IDC_FTP_HOST, host);
    }

    CFTPSettings settings;
    settings.m_csHost = m_csHost;
    settings.m_csUsername = m_csUser;
    settings.m_csPassword = m_csPassword;
    settings.m_nPort = static_cast<WORD>(m_nPort);
    settings.m_bPassiveMode = job.m_bFTPPassive;
    CFTPEngine engine;
    engine.SetSettings(settings);
    if (!engine.CheckConnection()) {
        AfxMessageBox(LoadText(IDS_FTP_CONNECT_FAILED), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The check runs on the library's worker; the program stays usable for
    // painting only.
    CWnd* pMain = AfxGetMainWnd();
    HWND hMain = pMain != NULL ? pMain->GetSafeHwnd() : NULL;
    if (hMain != NULL)
        ::EnableWindow(hMain, FALSE);
    engine.m_evRunning.WaitUntilReset(INFINITE);
    if (hMain != NULL)
        ::EnableWindow(hMain, TRUE);
    // Logoff starts the engine afresh: its answer is taken first.
    const BOOL connected = engine.m_bConnectionOK;
    engine.Logoff();

    if (connected)
        AfxMessageBox(LoadText(IDS_FTP_CONNECTED), MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(LoadText(IDS_FTP_CONNECT_FAILED) + "\n" + engine.GetLastFTPError(), MB_OK | MB_ICONEXCLAMATION);
}

void CKPage_BType_FTP::OnAdvanced()
{
    CDlg_FTPAdvancedSettings dlg(this);
    dlg.DoModal();
}
