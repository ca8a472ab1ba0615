// An owner-drawn list box whose rows carry a title line, an optional second
// line in its own font, up to two images (normal and selected) and a value,
// each row a record the control owns. It subclasses a list box of a dialog
// template; the template gives the owner-draw style and the user the height.
#pragma once
#include <afxwin.h>
#include <commctrl.h>

// Which fields of a row record are valid.
const UINT ILBIF_TEXT = 0x01;
const UINT ILBIF_SUBTEXT = 0x02;
const UINT ILBIF_IMAGE = 0x04;
const UINT ILBIF_SELIMAGE = 0x08;
const UINT ILBIF_STYLE = 0x10;
const UINT ILBIF_FORMAT = 0x20;
const UINT ILBIF_PARAM = 0x40;

// Drawing styles of a row.
const UINT ILBS_IMGRIGHT = 0x01;  // image at the right edge
const UINT ILBS_IMGTOP = 0x02;    // image above the text
const UINT ILBS_SELROUND = 0x10;  // selection drawn as a rounded frame

struct ITEMLISTBOX_ITEM
{
    int nIndex;  // insert position (-1 appends); in GetItem the row to read
    UINT nMask;
    UINT nStyle;
    UINT nFormat;  // DrawText format of both lines; DT_NOPREFIX without ILBIF_FORMAT
    LPSTR pszText;
    int cchTextMax;  // in GetItem: the capacity of pszText
    LPSTR pszSubText;
    int cchSubTextMax;
    int nImage;
    int nSelImage;
    DWORD dwParam;
};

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
    DECLARE_MESSAGE_MAP()

    HIMAGELIST m_hImages;
    HIMAGELIST m_hSelImages;
    HFONT m_hSubTextFont;
};
