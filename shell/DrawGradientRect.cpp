#include "DrawGradientRect.h"

#include "CBrushSelector.h"

namespace {

const int kMaxStrips = 128;

// end + (start - end) * part / whole per channel, truncated toward zero; the
// last vertical strip may pass the whole by less than a strip, so the
// channels are kept in range.
COLORREF Blend(COLORREF start, COLORREF end, int part, int whole)
{
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        int s = (int)((start >> (8 * i)) & 0xFF);
        int e = (int)((end >> (8 * i)) & 0xFF);
        int v = e + (s - e) * part / whole;
        channel[i] = v < 0 ? 0 : (v > 255 ? 255 : v);
    }
    return RGB(channel[0], channel[1], channel[2]);
}

}  // namespace

void FillSolidStrip(CDC* pDC, int x, int y, int width, int height, COLORREF colour)
{
    CBrushSelector brush(pDC);
    brush.SetBrush(colour);
    pDC->PatBlt(x, y, width, height, PATCOPY);
}

void DrawGradientRect(CDC* pDC, const RECT* pRect, COLORREF start, COLORREF end, BOOL horizontal)
{
    const int width = pRect->right - pRect->left;
    const int height = pRect->bottom - pRect->top;
    if (width <= 0 || height <= 0)
        return;
    if (horizontal) {
        const int step = width / kMaxStrips > 1 ? width / kMaxStrips : 1;
        COLORREF colour = start;
        int remaining = width;
        for (int r = step; remaining >= step; r += step) {
            colour = Blend(start, end, r, width);
            FillSolidStrip(pDC, pRect->left + remaining - step, pRect->top, step, height, colour);
            remaining -= step;
        }
        // Whatever is left at the left edge, a strip's width.
        FillSolidStrip(pDC, pRect->left, pRect->top, step, height, colour);
    } else {
        const int step = height / kMaxStrips > 1 ? height / kMaxStrips : 1;
        int remaining = height;
        for (int r = step; remaining > 0; r += step) {
            // The topmost strip stops at the rectangle's top.
            int top = pRect->top + remaining - step;
            int cy = top < pRect->top ? remaining : step;
            FillSolidStrip(pDC, pRect->left, top < pRect->top ? pRect->top : top, width, cy, Blend(start, end, r, height));
            remaining -= step;
        }
    }
}
