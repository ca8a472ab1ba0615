// Common controls: image lists and the control wrappers of comctl32.
#pragma once
#include "afxwin.h"
#include <commctrl.h>

// Registers the window classes of these common controls (ICC_* flags) once
// per process; the controls' Create calls it, and so should code that makes
// them from dialog templates.
void AfxInitCommonControls(DWORD dwIccFlags);

// An image list. One that Create or Attach gave it is destroyed with the
// object; one made by FromHandle is a temporary that never is.
class CImageList : public CObject
{
    DECLARE_DYNAMIC(CImageList)
public:
    // NULL until a list is created or attached.
    HIMAGELIST m_hImageList;

    CImageList() : m_hImageList(NULL) {}
    ~CImageList() override;

    // Lets the wrapper be passed directly to the ImageList_ functions.
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // A bitmap resource cut into images cx wide; crMask marks transparent
    // pixels (CLR_NONE for none). From the resource chain.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(CImageList* pImageList);  // a copy

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // Growing the list adds images with undefined content, which must then be filled with Replace.
    BOOL SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const
    {
        return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
    }
    // Returns the previous colour. CLR_NONE makes images draw transparently through their masks.
    COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }

    // Each returns the index of the first new image, or -1.
    int Add(CBitmap* pbmImage, CBitmap* pbmMask)
    {
        // The pixels are copied, so the caller keeps both bitmaps. The bitmap's width sets how
        // many images are added: 64 pixels in a list of 16-pixel images gives 4.
        return ImageList_Add(m_hImageList, (HBITMAP)AfxGdiHandle(pbmImage), (HBITMAP)AfxGdiHandle(pbmMask));
    }
    int Add(CBitmap* pbmImage, COLORREF crMask)
    {
        // The mask is made from the pixels equal to crMask, so no mask bitmap is needed.
        return ImageList_AddMasked(m_hImageList, (HBITMAP)AfxGdiHandle(pbmImage), crMask);
    }
    // Index -1 makes ImageList_ReplaceIcon append instead of replace.
    int Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
    {
        return ImageList_Replace(m_hImageList, nImage, (HBITMAP)AfxGdiHandle(pbmImage), (HBITMAP)AfxGdiHandle(pbmMask));
    }
    // Returns the image's index or -1, unlike the bitmap form's BOOL: success on image 0 answers
    // 0.
    int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
    // Later images move down by one, so stored indexes above nImage change. An nImage of -1
    // removes them all.
    BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
    // nOverlay counts from 1 and is the number later given to INDEXTOOVERLAYMASK when drawing.
    BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }

    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    // The caller destroys the icon.
    HICON ExtractIcon(int nImage) { return ImageList_ExtractIcon(NULL, m_hImageList, nImage); }
};

// Wraps a list view whose items are addressed by index. Inserting, deleting and sorting change the
// indexes, so code that must find an item again should rely on its item data. The wrapper adds no
// fields: its calls ask the control itself, so they need an existing window.
class CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        // The window class must be registered before CreateWindow can find it, so this comes
        // first.
        AfxInitCommonControls(ICC_LISTVIEW_CLASSES);
        return CWnd::Create(WC_LISTVIEWA, NULL, dwStyle, rect, pParentWnd, nID);
    }

    COLORREF GetBkColor() const { return (COLORREF)SendMessage(LVM_GETBKCOLOR); }
    BOOL SetBkColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, cr); }
    COLORREF GetTextColor() const { return (COLORREF)SendMessage(LVM_GETTEXTCOLOR); }
    BOOL SetTextColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, cr); }
    // CLR_NONE lets the control's background show behind the text.
    BOOL SetTextBkColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, cr); }
    DWORD GetExtendedStyle() const { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
    // The zero mask replaces the whole set of extended styles, so bits missing from dwNewStyle are
    // cleared. To add one, combine it with GetExtendedStyle() first.
    DWORD SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle); }
    // nImageList: LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE; returns the previous list.
    CImageList* GetImageList(int nImageList) const;
    // The control destroys its image lists along with itself unless it has the LVS_SHAREIMAGELISTS
    // style, which matters when a CImageList owns the same handle.
    CImageList* SetImageList(CImageList* pImageList, int nImageList);

    // Columns.
    int InsertColumn(int nCol, const LVCOLUMN* pColumn)
    {
        return (int)SendMessage(LVM_INSERTCOLUMN, nCol, (LPARAM)pColumn);
    }
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return (BOOL)SendMessage(LVM_DELETECOLUMN, nCol); }
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const
    {
        return (BOOL)SendMessage(LVM_GETCOLUMN, nCol, (LPARAM)pColumn);
    }
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn)
    {
        return (BOOL)SendMessage(LVM_SETCOLUMN, nCol, (LPARAM)pColumn);
    }
    int GetColumnWidth(int nCol) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, nCol); }
    // LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER are negative but survive the packing, because
    // the control reads the low word as signed.
    BOOL SetColumnWidth(int nCol, int cx) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0)); }

    // Items; the inserts return the new item's index, or -1.
    int GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
    // For an LVS_OWNERDATA list this sets the real number of items; for other lists it merely
    // reserves memory ahead of many inserts.
    void SetItemCount(int nItems) { SendMessage(LVM_SETITEMCOUNT, nItems); }
    // The position comes from pItem->iItem, which is why wParam is 0. In a sorted list the
    // returned index can differ from it.
    int InsertItem(const LVITEM* pItem) { return (int)SendMessage(LVM_INSERTITEM, 0, (LPARAM)pItem); }
    // The trailing zeros are ignored, since the mask names nothing but the text.
    int InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage)
    {
        // Without LVIF_IMAGE in the mask the control would ignore nImage.
        return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
    }
    int InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    // Items after nItem move down by one, so a loop that deletes several should run from the
    // highest index to the lowest.
    BOOL DeleteItem(int nItem) { return (BOOL)SendMessage(LVM_DELETEITEM, nItem); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
    // The caller fills in mask, iItem and iSubItem first, and supplies a buffer and its size when
    // asking for text.
    BOOL GetItem(LVITEM* pItem) const { return (BOOL)SendMessage(LVM_GETITEM, 0, (LPARAM)pItem); }
    BOOL SetItem(const LVITEM* pItem) { return (BOOL)SendMessage(LVM_SETITEM, 0, (LPARAM)pItem); }
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData)
    {
        // LVIF_PARAM alone leaves text, image and state as they are. The subitem is 0 because data
        // belongs to the whole item.
        return SetItem(nItem, 0, LVIF_PARAM, NULL, 0, 0, 0, (LPARAM)dwData);
    }
    // Bits outside nMask are not reported.
    UINT GetItemState(int nItem, UINT nMask) const { return (UINT)SendMessage(LVM_GETITEMSTATE, nItem, nMask); }
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // The control uses just the state and stateMask members of pItem here.
    BOOL SetItemState(int nItem, LVITEM* pItem) { return (BOOL)SendMessage(LVM_SETITEMSTATE, nItem, (LPARAM)pItem); }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;

    // Check boxes are state images 1 (clear) and 2 (checked). GetCheck
    // answers -1 for an item without a state image.
    BOOL GetCheck(int nItem) const { return (BOOL)((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1); }
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE)
    {
        // The macro shifts the image number left by 12: checked gives 0x2000 and clear 0x1000.
        // GetCheck reverses this: 0x2000 >> 12 is 2, less 1 is TRUE.
        return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
    }

    // Searching and selection.
    int GetNextItem(int nItem, int nFlags) const
    {
        // The search starts after nItem, so -1 includes item 0. It returns -1 when nothing
        // matches.
        return (int)SendMessage(LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0));
    }
    UINT GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
    // A position is the item's index plus one; NULL ends the walk.
    POSITION GetFirstSelectedItemPosition() const { return (POSITION)(DWORD_PTR)(1 + GetNextItem(-1, LVNI_SELECTED)); }
    // With items 0 and 3 selected, the walk starts at position 1. The first call returns 0 and
    // sets pos to 4; the second returns 3 and sets pos to NULL. Test pos before each call, since a
    // NULL one gives -1 and starts the walk over.
    int GetNextSelectedItem(POSITION& pos) const
    {
        int nOld = (int)(DWORD_PTR)pos - 1;
        // The next item is looked up before this one is returned, so the caller may deselect the
        // returned item. Deleting it would shift the index already held in pos.
        pos = (POSITION)(DWORD_PTR)(1 + GetNextItem(nOld, LVNI_SELECTED));
        return nOld;
    }
    int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const
    {
        // The search begins after nStart, so -1 covers the whole list.
        return (int)SendMessage(LVM_FINDITEM, nStart, (LPARAM)pFindInfo);
    }
    // The caller sets pt in client coordinates; the control fills in the flags and the item found.
    int HitTest(LVHITTESTINFO* pHitTestInfo) const { return (int)SendMessage(LVM_HITTEST, 0, (LPARAM)pHitTestInfo); }
    int HitTest(CPoint pt, UINT* pFlags = NULL) const;
    int GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX); }
    // In icon views this is the total number of items, not the number that fits.
    int GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE); }
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) { return (BOOL)SendMessage(LVM_ENSUREVISIBLE, nItem, bPartialOK); }
    // The items are only marked for painting; call UpdateWindow to see the change at once.
    BOOL RedrawItems(int nFirst, int nLast) { return (BOOL)SendMessage(LVM_REDRAWITEMS, nFirst, nLast); }
    BOOL Update(int nItem) { return (BOOL)SendMessage(LVM_UPDATE, nItem); }
    BOOL Arrange(UINT nCode) { return (BOOL)SendMessage(LVM_ARRANGE, nCode); }
    // The width covers the text alone, so a column needs some padding on top of it to avoid
    // cutting the text.
    int GetStringWidth(LPCSTR lpsz) const { return (int)SendMessage(LVM_GETSTRINGWIDTH, 0, (LPARAM)lpsz); }
    // pfnCompare gets the items' data (lParam) and dwData.
    // An exception thrown by pfnCompare comes out of SortItems.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);

    // For LVS_OWNERDRAWFIXED report lists.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Wraps a tree view whose items are addressed by HTREEITEM handles. Unlike list view indexes, a
// handle keeps meaning the same item while others are added, removed or sorted, and it ends with
// its item. The walking calls go through GetNextItem, and the single-attribute setters through the
// long SetItem, whose mask limits what changes.
class CTreeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        AfxInitCommonControls(ICC_TREEVIEW_CLASSES);
        return CWnd::Create(WC_TREEVIEWA, NULL, dwStyle, rect, pParentWnd, nID);
    }

    // Inserting; each returns the new item or NULL.
    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct)
    {
        return (HTREEITEM)SendMessage(TVM_INSERTITEM, 0, (LPARAM)lpInsertStruct);
    }
    HTREEITEM InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                         LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    // The defaults append a new top-level item.
    HTREEITEM InsertItem(LPCSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST)
    {
        return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
    }
    HTREEITEM InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST)
    {
        // The item needs both image bits: one image is shown normally, the other while it is
        // selected.
        return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0,
                          hParent, hInsertAfter);
    }
    // The item's whole subtree goes with it, so handles to its descendants become invalid too.
    BOOL DeleteItem(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)hItem); }
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }

    // Walking.
    UINT GetCount() const { return (UINT)SendMessage(TVM_GETCOUNT); }
    // Counts the items that fit in the window, even if the tree holds fewer.
    UINT GetVisibleCount() const { return (UINT)SendMessage(TVM_GETVISIBLECOUNT); }
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const
    {
        // The relation code goes in wParam and the starting item in lParam. NULL means there is no
        // such item.
        return (HTREEITEM)SendMessage(TVM_GETNEXTITEM, nCode, (LPARAM)hItem);
    }
    HTREEITEM GetRootItem() const { return GetNextItem(NULL, TVGN_ROOT); }
    // Gives the first child; the rest are reached by calling GetNextSiblingItem until it returns
    // NULL.
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(NULL, TVGN_FIRSTVISIBLE); }
    // hItem must itself be visible. The walk follows the expanded rows, crossing from one parent's
    // children to the next.
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(NULL, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(NULL, TVGN_DROPHILITE); }
    // The item's children count as the control knows it (TVIF_CHILDREN).
    BOOL ItemHasChildren(HTREEITEM hItem) const;

    // Item attributes.
    BOOL GetItem(TVITEM* pItem) const { return (BOOL)SendMessage(TVM_GETITEM, 0, (LPARAM)pItem); }
    // Members of pItem that its mask does not name are left alone in the control.
    BOOL SetItem(TVITEM* pItem) { return (BOOL)SendMessage(TVM_SETITEM, 0, (LPARAM)pItem); }
    BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                 UINT nStateMask, LPARAM lParam);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCSTR lpszItem) { return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0); }
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
    {
        return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, NULL, nImage, nSelectedImage, 0, 0, 0);
    }
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
    {
        return SetItem(hItem, TVIF_PARAM, NULL, 0, 0, 0, 0, (LPARAM)dwData);
    }
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
    {
        // nStateMask chooses the bits that may change: a bit in the mask but not in nState is
        // cleared.
        return SetItem(hItem, TVIF_STATE, NULL, 0, 0, nState, nStateMask, 0);
    }
    // Check boxes are state images 1 (clear) and 2 (checked).
    BOOL GetCheck(HTREEITEM hItem) const { return (BOOL)((GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) - 1); }
    BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE)
    {
        // Checked stores 0x2000 and clear 0x1000 in the state. Other state bits, such as selected
        // or expanded, lie outside the mask and are kept.
        return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
    }
    // Gives FALSE with no rectangle when the item is not visible, for instance under a collapsed
    // parent.
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;

    // Operations.
    BOOL Expand(HTREEITEM hItem, UINT nCode) { return (BOOL)SendMessage(TVM_EXPAND, nCode, (LPARAM)hItem); }
    BOOL Select(HTREEITEM hItem, UINT nCode) { return (BOOL)SendMessage(TVM_SELECTITEM, nCode, (LPARAM)hItem); }
    // NULL removes the selection. The parent is notified and can refuse the change.
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    // Highlights the item as a drop target without moving the selection; pass NULL to remove the
    // highlight after a drag.
    BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
    // Expands collapsed parents where needed, then scrolls.
    BOOL EnsureVisible(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)hItem); }
    // Sorts the direct children by text and leaves deeper levels as they are.
    BOOL SortChildren(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_SORTCHILDREN, 0, (LPARAM)hItem); }
    // An exception thrown by the comparison comes out of SortChildrenCB.
    BOOL SortChildrenCB(LPTVSORTCB pSort);
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = NULL) const;
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const
    {
        return (HTREEITEM)SendMessage(TVM_HITTEST, 0, (LPARAM)pHitTestInfo);
    }

    // Look.
    // nImageList: TVSIL_NORMAL or TVSIL_STATE; returns the previous list.
    CImageList* GetImageList(int nImageList) const;
    // Unlike a list view, the tree does not destroy its image lists, so whoever made them must
    // free them after use.
    CImageList* SetImageList(CImageList* pImageList, int nImageList);
    UINT GetIndent() const { return (UINT)SendMessage(TVM_GETINDENT); }
    void SetIndent(UINT nIndent) { SendMessage(TVM_SETINDENT, nIndent); }
    SHORT GetItemHeight() const { return (SHORT)SendMessage(TVM_GETITEMHEIGHT); }
    // Returns the previous height; -1 restores the default. Without TVS_NONEVENHEIGHT an odd
    // height is rounded down to an even one.
    SHORT SetItemHeight(SHORT cyHeight) { return (SHORT)SendMessage(TVM_SETITEMHEIGHT, cyHeight); }
    COLORREF GetBkColor() const { return (COLORREF)SendMessage(TVM_GETBKCOLOR); }
    // Returns the previous colour, where the list view's setter returns a BOOL. A colour of -1
    // goes back to the system colour.
    COLORREF SetBkColor(COLORREF clr) { return (COLORREF)SendMessage(TVM_SETBKCOLOR, 0, clr); }
    COLORREF GetTextColor() const { return (COLORREF)SendMessage(TVM_GETTEXTCOLOR); }
    COLORREF SetTextColor(COLORREF clr) { return (COLORREF)SendMessage(TVM_SETTEXTCOLOR, 0, clr); }
};

class CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        AfxInitCommonControls(ICC_PROGRESS_CLASS);
        return CWnd::Create(PROGRESS_CLASSA, NULL, dwStyle, rect, pParentWnd, nID);
    }
    // Both limits share one LPARAM, so they are 16-bit values; wider ranges need SetRange32.
    void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, (WPARAM)nLower, (LPARAM)nUpper); }
    void GetRange(int& nLower, int& nUpper) const
    {
        PBRANGE range;
        // The structure receives both limits, so the message's own return value, a single limit,
        // is not needed.
        SendMessage(PBM_GETRANGE, FALSE, (LPARAM)&range);
        nLower = range.iLow;
        nUpper = range.iHigh;
    }
    int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
    // Returns the previous position. The low word is read as signed, so -5 comes back as -5 and
    // not as 65531.
    int SetPos(int nPos) { return (int)(short)LOWORD(SendMessage(PBM_SETPOS, nPos)); }
    int OffsetPos(int nPos) { return (int)(short)LOWORD(SendMessage(PBM_DELTAPOS, nPos)); }
    int SetStep(int nStep) { return (int)(short)LOWORD(SendMessage(PBM_SETSTEP, nStep)); }
    // Moves by the amount given to SetStep and starts over from the lower limit once the upper one
    // is passed.
    int StepIt() { return (int)(short)LOWORD(SendMessage(PBM_STEPIT)); }
    // Has no effect while the control is drawn with visual styles.
    COLORREF SetBarColor(COLORREF clrBar) { return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, clrBar); }
    COLORREF SetBkColor(COLORREF clrNew) { return (COLORREF)SendMessage(PBM_SETBKCOLOR, 0, clrNew); }
};

class CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        AfxInitCommonControls(ICC_UPDOWN_CLASS);
        return CWnd::Create(UPDOWN_CLASSA, NULL, dwStyle, rect, pParentWnd, nID);
    }
    // The upper limit goes in the low word, the reverse of the progress bar's order; GetRange
    // unpacks it the same way. A lower limit above the upper one reverses the arrows' direction.
    void SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
    void SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, (WPARAM)nLower, (LPARAM)nUpper); }
    void GetRange(int& nLower, int& nUpper) const;
    void GetRange32(int& nLower, int& nUpper) const { SendMessage(UDM_GETRANGE32, (WPARAM)&nLower, (LPARAM)&nUpper); }
    // The low word is the position; the high word is nonzero on error.
    int GetPos() const { return (int)SendMessage(UDM_GETPOS); }
    int SetPos(int nPos) { return (int)(short)LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0))); }
    // This form reports failure through lpbError, so the returned value keeps its full 32 bits.
    int GetPos32(LPBOOL lpbError = NULL) const { return (int)SendMessage(UDM_GETPOS32, 0, (LPARAM)lpbError); }
    int SetPos32(int nPos) { return (int)SendMessage(UDM_SETPOS32, 0, nPos); }
    CWnd* SetBuddy(CWnd* pWndBuddy)
    {
        // The result is the previous buddy, not the new one.
        return CWnd::FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)pWndBuddy->GetSafeHwnd()));
    }
    CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)SendMessage(UDM_GETBUDDY)); }
    // The base is 10 or 16; the return value is the previous base, or 0 if nBase is invalid.
    int SetBase(int nBase) { return (int)SendMessage(UDM_SETBASE, nBase); }
    UINT GetBase() const { return (UINT)SendMessage(UDM_GETBASE); }
    // pAccel points to nAccel entries, which must be in ascending order of their nSec member.
    BOOL SetAccel(int nAccel, UDACCEL* pAccel) { return (BOOL)SendMessage(UDM_SETACCEL, nAccel, (LPARAM)pAccel); }
};

class CDateTimeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        AfxInitCommonControls(ICC_DATE_CLASSES);
        return CWnd::Create(DATETIMEPICK_CLASSA, NULL, dwStyle, rect, pParentWnd, nID);
    }
    // GDT_VALID, or GDT_NONE when a DTS_SHOWNONE control is unchecked.
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const { return (DWORD)SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)pTimeDest); }
    DWORD GetTime(CTime& timeDest) const;
    // NULL clears the check box of a DTS_SHOWNONE control.
    BOOL SetTime(LPSYSTEMTIME pTimeNew = NULL)
    {
        // The flag and the pointer must agree: GDT_NONE goes with no time, GDT_VALID with a filled
        // structure.
        return (BOOL)SendMessage(DTM_SETSYSTEMTIME, pTimeNew == NULL ? GDT_NONE : GDT_VALID, (LPARAM)pTimeNew);
    }
    // A bare NULL matches both pointer overloads and does not compile. Cast it to LPSYSTEMTIME, or
    // call SetTime() with no argument, to clear the control.
    BOOL SetTime(const CTime* pTimeNew);
    BOOL SetTime(const CTime& timeNew) { return SetTime(&timeNew); }
    // NULL brings back the default format for the control's style.
    BOOL SetFormat(LPCSTR pstrFormat) { return (BOOL)SendMessage(DTM_SETFORMATA, 0, (LPARAM)pstrFormat); }
};

class CAnimateCtrl : public CWnd
{
    DECLARE_DYNAMIC(CAnimateCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        AfxInitCommonControls(ICC_ANIMATE_CLASS);
        return CWnd::Create(ANIMATE_CLASSA, NULL, dwStyle, rect, pParentWnd, nID);
    }
    // A resource name or id ("AVI" type, from the resource chain) or a file.
    BOOL Open(LPCSTR lpszFileName);
    // The id is packed into the pointer value; the string form recognises it with IS_INTRESOURCE.
    BOOL Open(UINT nID) { return Open(MAKEINTRESOURCEA(nID)); }
    // An nTo of -1 means the last frame and an nRep of -1 repeats without end. Frame numbers are
    // limited to 16 bits.
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep) { return (BOOL)SendMessage(ACM_PLAY, nRep, MAKELPARAM(nFrom, nTo)); }
    BOOL Stop() { return (BOOL)SendMessage(ACM_STOP); }
    // Opening with a null name makes the control close its clip.
    BOOL Close() { return (BOOL)SendMessage(ACM_OPENA, 0, 0); }
    // Playing a single frame once leaves the clip stopped on it.
    BOOL Seek(UINT nTo) { return Play(nTo, nTo, 1); }
};

// A tool is identified by its window and nIDTool together, so later calls about a tool must use
// the same pair that AddTool received. The tips appear only if the control sees the mouse messages
// of the tools' windows.
class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    // A tool is a whole window (nIDTool 0) or an id with a rectangle of it.
    // The text may be LPSTR_TEXTCALLBACK (TTN_NEEDTEXT to the parent).
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACKA, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }

    // Mouse messages of the tools' windows must be passed here.
    void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
    // The other times are derived from nDelay: 500 gives a first delay of 500 ms, a display time
    // of 5000 ms and a delay of 100 ms between tools.
    void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay); }
    // dwDuration is a TTDT_ code that picks which time to set, not a length; iTime holds the
    // milliseconds, in the low word.
    void SetDelayTime(DWORD dwDuration, int iTime) { SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
    int GetDelayTime(DWORD dwDuration) const { return (int)SendMessage(TTM_GETDELAYTIME, dwDuration); }
    // Setting a width also allows line breaks in the tips; -1 removes the limit. Returns the
    // previous width.
    int SetMaxTipWidth(int iWidth) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth); }
    int GetMaxTipWidth() const { return (int)SendMessage(TTM_GETMAXTIPWIDTH); }
    // The colour goes in wParam, unlike the colour messages of the other controls here.
    void SetTipBkColor(COLORREF clr) { SendMessage(TTM_SETTIPBKCOLOR, clr); }
    void SetTipTextColor(COLORREF clr) { SendMessage(TTM_SETTIPTEXTCOLOR, clr); }
    void Pop() { SendMessage(TTM_POP); }
    void Update() { SendMessage(TTM_UPDATE); }

protected:
    void FillInToolInfo(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// Wraps a tab control, which draws the tabs but does not manage the pages. The caller shows and
// hides the page windows, using AdjustRect to place them.
class CTabCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        AfxInitCommonControls(ICC_TAB_CLASSES);
        return CWnd::Create(WC_TABCONTROLA, NULL, dwStyle, rect, pParentWnd, nID);
    }
    LONG InsertItem(int nItem, TCITEM* pTabCtrlItem)
    {
        // Returns the new tab's index, or -1 on failure.
        return (LONG)SendMessage(TCM_INSERTITEM, nItem, (LPARAM)pTabCtrlItem);
    }
    LONG InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0); }
    LONG InsertItem(int nItem, LPCSTR lpszItem, int nImage)
    {
        return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
    }
    LONG InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam);
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const
    {
        return (BOOL)SendMessage(TCM_GETITEM, nItem, (LPARAM)pTabCtrlItem);
    }
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem)
    {
        return (BOOL)SendMessage(TCM_SETITEM, nItem, (LPARAM)pTabCtrlItem);
    }
    // Later tabs move down by one, so stored indexes above nItem change.
    BOOL DeleteItem(int nItem) { return (BOOL)SendMessage(TCM_DELETEITEM, nItem); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS); }
    int GetItemCount() const { return (int)SendMessage(TCM_GETITEMCOUNT); }
    // Gives -1 when no tab is selected.
    int GetCurSel() const { return (int)SendMessage(TCM_GETCURSEL); }
    // Returns the previous tab's index. The parent gets no TCN_SELCHANGE for this call, so the
    // caller must switch the page itself.
    int SetCurSel(int nItem) { return (int)SendMessage(TCM_SETCURSEL, nItem); }
    int GetCurFocus() const { return (int)SendMessage(TCM_GETCURFOCUS); }
    // With TCS_BUTTONS this moves just the focus; otherwise it selects the tab too and, unlike
    // SetCurSel, notifies the parent.
    void SetCurFocus(int nItem) { SendMessage(TCM_SETCURFOCUS, nItem); }
    BOOL GetItemRect(int nItem, LPRECT lpRect) const
    {
        return (BOOL)SendMessage(TCM_GETITEMRECT, nItem, (LPARAM)lpRect);
    }
    // bLarger FALSE: the display area inside a window rectangle; TRUE: the reverse.
    void AdjustRect(BOOL bLarger, LPRECT lpRect) { SendMessage(TCM_ADJUSTRECT, bLarger, (LPARAM)lpRect); }
    // The caller sets pt in client coordinates; -1 means no tab is there.
    int HitTest(TCHITTESTINFO* pHitTestInfo) const { return (int)SendMessage(TCM_HITTEST, 0, (LPARAM)pHitTestInfo); }
    CImageList* GetImageList() const { return CImageList::FromHandle((HIMAGELIST)SendMessage(TCM_GETIMAGELIST)); }
    CImageList* SetImageList(CImageList* pImageList)
    {
        // NULL removes the image list. The previous list comes back as a temporary wrapper that
        // does not own it, and the tab control does not destroy it either, so its creator still
        // has to.
        return CImageList::FromHandle((HIMAGELIST)SendMessage(
            TCM_SETIMAGELIST, 0, (LPARAM)(pImageList != NULL ? pImageList->m_hImageList : NULL)));
    }
};
