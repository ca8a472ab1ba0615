/*
 * Lets the user choose which stored programs to restore and whether each goes to its first
 * location or to a folder of its own. The first activation builds the list, whose rows carry
 * CDataApplicationObject pointers. Selecting a row copies that program's choice into the controls
 * and the details subpage; the radio, browse and leave handlers write changes back to the object.
 * OnKillActive refuses to leave while a checked program lacks an existing alternative folder.
 */
#include "CKPage_MyProgramsRes.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "CDataApplicationObject.h"
#include "CKPage_MyProgramsResDetails.h"
#include "CKPage_MyProgramsResInfo.h"
#include "CProjectDataManager.h"
#include "CRestoreUtilityDlg.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

// LVS_SHAREIMAGELISTS stops the control from destroying its image lists, which belong to the
// project manager and to m_States. LVS_SINGLESEL matters too: the handlers treat the first
// selected row as the only one.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS;
// The list's check states are state images: the stored state plus one.
const int kUnchecked = 1;
// Stored state 2 is therefore shown as state image 3, which sits in the item state as 3 << 12, or
// 0x3000.
const int kChecked = 2;

// Set after the first attempt to create the list, whether or not that worked, and shared by all
// instances of the page.
BOOL g_bProgramsFilled = FALSE;

// The invalid value must be excluded before the directory bit is tested, as it has that bit set.
BOOL FolderExists(const CString& folder)
{
    const DWORD attributes = ::GetFileAttributesA(folder);
    return !folder.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_MyProgramsRes, CKPageDlg)
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_X_CHECK_LIST, &CKPage_MyProgramsRes::OnItemChanged)
    ON_NOTIFY(NM_CLICK, IDC_X_CHECK_LIST, &CKPage_MyProgramsRes::OnListClick)
    ON_NOTIFY(LVN_KEYDOWN, IDC_X_CHECK_LIST, &CKPage_MyProgramsRes::OnListKey)
    ON_BN_CLICKED(IDC_X_RADIO_FIRST, &CKPage_MyProgramsRes::OnLocation)
    ON_BN_CLICKED(IDC_X_RADIO_SECOND, &CKPage_MyProgramsRes::OnLocation)
    ON_BN_CLICKED(IDC_X_PROG_BROWSE, &CKPage_MyProgramsRes::OnBrowse)
    ON_BN_CLICKED(IDC_X_MY_PROFILE, &CKPage_MyProgramsRes::OnMyProfile)
    ON_BN_CLICKED(IDC_X_MY_FOLDERS, &CKPage_MyProgramsRes::OnMyFolders)
END_MESSAGE_MAP()

CKPage_MyProgramsRes::CKPage_MyProgramsRes() : CKPageDlg(IDD_X_PROGRAMS), m_nLocation(0), m_bFilled(FALSE) {}

// m_nLocation is the zero-based index in the radio group: 0 for the first button, 1 for the
// second, which uses the folder edit.
void CKPage_MyProgramsRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageDlg::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_X_RADIO_FIRST, m_nLocation);
    DDX_Text(pDX, IDC_X_PROG_FOLDER, m_strFolder);
}

BOOL CKPage_MyProgramsRes::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(kPageColor, TRUE);
    if (!m_btnProfile.SubclassDlgItem(IDC_X_MY_PROFILE, this) || !m_btnFolders.SubclassDlgItem(IDC_X_MY_FOLDERS, this))
        DebugPrintf("Fail to create Vidovod fils playlist button");
    m_btnProfile.SetImage(IDB_X_TAB_PROFILE);
    m_btnFolders.SetImage(IDB_X_TAB_FOLDERS);
    m_btnProfile.m_nBorderStyle = m_btnFolders.m_nBorderStyle = 3;
    SubclassButton(m_btnBrowse, this, IDC_X_PROG_BROWSE, 26);
    m_Pages.SetBtnColors(kButtonFace, kButtonFaceHot);
    m_Pages.SetActivateOnInsert(FALSE);
    m_Pages.SetReactivateCurrent(TRUE);
    m_Pages.SetHideFirstHandle(TRUE);
    if (m_Pages.Create(this, PlaceOf(this, IDC_X_PROGRAM_HOST), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF)) {
        m_Pages.SetControlVisible(FALSE);
        // The order of insertion is fixed: OnItemChanged takes index 1 and casts it to the details
        // page. The info page at index 0 is shown until a program is selected.
        m_Pages.InsertPage(IDD_X_PROGRAM_INFO, new CKPage_MyProgramsResInfo, KPAGE_HIDEBAR, TRUE);
        m_Pages.InsertPage(IDD_X_PROGRAM_DETAILS, new CKPage_MyProgramsResDetails, KPAGE_HIDEBAR, TRUE);
        m_Pages.SetPage(0);
    }
    return TRUE;
}

void CKPage_MyProgramsRes::OnSetActive()
{
    CKPropertiesPages* pMain = GetMainPages();
    if (pMain != NULL) {
        pMain->SetBtnNextPage(IDD_X_START_RESTORE);
        pMain->EnablePreviousButton(FALSE);
    }
    if (!g_bProgramsFilled && m_List.GetSafeHwnd() == NULL) {
        CWaitCursor wait;
        if (m_List.Create(kListStyle, PlaceOf(this, IDC_X_HOST_PLACE), this, IDC_X_CHECK_LIST)) {
            m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT);
            m_List.InsertColumn(0, Res(IDS_X_COLUMN_PROGRAM), LVCFMT_LEFT, 250);
            m_List.InsertColumn(1, Res(IDS_X_COLUMN_VERSION), LVCFMT_LEFT, 100);
            if (theProjectManager.m_hImageList != NULL)
                ListView_SetImageList(m_List.GetSafeHwnd(), theProjectManager.m_hImageList, LVSIL_SMALL);
            // Magenta pixels of the bitmap become transparent. These images stand in for the
            // control's own check boxes, as LVS_EX_CHECKBOXES is not set.
            if (m_States.Create(IDB_X_CHECKSTATES, 16, 1, RGB(255, 0, 255)))
                m_List.SetImageList(&m_States, LVSIL_STATE);
            // The programs are loaded first, then the view is filled from them, with the columns
            // and images already in place.
            theBackupManager.Programs_LoadList();
            theBackupManager.Programs_FillRestoreView(m_List.GetSafeHwnd());
        }
        g_bProgramsFilled = TRUE;
    }
    UpdateControls();
}

// Accepts the -1 that GetNextItem returns when nothing is selected and gives NULL for it, so
// callers need only test the result. The row holds a bare pointer, so the program objects must
// outlive the rows.
CDataApplicationObject* CKPage_MyProgramsRes::ProgramOf(int row) const
{
    if (row < 0 || m_List.GetSafeHwnd() == NULL)
        return NULL;
    return reinterpret_cast<CDataApplicationObject*>(m_List.GetItemData(row));
}

// Relies on m_nLocation being current, so callers update that member first. The folder edit and
// its button need both a selected row and location 1.
void CKPage_MyProgramsRes::UpdateControls()
{
    const BOOL selected = m_List.GetSafeHwnd() != NULL && m_List.GetNextItem(-1, LVNI_SELECTED) >= 0;
    GetDlgItem(IDC_X_RADIO_FIRST)->EnableWindow(selected);
    GetDlgItem(IDC_X_RADIO_SECOND)->EnableWindow(selected);
    GetDlgItem(IDC_X_PROG_FOLDER)->EnableWindow(selected && m_nLocation == 1);
    m_btnBrowse.EnableWindow(selected && m_nLocation == 1);
}

void CKPage_MyProgramsRes::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* pView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Only a change from unselected to selected goes on. Check toggles and focus changes also send
    // this notification, but they do not turn LVIS_SELECTED on.
    if ((pView->uChanged & LVIF_STATE) == 0 || (pView->uNewState & LVIS_SELECTED) == 0 ||
        (pView->uOldState & LVIS_SELECTED) != 0)
        return;
    CDataApplicationObject* pProgram = ProgramOf(pView->iItem);
    if (pProgram == NULL)
        return;
    // Any stored choice other than 1 is shown as the first location, which keeps the radio index
    // within 0 and 1.
    m_nLocation = pProgram->m_nAltChoice == 1 ? 1 : 0;
    m_strFolder = pProgram->m_strAltFolder;
    CKPage_MyProgramsResDetails* pDetails = static_cast<CKPage_MyProgramsResDetails*>(m_Pages.GetPage(1));
    if (pDetails != NULL) {
        pDetails->SetProgram(pProgram);
        m_Pages.SetPage(1);
    }
    UpdateData(FALSE);
    UpdateControls();
}

// Swaps state images 2 and 3: a state of 0x2000 shifts down to 2, is found unchecked and becomes
// 0x3000. A row with any other image is left alone and so cannot be toggled.
void CKPage_MyProgramsRes::ToggleCheck(int row)
{
    const UINT state = m_List.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12;
    if (state == kUnchecked + 1)
        m_List.SetItemState(row, INDEXTOSTATEIMAGEMASK(kChecked + 1), LVIS_STATEIMAGEMASK);
    else if (state == kChecked + 1)
        m_List.SetItemState(row, INDEXTOSTATEIMAGEMASK(kUnchecked + 1), LVIS_STATEIMAGEMASK);
}

void CKPage_MyProgramsRes::OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMITEMACTIVATE* pClick = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    LVHITTESTINFO hit = {};
    hit.pt = pClick->ptAction;
    // The hit test tells the check image from the rest of the row, so a click on the text selects
    // without toggling.
    const int row = m_List.HitTest(&hit);
    if (row >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) != 0)
        ToggleCheck(row);
}

// The space bar toggles the selected row, giving the keyboard the same effect as a click on the
// check image.
void CKPage_MyProgramsRes::OnListKey(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLVKEYDOWN* pKey = reinterpret_cast<const NMLVKEYDOWN*>(pNMHDR);
    const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (pKey->wVKey == VK_SPACE && row >= 0)
        ToggleCheck(row);
}

// Reads the radio into m_nLocation, then stores it with the selected program, if there is one.
// OnBrowse ends here as well, so the choice is saved even when no folder was picked.
void CKPage_MyProgramsRes::OnLocation()
{
    UpdateData(TRUE);
    CDataApplicationObject* pProgram = ProgramOf(m_List.GetNextItem(-1, LVNI_SELECTED));
    if (pProgram != NULL)
        pProgram->m_nAltChoice = m_nLocation;
    UpdateControls();
}

void CKPage_MyProgramsRes::OnBrowse()
{
    // Fetches the current radio and text first, so that the UpdateData(FALSE) below does not put
    // older values back into the controls.
    UpdateData(TRUE);
    const CString folder = theGlobals.BrowseForFolder("");
    if (!folder.IsEmpty()) {
        m_strFolder = folder;
        CDataApplicationObject* pProgram = ProgramOf(m_List.GetNextItem(-1, LVNI_SELECTED));
        if (pProgram != NULL)
            pProgram->m_strAltFolder = folder;
        UpdateData(FALSE);
    }
    OnLocation();
}

// The edit's text reaches the selected program only here, before the check. Each row is then
// tested, and the first one that is checked, has choice 1 and names no existing folder stops the
// leave. For example, a checked program with choice 1 and an empty folder is refused, while the
// same program unchecked or with choice 0 passes.
BOOL CKPage_MyProgramsRes::OnKillActive(int, UINT)
{
    UpdateData(TRUE);
    CDataApplicationObject* pSelected = ProgramOf(m_List.GetNextItem(-1, LVNI_SELECTED));
    if (pSelected != NULL)
        pSelected->m_strAltFolder = m_strFolder;
    const int rows = m_List.GetSafeHwnd() != NULL ? m_List.GetItemCount() : 0;
    for (int row = 0; row < rows; ++row) {
        CDataApplicationObject* pProgram = ProgramOf(row);
        const BOOL checked = (m_List.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) == kChecked + 1;
        if (pProgram == NULL || !checked || pProgram->m_nAltChoice != 1 || FolderExists(pProgram->m_strAltFolder))
            continue;
        // With single selection this moves the selection to the failing row, and if it was not
        // selected before, OnItemChanged loads its folder into the controls.
        m_List.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_List.EnsureVisible(row, FALSE);
        AfxMessageBox(IDS_X_NEED_PROGRAM_FOLDER, MB_OK);
        CKPropertiesPages* pMain = GetMainPages();
        if (pMain != NULL)
            pMain->SetBtnNextPage(IDD_X_START_RESTORE);
        m_List.SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CKPage_MyProgramsRes::OnMyProfile()
{
    PostGoToPage(IDD_X_ITEMS);
}

void CKPage_MyProgramsRes::OnMyFolders()
{
    PostGoToPage(IDD_X_FOLDERS);
}

void CKPage_MyProgramsRes::OnPaint()
{
    CPaintDC dc(this);
    if (m_List.GetSafeHwnd() != NULL) {
        CRect rc;
        // The list's rectangle comes in screen coordinates and is converted to the page's.
        // Enlarged by one pixel, it puts the frame just outside the list: edges at 10 and 110
        // become 9 and 111. The stock brush must not be deleted.
        m_List.GetWindowRect(&rc);
        ScreenToClient(&rc);
        rc.InflateRect(1, 1);
        dc.FrameRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
    }
    DrawPicture(dc, IDB_X_CORNER_PROGRAMS, 0, 0);
}

// The list is destroyed explicitly, ahead of the base class's own handling.
void CKPage_MyProgramsRes::OnDestroy()
{
    if (m_List.GetSafeHwnd() != NULL)
        m_List.DestroyWindow();
    CKPageDlg::OnDestroy();
}

}  // namespace extractor
