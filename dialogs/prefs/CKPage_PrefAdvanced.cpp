/*
 * Copies the settings into members, lets DDX carry them to and from the controls, and writes them
 * back in ApplySettings once its checks have passed. LoadFromSettings is the one way from settings
 * to members, used by the constructor and again after RestoreDefaults. UpdateControls enables the
 * countdown and size fields according to their check boxes, when the page becomes active and on
 * each click.
 */
#include "CKPage_PrefAdvanced.h"

#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_PrefAdvanced, CKPage_PrefBase)
    ON_BN_CLICKED(IDC_PREF_VERI_ENABLE, &CKPage_PrefAdvanced::UpdateControls)
    ON_BN_CLICKED(IDC_PREF_SFX_ENABLE, &CKPage_PrefAdvanced::UpdateControls)
END_MESSAGE_MAP()

CKPage_PrefAdvanced::CKPage_PrefAdvanced(CWnd* pParent)
    : CKPage_PrefBase(IDD_PREF_ADVANCED, IDS_PREF_ADVANCED, pParent)
{
    LoadFromSettings();
}

void CKPage_PrefAdvanced::LoadFromSettings()
{
    const CMRegistryData& reg = theGlobals.m_Registry;
    m_bShowHiddenFolders = reg.ShowHiddenFolders;
    m_bEnableOFM = reg.EnableOFM;
    m_bIgnoreArchiveFlag = reg.IgnoreArchiveFlag;
    m_nMyFoldersSelType = reg.MyFoldersSelType;
    m_bVeriTime = reg.BVeriTime;
    m_nVeriTime = reg.IVeriTime;
    m_bSFXEnable = reg.SFXEnable;
    m_strSFXSize = reg.SFXSize;
}

void CKPage_PrefAdvanced::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PREF_HIDDEN_FOLDERS, m_bShowHiddenFolders);
    DDX_Check(pDX, IDC_PREF_ENABLE_OFM, m_bEnableOFM);
    DDX_Check(pDX, IDC_PREF_IGNORE_ARCHIVE, m_bIgnoreArchiveFlag);
    DDX_Radio(pDX, IDC_PREF_MYFOLDERS_SEL, m_nMyFoldersSelType);
    DDX_Check(pDX, IDC_PREF_VERI_ENABLE, m_bVeriTime);
    DDX_Check(pDX, IDC_PREF_SFX_ENABLE, m_bSFXEnable);
    DDX_Text(pDX, IDC_PREF_SFX_SIZE, m_strSFXSize);
    DDX_Text(pDX, IDC_PREF_VERI_TIME, m_nVeriTime);
    // Comes right after the DDX call of its field, so that a refusal puts the focus there. Both 0
    // and 60 pass; 61 makes UpdateData return FALSE.
    DDV_MinMaxInt(pDX, m_nVeriTime, 0, 60);
}

BOOL CKPage_PrefAdvanced::OnInitDialog()
{
    CKPage_PrefBase::OnInitDialog();
    LimitText(IDC_PREF_SFX_SIZE);
    return TRUE;
}

void CKPage_PrefAdvanced::OnSetActive()
{
    UpdateControls();
}

void CKPage_PrefAdvanced::UpdateControls()
{
    // The switches decide even while the countdown text cannot be read.
    const BOOL veri = IsDlgButtonChecked(IDC_PREF_VERI_ENABLE) == BST_CHECKED;
    const BOOL sfx = IsDlgButtonChecked(IDC_PREF_SFX_ENABLE) == BST_CHECKED;
    EnableControl(IDC_PREF_VERI_TIME, veri);
    EnableControl(IDC_PREF_VERI_LABEL, veri);
    EnableControl(IDC_PREF_SFX_SIZE, sfx);
}

BOOL CKPage_PrefAdvanced::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    CMRegistryData& reg = theGlobals.m_Registry;
    // The size matters only while the option is on. With it off, even unreadable text does not
    // block OK, and the stored size stays as it was.
    if (m_bSFXEnable) {
        if (!CheckTextLength(IDC_PREF_SFX_SIZE, m_strSFXSize, IDS_PREF_FIELD_SFX_SIZE))
            return FALSE;
        const unsigned __int64 size = theGlobals.ParseSize(m_strSFXSize);
        // The limit itself is allowed: 2147483648 passes and 2147483649 is refused, as is a size
        // of 0.
        if (size == 0 || size > kMaxSFXSize) {
            AfxMessageBox(IDS_PREF_BAD_SFX_SIZE, MB_OK | MB_ICONEXCLAMATION);
            if (CWnd* pEdit = GetDlgItem(IDC_PREF_SFX_SIZE))
                pEdit->SetFocus();
            return FALSE;
        }
        reg.SFXSize = m_strSFXSize;
    }
    reg.ShowHiddenFolders = m_bShowHiddenFolders;
    reg.EnableOFM = m_bEnableOFM;
    reg.MyFoldersSelType = m_nMyFoldersSelType;
    reg.IgnoreArchiveFlag = m_bIgnoreArchiveFlag;
    reg.BVeriTime = m_bVeriTime;
    reg.IVeriTime = m_nVeriTime;
    reg.SFXEnable = m_bSFXEnable;
    return TRUE;
}

BOOL CKPage_PrefAdvanced::RestoreDefaults()
{
    // The order counts: the defaults enter the settings, the members are reloaded from there, and
    // only then are the controls refreshed.
    theGlobals.m_Registry.SetAdvancedDefaults();
    LoadFromSettings();
    UpdateData(FALSE);
    return TRUE;
}
