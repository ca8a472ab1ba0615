/*
 * Paints a push button or check box itself and tracks its hover, check and default state.
 * PreSubclassWindow records the template's button type and then makes the window owner-drawn. From
 * then on DrawItem copies the item state into members and calls the Paint methods in a fixed
 * order: background, border, image, text. Mouse movement sets m_bMouseOnButton and CancelHover
 * clears it; both invalidate the window, so the next DrawItem shows the change. The button owns
 * its icons and frees them in FreeImages.
 */
#include "CFlatButton.h"

#include <string.h>

namespace {

const int kTypeMask = 0x1F;  // the template style's button type bits

// The size an icon reports through its hot spot, which sits in its middle.
BOOL IconSizeFromHotSpot(HICON hIcon, int* pcx, int* pcy)
{
    ICONINFO info;
    if (hIcon == NULL || !::GetIconInfo(hIcon, &info))
        return FALSE;
    *pcx = (int)info.xHotspot * 2;
    *pcy = (int)info.yHotspot * 2;
    // GetIconInfo hands out new bitmaps that the caller must delete, or each call would leak two
    // GDI objects.
    if (info.hbmColor != NULL)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask != NULL)
        ::DeleteObject(info.hbmMask);
    return TRUE;
}

// Where an image of cx by cy goes: at the left margin before a caption (which
// then starts after it), else centred; always centred vertically.
CPoint PlaceImage(int cx, int cy, int nXMargin, BOOL bHasText, const RECT* pItem, RECT* pCaption)
{
    CPoint pt;
    if (bHasText) {
        // With a margin of 3 and a 16-pixel image in an item starting at 0, the image covers 3 to
        // 19 and the caption starts at 19.
        pt.x = pItem->left + nXMargin;
        pCaption->left = pt.x + cx;
    } else {
        pt.x = pItem->left + (pItem->right - pItem->left - cx) / 2;
    }
    pt.y = pItem->top + (pItem->bottom - pItem->top - cy) / 2;
    return pt;
}

}  // namespace

CFlatButton::CFlatButton()
    : m_bShowDisabledBitmap(TRUE), m_nXMargin(3), m_nYMargin(3), m_ptPressedOffset(1, 1), m_bIsFlat(TRUE),
      m_bMouseOnButton(FALSE), m_bIsTransparent(FALSE), m_bIsPressed(FALSE), m_bIsFocused(FALSE),
      m_bIsDisabled(FALSE), m_bIsDefault(FALSE), m_bIsCheckBox(FALSE), m_byAlign(0), m_bDrawBorder(TRUE),
      m_bDrawFlatFocus(FALSE), m_hParentWndMenu(NULL), m_bMenuDisplayed(FALSE), m_hMenu(NULL), m_hCursor(NULL),
      m_pbmpOldBk(NULL), m_bAlwaysTrack(TRUE), m_bChecked(FALSE), m_nTypeStyle(kTypeMask), m_dwToolTipStyle(0),
      m_hIconIn(NULL), m_cxIconIn(0), m_cyIconIn(0), m_hIconOut(NULL), m_cxIconOut(0), m_cyIconOut(0),
      m_hBitmapIn(NULL), m_cxBitmapIn(0), m_cyBitmapIn(0), m_hMaskIn(NULL), m_hBitmapOut(NULL), m_cxBitmapOut(0),
      m_cyBitmapOut(0), m_hMaskOut(NULL), m_hWndMenuNotify(NULL), m_nMenuMessage(0), m_lMenuParam(0)
{
    m_szURL[0] = '\0';
    // No window exists yet, so no repaint is asked for.
    ResetColors(FALSE);
}

CFlatButton::~CFlatButton()
{
    // The former bitmap goes back first: members are destroyed in reverse order, m_bmpBk before
    // m_dcBk, and GDI does not delete a bitmap that is still selected into a DC.
    if (m_dcBk.m_hDC != NULL && m_pbmpOldBk != NULL)
        m_dcBk.SelectObject(m_pbmpOldBk);
    FreeImages();
    if (m_hCursor != NULL)
        ::DestroyCursor(m_hCursor);
    if (m_hMenu != NULL)
        ::DestroyMenu(m_hMenu);
    // The tooltip was created with this button as its parent, so it goes before the button's
    // window.
    if (m_ToolTip.GetSafeHwnd() != NULL)
        m_ToolTip.DestroyWindow();
    // Destroying the window here lets this class's handlers still see the last messages; in the
    // base destructor they would be out of reach.
    if (m_hWnd != NULL)
        DestroyWindow();
}

BEGIN_MESSAGE_MAP(CFlatButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_KILLFOCUS()
    ON_WM_CANCELMODE()
    ON_WM_ACTIVATE()
    ON_WM_ENABLE()
    ON_WM_SETCURSOR()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(BM_SETSTYLE, &CFlatButton::OnSetStyle)
    ON_MESSAGE(BM_SETCHECK, &CFlatButton::OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, &CFlatButton::OnGetCheck)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CFlatButton::OnClicked)
END_MESSAGE_MAP()

void CFlatButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // The type has to be read before ModifyStyle overwrites these bits with BS_OWNERDRAW; after
    // that the window style no longer tells a check box from a push button.
    const DWORD dwStyle = GetStyle();
    m_nTypeStyle = (int)(dwStyle & kTypeMask);
    if (dwStyle & 0x2)  // check boxes and the like
        m_bIsCheckBox = TRUE;
    // An owner-drawn style cannot also say "default button", so that fact moves into m_bIsDefault,
    // which painting and OnGetDlgCode read.
    if (m_nTypeStyle == BS_DEFPUSHBUTTON) {
        m_bIsDefault = TRUE;
        m_nTypeStyle = BS_PUSHBUTTON;
    }
    ModifyStyle(kTypeMask, BS_OWNERDRAW, SWP_FRAMECHANGED);
}

BOOL CFlatButton::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip is made on the first message that passes through here, so m_dwToolTipStyle must
    // be set before then. It starts inactive.
    if (m_ToolTip.GetSafeHwnd() == NULL && m_hWnd != NULL && m_ToolTip.Create(this, m_dwToolTipStyle)) {
        m_ToolTip.Activate(FALSE);
        // Setting a maximum width also allows several lines; longer text wraps at 400 pixels.
        m_ToolTip.SetMaxTipWidth(400);
    }
    if (m_ToolTip.GetSafeHwnd() != NULL)
        m_ToolTip.RelayEvent(pMsg);
    // A quick second click is a click, not a double click.
    if (pMsg->message == WM_LBUTTONDBLCLK)
        pMsg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(pMsg);
}

// ---- settings ------------------------------------------------------------------

void CFlatButton::Repaint(BOOL bRepaint)
{
    // Setters may run before the window exists; the first painting then picks up their values.
    if (bRepaint && m_hWnd != NULL)
        Invalidate();
}

void CFlatButton::FreeImages()
{
    if (m_hIconIn != NULL)
        ::DestroyIcon(m_hIconIn);
    // Both states may share one handle, which must not be destroyed twice.
    if (m_hIconOut != NULL && m_hIconOut != m_hIconIn)
        ::DestroyIcon(m_hIconOut);
    for (HBITMAP h : {m_hBitmapIn, m_hMaskIn, m_hBitmapOut, m_hMaskOut}) {
        if (h != NULL)
            ::DeleteObject(h);
    }
    // Cleared handles make a second call harmless and tell DrawItem that there is no image to
    // paint.
    m_hIconIn = m_hIconOut = NULL;
    m_hBitmapIn = m_hMaskIn = m_hBitmapOut = m_hMaskOut = NULL;
    m_cxIconIn = m_cyIconIn = m_cxIconOut = m_cyIconOut = 0;
    m_cxBitmapIn = m_cyBitmapIn = m_cxBitmapOut = m_cyBitmapOut = 0;
}

DWORD CFlatButton::SetIcon(int nIconIn, int nIconOut)
{
    LPCSTR nameIn = MAKEINTRESOURCEA(nIconIn);
    HINSTANCE hInst = AfxFindResourceHandle(nameIn, (LPCSTR)RT_GROUP_ICON);
    // Size 0 by 0 without LR_DEFAULTSIZE loads the icon at its resource size. Without LR_SHARED
    // the handle is private, so FreeImages may destroy it.
    HICON hIconIn = (HICON)::LoadImageA(hInst, nameIn, IMAGE_ICON, 0, 0, 0);
    HICON hIconOut = NULL;
    if (nIconOut == -2) {
        hIconOut = MakeGrayIcon(hIconIn);
    } else if (nIconOut != 0) {
        LPCSTR nameOut = MAKEINTRESOURCEA(nIconOut);
        // The second icon may live in another module than the first, so the module is looked up
        // again.
        hInst = AfxFindResourceHandle(nameOut, (LPCSTR)RT_GROUP_ICON);
        hIconOut = (HICON)::LoadImageA(hInst, nameOut, IMAGE_ICON, 0, 0, 0);
    }
    SetIcon(hIconIn, hIconOut);
    return FLATBTN_OK;
}

DWORD CFlatButton::SetIcon(HICON hIconIn, HICON hIconOut)
{
    // The old images are destroyed before the new ones are stored, so the caller must not pass
    // handles the button already holds.
    FreeImages();
    if (hIconIn == NULL)
        return FLATBTN_OK;
    m_hIconIn = hIconIn;
    m_hIconOut = hIconOut;
    // Both handles are stored by now, so a failure destroys them as well: the caller must not use
    // them after FLATBTN_BADICON.
    if (!IconSizeFromHotSpot(hIconIn, &m_cxIconIn, &m_cyIconIn) ||
        (hIconOut != NULL && !IconSizeFromHotSpot(hIconOut, &m_cxIconOut, &m_cyIconOut))) {
        FreeImages();
        return FLATBTN_BADICON;
    }
    Repaint(TRUE);
    return FLATBTN_OK;
}

DWORD CFlatButton::SetFlat(BOOL bFlat, BOOL bRepaint)
{
    m_bIsFlat = bFlat;
    Repaint(bRepaint);
    return FLATBTN_OK;
}

DWORD CFlatButton::SetPressedOffset(BYTE byStyle, BOOL bRepaint)
{
    switch (byStyle) {
    case 0:
        m_ptPressedOffset = CPoint(1, 1);
        break;
    case 1:
        m_ptPressedOffset = CPoint(0, 2);
        break;
    default:
        // An unknown style leaves the current offset as it was and repaints nothing.
        return FLATBTN_BADPRESSSTYLE;
    }
    Repaint(bRepaint);
    return FLATBTN_OK;
}

DWORD CFlatButton::SetChecked(BOOL bChecked, BOOL bRepaint)
{
    // A plain push button ignores the call and still reports success.
    if (m_bIsCheckBox) {
        m_bChecked = bChecked;
        Repaint(bRepaint);
    }
    return FLATBTN_OK;
}

DWORD CFlatButton::ResetColors(BOOL bRepaint)
{
    // All three states get the same face and text colours, so by default hovering shows through
    // the border and image rather than the colours.
    for (auto& pair : m_crColors) {
        pair[0] = ::GetSysColor(COLOR_BTNFACE);
        pair[1] = ::GetSysColor(COLOR_BTNTEXT);
    }
    Repaint(bRepaint);
    return FLATBTN_OK;
}

DWORD CFlatButton::SetLink(LPCSTR lpszLink)
{
    // The copy stops at 259 characters and the buffer is zeroed beforehand, so a longer link is
    // cut but still ends with a null.
    memset(m_szURL, 0, sizeof(m_szURL));
    if (lpszLink != NULL)
        strncpy(m_szURL, lpszLink, sizeof(m_szURL) - 1);
    return FLATBTN_OK;
}

HICON CFlatButton::MakeGrayIcon(HICON hIcon)
{
    ICONINFO info;
    if (hIcon == NULL || !::GetIconInfo(hIcon, &info))
        return NULL;
    HICON hGray = NULL;
    BITMAP bm;
    // A black-and-white icon has no colour bitmap, and the result is then NULL. Otherwise the
    // caller owns the returned icon.
    if (info.hbmColor != NULL && ::GetObjectA(info.hbmColor, sizeof(bm), &bm)) {
        HDC hScreen = ::GetDC(NULL);
        HDC hDC = ::CreateCompatibleDC(hScreen);
        // The bitmap is made for the screen DC, because a new memory DC holds a monochrome bitmap
        // and a copy compatible with it would lose the greys.
        HBITMAP hCopy = ::CreateCompatibleBitmap(hScreen, bm.bmWidth, bm.bmHeight);
        ::ReleaseDC(NULL, hScreen);
        HDC hSrc = ::CreateCompatibleDC(hDC);
        HGDIOBJ hOldSrc = ::SelectObject(hSrc, info.hbmColor);
        HGDIOBJ hOld = ::SelectObject(hDC, hCopy);
        for (int y = 0; y < bm.bmHeight; ++y) {
            for (int x = 0; x < bm.bmWidth; ++x) {
                COLORREF clr = ::GetPixel(hSrc, x, y);
                if (clr != RGB(0, 0, 0)) {
                    // For example, RGB(200, 100, 50) gives 59.8 + 58.7 + 5.7 = 124.2, so the pixel
                    // becomes RGB(124, 124, 124). Black would map to itself and is skipped.
                    const BYTE lum = (BYTE)(GetRValue(clr) * 0.299 + GetGValue(clr) * 0.587 +
                                            GetBValue(clr) * 0.114);
                    clr = RGB(lum, lum, lum);
                }
                ::SetPixelV(hDC, x, y, clr);
            }
        }
        ::SelectObject(hSrc, hOldSrc);
        ::SelectObject(hDC, hOld);
        ::DeleteDC(hSrc);
        ::DeleteDC(hDC);
        // The mask and hot spot carry over, which keeps shape and reported size.
        // CreateIconIndirect copies the bitmaps, so hCopy and the mask can be deleted afterwards.
        ICONINFO gray = info;
        gray.hbmColor = hCopy;
        hGray = ::CreateIconIndirect(&gray);
        ::DeleteObject(hCopy);
    }
    if (info.hbmColor != NULL)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask != NULL)
        ::DeleteObject(info.hbmMask);
    return hGray;
}

// ---- drawing -------------------------------------------------------------------

void CFlatButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC dc;
    dc.Attach(lpDrawItemStruct->hDC);
    const UINT nState = lpDrawItemStruct->itemState;
    // A checked box is painted as pressed even when no mouse button is down.
    m_bIsPressed = (nState & ODS_SELECTED) || (m_bIsCheckBox && m_bChecked);
    m_bIsFocused = (nState & ODS_FOCUS) != 0;
    m_bIsDisabled = (nState & ODS_DISABLED) != 0;

    CRect rcItem(lpDrawItemStruct->rcItem);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    // PaintBackground may shrink rcItem by one pixel for the black frame, and PaintBorder must get
    // the shrunken rectangle to draw inside it. The image and caption use their own full-size
    // copies.
    PaintBackground(&dc, rcItem);
    PaintBorder(&dc, rcItem);

    CString strTitle;
    GetWindowText(strTitle);
    CRect rcCaption(lpDrawItemStruct->rcItem);
    CRect rcWhole(lpDrawItemStruct->rcItem);
    // An icon takes precedence over a bitmap. Either one moves the left edge of rcCaption, so the
    // image has to be painted before the text.
    if (m_hIconIn != NULL)
        PaintIcon(&dc, !strTitle.IsEmpty(), rcWhole, rcCaption, m_bIsPressed, m_bIsDisabled);
    else if (m_hBitmapIn != NULL)
        PaintBitmap(&dc, !strTitle.IsEmpty(), rcWhole, rcCaption, m_bIsPressed, m_bIsDisabled);
    if (!strTitle.IsEmpty())
        PaintText(&dc, strTitle, rcWhole, rcCaption, m_bIsPressed, m_bIsDisabled);

    // The focus rectangle comes last so that nothing paints over it; a flat button shows it only
    // when m_bDrawFlatFocus is set.
    if (m_bIsFocused && (!m_bIsFlat || m_bDrawFlatFocus)) {
        CRect rcFocus(lpDrawItemStruct->rcItem);
        rcFocus.DeflateRect(3, 3);
        dc.DrawFocusRect(rcFocus);
    }
    dc.SetBkMode(nOldMode);
    // The DC belongs to the sender of the draw request; without Detach the CDC destructor would
    // delete it.
    dc.Detach();
}

void CFlatButton::PaintBackground(CDC* pDC, RECT* pRect)
{
    if (!m_bIsFlat && (m_bIsFocused || m_bIsDefault)) {
        ::FrameRect(pDC->m_hDC, pRect, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        ::InflateRect(pRect, -1, -1);
    }
    // Hovering or pressing outranks focus, and PaintText picks its colour in the same order.
    COLORREF clr = m_crColors[kColorOut][0];
    if (m_bMouseOnButton || m_bIsPressed)
        clr = m_crColors[kColorIn][0];
    else if (m_bIsFocused)
        clr = m_crColors[kColorFocus][0];
    pDC->FillSolidRect(pRect, clr);
}

void CFlatButton::PaintBorder(CDC* pDC, RECT* pRect)
{
    const COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF clrHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_bIsPressed) {
        // Shadow at the top left and highlight at the bottom right make a pressed flat button look
        // sunken; the hover border below swaps the two to look raised.
        if (!m_bIsFlat)
            ::FrameRect(pDC->m_hDC, pRect, ::GetSysColorBrush(COLOR_BTNSHADOW));
        else if (m_bDrawBorder)
            pDC->Draw3dRect(pRect, clrShadow, clrHighlight);
        return;
    }
    if (!m_bIsFlat) {
        CRect rc(pRect);
        pDC->Draw3dRect(rc, clrHighlight, ::GetSysColor(COLOR_3DDKSHADOW));
        // The second edge lies one pixel inside the first, which gives the raised button its
        // two-step bevel.
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(rc, ::GetSysColor(COLOR_3DLIGHT), clrShadow);
    } else if (m_bMouseOnButton && m_bDrawBorder) {
        pDC->Draw3dRect(pRect, clrHighlight, clrShadow);
    }
}

void CFlatButton::PaintIcon(CDC* pDC, BOOL bHasText, RECT* pItem, RECT* pCaption, BOOL bPressed, BOOL bDisabled)
{
    // A check box chooses its image by check state and ignores the mouse. Without a second icon
    // the first one serves both states.
    const BOOL bActive = m_bIsCheckBox ? (bPressed || m_bChecked) : (bPressed || m_bMouseOnButton);
    HICON hIcon = m_hIconIn;
    int cx = m_cxIconIn, cy = m_cyIconIn;
    if (!bActive && m_hIconOut != NULL) {
        hIcon = m_hIconOut;
        cx = m_cxIconOut;
        cy = m_cyIconOut;
    }
    CPoint pt = PlaceImage(cx, cy, m_nXMargin, bHasText, pItem, pCaption);
    // A check box keeps its image in place: bPressed is also set while it is checked, so the image
    // would otherwise stay shifted.
    if (bPressed && !m_bIsCheckBox)
        pt.Offset(m_ptPressedOffset);
    pDC->DrawState(pt, CSize(cx, cy), hIcon, (bDisabled && m_bShowDisabledBitmap) ? DSS_DISABLED : DSS_NORMAL,
                   (HBRUSH)NULL);
}

void CFlatButton::PaintBitmap(CDC* pDC, BOOL bHasText, RECT* pItem, RECT* pCaption, BOOL bPressed,
                              BOOL bDisabled)
{
    // The choice of image and the pressed offset follow the same rules as in PaintIcon.
    const BOOL bActive = m_bIsCheckBox ? (bPressed || m_bChecked) : (bPressed || m_bMouseOnButton);
    HBITMAP hBitmap = m_hBitmapIn;
    int cx = m_cxBitmapIn, cy = m_cyBitmapIn;
    if (!bActive && m_hBitmapOut != NULL) {
        hBitmap = m_hBitmapOut;
        cx = m_cxBitmapOut;
        cy = m_cyBitmapOut;
    }
    CPoint pt = PlaceImage(cx, cy, m_nXMargin, bHasText, pItem, pCaption);
    if (bPressed && !m_bIsCheckBox)
        pt.Offset(m_ptPressedOffset);
    pDC->DrawState(pt, CSize(cx, cy), hBitmap, (bDisabled && m_bShowDisabledBitmap) ? DSS_DISABLED : DSS_NORMAL,
                   (HBRUSH)NULL);
}

void CFlatButton::PaintText(CDC* pDC, LPCSTR lpszText, RECT*, RECT* pCaption, BOOL bPressed, BOOL bDisabled)
{
    // The text uses the stock GUI font, not a font set on the control, and the old font is
    // selected back at the end.
    HGDIOBJ hOldFont = ::SelectObject(pDC->m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    CRect rcCaption(pCaption);
    CRect rcText = rcCaption;
    // DT_CALCRECT draws nothing; it sets rcText to the size of the text wrapped at the caption's
    // width.
    pDC->DrawText(lpszText, -1, rcText, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    // A 30 by 13 text in a 75 by 23 caption moves by (75 - 30) / 2 = 22 and (23 - 13) / 2 = 5.
    rcText.OffsetRect((rcCaption.Width() - rcText.Width()) / 2, (rcCaption.Height() - rcText.Height()) / 2);
    if (bPressed && !m_bIsCheckBox)
        rcText.OffsetRect(m_ptPressedOffset);
    pDC->SetBkMode(TRANSPARENT);
    if (bDisabled) {
        // Disabled text is embossed: a highlight copy one pixel down and right, then the shadow
        // copy over it at the true position.
        rcText.OffsetRect(1, 1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->DrawText(lpszText, -1, rcText, DT_WORDBREAK | DT_CENTER);
        rcText.OffsetRect(-1, -1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        pDC->DrawText(lpszText, -1, rcText, DT_WORDBREAK | DT_CENTER);
    } else {
        int nColor = kColorOut;
        if (m_bMouseOnButton || bPressed)
            nColor = kColorIn;
        else if (m_bIsFocused)
            nColor = kColorFocus;
        pDC->SetTextColor(m_crColors[nColor][1]);
        pDC->SetBkColor(m_crColors[nColor][0]);
        pDC->DrawText(lpszText, -1, rcText, DT_WORDBREAK | DT_CENTER);
    }
    ::SelectObject(pDC->m_hDC, hOldFont);
}

// ---- messages --------------------------------------------------------------------

void CFlatButton::CancelHover()
{
    // Acts only when the button is lit, so the handlers can call it repeatedly without causing
    // extra repaints.
    if (m_bIsFlat && m_bMouseOnButton) {
        m_bMouseOnButton = FALSE;
        Invalidate();
    }
}

void CFlatButton::OnMouseMove(UINT nFlags, CPoint point)
{
    Default();
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    HWND hUnder = ::WindowFromPoint(ptScreen);
    // A drag that began elsewhere must not light the button when it passes over.
    if ((nFlags & MK_LBUTTON) && !m_bMouseOnButton)
        return;
    if (!m_bIsFlat)
        return;
    // With m_bAlwaysTrack set, hRef is this window and the test below passes; otherwise the
    // calling thread needs an active window.
    HWND hRef = m_bAlwaysTrack ? m_hWnd : ::GetActiveWindow();
    // While the button has the mouse captured, moves also arrive from outside it, so the window
    // under the pointer is checked.
    if (hUnder == m_hWnd && hRef != NULL) {
        if (!m_bMouseOnButton) {
            m_bMouseOnButton = TRUE;
            Invalidate();
            // A TME_LEAVE request ends once its message is sent, so it is made anew whenever
            // hovering begins.
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&tme);
        }
    } else {
        CancelHover();
    }
}

void CFlatButton::OnMouseLeave()
{
    CancelHover();
}

void CFlatButton::OnKillFocus(CWnd*)
{
    Default();
    CancelHover();
}

void CFlatButton::OnCancelMode()
{
    Default();
    CancelHover();
}

void CFlatButton::OnActivate(UINT nState, CWnd*, BOOL)
{
    Default();
    if (nState == WA_INACTIVE)
        CancelHover();
}

void CFlatButton::OnEnable(BOOL bEnable)
{
    Default();
    // The system has taken the focus from the disabled button by now; hand it
    // to the next tab item, but never away from another window that has it.
    const HWND hFocus = ::GetFocus();
    if (!bEnable && (hFocus == NULL || hFocus == m_hWnd)) {
        CWnd* pParent = GetParent();
        if (pParent != NULL) {
            // With no other tab stop the search can come back to this button; the parent then
            // takes the focus.
            CWnd* pNext = pParent->GetNextDlgTabItem(this);
            if (pNext != NULL && pNext->m_hWnd != m_hWnd)
                pNext->SetFocus();
            else
                pParent->SetFocus();
        }
    }
    CancelHover();
}

BOOL CFlatButton::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_hCursor != NULL) {
        ::SetCursor(m_hCursor);
        // TRUE ends the cursor handling, so the class cursor does not replace this one.
        return TRUE;
    }
    return (BOOL)Default();
}

void CFlatButton::OnSysColorChange()
{
    Default();
    if (m_dcBk.m_hDC != NULL) {
        // The former bitmap is selected back before the DC goes, which leaves m_bmpBk free to be
        // deleted below.
        if (m_pbmpOldBk != NULL)
            m_dcBk.SelectObject(m_pbmpOldBk);
        m_pbmpOldBk = NULL;
        m_dcBk.DeleteDC();
    }
    m_bmpBk.DeleteObject();
    // Colours are read again from the new system scheme, replacing whatever m_crColors held.
    ResetColors(TRUE);
}

UINT CFlatButton::OnGetDlgCode()
{
    UINT nCode = (UINT)Default();
    // An owner-drawn window does not report itself as a push button, so the dialog manager learns
    // from this flag which button is the default.
    nCode |= m_bIsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
    return nCode;
}

// The dialog moves the default frame with BM_SETSTYLE; the window itself stays
// owner-drawn.
LRESULT CFlatButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    const UINT nNewType = (UINT)wParam & kTypeMask;
    // Other button types leave the default state unchanged.
    if (nNewType == BS_PUSHBUTTON || nNewType == BS_DEFPUSHBUTTON)
        m_bIsDefault = nNewType == BS_DEFPUSHBUTTON;
    // BS_OWNERDRAW is 0x0B, and 0x14 holds the remaining bits of kTypeMask. Clearing those and
    // setting 0x0B gives owner-drawn for whatever type arrives: 0x01 and 0x04 both become 0x0B.
    return DefWindowProc(BM_SETSTYLE, (wParam & ~(WPARAM)0x14) | BS_OWNERDRAW, lParam);
}

LRESULT CFlatButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // The indeterminate state counts as checked; a separate third state is not kept.
    SetChecked(wParam == BST_CHECKED || wParam == BST_INDETERMINATE, TRUE);
    return 0;
}

LRESULT CFlatButton::OnGetCheck(WPARAM, LPARAM)
{
    return IsChecked();
}

HBRUSH CFlatButton::CtlColor(CDC*, UINT)
{
    // PaintBackground fills the whole face, so no background brush is needed here. A stock brush
    // needs no deleting.
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
}

BOOL CFlatButton::OnClicked()
{
    SetFocus();
    if (m_bIsCheckBox) {
        // The owner-drawn window keeps no check mark itself, so the toggle happens here. The
        // reflected click arrives before the parent's handler, which therefore reads the new
        // state.
        m_bChecked = !m_bChecked;
        Invalidate();
    }
    return FALSE;  // the parent gets the click too
}
