/*
 * Lets the user pick the scope of a rule: all folders, the current folder or a chosen one. A
 * non-empty m_csCurrentFolder set before the dialog opens preselects the current folder; an empty
 * one disables that choice. After IDOK, m_nChoice and the path members hold the answer.
 */
#include "CDlg_AddFilterRule.h"

#include "CDlg_FileFilters.h"
#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_AddFilterRule, CDialog)
    ON_BN_CLICKED(IDC_ADDRULE_BROWSE, &CDlg_AddFilterRule::OnBrowse)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDlg_AddFilterRule::CDlg_AddFilterRule(CWnd* pParent)
    : CDialog(IDD_ADD_FILTER_RULE, pParent), m_nChoice(kAllFolders)
{
}

void CDlg_AddFilterRule::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Transfers the button's zero-based position in its group, so the enum values must follow the
    // button order.
    DDX_Radio(pDX, IDC_ADDRULE_ALL, m_nChoice);
    DDX_Text(pDX, IDC_ADDRULE_CURRENT_PATH, m_csCurrentFolder);
    DDX_Text(pDX, IDC_ADDRULE_CHOSEN_PATH, m_csChosenFolder);
    DDX_Control(pDX, IDC_ADDRULE_BROWSE, m_btnBrowse);
}

BOOL CDlg_AddFilterRule::OnInitDialog()
{
    // Must precede the base call, whose UpdateData(FALSE) copies m_nChoice to the radio buttons.
    if (!m_csCurrentFolder.IsEmpty())
        m_nChoice = kCurrentFolder;
    CDialog::OnInitDialog();
    m_btnBrowse.SetThemeHelper(&theGlobals.m_ThemeHelper);
    m_btnBrowse.SetIcon(IDI_BROWSE_FOLDER);
    m_btnBrowse.SetFlat(FALSE, TRUE);
    if (m_csCurrentFolder.IsEmpty()) {
        if (CWnd* pCurrent = GetDlgItem(IDC_ADDRULE_CURRENT))
            pCurrent->EnableWindow(FALSE);
    }
    return TRUE;
}

void CDlg_AddFilterRule::OnBrowse()
{
    // Saves the current radio choice first; otherwise UpdateData(FALSE) below would reset it to
    // the older member value.
    UpdateData(TRUE);
    const CString folder = theGlobals.BrowseForFolder(CString());
    if (folder.IsEmpty())
        return;
    m_csChosenFolder = folder;
    UpdateData(FALSE);
}

void CDlg_AddFilterRule::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The path matters only for this choice; a path naming a file is refused like a missing one.
    if (m_nChoice == kChosenFolder) {
        const DWORD attributes = ::GetFileAttributesA(m_csChosenFolder);
        if (m_csChosenFolder.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            AfxMessageBox(IDS_SELECT_VALID_FOLDER, MB_OK | MB_ICONERROR);
            return;
        }
    }
    EndDialog(IDOK);
}

BOOL CDlg_AddFilterRule::OnHelpInfo(HELPINFO*)
{
    theGlobals.ShowHelp(CDlg_FileFilters::kHelpTopic);
    return TRUE;
}
