/*
 * Shows the job's data items in a check-box tree with a host beside it that displays a page for
 * the selected item. The first activation fills the tree and prepares pages for the ticked items;
 * other pages are made when their item is selected and then reused. Pages are remembered by item
 * type and, for types that bind a record, by that record too. Tick changes are passed to the
 * backup manager by category, and the summary is refreshed after them.
 */
#include "CKPage_DataView.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CKPage_ItemIntro.h"
#include "CKPage_ItemNotAvailable.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "DataPageParts.h"
#include "DataViewItemPages.h"
#include "resource.h"

namespace {

const int kRootType = 0;
const UINT kIntroTemplate = 2023;
const UINT kNotAvailableTemplate = 2192;
const UINT kItemPageFlags = KPAGE_HIDEBAR;

// The programs the data view looks for before it offers their page.
struct Lookout
{
    int type;
    UINT nameId;
    UINT iconId;
    BOOL pageWhenPresent;  // the roots of profiles and identities have none
};
// If type 28 is not found, the shared "not available" page is shown; if it is found, its own page
// follows. Type 2 has FALSE, so when it is present no page is opened for the item.
const Lookout kLookouts[] = {
    {2, IDS_PROGRAM_OUTLOOK, IDI_MISSING_OUTLOOK, FALSE},
    {16, IDS_PROGRAM_OE, IDI_MISSING_OE, FALSE},
    {28, IDS_PROGRAM_EUDORA, IDI_MISSING_EUDORA, TRUE},
    {64, IDS_PROGRAM_MSN, IDI_MISSING_MSN, TRUE},
};

// Selection categories of the engine by item type; the others are not reported.
struct Category
{
    int type;
    int category;
};
// Type 15 gives category 9, while type 2 is not listed and gives -1. Zero is a real category, so
// callers must test for >= 0.
const Category kCategories[] = {
    {3, 0},  {17, 1}, {28, 2},  {27, 3},  {14, 4},  {25, 5},  {15, 9},
    {64, 10}, {44, 11}, {47, 12}, {84, 13}, {85, 14},
};

int CategoryOf(int type)
{
    for (const Category& c : kCategories) {
        if (c.type == type)
            return c.category;
    }
    return -1;
}

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

void LogError(const char* lpszText)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_DataView, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_DATA_MY_FOLDERS, &CKPage_DataView::OnMyFolders)
    ON_BN_CLICKED(IDC_DATA_MY_PROGRAMS, &CKPage_DataView::OnMyPrograms)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_DATA_ITEM_TREE, &CKPage_DataView::OnTreeCheckChange)
    ON_NOTIFY(TVN_SELCHANGED, IDC_DATA_ITEM_TREE, &CKPage_DataView::OnSelChangedTree)
    ON_MESSAGE(WM_COLORS_CHANGED, &CKPage_DataView::OnColorsChanged)
END_MESSAGE_MAP()

CKPage_DataView::CKPage_DataView()
    : CKPageFrame(IDD_DATA_VIEW, KPageCaption::TopLevel, 0, "CKPage_DataView"),
      m_hBand(NULL),
      m_nNotAvailableIndex(-1),
      m_nIntroIndex(-1)
{
}

CKPage_DataView::~CKPage_DataView()
{
    DeleteDataPageBand(m_hBand);
}

// Builds the tree and the tab buttons only. The page host and the tree's contents wait for the
// first activation.
BOOL CKPage_DataView::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnInitDialog"));
    CKPageFrame::OnInitDialog();
    LoadImages();
    CreateTree();
    CreateDataPageButtons();
    if (m_tree.m_hWnd != NULL)
        AddAnchor(m_tree.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_QUARTER);
    // The host does not exist yet, so its placeholder carries the anchor. OnSize later copies the
    // placeholder's rectangle to the host.
    AddAnchor(GetDlgItem(IDC_DATA_HOST_PLACE)->m_hWnd, ANCHOR_TOP_QUARTER, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

BOOL CKPage_DataView::LoadImages()
{
    DeleteDataPageBand(m_hBand);
    m_hBand = LoadDataPageBand(IDB_DATA_BAND_PROFILE);
    return TRUE;
}

// The result is 0 on both paths; whether the tree exists is told by m_tree.m_hWnd, which
// OnInitDialog and OnSetActive test.
int CKPage_DataView::CreateTree()
{
    CRect rc;
    GetDlgItem(IDC_DATA_TREE_PLACE)->GetWindowRect(&rc);
    ScreenToClient(&rc);
    const DWORD dwStyle =
        WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    if (!m_tree.Create(dwStyle, rc, this, IDC_DATA_ITEM_TREE)) {
        LogError("Failed to create Tree Control view");
        return 0;
    }
    m_tree.Intilize();
    // A tree view does not destroy its normal image list, so the shared global one can be attached
    // here.
    if (theGlobals.m_hImageList != NULL)
        TreeView_SetImageList(m_tree.m_hWnd, theGlobals.m_hImageList, TVSIL_NORMAL);
    return 0;
}

void CKPage_DataView::CreateDataPageButtons()
{
    CreateDataPageButton(m_btnMyFolders, this, IDC_DATA_MY_FOLDERS, IDS_TREE_MY_FOLDERS, CRect(106, 0, 210, 25),
                         IDB_DATA_TAB_FOLDERS, CRect(112, 6, 195, 23), "Failed to create My Folders Button");
    CreateDataPageButton(m_btnMyPrograms, this, IDC_DATA_MY_PROGRAMS, IDS_TREE_MY_PROGRAMS, CRect(213, 0, 317, 25),
                         IDB_DATA_TAB_PROGRAMS, CRect(214, 6, 309, 23), "Failed to create My Programs Button");
}

void CKPage_DataView::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    ActivateDataPage(this, kPageId);
    if (!m_bFirstActivation)
        return;
    // Page indices belong to one page host, so all of them are forgotten before the host is
    // created and filled.
    m_nNotAvailableIndex = -1;
    m_nIntroIndex = -1;
    m_itemPages.clear();
    CreatePageHost();
    if (m_tree.m_hWnd == NULL)
        return;
    theBackupManager.FillDataView(m_tree.m_hWnd);
    // The pages of what the job ticks exist before the user opens them, so
    // that their data is there for the backup.
    for (HTREEITEM hItem = m_tree.GetFirstCheckedItem(); hItem != NULL; hItem = m_tree.GetNextCheckedItem(hItem)) {
        // FALSE prepares the page without asking for it to be shown. The tick is then reported,
        // just as if the user had set it.
        ShowItemPage(hItem, FALSE);
        UpdateItemSelection(hItem);
    }
    theBackupManager.m_ProjectDataManager.UpdateSummary(5, m_hWnd);
}

BOOL CKPage_DataView::OnKillActive(int, UINT)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnKillActive"));
    return TRUE;
}

// Can be called again without harm: an existing host is kept. If creation fails, the host's window
// stays NULL and ShowItemPage does nothing.
BOOL CKPage_DataView::CreatePageHost()
{
    if (m_Pages.m_hWnd != NULL)
        return TRUE;
    // The placeholder is measured now and not in OnInitDialog, so a resize before the first
    // activation is taken into account.
    CRect rc;
    GetDlgItem(IDC_DATA_HOST_PLACE)->GetWindowRect(&rc);
    ScreenToClient(&rc);
    m_Pages.SetBtnColors(Slot(4), Slot(5));
    if (!m_Pages.Create(this, rc, KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF)) {
        LogError("Failed to create KProperities");
        return FALSE;
    }
    m_Pages.SetControlColorBg(RGB(200, 200, 200));
    m_Pages.SetControlVisible(FALSE);
    // The introduction is the root item's page as well.
    m_nIntroIndex = m_Pages.InsertPage(kIntroTemplate, new CKPage_ItemIntro, kItemPageFlags, FALSE);
    m_Pages.SetPage(m_nIntroIndex);
    return TRUE;
}

// Returns the index under which the host keeps the page. This class stores such indices and
// removes no page, so they stay valid as long as the host does.
int CKPage_DataView::InsertItemPage(UINT nTemplateID, CKPageDlg* pPage, BOOL bShow)
{
    const int nIndex = m_Pages.InsertPage(nTemplateID, pPage, kItemPageFlags, !bShow);
    if (bShow)
        m_Pages.SetPage(nIndex);
    return nIndex;
}

CKPage_ItemNotAvailable* CKPage_DataView::GetNotAvailablePage()
{
    return m_nNotAvailableIndex < 0 ? NULL
                                    : dynamic_cast<CKPage_ItemNotAvailable*>(m_Pages.GetPage(m_nNotAvailableIndex));
}

// One page serves all the programs in kLookouts. It is created once, and its name and icon are
// replaced on each call.
void CKPage_DataView::ShowNotAvailable(UINT nNameID, UINT nIconID, BOOL bShow)
{
    if (m_nNotAvailableIndex == -1)
        m_nNotAvailableIndex = InsertItemPage(kNotAvailableTemplate, new CKPage_ItemNotAvailable, bShow);
    else if (bShow)
        m_Pages.SetPage(m_nNotAvailableIndex);
    CKPage_ItemNotAvailable* pPage = GetNotAvailablePage();
    // The name and icon are set only once the page has a window, which a page inserted without
    // being shown may not have yet.
    if (pPage != NULL && pPage->m_hWnd != NULL) {
        pPage->SetItemName(nNameID);
        pPage->SetItemIcon(nIconID);
    }
}

// Looks a page up without creating it, using the same key as ShowItemPage; the two must be changed
// together. The result is -1 for an item without data or with no page of its own so far, including
// one that only led to the "not available" page.
int CKPage_DataView::GetItemPageIndex(HTREEITEM hItem) const
{
    const CTreeItemData* pData = hItem != NULL ? reinterpret_cast<const CTreeItemData*>(m_tree.GetItemData(hItem)) : NULL;
    if (pData == NULL)
        return -1;
    if (pData->type == kRootType)
        return m_nIntroIndex;
    const DataViewItemPage* pEntry = FindDataViewItemPage(pData->type);
    const DWORD_PTR record = pEntry != NULL && pEntry->bind ? pData->data : 0;
    auto it = m_itemPages.find(std::make_pair(pData->type, record));
    return it != m_itemPages.end() ? it->second : -1;
}

// Finds or creates the page for an item. The root gets the introduction, a program that is looked
// for must be present, and the remaining items go through the page table. With bShow FALSE a new
// page is only prepared.
void CKPage_DataView::ShowItemPage(HTREEITEM hItem, BOOL bShow)
{
    const CTreeItemData* pData = hItem != NULL ? reinterpret_cast<const CTreeItemData*>(m_tree.GetItemData(hItem)) : NULL;
    if (pData == NULL || m_Pages.m_hWnd == NULL)
        return;
    if (pData->type == kRootType) {
        if (m_nIntroIndex == -1)
            m_nIntroIndex = m_Pages.InsertPage(kIntroTemplate, new CKPage_ItemIntro, kItemPageFlags, FALSE);
        if (bShow)
            m_Pages.SetPage(m_nIntroIndex);
        return;
    }
    const DataViewItemPage* pEntry = FindDataViewItemPage(pData->type);
    // Types that are not in the list pass through this loop untouched and go straight on to the
    // page table.
    for (const Lookout& lookout : kLookouts) {
        if (lookout.type != pData->type)
            continue;
        // Until a program's handler says otherwise, the program is not here.
        const BOOL bPresent = pEntry != NULL && pEntry->isAvailable && pEntry->isAvailable();
        if (!bPresent) {
            ShowNotAvailable(lookout.nameId, lookout.iconId, bShow);
            return;
        }
        if (!lookout.pageWhenPresent)
            return;
    }
    if (pEntry == NULL || !pEntry->create)
        return;
    // If a type binds records, two items with records A and B get two pages. If it does not, both
    // map to (type, 0) and share one.
    const std::pair<int, DWORD_PTR> key(pData->type, pEntry->bind ? pData->data : 0);
    auto it = m_itemPages.find(key);
    if (it != m_itemPages.end()) {
        // A profile's or identity's page comes forward whenever its item is met.
        if (bShow || pEntry->bind)
            m_Pages.SetPage(it->second);
        return;
    }
    CKPageDlg* pPage = pEntry->create();
    if (pPage == NULL)
        return;
    const int nIndex = InsertItemPage(pEntry->templateId, pPage, bShow);
    m_itemPages[key] = nIndex;
    // Binding happens once, when the page is created. Later visits find the page by its record and
    // need no new binding.
    if (pEntry->bind)
        pEntry->bind(pPage, pData->data);
}

// Reports the item's tick under its category, together with a name if the page table supplies one,
// otherwise an empty one. Type 28 is reported as category 2; type 2 has no category and only
// refreshes the summary.
void CKPage_DataView::UpdateItemSelection(HTREEITEM hItem)
{
    const CTreeItemData* pData = hItem != NULL ? reinterpret_cast<const CTreeItemData*>(m_tree.GetItemData(hItem)) : NULL;
    if (pData == NULL)
        return;
    const int nCategory = CategoryOf(pData->type);
    if (nCategory >= 0) {
        const DataViewItemPage* pEntry = FindDataViewItemPage(pData->type);
        CString name;
        if (pEntry != NULL && pEntry->selectionName)
            name = pEntry->selectionName(pData->data);
        theBackupManager.SetItemSelected(m_tree.IsItemChecked(hItem), nCategory, name);
    }
    theBackupManager.m_ProjectDataManager.UpdateSummary(4, m_hWnd);
}

// Treats the selected item as the one whose tick changed, and does nothing when none is selected.
void CKPage_DataView::OnTreeCheckChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM hCaret = m_tree.GetSelectedItem();
    if (hCaret == NULL)
        return;
    // Descendants follow the item and are not reported one by one.
    if (m_tree.ItemHasChildren(hCaret))
        m_tree.CheckItemChildern(hCaret);
    UpdateItemSelection(hCaret);
}

void CKPage_DataView::OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    ShowItemPage(reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem, TRUE);
}

void CKPage_DataView::OnMyFolders()
{
    GoToDataPage(this, kMyFoldersPageId);
}

void CKPage_DataView::OnMyPrograms()
{
    GoToMyProgramsPage(this);
}

void CKPage_DataView::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    ClipChildren(&mem);
    // The band fills 2 to 106, left of the two tab buttons, which start at 106 and 213.
    PaintDataPage(&mem, this, Slot(2), IDC_DATA_HOST_PLACE, m_hBand, CRect(2, 0, 106, 25), IDS_DATA_MY_PROFILE);
}

// The base class has to run first: it moves the anchored placeholder, whose new rectangle the host
// then takes over.
void CKPage_DataView::OnSize(UINT nType, int cx, int cy)
{
    CKPageFrame::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED || !m_bInitDone || m_Pages.m_hWnd == NULL)
        return;
    CRect rc;
    GetDlgItem(IDC_DATA_HOST_PLACE)->GetWindowRect(&rc);
    ScreenToClient(&rc);
    m_Pages.MoveWindow(&rc);
}

LRESULT CKPage_DataView::OnColorsChanged(WPARAM, LPARAM)
{
    SetBackgroundColor(Slot(2), TRUE);
    SetTextColor(Slot(3), TRUE);
    // The colours may change before the first activation, when there is no host to update.
    if (m_Pages.m_hWnd != NULL)
        m_Pages.UpdateAllPages();
    Invalidate();
    return 0;
}

// The engine's pointer is cleared only if it is this page's tree, and before the base class
// handles the destruction, so it does not outlive the control.
void CKPage_DataView::OnDestroy()
{
    // The engine keeps the tree to save its ticks with the job; it goes now.
    if (theBackupManager.m_pDataView == &m_tree)
        theBackupManager.m_pDataView = NULL;
    CKPageFrame::OnDestroy();
    DeleteDataPageBand(m_hBand);
}
