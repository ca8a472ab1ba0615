/*
 * Lays out and paints a caption: an outer frame, a band at its top and a title in the band.
 * SetRect derives the band and title rectangles from the outer one, and the drawing methods only
 * read them, so placement comes before drawing. Draw stores the device context in m_pDC, which the
 * other drawing methods use, and then calls the virtual DrawBody.
 */
#include "CCaptionPanel.h"

#include "CBrushSelector.h"
#include "CPenSelector.h"

CCaptionPanel::CCaptionPanel()
    : m_pDC(NULL), m_clrFrame(::GetSysColor(COLOR_BTNFACE)), m_clrBand(0), m_clrText(0), m_clrBackground(0),
      m_rcOuter(0, 0, 0, 0), m_rcBand(0, 0, 0, 0), m_rcTitle(0, 0, 0, 0), m_nBandHeight(20), m_nBorderWidth(1),
      m_bTitleRectFixed(FALSE), m_bFrameKeepsBrush(FALSE)
{
    m_TitleFont.SetFont(14, FW_BOLD, FALSE, FALSE, "Arial");
}

CCaptionPanel::~CCaptionPanel()
{
}

void CCaptionPanel::SetRect(int left, int top, int right, int bottom, BOOL bandFromHeight)
{
    // With the defaults and no help button, SetRect(0, 0, 200, 100, FALSE) gives the band (1, 1,
    // 199, 20) and the title (7, 4, 197, 20).
    m_rcOuter.SetRect(left, top, right, bottom);
    if (bandFromHeight)
        m_nBandHeight = bottom - top;
    // The band gives up 20 pixels only if the help button already has its window, so attach the
    // button before calling this.
    int bandRight = HasHelpButton() ? right - kHelpButtonSize : right;
    m_rcBand.SetRect(left + m_nBorderWidth, top + m_nBorderWidth, bandRight - m_nBorderWidth, top + m_nBandHeight);
    if (!m_bTitleRectFixed)
        m_rcTitle.SetRect(m_rcBand.left + 6, m_rcBand.top + 3, m_rcBand.right - 2, m_rcBand.bottom);
}

void CCaptionPanel::SetRectFromDlgItem(UINT controlId, CWnd* pParent, BOOL bandFromHeight, BOOL setTitleRect,
                                       int titleOffset)
{
    CWnd* pControl = pParent != NULL ? pParent->GetDlgItem((int)controlId) : NULL;
    if (pControl == NULL)
        return;
    CRect rc;
    pControl->GetWindowRect(&rc);
    // GetWindowRect answers in screen coordinates, while the panel is drawn in the parent's client
    // area.
    pParent->ScreenToClient(&rc);
    SetRect(rc.left, rc.top, rc.right, rc.bottom, bandFromHeight);
    // This goes through SetTitleRect, so later SetRect calls no longer move the title.
    if (setTitleRect)
        SetTitleRect(m_rcBand.left + 6, m_rcBand.top + titleOffset, m_rcBand.right, m_rcBand.bottom);
}

void CCaptionPanel::SetTitleRect(int left, int top, int right, int bottom)
{
    m_rcTitle.SetRect(left, top, right, bottom);
    m_bTitleRectFixed = TRUE;
}

void CCaptionPanel::SetColors(COLORREF text, COLORREF frame, COLORREF band, COLORREF background)
{
    m_clrText = text;
    m_clrFrame = frame;
    m_clrBand = band;
    m_clrBackground = background;
}

void CCaptionPanel::SetTitleFont(int height, int weight, BOOL italic, BOOL underline, CString face)
{
    m_TitleFont.SetFont(height, weight, (BYTE)italic, (BYTE)underline, face);
}

void CCaptionPanel::LoadTitle(UINT stringId)
{
    m_strTitle.LoadString(stringId);
}

void CCaptionPanel::PlaceHelpButton()
{
    // The button goes where the band ends, so call this after SetRect.
    if (HasHelpButton())
        m_btnHelp.SetWindowPos(NULL, m_rcBand.right, m_rcBand.top, kHelpButtonSize, kHelpButtonSize,
                               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCaptionPanel::Draw(CDC* pDC)
{
    m_pDC = pDC;
    DrawBody();
}

void CCaptionPanel::DrawBody()
{
    DrawFrame();
    m_pDC->FillSolidRect(&m_rcBand, m_clrBand);
    DrawTitle();
}

void CCaptionPanel::DrawFrame()
{
    const int lineY = m_rcBand.bottom + m_nBorderWidth;
    CPenSelector pen(m_pDC);
    CBrushSelector brush(m_pDC);
    // The default border width of 1 asks for a pen of width 0, which GDI draws one pixel wide.
    pen.SetPen(m_clrFrame, PS_SOLID, m_nBorderWidth - 1);
    if (!m_bFrameKeepsBrush)
        brush.SetBrush(m_clrBackground);
    // Rectangle also fills the inside with the current brush, so the frame has to be painted
    // before the band and the title.
    m_pDC->Rectangle(&m_rcOuter);
    m_pDC->MoveTo(m_rcBand.left, lineY);
    m_pDC->LineTo(m_rcOuter.right, lineY);
    if (HasHelpButton()) {
        m_pDC->MoveTo(m_rcBand.right - m_nBorderWidth, m_rcBand.top);
        m_pDC->LineTo(m_rcBand.right - m_nBorderWidth, lineY);
    }
}

void CCaptionPanel::DrawFlatBand(const RECT& rc)
{
    CPenSelector pen(m_pDC);
    CBrushSelector brush(m_pDC);
    pen.SetPen(::GetSysColor(COLOR_BTNHIGHLIGHT), PS_SOLID, m_nBorderWidth - 1);
    brush.SetBrush(m_clrBand);
    m_pDC->Rectangle(&rc);
}

void CCaptionPanel::DrawTitle()
{
    CFont* pOldFont = m_pDC->SelectObject(m_TitleFont.GetFont());
    m_pDC->SetBkMode(TRANSPARENT);
    m_pDC->SetTextColor(m_clrText);
    m_pDC->DrawText(m_strTitle, &m_rcTitle, DT_VCENTER);
    // The title font must not stay selected in a device context that belongs to the caller.
    m_pDC->SelectObject(pOldFont);
}
