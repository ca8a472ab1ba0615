// Report list that draws its rows itself, keeps a record (CCheckListRow)
// behind every row, sorts by a clicked column, shows six-state check boxes
// and paints a fixed text when it is empty. Check states are those of the
// check-box tree: 0 none, 1 unchecked, 2 checked, 3 unchecked with checked
// contents, 4 checked with unchecked contents, 5 fixed; a row stores state + 1
// as its state-image index.
#pragma once
#include <afxcmn.h>

#include "CCheckListRow.h"

// Sent to the parent: a double click on a row (lParam the row's index) and a
// right click on a row (lParam the row's record).
#define WM_CHECKLIST_DBLCLK (WM_USER + 50)
#define WM_CHECKLIST_RCLICK (WM_USER + 51)
// WM_NOTIFY code (and wParam) after a click on a row's check box; the NMHDR
// is {list, 0, code}.
#define CLN_CHECKCHANGED 1025

class CCheckListCtrl : public CListCtrl
{
public:
    enum CheckOp { CHECK_OP_CHECK = 0, CHECK_OP_UNCHECK = 1, CHECK_OP_TOGGLE = 2 };

    CCheckListCtrl();
    ~CCheckListCtrl() override;

    BOOL Create(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID);
    void AddColumn(CString strText, int nWidth);  // 0 leaves the width to the list
    void DeleteAllColumns();

    // Rows. AddItem gives a row without check box; InsertItem stores a new
    // record in the item's lParam and inserts it as given (LVIF_PARAM).
    int AddItem(CString strText, DWORD_PTR dwValue);
    int InsertItem(LVITEM* pItem);
    // Appends a row with an icon and its check box in nCheckState (0-5), as
    // InsertItem does; -1 when the list refused it.
    int AddCheckItem(LPCSTR lpszText, int nImage, int nCheckState);
    int SetItemText(CString strText, int nRow, int nColumn);  // -1 for a row outside the list
    void SetRowText(int nRow, CString strText);
    BOOL SetItemValue(int nRow, DWORD_PTR dwValue);
    DWORD_PTR GetItemValue(int nRow) const;
    CStringArray* GetRowTexts(int nRow) const;
    CString GetItemText(int nRow, int nColumn) const;  // cut at 259 characters

    int GetSelectedItem() const;
    void SelectItem(int nRow);
    BOOL IsItemSelected(int nRow) const;

    void EnableCheckBoxes(BOOL bOn);
    int GetCheck(int nRow) const;  // 0-5, -1 without a check box
    void SetCheck(int nRow, int nOp);
    void SetCheckAll(int nOp);
    int GetCheckedCount() const;  // rows in state 2 only

    // The compare function gets the two rows' records and the column; it reads
    // m_bSortDescending for the direction.
    void SetCompareFunc(PFNLVCOMPARE pfnCompare) { m_pfnCompare = pfnCompare; }
    void Sort(int nColumn);
    static int CALLBACK CompareRows(LPARAM lRow1, LPARAM lRow2, LPARAM lColumn);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // The cells of columns 1 and up, each inset on the left by nInset.
    void DrawCells(CDC* pDC, int nRow, const CRect& rcRow, COLORREF clrText, UINT nFormat, int nInset);

    BOOL m_bSortEnabled;
    // The update program's list: rows drawn as "1. text", no empty-list text.
    BOOL m_bNumberedRows;
    BOOL m_bShowEmptyText;
    int m_nColumnCount;
    COLORREF m_clrSelText;
    COLORREF m_clrSelBack;
    PFNLVCOMPARE m_pfnCompare;
    CImageList m_imgCheck;
    BOOL m_bCheckBoxes;
    // The bitmap of the check-box images.
    UINT m_nCheckImagesId;
    // The restore utility's older list: EnableCheckBoxes always (re)creates
    // the images and only stores its argument, and a row's box strip runs
    // from x 0 to the width of its icon rectangle.
    BOOL m_bOlderCheckBoxes;

    // Flipped by every sort of any list, reset by every construction.
    static BOOL m_bSortDescending;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeleteItemNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeleteAllItemsNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnDeleteItemMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteAllItemsMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CCheckListRow* GetRow(int nRow) const;
    // Lists that own what their rows' values point at free it here; called
    // once for every non-zero value when its row goes.
    virtual void FreeRowValue(DWORD_PTR dwValue);
    void FreeRow(int nRow);
    void FreeAllRows();
    int RowAt(CPoint point) const;
    CRect CheckBoxRect(int nRow) const;
    // x inside the box strip of the row.
    BOOL IsInCheckBox(int nRow, CPoint point) const;
};
