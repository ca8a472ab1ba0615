/*
 * Runs an item page around one selection control, which is created over a placeholder of the
 * template on the first activation and filled by the derived page. Tick notifications lead to
 * UpdateTotals, which lets a restore page do its own count, or sums a backup page's ticks and
 * hands them to the backup manager under the page's category. The tree is a member and the list a
 * heap object owned by the page, so one is tested by its window handle and the other by its
 * pointer. Creation must succeed before anything is filled or summed.
 */
#include "CKPageItem.h"

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CLogger.h"

namespace {

// LVS_SHAREIMAGELISTS is needed because the image list belongs to theGlobals; without it the list
// view would destroy that shared list together with itself.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER;

// Gives the placeholder's place in the page's client coordinates, as a child window needs it. A
// missing placeholder yields an empty rectangle at the origin.
CRect PlaceholderRect(CWnd* pPage, UINT nID)
{
    CRect rc(0, 0, 0, 0);
    if (CWnd* pPlace = pPage->GetDlgItem(nID)) {
        pPlace->GetWindowRect(&rc);
        pPage->ScreenToClient(&rc);
    }
    return rc;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPageItem, CKPageFrame)
    ON_BN_CLICKED(IDC_ITEM_SELECT_ALL, &CKPageItem::OnSelectAll)
    ON_BN_CLICKED(IDC_ITEM_CLEAR_ALL, &CKPageItem::OnClearAll)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_ITEM_TREE, &CKPageItem::OnTreeCheckChange)
    ON_NOTIFY(ITN_RCHECKCHANGED, IDC_ITEM_TREE, &CKPageItem::OnTreeRightCheck)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_ITEM_LIST, &CKPageItem::OnListCheckChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CKPageItem::CKPageItem(UINT nIDTemplate, UINT nTitleID, const char* lpszClassName, KItemSelection selection,
                       UINT nPlaceholderID, int nCategory)
    : CKPageFrame(nIDTemplate, KPageCaption::Item, nTitleID, lpszClassName),
      m_selection(selection),
      m_nPlaceholderID(nPlaceholderID),
      m_nCategory(nCategory),
      m_pList(NULL)
{
}

CKPageItem::~CKPageItem()
{
    // Covers a list that OnDestroy has not already freed; that handler clears the pointer, so
    // nothing is deleted twice.
    delete m_pList;
}

DWORD CKPageItem::ListStyle() const
{
    return kListStyle;
}

void CKPageItem::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    // Not every item page has the two buttons.
    if (GetDlgItem(IDC_ITEM_SELECT_ALL) != NULL)
        DDX_Control(pDX, IDC_ITEM_SELECT_ALL, m_btnSelectAll);
    if (GetDlgItem(IDC_ITEM_CLEAR_ALL) != NULL)
        DDX_Control(pDX, IDC_ITEM_CLEAR_ALL, m_btnClearAll);
}

BOOL CKPageItem::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    // A button the template lacks was never attached and has no window, so it is passed over.
    for (CImageButton* pButton : {&m_btnSelectAll, &m_btnClearAll})
        if (pButton->m_hWnd != NULL)
            theGlobals.StyleNavButton(pButton, -1);
    return TRUE;
}

// Tells whether the control this kind of page needs really exists. Kinds that create none answer
// TRUE, so their filling and totals still run.
BOOL CKPageItem::HasSelectionControl() const
{
    switch (m_selection) {
    case KItemSelection::Tree:
        return m_tree.m_hWnd != NULL;
    case KItemSelection::List:
        return m_pList != NULL;
    default:
        return TRUE;  // check boxes of the template, or no control at all
    }
}

void CKPageItem::OnSetActive()
{
    if (!m_bFirstActivation)
        return;  // the page shows what it found the first time
    if (m_selection == KItemSelection::Tree)
        CreateTree();
    else if (m_selection == KItemSelection::List)
        CreateList();
    // The handler's fill and the totals work on the control: without it the
    // page stays up empty.
    if (!HasSelectionControl())
        return;
    // Filling comes first because options and totals work on the filled control. A restore page
    // applies its options here instead of calling UpdateTotals.
    FillSelection();
    if (IsRestorePage())
        ApplyRestoreOptions();
    else
        UpdateTotals();
}

BOOL CKPageItem::OnKillActive(int, UINT)
{
    return TRUE;
}

BOOL CKPageItem::CreateTree()
{
    CRect rc = PlaceholderRect(this, m_nPlaceholderID);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_SHOWSELALWAYS;
    if (!m_tree.Create(style, rc, this, IDC_ITEM_TREE)) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Failed to create Desktop Tree window");
        return FALSE;
    }
    m_tree.Intilize();
    // A tree view does not destroy the image list it is given, so sharing the global one needs no
    // special style.
    if (theGlobals.m_hImageList != NULL)
        TreeView_SetImageList(m_tree.m_hWnd, theGlobals.m_hImageList, TVSIL_NORMAL);
    AddAnchor(m_tree.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

BOOL CKPageItem::CreateList()
{
    CRect rc = PlaceholderRect(this, m_nPlaceholderID);
    m_pList = new CCheckListCtrl;
    if (!m_pList->Create(this, rc, ListStyle(), IDC_ITEM_LIST)) {
        // The pointer must return to NULL, because HasSelectionControl takes any other value to
        // mean a usable list.
        delete m_pList;
        m_pList = NULL;
        return FALSE;
    }
    m_pList->EnableCheckBoxes(TRUE);
    if (theGlobals.m_hImageList != NULL)
        ListView_SetImageList(m_pList->m_hWnd, theGlobals.m_hImageList, LVSIL_SMALL);
    AddListColumns(*m_pList);
    AddAnchor(m_pList->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

void CKPageItem::AddTotals(ULONGLONG&, int&)
{
}

void CKPageItem::ShowSizeAndEstimate(ULONGLONG bytes, CString& size, CString& estimate)
{
    size = theGlobals.FormatSize(static_cast<__int64>(bytes));
    // The estimate is 0.6 of the bytes with the fraction cut off, so 1000 gives 600. The float
    // holds about seven digits, which makes the estimate of a large size approximate.
    estimate = theGlobals.FormatSize(static_cast<__int64>(static_cast<ULONGLONG>(static_cast<float>(bytes) * 0.6f)));
    // Shows the new texts only if both references are members bound in the page's data exchange.
    UpdateData(FALSE);
}

void CKPageItem::UpdateTotals()
{
    if (!HasSelectionControl())
        return;
    if (IsRestorePage()) {
        UpdateRestoreCount();
        return;
    }
    // Each call sums afresh from zero, so repeated notifications cannot count an item twice.
    ULONGLONG size = 0;
    int count = 0;
    AddTotals(size, count);
    // Tested after AddTotals, so a page without a category still has its override called but
    // publishes nothing.
    if (m_nCategory < 0)
        return;
    theBackupManager.SetItemSize(size, m_nCategory, TotalsName());
    theBackupManager.SetItemCount(count, m_nCategory, TotalsName());
    theBackupManager.m_ProjectDataManager.UpdateSummary(4, m_hWnd);
}

void CKPageItem::OnSelectAll()
{
    if (m_tree.m_hWnd != NULL)
        m_tree.CheckAll();
    else if (m_pList != NULL)
        m_pList->SetCheckAll(0);
    if (TotalsFollowSelectAll())
        UpdateTotals();
}

void CKPageItem::OnClearAll()
{
    if (m_tree.m_hWnd != NULL)
        m_tree.UnCheckAll();
    else if (m_pList != NULL)
        m_pList->SetCheckAll(1);
    if (TotalsFollowSelectAll())
        UpdateTotals();
}

void CKPageItem::OnTreeCheckChange(NMHDR*, LRESULT* pResult)
{
    HTREEITEM hCaret = m_tree.GetSelectedItem();
    // The selected item is taken as the one just ticked. Its children are brought into line before
    // the sum, so that the totals include them.
    if (hCaret != NULL && m_tree.ItemHasChildren(hCaret))
        m_tree.CheckItemChildern(hCaret);
    UpdateTotals();
    *pResult = 0;
}

void CKPageItem::OnTreeRightCheck(NMHDR*, LRESULT* pResult)
{
    UpdateTotals();
    *pResult = 0;
}

void CKPageItem::OnListCheckChange(NMHDR*, LRESULT* pResult)
{
    UpdateTotals();
    *pResult = 0;
}

void CKPageItem::OnDestroy()
{
    CKPageFrame::OnDestroy();
    if (m_pList != NULL) {
        // The list's window is destroyed before its object is deleted, so no message can reach a
        // freed object. Clearing the pointer then makes HasSelectionControl answer FALSE.
        if (m_pList->m_hWnd != NULL)
            m_pList->DestroyWindow();
        delete m_pList;
        m_pList = NULL;
    }
}
