#include "CItemListBox.h"

#include <string.h>

namespace {

char* CopyText(LPCSTR psz)
{
    size_t n = strlen(psz != NULL ? psz : "");
    char* p = new char[n + 1];
    memcpy(p, psz != NULL ? psz : "", n);
    p[n] = 0;
    return p;
}

// Copies into a caller's buffer of cch characters, the NUL included.
void CopyOut(LPSTR pszTo, int cch, LPCSTR pszFrom)
{
    if (pszTo == NULL || cch <= 0)
        return;
    lstrcpynA(pszTo, pszFrom != NULL ? pszFrom : "", cch);
}

}  // namespace

BEGIN_MESSAGE_MAP(CItemListBox, CListBox)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(ILBM_INSERTITEM, &CItemListBox::OnInsertItemMessage)
END_MESSAGE_MAP()

CItemListBox::CItemListBox()
    : m_clrText(0),
      m_clrBk(0),
      m_clrSelBk(0),
      m_clrSelText(0),
      m_clrSelFrame(0),
      m_cxItemMargin(0),
      m_cyItemMargin(0),
      m_cxTextMargin(0),
      m_cyTextMargin(0),
      m_cxSubTextIndent(0),
      m_cySubTextGap(0),
      m_cxCorner(8),
      m_cyCorner(8),
      m_hImages(NULL),
      m_hSelImages(NULL),
      m_hSubTextFont(NULL)
{
}

CItemListBox::~CItemListBox()
{
}

void CItemListBox::Initialise()
{
    ModifyStyle(LBS_SORT | LBS_MULTIPLESEL | LBS_HASSTRINGS, LBS_NOTIFY);
    m_clrText = ::GetSysColor(COLOR_WINDOWTEXT);
    m_clrBk = ::GetSysColor(COLOR_WINDOW);
    m_clrSelText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_clrSelBk = ::GetSysColor(COLOR_HIGHLIGHT);
    m_clrSelFrame = ::GetSysColor(COLOR_HIGHLIGHT);
}

BOOL CItemListBox::SubclassListBox(HWND hWnd)
{
    BOOL bDone = SubclassWindow(hWnd);
    if (bDone)
        Initialise();
    return bDone;
}

int CItemListBox::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CListBox::OnCreate(lpcs) == -1)
        return -1;
    Initialise();
    return 0;
}

void CItemListBox::FreeRecord(ITEMLISTBOX_ITEM* pRec)
{
    if (pRec == NULL)
        return;
    if (pRec->nMask & ILBIF_TEXT)
        delete[] pRec->pszText;
    if (pRec->nMask & ILBIF_SUBTEXT)
        delete[] pRec->pszSubText;
    delete pRec;
}

void CItemListBox::OnDestroy()
{
    CListBox::OnDestroy();
    // Freed here rather than through the parent's delete notifications, which
    // a parent that is no window of ours would not pass back.
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        FreeRecord(reinterpret_cast<ITEMLISTBOX_ITEM*>(GetItemData(i)));
        SetItemData(i, 0);
    }
    ResetContent();
}

BOOL CItemListBox::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_clrBk);
    return TRUE;
}

int CItemListBox::InsertItem(const ITEMLISTBOX_ITEM* pItem)
{
    ITEMLISTBOX_ITEM* pRec = new ITEMLISTBOX_ITEM(*pItem);
    pRec->pszText = (pItem->nMask & ILBIF_TEXT) ? CopyText(pItem->pszText) : NULL;
    pRec->pszSubText = (pItem->nMask & ILBIF_SUBTEXT) ? CopyText(pItem->pszSubText) : NULL;
    int nIndex = (int)SendMessage(LB_INSERTSTRING, (WPARAM)pItem->nIndex, (LPARAM) "");
    if (nIndex < 0) {
        FreeRecord(pRec);
        return nIndex;
    }
    SetItemData(nIndex, (DWORD_PTR)pRec);
    return nIndex;
}

LRESULT CItemListBox::OnInsertItemMessage(WPARAM, LPARAM lParam)
{
    const ITEMLISTBOX_ITEM* pItem = reinterpret_cast<const ITEMLISTBOX_ITEM*>(lParam);
    return pItem != NULL ? InsertItem(pItem) : LB_ERR;
}

BOOL CItemListBox::GetItem(ITEMLISTBOX_ITEM* pItem) const
{
    DWORD_PTR data = GetItemData(pItem->nIndex);
    if (data == 0 || data == (DWORD_PTR)LB_ERR)
        return FALSE;
    const ITEMLISTBOX_ITEM* pRec = reinterpret_cast<const ITEMLISTBOX_ITEM*>(data);
    UINT mask = pItem->nMask & pRec->nMask;
    if (mask & ILBIF_TEXT)
        CopyOut(pItem->pszText, pItem->cchTextMax, pRec->pszText);
    if (mask & ILBIF_SUBTEXT)
        CopyOut(pItem->pszSubText, pItem->cchSubTextMax, pRec->pszSubText);
    if (mask & ILBIF_STYLE)
        pItem->nStyle = pRec->nStyle;
    if (mask & ILBIF_FORMAT)
        pItem->nFormat = pRec->nFormat;
    if (mask & ILBIF_IMAGE)
        pItem->nImage = pRec->nImage;
    if (mask & ILBIF_SELIMAGE)
        pItem->nSelImage = pRec->nSelImage;
    if (mask & ILBIF_PARAM)
        pItem->dwParam = pRec->dwParam;
    return TRUE;
}

HFONT CItemListBox::SetSubTextFont(HFONT hFont)
{
    HFONT hOld = m_hSubTextFont;
    m_hSubTextFont = hFont;
    if (m_hWnd != NULL)
        Invalidate();
    return hOld;
}

void CItemListBox::SetImageLists(HIMAGELIST hNormal, HIMAGELIST hSelected)
{
    m_hImages = hNormal;
    m_hSelImages = hSelected;
}

void CItemListBox::DeleteItem(LPDELETEITEMSTRUCT lpDIS)
{
    FreeRecord(reinterpret_cast<ITEMLISTBOX_ITEM*>(lpDIS->itemData));
}

void CItemListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if ((int)lpDIS->itemID == -1)
        return;
    const ITEMLISTBOX_ITEM* pRec = reinterpret_cast<const ITEMLISTBOX_ITEM*>(lpDIS->itemData);
    if (pRec == NULL || lpDIS->itemData == (ULONG_PTR)LB_ERR)
        return;
    HDC hDC = lpDIS->hDC;
    CDC* pDC = CDC::FromHandle(hDC);
    CRect rc(lpDIS->rcItem);
    UINT style = (pRec->nMask & ILBIF_STYLE) ? pRec->nStyle : 0;
    BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    COLORREF clrText = bSelected ? m_clrSelText : m_clrText;

    if (bSelected && (style & ILBS_SELROUND)) {
        pDC->FillSolidRect(&rc, m_clrBk);
        rc.DeflateRect(m_cxItemMargin, m_cyItemMargin);
        HPEN hPen = ::CreatePen(PS_SOLID, 1, m_clrSelFrame);
        HBRUSH hBrush = ::CreateSolidBrush(m_clrSelBk);
        HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
        HGDIOBJ hOldBrush = ::SelectObject(hDC, hBrush);
        ::RoundRect(hDC, rc.left, rc.top, rc.right, rc.bottom, m_cxCorner, m_cyCorner);
        ::SelectObject(hDC, hOldPen);
        ::SelectObject(hDC, hOldBrush);
        ::DeleteObject(hPen);
        ::DeleteObject(hBrush);
    } else {
        pDC->FillSolidRect(&rc, bSelected ? m_clrSelBk : m_clrBk);
        rc.DeflateRect(m_cxItemMargin, m_cyItemMargin);
    }
    if (style & ILBS_SELROUND)
        rc.DeflateRect(m_cxCorner, m_cyCorner);

    if ((pRec->nMask & ILBIF_IMAGE) && m_hImages != NULL) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(m_hImages, &cx, &cy);
        BOOL bSel = bSelected && (pRec->nMask & ILBIF_SELIMAGE) && m_hSelImages != NULL;
        HIMAGELIST hList = bSel ? m_hSelImages : m_hImages;
        int nImage = bSel ? pRec->nSelImage : pRec->nImage;
        if (style & ILBS_IMGRIGHT) {
            ImageList_Draw(hList, nImage, hDC, rc.right - cx, rc.top + (rc.Height() - cy) / 2, ILD_TRANSPARENT);
            rc.right -= cx;
        } else if (style & ILBS_IMGTOP) {
            ImageList_Draw(hList, nImage, hDC, rc.left + (rc.Width() - cx) / 2, rc.top, ILD_TRANSPARENT);
            rc.top += cy;
        } else {
            ImageList_Draw(hList, nImage, hDC, rc.left, rc.top + (rc.Height() - cy) / 2, ILD_TRANSPARENT);
            rc.left += cx;
        }
    }

    HGDIOBJ hOldFont = ::SelectObject(hDC, (HFONT)SendMessage(WM_GETFONT));
    int nOldMode = ::SetBkMode(hDC, TRANSPARENT);
    COLORREF clrOld = ::SetTextColor(hDC, clrText);
    UINT format = (pRec->nMask & ILBIF_FORMAT) ? pRec->nFormat : DT_NOPREFIX;
    if ((pRec->nMask & ILBIF_TEXT) && pRec->pszText != NULL) {
        rc.DeflateRect(m_cxTextMargin, m_cyTextMargin);
        CRect calc = rc;
        ::DrawTextA(hDC, pRec->pszText, -1, &calc, format | DT_CALCRECT);
        ::DrawTextA(hDC, pRec->pszText, -1, &rc, format);
        rc.top += calc.Height();
    }
    if ((pRec->nMask & ILBIF_SUBTEXT) && pRec->pszSubText != NULL && pRec->pszSubText[0] != 0) {
        if (m_hSubTextFont != NULL)
            ::SelectObject(hDC, m_hSubTextFont);
        rc.left += m_cxSubTextIndent;
        rc.top += m_cySubTextGap;
        CRect calc = rc;
        ::DrawTextA(hDC, pRec->pszSubText, -1, &calc, format | DT_CALCRECT);
        ::DrawTextA(hDC, pRec->pszSubText, -1, &rc, format);
        rc.top += calc.Height();
    }
    ::SetTextColor(hDC, clrOld);
    ::SetBkMode(hDC, nOldMode);
    ::SelectObject(hDC, hOldFont);
}
