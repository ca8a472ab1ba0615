// Gradient fills in strips, shared by the caption panels and the side bar.
#pragma once
#include <afxwin.h>

// Fills the rectangle from the start colour at its left (or top) edge to the
// end colour at its right (or bottom) edge, in at most about 128 strips.
void DrawGradientRect(CDC* pDC, const RECT* pRect, COLORREF start, COLORREF end, BOOL horizontal);

// Fills the rectangle with PatBlt through a temporary solid brush; the DC
// keeps its own brush.
void FillSolidStrip(CDC* pDC, int x, int y, int width, int height, COLORREF colour);
