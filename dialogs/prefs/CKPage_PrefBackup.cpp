/*
 * Passes the backup settings through members to the controls and back, with ApplySettings as the
 * counterpart of LoadFromSettings. The folder field takes a detour: OnSetActive may fill it with a
 * proposal, and ApplySettings compares the field with that proposal to decide whether to store it.
 * Members and controls meet only in UpdateData, so code that changes a member must send it to the
 * screen afterwards.
 */
#include "CKPage_PrefBackup.h"

#include "CGlobals.h"
#include "CProjectData.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_PrefBackup, CKPage_PrefBase)
    ON_BN_CLICKED(IDC_PREF_BROWSE, &CKPage_PrefBackup::OnBrowse)
END_MESSAGE_MAP()

CKPage_PrefBackup::CKPage_PrefBackup(CWnd* pParent) : CKPage_PrefBase(IDD_PREF_BACKUP, IDS_PREF_BACKUP, pParent)
{
    LoadFromSettings();
}

void CKPage_PrefBackup::LoadFromSettings()
{
    const CMRegistryData& reg = theGlobals.m_Registry;
    m_strLocation = reg.DefBackupLocation;
    m_bAutoCloseOL = reg.AutoCloseOL;
    m_bAutoOpenOL = reg.AutoOpenOL;
    m_bAutoCloseOE = reg.AutoCloseOE;
    m_bAutoOpenOE = reg.AutoOpenOE;
    m_nOLCloseTime = reg.OLCloseTime;
    m_nOECloseTime = reg.OECloseTime;
    m_bShowLog = reg.ShowLog;
    m_nVerifyBackupType = reg.VerifyBackupType;
}

void CKPage_PrefBackup::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREF_BROWSE, m_btnBrowse);
    DDX_Text(pDX, IDC_PREF_BACKUP_LOCATION, m_strLocation);
    DDX_Check(pDX, IDC_PREF_AUTOCLOSE_OL, m_bAutoCloseOL);
    DDX_Check(pDX, IDC_PREF_AUTOOPEN_OL, m_bAutoOpenOL);
    DDX_Check(pDX, IDC_PREF_AUTOCLOSE_OE, m_bAutoCloseOE);
    DDX_Check(pDX, IDC_PREF_AUTOOPEN_OE, m_bAutoOpenOE);
    DDX_Check(pDX, IDC_PREF_SHOW_LOG, m_bShowLog);
    DDX_Radio(pDX, IDC_PREF_VERIFY_TYPE, m_nVerifyBackupType);
    DDX_Text(pDX, IDC_PREF_OL_CLOSE_TIME, m_nOLCloseTime);
    // Each range check follows the DDX call of its own field, so that a refusal puts the focus
    // there. The times run from 1 to 60; 0 is refused.
    DDV_MinMaxInt(pDX, m_nOLCloseTime, 1, 60);
    DDX_Text(pDX, IDC_PREF_OE_CLOSE_TIME, m_nOECloseTime);
    DDV_MinMaxInt(pDX, m_nOECloseTime, 1, 60);
}

BOOL CKPage_PrefBackup::OnInitDialog()
{
    CKPage_PrefBase::OnInitDialog();
    m_btnBrowse.SetThemeHelper(&theGlobals.m_ThemeHelper);
    m_btnBrowse.SetIcon(IDI_BROWSE_FOLDER);
    LimitText(IDC_PREF_BACKUP_LOCATION);
    return TRUE;
}

void CKPage_PrefBackup::OnSetActive()
{
    // A stored folder needs no proposal, and returning here leaves unsaved edits on the page
    // untouched.
    if (!theGlobals.m_Registry.DefBackupLocation.IsEmpty())
        return;
    // Fetches the current input first; otherwise UpdateData(FALSE) below would overwrite edits in
    // the fields with older member values.
    UpdateData(TRUE);
    // A folder the user typed stays when the page is shown again.
    const bool proposal = m_strLocation.IsEmpty() || m_strLocation == m_strDefaultFolder;
    // Replaced only after the comparison above, which needs the previous proposal. A field still
    // showing that one moves on to the new folder.
    m_strDefaultFolder = GetDefaultBackupFolder();
    if (proposal)
        m_strLocation = m_strDefaultFolder;
    UpdateData(FALSE);
}

void CKPage_PrefBackup::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder(CString());
    // Changes the control only; m_strLocation receives the folder at the next UpdateData(TRUE). An
    // empty result leaves the field as it is.
    if (!folder.IsEmpty())
        SetDlgItemText(IDC_PREF_BACKUP_LOCATION, folder);
}

BOOL CKPage_PrefBackup::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    // Needed despite LimitText, since a folder set by OnBrowse is not bound by the edit control's
    // limit.
    if (!CheckTextLength(IDC_PREF_BACKUP_LOCATION, m_strLocation, IDS_PREF_FIELD_LOCATION))
        return FALSE;
    CMRegistryData& reg = theGlobals.m_Registry;
    reg.AutoCloseOL = m_bAutoCloseOL;
    reg.AutoOpenOL = m_bAutoOpenOL;
    reg.AutoCloseOE = m_bAutoCloseOE;
    reg.AutoOpenOE = m_bAutoOpenOE;
    if (m_strLocation != m_strDefaultFolder)
        reg.DefBackupLocation = m_strLocation;
    reg.ShowLog = m_bShowLog;
    reg.VerifyBackupType = m_nVerifyBackupType;
    reg.OLCloseTime = m_nOLCloseTime;
    reg.OECloseTime = m_nOECloseTime;
    return TRUE;
}

BOOL CKPage_PrefBackup::RestoreDefaults()
{
    // Changes the settings, not the page, so the members and then the controls have to be
    // refreshed from them.
    theGlobals.m_Registry.SetBackupDefaults();
    LoadFromSettings();
    UpdateData(FALSE);
    return TRUE;
}
