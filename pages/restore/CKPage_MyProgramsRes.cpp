/*
 * Lists the archived programs and lets the user choose where each one is restored. Row values in
 * the list are pointers to the CDataApplicationObject records, and those records hold the choices:
 * selecting a row copies its settings to the controls, and a radio click or a browsed folder is
 * written straight back. The inner host shows a hint first and then the details of the selected
 * program. The list is built on the first activation, and leaving the page is refused while a
 * ticked program has an alternate location that is not an existing folder.
 */
#include "CKPage_MyProgramsRes.h"

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CColorScheme.h"
#include "CDataApplicationObject.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "CTraceScope.h"
#include "DataPageParts.h"
#include "resource.h"

namespace {

const int kBrowseImage = 19;
// The GetCheck value that counts as ticked; OnKillActive passes over rows with any other value.
const int kCheckedState = 2;
const UINT kSubPageFlags = KPAGE_HIDEBAR;
// Anchors in percent of the page's growth. When the page gets 100 pixels wider, the list grows by
// 75, and the details area moves right by 75 and grows by the remaining 25.
const CSize kListGrowth(75, 100);
const CSize kDetailsStart(75, 0);
const COLORREF kMissing = RGB(255, 0, 0);

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

void LogError(const char* lpszText)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

BOOL IsFolder(const CString& path)
{
    // An existing path is not enough: the directory bit must be set, so the name of a file is
    // refused, as is an empty string.
    const DWORD attributes = ::GetFileAttributesA(path);
    return !path.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// The hint before a program is chosen.

CKPage_MyProgramsResInfo::CKPage_MyProgramsResInfo()
    : CKPageFrame(IDD_MY_PROGRAMS_RES_INFO, KPageCaption::SubPage, IDS_PROGRAM_DETAILS, "CKPage_MyProgramsResInfo")
{
}

// The details of one archived program.

BEGIN_MESSAGE_MAP(CKPage_MyProgramsResDetails, CKPageFrame)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKPage_MyProgramsResDetails::CKPage_MyProgramsResDetails()
    : CKPageFrame(IDD_MY_PROGRAMS_RES_DETAILS, KPageCaption::SubPage, IDS_PROGRAM_DETAILS,
                  "CKPage_MyProgramsResDetails"),
      m_pProgram(NULL)
{
}

void CKPage_MyProgramsResDetails::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROG_NAME, m_name);
    DDX_Control(pDX, IDC_PROG_LABEL, m_label);
    DDX_Control(pDX, IDC_PROG_RESTORE_INFO, m_restoreInfo);
    DDX_Control(pDX, IDC_PROG_HOMEPAGE, m_homePage);
}

BOOL CKPage_MyProgramsResDetails::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    for (UINT nID : {IDC_PROG_NAME, IDC_PROG_VERSION, IDC_PROG_HOMEPAGE, IDC_PROG_RESTORE_INFO})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    return TRUE;
}

HBRUSH CKPage_MyProgramsResDetails::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base class supplies the brush and its own text colour, so it has to run first. A real
    // COLORREF has a zero high byte: RGB(255, 0, 0) is 0x000000FF and is applied, while 0xFFFFFFFF
    // is not. Handles are compared because pWnd may be a temporary object for the same window.
    HBRUSH hbr = CKPageFrame::OnCtlColor(pDC, pWnd, nCtlColor);
    // The page's own text colour would cover the one the label was given.
    if (pWnd != NULL && pWnd->m_hWnd == m_restoreInfo.m_hWnd && (m_restoreInfo.m_crText & 0xFF000000) == 0)
        pDC->SetTextColor(m_restoreInfo.m_crText);
    return hbr;
}

BOOL CKPage_MyProgramsResDetails::RestorePathExists(CDataApplicationObject* pProgram)
{
    // The look-up changes the program's folder and file, which the restore
    // still needs as the archive recorded them.
    const CString folder = pProgram->m_csProgramFolder;
    const CString file = pProgram->m_csProgramFile;
    pProgram->LocateProgram();
    // The test accepts whatever exists under that name, file or folder. An empty name fails it, so
    // a program that was not located counts as missing.
    const BOOL bExists = ::GetFileAttributesA(pProgram->m_csProgramFile) != INVALID_FILE_ATTRIBUTES;
    pProgram->m_csProgramFolder = folder;
    pProgram->m_csProgramFile = file;
    return bExists;
}

void CKPage_MyProgramsResDetails::SetProgram(CDataApplicationObject* pProgram)
{
    // The page keeps the pointer without owning the program, so the record must live as long as it
    // can still be shown.
    m_pProgram = pProgram;
    ShowProgram();
}

void CKPage_MyProgramsResDetails::ShowProgram()
{
    // Without a window the program is only remembered and nothing is drawn.
    if (m_pProgram == NULL || m_hWnd == NULL)
        return;
    SetDlgItemText(IDC_PROG_NAME, m_pProgram->m_csName);
    CString version;
    AfxFormatString1(version, IDS_PROGRAM_VERSION_LINE, m_pProgram->m_csInstalledVersion);
    SetDlgItemText(IDC_PROG_VERSION, version);
    SetDlgItemText(IDC_PROG_HOMEPAGE, m_pProgram->m_csZadaPageText);
    m_homePage.SetHyperLink(m_pProgram->m_csZadaPageURL);
    SetDlgItemText(IDC_PROG_RESTORE_INFO, m_pProgram->m_csRestoreNote);
    if (m_pProgram->m_bPathMustExist) {
        // The colour is only stored here. OnCtlColor applies it when the label is painted, hence
        // the Invalidate that follows.
        m_restoreInfo.m_crText = RestorePathExists(m_pProgram) ? RGB(0, 0, 0) : kMissing;
        m_restoreInfo.Invalidate();
    }
    UpdateData(FALSE);
}

// The page.

BEGIN_MESSAGE_MAP(CKPage_MyProgramsRes, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_DATA_MY_PROFILE, &CKPage_MyProgramsRes::OnMyProfile)
    ON_BN_CLICKED(IDC_DATA_MY_FOLDERS, &CKPage_MyProgramsRes::OnMyFolders)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROG_LIST, &CKPage_MyProgramsRes::OnProgramChanged)
    ON_BN_CLICKED(IDC_PROG_DEFAULT_LOCATION, &CKPage_MyProgramsRes::OnLocationChanged)
    ON_BN_CLICKED(IDC_PROG_ALT_LOCATION, &CKPage_MyProgramsRes::OnLocationChanged)
    ON_BN_CLICKED(IDC_PROG_BROWSE, &CKPage_MyProgramsRes::OnBrowse)
END_MESSAGE_MAP()

CKPage_MyProgramsRes::CKPage_MyProgramsRes()
    : CKPageFrame(IDD_MY_PROGRAMS_RES, KPageCaption::TopLevel, 0, "CKPage_MyProgramsRes"),
      m_nLocation(kDefaultLocation),
      m_hBand(NULL),
      m_pList(NULL)
{
}

CKPage_MyProgramsRes::~CKPage_MyProgramsRes()
{
    DestroyProgramList();
    DeleteDataPageBand(m_hBand);
}

void CKPage_MyProgramsRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    // DDX_Radio exchanges the zero-based place of the chosen button in its group, so
    // kDefaultLocation and kAlternateLocation have to follow the order of the buttons in the
    // dialog.
    DDX_Radio(pDX, IDC_PROG_DEFAULT_LOCATION, m_nLocation);
    DDX_Text(pDX, IDC_PROG_ALT_FOLDER, m_strAlternate);
    DDX_Control(pDX, IDC_PROG_BROWSE, m_btnBrowse);
}

BOOL CKPage_MyProgramsRes::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnInitDialog"));
    CKPageFrame::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnBrowse, kBrowseImage);
    LoadImages();
    // The buttons take x 2 to 106 and 106 to 210 of the tab row; OnPaint draws this page's own tab
    // at 213 to 317.
    CreateDataPageButton(m_btnMyProfile, this, IDC_DATA_MY_PROFILE, IDS_DATA_MY_PROFILE, CRect(2, 0, 106, 25),
                         IDB_DATA_TAB_PROFILE, CRect(11, 6, 89, 23), "Failed to create My Profile Button");
    CreateDataPageButton(m_btnMyFolders, this, IDC_DATA_MY_FOLDERS, IDS_TREE_MY_FOLDERS, CRect(106, 0, 210, 25),
                         IDB_DATA_TAB_FOLDERS, CRect(112, 6, 195, 23), "Failed to create My Folders Button");
    CreatePageHost();
    // The list does not exist yet. Its placeholder is given the same growth that CreateProgramList
    // later gives the list, so both change size alike.
    AddAnchor(GetDlgItem(IDC_PROG_LIST_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, kListGrowth);
    AddAnchor(GetDlgItem(IDC_PROG_HOST_PLACE)->m_hWnd, kDetailsStart, ANCHOR_BOTTOM_RIGHT);
    for (UINT nID : {IDC_PROG_DEFAULT_LOCATION, IDC_PROG_ALT_LOCATION, IDC_PROG_ALT_FOLDER, IDC_PROG_BROWSE,
                     IDC_PROG_LOCATION_LABEL})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    if (CWnd* pHeading = GetDlgItem(IDC_PROG_HINT))
        AddAnchor(pHeading->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    // There is no list and so no selection at this point, which leaves all the location controls
    // disabled.
    UpdateLocationControls();
    return TRUE;
}

BOOL CKPage_MyProgramsRes::LoadImages()
{
    DeleteDataPageBand(m_hBand);
    m_hBand = LoadDataPageBand(IDB_DATA_BAND_PROGRAMS);
    return TRUE;
}

BOOL CKPage_MyProgramsRes::CreatePageHost()
{
    if (!m_Pages.Create(this, DataPageChildRect(this, IDC_PROG_HOST_PLACE), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF)) {
        LogError("Failed To Create KProperities");
        return FALSE;
    }
    m_Pages.SetControlColorBg(Slot(46));
    m_Pages.SetControlVisible(FALSE);
    // The pages are later addressed by kInfoIndex and kDetailsIndex, so the order of these two
    // calls must match the constants.
    m_Pages.InsertPage(IDD_MY_PROGRAMS_RES_INFO, new CKPage_MyProgramsResInfo, kSubPageFlags, FALSE);
    m_Pages.InsertPage(IDD_MY_PROGRAMS_RES_DETAILS, new CKPage_MyProgramsResDetails, kSubPageFlags, FALSE);
    m_Pages.SetPage(kInfoIndex);
    return TRUE;
}

BOOL CKPage_MyProgramsRes::CreateProgramList()
{
    // The leading :: picks the free function; without it the name would mean this method.
    m_pList = ::CreateProgramList(this, IDC_PROG_LIST_PLACE, IDC_PROG_LIST, theGlobals.m_hImageList);
    if (m_pList == NULL)
        return FALSE;
    AddAnchor(m_pList->m_hWnd, ANCHOR_TOP_LEFT, kListGrowth);
    return TRUE;
}

void CKPage_MyProgramsRes::DestroyProgramList()
{
    // This also runs with no list, on the first activation and in the destructor after OnDestroy.
    // The window is destroyed before its object is deleted, and the pointer is then cleared so
    // that a later call cannot delete it twice.
    DestroyAnchoredChild(m_pList);
    delete m_pList;
    m_pList = NULL;
}

CKPage_MyProgramsResDetails* CKPage_MyProgramsRes::GetDetailsPage()
{
    // The count must be greater than the index: a host that got only the hint page has no details
    // page to return.
    if (m_Pages.m_hWnd == NULL || m_Pages.GetPageCount() <= kDetailsIndex)
        return NULL;
    CKPage_MyProgramsResDetails* pPage = dynamic_cast<CKPage_MyProgramsResDetails*>(m_Pages.GetPage(kDetailsIndex));
    // A page whose window is not made yet counts as absent, so callers show it first and ask
    // afterwards.
    return pPage != NULL && pPage->m_hWnd != NULL ? pPage : NULL;
}

CDataApplicationObject* CKPage_MyProgramsRes::SelectedProgram() const
{
    // No list and no selected row both end as -1 and give NULL. The returned program still belongs
    // to its owner.
    const int nRow = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    return nRow >= 0 ? reinterpret_cast<CDataApplicationObject*>(m_pList->GetItemValue(nRow)) : NULL;
}

void CKPage_MyProgramsRes::UpdateLocationControls()
{
    // With a row selected, UpdateData(TRUE) below overwrites the members with what the controls
    // show. A caller that has changed m_nLocation or m_strAlternate must therefore send them to
    // the controls with UpdateData(FALSE) first.
    const BOOL bSelected = m_pList != NULL && m_pList->GetSelectedItem() >= 0;
    GetDlgItem(IDC_PROG_DEFAULT_LOCATION)->EnableWindow(bSelected);
    GetDlgItem(IDC_PROG_ALT_LOCATION)->EnableWindow(bSelected);
    if (bSelected)
        UpdateData(TRUE);
    // With a row selected and the default location chosen, both radio buttons work while the
    // folder box and Browse stay disabled.
    const BOOL bAlternate = bSelected && m_nLocation == kAlternateLocation;
    GetDlgItem(IDC_PROG_ALT_FOLDER)->EnableWindow(bAlternate);
    m_btnBrowse.EnableWindow(bAlternate);
}

void CKPage_MyProgramsRes::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    ActivateRestoreDataPage(this, kNextPageId, kPreviousPageId, kPageId);
    if (!m_bFirstActivation)
        return;
    // A list left from before is removed first, so that its window and object do not stay behind
    // when m_pList is replaced.
    DestroyProgramList();
    // The handler's fill needs the list's window; without it the page stays empty.
    if (CreateProgramList()) {
        CDataMyPrograms& programs = theBackupManager.m_DataMyPrograms;
        // The programs' restore data is filled before the rows that are made for the list.
        programs.FillRestoreData();
        programs.FillRestoreList(m_pList->m_hWnd);
    }
    // Runs without a list as well and then disables the location controls.
    UpdateLocationControls();
}

BOOL CKPage_MyProgramsRes::OnKillActive(int, UINT)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnKillActive"));
    UpdateData(TRUE);
    // Every row is checked whatever page comes next, so even going back is refused while a ticked
    // program has a bad folder.
    for (int nRow = 0; m_pList != NULL && nRow < m_pList->GetItemCount(); ++nRow) {
        if (m_pList->GetCheck(nRow) != kCheckedState)
            continue;
        CDataApplicationObject* pProgram = reinterpret_cast<CDataApplicationObject*>(m_pList->GetItemValue(nRow));
        // Three kinds of row pass: one without a program, one restored to its default location,
        // and one whose alternate folder exists. An alternate location with no folder chosen
        // fails, since IsFolder refuses an empty path.
        if (pProgram == NULL || !pProgram->m_bAltRestore || IsFolder(pProgram->m_csAltRestoreFolder))
            continue;
        // The row at fault is selected before the message, so the user can see which program is
        // meant.
        m_pList->SelectItem(nRow);
        AfxMessageBox(IDS_PROGRAM_BAD_ALTERNATE, MB_OK);
        // The refused step has used up the host's targets, so they are set again; otherwise the
        // next click would have nowhere to go.
        KeepDataPageTargets(this, kNextPageId, kPreviousPageId);
        return FALSE;
    }
    return TRUE;
}

void CKPage_MyProgramsRes::OnProgramChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* pChange = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // The list also sends this message for lost selection and for other state changes, and only a
    // row that is now selected counts. m_pList is still NULL while the list is being created, as
    // it is assigned after the creation returns.
    if (pChange->iItem < 0 || (pChange->uNewState & LVIS_SELECTED) == 0 || m_pList == NULL)
        return;
    CDataApplicationObject* pProgram = reinterpret_cast<CDataApplicationObject*>(m_pList->GetItemValue(pChange->iItem));
    if (pProgram == NULL)
        return;
    // The program's settings go to the members here and to the controls by UpdateData(FALSE)
    // below. That must happen before UpdateLocationControls, which reads the controls back.
    m_nLocation = pProgram->m_bAltRestore ? kAlternateLocation : kDefaultLocation;
    m_strAlternate = pProgram->m_csAltRestoreFolder;
    // The details page may get its window only when it is first shown, and GetDetailsPage returns
    // NULL until then.
    m_Pages.SetPage(kDetailsIndex);
    if (CKPage_MyProgramsResDetails* pDetails = GetDetailsPage())
        pDetails->SetProgram(pProgram);
    m_Pages.SetPage(kDetailsIndex);
    UpdateData(FALSE);
    UpdateLocationControls();
}

void CKPage_MyProgramsRes::OnLocationChanged()
{
    // Without a selected program there is nowhere to store the choice, and only the enabled state
    // is refreshed.
    if (CDataApplicationObject* pProgram = SelectedProgram()) {
        UpdateData(TRUE);
        pProgram->m_bAltRestore = m_nLocation == kAlternateLocation;
    }
    UpdateLocationControls();
}

void CKPage_MyProgramsRes::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder(CString());
    // An empty result leaves the earlier folder and the chosen location untouched.
    if (folder.IsEmpty())
        return;
    m_strAlternate = folder;
    if (CDataApplicationObject* pProgram = SelectedProgram())
        pProgram->m_csAltRestoreFolder = folder;
    // The new folder must be in the edit box before OnLocationChanged, which reads the controls
    // and would otherwise put the old text back into m_strAlternate.
    UpdateData(FALSE);
    OnLocationChanged();
}

void CKPage_MyProgramsRes::OnMyProfile()
{
    // No check is made here; the ticked programs are tested in OnKillActive when the page is left.
    GoToDataPage(this, kMyProfilePageId);
}

void CKPage_MyProgramsRes::OnMyFolders()
{
    GoToDataPage(this, kMyFoldersPageId);
}

void CKPage_MyProgramsRes::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    ClipChildren(&mem);
    PaintDataPage(&mem, this, Slot(2), IDC_PROG_LIST_PLACE, m_hBand, CRect(213, 0, 317, 25), IDS_TREE_MY_PROGRAMS);
}

void CKPage_MyProgramsRes::OnSize(UINT nType, int cx, int cy)
{
    CKPageFrame::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED || !m_bInitDone || m_Pages.m_hWnd == NULL)
        return;
    // Only the host is moved by hand, to its placeholder's new rectangle. The list has an anchor
    // of its own.
    m_Pages.MoveWindow(DataPageChildRect(this, IDC_PROG_HOST_PLACE));
}

void CKPage_MyProgramsRes::OnDestroy()
{
    CKPageFrame::OnDestroy();
    DestroyProgramList();
    DeleteDataPageBand(m_hBand);
}
