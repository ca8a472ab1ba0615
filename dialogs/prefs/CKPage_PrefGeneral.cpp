/*
 * Keeps a copy of the general settings in page members, filled by LoadFromSettings and written
 * back by ApplySettings. The temporary folder choice also drives the page: UpdateTempControls
 * enables the path box and browse button from m_nTempType, so that member must be current before
 * it runs. A browsed folder goes into the member and the box first, and reaches the settings on
 * ApplySettings.
 */
#include "CKPage_PrefGeneral.h"

#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_PrefGeneral, CKPage_PrefBase)
    ON_BN_CLICKED(IDC_PREF_TEMP_AUTO, &CKPage_PrefGeneral::OnTempType)
    ON_BN_CLICKED(IDC_PREF_TEMP_USER, &CKPage_PrefGeneral::OnTempType)
    ON_BN_CLICKED(IDC_PREF_BROWSE, &CKPage_PrefGeneral::OnBrowse)
END_MESSAGE_MAP()

CKPage_PrefGeneral::CKPage_PrefGeneral(CWnd* pParent) : CKPage_PrefBase(IDD_PREF_GENERAL, IDS_PREF_GENERAL, pParent)
{
    LoadFromSettings();
}

void CKPage_PrefGeneral::LoadFromSettings()
{
    const CMRegistryData& reg = theGlobals.m_Registry;
    m_nTempType = reg.TempType;
    m_strTempUserPath = reg.TempUserPath;
    // The box has the opposite sense of the setting, and ApplySettings turns it back. A setting of
    // 2 loads as 0 (unchecked) and is saved as 1.
    m_bExitConfirm = reg.ShowExitConfirmDlg == 0 ? 1 : 0;
    m_bAssoExt = reg.AssoExt;
    m_bSaveWndPos = reg.SaveWndPos;
    m_bAdvLogging = reg.EnableAdvLogging;
    m_bImportQXR4 = reg.ImportQXR4;
    m_nThreadPriority = reg.ThreadPriority;
}

void CKPage_PrefGeneral::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    // DDX_Radio stores the position of the chosen button in its group: 0 for this first one, 1 for
    // the next. UpdateTempControls tests for 1, so the button order in the dialog template
    // matters.
    DDX_Radio(pDX, IDC_PREF_TEMP_AUTO, m_nTempType);
    DDX_Text(pDX, IDC_PREF_TEMP_PATH, m_strTempUserPath);
    DDX_Check(pDX, IDC_PREF_EXIT_CONFIRM, m_bExitConfirm);
    DDX_Check(pDX, IDC_PREF_ASSOC_EXT, m_bAssoExt);
    DDX_Check(pDX, IDC_PREF_SAVE_WND_POS, m_bSaveWndPos);
    DDX_Check(pDX, IDC_PREF_ADV_LOGGING, m_bAdvLogging);
    DDX_Check(pDX, IDC_PREF_IMPORT_QXR4, m_bImportQXR4);
    DDX_CBIndex(pDX, IDC_PREF_PRIORITY, m_nThreadPriority);
}

BOOL CKPage_PrefGeneral::OnInitDialog()
{
    CKPage_PrefBase::OnInitDialog();
    // A plain button: the themed flat button repaints itself for ever under
    // Wine while it is disabled, as this one is until a folder of one's own
    // is chosen.
    if (HICON hIcon = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_BROWSE_FOLDER),
                                                       IMAGE_ICON, 16, 16, 0))) {
        SendDlgItemMessage(IDC_PREF_BROWSE, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon));
    }
    LimitText(IDC_PREF_TEMP_PATH);
    UpdateTempControls();
    return TRUE;
}

void CKPage_PrefGeneral::UpdateTempControls()
{
    EnableControl(IDC_PREF_BROWSE, m_nTempType == 1);
    EnableControl(IDC_PREF_TEMP_PATH, m_nTempType == 1);
}

void CKPage_PrefGeneral::OnTempType()
{
    // The click has changed only the buttons; m_nTempType is stale until it is read here.
    UpdateData(TRUE);
    UpdateTempControls();
}

void CKPage_PrefGeneral::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder(CString());
    if (folder.IsEmpty())
        return;
    // Reads the other controls first, since UpdateData(FALSE) below would otherwise overwrite
    // unsaved edits with old member values.
    UpdateData(TRUE);
    m_strTempUserPath = folder;
    UpdateData(FALSE);
}

BOOL CKPage_PrefGeneral::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    if (!CheckTextLength(IDC_PREF_TEMP_PATH, m_strTempUserPath, IDS_PREF_FIELD_TEMP_PATH))
        return FALSE;
    CMRegistryData& reg = theGlobals.m_Registry;
    reg.ShowExitConfirmDlg = m_bExitConfirm ? 0 : 1;
    reg.AssoExt = m_bAssoExt;
    reg.SaveWndPos = m_bSaveWndPos;
    reg.TempType = m_nTempType;
    reg.EnableAdvLogging = m_bAdvLogging;
    reg.ImportQXR4 = m_bImportQXR4;
    reg.TempUserPath = m_strTempUserPath;
    // The old value must still be in the settings for this comparison, so that saving an unchanged
    // priority doesn't call UpdatePriority.
    if (m_nThreadPriority != reg.ThreadPriority) {
        reg.ThreadPriority = m_nThreadPriority;
        reg.UpdatePriority();
    }
    return TRUE;
}

BOOL CKPage_PrefGeneral::RestoreDefaults()
{
    theGlobals.m_Registry.SetGeneralDefaults();
    LoadFromSettings();
    UpdateData(FALSE);
    return TRUE;
}
