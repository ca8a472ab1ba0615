/*
 * Lets the user pick a sound file and a switch for each row of a list. The row number ties
 * everything together: kRowText names the row, and RowFile and RowSwitch return references
 * straight into theGlobals.m_Registry. Selecting a row copies its values into the path box and
 * event box, and UpdateControls then works out which controls are usable. OnBrowse and
 * OnEventSwitch write through the references, while the master switch is held in a member until
 * ApplySettings.
 */
#include "CKPage_PrefSounds.h"

#include <afxdlgs.h>

#include "CGlobals.h"
#include "COutsideActions.h"
#include "resource.h"

namespace {

// Same order as the arrays in RowFile and RowSwitch: row 3, the backup error, goes with Sound5 and
// row 4, the finished test, with Sound4.
const UINT kRowText[CKPage_PrefSounds::kRowCount] = {
    IDS_PREF_SOUND_VERIFIED, IDS_PREF_SOUND_SWITCH_DISK, IDS_PREF_SOUND_BACKUP_OK, IDS_PREF_SOUND_BACKUP_ERR,
    IDS_PREF_SOUND_TEST_DONE,
};

// A folder doesn't count as a file, and an empty path gives FALSE whatever the attribute call
// returned.
BOOL FileExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return !path.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_PrefSounds, CKPage_PrefBase)
    ON_LBN_SELCHANGE(IDC_PREF_SOUND_LIST, &CKPage_PrefSounds::OnSelChange)
    ON_BN_CLICKED(IDC_PREF_SOUND_ENABLE, &CKPage_PrefSounds::OnMasterSwitch)
    ON_BN_CLICKED(IDC_PREF_SOUND_EVENT, &CKPage_PrefSounds::OnEventSwitch)
    ON_BN_CLICKED(IDC_PREF_BROWSE, &CKPage_PrefSounds::OnBrowse)
    ON_BN_CLICKED(IDC_PREF_SOUND_PLAY, &CKPage_PrefSounds::OnPlay)
END_MESSAGE_MAP()

CKPage_PrefSounds::CKPage_PrefSounds(CWnd* pParent)
    : CKPage_PrefBase(IDD_PREF_SOUNDS, IDS_PREF_SOUNDS, pParent),
      m_bEnableSound(theGlobals.m_Registry.EnableSound),
      m_bEventSound(0)
{
}

// The row isn't checked here: callers must pass 0 to 4, so they test GetCurSel first, which gives
// -1 when nothing is selected.
CString& CKPage_PrefSounds::RowFile(int nRow)
{
    CMRegistryData& reg = theGlobals.m_Registry;
    CString* const files[kRowCount] = {&reg.Sound1, &reg.Sound2, &reg.Sound3, &reg.Sound5, &reg.Sound4};
    return *files[nRow];
}

int& CKPage_PrefSounds::RowSwitch(int nRow)
{
    CMRegistryData& reg = theGlobals.m_Registry;
    int* const switches[kRowCount] = {&reg.ESound1, &reg.ESound2, &reg.ESound3, &reg.ESound5, &reg.ESound4};
    return *switches[nRow];
}

void CKPage_PrefSounds::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREF_SOUND_LIST, m_List);
    DDX_Check(pDX, IDC_PREF_SOUND_ENABLE, m_bEnableSound);
    DDX_Text(pDX, IDC_PREF_SOUND_PATH, m_strPath);
    DDX_Check(pDX, IDC_PREF_SOUND_EVENT, m_bEventSound);
}

BOOL CKPage_PrefSounds::OnInitDialog()
{
    // The base call comes first because m_List must be attached to its list box before AddString.
    // The rows must also stay in the order added; a sorted list box would pair texts with the
    // wrong settings.
    CKPage_PrefBase::OnInitDialog();
    for (UINT id : kRowText) {
        CString text;
        text.LoadString(id);
        m_List.AddString(text);
    }
    UpdateControls();
    return TRUE;
}

void CKPage_PrefSounds::UpdateControls()
{
    // Brings the members up to date first, as the tests below use m_bEnableSound and m_strPath.
    UpdateData(TRUE);
    const BOOL on = m_bEnableSound != 0;
    EnableControl(IDC_PREF_SOUND_PATH, on);
    EnableControl(IDC_PREF_SOUND_PLAY, on && FileExists(m_strPath));
    EnableControl(IDC_PREF_BROWSE, on && m_List.GetCurSel() >= 0);
    EnableControl(IDC_PREF_SOUND_LIST, on);
    EnableControl(IDC_PREF_SOUND_EVENT, on);
}

void CKPage_PrefSounds::OnSelChange()
{
    const int row = m_List.GetCurSel();
    if (row >= 0 && row < kRowCount) {
        // Picks up the master switch as it stands, so that UpdateData(FALSE) doesn't reset it.
        UpdateData(TRUE);
        m_strPath = RowFile(row);
        // Any nonzero setting shows as a plain check: 5 becomes 1.
        m_bEventSound = RowSwitch(row) ? 1 : 0;
        UpdateData(FALSE);
    }
    UpdateControls();
}

void CKPage_PrefSounds::OnMasterSwitch()
{
    UpdateControls();
}

void CKPage_PrefSounds::OnEventSwitch()
{
    UpdateData(TRUE);
    const int row = m_List.GetCurSel();
    if (row >= 0 && row < kRowCount)
        RowSwitch(row) = m_bEventSound;
    UpdateControls();
}

void CKPage_PrefSounds::OnBrowse()
{
    CString name, filter;
    name.LoadString(IDS_PREF_SOUND_FILES);
    // The filter is a pair of display text and pattern split by a bar, and two bars end the list.
    filter.Format("%s(*.wav)|*.wav||", name.GetString());
    CFileDialog dialog(TRUE, NULL, NULL, OFN_EXPLORER | OFN_OVERWRITEPROMPT, filter, this);
    if (dialog.DoModal() != IDOK)
        return;
    const int row = m_List.GetCurSel();
    if (row < 0 || row >= kRowCount)
        return;
    UpdateData(TRUE);
    m_strPath = dialog.GetPathName();
    RowFile(row) = m_strPath;
    UpdateData(FALSE);
    UpdateControls();
}

void CKPage_PrefSounds::OnPlay()
{
    // Plays what the path box holds now, not the file stored for the row.
    UpdateData(TRUE);
    if (FileExists(m_strPath))
        GetOutsideActions().PlaySoundFile(m_strPath);
}

BOOL CKPage_PrefSounds::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    theGlobals.m_Registry.EnableSound = m_bEnableSound;
    return TRUE;
}

BOOL CKPage_PrefSounds::RestoreDefaults()
{
    theGlobals.m_Registry.SetSoundDefaults();
    m_bEnableSound = theGlobals.m_Registry.EnableSound;
    UpdateData(FALSE);
    return TRUE;
}
