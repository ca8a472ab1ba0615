/*
 * Turns a list of colours into runs of one colour each and fills a strip of the target rectangle
 * for each run. PaintGradient asks BuildSteps for the runs, which handles the rotation and leaves
 * the colours to BuildMultiColorSteps, which in turn has BuildTwoColorSteps blend one pair at a
 * time. All of them work in pixels along the gradient; StepRect alone knows the direction.
 * GetPalette uses the same path to derive its entries, and SetGradientColors discards the palette
 * so that it is rebuilt from the new colours.
 */
#include "CGradient.h"

#include <stdarg.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

BOOL IsPaletteDisplay(CDC* pDC)
{
    return (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
}

// The rectangle of the gradient pixels [nStart, nEnd) along the orientation.
CRect StepRect(const CRect& rc, int nOrientation, int nStart, int nEnd)
{
    switch (nOrientation) {
    // The reversed directions measure from the far edge: in a rectangle from 0 to 100, pixels 10
    // to 30 become 70 to 90.
    case 1:
        return CRect(rc.right - nEnd, rc.top, rc.right - nStart, rc.bottom);
    case 2:
        return CRect(rc.left, rc.top + nStart, rc.right, rc.top + nEnd);
    case 3:
        return CRect(rc.left, rc.bottom - nEnd, rc.right, rc.bottom - nStart);
    default:
        return CRect(rc.left + nStart, rc.top, rc.left + nEnd, rc.bottom);
    }
}

// Dropping empty and negative widths lets callers pass clipped differences unchecked: a run
// outside the range simply vanishes.
void Append(CGradient::CStepArray& steps, COLORREF clr, int nWidth)
{
    if (nWidth > 0)
        steps.push_back(CGradient::CStep{clr, nWidth});
}

}  // namespace

CGradient::CGradient() : m_bUsePalette(FALSE), m_nOrientation(0), m_fScale(1.0f)
{
}

CGradient::~CGradient()
{
}

void CGradient::SetGradientColorsEx(int nCount, ...)
{
    std::vector<COLORREF> colors;
    va_list args;
    va_start(args, nCount);
    for (int i = 0; i < nCount; ++i)
        colors.push_back(va_arg(args, COLORREF));
    va_end(args);
    SetGradientColors(colors.data(), (int)colors.size());
}

void CGradient::SetGradientColors(const COLORREF* pColors, int nCount)
{
    m_Colors.assign(pColors, pColors + std::max(nCount, 0));
    // One stop per pair of colours: three colours give two stops of 50. A single colour has none.
    m_Stops.assign(nCount > 1 ? nCount - 1 : 0, nCount > 1 ? 100.0 / (nCount - 1) : 0.0);
    m_Palette.DeleteObject();
}

CPalette* CGradient::GetPalette()
{
    if (m_Palette.m_hObject == NULL && !m_Colors.empty()) {
        CStepArray steps;
        // Over 236 pixels each run is at least one pixel wide, so there can be at most 236
        // entries.
        BuildSteps(steps, kMaxPaletteColors, 0, kMaxPaletteColors, 0, kMaxPaletteColors);
        std::vector<BYTE> buffer(sizeof(LOGPALETTE) + steps.size() * sizeof(PALETTEENTRY));
        LOGPALETTE* pLog = reinterpret_cast<LOGPALETTE*>(buffer.data());
        pLog->palVersion = 0x300;
        pLog->palNumEntries = (WORD)steps.size();
        for (size_t i = 0; i < steps.size(); ++i) {
            PALETTEENTRY& e = pLog->palPalEntry[i];
            e.peRed = GetRValue(steps[i].clr);
            e.peGreen = GetGValue(steps[i].clr);
            e.peBlue = GetBValue(steps[i].clr);
            e.peFlags = 0;
        }
        m_Palette.CreatePalette(pLog);
    }
    return m_Palette.m_hObject != NULL ? &m_Palette : NULL;
}

void CGradient::PaintGradient(CDC* pDC, const CRect& rc, int nFrom, int nTo, int nOffset)
{
    if (m_Colors.empty() || nTo <= nFrom)
        return;
    const BOOL bPalette = IsPaletteDisplay(pDC);
    if (!bPalette && pDC->GetDeviceCaps(BITSPIXEL) * pDC->GetDeviceCaps(PLANES) < 8) {
        pDC->FillSolidRect(StepRect(rc, m_nOrientation, nFrom, nTo), m_Colors[0]);
        return;
    }
    const int nExtent = (m_nOrientation >= 2) ? rc.Height() : rc.Width();
    // A scale of 2 on 200 pixels gives a gradient of 400, of which the range shows a part.
    const int nLength = (int)(nExtent * m_fScale);
    CStepArray steps;
    BuildSteps(steps, nLength, nFrom, nTo, nOffset, bPalette ? (int)kMaxPaletteColors : INT_MAX);

    CPalette* pOldPalette = NULL;
    const BOOL bSelectPalette = bPalette && m_bUsePalette && GetPalette() != NULL;
    if (bSelectPalette) {
        pOldPalette = pDC->SelectPalette(&m_Palette, FALSE);
        pDC->RealizePalette();
    }
    int nPos = nFrom;
    for (const CStep& step : steps) {
        const CRect rcStep = StepRect(rc, m_nOrientation, nPos, nPos + step.nWidth);
        if (bPalette) {
            // PALETTERGB picks the nearest entry of the selected palette; without one the plain
            // colour is left to GDI.
            HBRUSH hBrush = ::CreateSolidBrush(bSelectPalette ? PALETTERGB(GetRValue(step.clr), GetGValue(step.clr),
                                                                            GetBValue(step.clr))
                                                              : step.clr);
            ::FillRect(pDC->m_hDC, rcStep, hBrush);
            ::DeleteObject(hBrush);
        } else {
            pDC->FillSolidRect(rcStep, step.clr);
        }
        nPos += step.nWidth;
    }
    if (pOldPalette != NULL)
        pDC->SelectPalette(pOldPalette, FALSE);
}

void CGradient::BuildSteps(CStepArray& steps, int nLength, int nFrom, int nTo, int nOffset, int nMaxColors)
{
    if (nLength > 0) {
        // The remainder keeps the sign of the offset: -130 over 100 gives -30, then 70.
        nOffset %= nLength;
        if (nOffset < 0)
            nOffset += nLength;
    }
    if (nOffset == 0 || m_Colors.size() < 2) {
        BuildMultiColorSteps(steps, nLength, nFrom, nTo, nMaxColors);
        return;
    }
    // The whole gradient, started at the offset and wrapped around, cut to the range.
    CStepArray whole;
    BuildMultiColorSteps(whole, nLength, 0, nLength, nMaxColors);
    // With length 100 and offset 30 this first takes pixels 30 to 100, then 0 to 30; a run across
    // the offset is split between the two loops.
    CStepArray rotated;
    int nPos = 0;
    for (const CStep& step : whole) {
        const int nStart = nPos, nEnd = nPos + step.nWidth;
        nPos = nEnd;
        if (nEnd <= nOffset)
            continue;
        Append(rotated, step.clr, nEnd - std::max(nStart, nOffset));
    }
    nPos = 0;
    for (const CStep& step : whole) {
        if (nPos >= nOffset)
            break;
        Append(rotated, step.clr, std::min(nPos + step.nWidth, nOffset) - nPos);
        nPos += step.nWidth;
    }
    nPos = 0;
    for (const CStep& step : rotated) {
        const int nStart = std::max(nPos, nFrom), nEnd = std::min(nPos + step.nWidth, nTo);
        Append(steps, step.clr, nEnd - nStart);
        nPos += step.nWidth;
        if (nPos >= nTo)
            break;
    }
}

void CGradient::BuildMultiColorSteps(CStepArray& steps, int nLength, int nFrom, int nTo, int nMaxColors)
{
    const int n = (int)m_Colors.size();
    if (n == 0)
        return;
    if (n == 1) {
        Append(steps, m_Colors[0], nTo - nFrom);
        return;
    }
    const int nPerSegment = nMaxColors / (n - 1);
    double fSum = 0;
    int nStart = 0;
    for (int k = 0; k < n - 1 && nStart < nTo; ++k) {
        fSum += k < (int)m_Stops.size() ? m_Stops[k] : 0.0;
        // The last segment ends at the full length whatever the stops add up to, so rounding
        // leaves no gap.
        const int nEnd = (k == n - 2) ? nLength : (int)(nLength * fSum * 0.01);
        if (nEnd > nFrom && nEnd > nStart) {
            CStepArray part;
            BuildTwoColorSteps(part, m_Colors[k], m_Colors[k + 1], nEnd - nStart, std::max(nFrom - nStart, 0),
                               std::min(nTo, nEnd) - nStart, nPerSegment);
            steps.insert(steps.end(), part.begin(), part.end());
        }
        // Never moves back, even for a negative stop.
        nStart = std::max(nStart, nEnd);
    }
}

void CGradient::BuildTwoColorSteps(CStepArray& steps, COLORREF clrFrom, COLORREF clrTo, int nLength, int nFrom,
                                   int nTo, int nMaxSteps)
{
    const int r0 = GetRValue(clrFrom), g0 = GetGValue(clrFrom), b0 = GetBValue(clrFrom);
    const int dr = GetRValue(clrTo) - r0, dg = GetGValue(clrTo) - g0, db = GetBValue(clrTo) - b0;
    // The largest channel difference is the number of distinct colours worth painting; more steps
    // than pixels would be empty. Equal colours give 0, raised to 1 to keep the divisions valid.
    int m = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    m = std::min(m, nMaxSteps);
    m = std::min(m, nLength);
    m = std::max(m, 1);
    for (int i = 0; i < m; ++i) {
        // Spreads the remainder: 10 pixels in 3 steps end at 3, 6 and 10. The wider type keeps the
        // product from overflowing.
        const int nStart = (int)((long long)nLength * i / m);
        const int nEnd = (i == m - 1) ? nLength : (int)((long long)nLength * (i + 1) / m);
        // The end colour is left to the next segment: 0 to 255 in 5 steps stops at 204.
        const COLORREF clr = RGB(r0 + i * dr / m, g0 + i * dg / m, b0 + i * db / m);
        Append(steps, clr, std::min(nEnd, nTo) - std::max(nStart, nFrom));
        if (nEnd >= nTo)
            break;
    }
}
