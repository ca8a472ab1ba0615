// A 32-bit bitmap in a memory DC for tests that paint and read pixels back
// through GDI.
#pragma once
#include <windows.h>

// Owns a memory DC with a 32-bit bitmap selected into it from construction to destruction, so a
// test can paint through dc() and then ask about the result. Pixel reads one point, and Count and
// Bounds scan with it, matching colours exactly. Copying is deleted because two copies would free
// the same GDI handles.
class Canvas
{
public:
    Canvas(int cx, int cy, COLORREF fill = RGB(255, 255, 255)) : m_cx(cx), m_cy(cy)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = cx;
        // A negative height makes the bitmap top-down, with row 0 at the top.
        bi.bmiHeader.biHeight = -cy;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* pBits = NULL;
        m_hDC = ::CreateCompatibleDC(NULL);
        m_hBmp = ::CreateDIBSection(m_hDC, &bi, DIB_RGB_COLORS, &pBits, NULL, 0);
        m_hOld = ::SelectObject(m_hDC, m_hBmp);
        Fill(fill);
    }
    ~Canvas()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBmp);
        ::DeleteDC(m_hDC);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_hDC; }
    int cx() const { return m_cx; }
    int cy() const { return m_cy; }
    void Fill(COLORREF clr)
    {
        HBRUSH hBrush = ::CreateSolidBrush(clr);
        RECT rc = {0, 0, m_cx, m_cy};
        ::FillRect(m_hDC, &rc, hBrush);
        ::DeleteObject(hBrush);
    }
    COLORREF Pixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    // Right and bottom are exclusive, as in GDI: {0, 0, 2, 2} looks at four pixels.
    int Count(COLORREF clr, RECT rc) const
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += Pixel(x, y) == clr;
        return n;
    }
    int Count(COLORREF clr) const { return Count(clr, RECT{0, 0, m_cx, m_cy}); }
    // The smallest rectangle holding every pixel of the colour; empty without one.
    RECT Bounds(COLORREF clr) const
    {
        // Starts inside out so that the first match sets all four sides; a lone match at (3, 4)
        // gives {3, 4, 4, 5}. Without a match right stays 0.
        RECT rc = {m_cx, m_cy, 0, 0};
        for (int y = 0; y < m_cy; ++y)
            for (int x = 0; x < m_cx; ++x)
                if (Pixel(x, y) == clr) {
                    rc.left = x < rc.left ? x : rc.left;
                    rc.top = y < rc.top ? y : rc.top;
                    rc.right = x + 1 > rc.right ? x + 1 : rc.right;
                    rc.bottom = y + 1 > rc.bottom ? y + 1 : rc.bottom;
                }
        if (rc.right == 0)
            ::SetRectEmpty(&rc);
        return rc;
    }

private:
    int m_cx, m_cy;
    HDC m_hDC;
    HBITMAP m_hBmp;
    HGDIOBJ m_hOld;
};
