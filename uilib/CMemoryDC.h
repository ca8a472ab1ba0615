// An off-screen device context over a target DC: everything drawn into it
// lands in a bitmap of the target's clip box, in the target's coordinates, and
// is copied to the target in one BitBlt when the object goes out of scope, so
// that painting does not flicker. A printer DC is drawn on directly.
#pragma once
#include <afxwin.h>

class CMemoryDC : public CDC
{
public:
    explicit CMemoryDC(CDC* pTarget);
    ~CMemoryDC() override;
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    CMemoryDC* operator->() { return this; }
    operator CMemoryDC*() { return this; }

    // The target's clip box: the area this context covers.
    const CRect& GetDrawRect() const { return m_rect; }
    BOOL IsOffScreen() const { return m_bOffScreen; }

private:
    CDC* m_pTarget;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap;
    CRect m_rect;
    BOOL m_bOffScreen;
};
