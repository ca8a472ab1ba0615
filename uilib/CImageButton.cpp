/*
 * Draws a push button with a picture and a caption and tracks the mouse to give it hot and pressed
 * looks. The input handlers change the flags m_bHot, m_bPushed, m_bClickedInside and m_bCaptured,
 * redraw when the look changes and pass the message on to the stock button, which still sends the
 * click. DrawItem then paints background, border and face in that order into a memory DC:
 * PaintBorder shrinks the rectangle that PaintFace lays out. The image setters first drop the
 * previous picture through FreeImages and then record the size that the layout and FitToContent
 * rely on.
 */
#include "CImageButton.h"

#include "CMemoryDC.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CImageButton, CButton)

namespace {

// Marks a colour as unset. RGB leaves the top byte zero, so it matches no colour, not even white.
const COLORREF kNoColor = (COLORREF)-1;
const UINT kHandCursorId = 2036;

// Shared by all buttons of the process; loaded on first use.
HCURSOR g_hHandCursor = NULL;

CSize IconSize(HICON hIcon)
{
    CSize size;
    ICONINFO info;
    if (hIcon == NULL || !::GetIconInfo(hIcon, &info))
        return size;
    BITMAP bm;
    if (info.hbmColor != NULL && ::GetObjectA(info.hbmColor, sizeof(bm), &bm)) {
        size.SetSize(bm.bmWidth, bm.bmHeight);
    } else if (info.hbmMask != NULL && ::GetObjectA(info.hbmMask, sizeof(bm), &bm)) {
        size.SetSize(bm.bmWidth, bm.bmHeight / 2);  // a monochrome icon: AND and XOR masks stacked
    }
    // GetIconInfo makes both bitmaps for the caller, who has to delete them.
    if (info.hbmColor != NULL)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask != NULL)
        ::DeleteObject(info.hbmMask);
    return size;
}

}  // namespace

CImageButton::CImageButton()
    : m_nBorderStyle(0), m_nTextAlign(2), m_nImagePos(0), m_bTransparent(FALSE), m_bDrawFocus(TRUE),
      m_bGrayDisabled(TRUE), m_bShowText(TRUE), m_bAutoTooltip(FALSE), m_nPressOffsetX(2), m_nPressOffsetY(2),
      m_clrText(kNoColor), m_clrTextHot(kNoColor), m_bUnderlineHot(FALSE), m_clrFace(kNoColor),
      m_clrFaceHot(kNoColor), m_clrFaceDisabled(kNoColor), m_clrTextDisabled(kNoColor), m_hFont(NULL),
      m_hCursor(NULL), m_nHorzMargin(10), m_nVertMargin(10), m_nVertPadding(5), m_cxImage(0), m_cyImage(0),
      m_hIcon(NULL), m_hIconHot(NULL), m_hBitmap(NULL), m_hBitmapHot(NULL), m_hBitmapDisabled(NULL),
      m_bAutoDestroy(FALSE), m_bImageList(FALSE), m_hImageList(NULL), m_hImageListHot(NULL),
      m_hImageListPressed(NULL), m_hImageListDisabled(NULL), m_bOwnImageList(FALSE), m_nImageIndex(-1),
      m_nIndexNormal(0), m_nIndexHot(2), m_nIndexPressed(3), m_nIndexDisabled(1), m_bCheckTooltip(FALSE),
      m_bPushed(FALSE), m_bHot(FALSE), m_bClickedInside(FALSE), m_bCaptured(FALSE), m_bPointerInside(FALSE)
{
}

CImageButton::~CImageButton()
{
    FreeImages();
    if (m_ToolTip.GetSafeHwnd() != NULL)
        m_ToolTip.DestroyWindow();
    // Done here, while the object is still a CImageButton, so that messages sent during
    // destruction find its handlers.
    if (m_hWnd != NULL)
        DestroyWindow();
}

BEGIN_MESSAGE_MAP(CImageButton, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_KILLFOCUS()
    ON_WM_ENABLE()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_SETFONT, &CImageButton::OnSetFontMsg)
    ON_MESSAGE(WM_GETFONT, &CImageButton::OnGetFontMsg)
    ON_WM_SIZE()
END_MESSAGE_MAP()

// ---- creation ----------------------------------------------------------------

// Always owner-drawn, never the default push button.
BOOL CImageButton::PreCreateWindow(CREATESTRUCT& cs)
{
    // The button types are values, not flags, so the old type is cleared before owner-draw goes
    // in; without it DrawItem would not be called.
    cs.style = (cs.style & ~(LONG)BS_TYPEMASK) | BS_OWNERDRAW;
    return CButton::PreCreateWindow(cs);
}

void CImageButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // A button from a dialog template is created without PreCreateWindow, so its type is changed
    // on subclassing.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

// ---- images ------------------------------------------------------------------

void CImageButton::FreeImages()
{
    // Bitmaps and icons from outside are deleted only when their setter was told so. The disabled
    // bitmap is made by MakeGrayBitmap and belongs to the button in either case.
    if (m_bAutoDestroy) {
        if (m_hBitmap != NULL)
            ::DeleteObject(m_hBitmap);
        if (m_hBitmapHot != NULL)
            ::DeleteObject(m_hBitmapHot);
        if (m_hIcon != NULL)
            ::DestroyIcon(m_hIcon);
        if (m_hIconHot != NULL)
            ::DestroyIcon(m_hIconHot);
    }
    if (m_hBitmapDisabled != NULL)
        ::DeleteObject(m_hBitmapDisabled);
    if (m_bOwnImageList && m_hImageList != NULL)
        ImageList_Destroy(m_hImageList);
    m_hBitmap = m_hBitmapHot = m_hBitmapDisabled = NULL;
    m_hIcon = m_hIconHot = NULL;
    m_cxImage = m_cyImage = 0;
    m_bAutoDestroy = FALSE;
}

void CImageButton::SetImage(HBITMAP hBitmap, BOOL bAutoDestroy, HBITMAP hBitmapHot)
{
    // The old picture goes first, so a caller must not pass in again a handle the button is about
    // to destroy.
    FreeImages();
    m_bImageList = FALSE;
    if (hBitmap != NULL) {
        m_hBitmap = hBitmap;
        m_hBitmapHot = hBitmapHot;
        m_bAutoDestroy = bAutoDestroy;
        BITMAP bm;
        if (::GetObjectA(hBitmap, sizeof(bm), &bm)) {
            m_cxImage = bm.bmWidth;
            m_cyImage = bm.bmHeight;
        }
        MakeGrayBitmap();
    }
    if (m_hWnd != NULL)
        Invalidate();
}

void CImageButton::SetImage(UINT nBitmapID, UINT nBitmapHotID)
{
    FreeImages();
    m_bImageList = FALSE;
    if (nBitmapID == 0)
        return;
    // Maps the greys of the picture to the current system face and shadow colours, so it blends in
    // with the button.
    const UINT flags = LR_LOADMAP3DCOLORS | LR_CREATEDIBSECTION;
    HINSTANCE hInst = AfxGetResourceHandle();
    HBITMAP hBitmap = (HBITMAP)::LoadImageA(hInst, MAKEINTRESOURCEA(nBitmapID), IMAGE_BITMAP, 0, 0, flags);
    HBITMAP hHot = nBitmapHotID != 0
                       ? (HBITMAP)::LoadImageA(hInst, MAKEINTRESOURCEA(nBitmapHotID), IMAGE_BITMAP, 0, 0, flags)
                       : NULL;
    // A hot bitmap alone would have no owner, so it is deleted here; in the other case SetImage
    // takes over both.
    if (hBitmap == NULL && hHot != NULL)
        ::DeleteObject(hHot);
    else
        SetImage(hBitmap, TRUE, hHot);
}

void CImageButton::SetImage(HICON hIcon, BOOL bAutoDestroy, HICON hIconHot)
{
    FreeImages();
    m_bImageList = FALSE;
    if (hIcon != NULL) {
        m_hIcon = hIcon;
        m_hIconHot = hIconHot;
        m_bAutoDestroy = bAutoDestroy;
        CSize size = IconSize(hIcon);
        m_cxImage = size.cx;
        m_cyImage = size.cy;
    }
    if (m_hWnd != NULL)
        Invalidate();
}

void CImageButton::SetImageList(HIMAGELIST hList)
{
    // With index -1 the one list holds a picture per state, chosen by SetImagelistOrder.
    SetImageList(-1, hList);
}

void CImageButton::SetImageList(int nImage, HIMAGELIST hList, HIMAGELIST hHot, HIMAGELIST hPressed,
                                HIMAGELIST hDisabled)
{
    FreeImages();
    m_bImageList = TRUE;
    m_nImageIndex = nImage;
    m_hImageList = hList;
    // A NULL state list keeps the one set earlier.
    if (hHot != NULL)
        m_hImageListHot = hHot;
    if (hPressed != NULL)
        m_hImageListPressed = hPressed;
    if (hDisabled != NULL)
        m_hImageListDisabled = hDisabled;
    IMAGEINFO info;
    if (hList != NULL && ImageList_GetImageInfo(hList, 0, &info)) {
        m_cxImage = info.rcImage.right - info.rcImage.left;
        m_cyImage = info.rcImage.bottom - info.rcImage.top;
    }
    if (m_hWnd != NULL)
        Invalidate();
}

// Matters only while the image index is -1. The constructor's order is normal 0, disabled 1, hot
// 2, pressed 3; note that the arguments come in another sequence.
void CImageButton::SetImagelistOrder(int nNormal, int nPressed, int nDisabled, int nHot)
{
    m_nIndexNormal = nNormal;
    m_nIndexPressed = nPressed;
    m_nIndexDisabled = nDisabled;
    m_nIndexHot = nHot;
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

// The disabled look of a bitmap: face-coloured pixels become white, which the
// embossed drawing leaves out.
BOOL CImageButton::MakeGrayBitmap()
{
    if (m_hBitmapDisabled != NULL) {
        ::DeleteObject(m_hBitmapDisabled);
        m_hBitmapDisabled = NULL;
    }
    if (m_hBitmap == NULL)
        return FALSE;
    const COLORREF clrFace = m_clrFace != kNoColor ? m_clrFace : ::GetSysColor(COLOR_BTNFACE);
    HDC hScreen = ::GetDC(NULL);
    HDC hSrc = ::CreateCompatibleDC(hScreen);
    HDC hDst = ::CreateCompatibleDC(hScreen);
    // Compatible with the screen, because a new memory DC holds a monochrome bitmap and would give
    // a black and white copy.
    HBITMAP hCopy = hSrc && hDst ? ::CreateCompatibleBitmap(hScreen, m_cxImage, m_cyImage) : NULL;
    ::ReleaseDC(NULL, hScreen);
    BOOL bOk = FALSE;
    if (hCopy != NULL) {
        HGDIOBJ hOldSrc = ::SelectObject(hSrc, m_hBitmap);
        HGDIOBJ hOldDst = ::SelectObject(hDst, hCopy);
        bOk = hOldSrc != NULL && hOldDst != NULL &&
              ::BitBlt(hDst, 0, 0, m_cxImage, m_cyImage, hSrc, 0, 0, SRCCOPY);
        for (int y = 0; bOk && y < m_cyImage; ++y) {
            for (int x = 0; x < m_cxImage; ++x) {
                COLORREF clr = ::GetPixel(hDst, x, y);
                if (clr == clrFace && clr != RGB(255, 255, 255))
                    ::SetPixelV(hDst, x, y, RGB(255, 255, 255));
            }
        }
        // A bitmap can be in one DC at a time, so m_hBitmap has to be freed for the later drawing,
        // and hCopy before it is kept or deleted.
        if (hOldSrc != NULL)
            ::SelectObject(hSrc, hOldSrc);
        if (hOldDst != NULL)
            ::SelectObject(hDst, hOldDst);
    }
    if (hSrc != NULL)
        ::DeleteDC(hSrc);
    if (hDst != NULL)
        ::DeleteDC(hDst);
    if (bOk)
        m_hBitmapDisabled = hCopy;
    else if (hCopy != NULL)
        ::DeleteObject(hCopy);
    return bOk;
}

// ---- colours, cursor, tooltip, size --------------------------------------------

void CImageButton::SetFaceColor(COLORREF clr)
{
    m_clrFace = clr;
    // The face colour decides which pixels turn white, so the disabled picture follows it.
    if (m_hBitmap != NULL)
        MakeGrayBitmap();
    RedrawNow();
}

void CImageButton::SetFaceColorHot(COLORREF clr)
{
    m_clrFaceHot = clr;
    if (m_hBitmap != NULL)
        MakeGrayBitmap();
    RedrawNow();
}

void CImageButton::SetDisableColors(COLORREF clrText, COLORREF clrFace)
{
    m_clrTextDisabled = clrText;
    // Leaving out the face colour keeps the earlier one, whereas the text colour is replaced even
    // by kNoColor, which brings back etched text.
    if (clrFace != kNoColor)
        m_clrFaceDisabled = clrFace;
}

void CImageButton::SetMouseCursorHand()
{
    // A failed load leaves NULL, so the next call tries again and OnSetCursor keeps the standard
    // cursor.
    if (g_hHandCursor == NULL) {
        LPCSTR name = MAKEINTRESOURCEA(kHandCursorId);
        HINSTANCE hInst = AfxFindResourceHandle(name, (LPCSTR)RT_GROUP_CURSOR);
        g_hHandCursor = ::LoadCursorA(hInst, name);
    }
    m_hCursor = g_hHandCursor;
}

void CImageButton::SetTooltip(LPCTSTR lpszText)
{
    // NULL only silences the tip; the tool stays registered for the next text.
    if (lpszText == NULL) {
        if (m_ToolTip.GetSafeHwnd() != NULL)
            m_ToolTip.Activate(FALSE);
        return;
    }
    if (m_hWnd == NULL)
        return;
    if (m_ToolTip.GetSafeHwnd() == NULL) {
        if (!m_ToolTip.Create(this, TTS_ALWAYSTIP))
            return;
        CRect rc;
        GetClientRect(rc);
        m_ToolTip.AddTool(this, lpszText, rc, 1);
    } else {
        m_ToolTip.UpdateTipText(lpszText, this, 1);
    }
    m_ToolTip.Activate(TRUE);
}

CSize CImageButton::FitToContent(BOOL bCalcOnly)
{
    CString strCaption;
    CSize text;
    if (m_hWnd != NULL) {
        GetWindowText(strCaption);
        if (!strCaption.IsEmpty()) {
            CClientDC dc(this);
            HGDIOBJ hOld = ::SelectObject(dc.m_hDC, GetDrawFont());
            text = dc.GetTextExtent(strCaption);
            ::SelectObject(dc.m_hDC, hOld);
        }
    }
    // Position 3 is laid out above the caption, like 2.
    const BOOL bAbove = m_nImagePos == 2 || m_nImagePos == 3;
    CSize size;
    // Default margins, a 16 pixel image and text of 50 by 13: side by side the width is 10 + 16 +
    // 50 + 10 = 86, stacked it is 50 + 10 = 60.
    if (bAbove)
        size.cx = std::max((int)m_cxImage, (int)text.cx);
    else if (text.cx == 0 && m_bImageList)
        size.cx = m_cxImage;
    else
        size.cx = m_nHorzMargin + m_cxImage + text.cx;
    if (text.cx > 0)
        size.cx += m_nHorzMargin;

    // The same example is max(16, 13) + 2 * 5 = 26 high side by side and 10 + 16 + 13 = 39
    // stacked. An image list without a caption gets exactly the picture's size.
    if (text.cy == 0 && m_bImageList)
        size.cy = std::max(m_cyImage, 0);
    else if (bAbove)
        size.cy = m_nVertMargin + m_cyImage + text.cy;
    else
        size.cy = std::max(m_cyImage, (int)text.cy) + 2 * m_nVertPadding;

    if (!bCalcOnly && m_hWnd != NULL)
        SetWindowPos(NULL, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return size;
}

void CImageButton::MoveButton(LPCRECT lpRect)
{
    MoveWindow(lpRect, FALSE);
    Invalidate(TRUE);
}

// ---- drawing -----------------------------------------------------------------

void CImageButton::RedrawNow()
{
    // Painting before the return shows a press even if the handler that follows keeps the program
    // busy.
    if (m_hWnd != NULL)
        RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
}

HFONT CImageButton::GetDrawFont() const
{
    return m_hFont != NULL ? m_hFont : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC target;
    // Borrowed from the caller: the Detach at the end keeps target from deleting it, and the inner
    // block makes dc go first.
    target.Attach(lpDrawItemStruct->hDC);
    {
        CMemoryDC dc(&target);
        CRect rc(lpDrawItemStruct->rcItem);
        // A transparent face shows what lies under the button.
        if (m_bTransparent)
            dc.BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &target, rc.left, rc.top, SRCCOPY);
        const UINT nState = lpDrawItemStruct->itemState;
        PaintBackground(&dc, rc, nState);
        PaintBorder(&dc, rc, nState);
        PaintFace(&dc, rc, nState);
        // rc is now what PaintBorder left, so the frame moves along with a pressed face.
        if ((nState & ODS_FOCUS) && m_bDrawFocus)
            PaintFocusRect(&dc, rc);
    }
    target.Detach();
}

void CImageButton::PaintBackground(CDC* pDC, CRect& rc, UINT nState)
{
    const BOOL bDisabled = IsDisabled(nState);
    if (m_bTransparent) {
        if (bDisabled && m_clrFaceDisabled != kNoColor)
            pDC->FillSolidRect(rc, m_clrFaceDisabled);
        return;
    }
    // A hot colour counts only when a face colour is set. Hot is tested before disabled, but
    // OnEnable clears m_bHot on disabling.
    if (m_clrFace == kNoColor) {
        if (bDisabled && m_clrFaceDisabled != kNoColor)
            pDC->FillSolidRect(rc, m_clrFaceDisabled);
        else
            ::FillRect(pDC->m_hDC, rc, ::GetSysColorBrush(COLOR_BTNFACE));
    } else if (m_bHot) {
        pDC->FillSolidRect(rc, m_clrFaceHot != kNoColor ? m_clrFaceHot : m_clrFace);
    } else if (bDisabled && m_clrFaceDisabled != kNoColor) {
        pDC->FillSolidRect(rc, m_clrFaceDisabled);
    } else {
        pDC->FillSolidRect(rc, m_clrFace);
    }
}

void CImageButton::PaintBorder(CDC* pDC, CRect& rc, UINT nState)
{
    const COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF clrHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF clrDark = ::GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF clrLight = ::GetSysColor(COLOR_3DLIGHT);
    // One frame of the current rectangle, which then shrinks inside it.
    auto frame = [&](COLORREF clrTopLeft, COLORREF clrBottomRight) {
        pDC->Draw3dRect(rc, clrTopLeft, clrBottomRight);
        rc.DeflateRect(1, 1);
    };

    // Style 3 has no frame, 0 a double raised one, 1 a thin one only while hot, 2 a thin one that
    // doubles while hot. Each path takes 2 pixels off every side, so the content does not jump
    // when the look changes.
    if (m_nBorderStyle == 3) {
        rc.DeflateRect(2, 2);
        return;
    }
    // The flags cover the mouse; ODS_SELECTED also covers a press by the space bar.
    const BOOL bPressed = (m_bPushed && m_bHot) || (nState & ODS_SELECTED);
    if (bPressed) {
        frame(clrDark, clrHighlight);
        if (m_nBorderStyle == 1)
            rc.DeflateRect(1, 1);
        else
            frame(clrShadow, clrLight);
        // Only the left and top edges move: a shift of 2 moves left-aligned text by 2 and centred
        // content by 1.
        rc.left += m_nPressOffsetX;
        rc.top += m_nPressOffsetY;
    } else if (m_nBorderStyle == 1 && !m_bHot) {
        rc.DeflateRect(2, 2);
    } else if (m_nBorderStyle == 0 || (m_nBorderStyle == 2 && m_bHot)) {
        frame(clrHighlight, clrDark);
        frame(clrLight, clrShadow);
    } else {
        frame(clrHighlight, clrDark);
        rc.DeflateRect(1, 1);
    }
}

void CImageButton::PaintFocusRect(CDC* pDC, CRect rc)
{
    rc.DeflateRect(2, 2);
    const COLORREF clrFace = m_clrFace != kNoColor ? m_clrFace : ::GetSysColor(COLOR_BTNFACE);
    // DrawFocusRect inverts pixels, so an even line in the face colour is laid under it.
    pDC->Draw3dRect(rc, clrFace, clrFace);
    pDC->DrawFocusRect(rc);
}

void CImageButton::PaintFace(CDC* pDC, CRect& rc, UINT nState)
{
    CString strCaption;
    GetWindowText(strCaption);
    const BOOL bDisabled = IsDisabled(nState);
    const BOOL bPressed = (nState & ODS_SELECTED) != 0;
    const BOOL bWithText = m_bShowText && !strCaption.IsEmpty();

    CRect rcText = rc;
    CRect rcImage = rc;
    if (m_cxImage != 0) {
        if (bWithText) {
            // With default margins, rc.left 2 and a 16 pixel image on the left, the image takes 7
            // to 23 and the text starts at 23.
            const int h = m_nHorzMargin / 2;
            const int v = m_nVertMargin / 2;
            switch (m_nImagePos) {
            case 0:
                rcText.left = rc.left + h + m_cxImage;
                rcImage.left = rc.left + h;
                rcImage.right = rcText.left;
                break;
            case 1:
                rcText.right = rc.right - m_cxImage - h;
                rcImage.left = rcText.right;
                rcImage.right = rc.right - h;
                break;
            default:
                rcText.top = rc.top + m_cyImage + v;
                rcImage.top = rc.top + v;
                rcImage.bottom = rcText.top;
                break;
            }
        }
        // Centres the image in its share, or in the whole face without a caption. The corner is
        // fixed first, as Width and Height still measure the share.
        rcImage.left += (rcImage.Width() - m_cxImage) / 2;
        rcImage.top += (rcImage.Height() - m_cyImage) / 2;
        rcImage.right = rcImage.left + m_cxImage;
        rcImage.bottom = rcImage.top + m_cyImage;
    } else {
        rcImage.SetRectEmpty();
    }

    HFONT hFont = GetDrawFont();
    HFONT hUnderlined = NULL;
    // The underlined font lives for this one paint and is deleted only after the old font is back
    // in the DC.
    if (m_bHot && m_bUnderlineHot) {
        LOGFONTA lf;
        if (::GetObjectA(hFont, sizeof(lf), &lf)) {
            lf.lfUnderline = TRUE;
            hUnderlined = ::CreateFontIndirectA(&lf);
        }
    }
    HGDIOBJ hOldFont = ::SelectObject(pDC->m_hDC, hUnderlined != NULL ? hUnderlined : hFont);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);

    COLORREF clrText = m_clrText != kNoColor ? m_clrText : ::GetSysColor(COLOR_BTNTEXT);
    if (m_bHot && m_clrTextHot != kNoColor)
        clrText = m_clrTextHot;
    UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    if (m_nTextAlign == 1)
        nFormat |= DT_RIGHT;
    else if (m_nTextAlign == 2)
        nFormat |= DT_CENTER;
    else
        nFormat |= DT_LEFT;
    // Text aligned to the image's side gets a further margin: in the example above it starts at
    // 33. Without an image this is the gap to the edge.
    if (m_nTextAlign == 0 && m_nImagePos == 0)
        rcText.left += m_nHorzMargin;
    else if (m_nTextAlign == 1 && m_nImagePos == 1)
        rcText.right -= m_nHorzMargin;
    if (bDisabled && m_clrTextDisabled != kNoColor)
        clrText = m_clrTextDisabled;
    const COLORREF clrOldText = pDC->SetTextColor(clrText);

    // Checked here because the font is selected and the text width is settled. A caption too wide
    // for it, which DT_END_ELLIPSIS cuts short, becomes the tip; a fitting one turns the tip off.
    if (m_bCheckTooltip) {
        CSize extent = pDC->GetTextExtent(strCaption);
        SetTooltip(extent.cx > rcText.Width() ? (LPCTSTR)strCaption : NULL);
        m_bCheckTooltip = FALSE;
    }
    if (bWithText)
        PaintText(pDC, rcText, strCaption, nFormat, nState);

    if (!rcImage.IsRectEmpty()) {
        const CPoint pt = rcImage.TopLeft();
        const CSize size(m_cxImage, m_cyImage);
        if (m_bImageList) {
            HIMAGELIST hList = m_hImageList;
            int nIndex = m_nImageIndex;
            // With -1 the state picks the index in one list; otherwise the index is fixed and the
            // state picks the list, falling back to the normal one. Disabled goes before pressed,
            // pressed before hot.
            if (nIndex == -1) {
                nIndex = bDisabled ? m_nIndexDisabled
                         : bPressed ? m_nIndexPressed
                         : m_bHot   ? m_nIndexHot
                                    : m_nIndexNormal;
            } else if (bDisabled && m_hImageListDisabled != NULL) {
                hList = m_hImageListDisabled;
            } else if (bPressed && m_hImageListPressed != NULL) {
                hList = m_hImageListPressed;
            } else if (m_bHot && m_hImageListHot != NULL) {
                hList = m_hImageListHot;
            }
            if (hList != NULL)
                ImageList_Draw(hList, nIndex, pDC->m_hDC, pt.x, pt.y, ILD_TRANSPARENT);
        } else if (m_hIcon != NULL) {
            HICON hIcon = m_bHot && m_hIconHot != NULL ? m_hIconHot : m_hIcon;
            pDC->DrawState(pt, size, hIcon, bDisabled ? DSS_DISABLED : DSS_NORMAL, (HBRUSH)NULL);
        } else if (m_hBitmap != NULL) {
            if (bDisabled && m_hBitmapDisabled != NULL)
                pDC->DrawState(pt, size, m_hBitmapDisabled, DSS_DISABLED, (HBRUSH)NULL);
            else
                pDC->DrawState(pt, size, m_bHot && m_hBitmapHot != NULL ? m_hBitmapHot : m_hBitmap, DSS_NORMAL,
                               (HBRUSH)NULL);
        }
    }

    pDC->SetTextColor(clrOldText);
    pDC->SetBkMode(nOldMode);
    ::SelectObject(pDC->m_hDC, hOldFont);
    if (hUnderlined != NULL)
        ::DeleteObject(hUnderlined);
}

void CImageButton::PaintText(CDC* pDC, CRect& rc, const CString& strText, UINT nFormat, UINT nState)
{
    if (IsDisabled(nState) && m_clrTextDisabled == kNoColor) {
        // Etched: a highlight copy one pixel down and right, grey text on top.
        const COLORREF clrOld = pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        CRect rcShadow = rc;
        rcShadow.OffsetRect(1, 1);
        pDC->DrawText(strText, rcShadow, nFormat);
        pDC->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
        pDC->DrawText(strText, rc, nFormat);
        pDC->SetTextColor(clrOld);
        return;
    }
    pDC->DrawText(strText, rc, nFormat);
}

// ---- mouse and keyboard --------------------------------------------------------

void CImageButton::ReleaseMouse()
{
    if (m_bCaptured) {
        m_bCaptured = FALSE;
        // Another window may have taken the capture meanwhile and must keep it.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
}

BOOL CImageButton::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CImageButton::OnMouseMove(UINT nFlags, CPoint point)
{
    m_bPointerInside = FALSE;
    // The 3D style shows no hot state without a press.
    if ((nFlags & MK_LBUTTON) || m_nBorderStyle != 0) {
        CRect rc;
        GetClientRect(rc);
        if (rc.PtInRect(point)) {
            m_bPointerInside = TRUE;
            BOOL bChanged = !m_bHot;
            m_bHot = TRUE;
            // A press that began on this button sinks again when dragged back in; one begun
            // elsewhere only makes it hot.
            if ((nFlags & MK_LBUTTON) && m_bClickedInside && !m_bPushed) {
                m_bPushed = TRUE;
                bChanged = TRUE;
            }
            // With the capture, moves outside the button still arrive here, which is how leaving
            // it is noticed.
            if (!m_bCaptured) {
                SetCapture();
                m_bCaptured = TRUE;
                bChanged = TRUE;
            }
            if (bChanged)
                RedrawNow();
        } else {
            BOOL bChanged = FALSE;
            // While the left button is held, the face only rises; m_bHot and the capture stay
            // until the release.
            if (nFlags & MK_LBUTTON) {
                bChanged = m_bPushed;
                m_bPushed = FALSE;
            } else {
                bChanged = m_bHot;
                m_bHot = FALSE;
            }
            const UINT kAnyDown = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL;
            if (m_bCaptured && (nFlags & kAnyDown) == 0) {
                ReleaseMouse();
                bChanged = TRUE;
            }
            if (bChanged)
                RedrawNow();
        }
    }
    Default();
}

void CImageButton::OnLButtonDown(UINT, CPoint)
{
    m_bPushed = m_bClickedInside = m_bHot = TRUE;
    SetFocus();
    SetCapture();
    m_bCaptured = TRUE;
    RedrawNow();
    // The stock button has to see the press, or it would not send a click on the release.
    Default();
}

void CImageButton::OnLButtonDblClk(UINT, CPoint)
{
    m_bPushed = m_bClickedInside = m_bHot = TRUE;
    SetFocus();
    RedrawNow();
    Default();
}

void CImageButton::OnLButtonUp(UINT, CPoint)
{
    // The face is raised and painted before Default runs the click handler, which may take long.
    m_bPushed = m_bClickedInside = m_bHot = FALSE;
    RedrawNow();
    Default();  // sends BN_CLICKED
    // Comes last because the stock button drops its press when it loses the capture.
    ReleaseMouse();
}

// The system sends this when, for example, a dialog opens; a press in progress is given up without
// a click.
void CImageButton::OnCancelMode()
{
    Default();
    if (m_bCaptured) {
        ReleaseMouse();
        m_bPushed = m_bHot = m_bClickedInside = m_bPointerInside = FALSE;
        RedrawNow();
    }
}

void CImageButton::OnKillFocus(CWnd*)
{
    Default();
    ReleaseMouse();
    m_bPushed = m_bHot = m_bClickedInside = m_bPointerInside = FALSE;
    RedrawNow();
}

void CImageButton::OnEnable(BOOL bEnable)
{
    // A disabled window gets no mouse input, so hot and pressed would otherwise stay set.
    if (!bEnable) {
        m_bPushed = m_bClickedInside = m_bHot = FALSE;
        ReleaseMouse();
    }
    Default();
}

BOOL CImageButton::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_hCursor != NULL) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        CRect rc;
        GetClientRect(rc);
        if (rc.PtInRect(pt)) {
            ::SetCursor(m_hCursor);
            // TRUE stops the search for a cursor; the class cursor would otherwise replace this
            // one.
            return TRUE;
        }
    }
    return (BOOL)Default();
}

LRESULT CImageButton::OnSetFontMsg(WPARAM wParam, LPARAM lParam)
{
    // The font stays the sender's and has to live as long as the button draws with it. NULL brings
    // back the stock font of GetDrawFont.
    m_hFont = (HFONT)wParam;
    if (LOWORD(lParam))
        RedrawNow();
    return 0;
}

LRESULT CImageButton::OnGetFontMsg(WPARAM, LPARAM)
{
    return (LRESULT)m_hFont;
}

void CImageButton::OnSize(UINT, int, int)
{
    Default();
    // Only notes the need; PaintFace compares the widths at the next paint.
    if (m_bAutoTooltip)
        m_bCheckTooltip = TRUE;
}

BOOL CImageButton::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP) {
        if (m_ToolTip.GetSafeHwnd() != NULL)
            m_ToolTip.RelayEvent(pMsg);
    }
    // An owner-drawn button cannot be the dialog's default button, so Enter would reach another
    // one. Here it counts as a click on the focused button, and TRUE keeps the dialog from seeing
    // it.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_hWnd) {
        CWnd* pParent = GetParent();
        if (pParent != NULL)
            pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), (LPARAM)m_hWnd);
        return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}
