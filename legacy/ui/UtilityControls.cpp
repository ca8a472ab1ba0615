// The utility's button, registry wrapper, check list and caption panels.
#include "UtilityControls.h"

#include "CFontHolder.h"
#include "DrawGradientRect.h"
#include "UtilityRules.h"

namespace extractor {
namespace ui {

namespace {

const DWORD kMaxRegistryText = 200;   // bytes, terminator included
const DWORD kMaxRegistryData = 4096;
const int kRowTextGap = 4;
const int kCellTextSize = 260;

HCURSOR g_hHandCursor = NULL;  // shared by every button, never destroyed

}  // namespace

// ---- the button ----------------------------------------------------------------------

CImageButton::CImageButton() : m_bParentBackground(FALSE), m_pOldBackground(NULL)
{
    m_bUnderlineHot = FALSE;
}

CImageButton::~CImageButton()
{
    FreeBackground();
}

// Loads the cursor on first use and shares it between buttons. A failed load leaves the handle
// NULL, so the next call tries again.
void CImageButton::SetMouseCursorHand()
{
    if (g_hHandCursor == NULL) {
        LPCSTR name = MAKEINTRESOURCEA(kHandCursor);
        g_hHandCursor = ::LoadCursorA(AfxFindResourceHandle(name, (LPCSTR)RT_GROUP_CURSOR), name);
    }
    SetMouseCursor(g_hHandCursor);
}

// Drops the kept picture, so the next paint starts afresh under the new setting; it can be called
// before the window exists.
void CImageButton::SetParentBackground(BOOL bOn)
{
    m_bParentBackground = bOn;
    FreeBackground();
    if (m_hWnd != NULL)
        Invalidate();
}

void CImageButton::FreeBackground()
{
    if (m_dcBackground.m_hDC != NULL) {
        // The old bitmap goes back first, because the kept one cannot be deleted while it is
        // selected.
        m_dcBackground.SelectObject(m_pOldBackground);
        m_dcBackground.DeleteDC();
    }
    m_bmpBackground.DeleteObject();
    m_pOldBackground = NULL;
}

// The parent paints its whole background once into a picture of its client
// size; the part under the button is kept until a partial paint.
void CImageButton::PaintBackground(CDC* pDC, CRect& rc, UINT nState)
{
    m_bUnderlineHot = FALSE;
    if (!m_bParentBackground) {
        ::CImageButton::PaintBackground(pDC, rc, nState);
        return;
    }
    // A colour of -1 means none is set; such a disabled button goes on to use the parent's
    // picture.
    if (IsDisabled(nState) && m_clrFaceDisabled != (COLORREF)-1) {
        pDC->FillSolidRect(rc, m_clrFaceDisabled);
        return;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    CRect rcClip;
    pDC->GetClipBox(&rcClip);
    // For a button of 80 by 24, a clip box of 40 by 24 counts as partial: the picture is still
    // copied, then dropped at the end.
    const bool bPartial = rcClip != rcClient;
    if (m_dcBackground.m_hDC == NULL) {
        CWnd* pParent = GetParent();
        if (pParent == NULL)
            return;
        CRect rcParent;
        pParent->GetClientRect(&rcParent);
        CDC dcParent;
        CBitmap bmpParent;
        if (!dcParent.CreateCompatibleDC(pDC) ||
            !bmpParent.CreateCompatibleBitmap(pDC, rcParent.Width(), rcParent.Height()))
            return;
        CBitmap* pOldParent = dcParent.SelectObject(&bmpParent);
        // A zero answer means the parent painted nothing. No picture is kept then, and the next
        // paint asks again.
        const BOOL bPainted =
            (BOOL)pParent->SendMessage(WM_PAINT_PARENT_BACKGROUND, reinterpret_cast<WPARAM>(&dcParent), 0);
        if (bPainted && m_dcBackground.CreateCompatibleDC(pDC) &&
            m_bmpBackground.CreateCompatibleBitmap(pDC, rcClient.Width(), rcClient.Height())) {
            m_pOldBackground = m_dcBackground.SelectObject(&m_bmpBackground);
            CRect rcWindow;
            GetWindowRect(&rcWindow);
            pParent->ScreenToClient(&rcWindow);
            // The parent painted in its own co-ordinates, so a button at 100, 40 copies from that
            // point to 0, 0 of its own picture.
            m_dcBackground.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dcParent, rcWindow.left, rcWindow.top,
                                  SRCCOPY);
        } else {
            FreeBackground();
        }
        // bmpParent is destroyed before dcParent, being declared after it, so it must be
        // deselected here.
        dcParent.SelectObject(pOldParent);
    }
    if (m_dcBackground.m_hDC == NULL)
        return;
    pDC->BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &m_dcBackground, 0, 0, SRCCOPY);
    if (bPartial)
        FreeBackground();
}

// ---- the registry wrapper --------------------------------------------------------------

CRegistry::CRegistry(HKEY hKey) : ::extractor::CRegistry(hKey)
{
    m_cbMaxText = kMaxRegistryText;
    m_cbMaxData = kMaxRegistryData;
}

// ---- the check list ---------------------------------------------------------------------

void UseUtilityListRules(::CCheckListCtrl& list)
{
    // These settings go on the base class, so any list derived from it can take them, not just the
    // one below.
    list.m_nCheckImagesId = kCheckImagesBitmap;
    list.m_bOlderCheckBoxes = TRUE;
    list.m_bShowEmptyText = FALSE;
}

CCheckListCtrl::CCheckListCtrl()
{
    UseUtilityListRules(*this);
}

void CCheckListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    DrawUtilityListRow(*this, lpDrawItemStruct);
}

// Paints one row in layers: background, label, icon, check box, then the other cells. The fill
// must come first because it covers the whole row.
void DrawUtilityListRow(::CCheckListCtrl& list, LPDRAWITEMSTRUCT pDraw)
{
    CDC* pDC = CDC::FromHandle(pDraw->hDC);
    // Undoes the text colour, background mode and other DC changes in one step at the end.
    const int nSaved = pDC->SaveDC();
    const int nRow = (int)pDraw->itemID;

    char szText[kCellTextSize + 1] = "";
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    item.iItem = nRow;
    // The list returns only the state bits asked for; highlight and check box both depend on them.
    item.stateMask = (UINT)-1;
    item.pszText = szText;
    item.cchTextMax = kCellTextSize;
    list.GetItem(&item);
    // Ends the text even if the list filled the buffer, so at most 259 characters are shown.
    szText[kCellTextSize - 1] = '\0';
    CString text = szText;
    if (list.m_bNumberedRows)
        text.Format("%d. %s", nRow + 1, szText);

    // A drop target is highlighted regardless of focus; a selected row needs the focus or the
    // LVS_SHOWSELALWAYS style.
    const bool bHighlight = (item.state & LVIS_DROPHILITED) ||
                            ((item.state & LVIS_SELECTED) &&
                             (::GetFocus() == list.m_hWnd || (list.GetStyle() & LVS_SHOWSELALWAYS)));
    CRect rcBounds;
    CRect rcLabel;
    CRect rcIcon;
    list.GetItemRect(nRow, &rcBounds, LVIR_BOUNDS);
    list.GetItemRect(nRow, &rcLabel, LVIR_LABEL);
    list.GetItemRect(nRow, &rcIcon, LVIR_ICON);
    // The check box starts at x 0 and is as wide as the icon. With the row at 0 and an icon from
    // 20 to 36, the box spans 0 to 16; the text starts at 36 + 4 = 40, or at 16 + 4 = 20 without
    // an image.
    const CRect rcBox(0, rcIcon.top, rcIcon.Width(), rcIcon.bottom);
    CRect rcText = rcBounds;
    rcText.left += (item.iImage >= 0 ? rcIcon.right : rcBox.right) + kRowTextGap;
    rcText.right = rcLabel.right;

    COLORREF clrText = list.GetTextColor();
    pDC->SetBkMode(TRANSPARENT);
    if (bHighlight) {
        // For either selection colour -1 means not set: the text then keeps the list's colour, and
        // the highlight fill is left out.
        if (list.m_clrSelText != (COLORREF)-1)
            clrText = list.m_clrSelText;
        if (list.m_clrSelBack != (COLORREF)-1)
            pDC->FillSolidRect(&rcBounds, list.m_clrSelBack);
    } else {
        pDC->FillSolidRect(&rcBounds, list.GetBkColor());
    }
    pDC->SetTextColor(clrText);
    const UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    pDC->DrawText(text, &rcText, nFormat);

    CImageList* pSmall = list.GetImageList(LVSIL_SMALL);
    if (pSmall != NULL && item.iImage >= 0)
        ImageList_Draw(pSmall->GetSafeHandle(), item.iImage, pDC->m_hDC, rcIcon.left, rcIcon.top, ILD_TRANSPARENT);
    // Bits 12 to 15 hold a state image number counted from 1, with 0 for none: 0x2000 gives 2,
    // which draws image 1 of the list.
    const UINT nStateImage = (item.state & LVIS_STATEIMAGEMASK) >> 12;
    CImageList* pStates = list.GetImageList(LVSIL_STATE);
    if (nStateImage >= 1 && pStates != NULL)
        ImageList_Draw(pStates->GetSafeHandle(), (int)nStateImage - 1, pDC->m_hDC, rcBox.left, rcBox.top,
                       ILD_TRANSPARENT);

    // Called before the restore, so the cells are drawn with the DC still set up for this row.
    list.DrawCells(pDC, nRow, rcBounds, clrText, nFormat, 0);
    pDC->RestoreDC(nSaved);
}

// ---- the caption panels --------------------------------------------------------------------

void CGradientBandPanel::DrawBody()
{
    DrawFrame();
    // The gradient reaches below the band by the border's width: a bottom of 20 with a border of 1
    // gives 21. It is drawn over the frame and under the title.
    CRect rc(m_rcBand.left, m_rcBand.top, m_rcBand.right, m_rcBand.bottom + m_nBorderWidth);
    DrawGradientRect(m_pDC, &rc, m_clrGradientStart, m_clrGradientEnd, TRUE);
    DrawTitle();
}

void CGradientFillPanel::DrawTitle()
{
    CFont* pOldFont = m_pDC->SelectObject(m_TitleFont.GetFont());
    m_pDC->SetBkMode(TRANSPARENT);
    const UINT nFormat = DT_SINGLELINE | DT_VCENTER;
    CRect rcShadow = m_rcTitle;
    // The black copy, one pixel right and down, is drawn first; in the other order the shadow
    // would cover parts of the title.
    rcShadow.OffsetRect(1, 1);
    m_pDC->SetTextColor(RGB(0, 0, 0));
    m_pDC->DrawText(m_strTitle, &rcShadow, nFormat);
    m_pDC->SetTextColor(m_clrText);
    m_pDC->DrawText(m_strTitle, &m_rcTitle, nFormat);
    m_pDC->SelectObject(pOldFont);
}

}  // namespace ui
}  // namespace extractor
