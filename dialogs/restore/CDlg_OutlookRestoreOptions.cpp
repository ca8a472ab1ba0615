/*
 * Copies the three Outlook restore settings into the dialog on construction and writes them back
 * to theGlobals.m_Registry only when OK passes its check, so Cancel leaves them as they were.
 * Values move between members and controls through DoDataExchange, which is why the handlers call
 * UpdateData before they use or change a member.
 */
#include "CDlg_OutlookRestoreOptions.h"

#include "CGlobals.h"
#include "resource.h"

namespace {

const int kCustomLocation = 1;

}  // namespace

CDlg_OutlookRestoreOptions::CDlg_OutlookRestoreOptions(CWnd* pParent)
    : CDialog(IDD_OUTLOOK_RESTORE_OPTIONS, pParent), m_bUseForAll(FALSE), m_nLocationChoice(0)
{
    const CMRegistryData& settings = theGlobals.m_Registry;
    m_bUseForAll = settings.OLSaveSettings != 0;
    // Only 0 or 1 may reach the radio group: a stored 7, for example, selects the default
    // location.
    m_nLocationChoice = settings.OLRestoreType == kCustomLocation ? kCustomLocation : 0;
    m_strLocation = settings.OLRestoreLocation;
}

BEGIN_MESSAGE_MAP(CDlg_OutlookRestoreOptions, CDialog)
    ON_BN_CLICKED(IDC_OL_DEFAULT_LOCATION, &CDlg_OutlookRestoreOptions::OnLocationChoice)
    ON_BN_CLICKED(IDC_OL_CUSTOM_LOCATION, &CDlg_OutlookRestoreOptions::OnLocationChoice)
    ON_BN_CLICKED(IDC_OL_BROWSE, &CDlg_OutlookRestoreOptions::OnBrowse)
END_MESSAGE_MAP()

void CDlg_OutlookRestoreOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_OL_USE_FOR_ALL, m_bUseForAll);
    DDX_Radio(pDX, IDC_OL_DEFAULT_LOCATION, m_nLocationChoice);
    DDX_Text(pDX, IDC_OL_LOCATION, m_strLocation);
    DDX_Control(pDX, IDC_OL_BROWSE, m_btnBrowse);
}

BOOL CDlg_OutlookRestoreOptions::OnInitDialog()
{
    // Runs the first data exchange, which attaches m_btnBrowse to its window; the button calls
    // below depend on it.
    CDialog::OnInitDialog();
    m_btnBrowse.SetThemeHelper(&theGlobals.m_ThemeHelper);
    m_btnBrowse.SetIcon(IDI_BROWSE_FOLDER);
    m_btnBrowse.SetFlat(FALSE, TRUE);
    m_btnBrowse.EnableWindow(m_nLocationChoice == kCustomLocation);
    return TRUE;
}

void CDlg_OutlookRestoreOptions::OnLocationChoice()
{
    UpdateData(TRUE);
    // The edit stays enabled: only browsing follows the choice.
    m_btnBrowse.EnableWindow(m_nLocationChoice == kCustomLocation);
}

void CDlg_OutlookRestoreOptions::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder(CString());
    if (folder.IsEmpty())
        return;
    // Takes in the current radio and check state first, so that UpdateData(FALSE) below does not
    // put older values back.
    UpdateData(TRUE);
    m_strLocation = folder;
    UpdateData(FALSE);
}

void CDlg_OutlookRestoreOptions::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The folder is checked only for the custom choice; with the default location the text is
    // stored as it stands.
    if (m_nLocationChoice == kCustomLocation) {
        const DWORD attributes = ::GetFileAttributesA(m_strLocation);
        if (m_strLocation.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            AfxMessageBox(IDS_OL_PATH_NOT_FOUND, MB_OK);
            if (CWnd* pEdit = GetDlgItem(IDC_OL_LOCATION))
                pEdit->SetFocus();
            return;
        }
    }
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.OLRestoreLocation = m_strLocation;
    settings.OLSaveSettings = m_bUseForAll ? 1 : 0;
    settings.OLRestoreType = m_nLocationChoice;
    EndDialog(IDOK);
}
