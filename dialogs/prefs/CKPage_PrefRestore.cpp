/*
 * Holds three restore settings in page members between LoadFromSettings and ApplySettings, with
 * the data exchange linking them to the controls. RestoreDefaults changes theGlobals.m_Registry at
 * once and then reloads the page from it.
 */
#include "CKPage_PrefRestore.h"

#include "CDlg_OutlookRestoreOptions.h"
#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CKPage_PrefRestore, CKPage_PrefBase)
    ON_BN_CLICKED(IDC_PREF_OUTLOOK_OPTIONS, &CKPage_PrefRestore::OnOutlookOptions)
END_MESSAGE_MAP()

CKPage_PrefRestore::CKPage_PrefRestore(CWnd* pParent) : CKPage_PrefBase(IDD_PREF_RESTORE, IDS_PREF_RESTORE, pParent)
{
    LoadFromSettings();
}

void CKPage_PrefRestore::LoadFromSettings()
{
    m_bAttrib = theGlobals.m_Registry.R_Attrib;
    m_nFileType = theGlobals.m_Registry.RestoreFileType;
    m_bShowLog = theGlobals.m_Registry.RestoreShowLog;
}

void CKPage_PrefRestore::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PREF_RESTORE_ATTRIB, m_bAttrib);
    // The stored value is the zero-based position of the chosen button in its group, so reordering
    // the buttons would change what a saved RestoreFileType selects.
    DDX_Radio(pDX, IDC_PREF_RESTORE_FILETYPE, m_nFileType);
    DDX_Check(pDX, IDC_PREF_RESTORE_SHOWLOG, m_bShowLog);
}

void CKPage_PrefRestore::OnOutlookOptions()
{
    // The result isn't read, and ApplySettings carries none of that dialog's values.
    CDlg_OutlookRestoreOptions dialog(this);
    dialog.DoModal();
}

BOOL CKPage_PrefRestore::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    theGlobals.m_Registry.R_Attrib = m_bAttrib;
    theGlobals.m_Registry.RestoreFileType = m_nFileType;
    theGlobals.m_Registry.RestoreShowLog = m_bShowLog;
    return TRUE;
}

BOOL CKPage_PrefRestore::RestoreDefaults()
{
    theGlobals.m_Registry.SetRestoreDefaults();
    LoadFromSettings();
    UpdateData(FALSE);
    return TRUE;
}
