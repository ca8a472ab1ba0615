/*
 * Runs a list view whose rows each own a heap record with the column texts and one caller value,
 * and whose check boxes are state images. Adding a row stores the record's pointer as the item
 * data; sorting, value access and freeing all go through that pointer. Texts live both in the
 * control, which is what gets drawn, and in the record, which is what gets compared, so the
 * setters write both. Deletion reaches FreeRow by message and by notification, and FreeRow
 * tolerates being called twice for a row. Clicks are turned into messages to the parent.
 */
#include "CCheckListCtrl.h"

#include <mbstring.h>

#include "resource.h"

namespace {

// Pixels of this colour in the check image bitmap become transparent.
const COLORREF kCheckImagesMask = RGB(255, 0, 255);
const int kCheckImageWidth = 16;
const int kTextBufferSize = 260;
const int kBoxWidthWithoutIcons = 20;  // click area left of the label
const int kBoxOffsetWithoutIcons = 18; // where the box is drawn left of the label
const int kEmptyTextGap = 10;          // below the header
const char kEmptyText[] = "There are no items to show in this view.";

}  // namespace

// One cell's text, cut to fit a 260-character buffer. The buffer has a spare
// byte: some list views write the terminator past a cut text.
static CString CellText(const CListCtrl& list, int nRow, int nColumn)
{
    char szText[kTextBufferSize + 1] = "";
    LVITEMA item = {};
    item.iSubItem = nColumn;
    item.pszText = szText;
    item.cchTextMax = kTextBufferSize;
    list.SendMessage(LVM_GETITEMTEXTA, nRow, reinterpret_cast<LPARAM>(&item));
    // Forces an end to the text, so a cell yields at most 259 characters.
    szText[kTextBufferSize - 1] = '\0';
    return CString(szText);
}

// Shared by all lists of this class, because the static CompareRows has no list object to ask.
BOOL CCheckListCtrl::m_bSortDescending = FALSE;

CCheckListCtrl::CCheckListCtrl()
    : m_bSortEnabled(TRUE),
      m_bNumberedRows(FALSE),
      m_bShowEmptyText(TRUE),
      m_nColumnCount(0),
      m_clrSelText(::GetSysColor(COLOR_HIGHLIGHTTEXT)),
      m_clrSelBack(::GetSysColor(COLOR_HIGHLIGHT)),
      m_pfnCompare(NULL),
      m_bCheckBoxes(FALSE),
      m_nCheckImagesId(IDB_CHECKSTATES),
      m_bOlderCheckBoxes(FALSE)
{
    // Creating a list also resets the direction for the lists that already exist.
    m_bSortDescending = FALSE;
}

CCheckListCtrl::~CCheckListCtrl() {}

BEGIN_MESSAGE_MAP(CCheckListCtrl, CListCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CCheckListCtrl::OnColumnClick)
    ON_NOTIFY_REFLECT(LVN_DELETEITEM, &CCheckListCtrl::OnDeleteItemNotify)
    ON_NOTIFY_REFLECT(LVN_DELETEALLITEMS, &CCheckListCtrl::OnDeleteAllItemsNotify)
    ON_MESSAGE(LVM_DELETEITEM, &CCheckListCtrl::OnDeleteItemMsg)
    ON_MESSAGE(LVM_DELETEALLITEMS, &CCheckListCtrl::OnDeleteAllItemsMsg)
END_MESSAGE_MAP()

BOOL CCheckListCtrl::Create(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID)
{
    // The list view window class must be registered before a window of it can be created.
    AfxInitCommonControls(ICC_LISTVIEW_CLASSES);
    if (!CWnd::Create(WC_LISTVIEWA, NULL, dwStyle | WS_VSCROLL, rect, pParent, nID))
        return FALSE;
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    return TRUE;
}

void CCheckListCtrl::AddColumn(CString strText, int nWidth)
{
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT | LVCF_TEXT;
    col.fmt = LVCFMT_LEFT;
    col.pszText = const_cast<LPSTR>(strText.GetString());
    // A width of 0 leaves LVCF_WIDTH out of the mask, so the control chooses the width.
    if (nWidth != 0) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    InsertColumn(m_nColumnCount, &col);
    ++m_nColumnCount;
}

void CCheckListCtrl::DeleteAllColumns()
{
    HWND hHeader = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    int nColumns = hHeader != NULL ? Header_GetItemCount(hHeader) : 0;
    for (int i = 0; i < nColumns; ++i)
        DeleteColumn(0);
}

CCheckListRow* CCheckListCtrl::GetRow(int nRow) const
{
    // Callers rely on NULL for a row out of range; a row whose record was already freed gives NULL
    // too.
    if (nRow < 0 || nRow >= GetItemCount())
        return NULL;
    return reinterpret_cast<CCheckListRow*>(CListCtrl::GetItemData(nRow));
}

int CCheckListCtrl::AddItem(CString strText, DWORD_PTR dwValue)
{
    auto* pRow = new CCheckListRow;
    pRow->Add(strText);
    pRow->m_dwValue = dwValue;
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = GetItemCount();
    item.pszText = const_cast<LPSTR>(strText.GetString());
    item.lParam = reinterpret_cast<LPARAM>(pRow);
    int nRow = CListCtrl::InsertItem(&item);
    // No row took the pointer, so the record would have no owner.
    if (nRow < 0)
        delete pRow;
    return nRow;
}

int CCheckListCtrl::InsertItem(LVITEM* pItem)
{
    auto* pRow = new CCheckListRow;
    // LPSTR_TEXTCALLBACKA is a marker value and not a string, so it must not be read as text.
    const bool bHasText = (pItem->mask & LVIF_TEXT) && pItem->pszText != NULL && pItem->pszText != LPSTR_TEXTCALLBACKA;
    pRow->Add(bHasText ? CString(pItem->pszText) : CString());
    // This overwrites the caller's lParam. The caller's mask needs LVIF_PARAM, as in AddCheckItem,
    // or the row does not keep the record.
    pItem->lParam = reinterpret_cast<LPARAM>(pRow);
    int nRow = CListCtrl::InsertItem(pItem);
    if (nRow < 0)
        delete pRow;
    return nRow;
}

int CCheckListCtrl::AddCheckItem(LPCSTR lpszText, int nImage, int nCheckState)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
    item.iItem = GetItemCount();
    item.pszText = const_cast<LPSTR>(lpszText);
    item.iImage = nImage;
    // State images count from one, so check state 1 is stored as state image 2, and DrawItem
    // subtracts one again to draw image 1 of the list.
    item.state = INDEXTOSTATEIMAGEMASK(nCheckState + 1);
    item.stateMask = LVIS_STATEIMAGEMASK;
    return InsertItem(&item);
}

int CCheckListCtrl::SetItemText(CString strText, int nRow, int nColumn)
{
    if (nRow < 0 || nRow >= GetItemCount() || nColumn < 0)
        return -1;
    CListCtrl::SetItemText(nRow, nColumn, strText);
    if (CCheckListRow* pRow = GetRow(nRow)) {
        // The record grows on demand: with one text stored, setting column 3 makes the size 4 and
        // leaves columns 1 and 2 empty.
        if (pRow->GetSize() <= nColumn)
            pRow->SetSize(nColumn + 1);
        pRow->SetAt(nColumn, strText);
    }
    return 0;
}

void CCheckListCtrl::SetRowText(int nRow, CString strText)
{
    CCheckListRow* pRow = GetRow(nRow);
    if (pRow == NULL)
        return;
    CListCtrl::SetItemText(nRow, 0, strText);
    // SetAt needs an existing element, so an empty record gets its first text with Add.
    if (pRow->GetSize() == 0)
        pRow->Add(strText);
    else
        pRow->SetAt(0, strText);
    RedrawItems(nRow, nRow);
}

BOOL CCheckListCtrl::SetItemValue(int nRow, DWORD_PTR dwValue)
{
    CCheckListRow* pRow = GetRow(nRow);
    if (pRow == NULL)
        return FALSE;
    // The previous value is replaced without a call to FreeRowValue, so it stays the caller's
    // concern.
    pRow->m_dwValue = dwValue;
    return TRUE;
}

DWORD_PTR CCheckListCtrl::GetItemValue(int nRow) const
{
    CCheckListRow* pRow = GetRow(nRow);
    // A result of 0 means either a missing row or a stored value of 0.
    return pRow != NULL ? pRow->m_dwValue : 0;
}

CStringArray* CCheckListCtrl::GetRowTexts(int nRow) const
{
    // This is the row's own record, valid until the row is deleted. Changes made through it affect
    // sorting but not the text on screen.
    return GetRow(nRow);
}

CString CCheckListCtrl::GetItemText(int nRow, int nColumn) const
{
    return CellText(*this, nRow, nColumn);
}

int CCheckListCtrl::GetSelectedItem() const
{
    // Gives the first selected row, or -1 when there is none.
    return GetNextItem(-1, LVNI_SELECTED);
}

void CCheckListCtrl::SelectItem(int nRow)
{
    // In a list that allows several selected rows, the others stay selected.
    SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    EnsureVisible(nRow, FALSE);
}

BOOL CCheckListCtrl::IsItemSelected(int nRow) const
{
    return (GetItemState(nRow, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void CCheckListCtrl::EnableCheckBoxes(BOOL bOn)
{
    // Reduces any nonzero value to TRUE, so that the comparison with m_bCheckBoxes below holds.
    bOn = bOn ? TRUE : FALSE;
    // In this mode each call rebuilds and attaches the images, even when bOn is FALSE; only the
    // flag follows the argument.
    if (m_bOlderCheckBoxes) {
        SetImageList(NULL, LVSIL_STATE);
        m_imgCheck.DeleteImageList();
        m_imgCheck.Create(m_nCheckImagesId, kCheckImageWidth, 1, kCheckImagesMask);
        SetImageList(&m_imgCheck, LVSIL_STATE);
        m_bCheckBoxes = bOn;
        Invalidate(FALSE);
        return;
    }
    if (bOn == m_bCheckBoxes)
        return;
    if (bOn) {
        m_imgCheck.Create(m_nCheckImagesId, kCheckImageWidth, 1, kCheckImagesMask);
        SetImageList(&m_imgCheck, LVSIL_STATE);
    } else {
        // The control has to let go of the list before its handle is destroyed.
        SetImageList(NULL, LVSIL_STATE);
        m_imgCheck.DeleteImageList();
    }
    m_bCheckBoxes = bOn;
    Invalidate(FALSE);
}

int CCheckListCtrl::GetCheck(int nRow) const
{
    // The state image index sits in bits 12 to 15: 0x3000 gives 3, so the check state is 2. A row
    // with no state image gives -1.
    return (int)(GetItemState(nRow, LVIS_STATEIMAGEMASK) >> 12) - 1;
}

void CCheckListCtrl::SetCheck(int nRow, int nOp)
{
    const int nOld = GetCheck(nRow);
    int nNew = nOld;
    // States form two pairs, 1 and 2, and 3 and 4, with the even one checked. An operation never
    // leaves its pair, so toggling 3 gives 4, and a state outside 1 to 4 stays as it is.
    switch (nOp) {
    case CHECK_OP_CHECK:
        if (nOld == 1)
            nNew = 2;
        else if (nOld == 3)
            nNew = 4;
        break;
    case CHECK_OP_UNCHECK:
        if (nOld == 2)
            nNew = 1;
        else if (nOld == 4)
            nNew = 3;
        break;
    case CHECK_OP_TOGGLE:
        if (nOld == 1 || nOld == 3)
            nNew = nOld + 1;
        else if (nOld == 2 || nOld == 4)
            nNew = nOld - 1;
        break;
    default:
        break;
    }
    // Skipping an unchanged state spares the control a needless update.
    if (nNew != nOld)
        SetItemState(nRow, INDEXTOSTATEIMAGEMASK(nNew + 1), LVIS_STATEIMAGEMASK);
}

void CCheckListCtrl::SetCheckAll(int nOp)
{
    const int nCount = GetItemCount();
    for (int i = 0; i < nCount; ++i)
        SetCheck(i, nOp);
}

int CCheckListCtrl::GetCheckedCount() const
{
    int nChecked = 0;
    const int nCount = GetItemCount();
    for (int i = 0; i < nCount; ++i) {
        // Only state 2 counts; the checked state of the second pair, 4, does not.
        if (GetCheck(i) == 2)
            ++nChecked;
    }
    return nChecked;
}

void CCheckListCtrl::Sort(int nColumn)
{
    if (!m_bSortEnabled)
        return;
    // The flag flips before sorting, so the first sort after construction runs with TRUE, and each
    // further sort reverses the order whichever column is chosen.
    m_bSortDescending = !m_bSortDescending;
    // SortItems hands the comparison function the item data of two rows, so a function in
    // m_pfnCompare also receives record pointers.
    SortItems(m_pfnCompare != NULL ? m_pfnCompare : &CCheckListCtrl::CompareRows, (DWORD_PTR)nColumn);
}

int CALLBACK CCheckListCtrl::CompareRows(LPARAM lRow1, LPARAM lRow2, LPARAM lColumn)
{
    // The pointers were stored as CCheckListRow*, so this cast relies on CStringArray lying at the
    // start of that class.
    auto* pRow1 = reinterpret_cast<CStringArray*>(lRow1);
    auto* pRow2 = reinterpret_cast<CStringArray*>(lRow2);
    // A record may be shorter than the column number, since it grows only when a text is set. Such
    // rows compare as equal.
    if (pRow1 == NULL || pRow2 == NULL || lColumn < 0 || lColumn >= pRow1->GetSize() || lColumn >= pRow2->GetSize())
        return 0;
    const unsigned char* p1 = reinterpret_cast<const unsigned char*>(pRow1->GetAt(lColumn).GetString());
    const unsigned char* p2 = reinterpret_cast<const unsigned char*>(pRow2->GetAt(lColumn).GetString());
    return m_bSortDescending ? _mbsicmp(p2, p1) : _mbsicmp(p1, p2);
}

void CCheckListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    Sort(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
    *pResult = 0;
}

int CCheckListCtrl::RowAt(CPoint point) const
{
    LVHITTESTINFO hit = {};
    hit.pt = point;
    int nRow = (int)SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return nRow >= 0 && nRow < GetItemCount() ? nRow : -1;
}

// The square left of the row's icon when the list has small icons, else the
// strip left of its label.
CRect CCheckListCtrl::CheckBoxRect(int nRow) const
{
    CRect rcIcon;
    CRect rcLabel;
    GetItemRect(nRow, &rcIcon, LVIR_ICON);
    GetItemRect(nRow, &rcLabel, LVIR_LABEL);
    // An icon from x 40 to 56 puts the box from 24 to 40, since 2 * 40 - 56 = 24.
    if (GetImageList(LVSIL_SMALL) != NULL)
        return CRect(2 * rcIcon.left - rcIcon.right, rcIcon.top, rcIcon.left, rcIcon.bottom);
    return CRect(rcLabel.left - kBoxWidthWithoutIcons, rcIcon.top, rcLabel.left, rcIcon.bottom);
}

BOOL CCheckListCtrl::IsInCheckBox(int nRow, CPoint point) const
{
    // Here the click area is fixed at the left edge of the client area and is as wide as an icon:
    // x from 0 to 16 for a 16-pixel icon.
    if (m_bOlderCheckBoxes) {
        CRect rcIcon;
        GetItemRect(nRow, &rcIcon, LVIR_ICON);
        return point.x >= 0 && point.x <= rcIcon.Width();
    }
    return CheckBoxRect(nRow).PtInRect(point);
}

void CCheckListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    int nRow = RowAt(point);
    if (nRow >= 0 && IsInCheckBox(nRow, point)) {
        // Selection and check state change before the parent is told, so its handler already sees
        // both new values.
        SelectItem(nRow);
        SetCheck(nRow, CHECK_OP_TOGGLE);
        NMHDR nm;
        nm.hwndFrom = m_hWnd;
        // The control ID is not passed on, so a parent with several lists has to tell them apart
        // by hwndFrom.
        nm.idFrom = 0;
        nm.code = CLN_CHECKCHANGED;
        ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, CLN_CHECKCHANGED, reinterpret_cast<LPARAM>(&nm));
        // A click on the box ends here, without the list view's own handling.
        return;
    }
    CListCtrl::OnLButtonDown(nFlags, point);
}

void CCheckListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CListCtrl::OnLButtonDblClk(nFlags, point);
    int nRow = RowAt(point);
    if (nRow >= 0)
        ::SendMessageA(::GetParent(m_hWnd), WM_CHECKLIST_DBLCLK, 0, nRow);
}

// The default handling selects the row first: the receivers take the
// selected row.
void CCheckListCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    CListCtrl::OnRButtonDown(nFlags, point);
    int nRow = RowAt(point);
    if (nRow >= 0)
        ::SendMessageA(::GetParent(m_hWnd), WM_CHECKLIST_RCLICK, 0, reinterpret_cast<LPARAM>(GetRow(nRow)));
}

void CCheckListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const int nSaved = pDC->SaveDC();
    const int nRow = (int)lpDrawItemStruct->itemID;

    char szText[kTextBufferSize + 1] = "";
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    item.iItem = nRow;
    // Asks for all state bits, as selection, drop highlight and state image are all read from
    // item.state below.
    item.stateMask = (UINT)-1;
    item.pszText = szText;
    item.cchTextMax = kTextBufferSize;
    GetItem(&item);
    szText[kTextBufferSize - 1] = '\0';
    CRect rcIcon;
    CRect rcLabel;
    GetItemRect(nRow, &rcIcon, LVIR_ICON);
    GetItemRect(nRow, &rcLabel, LVIR_LABEL);

    // A selected row is highlighted only while the list has the focus or its style keeps the
    // selection visible; a drop target is highlighted in either case.
    const bool bHighlight = (item.state & LVIS_DROPHILITED) ||
                            ((item.state & LVIS_SELECTED) &&
                             (::GetFocus() == m_hWnd || (GetStyle() & LVS_SHOWSELALWAYS)));
    const COLORREF clrText = bHighlight ? m_clrSelText : ::GetSysColor(COLOR_WINDOWTEXT);
    CRect rcRow(lpDrawItemStruct->rcItem);
    pDC->FillSolidRect(&rcRow, bHighlight ? m_clrSelBack : GetBkColor());
    pDC->SetTextColor(clrText);
    pDC->SetBkMode(TRANSPARENT);
    const UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

    CImageList* pSmall = GetImageList(LVSIL_SMALL);
    CPoint ptBox;
    CRect rcText = rcLabel;
    if (pSmall == NULL) {
        // The box starts 18 pixels left of the label and is 16 wide, leaving a gap of 2. The click
        // area of 20 reaches 2 pixels further left.
        ptBox = CPoint(rcLabel.left - kBoxOffsetWithoutIcons, rcIcon.top);
    } else {
        // Must match the square in CheckBoxRect, or clicks would miss the drawn box.
        ptBox = CPoint(2 * rcIcon.left - rcIcon.right, rcIcon.top);
        int nLeft = rcLabel.left;
        // With a label at 60 and a 16-pixel icon column, a row without an image starts its text at
        // 60 - 16 + 2 = 46.
        if (item.iImage < 0)
            nLeft -= rcIcon.Width();  // the text takes the place of the missing icon
        rcText.left = nLeft + 2;
    }
    // The number is only painted: row 0 shows "1. " before its text, while the stored text stays
    // unnumbered and sorts as before.
    if (m_bNumberedRows) {
        CString strNumbered;
        strNumbered.Format("%d. %s", nRow + 1, szText);
        pDC->DrawText(strNumbered, &rcText, nFormat);
    } else {
        pDC->DrawText(szText, -1, &rcText, nFormat);
    }
    if (pSmall != NULL && item.iImage >= 0)
        ImageList_Draw(pSmall->GetSafeHandle(), item.iImage, pDC->m_hDC, rcIcon.left, rcIcon.top, ILD_TRANSPARENT);

    const UINT nStateImage = (item.state & LVIS_STATEIMAGEMASK) >> 12;
    CImageList* pStates = GetImageList(LVSIL_STATE);
    // State image 0 means that the row has no box.
    if (nStateImage >= 1 && pStates != NULL)
        ImageList_Draw(pStates->GetSafeHandle(), (int)nStateImage - 1, pDC->m_hDC, ptBox.x, ptBox.y,
                       ILD_TRANSPARENT);

    DrawCells(pDC, nRow, rcRow, clrText, nFormat, 1);
    pDC->RestoreDC(nSaved);
}

void CCheckListCtrl::DrawCells(CDC* pDC, int nRow, const CRect& rcRow, COLORREF clrText, UINT nFormat, int nInset)
{
    CRect rcBounds;
    GetItemRect(nRow, &rcBounds, LVIR_BOUNDS);
    // The row bounds move with horizontal scrolling: a left edge of -30 and a first column of 100
    // start the next cell at 70.
    int nRight = rcBounds.left + GetColumnWidth(0);
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT | LVCF_WIDTH;
    // GetColumn fails past the last column, which ends the loop.
    for (int nColumn = 1; GetColumn(nColumn, &col); ++nColumn) {
        CRect rcCell(nRight, rcRow.top, nRight + col.cx, rcRow.bottom);
        // Moves on before the empty-cell test, so that an empty cell still takes up its width.
        nRight = rcCell.right;
        const CString strCell = CellText(*this, nRow, nColumn);
        if (strCell.IsEmpty())
            continue;
        rcCell.left += nInset;
        UINT nAlign = DT_LEFT;
        if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
            nAlign = DT_RIGHT;
        else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
            nAlign = DT_CENTER;
        pDC->SetTextColor(clrText);
        pDC->DrawText(strCell, &rcCell, nFormat | nAlign);
    }
}

void CCheckListCtrl::OnPaint()
{
    // The list view paints itself first and validates the window, so the text is added through a
    // CClientDC; a CPaintDC would find nothing left to paint.
    Default();
    if (GetItemCount() != 0 || !m_bShowEmptyText)
        return;
    CClientDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    rc.top += kEmptyTextGap;
    HWND hHeader = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    RECT rcHeaderItem;
    // With a header the text starts 10 pixels below it; otherwise the offset from the top of the
    // client area set above stays.
    if (hHeader != NULL && Header_GetItemRect(hHeader, 0, &rcHeaderItem))
        rc.top = rcHeaderItem.bottom + kEmptyTextGap;
    dc.FillSolidRect(&rc, ::GetSysColor(COLOR_WINDOW));
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ hOldFont = ::SelectObject(dc.m_hDC, ::GetStockObject(ANSI_VAR_FONT));
    dc.DrawText(kEmptyText, -1, &rc, DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
    ::SelectObject(dc.m_hDC, hOldFont);
}

// Empty here, so a value is treated as a plain number. FreeRow calls it for nonzero values only,
// just before the record is deleted.
void CCheckListCtrl::FreeRowValue(DWORD_PTR)
{
}

void CCheckListCtrl::FreeRow(int nRow)
{
    CCheckListRow* pRow = GetRow(nRow);
    if (pRow == NULL)
        return;
    // Clearing the item data first makes a second call harmless: a deletion message frees the
    // record, and the notification that follows finds NULL.
    CListCtrl::SetItemData(nRow, 0);
    if (pRow->m_dwValue != 0)
        FreeRowValue(pRow->m_dwValue);
    delete pRow;
}

void CCheckListCtrl::FreeAllRows()
{
    // The rows themselves stay in the control, only without records.
    const int nCount = GetItemCount();
    for (int i = 0; i < nCount; ++i)
        FreeRow(i);
}

void CCheckListCtrl::OnDeleteItemNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    FreeRow(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iItem);
    *pResult = 0;
}

// FALSE: the list view goes on with one LVN_DELETEITEM per row.
void CCheckListCtrl::OnDeleteAllItemsNotify(NMHDR*, LRESULT* pResult)
{
    FreeAllRows();
    *pResult = FALSE;
}

// Rows deleted directly also lose their records, whether or not the parent
// reflects the notifications.
LRESULT CCheckListCtrl::OnDeleteItemMsg(WPARAM wParam, LPARAM)
{
    // Must run before the default handling, after which this index would belong to the next row or
    // to none.
    FreeRow((int)wParam);
    return Default();
}

LRESULT CCheckListCtrl::OnDeleteAllItemsMsg(WPARAM, LPARAM)
{
    FreeAllRows();
    return Default();
}

void CCheckListCtrl::OnDestroy()
{
    // The records can be reached only through the control's items, so they are freed while the
    // window still exists.
    FreeAllRows();
    // Our image list is destroyed by its object, never by the list view.
    SetImageList(NULL, LVSIL_STATE);
    CListCtrl::OnDestroy();
    m_imgCheck.DeleteImageList();
    // Without this, EnableCheckBoxes(TRUE) on a window created later would return early and leave
    // it without images.
    m_bCheckBoxes = FALSE;
}
