/*
 * Runs the program list of the backup wizard and the sub-page beside it that shows one program's
 * details. On first activation the page creates the list, and theBackupManager.m_DataMyPrograms
 * fills its rows; each row's item value is used as a CDataApplicationObject pointer. A selection
 * notification switches the inner host to the details page and hands that pointer to ShowProgram,
 * which keeps it for the links dialog. The show-unavailable choice travels between the check box,
 * m_bShowUnavailable and the registry settings. List and band picture are released in OnDestroy
 * and again in the destructor, so both releases reset their handles.
 */
#include "CKPage_MyPrograms.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CColorScheme.h"
#include "CDataApplicationObject.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "CTraceScope.h"
#include "DataPageParts.h"
#include "LaterDialogs.h"
#include "resource.h"

namespace {

const int kHelpImage = 13;
const int kWebImage = 44;
const UINT kSubPageFlags = KPAGE_HIDEBAR;
// The 75 here and in kDetailsStart belong together: the list's right edge and the details area's
// left edge are anchored alike, so the two keep their distance when the page is resized. Change
// both or neither.
const CSize kListGrowth(75, 100);
const CSize kDetailsStart(75, 0);
const char kDefinitionsUrl[] = "http://www.brannock.example/products/qxr_shared/kscript.html";
const char kHelpTopic[] = "help/Backup/what%20to%20backup/My%20Programs/addingitems.htm";
const COLORREF kNotSupported = RGB(255, 0, 0);
// The two GetCheck results that OnShowUnavailable may overwrite; a row reporting another value
// keeps it.
const int kUncheckedState = 1;
const int kCheckedState = 2;

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

void LogError(const char* lpszText)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

// The rows show the programs' own icons from the system's list.
HIMAGELIST SystemSmallIcons()
{
    // With SHGFI_SYSICONINDEX the return value of SHGetFileInfo is the system image list itself;
    // the desktop merely serves as an item that exists everywhere. The list belongs to the system
    // and must not be destroyed, which is why the control is created with LVS_SHAREIMAGELISTS.
    // NULL means that the rows go without icons.
    HIMAGELIST hSystem = NULL;
    LPITEMIDLIST pidl = NULL;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(NULL, CSIDL_DESKTOP, &pidl))) {
        SHFILEINFOA info = {};
        // SHGFI_PIDL makes the shell read the first argument as an item ID list, hence the cast
        // from a pointer that is no string.
        hSystem = (HIMAGELIST)::SHGetFileInfoA((LPCSTR)pidl, 0, &info, sizeof(info),
                                               SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        ::CoTaskMemFree(pidl);
    }
    return hSystem;
}

}  // namespace

// "Program Details" before a program is chosen.

CKPage_MyProgramsBlank::CKPage_MyProgramsBlank()
    : CKPageFrame(IDD_MY_PROGRAMS_BLANK, KPageCaption::SubPage, IDS_PROGRAM_DETAILS, "CKPage_MyProgramsBlank")
{
}

BOOL CKPage_MyProgramsBlank::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    AddAnchor(GetDlgItem(IDC_PROG_HINT)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    return TRUE;
}

// The details of one program.

BEGIN_MESSAGE_MAP(CKPage_MyProgramsDetails, CKPageFrame)
    ON_BN_CLICKED(IDC_PROG_LINKS, &CKPage_MyProgramsDetails::OnLinks)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKPage_MyProgramsDetails::CKPage_MyProgramsDetails()
    : CKPageFrame(IDD_MY_PROGRAMS_DETAILS, KPageCaption::SubPage, IDS_PROGRAM_DETAILS, "CKPage_MyProgramsDetails"),
      m_pProgram(NULL)
{
}

void CKPage_MyProgramsDetails::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROG_NAME, m_name);
    DDX_Control(pDX, IDC_PROG_LABEL, m_label);
    DDX_Control(pDX, IDC_PROG_NOTE_LABEL, m_noteLabel);
    DDX_Control(pDX, IDC_PROG_SUPPORT, m_support);
    DDX_Control(pDX, IDC_PROG_NOTE, m_note);
    DDX_Control(pDX, IDC_PROG_HOMEPAGE, m_homePage);
    DDX_Control(pDX, IDC_PROG_LINKS, m_btnLinks);
}

BOOL CKPage_MyProgramsDetails::OnInitDialog()
{
    // The base call comes first because the lines below use m_btnLinks.m_hWnd, which is bound in
    // DoDataExchange.
    CKPageFrame::OnInitDialog();
    for (UINT nID : {IDC_PROG_NAME, IDC_PROG_VERSION, IDC_PROG_HOMEPAGE, IDC_PROG_SUPPORT})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_PROG_NOTE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnLinks.m_hWnd, ANCHOR_BOTTOM_LEFT);
    theGlobals.StyleToolButton(&m_btnLinks, kHelpImage);
    return TRUE;
}

void CKPage_MyProgramsDetails::ShowProgram(CDataApplicationObject* pProgram)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("ShowProgram"));
    // Stored before the window test, so OnLinks follows the latest program even when no controls
    // could be filled. The object is borrowed: the page never deletes it.
    m_pProgram = pProgram;
    if (pProgram == NULL || m_hWnd == NULL)
        return;
    SetDlgItemText(IDC_PROG_NAME, pProgram->m_csName);
    CString version;
    // Puts the installed version into the placeholder of the localized line, so translators can
    // place it freely.
    AfxFormatString1(version, IDS_PROGRAM_VERSION_LINE, pProgram->m_csInstalledVersion);
    SetDlgItemText(IDC_PROG_VERSION, version);
    SetDlgItemText(IDC_PROG_HOMEPAGE, pProgram->m_csZadaPageText);
    m_homePage.SetHyperLink(pProgram->m_csZadaPageURL);
    SetDlgItemText(IDC_PROG_NOTE, pProgram->m_csNote);
    // Every state except kSupported gives red. OnCtlColor applies the colour later, when the label
    // paints.
    m_support.m_crText = pProgram->m_nSupportState != CDataApplicationObject::kSupported ? kNotSupported : RGB(0, 0, 0);
    SetDlgItemText(IDC_PROG_SUPPORT, pProgram->m_csSupportText);
    // Changing m_crText does not repaint by itself; two programs with the same support text but
    // different states need this.
    m_support.Invalidate();
    UpdateData(FALSE);
}

HBRUSH CKPage_MyProgramsDetails::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base runs first because it sets the page's text colour on the DC; the label's colour
    // must be the last one set. Its brush is returned unchanged, so the background stays the
    // page's. The mask accepts plain RGB values only: 0x000000FF (red) passes, while (COLORREF)-1
    // has its top byte set and leaves the page's colour.
    HBRUSH hbr = CKPageFrame::OnCtlColor(pDC, pWnd, nCtlColor);
    // The page's own text colour would cover the one the label was given.
    if (pWnd != NULL && pWnd->m_hWnd == m_support.m_hWnd && (m_support.m_crText & 0xFF000000) == 0)
        pDC->SetTextColor(m_support.m_crText);
    return hbr;
}

void CKPage_MyProgramsDetails::OnLinks()
{
    // Nothing to show until ShowProgram has been given a program.
    if (m_pProgram == NULL)
        return;
    ProgramLinksInfo info;
    info.author = m_pProgram->m_csAuthorName;
    info.company = m_pProgram->m_csAuthorCompany;
    info.date = m_pProgram->m_csAuthorDate;
    info.homePage = m_pProgram->m_csAuthorZadaPage;
    info.email = m_pProgram->m_csAuthorEmail;
    RunProgramLinksDialog(info);
}

// The page.

BEGIN_MESSAGE_MAP(CKPage_MyPrograms, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_DATA_MY_PROFILE, &CKPage_MyPrograms::OnMyProfile)
    ON_BN_CLICKED(IDC_DATA_MY_FOLDERS, &CKPage_MyPrograms::OnMyFolders)
    ON_BN_CLICKED(IDC_PROG_SHOW_UNAVAILABLE, &CKPage_MyPrograms::OnShowUnavailable)
    ON_BN_CLICKED(IDC_PROG_DEFINITIONS_WEB, &CKPage_MyPrograms::OnDefinitionsWeb)
    ON_BN_CLICKED(IDC_PROG_HELP, &CKPage_MyPrograms::OnHelp)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROG_LIST, &CKPage_MyPrograms::OnProgramSelected)
END_MESSAGE_MAP()

CKPage_MyPrograms::CKPage_MyPrograms()
    : CKPageFrame(IDD_MY_PROGRAMS, KPageCaption::TopLevel, 0, "CKPage_MyPrograms"),
      m_bShowUnavailable(theGlobals.m_Registry.ShowUnAvaliablePro != 0),
      m_pList(NULL),
      m_hBand(NULL)
{
}

CKPage_MyPrograms::~CKPage_MyPrograms()
{
    // Normally OnDestroy has already done both; this covers a page object whose window was never
    // created. Repeating them is harmless because each leaves its member NULL.
    DestroyProgramList();
    DeleteDataPageBand(m_hBand);
}

void CKPage_MyPrograms::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROG_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_PROG_DEFINITIONS_WEB, m_btnDefinitionsWeb);
    // Ties the check box to m_bShowUnavailable in both directions; OnKillActive and
    // OnShowUnavailable read it back through UpdateData(TRUE).
    DDX_Check(pDX, IDC_PROG_SHOW_UNAVAILABLE, m_bShowUnavailable);
}

BOOL CKPage_MyPrograms::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnInitDialog"));
    CKPageFrame::OnInitDialog();
    LoadImages();
    // The captioned rectangles form a row of tabs 104 wide: 2 to 106, 106 to 210, and the box from
    // 213 to 317 that OnPaint uses for this page's own name. That third place gets no button, as
    // the page is already open.
    CreateDataPageButton(m_btnMyProfile, this, IDC_DATA_MY_PROFILE, IDS_DATA_MY_PROFILE, CRect(2, 0, 106, 25),
                         IDB_DATA_TAB_PROFILE, CRect(11, 6, 89, 23), "Failed to create My Profile Button");
    CreateDataPageButton(m_btnMyFolders, this, IDC_DATA_MY_FOLDERS, IDS_TREE_MY_FOLDERS, CRect(106, 0, 210, 25),
                         IDB_DATA_TAB_FOLDERS, CRect(112, 6, 195, 23), "Failed to create My Folders Button");
    theGlobals.StyleToolButton(&m_btnHelp, kHelpImage, (COLORREF)-1, Slot(2));
    theGlobals.StyleToolButton(&m_btnDefinitionsWeb, kWebImage, (COLORREF)-1, Slot(2));
    CreatePageHost();
    AddAnchor(GetDlgItem(IDC_PROG_LIST_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, kListGrowth);
    AddAnchor(GetDlgItem(IDC_PROG_HOST_PLACE)->m_hWnd, kDetailsStart, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnHelp.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_PROG_SHOW_UNAVAILABLE)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(m_btnDefinitionsWeb.m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

BOOL CKPage_MyPrograms::LoadImages()
{
    // Frees the earlier picture first, so a repeated load does not leak a bitmap.
    DeleteDataPageBand(m_hBand);
    m_hBand = LoadDataPageBand(IDB_DATA_BAND_PROGRAMS);
    return TRUE;
}

BOOL CKPage_MyPrograms::CreatePageHost()
{
    const CRect rc = DataPageChildRect(this, IDC_PROG_HOST_PLACE);
    if (!m_Pages.Create(this, rc, KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF)) {
        LogError("Failed To Create KProperities");
        return FALSE;
    }
    m_Pages.SetControlColorBg(Slot(46));
    m_Pages.SetControlVisible(FALSE);
    // The insertion order must match kBlankIndex (0) and kDetailsIndex (1), by which the pages are
    // addressed afterwards.
    m_Pages.InsertPage(IDD_MY_PROGRAMS_BLANK, new CKPage_MyProgramsBlank, kSubPageFlags, FALSE);
    m_Pages.InsertPage(IDD_MY_PROGRAMS_DETAILS, new CKPage_MyProgramsDetails, kSubPageFlags, FALSE);
    m_Pages.SetPage(kBlankIndex);
    return TRUE;
}

BOOL CKPage_MyPrograms::CreateProgramList()
{
    // The :: is needed: inside the class the plain name would find this method instead of the
    // shared helper. The page owns the returned list and frees it in DestroyProgramList.
    m_pList = ::CreateProgramList(this, IDC_PROG_LIST_PLACE, IDC_PROG_LIST, SystemSmallIcons());
    if (m_pList == NULL)
        return FALSE;
    AddAnchor(m_pList->m_hWnd, ANCHOR_TOP_LEFT, kListGrowth);
    return TRUE;
}

void CKPage_MyPrograms::DestroyProgramList()
{
    // The window goes before its C++ object. Setting the pointer to NULL afterwards tells the
    // handlers that there is no list, and they test for it.
    DestroyAnchoredChild(m_pList);
    delete m_pList;
    m_pList = NULL;
}

CKPage_MyProgramsDetails* CKPage_MyPrograms::GetDetailsPage()
{
    // An index equal to the count is already out of range: with one page inserted, index 1 is
    // refused. A page without a window also yields NULL, since ShowProgram could not fill its
    // controls.
    if (m_Pages.m_hWnd == NULL || m_Pages.GetPageCount() <= kDetailsIndex)
        return NULL;
    CKPage_MyProgramsDetails* pPage = dynamic_cast<CKPage_MyProgramsDetails*>(m_Pages.GetPage(kDetailsIndex));
    return pPage != NULL && pPage->m_hWnd != NULL ? pPage : NULL;
}

void CKPage_MyPrograms::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    ActivateDataPage(this, kPageId);
    // Later visits stop here, so the list keeps its rows and the user's ticks instead of being
    // refilled from the saved job.
    if (!m_bFirstActivation)
        return;
    m_bShowUnavailable = theGlobals.m_Registry.ShowUnAvaliablePro != 0;
    CheckDlgButton(IDC_PROG_SHOW_UNAVAILABLE, m_bShowUnavailable ? BST_CHECKED : BST_UNCHECKED);
    DestroyProgramList();
    // Without the list the handler has nothing to fill: the page stays empty.
    if (!CreateProgramList())
        return;
    CDataMyPrograms& programs = theBackupManager.m_DataMyPrograms;
    // The definitions are reloaded before the fill, because the rows are built from them.
    programs.ReloadDefinitions();
    programs.FillBackupData(m_pList->m_hWnd, m_bShowUnavailable);
}

BOOL CKPage_MyPrograms::OnKillActive(int, UINT)
{
    // Fetches the check box state into m_bShowUnavailable before the page is left; TRUE lets the
    // change go ahead.
    UpdateData(TRUE);
    return TRUE;
}

void CKPage_MyPrograms::OnMyProfile()
{
    GoToDataPage(this, kMyProfilePageId);
}

void CKPage_MyPrograms::OnMyFolders()
{
    GoToDataPage(this, kMyFoldersPageId);
}

void CKPage_MyPrograms::OnShowUnavailable()
{
    UpdateData(TRUE);
    if (m_pList != NULL) {
        // The refill takes the ticks from the saved job; the user's ticks of
        // this visit must survive a mere change of what is shown.
        CStringArray ticked;
        // Ticks are remembered by the name in column 0, not by row number, since showing or hiding
        // programs shifts the rows.
        for (int nRow = 0; nRow < m_pList->GetItemCount(); ++nRow) {
            if (m_pList->GetCheck(nRow) == kCheckedState)
                ticked.Add(m_pList->GetItemText(nRow, 0));
        }
        theBackupManager.m_DataMyPrograms.FillBackupData(m_pList->m_hWnd, m_bShowUnavailable);
        for (int nRow = 0; nRow < m_pList->GetItemCount(); ++nRow) {
            const int nState = m_pList->GetCheck(nRow);
            // Rows in neither of the two plain states are left as the fill made them.
            if (nState != kCheckedState && nState != kUncheckedState)
                continue;
            BOOL bTicked = FALSE;
            for (INT_PTR i = 0; i < ticked.GetSize() && !bTicked; ++i)
                bTicked = ticked[i].CompareNoCase(m_pList->GetItemText(nRow, 0)) == 0;
            // Sets both ways, so the user's choice overrides the saved job. If only "Alpha" was
            // ticked and the refill ticks "Beta", "Alpha" is ticked again and "Beta" is cleared.
            // Case is ignored in the comparison.
            m_pList->SetCheck(nRow, bTicked ? CCheckListCtrl::CHECK_OP_CHECK : CCheckListCtrl::CHECK_OP_UNCHECK);
        }
    }
    theGlobals.m_Registry.ShowUnAvaliablePro = m_bShowUnavailable ? 1 : 0;
}

void CKPage_MyPrograms::OnDefinitionsWeb()
{
    theGlobals.OpenURL(kDefinitionsUrl, FALSE);
}

void CKPage_MyPrograms::OnHelp()
{
    theGlobals.ShowHelp(kHelpTopic);
}

void CKPage_MyPrograms::OnProgramSelected(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* pChange = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // A list view reports lost selections too: moving from row 2 to row 5 sends a notice for row 2
    // without LVIS_SELECTED, dropped here, and one for row 5 that passes. An iItem of -1 stands
    // for all rows and has no value to read.
    if (pChange->iItem < 0 || (pChange->uNewState & LVIS_SELECTED) == 0 || m_pList == NULL)
        return;
    // Brought up before the program is handed over, because GetDetailsPage returns NULL while the
    // details page has no window.
    m_Pages.SetPage(kDetailsIndex);
    if (CKPage_MyProgramsDetails* pDetails = GetDetailsPage())
        pDetails->ShowProgram(reinterpret_cast<CDataApplicationObject*>(m_pList->GetItemValue(pChange->iItem)));
    m_Pages.SetPage(kDetailsIndex);
}

void CKPage_MyPrograms::OnPaint()
{
    CPaintDC dc(this);
    // Drawing goes through mem; being declared after dc it is destroyed first, while dc is still
    // valid.
    CMemoryDC mem(&dc);
    ClipChildren(&mem);
    PaintDataPage(&mem, this, Slot(2), IDC_PROG_LIST_PLACE, m_hBand, CRect(213, 0, 317, 25), IDS_TREE_MY_PROGRAMS);
}

void CKPage_MyPrograms::OnSize(UINT nType, int cx, int cy)
{
    // The base call precedes the move because the host takes over the placeholder's rectangle as
    // it stands afterwards. The tests below also catch sizes that arrive before OnInitDialog has
    // made the host.
    CKPageFrame::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED || !m_bInitDone || m_Pages.m_hWnd == NULL)
        return;
    m_Pages.MoveWindow(DataPageChildRect(this, IDC_PROG_HOST_PLACE));
}

void CKPage_MyPrograms::OnDestroy()
{
    CKPageFrame::OnDestroy();
    DestroyProgramList();
    DeleteDataPageBand(m_hBand);
}
