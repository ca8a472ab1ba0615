/*
 * Stacks child windows in a column and folds them by changing each panel's currentHeight. A click
 * on a header calls ExpandPanel, which sets the target state and an end time; OnTimer then steps
 * the heights, RepositionPanels moves the child windows and OnPaint draws the captions between
 * them. GetPanelRect is the one source of layout, shared by hit testing, placement, painting and
 * the scroll range. Header heights are measured only after a first WM_SIZE. Caption bands are
 * cached bitmaps, to be dropped whenever size or colours change.
 */
#include "CCollapsiblePanelWnd.h"

#include <string.h>

#include "CGlobals.h"
#include "CMemoryDC.h"
#include "CPenSelector.h"
#include "DrawGradientRect.h"

BEGIN_MESSAGE_MAP(CCollapsiblePanelWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_SETFONT, &CCollapsiblePanelWnd::OnSetFont)
    ON_MESSAGE(WM_GETFONT, &CCollapsiblePanelWnd::OnGetFont)
END_MESSAGE_MAP()

namespace {

// Indexed by the App constants, so the order must match that enum. The last value is the corner
// size for CreateRoundRectRgn, not a colour.
const DWORD kDefaultAppearance[CCollapsiblePanelWnd::AppCount] = {
    0xD3C7C3, 0x800000, 0x787878, 0xFFFFFF, 0xFFFFFF, 0xE0D7D6,
    0xF5F5F5, 0xB8B8B8, 0xF5782D, 0x808080, 0, 10,
};
const int kMinHeaderHeight = 22;
const int kIconSize = 16;

}  // namespace

CCollapsiblePanelWnd::CCollapsiblePanelWnd()
    : m_nAnimationTime(200),
      m_nSelected(-1),
      m_hCaptionFont(NULL),
      m_hFont(NULL),
      m_nStyle(0),
      m_hExpandedIcon(NULL),
      m_hCollapsedIcon(NULL),
      m_bIconsOwned(FALSE),
      m_nHorzMargin(10),
      m_nVertMargin(12),
      m_nGap(10),
      m_nCaptionHeight(12),
      m_nHeaderHeight(12),
      m_nClientWidth(0),
      m_nClientHeight(0)
{
    memcpy(m_appearance, kDefaultAppearance, sizeof(m_appearance));
}

CCollapsiblePanelWnd::~CCollapsiblePanelWnd()
{
    // Frees the panels still listed when no WM_DESTROY has cleared them. Captions come from
    // _strdup and need free; the records need delete.
    for (Panel* p : m_panels) {
        if (p->hCaptionBitmap != NULL)
            ::DeleteObject(p->hCaptionBitmap);
        free(p->caption);
        delete p;
    }
    m_panels.clear();
    if (m_hCaptionFont != NULL)
        ::DeleteObject(m_hCaptionFont);
}

int CCollapsiblePanelWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (Default() == -1)
        return -1;
    (void)lpCreateStruct;
    m_nSelected = -1;
    m_nStyle = 0;
    m_nClientWidth = m_nClientHeight = 0;
    // Read before the old caption font is deleted below, because on a second creation WM_GETFONT
    // can return that very font.
    HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
    if (hFont == NULL)
        hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    LOGFONTA lf;
    ::GetObjectA(hFont, sizeof(lf), &lf);
    lf.lfWeight += 700;
    if (m_hCaptionFont != NULL)
        ::DeleteObject(m_hCaptionFont);
    m_hCaptionFont = ::CreateFontIndirectA(&lf);
    SendMessage(WM_SETFONT, (WPARAM)m_hCaptionFont, TRUE);
    m_nHorzMargin = 10;
    m_nVertMargin = 12;
    m_nCaptionHeight = m_nHeaderHeight = 12;
    m_nGap = 10;
    m_nAnimationTime = 200;
    memcpy(m_appearance, kDefaultAppearance, sizeof(m_appearance));
    return 0;
}

void CCollapsiblePanelWnd::OnDestroy()
{
    CWnd::OnDestroy();
    RemoveAllPanels();
    if (m_bIconsOwned) {
        if (m_hExpandedIcon != NULL)
            ::DestroyIcon(m_hExpandedIcon);
        if (m_hCollapsedIcon != NULL)
            ::DestroyIcon(m_hCollapsedIcon);
        m_hExpandedIcon = m_hCollapsedIcon = NULL;
        m_bIconsOwned = FALSE;
    }
}

int CCollapsiblePanelWnd::SetStyle(int style)
{
    const int previous = m_nStyle;
    m_nStyle = style;
    if (m_hWnd != NULL) {
        if (style & StyleNoScrollBar)
            ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
        Invalidate();
    }
    return previous;
}

// Appends an unfolded panel and returns its index. The height the window has now becomes the
// height it later unfolds to, so size it first. The window is not placed here but by the next
// RepositionPanels.
int CCollapsiblePanelWnd::AddPanel(HWND hPanel, LPCSTR caption, int image, COLORREF textColour)
{
    char* copy = _strdup(caption != NULL ? caption : "");
    if (copy == NULL)
        return -1;
    if (m_hWnd != NULL)
        ::SetParent(hPanel, m_hWnd);
    RECT rc = {0, 0, 0, 0};
    ::GetWindowRect(hPanel, &rc);
    Panel* p = new Panel;
    p->hWnd = hPanel;
    p->image = image;
    p->expanded = 1;
    p->caption = copy;
    p->textColour = textColour;
    // -1 makes DrawCaption fall back to the caption colours shared by the whole window.
    p->captionTop = p->captionBottom = (COLORREF)-1;
    p->hCaptionBitmap = NULL;
    p->width = rc.right - rc.left;
    p->fullHeight = rc.bottom - rc.top;
    p->animationEnd = 0;
    p->currentHeight = p->fullHeight;
    m_panels.push_back(p);
    if (m_hWnd != NULL)
        ::RedrawWindow(hPanel, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    ::ShowWindow(hPanel, SW_SHOWNOACTIVATE);
    return static_cast<int>(m_panels.size()) - 1;
}

void CCollapsiblePanelWnd::RemoveAllPanels()
{
    for (Panel* p : m_panels) {
        if (p->hCaptionBitmap != NULL)
            ::DeleteObject(p->hCaptionBitmap);
        free(p->caption);
        delete p;
    }
    m_panels.clear();
    // The selection index and the timer both refer to the records just freed, so they are reset as
    // well.
    m_nSelected = -1;
    if (m_hWnd != NULL) {
        KillTimer(AnimationTimer);
        Invalidate();
    }
}

BOOL CCollapsiblePanelWnd::IsPanelExpanded(int index) const
{
    if (index < 0 || index >= GetPanelCount())
        return FALSE;
    return m_panels[index]->expanded != 0;
}

HWND CCollapsiblePanelWnd::GetPanelWindow(int index) const
{
    if (index < 0 || index >= GetPanelCount())
        return NULL;
    return m_panels[index]->hWnd;
}

// Starts a fold. A panel already in the wanted state, or already heading for it, gives TRUE
// without any notification.
BOOL CCollapsiblePanelWnd::ExpandPanel(int index, BOOL expand, BOOL animate)
{
    if (index < 0 || index >= GetPanelCount())
        return FALSE;
    Panel* p = m_panels[index];
    if ((p->expanded != 0) == (expand != FALSE))
        return TRUE;
    // Sent before the flag changes, so a parent calling IsPanelExpanded from its handler still
    // sees the old state.
    Notify(NotifyFoldStarted);
    p->expanded = expand ? 1 : 0;
    // Without animation the end time is now, so the WM_TIMER sent below finds it reached and sets
    // the final height at once.
    p->animationEnd = ::GetTickCount() + (animate ? static_cast<DWORD>(m_nAnimationTime) : 0);
    // 0 means "not animating": a tick count that wraps to 0 ends one later.
    if (p->animationEnd == 0)
        p->animationEnd = 1;
    ::ShowWindow(p->hWnd, SW_SHOWNOACTIVATE);
    if (m_hWnd != NULL) {
        // One timer serves all panels. The message sent directly takes the first step without
        // waiting for a tick.
        SetTimer(AnimationTimer, AnimationTick, NULL);
        SendMessage(WM_TIMER, AnimationTimer);
    }
    return TRUE;
}

// Moves every animating panel one step. With a fold time of 200 ms and a tick of 50, a 200-pixel
// panel ideally folds through 100, 50, 25 and 12 to 0, and unfolds through 100, 150, 175 and 188
// to 200. Late ticks mean fewer steps.
void CCollapsiblePanelWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != AnimationTimer)
        return;
    const DWORD now = ::GetTickCount();
    BOOL stillAnimating = FALSE;
    for (Panel* p : m_panels) {
        if (p->animationEnd == 0)
            continue;
        // The signed difference survives the wrap of the tick count: with an end of 0x64 and now
        // at 0xFFFFFF9C it is 200, still ahead.
        if (static_cast<LONG>(p->animationEnd - now) > 0) {
            if (p->expanded)
                p->currentHeight = p->fullHeight - (p->fullHeight - p->currentHeight) / 2;
            else
                p->currentHeight = p->currentHeight / 2;
            stillAnimating = TRUE;
        } else {
            p->animationEnd = 0;
            // Sets the exact target however far the halving got. A folding window is hidden only
            // now, so it stays visible while it shrinks.
            p->currentHeight = p->expanded ? p->fullHeight : 0;
            ::ShowWindow(p->hWnd, p->expanded ? SW_SHOWNOACTIVATE : SW_HIDE);
            Notify(NotifyFoldEnded);
        }
    }
    RepositionPanels();
    if (!stillAnimating) {
        UpdateScrollBar();
        KillTimer(AnimationTimer);
    }
}

void CCollapsiblePanelWnd::Notify(int code)
{
    CWnd* pParent = GetParent();
    if (m_hWnd != NULL && pParent != NULL)
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), (LPARAM)m_hWnd);
}

// Falls back to the application's resources when the named module is not loaded. LoadImage without
// LR_SHARED gives icons that must be destroyed, hence m_bIconsOwned.
void CCollapsiblePanelWnd::LoadIcons(UINT collapsedIconId, UINT expandedIconId)
{
    HMODULE hModule = ::GetModuleHandleA(theGlobals.m_strResourceModule);
    if (hModule == NULL)
        hModule = AfxGetResourceHandle();
    if (m_bIconsOwned) {
        if (m_hExpandedIcon != NULL)
            ::DestroyIcon(m_hExpandedIcon);
        if (m_hCollapsedIcon != NULL)
            ::DestroyIcon(m_hCollapsedIcon);
    }
    m_hCollapsedIcon = (HICON)::LoadImageA(hModule, MAKEINTRESOURCEA(collapsedIconId), IMAGE_ICON, kIconSize,
                                           kIconSize, 0);
    m_hExpandedIcon = (HICON)::LoadImageA(hModule, MAKEINTRESOURCEA(expandedIconId), IMAGE_ICON, kIconSize,
                                          kIconSize, 0);
    m_bIconsOwned = TRUE;
}

void CCollapsiblePanelWnd::SetMargins(int horizontal, int vertical)
{
    m_nHorzMargin = horizontal;
    m_nVertMargin = vertical;
    RecalcMetrics();
}

// Replaces all twelve values together, so a caller changing one must pass the others again.
// RecalcMetrics drops the cached bands, which would otherwise keep the old colours.
void CCollapsiblePanelWnd::SetColors(DWORD background, DWORD text, DWORD textDisabled, DWORD textHot,
                                     DWORD captionTop, DWORD captionBottom, DWORD disabledTop, DWORD disabledBottom,
                                     DWORD hotTop, DWORD hotBottom, DWORD frame, DWORD cornerRadius)
{
    const DWORD values[AppCount] = {background, text,           textDisabled, textHot, captionTop, captionBottom,
                                    disabledTop, disabledBottom, hotTop,       hotBottom, frame,    cornerRadius};
    memcpy(m_appearance, values, sizeof(m_appearance));
    RecalcMetrics();
}

void CCollapsiblePanelWnd::FreeCaptionBitmaps()
{
    for (Panel* p : m_panels) {
        if (p->hCaptionBitmap != NULL) {
            ::DeleteObject(p->hCaptionBitmap);
            p->hCaptionBitmap = NULL;
        }
    }
}

// Does nothing until OnSize has stored a width; until then both heights keep their initial 12. A
// font 13 high gives 13 + 6 = 19, raised to 22; one 20 high gives 26.
void CCollapsiblePanelWnd::RecalcMetrics()
{
    if (m_hWnd == NULL || m_nClientWidth == 0)
        return;
    FreeCaptionBitmaps();
    CClientDC dc(this);
    HGDIOBJ hOld = ::SelectObject(dc.m_hDC, (HFONT)SendMessage(WM_GETFONT));
    TEXTMETRICA tm;
    ::GetTextMetricsA(dc.m_hDC, &tm);
    ::SelectObject(dc.m_hDC, hOld);
    m_nHeaderHeight = tm.tmHeight + 6;
    if (m_nHeaderHeight < kMinHeaderHeight)
        m_nHeaderHeight = kMinHeaderHeight;
    m_nCaptionHeight = m_nHeaderHeight;
    Invalidate();
}

// Adds up header, body and gap of the panels before index. With a header of 22, a vertical margin
// of 12, a gap of 10 and no scrolling, a first body 100 high runs from 34 to 134 and the second
// starts at 134 + 10 + 22 = 166, or at 66 when the first is folded.
CRect CCollapsiblePanelWnd::GetPanelRect(int index, BOOL withCaption)
{
    CRect rc(0, 0, 0, 0);
    if (index < 0 || index >= GetPanelCount() || m_hWnd == NULL)
        return rc;
    CRect client;
    GetClientRect(&client);
    const int scroll = (m_nStyle & StyleNoScrollBar) ? 0 : ::GetScrollPos(m_hWnd, SB_VERT);
    client.OffsetRect(0, -scroll);
    client.DeflateRect(m_nHorzMargin, m_nVertMargin);
    int y = client.top;
    for (int i = 0;; i++) {
        y += m_nHeaderHeight;
        if (i == index)
            break;
        y += m_panels[i]->currentHeight + m_nGap;
    }
    const int bottom = y + m_panels[index]->currentHeight;
    if (withCaption)
        return CRect(client.left, y - m_nCaptionHeight, client.right, bottom);
    return CRect(client.left, y, client.right, bottom);
}

// Invalidate is needed besides moving the child windows, because the captions move with them and
// are painted by this window.
void CCollapsiblePanelWnd::RepositionPanels()
{
    if (m_hWnd == NULL)
        return;
    for (int i = 0; i < GetPanelCount(); i++) {
        CRect body = GetPanelRect(i, FALSE);
        ::SetWindowPos(m_panels[i]->hWnd, NULL, body.left, body.top, body.Width(), body.Height(),
                       SWP_NOACTIVATE | SWP_NOZORDER);
    }
    Invalidate();
}

void CCollapsiblePanelWnd::UpdateScrollBar()
{
    if (m_hWnd == NULL || (m_nStyle & StyleNoScrollBar))
        return;
    int range = 0;
    if (GetPanelCount() > 0)
        range = GetPanelRect(GetPanelCount() - 1, FALSE).bottom + m_nVertMargin;
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE, 0, range, 0, 0, 0};
    si.nPage = static_cast<UINT>(m_nClientHeight - ::GetScrollPos(m_hWnd, SB_VERT));
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CCollapsiblePanelWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A new width affects the cached bands and every panel; a new height only the scroll bar. The
    // width is stored first because RecalcMetrics returns early on 0.
    if (static_cast<WORD>(cx) != m_nClientWidth) {
        m_nClientWidth = static_cast<WORD>(cx);
        RecalcMetrics();
        RepositionPanels();
        UpdateScrollBar();
    }
    if (static_cast<WORD>(cy) != m_nClientHeight) {
        m_nClientHeight = static_cast<WORD>(cy);
        UpdateScrollBar();
    }
}

// A header is the strip directly above its body. The loop stops after a hit because ExpandPanel
// has already changed the layout.
void CCollapsiblePanelWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    for (int i = 0; i < GetPanelCount(); i++) {
        CRect body = GetPanelRect(i, FALSE);
        CRect header(body.left, body.top - m_nHeaderHeight, body.right, body.top);
        if (header.PtInRect(point)) {
            m_nSelected = i;
            ExpandPanel(i, !m_panels[i]->expanded, TRUE);
            break;
        }
    }
    CWnd::OnLButtonDown(nFlags, point);
}

// A window of its own class keeps its font itself.
LRESULT CCollapsiblePanelWnd::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    m_hFont = (HFONT)wParam;
    if (LOWORD(lParam) && m_hWnd != NULL)
        Invalidate();
    return 0;
}

LRESULT CCollapsiblePanelWnd::OnGetFont(WPARAM, LPARAM)
{
    return (LRESULT)m_hFont;
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CCollapsiblePanelWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// Builds the band's bitmap on first use or after FreeCaptionBitmaps, then copies it. Icon and text
// stay out of the cache because the icon changes with the fold state.
void CCollapsiblePanelWnd::DrawCaption(CDC* pDC, Panel& panel, const CRect& area)
{
    // The band ends where the panel's body begins.
    const int bodyTop = area.top + m_nCaptionHeight;
    CRect band(area.left, bodyTop - m_nHeaderHeight, area.right, bodyTop);
    if (panel.hCaptionBitmap == NULL) {
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        HBITMAP hBitmap = ::CreateCompatibleBitmap(pDC->m_hDC, band.Width(), band.Height());
        HGDIOBJ hOld = ::SelectObject(mem.m_hDC, hBitmap);
        CRect local(0, 0, band.Width(), band.Height());
        // Fills the whole bitmap before the clip region is set, so the corners outside the rounded
        // shape match the window background.
        mem.FillSolidRect(&local, m_appearance[AppBackground]);
        const int radius = static_cast<int>(m_appearance[AppCornerRadius]);
        HRGN hRegion = ::CreateRoundRectRgn(0, 0, local.right, local.bottom, radius, radius);
        ::SelectClipRgn(mem.m_hDC, hRegion);
        const COLORREF top = panel.captionTop != (COLORREF)-1 ? panel.captionTop : m_appearance[AppCaptionTop];
        const COLORREF bottom =
            panel.captionBottom != (COLORREF)-1 ? panel.captionBottom : m_appearance[AppCaptionBottom];
        DrawGradientRect(&mem, &local, top, bottom, FALSE);
        ::SelectClipRgn(mem.m_hDC, NULL);
        ::DeleteObject(hRegion);
        ::SelectObject(mem.m_hDC, hOld);
        // Stored once it is selected out of the first DC, since a bitmap can be selected into only
        // one memory DC at a time.
        panel.hCaptionBitmap = hBitmap;
    }
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    HGDIOBJ hOld = ::SelectObject(mem.m_hDC, panel.hCaptionBitmap);
    pDC->BitBlt(band.left, band.top, band.Width(), band.Height(), &mem, 0, 0, SRCCOPY);
    ::SelectObject(mem.m_hDC, hOld);

    CRect text(band.left + 10, band.top, band.right - 4, band.bottom);
    HICON hIcon = panel.expanded ? m_hExpandedIcon : m_hCollapsedIcon;
    if (hIcon != NULL)
        ::DrawIconEx(pDC->m_hDC, band.right - 24, band.top + 3, hIcon, kIconSize, kIconSize, 0, NULL, DI_NORMAL);
    // With the 4 already taken off, the text ends at band.right - 30, 6 pixels left of the icon.
    text.right -= 26;
    pDC->SetTextColor(panel.textColour != (COLORREF)-1 ? panel.textColour : m_appearance[AppText]);
    pDC->DrawText(panel.caption, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void CCollapsiblePanelWnd::OnPaint()
{
    CPaintDC paint(this);
    CMemoryDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_appearance[AppBackground]);
    {
        CPenSelector pen(&dc);
        pen.SetPen(0xFCF9F6, PS_SOLID, 2);
        dc.MoveTo(client.right - 3, client.top);
        dc.LineTo(client.right - 3, client.bottom);
        pen.SetPen(0xDFC7B9, PS_SOLID, 1);
        dc.MoveTo(client.right - 2, client.top);
        dc.LineTo(client.right - 2, client.bottom);
        pen.SetPen(0xE1E1E1, PS_SOLID, 1);
        dc.MoveTo(client.right - 1, client.top);
        dc.LineTo(client.right - 1, client.bottom);
    }
    CFont* pOldFont = dc.SelectObject(m_textFont.GetFont());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < GetPanelCount(); i++) {
        CRect area = GetPanelRect(i, TRUE);
        CRect visible;
        if (visible.IntersectRect(&area, &client))
            DrawCaption(&dc, *m_panels[i], area);
    }
    dc.SetBkMode(oldMode);
    dc.SelectObject(pOldFont);
}
