/*
 * Runs the page that pairs a lazily filled shell tree with a list of the selected folder's
 * contents. The dialog resource supplies placeholders, and the real tree and list are built over
 * them on the first activation, after which the job's saved ticks are loaded into the tree.
 * Selecting a tree item refills the list, and ticks made in either pane end up in the tree and
 * start a new size count. The background count reads the tree, so it has to be stopped before the
 * tree is destroyed. The list menu edits the job's filter rules, using the position of a rule in
 * the map as the link between a menu command and its rule.
 */
#include "CKPage_DataFolderView.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CFileFiltersObj.h"
#include "CFolderTreeCtrl.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "COutsideActions.h"
#include "CPidl.h"
#include "CShellListCtrl.h"
#include "CShellListEntry.h"
#include "CShellFileItem.h"
#include "CTraceScope.h"
#include "DataPageParts.h"
#include "LaterDialogs.h"
#include "resource.h"

namespace {

// These are positions in the menu resource, not command ids. Reordering the resource means
// changing them too, or the wrong entries get greyed and filled.
const int kListMenuRun = 4;  // position of "Run..." in the list menu
const int kListMenuInclude = 0;
const int kListMenuExclude = 1;

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

// Without a logger the message is dropped, so callers need no check of their own.
void LogError(const char* lpszText)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

// Returns a reference, so writes through it, such as clearing m_bImportedSelection, reach the
// manager's own object and not a copy.
CProjectDataManager& Job()
{
    return theBackupManager.m_ProjectDataManager;
}

// Grey every item of a sub-menu.
void GreyAll(CMenu* pMenu)
{
    if (pMenu == NULL)
        return;
    // GetMenuItemCount reports failure as -1; the signed cast keeps it negative, so the loop below
    // is skipped instead of running over a huge count.
    const int count = (int)pMenu->GetMenuItemCount();
    for (int i = 0; i < count; ++i)
        pMenu->EnableMenuItem(i, MF_BYPOSITION | MF_GRAYED);
}

}  // namespace

// The Select All and Clear All buttons share their handlers with the menu commands of the same
// purpose. The two extension ranges pass the command id to the handler, which derives the rule's
// index from it.
BEGIN_MESSAGE_MAP(CKPage_DataFolderView, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_COLORS_CHANGED, &CKPage_DataFolderView::OnColorsChanged)
    ON_BN_CLICKED(IDC_DATA_MY_PROFILE, &CKPage_DataFolderView::OnMyProfile)
    ON_BN_CLICKED(IDC_DATA_MY_PROGRAMS, &CKPage_DataFolderView::OnMyPrograms)
    ON_BN_CLICKED(IDC_FOLDERS_FILTERS, &CKPage_DataFolderView::OnFilters)
    ON_BN_CLICKED(IDC_FOLDERS_SELECT_ALL, &CKPage_DataFolderView::OnSelectAll)
    ON_BN_CLICKED(IDC_FOLDERS_CLEAR_ALL, &CKPage_DataFolderView::OnClearAll)
    ON_COMMAND(ID_FOLDERS_SELECT_ALL, &CKPage_DataFolderView::OnSelectAll)
    ON_COMMAND(ID_FOLDERS_CLEAR_ALL, &CKPage_DataFolderView::OnClearAll)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_FOLDERS_TREE, &CKPage_DataFolderView::OnTreeCheckChange)
    ON_NOTIFY(TVN_SELCHANGED, IDC_FOLDERS_TREE, &CKPage_DataFolderView::OnSelChangedTreeShell)
    ON_NOTIFY(CLN_CHECKCHANGED, IDC_FOLDERS_LIST, &CKPage_DataFolderView::OnListCheckChange)
    ON_NOTIFY(SPN_MOVED, IDC_FOLDERS_SPLITTER, &CKPage_DataFolderView::OnSplitterMoved)
    ON_MESSAGE(WM_CHECKLIST_DBLCLK, &CKPage_DataFolderView::OnListDblClk)
    ON_MESSAGE(WM_CHECKLIST_RCLICK, &CKPage_DataFolderView::OnListContextMenu)
    ON_COMMAND(ID_FOLDERS_RUN, &CKPage_DataFolderView::OnRunFile)
    ON_COMMAND(ID_FOLDERS_OPEN, &CKPage_DataFolderView::OnOpenFolder)
    ON_COMMAND(ID_FOLDERS_EXPLORE, &CKPage_DataFolderView::OnExploreFolder)
    ON_COMMAND(ID_FOLDERS_PROPERTIES, &CKPage_DataFolderView::OnProperties)
    ON_COMMAND(ID_FOLDERS_FILES_ONLY, &CKPage_DataFolderView::OnSelectFilesOnly)
    ON_COMMAND(ID_FOLDERS_FOLDERS_ONLY, &CKPage_DataFolderView::OnSelectFoldersOnly)
    ON_COMMAND(ID_FOLDERS_INVERSE, &CKPage_DataFolderView::OnInverseSelection)
    ON_COMMAND_RANGE(ID_FOLDERS_INCLUDE_FIRST, ID_FOLDERS_INCLUDE_LAST, &CKPage_DataFolderView::OnIncludeExtension)
    ON_COMMAND_RANGE(ID_FOLDERS_EXCLUDE_FIRST, ID_FOLDERS_EXCLUDE_LAST, &CKPage_DataFolderView::OnExcludeExtension)
END_MESSAGE_MAP()

static_assert(ID_FOLDERS_INCLUDE_LAST - ID_FOLDERS_INCLUDE_FIRST + 1 == CKPage_DataFolderView::kMaxRuleItems,
              "one include command per listed rule");
// PrepareListMenu gives rule i the id FIRST + i and the handlers subtract FIRST again, so a range
// shorter than kMaxRuleItems would let the last rules use ids outside it.
static_assert(ID_FOLDERS_EXCLUDE_LAST - ID_FOLDERS_EXCLUDE_FIRST + 1 == CKPage_DataFolderView::kMaxRuleItems,
              "one exclude command per listed rule");
// With overlapping ranges the message map would take the first match, and some exclude commands
// would end up in the include handler.
static_assert(ID_FOLDERS_INCLUDE_LAST < ID_FOLDERS_EXCLUDE_FIRST, "the two ranges never overlap");

CKPage_DataFolderView::CKPage_DataFolderView()
    : CKPageFrame(IDD_MY_FOLDERS, KPageCaption::TopLevel, 0, "CKPage_DataFolderView"),
      m_hBand(NULL),
      m_nSplitterTemplateX(0)
{
}

// The explicit DestroyPanes matters even though the panes are smart pointers: left to the members'
// own destruction, the tree would go without the size count being stopped first.
CKPage_DataFolderView::~CKPage_DataFolderView()
{
    DestroyPanes();
    DeleteDataPageBand(m_hBand);
}

// Cuts at the last dot and keeps it: "a.tar.gz" gives ".gz", and "README" gives an empty string,
// which AddExtensionToMask then refuses.
CString CKPage_DataFolderView::ExtensionOf(const CString& displayName)
{
    const int nDot = displayName.ReverseFind('.');
    return nDot < 0 ? CString() : displayName.Mid(nDot);
}

// Builds a semicolon-separated list of patterns in place. Including ".txt" turns "*.*" into
// "*.txt", and ".doc" after that gives "*.txt;*.doc". Excluding ".txt" from "*.*" keeps the old
// pattern and gives "*.*;*.txt".
BOOL CKPage_DataFolderView::AddExtensionToMask(CString& mask, const CString& extension, BOOL bInclude)
{
    if (extension.IsEmpty() || mask.Find(extension) >= 0)
        return FALSE;
    // Left in an include mask, the catch-all pattern would still match everything and the added
    // extension would narrow nothing. An exclude mask keeps it.
    if (bInclude && mask == "*.*")
        mask.Empty();
    // An empty mask, or one that already ends in a semicolon, gets no second separator: "*.txt;"
    // with ".doc" becomes "*.txt;*.doc".
    mask += (mask.IsEmpty() || mask.Right(1) == ";") ? "*" : ";*";
    mask += extension;
    return TRUE;
}

// With a client right edge of 600 the list's limit is 600 - 200 = 400: x = 450 comes back as 399,
// while 400 itself is kept. Any x left of the template's place is raised to it.
int CKPage_DataFolderView::ClampSplitterPosition(int x, int nTemplateX, int nClientRight)
{
    if (x < nTemplateX)
        return nTemplateX;
    if (x > nClientRight - kMinListWidth)
        return nClientRight - kMinListWidth - 1;
    return x;
}

// Prepares what does not depend on the shell: buttons, splitter and anchors. The tree and list
// wait for OnSetActive, because reading the shell takes time.
BOOL CKPage_DataFolderView::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnInitDialog"));
    CKPageFrame::OnInitDialog();
    LoadImages();
    m_btnFilters.SubclassDlgItem(IDC_FOLDERS_FILTERS, this);
    m_btnClearAll.SubclassDlgItem(IDC_FOLDERS_CLEAR_ALL, this);
    m_btnSelectAll.SubclassDlgItem(IDC_FOLDERS_SELECT_ALL, this);
    theGlobals.StyleNavButton(&m_btnFilters, -1);
    theGlobals.StyleNavButton(&m_btnClearAll, -1);
    theGlobals.StyleNavButton(&m_btnSelectAll, -1);

    // The two tab buttons leave the strip from 106 to 210 free. OnPaint draws this page's own tab
    // there, so the rectangles have to change together.
    CreateDataPageButton(m_btnMyProfile, this, IDC_DATA_MY_PROFILE, IDS_DATA_MY_PROFILE, CRect(2, 0, 106, 25),
                         IDB_DATA_TAB_PROFILE, CRect(11, 6, 89, 23), "Failed to create My Profile Button");
    CreateDataPageButton(m_btnMyPrograms, this, IDC_DATA_MY_PROGRAMS, IDS_TREE_MY_PROGRAMS, CRect(213, 0, 317, 25),
                         IDB_DATA_TAB_PROGRAMS, CRect(214, 6, 309, 23), "Failed to create My Programs Button");

    CRect rcClient;
    GetClientRect(&rcClient);
    // The rectangle must be read before the placeholder is destroyed below. Its left edge is also
    // kept, as the leftmost position that PlaceSplitterFromSettings accepts.
    const CRect rcSplitter = DataPageChildRect(this, IDC_FOLDERS_SPLITTER);
    m_nSplitterTemplateX = rcSplitter.left;
    // The placeholder gives the bar its place and id.
    GetDlgItem(IDC_FOLDERS_SPLITTER)->DestroyWindow();
    // The bar is created without WS_VISIBLE and stays hidden until both panes exist. If creation
    // fails, the page goes on without it, which is why later code tests its window handle.
    if (m_splitter.Create(WS_CHILD, rcSplitter, this, IDC_FOLDERS_SPLITTER))
        m_splitter.SetRange(rcClient.left + kMinTreeWidth, rcClient.right - kMinListWidth);

    if (m_splitter.m_hWnd != NULL)
        AddAnchor(m_splitter.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    // The placeholders get the same anchors as the panes that will cover them. The page may be
    // resized before its first activation, and the panes take their rectangles from the
    // placeholders at that time.
    AddAnchor(GetDlgItem(IDC_DATA_TREE_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_FOLDERS_LIST_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnFilters.m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

BOOL CKPage_DataFolderView::LoadImages()
{
    DeleteDataPageBand(m_hBand);
    m_hBand = LoadDataPageBand(IDB_DATA_BAND_FOLDERS);
    return TRUE;
}

// Does its real work on the first activation only; later visits find the panes and their ticks as
// they were left. The order counts: the list needs the tree, the splitter moves both, and the
// ticks are loaded last into a tree that is already filled.
void CKPage_DataFolderView::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    ActivateDataPage(this, kPageId);
    if (!m_bFirstActivation)
        return;
    DestroyPanes();
    if (!CreateShellTreeCtrl() || !CreateShellListCtrl())
        return;
    PlaceSplitterFromSettings();
    m_pTree->ShowWindow(SW_SHOW);
    m_pList->ShowWindow(SW_SHOW);
    if (m_splitter.m_hWnd != NULL)
        m_splitter.ShowWindow(SW_SHOW);
    // Opens the tree at My Computer. Selecting the item raises TVN_SELCHANGED, whose handler fills
    // the list, so the list has to exist by now.
    LPITEMIDLIST pidlDrives = NULL;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(NULL, CSIDL_DRIVES, &pidlDrives))) {
        HTREEITEM hDrives = NULL;
        if (m_pTree->SelectItemByPidl(pidlDrives, &hDrives) && hDrives != NULL)
            m_pTree->Expand(hDrives, TVE_EXPAND);
        // The shell allocated this id list for the caller, who has to free it whether or not the
        // item was found.
        CPidl::Free(pidlDrives);
    }
    m_pTree->UpdateWindow();
    LoadSelection();
}

BOOL CKPage_DataFolderView::OnKillActive(int, UINT)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnKillActive"));
    return TRUE;
}

// Hands the tree to the selection handler, reads the saved ticks and applies them. A job without a
// selection file is normal and simply leaves the tree unticked; a failed load is reported only
// when the file exists. The size count starts in either case.
void CKPage_DataFolderView::LoadSelection()
{
    CWaitCursor wait;
    CDataShellFolders& folders = theBackupManager.m_DataShellFolders;
    BOOL bFailed = FALSE;
    try {
        folders.SetShellTree(m_pTree->m_hWnd);
        const CString path = Job().GetJobFilePath("ShellV2.xsel", FALSE);
        if (folders.LoadCheckState()) {
            m_pTree->ApplySelections(FALSE);
        } else if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
            // There but unreadable: the tree stays unticked and the user is told.
            bFailed = TRUE;
        }
        // Resetting the mark to zero makes this walk over the whole tree happen once per import
        // and not on each load.
        if (Job().m_bImportedSelection > 0) {
            // A converted job's tri-state marks are worked out once.
            for (HTREEITEM hItem = m_pTree->GetRootItem(); hItem != NULL; hItem = m_pTree->GetNextItemEx(hItem))
                m_pTree->UpdateParentStates(hItem);
            Job().m_bImportedSelection = 0;
        }
    } catch (CException* e) {
        // MFC exceptions caught by pointer belong to the handler and must be released with Delete.
        e->Delete();
        bFailed = TRUE;
    } catch (...) {
        bFailed = TRUE;
    }
    if (bFailed) {
        CString text;
        text.LoadString(IDS_FOLDERS_BUILD_FAILED);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
    }
    StartSizeCount();
}

// The new tree stays in a local pointer until it is filled. Notifications it sends meanwhile find
// m_pTree NULL and are ignored, and a failed Create frees the object on return.
BOOL CKPage_DataFolderView::CreateShellTreeCtrl()
{
    const CRect rc = DataPageChildRect(this, IDC_DATA_TREE_PLACE);
    std::unique_ptr<CFolderTreeCtrl> pTree(new CFolderTreeCtrl);
    pTree->m_bShowLoading = TRUE;
    const DWORD dwStyle = WS_CHILD | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    if (!pTree->Create(dwStyle, rc, this, IDC_FOLDERS_TREE)) {
        LogError("Failed to create Tree Shell Control");
        return FALSE;
    }
    pTree->Intilize();
    pTree->EnableRightClickCheckBox(FALSE);
    pTree->InitializeControl();
    pTree->RefreshShellRoot(NULL, TRUE, theGlobals.m_Registry.ShowHiddenFolders);
    AddAnchor(pTree->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    m_pTree = std::move(pTree);
    return TRUE;
}

// Must follow CreateShellTreeCtrl, because the list is given a plain pointer to the tree. That
// pointer does not keep the tree alive, so DestroyPanes removes the list first.
BOOL CKPage_DataFolderView::CreateShellListCtrl()
{
    const CRect rc = DataPageChildRect(this, IDC_FOLDERS_LIST_PLACE);
    std::unique_ptr<CShellListCtrl> pList(new CShellListCtrl);
    if (!pList->Create(this, rc, kFolderListStyle, IDC_FOLDERS_LIST))
        return FALSE;
    PrepareFolderList(*pList);
    pList->SetTree(m_pTree.get());
    AddAnchor(pList->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    m_pList = std::move(pList);
    return TRUE;
}

// Takes the panes down in the reverse order of their creation. It runs before the panes are built,
// when the window is destroyed and again from the destructor.
void CKPage_DataFolderView::DestroyPanes()
{
    CDataShellFolders& folders = theBackupManager.m_DataShellFolders;
    // The handler is detached only if it still holds this page's tree; a tree set by someone else
    // is left alone.
    if (m_pTree != NULL && folders.GetShellTree() == m_pTree.get()) {
        // The count reads the tree: it ends before the tree does.
        folders.StopSizeThread();
        folders.SetShellTree(NULL);
    }
    DestroyAnchoredChild(m_pList.get());
    m_pList.reset();
    DestroyAnchoredChild(m_pTree.get());
    m_pTree.reset();
}

// Moves the bar to the saved position, limited to what the current page size allows, and stores
// the limited value back in the settings.
void CKPage_DataFolderView::PlaceSplitterFromSettings()
{
    if (m_splitter.m_hWnd == NULL)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    const CRect rcSplitter = DataPageChildRect(this, &m_splitter);
    const int x = ClampSplitterPosition(theGlobals.m_Registry.ShellSplitter, m_nSplitterTemplateX, rcClient.right);
    theGlobals.m_Registry.ShellSplitter = x;
    m_splitter.SetWindowPos(NULL, x, rcSplitter.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The panes still match the bar's old place, so they are moved by the difference from the
    // rectangle read before the move. A bar going from 200 to 260 gives 60.
    ResizePanes(x - rcSplitter.left);
}

// Moves the border between the panes by nDelta pixels, to the right when positive: with 60 the
// tree gains 60 at its right edge and the list loses 60 at its left. The bar itself is not moved
// here; that has happened by the time this is called.
void CKPage_DataFolderView::ResizePanes(int nDelta)
{
    if (m_pTree == NULL || m_pList == NULL)
        return;
    CSplitterBar::ChangeWidth(m_pTree.get(), nDelta, 1);   // right edge
    CSplitterBar::ChangeWidth(m_pList.get(), -nDelta, 2);  // left edge
    // Anchors are dropped and added again once the windows have moved, so that they are registered
    // for the new rectangles. Otherwise the next page resize would work from the old layout.
    RemoveAnchor(m_pTree->m_hWnd);
    RemoveAnchor(m_pList->m_hWnd);
    AddAnchor(m_pTree->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    AddAnchor(m_pList->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    if (m_splitter.m_hWnd != NULL) {
        RemoveAnchor(m_splitter.m_hWnd);
        AddAnchor(m_splitter.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    }
    m_pList->RedrawWindow();
    Invalidate();
    UpdateWindow();
}

void CKPage_DataFolderView::OnSplitterMoved(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    ResizePanes(reinterpret_cast<SPLITTER_NOTIFY*>(pNMHDR)->delta);
}

// The base class first moves the anchored children. The bar is anchored to the left and stays put
// when the page narrows, so it is then pushed left if the list would get too little room.
void CKPage_DataFolderView::OnSize(UINT nType, int cx, int cy)
{
    CKPageFrame::OnSize(nType, cx, cy);
    // WM_SIZE also arrives while the dialog is being created, before the bar exists, and with zero
    // sizes that must not be turned into a position.
    if (nType == SIZE_MINIMIZED || !m_bInitDone || m_splitter.m_hWnd == NULL || cx == 0 || cy == 0)
        return;
    const CRect rcSplitter = DataPageChildRect(this, &m_splitter);
    // With cx = 600 and a bar 4 wide at 450, its right edge 454 exceeds 402. The bar goes to 600 -
    // 200 - 4 = 396 and the panes move by -54. Its right edge is then 400, inside the limit, so
    // the next call leaves it alone.
    if (rcSplitter.right > cx - (kMinListWidth - 2)) {
        const int nLeft = cx - kMinListWidth - rcSplitter.Width();
        const int nDelta = nLeft - rcSplitter.left;
        m_splitter.SetWindowPos(NULL, nLeft, rcSplitter.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ResizePanes(nDelta);
    }
    m_splitter.SetRange(kMinTreeWidth, cx - kMinListWidth);
}

void CKPage_DataFolderView::StartSizeCount()
{
    theBackupManager.m_DataShellFolders.StartSizeThread();
}

// Takes the selected item as the one that changed. Its children follow first, so that the refilled
// list already shows their new ticks; the parents are worked out afterwards.
void CKPage_DataFolderView::OnTreeCheckChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM hCaret = m_pTree != NULL ? m_pTree->GetSelectedItem() : NULL;
    if (hCaret == NULL)
        return;
    m_pTree->PropagateCheckToChildren(hCaret);
    if (CShellFolderItem* pRecord = m_pTree->GetItemRecord(hCaret))
        m_pList->FillFromTreeItem(pRecord, hCaret);
    m_pTree->UpdateParentStates(hCaret);
    StartSizeCount();
}

void CKPage_DataFolderView::OnSelChangedTreeShell(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM hItem = reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
    CShellFolderItem* pRecord = m_pTree != NULL && hItem != NULL ? m_pTree->GetItemRecord(hItem) : NULL;
    if (pRecord == NULL)
        return;
    // The tree is read lazily: an item with no child items and a zero size in its record is
    // populated now, before the list is filled from it.
    if (m_pTree->GetChildItem(hItem) == NULL && pRecord->GetSize() == 0) {
        TVITEM tvi = {};
        tvi.mask = TVIF_CHILDREN;
        tvi.hItem = hItem;
        m_pTree->GetItem(&tvi);
        // A folder that announces children may take a while to read.
        std::unique_ptr<CWaitCursor> wait(tvi.cChildren > 0 ? new CWaitCursor : NULL);
        m_pTree->EnsureItemPopulated(hItem);
    }
    m_pList->FillFromTreeItem(pRecord, hItem);
}

// Copies the list's ticks into the tree, which is where they are kept. The -1 names no single row,
// unlike the row index that CheckRowsOfKind passes.
void CKPage_DataFolderView::OnListCheckChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (m_pList == NULL)
        return;
    m_pList->ApplyCheckToTree(-1);
    StartSizeCount();
}

// Opens a folder row by selecting its item in the tree; the selection change then refills the
// list. pEntry belongs to the old contents, so do not use it after SelectItem. File rows do
// nothing.
LRESULT CKPage_DataFolderView::OnListDblClk(WPARAM, LPARAM lParam)
{
    const int nRow = (int)lParam;
    if (m_pList == NULL || nRow < 0 || nRow >= m_pList->GetItemCount())
        return 0;
    const CShellListEntry* pEntry = m_pList->GetEntry(nRow);
    if (pEntry != NULL && pEntry->m_nKind == CShellListEntry::KIND_FOLDER && pEntry->GetTreeItem() != NULL)
        m_pTree->SelectItem(pEntry->GetTreeItem());
    return 0;
}

// Walks the map because it has no access by index. The order is the map's own, not alphabetical,
// and an index is good only while no rule is added or removed between building the menu and
// handling its command. An index past the end gives NULL.
CFileFiltersObj* CKPage_DataFolderView::RuleAt(int nIndex, CString* pFolder) const
{
    const CMapStringToOb& rules = Job().m_mapFileFilters;
    POSITION pos = rules.GetStartPosition();
    for (int i = 0; pos != NULL; ++i) {
        CString folder;
        CObject* pObject = NULL;
        rules.GetNextAssoc(pos, folder, pObject);
        if (i == nIndex) {
            if (pFolder != NULL)
                *pFolder = folder;
            return dynamic_cast<CFileFiltersObj*>(pObject);
        }
    }
    return NULL;
}

// Fills both extension sub-menus with the job's rule folders, the rule at position i getting the
// ids INCLUDE_FIRST + i and EXCLUDE_FIRST + i. A job without rules keeps the resource's
// placeholder entries.
void CKPage_DataFolderView::PrepareListMenu(CMenu& popup, int nRow)
{
    const CShellListEntry* pEntry = m_pList != NULL ? m_pList->GetEntry(nRow) : NULL;
    const BOOL bFolderRow = pEntry != NULL && pEntry->m_nKind == CShellListEntry::KIND_FOLDER;
    if (bFolderRow)
        popup.EnableMenuItem(kListMenuRun, MF_BYPOSITION | MF_GRAYED);
    CMenu* pInclude = popup.GetSubMenu(kListMenuInclude);
    CMenu* pExclude = popup.GetSubMenu(kListMenuExclude);
    const CMapStringToOb& rules = Job().m_mapFileFilters;
    if (rules.GetCount() > 0 && pInclude != NULL && pExclude != NULL) {
        pInclude->RemoveMenu(ID_FOLDERS_INCLUDE_EMPTY, MF_BYCOMMAND);
        pExclude->RemoveMenu(ID_FOLDERS_EXCLUDE_EMPTY, MF_BYCOMMAND);
        // Each sub-menu has one command range; a job with more rule folders
        // offers the first of them.
        POSITION pos = rules.GetStartPosition();
        // The cap keeps ids inside their range: of 500 rules the first 401 are listed, with
        // offsets 0 to 400.
        for (int i = 0; pos != NULL && i < kMaxRuleItems; ++i) {
            CString folder;
            CObject* pObject = NULL;
            rules.GetNextAssoc(pos, folder, pObject);
            pInclude->InsertMenu(i, MF_BYPOSITION | MF_STRING, ID_FOLDERS_INCLUDE_FIRST + i, folder);
            pExclude->InsertMenu(i, MF_BYPOSITION | MF_STRING, ID_FOLDERS_EXCLUDE_FIRST + i, folder);
        }
        // Folders have no extension to add. Greying has to follow the insertion, or the new
        // entries would stay enabled.
        if (bFolderRow) {
            GreyAll(pInclude);
            GreyAll(pExclude);
        }
    }
}

LRESULT CKPage_DataFolderView::OnListContextMenu(WPARAM, LPARAM)
{
    const int nRow = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    if (nRow < 0)
        return 0;
    CMenu menu;
    if (!menu.LoadMenu(IDR_FOLDERS_MENU))
        return 0;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == NULL)
        return 0;
    PrepareListMenu(*pPopup, nRow);
    CPoint pt;
    ::GetCursorPos(&pt);
    // The choice comes back to this window as WM_COMMAND. The handlers read the selected row
    // again, so the selection and not nRow decides what they act on.
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
    return 0;
}

// Only a file row has an extension to give, so a folder row, a missing selection or an unknown
// rule ends here without a change.
void CKPage_DataFolderView::AddExtension(int nRule, BOOL bInclude)
{
    CFileFiltersObj* pRule = RuleAt(nRule);
    const int nRow = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    const CShellListEntry* pEntry = nRow >= 0 ? m_pList->GetEntry(nRow) : NULL;
    const CShellFileItem* pFile = pEntry != NULL ? pEntry->GetFile() : NULL;
    if (pRule == NULL || pFile == NULL)
        return;
    CString& mask = bInclude ? pRule->m_csIncludeMasks : pRule->m_csExcludeMasks;
    if (!AddExtensionToMask(mask, ExtensionOf(pFile->m_strDisplayName), bInclude))
        return;
    // The rule switches to the list that was just extended; the other mask keeps its text.
    pRule->m_nMode = bInclude ? CFileFiltersObj::MODE_INCLUDE : CFileFiltersObj::MODE_EXCLUDE;
    StartSizeCount();
}

void CKPage_DataFolderView::OnIncludeExtension(UINT nID)
{
    AddExtension((int)(nID - ID_FOLDERS_INCLUDE_FIRST), TRUE);
}

void CKPage_DataFolderView::OnExcludeExtension(UINT nID)
{
    AddExtension((int)(nID - ID_FOLDERS_EXCLUDE_FIRST), FALSE);
}

void CKPage_DataFolderView::OnFilters()
{
    CString folder;
    if (m_pTree != NULL)
        folder = m_pTree->GetSelectedPath();
    // The dialog may change any rule, so the size is counted again, but only after OK.
    if (RunLaterDialog(LaterDialog::FileFilters, folder) == IDOK)
        StartSizeCount();
}

void CKPage_DataFolderView::OnSelectAll()
{
    if (m_pList == NULL)
        return;
    m_pList->CheckAll(0);
    StartSizeCount();
}

void CKPage_DataFolderView::OnClearAll()
{
    if (m_pList == NULL)
        return;
    m_pList->CheckAll(1);
    StartSizeCount();
}

// Applies nOp to the rows of one kind, or to every row when nKind is negative. Rows of other kinds
// keep their ticks. Each changed row is passed to the tree by itself, and the count starts once,
// after the loop.
void CKPage_DataFolderView::CheckRowsOfKind(int nKind, int nOp)
{
    if (m_pList == NULL)
        return;
    const int count = m_pList->GetItemCount();
    for (int nRow = 0; nRow < count; ++nRow) {
        const CShellListEntry* pEntry = m_pList->GetEntry(nRow);
        if (pEntry == NULL || (nKind >= 0 && pEntry->m_nKind != nKind))
            continue;
        m_pList->SetCheck(nRow, nOp);
        m_pList->ApplyCheckToTree(nRow);
    }
    StartSizeCount();
}

void CKPage_DataFolderView::OnSelectFilesOnly()
{
    CheckRowsOfKind(CShellListEntry::KIND_FILE, CCheckListCtrl::CHECK_OP_CHECK);
}

void CKPage_DataFolderView::OnSelectFoldersOnly()
{
    CheckRowsOfKind(CShellListEntry::KIND_FOLDER, CCheckListCtrl::CHECK_OP_CHECK);
}

void CKPage_DataFolderView::OnInverseSelection()
{
    CheckRowsOfKind(-1, CCheckListCtrl::CHECK_OP_TOGGLE);
}

CString CKPage_DataFolderView::SelectedRowPath(BOOL bFolderOfFile, BOOL* pIsFile) const
{
    const int nRow = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    const CShellListEntry* pEntry = nRow >= 0 ? m_pList->GetEntry(nRow) : NULL;
    // Set before the early return, so the caller's flag is defined even when no row is selected.
    if (pIsFile != NULL)
        *pIsFile = FALSE;
    if (pEntry == NULL)
        return CString();
    if (const CShellFileItem* pFile = pEntry->GetFile()) {
        if (pIsFile != NULL)
            *pIsFile = TRUE;
        // A file's folder comes from its tree item and not from cutting its path.
        return bFolderOfFile ? m_pTree->GetItemPath(pFile->m_hFolderItem) : pFile->m_strPath;
    }
    return m_pTree->GetItemPath(pEntry->GetTreeItem());
}

// The quotes keep a path with spaces together as one command. Folder rows are refused through
// bFile.
void CKPage_DataFolderView::OnRunFile()
{
    BOOL bFile = FALSE;
    const CString path = SelectedRowPath(FALSE, &bFile);
    if (bFile && !path.IsEmpty())
        GetOutsideActions().Execute(m_hWnd, NULL, "\"" + path + "\"", NULL, SW_SHOWNORMAL);
}

void CKPage_DataFolderView::OnOpenFolder()
{
    const CString folder = SelectedRowPath(TRUE);
    if (!folder.IsEmpty())
        GetOutsideActions().Execute(m_hWnd, "open", "explorer", folder, SW_SHOWNORMAL);
}

void CKPage_DataFolderView::OnExploreFolder()
{
    const CString folder = SelectedRowPath(TRUE);
    // The /e switch asks Explorer for its view with the folder pane, for example "/e,C:\Data";
    // OnOpenFolder passes the bare path.
    if (!folder.IsEmpty())
        GetOutsideActions().Execute(m_hWnd, "open", "explorer", "/e," + folder, SW_SHOWNORMAL);
}

void CKPage_DataFolderView::OnProperties()
{
    const int nRow = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    const CShellListEntry* pEntry = nRow >= 0 ? m_pList->GetEntry(nRow) : NULL;
    if (pEntry == NULL || pEntry->m_Pidl.m_pidl == NULL)
        return;
    SHELLEXECUTEINFOA sei = {};
    sei.cbSize = sizeof(sei);
    // This mask makes the shell run the verb through the item's own context menu, which also works
    // for items without a file path. The id list is only lent and stays with the entry.
    sei.fMask = SEE_MASK_INVOKEIDLIST;
    sei.hwnd = m_hWnd;
    sei.lpVerb = "properties";
    sei.lpIDList = pEntry->m_Pidl.m_pidl;
    sei.nShow = SW_SHOWNORMAL;
    ::ShellExecuteExA(&sei);
}

void CKPage_DataFolderView::OnMyProfile()
{
    GoToDataPage(this, kMyProfilePageId);
}

void CKPage_DataFolderView::OnMyPrograms()
{
    GoToMyProgramsPage(this);
}

void CKPage_DataFolderView::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    // The panes are cut out of the paint area, so filling the background does not draw over them.
    // The band goes on top of the fill, in the gap between the tab buttons.
    ClipChildren(&mem);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, Slot(2));
    PaintDataPageBand(&mem, rc, m_hBand, CRect(106, 0, 210, 25), IDS_TREE_MY_FOLDERS);
}

LRESULT CKPage_DataFolderView::OnColorsChanged(WPARAM, LPARAM)
{
    SetBackgroundColor(Slot(2), TRUE);
    SetTextColor(Slot(3), TRUE);
    Invalidate();
    return 0;
}

void CKPage_DataFolderView::OnDestroy()
{
    // The position must be read while the bar's window still exists. PlaceSplitterFromSettings
    // picks it up the next time the page is built.
    if (m_splitter.m_hWnd != NULL)
        theGlobals.m_Registry.ShellSplitter = DataPageChildRect(this, &m_splitter).left;
    CKPageFrame::OnDestroy();
    DeleteDataPageBand(m_hBand);
    DestroyPanes();
}
