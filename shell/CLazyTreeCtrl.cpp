/*
 * Fills a tree item in two steps that follow its expansion notices: PrepareItem empties the item
 * where needed and inserts a placeholder child, then FillItem deletes the placeholder and calls
 * PopulateItem. m_hPendingItem carries the decision from the first step to the second, and the
 * refresh methods run the same pair themselves. During a fill a second thread waits on two events
 * and passes the atomic counters to OnLoadProgress. That thread must be joined before its events
 * are closed.
 */
#include "CLazyTreeCtrl.h"

#include "resource.h"

namespace {

const int kLoadingIconGap = 3;  // between the icon area and the text

}  // namespace

CLazyTreeCtrl::CLazyTreeCtrl()
    : m_bShowLoading(FALSE), m_bStopLoading(FALSE), m_nDone(0), m_nTotal(0), m_hLoadingItem(NULL),
      m_hPendingItem(NULL)
{
    m_strLoading.LoadString(IDS_TREE_LOADING);
}

CLazyTreeCtrl::~CLazyTreeCtrl() {}

BEGIN_MESSAGE_MAP(CLazyTreeCtrl, CItemsTreeWnd)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CLazyTreeCtrl::OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, &CLazyTreeCtrl::OnItemExpanded)
END_MESSAGE_MAP()

void CLazyTreeCtrl::OnLoadStart(HTREEITEM) {}
void CLazyTreeCtrl::OnLoadProgress(BOOL, int, int) {}
void CLazyTreeCtrl::OnLoadEnd() {}

BOOL CLazyTreeCtrl::ReloadOnExpand(HTREEITEM)
{
    return FALSE;
}

BOOL CLazyTreeCtrl::PopulateItem(HTREEITEM)
{
    return FALSE;
}

BOOL CLazyTreeCtrl::OnItemPopulated(HTREEITEM)
{
    return 0;
}

bool CLazyTreeCtrl::IsRoot(HTREEITEM hItem)
{
    return hItem == NULL || hItem == TVI_ROOT || hItem == TVI_FIRST || hItem == TVI_LAST;
}

BOOL CLazyTreeCtrl::IsItemEmpty(HTREEITEM hItem) const
{
    if (IsRoot(hItem))
        return GetRootItem() == NULL;
    auto* pRecord = reinterpret_cast<CObArray*>(GetItemData(hItem));
    if (pRecord == NULL)
        return TRUE;
    return pRecord->GetSize() == 0 && GetChildItem(hItem) == NULL;
}

void CLazyTreeCtrl::DeleteChildren(HTREEITEM hItem)
{
    HTREEITEM hChild = IsRoot(hItem) ? GetRootItem() : GetChildItem(hItem);
    while (hChild != NULL) {
        HTREEITEM hNext = GetNextSiblingItem(hChild);
        CItemsTreeWnd::DeleteItem(hChild);
        hChild = hNext;
    }
}

void CLazyTreeCtrl::SetProgress(int nTotal, int nDone)
{
    // The counters are stored before the event is set, so the woken thread reads the new values.
    // The event resets itself after one wait, so several quick reports can merge into one
    // OnLoadProgress call.
    m_nTotal = nTotal;
    m_nDone = nDone;
    if (m_hProgressEvent.IsValid())
        ::SetEvent(m_hProgressEvent.Get());
}

void CLazyTreeCtrl::AddProgress(int n)
{
    m_nDone += n;
    if (m_hProgressEvent.IsValid())
        ::SetEvent(m_hProgressEvent.Get());
}

void CLazyTreeCtrl::RefreshItem(HTREEITEM hItem)
{
    if (!IsRoot(hItem) && !ItemHasChildren(hItem))
        return;
    SetRedraw(FALSE);
    DeleteChildren(hItem);
    if (IsRoot(hItem)) {
        RefreshRoot();
    } else {
        PrepareItem(hItem);
        FillItem(hItem);
    }
    SetRedraw(TRUE);
}

void CLazyTreeCtrl::RefreshRoot()
{
    // On a root that already has items this refills only if ReloadOnExpand agrees; RefreshItem
    // empties the root first and so gets past that question.
    PrepareItem(TVI_ROOT);
    FillItem(TVI_ROOT);
    // Show the top without scrolling sideways.
    SetRedraw(FALSE);
    const int nHorz = GetScrollPos(m_hWnd, SB_HORZ);
    EnsureVisible(GetRootItem());
    SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, nHorz), 0);
    SetRedraw(TRUE);
}

void CLazyTreeCtrl::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    if (pNMTreeView->action & TVE_EXPAND)
        PrepareItem(pNMTreeView->itemNew.hItem);
    *pResult = 0;
}

void CLazyTreeCtrl::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    if (pNMTreeView->action & TVE_EXPAND)
        FillItem(pNMTreeView->itemNew.hItem);
    *pResult = 0;
}

void CLazyTreeCtrl::PrepareItem(HTREEITEM hItem)
{
    if (!IsItemEmpty(hItem)) {
        if (!ReloadOnExpand(hItem)) {
            // Tells FillItem that the existing children stay and there is nothing to load.
            m_hPendingItem = NULL;
            return;
        }
        DeleteChildren(hItem);
    }
    UpdateWindow();
    SetRedraw(FALSE);
    m_hLoadingItem = InsertItem(TVIF_TEXT, m_strLoading, 0, 0, 0, 0, 0, IsRoot(hItem) ? TVI_ROOT : hItem, TVI_LAST);
    m_hPendingItem = hItem;
    // Until the fill code reports a total, a hook sees 0 of 1 and can divide by the total.
    m_nTotal = 1;
    m_nDone = 0;
}

void CLazyTreeCtrl::FillItem(HTREEITEM hItem)
{
    if (m_hPendingItem == NULL)
        return;
    if (m_bShowLoading) {
        SetRedraw(TRUE);
        EnsureVisible(m_hLoadingItem);
        UpdateWindow();
    }
    StartLoadingThread();
    if (m_bShowLoading)
        PaintLoadingIcon();
    SetRedraw(FALSE);
    // Some tree controls clear the parent's child flag with its last child;
    // the item keeps the flag it had.
    TVITEMA flag = {};
    flag.mask = TVIF_CHILDREN;
    flag.hItem = hItem;
    // Read while the placeholder still exists, so that the same struct can write the old flag back
    // after the delete.
    const bool bHasFlag = !IsRoot(hItem) && GetItem(&flag);
    CItemsTreeWnd::DeleteItem(m_hLoadingItem);
    if (bHasFlag)
        SetItem(&flag);
    const BOOL bUpdateChildren = PopulateItem(hItem);
    StopLoadingThread();
    if (!IsRoot(hItem)) {
        if (bUpdateChildren) {
            TVITEMA item = {};
            item.mask = TVIF_CHILDREN;
            item.hItem = hItem;
            // Files count as content here: a folder with three file entries and no child items is
            // not empty, so its flag becomes 1.
            item.cChildren = IsItemEmpty(hItem) ? 0 : 1;
            SetItem(&item);
        } else if (IsItemEmpty(hItem)) {
            SetItemState(hItem, 0, TVIS_EXPANDED);
        }
    }
    SetRedraw(TRUE);
    OnItemPopulated(hItem);
}

void CLazyTreeCtrl::StartLoadingThread()
{
    OnLoadStart(m_hLoadingItem);
    m_bStopLoading = FALSE;
    // Both events start signalled and reset themselves. The wait reports the lowest signalled
    // index, so the first call has bFromStartEvent TRUE, and later ones, woken by the progress
    // event, have FALSE.
    m_hStartEvent.Attach(::CreateEventA(NULL, FALSE, TRUE, NULL));
    m_hProgressEvent.Attach(::CreateEventA(NULL, FALSE, TRUE, NULL));
    m_hLoadingThread.Attach(::CreateThread(NULL, 0, &CLazyTreeCtrl::LoadingThreadProc, this, 0, NULL));
}

void CLazyTreeCtrl::StopLoadingThread()
{
    // The flag goes up before the event, so the thread finds it set when it wakes. The wait has no
    // time limit and blocks the window's thread, so a hook that sent the tree a message would hang
    // both.
    m_bStopLoading = TRUE;
    if (m_hProgressEvent.IsValid())
        ::SetEvent(m_hProgressEvent.Get());
    if (m_hLoadingThread.IsValid())
        ::WaitForSingleObject(m_hLoadingThread.Get(), INFINITE);
    m_hStartEvent.Close();
    m_hProgressEvent.Close();
    m_hLoadingThread.Close();
    OnLoadEnd();
}

DWORD WINAPI CLazyTreeCtrl::LoadingThreadProc(LPVOID pParam)
{
    auto* pThis = static_cast<CLazyTreeCtrl*>(pParam);
    if (!pThis->m_hStartEvent.IsValid() || !pThis->m_hProgressEvent.IsValid())
        return 0;
    const HANDLE events[2] = {pThis->m_hStartEvent.Get(), pThis->m_hProgressEvent.Get()};
    while (!pThis->m_bStopLoading) {
        const DWORD dwWait = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
        // Tested again after the wait, since StopLoadingThread wakes the thread through the
        // progress event.
        if (pThis->m_bStopLoading || (dwWait != WAIT_OBJECT_0 && dwWait != WAIT_OBJECT_0 + 1))
            break;
        try {
            pThis->OnLoadProgress(dwWait == WAIT_OBJECT_0, pThis->m_nTotal, pThis->m_nDone);
        } catch (...) {
            // A drawing hook that fails only loses its progress display.
        }
    }
    return 0;
}

// Covers the placeholder's image, which shows nothing useful while loading.
void CLazyTreeCtrl::PaintLoadingIcon()
{
    CRect rcText;
    if (GetImageList(TVSIL_NORMAL) == NULL || !GetItemRect(m_hLoadingItem, &rcText, TRUE))
        return;
    const int cx = ::GetSystemMetrics(SM_CXSMICON);
    const int cy = ::GetSystemMetrics(SM_CYSMICON);
    // With text at left 40, top 0, height 20 and a 16 by 16 icon, the box starts at x = 40 - 3 -
    // 16 = 21 and y = (20 - 16) / 2 = 2.
    CRect rcIcon(rcText.left - kLoadingIconGap - cx, rcText.top + (rcText.Height() - cy) / 2, 0, 0);
    rcIcon.right = rcIcon.left + cx;
    rcIcon.bottom = rcIcon.top + cy;
    CClientDC dc(this);
    // The control reports -1 when it uses the system colour; the mask turns that into white.
    dc.FillSolidRect(&rcIcon, GetBkColor() & 0xFFFFFF);
}
