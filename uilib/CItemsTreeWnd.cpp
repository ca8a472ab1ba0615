/*
 * Keeps a check mark for each tree item in the item's own state-image bits and carries changes up
 * to its ancestors. A left click or the space key goes to CheckItem, which works out the new
 * state, stores it and picks one of two ancestor walks, after which the parent window is notified.
 * Saving walks the tree for items that have a key in m_mapKeys and archives their states. Loading
 * reads the complete file before it touches an item, then matches states to items by key. Keys
 * hang on item handles, so they must go when the items go.
 */
#include "CItemsTreeWnd.h"

#include <string>

#include "resource.h"

namespace {

// Pixels of this colour in the bitmap are drawn transparent.
const COLORREF kCheckImagesMask = RGB(255, 0, 255);
// The bitmap is cut into images of this width, and the state number picks the image: state 2 shows
// pixels 32 to 47.
const int kCheckImageWidth = 16;

// True when the item or something below it is ticked, so a partial item counts. Items without a
// box and fixed items do not.
bool IsSetState(UINT nState)
{
    return nState == CItemsTreeWnd::CHECK_CHECKED || nState == CItemsTreeWnd::CHECK_PARTIAL ||
           nState == CItemsTreeWnd::CHECK_CHECKEDPARTIAL;
}

CString FolderOf(const CString& strPath)
{
    // Takes the last slash of either kind. "C:\a.dat" gives "C:\", "dir\a.dat" gives "dir" and
    // "a.dat" gives ".".
    int nSlash = -1;
    for (int i = 0; i < strPath.GetLength(); ++i) {
        if (strPath[i] == '\\' || strPath[i] == '/')
            nSlash = i;
    }
    if (nSlash < 0)
        return CString(".");
    if (nSlash == 0 || (nSlash == 2 && strPath[1] == ':'))
        return strPath.Left(nSlash + 1);  // keep the root's own backslash
    return strPath.Left(nSlash);
}

}  // namespace

// Intilize reads the bitmap id and the check-box flag, so a caller that wants other values sets
// them before calling it.
CItemsTreeWnd::CItemsTreeWnd()
    : m_nCheckImagesId(IDB_CHECKSTATES), m_bOlderCheckRules(FALSE), m_bEnableCheckBoxes(TRUE), m_bEnableRightClick(TRUE)
{
}

CItemsTreeWnd::~CItemsTreeWnd()
{
    FreeLoadedStates();
}

BEGIN_MESSAGE_MAP(CItemsTreeWnd, CTreeCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT_EX(TVN_DELETEITEM, &CItemsTreeWnd::OnDeleteItemNotify)
END_MESSAGE_MAP()

BOOL CItemsTreeWnd::Intilize()
{
    if (m_bEnableCheckBoxes) {
        // Dropping the old list first lets Intilize be called again, for instance after
        // m_nCheckImagesId has changed.
        m_imgState.DeleteImageList();
        m_imgState.Create(m_nCheckImagesId, kCheckImageWidth, 1, kCheckImagesMask);
        SetImageList(&m_imgState, TVSIL_STATE);
    }
    return TRUE;
}

UINT CItemsTreeWnd::GetItemCheckState(HTREEITEM hItem) const
{
    if (hItem == NULL)
        return 0;
    // The state-image index sits in bits 12 to 15 of the item state: 0x2000 is state 2,
    // CHECK_CHECKED.
    return GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12;
}

void CItemsTreeWnd::SetItemCheckState(HTREEITEM hItem, UINT nState)
{
    SetItemState(hItem, INDEXTOSTATEIMAGEMASK(nState), TVIS_STATEIMAGEMASK);
}

BOOL CItemsTreeWnd::IsItemChecked(HTREEITEM hItem) const
{
    UINT nState = GetItemCheckState(hItem);
    return nState == CHECK_CHECKED || nState == CHECK_CHECKEDPARTIAL;
}

BOOL CItemsTreeWnd::IsItemCheckedOrSubChecked(HTREEITEM hItem) const
{
    return IsSetState(GetItemCheckState(hItem));
}

// States 1 to 4 combine two facts: the item's own tick (2 and 4) and set items below it (3 and 4).
// Check, uncheck and toggle change only the tick, moving between 1 and 2 or between 3 and 4.
// Refresh changes only the other fact, moving between 1 and 3 or between 2 and 4. Items without a
// box keep state 0.
BOOL CItemsTreeWnd::CheckItem(HTREEITEM hItem, CheckType nType)
{
    if (hItem == NULL)
        return FALSE;
    const UINT nOld = GetItemCheckState(hItem);
    if (nOld == CHECK_FIXED)
        return TRUE;
    UINT nNew = nOld;
    switch (nType) {
    case CT_CHECK:
        // Already ticked, so neither the item nor its ancestors need work.
        if (nOld == CHECK_CHECKED || nOld == CHECK_CHECKEDPARTIAL)
            return TRUE;
        if (nOld == CHECK_UNCHECKED)
            nNew = CHECK_CHECKED;
        else if (nOld == CHECK_PARTIAL)
            nNew = CHECK_CHECKEDPARTIAL;
        break;
    case CT_UNCHECK:
        if (nOld == CHECK_UNCHECKED || nOld == CHECK_PARTIAL)
            return TRUE;
        if (nOld == CHECK_CHECKED)
            nNew = CHECK_UNCHECKED;
        else if (nOld == CHECK_CHECKEDPARTIAL)
            nNew = CHECK_PARTIAL;
        break;
    case CT_TOGGLE:
        if (nOld == CHECK_UNCHECKED)
            nNew = CHECK_CHECKED;
        else if (nOld == CHECK_CHECKED)
            nNew = CHECK_UNCHECKED;
        else if (nOld == CHECK_PARTIAL)
            nNew = CHECK_CHECKEDPARTIAL;
        else if (nOld == CHECK_CHECKEDPARTIAL)
            nNew = CHECK_PARTIAL;
        break;
    case CT_REFRESH: {
        bool bAnySet = false;
        for (HTREEITEM hChild = GetChildItem(hItem); hChild != NULL; hChild = GetNextSiblingItem(hChild)) {
            UINT nChild = GetItemCheckState(hChild);
            // A fixed child counts as set here, whereas IsSetState leaves it out.
            if (nChild != CHECK_NONE && nChild != CHECK_UNCHECKED)
                bAnySet = true;
        }
        if (bAnySet) {
            if (nOld == CHECK_CHECKED)
                nNew = CHECK_CHECKEDPARTIAL;
            else if (nOld == CHECK_UNCHECKED)
                nNew = CHECK_PARTIAL;
        } else {
            if (nOld == CHECK_CHECKEDPARTIAL)
                nNew = CHECK_CHECKED;
            else if (nOld == CHECK_PARTIAL)
                nNew = CHECK_UNCHECKED;
        }
        break;
    }
    }
    SetItemCheckState(hItem, nNew);
    // The walk depends on the resulting state, not on the kind of change: unticking an item in
    // state 4 gives 3, which is still set, so its ancestors are treated as having a set child.
    if (nNew == CHECK_UNCHECKED)
        UpdateParentsUnchecked(hItem);
    else if (IsSetState(nNew))
        UpdateParentsChecked(hItem);
    return TRUE;
}

// Up to the first ancestor that still has a set child: that one becomes
// partial (unless all its children are set); the ones passed on the way have
// nothing set below them any more.
void CItemsTreeWnd::UpdateParentsUnchecked(HTREEITEM hItem)
{
    // Goes from the bottom up, because each level counts its children by their current states,
    // including the one just changed below.
    for (HTREEITEM hParent = GetParentItem(hItem); hParent != NULL; hParent = GetParentItem(hParent)) {
        int nChildren = 0;
        int nSet = 0;
        for (HTREEITEM hChild = GetChildItem(hParent); hChild != NULL; hChild = GetNextSiblingItem(hChild)) {
            ++nChildren;
            if (IsSetState(GetItemCheckState(hChild)))
                ++nSet;
        }
        const bool bFixed = GetItemCheckState(hParent) == CHECK_FIXED;
        if (nSet > 0) {
            // This also takes the tick from a checked ancestor: a parent in state 2 whose children
            // become 2 and 1 goes to 3. The walk ends here, so ancestors higher up keep their
            // state.
            if (nSet < nChildren && !bFixed)
                SetItemCheckState(hParent, CHECK_PARTIAL);
            return;
        }
        // A fixed ancestor is stepped over, not a stop: the ones above it may still need to
        // change.
        if (bFixed)
            continue;
        const UINT nState = GetItemCheckState(hParent);
        // By default an ancestor with nothing set below loses its own tick as well. Under the
        // older rules one going from 4 to 2 is still set, so the next level finds a set child and
        // the walk ends there.
        if (!m_bOlderCheckRules)
            SetItemCheckState(hParent, CHECK_UNCHECKED);
        else if (nState == CHECK_PARTIAL)
            SetItemCheckState(hParent, CHECK_UNCHECKED);
        else if (nState == CHECK_CHECKEDPARTIAL)
            SetItemCheckState(hParent, CHECK_CHECKED);
    }
}

void CItemsTreeWnd::UpdateParentsChecked(HTREEITEM hItem)
{
    // Visits all ancestors up to the root, as each may still lack its partial mark. States 0, 4
    // and 5 are left as they are.
    for (HTREEITEM hParent = GetParentItem(hItem); hParent != NULL; hParent = GetParentItem(hParent)) {
        switch (GetItemCheckState(hParent)) {
        case CHECK_UNCHECKED:
            SetItemCheckState(hParent, CHECK_PARTIAL);
            break;
        case CHECK_CHECKED:
            SetItemCheckState(hParent, CHECK_CHECKEDPARTIAL);
            break;
        case CHECK_PARTIAL:
            // A partial parent gets its own tick once its last unset child is set: with children 2
            // and 1 it stays at 3, with 2 and 2 it becomes 4.
            if (AllChildrenCheckedOrSubChecked(hParent))
                SetItemCheckState(hParent, CHECK_CHECKEDPARTIAL);
            break;
        default:
            break;
        }
    }
}

BOOL CItemsTreeWnd::AllChildrenCheckedOrSubChecked(HTREEITEM hItem) const
{
    for (HTREEITEM hChild = GetChildItem(hItem); hChild != NULL; hChild = GetNextSiblingItem(hChild)) {
        if (!IsSetState(GetItemCheckState(hChild)))
            return FALSE;
    }
    return TRUE;
}

void CItemsTreeWnd::CheckItemChildern(HTREEITEM hItem)
{
    // Read once, before the loop, because CheckItem on a child walks back up and can change this
    // item. If the item is 3 and its only child is 4, unticking the child makes it 3 and the item
    // 4 for a moment; the recursion into the child then clears both.
    const BOOL bChecked = IsItemChecked(hItem);
    for (HTREEITEM hChild = GetChildItem(hItem); hChild != NULL; hChild = GetNextSiblingItem(hChild)) {
        if (IsItemChecked(hChild) != bChecked)
            CheckItem(hChild, CT_TOGGLE);
        // The recursion comes after the child's own toggle, because it takes the child's new tick
        // as the one to spread.
        if (GetChildItem(hChild) != NULL)
            CheckItemChildern(hChild);
    }
}

void CItemsTreeWnd::CheckAll()
{
    // Parents come before their children. A root and its child, both 1, give root 2, then child 2,
    // which raises the root to 4.
    for (HTREEITEM hItem = GetRootItem(); hItem != NULL; hItem = GetNextItemEx(hItem)) {
        if (!IsItemChecked(hItem))
            CheckItem(hItem, CT_CHECK);
    }
}

void CItemsTreeWnd::UnCheckAll()
{
    for (HTREEITEM hItem = GetRootItem(); hItem != NULL; hItem = GetNextItemEx(hItem)) {
        // A parent in state 4 with one child in state 2 goes to 3 first, and drops to 1 when the
        // child is unticked.
        if (IsItemChecked(hItem))
            CheckItem(hItem, CT_UNCHECK);
    }
}

// Order is the item, its first child, then the next sibling. From the last child of a branch it
// climbs until an ancestor has a next sibling, so the walk runs on past the branch it started in.
HTREEITEM CItemsTreeWnd::GetNextItemEx(HTREEITEM hItem) const
{
    if (hItem == NULL)
        return NULL;
    if (ItemHasChildren(hItem)) {
        HTREEITEM hChild = GetChildItem(hItem);
        if (hChild != NULL)
            return hChild;
    }
    for (; hItem != NULL; hItem = GetParentItem(hItem)) {
        HTREEITEM hNext = GetNextSiblingItem(hItem);
        if (hNext != NULL)
            return hNext;
    }
    return NULL;
}

HTREEITEM CItemsTreeWnd::GetFirstCheckedItem() const
{
    HTREEITEM hItem = GetRootItem();
    // The first root has to be tested here, since GetNextCheckedItem starts with the item after
    // the one it is given.
    if (hItem == NULL || IsItemChecked(hItem))
        return hItem;
    return GetNextCheckedItem(hItem);
}

HTREEITEM CItemsTreeWnd::GetNextCheckedItem(HTREEITEM hItem) const
{
    for (hItem = GetNextItemEx(hItem); hItem != NULL; hItem = GetNextItemEx(hItem)) {
        if (IsItemChecked(hItem))
            return hItem;
    }
    return NULL;
}

void CItemsTreeWnd::SendNotify(UINT nCode)
{
    // Can live on the stack because SendMessage returns only after the parent has handled it.
    NMHDR nm;
    nm.hwndFrom = m_hWnd;
    nm.idFrom = 0;
    nm.code = nCode;
    ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, nCode, reinterpret_cast<LPARAM>(&nm));
}

void CItemsTreeWnd::SendNotifyCheckChange()
{
    SendNotify(ITN_CHECKCHANGED);
}

void CItemsTreeWnd::SetCheckStringState(HTREEITEM hItem, CString strKey)
{
    // A second call for the same item replaces its key. Several items may share a key; loading
    // then gives them all the same state.
    if (hItem != NULL)
        m_mapKeys[hItem] = strKey;
}

BOOL CItemsTreeWnd::SaveCheckStateToFileEx(CString strPath)
{
    // Keyed items in tree order, so the same tree always gives the same file.
    std::vector<std::unique_ptr<CCheckStateString>> records;
    CollectKeyedStates(NULL, records);  // the child of NULL is the first root

    // Written beside the old file and moved over it, so a failed write never
    // leaves a half file behind.
    char szTemp[MAX_PATH];
    if (!::GetTempFileNameA(FolderOf(strPath), "qxs", 0, szTemp))
        return FALSE;
    BOOL bWritten = FALSE;
    try {
        CFile file(szTemp, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        // The count goes first so that loading knows how many objects to read. The records stay
        // alive until the archive is closed, because CArchive recognises an object it has already
        // written by its address.
        ar.WriteCount(records.size());
        for (const auto& rec : records)
            ar << rec.get();
        // Closed explicitly so that an error while flushing the last bytes is thrown inside the
        // try and bWritten stays FALSE.
        ar.Close();
        file.Close();
        bWritten = TRUE;
    } catch (CException* e) {
        e->Delete();
    }
    if (!bWritten || !::MoveFileExA(szTemp, strPath, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileA(szTemp);
        return FALSE;
    }
    return TRUE;
}

BOOL CItemsTreeWnd::LoadCheckStateFromFile(CString strPath)
{
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    // Collected apart from m_arrLoadedStates, so a damaged file leaves the earlier states and the
    // tree as they were.
    CObArray loaded;
    bool bGood = false;
    try {
        CArchive ar(&file, CArchive::load);
        const DWORD_PTR nCount = ar.ReadCount();
        for (DWORD_PTR i = 0; i < nCount; ++i) {
            CObject* pOb = ar.ReadObject(RUNTIME_CLASS(CCheckStateString));
            if (pOb == NULL)
                continue;
            // Added before the range check, so the cleanup below also frees a record whose state
            // is refused.
            loaded.Add(pOb);
            auto* pState = static_cast<CCheckStateString*>(pOb);
            // Only 0 to 5 are states of this tree; one record outside that range rejects the whole
            // file.
            if (pState->m_nCheckState < CHECK_NONE || pState->m_nCheckState > CHECK_FIXED)
                AfxThrowArchiveException(CArchiveException::badIndex, strPath);
        }
        bGood = true;
    } catch (CException* e) {
        e->Delete();
    }
    if (!bGood) {
        for (INT_PTR i = 0; i < loaded.GetSize(); ++i)
            delete loaded[i];
        return FALSE;
    }
    FreeLoadedStates();
    m_arrLoadedStates.Append(loaded);
    ApplyLoadedStates();
    return TRUE;
}

void CItemsTreeWnd::CollectKeyedStates(HTREEITEM hParent,
                                       std::vector<std::unique_ptr<CCheckStateString>>& records) const
{
    // Writes a parent before its children. An item without a key is left out, but its children are
    // still visited.
    for (HTREEITEM h = GetChildItem(hParent); h != NULL; h = GetNextSiblingItem(h)) {
        auto it = m_mapKeys.find(h);
        if (it != m_mapKeys.end())
            records.push_back(std::make_unique<CCheckStateString>(it->second, (int)GetItemCheckState(h)));
        CollectKeyedStates(h, records);
    }
}

void CItemsTreeWnd::ApplyLoadedStates()
{
    std::map<std::string, int> states;  // a key saved twice takes the later state
    for (INT_PTR i = 0; i < m_arrLoadedStates.GetSize(); ++i) {
        auto* pState = static_cast<CCheckStateString*>(m_arrLoadedStates[i]);
        // Built with the explicit length, so a key counts in full even if it contains a null
        // character.
        states[std::string(pState->m_strKey.GetString(), pState->m_strKey.GetLength())] = pState->m_nCheckState;
    }
    for (const auto& entry : m_mapKeys) {
        auto it = states.find(std::string(entry.second.GetString(), entry.second.GetLength()));
        // States are set directly, without CheckItem, so no ancestor is worked out again: an
        // ancestor without a matching key keeps its present mark.
        if (it != states.end())
            SetItemCheckState(entry.first, (UINT)it->second);
    }
}

// CObArray does not delete what its pointers refer to. Emptying it afterwards makes a second call
// harmless, as when OnDestroy is followed by the destructor.
void CItemsTreeWnd::FreeLoadedStates()
{
    for (INT_PTR i = 0; i < m_arrLoadedStates.GetSize(); ++i)
        delete m_arrLoadedStates[i];
    m_arrLoadedStates.RemoveAll();
}

void CItemsTreeWnd::ExpandBranch(HTREEITEM hItem)
{
    // Needed because GetChildItem(NULL) gives the first root, so a NULL item would expand the
    // whole tree.
    if (hItem == NULL)
        return;
    Expand(hItem, TVE_EXPAND);
    for (HTREEITEM hChild = GetChildItem(hItem); hChild != NULL; hChild = GetNextSiblingItem(hChild))
        ExpandBranch(hChild);
}

void CItemsTreeWnd::ForgetKeys(HTREEITEM hItem)
{
    m_mapKeys.erase(hItem);
    for (HTREEITEM hChild = GetChildItem(hItem); hChild != NULL; hChild = GetNextSiblingItem(hChild))
        ForgetKeys(hChild);
}

BOOL CItemsTreeWnd::DeleteItem(HTREEITEM hItem)
{
    // NULL and TVI_ROOT stand for all items, so the whole map goes.
    if (hItem == TVI_ROOT || hItem == NULL)
        m_mapKeys.clear();
    else
        ForgetKeys(hItem);
    // Must come after ForgetKeys, which still needs the items in place to find their children.
    return CTreeCtrl::DeleteItem(hItem);
}

BOOL CItemsTreeWnd::DeleteAllItems()
{
    return DeleteItem(TVI_ROOT);
}

// Items deleted by other means lose their keys too, so a later item that
// gets the same handle does not inherit one.
BOOL CItemsTreeWnd::OnDeleteItemNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    m_mapKeys.erase(reinterpret_cast<NMTREEVIEWA*>(pNMHDR)->itemOld.hItem);
    *pResult = 0;
    // FALSE lets the parent window receive the notification as well.
    return FALSE;
}

void CItemsTreeWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(point, &nHit);
    // Only a hit on the box is handled here, without the base class; clicks elsewhere go on to the
    // normal tree handling.
    if (hItem != NULL && (nHit & TVHT_ONITEMSTATEICON)) {
        SelectItem(hItem);
        if (m_bOlderCheckRules || GetItemCheckState(hItem) != CHECK_FIXED) {
            CheckItem(hItem, CT_TOGGLE);
            SendNotifyCheckChange();
        }
        return;
    }
    CTreeCtrl::OnLButtonDown(nFlags, point);
}

void CItemsTreeWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_SPACE) {
        HTREEITEM hItem = GetSelectedItem();
        if (hItem != NULL) {
            CheckItem(hItem, CT_TOGGLE);
            // Sent for any selected item, even a fixed one that CheckItem left alone, so the
            // receiver should read the state and not assume that it changed.
            SendNotifyCheckChange();
        }
        return;
    }
    CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CItemsTreeWnd::OnRButtonDown(UINT, CPoint point)
{
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(point, &nHit);
    if (hItem == NULL)
        return;
    if ((nHit & TVHT_ONITEMSTATEICON) && !m_bOlderCheckRules) {
        SelectItem(hItem);
        if (m_bEnableCheckBoxes && m_bEnableRightClick) {
            // Set directly: a right click neither walks the ancestors nor the children.
            const UINT nOld = GetItemCheckState(hItem);
            // State 1 becomes 2, while 2, 3 and 4 become 1. Other states stay, yet the
            // notification below is still sent.
            if (nOld == CHECK_UNCHECKED)
                SetItemCheckState(hItem, CHECK_CHECKED);
            else if (IsSetState(nOld))
                SetItemCheckState(hItem, CHECK_UNCHECKED);
            SendNotify(ITN_RCHECKCHANGED);
        }
    } else if (nHit & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) {
        // Selected before the message goes out, so the parent's handler already finds the clicked
        // item as the selection.
        SelectItem(hItem);
        ::SendMessageA(::GetParent(m_hWnd), WM_ITEMSTREE_RCLICK, reinterpret_cast<WPARAM>(hItem),
                       static_cast<LPARAM>(GetItemData(hItem)));
    }
    SetFocus();
}

BOOL CItemsTreeWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) {
        ::SendMessageA(::GetParent(m_hWnd), WM_ITEMSTREE_DELETEKEY, 0, 0);
        // TRUE ends the handling before dispatch, so the key press does not get to OnKeyDown.
        return TRUE;
    }
    return CTreeCtrl::PreTranslateMessage(pMsg);
}

// Painted off screen and copied in one go, so the tree does not flicker.
void CItemsTreeWnd::OnPaint()
{
    // Constructed before any return, because it validates the update region; without that Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    CRect rcClip;
    dc.GetClipBox(&rcClip);
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty())
        return;
    CDC memDC;
    CBitmap bitmap;
    if (!memDC.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, rcClient.Width(), rcClient.Height())) {
        // Without the off-screen bitmap the control paints straight to the screen, which may
        // flicker but still shows the tree.
        DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
        return;
    }
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    ::IntersectClipRect(memDC.m_hDC, rcClip.left, rcClip.top, rcClip.right, rcClip.bottom);
    // The tree control draws into the device context passed as wParam. The bitmap covers the whole
    // client area, so coordinates match the window's and the copy needs no offset.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.m_hDC), 0);
    dc.BitBlt(rcClip.left, rcClip.top, rcClip.Width(), rcClip.Height(), &memDC, rcClip.left, rcClip.top, SRCCOPY);
    // The bitmap is destroyed before memDC, being declared after it, and GDI cannot delete a
    // bitmap that is still selected.
    memDC.SelectObject(pOld);
}

void CItemsTreeWnd::OnDestroy()
{
    CTreeCtrl::OnDestroy();
    // The window still exists during WM_DESTROY, so the image list is detached from the control
    // before it is deleted.
    SetImageList(NULL, TVSIL_STATE);
    m_imgState.DeleteImageList();
    FreeLoadedStates();
}
