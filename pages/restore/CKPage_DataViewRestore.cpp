/*
 * Joins the engine's item tree to an inner host of item pages. The first activation creates the
 * host and has the engine fill the tree, whose rows carry pointers to CTreeItemData. A selection
 * change goes through ShowItemPage to EnsureItemPage, which looks up or makes the page and
 * remembers its host index in m_itemPages. CheckSelection guards both the step to the
 * start-restore page and the jumps to the folders and programs pages. The engine may hold a
 * pointer to the tree, so OnDestroy takes it back before the window goes.
 */
#include "CKPage_DataViewRestore.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CDlg_PleaseWait.h"
#include "CGlobals.h"
#include "CKPage_ItemIntro.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "CWizardHost.h"
#include "DataPageParts.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

const UINT kIntroTemplate = 2023;
const UINT kItemPageFlags = KPAGE_HIDEBAR;
const int kTreeObjectError = 36;  // "Failed to restore Treeobj.xdat"

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

void LogError(const char* lpszText)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

// The item data is the address of the row's CTreeItemData. A null item gives NULL, and so does a
// row without data, so callers test the result before they read the type.
const CTreeItemData* ItemData(const CTreeCtrl& tree, HTREEITEM hItem)
{
    return hItem != NULL ? reinterpret_cast<const CTreeItemData*>(tree.GetItemData(hItem)) : NULL;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_DataViewRestore, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_DATA_MY_FOLDERS, &CKPage_DataViewRestore::OnMyFolders)
    ON_BN_CLICKED(IDC_DATA_MY_PROGRAMS, &CKPage_DataViewRestore::OnMyPrograms)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_DATA_ITEM_TREE, &CKPage_DataViewRestore::OnTreeCheckChange)
    ON_NOTIFY(TVN_SELCHANGED, IDC_DATA_ITEM_TREE, &CKPage_DataViewRestore::OnSelChangedTree)
END_MESSAGE_MAP()

CKPage_DataViewRestore::CKPage_DataViewRestore()
    : CKPageFrame(IDD_RESTORE_DATA_VIEW, KPageCaption::TopLevel, 0, "CKPage_DataViewRestore"), m_hBand(NULL)
{
}

CKPage_DataViewRestore::~CKPage_DataViewRestore()
{
    DeleteDataPageBand(m_hBand);
}

BOOL CKPage_DataViewRestore::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnInitDialog"));
    CKPageFrame::OnInitDialog();
    LoadImages();
    CreateTree();
    // The buttons cover x 106 to 210 and 213 to 317 of the tab row, and OnPaint draws this page's
    // own tab at 2 to 106. A change to one of the three rectangles has to fit the other two.
    CreateDataPageButton(m_btnMyFolders, this, IDC_DATA_MY_FOLDERS, IDS_TREE_MY_FOLDERS, CRect(106, 0, 210, 25),
                         IDB_DATA_TAB_FOLDERS, CRect(112, 6, 195, 23), "Failed to create My Folders Button");
    CreateDataPageButton(m_btnMyPrograms, this, IDC_DATA_MY_PROGRAMS, IDS_TREE_MY_PROGRAMS, CRect(213, 0, 317, 25),
                         IDB_DATA_TAB_PROGRAMS, CRect(214, 6, 309, 23), "Failed to create My Programs Button");
    if (m_tree.m_hWnd != NULL)
        AddAnchor(m_tree.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_QUARTER);
    // The placeholder is anchored instead of the host, because the host does not exist yet and
    // OnSize later copies its rectangle from this control.
    AddAnchor(GetDlgItem(IDC_DATA_HOST_PLACE)->m_hWnd, ANCHOR_TOP_QUARTER, ANCHOR_BOTTOM_RIGHT);
    if (CWnd* pHeading = GetDlgItem(IDC_RESTORE_HEADING))
        AddAnchor(pHeading->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    return TRUE;
}

BOOL CKPage_DataViewRestore::LoadImages()
{
    DeleteDataPageBand(m_hBand);
    m_hBand = LoadDataPageBand(IDB_DATA_BAND_PROFILE);
    return TRUE;
}

BOOL CKPage_DataViewRestore::CreateTree()
{
    const CRect rc = DataPageChildRect(this, IDC_DATA_TREE_PLACE);
    // TVS_CHECKBOXES is left out: CItemsTreeWnd handles the check marks itself and reports a
    // change with ITN_CHECKCHANGED.
    const DWORD dwStyle =
        WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;
    if (!m_tree.Create(dwStyle, rc, this, IDC_DATA_ITEM_TREE)) {
        LogError("Failed to create Tree Control view");
        return FALSE;
    }
    m_tree.Intilize();
    // The image list is shared through theGlobals. A tree view does not destroy the list it is
    // given, so it outlives this tree.
    if (theGlobals.m_hImageList != NULL)
        TreeView_SetImageList(m_tree.m_hWnd, theGlobals.m_hImageList, TVSIL_NORMAL);
    return TRUE;
}

void CKPage_DataViewRestore::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    // The navigation targets are set on every visit. The part after the next test runs on the
    // first activation only, so ticks and item pages survive going away and coming back.
    ActivateRestoreDataPage(this, kNextPageId, kPreviousPageId, kPageId);
    if (!m_bFirstActivation)
        return;
    // The keys can hold record values of earlier rows, which mean nothing for the tree about to be
    // filled.
    m_itemPages.clear();
    CreatePageHost();

    CWaitCursor wait;
    CDlg_PleaseWait box(AfxGetMainWnd());
    if (box.Create(IDD_PLEASE_WAIT, AfxGetMainWnd())) {
        box.CenterWindow(CWnd::GetDesktopWindow());
        box.SetMessage(IDS_LOADING_BACKUP);
        box.ShowWindow(SW_SHOW);
        box.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    }
    // Without a tree window there is nothing to fill and no error is raised. Any failure of the
    // fill is reported under the one fixed code, whatever the engine returned.
    if (m_tree.m_hWnd != NULL && theBackupManager.R_FillDataView(m_tree.m_hWnd) != 0)
        theBackupManager.Zip_ErrorReport(kTreeObjectError);
    if (box.GetSafeHwnd() != NULL)
        box.DestroyWindow();
}

BOOL CKPage_DataViewRestore::OnKillActive(int, UINT nNewTemplateID)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnKillActive"));
    // Going back is always allowed. The jumps to the folders and programs pages are checked
    // earlier, in GoToPage.
    return nNewTemplateID == kNextPageId ? CheckSelection() : TRUE;
}

BOOL CKPage_DataViewRestore::CreatePageHost()
{
    if (m_Pages.m_hWnd != NULL)
        return TRUE;
    m_Pages.SetBtnColors(Slot(4), Slot(5));
    if (!m_Pages.Create(this, DataPageChildRect(this, IDC_DATA_HOST_PLACE), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF)) {
        LogError("Failed to create KProperities");
        return FALSE;
    }
    m_Pages.SetControlColorBg(RGB(200, 200, 200));
    m_Pages.SetControlVisible(FALSE);
    // The intro page fills the host until a tree row with a page of its own is selected.
    m_Pages.SetPage(m_Pages.InsertPage(kIntroTemplate, new CKPage_ItemIntro, kItemPageFlags, FALSE));
    return TRUE;
}

int CKPage_DataViewRestore::GetItemPageIndex(HTREEITEM hItem) const
{
    const CTreeItemData* pData = ItemData(m_tree, hItem);
    const RestoreItemPage* pEntry = pData != NULL ? FindRestoreItemPage(static_cast<int>(pData->type)) : NULL;
    if (pEntry == NULL)
        return -1;
    // The key must be built just as in EnsureItemPage, or a page that exists would be reported as
    // -1.
    auto it = m_itemPages.find(std::make_pair(static_cast<int>(pData->type), pEntry->bind ? pData->data : 0));
    return it != m_itemPages.end() ? it->second : -1;
}

CKPageDlg* CKPage_DataViewRestore::EnsureItemPage(HTREEITEM hItem, BOOL bShow)
{
    const CTreeItemData* pData = ItemData(m_tree, hItem);
    if (pData == NULL || m_Pages.m_hWnd == NULL)
        return NULL;
    const int type = static_cast<int>(pData->type);
    const RestoreItemPage* pEntry = FindRestoreItemPage(type);
    if (pEntry == NULL)
        return NULL;
    // Types with a bind function get one page for each record, the others share one. For a type 7
    // without bind every row gives (7, 0); with bind, records A and B give (7, A) and (7, B).
    const std::pair<int, DWORD_PTR> key(type, pEntry->bind ? pData->data : 0);
    auto it = m_itemPages.find(key);
    if (it != m_itemPages.end()) {
        if (bShow)
            m_Pages.SetPage(it->second);
        return m_Pages.GetPage(it->second);
    }
    CKPageDlg* pPage = pEntry->create();
    if (pPage == NULL)
        return NULL;
    // A page that is not to be shown yet is made at once, so that it can be
    // asked about its item; a shown one the host makes itself.
    const int nIndex = m_Pages.InsertPage(pEntry->templateId, pPage, kItemPageFlags, !bShow);
    // The index stays right only as long as no page is removed from the host or inserted ahead of
    // this one.
    m_itemPages[key] = nIndex;
    if (bShow)
        m_Pages.SetPage(nIndex);
    // Binding needs the page's window, which exists only after InsertPage or SetPage above has
    // made it. It is done once, as a page found in the map was bound to the same record when it
    // was made.
    if (pEntry->bind && pPage->m_hWnd != NULL)
        pEntry->bind(pPage, pData->data);
    return pPage;
}

void CKPage_DataViewRestore::ShowItemPage(HTREEITEM hItem)
{
    const CTreeItemData* pData = ItemData(m_tree, hItem);
    if (pData == NULL)
        return;
    // These two rows stand for whole wizard pages, so selecting one leaves this page instead of
    // changing the inner host.
    if (pData->type == kTypeMyFolders) {
        OnMyFolders();
        return;
    }
    if (pData->type == kTypeMyPrograms) {
        OnMyPrograms();
        return;
    }
    EnsureItemPage(hItem, TRUE);
}

BOOL CKPage_DataViewRestore::CheckSelection()
{
    BOOL bPassed = TRUE;
    BOOL bProfileSeen = FALSE;
    // The walk ends at the first item that fails, so the user gets one message at a time.
    for (HTREEITEM hItem = m_tree.GetFirstCheckedItem(); hItem != NULL && bPassed;
         hItem = m_tree.GetNextCheckedItem(hItem)) {
        const CTreeItemData* pData = ItemData(m_tree, hItem);
        if (pData == NULL)
            continue;
        switch (RestoreCheckOf(static_cast<int>(pData->type))) {
        case RestoreCheck::OnlyOne:
            // The flag is shared by all types with this rule. The first such item only sets it; a
            // second one, even of another type, is refused.
            if (bProfileSeen) {
                AfxMessageBox(IDS_RESTORE_ONE_PROFILE, MB_OK | MB_ICONERROR);
                bPassed = FALSE;
            }
            bProfileSeen = TRUE;
            break;
        case RestoreCheck::NeedsTarget: {
            const RestoreItemPage* pEntry = FindRestoreItemPage(static_cast<int>(pData->type));
            // A type without a page entry or without a hasTarget function has nothing to ask and
            // passes.
            if (pEntry == NULL || !pEntry->hasTarget || pEntry->hasTarget(pData->data))
                break;
            AfxMessageBox(IDS_RESTORE_NEED_IDENTITY, MB_OK | MB_ICONERROR);
            if (CKPageDlg* pPage = EnsureItemPage(hItem, TRUE)) {
                // The command is posted, so the page opens its identity choice only after this
                // check has returned and the navigation has been refused.
                if (pPage->m_hWnd != NULL)
                    pPage->PostMessage(WM_COMMAND, MAKEWPARAM(ID_SELECT_IDENTITY, 0), 0);
            }
            bPassed = FALSE;
            break;
        }
        case RestoreCheck::AskPage: {
            // A page never shown is made now, unseen, so that it can answer.
            CKPageDlg* pPage = EnsureItemPage(hItem, FALSE);
            // The page is asked as if the wizard were leaving it for the start-restore page; -1
            // stands in for an index it does not get. A page that could not be made does not block
            // the restore.
            if (pPage != NULL && pPage->m_hWnd != NULL && !pPage->OnKillActive(-1, kNextPageId)) {
                // The page that refused is brought to the front, so the user can see what to
                // correct.
                EnsureItemPage(hItem, TRUE);
                bPassed = FALSE;
            }
            break;
        }
        case RestoreCheck::None:
            break;
        }
    }
    if (!bPassed) {
        // The refused navigation used up the host's targets.
        KeepDataPageTargets(this, kNextPageId, kPreviousPageId);
    }
    return bPassed;
}

void CKPage_DataViewRestore::GoToPage(UINT nPageID)
{
    if (!CheckSelection())
        return;
    // Posted because this can run inside the tree's selection notification, which must return
    // before the host switches pages.
    if (CWnd* pHost = GetParent())
        pHost->PostMessage(WM_KPAGES_GOTOPAGE, 0, (LPARAM)nPageID);
}

void CKPage_DataViewRestore::OnMyFolders()
{
    GoToPage(kMyFoldersPageId);
}

void CKPage_DataViewRestore::OnMyPrograms()
{
    GoToPage(kMyProgramsPageId);
}

void CKPage_DataViewRestore::OnTreeCheckChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // The row is taken from the selection and not from the notification. A row without children
    // needs no further work.
    HTREEITEM hCaret = m_tree.GetSelectedItem();
    if (hCaret != NULL && m_tree.ItemHasChildren(hCaret))
        m_tree.CheckItemChildern(hCaret);
}

void CKPage_DataViewRestore::OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The new item is NULL when the selection is cleared; ShowItemPage then finds no data and
    // leaves the host as it is.
    ShowItemPage(reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem);
}

void CKPage_DataViewRestore::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    ClipChildren(&mem);
    PaintDataPage(&mem, this, GetPageBackground(), IDC_DATA_HOST_PLACE, m_hBand, CRect(2, 0, 106, 25),
                  IDS_DATA_MY_PROFILE);
}

void CKPage_DataViewRestore::OnSize(UINT nType, int cx, int cy)
{
    CKPageFrame::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED || !m_bInitDone || m_Pages.m_hWnd == NULL)
        return;
    m_Pages.MoveWindow(DataPageChildRect(this, IDC_DATA_HOST_PLACE));
}

void CKPage_DataViewRestore::OnDestroy()
{
    // The engine keeps the tree for the restore run; it goes now.
    if (theBackupManager.m_pDataView == &m_tree)
        theBackupManager.m_pDataView = NULL;
    CKPageFrame::OnDestroy();
    DeleteDataPageBand(m_hBand);
}
