// An owner-drawn list box whose rows carry a title line, an optional second
// line in its own font, up to two images (normal and selected) and a value,
// each row a record the control owns. It subclasses a list box of a dialog
// template; the template gives the owner-draw style and the user the height.
#pragma once
#include <afxwin.h>
#include <commctrl.h>

#include "ItemListBoxItem.h"

class CItemListBox : public CListBox
{
public:
    CItemListBox();
    ~CItemListBox() override;

    BOOL SubclassListBox(HWND hWnd);
    // The new row's index, or the list box's error.
    int InsertItem(const ITEMLISTBOX_ITEM* pItem);
    // FALSE when the row has no record; texts are cut to the caller's buffers.
    BOOL GetItem(ITEMLISTBOX_ITEM* pItem) const;
    // Returns the previous font of the second line.
    HFONT SetSubTextFont(HFONT hFont);
    void SetImageLists(HIMAGELIST hNormal, HIMAGELIST hSelected);

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDIS) override;

    // The first five of the metrics block: colours.
    COLORREF m_clrText;
    COLORREF m_clrBk;
    COLORREF m_clrSelBk;
    COLORREF m_clrSelText;
    COLORREF m_clrSelFrame;
    int m_cxItemMargin;
    int m_cyItemMargin;
    int m_cxTextMargin;
    int m_cyTextMargin;
    int m_cxSubTextIndent;
    int m_cySubTextGap;
    int m_cxCorner;
    int m_cyCorner;

protected:
    void Initialise();
    static void FreeRecord(ITEMLISTBOX_ITEM* pRec);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnInsertItemMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    HIMAGELIST m_hImages;
    HIMAGELIST m_hSelImages;
    HFONT m_hSubTextFont;
};
