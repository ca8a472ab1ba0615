/*
 * The constructor either sets up a bitmap or borrows the target's handles, and m_bOffScreen tells
 * the destructor which of the two to undo. The target must outlive this object.
 */
#include "CMemoryDC.h"

CMemoryDC::CMemoryDC(CDC* pTarget)
    : m_pTarget(pTarget), m_hOldBitmap(NULL), m_bOffScreen(!pTarget->IsPrinting())
{
    pTarget->GetClipBox(&m_rect);
    if (m_bOffScreen && CreateCompatibleDC(pTarget) &&
        m_bitmap.CreateCompatibleBitmap(pTarget, m_rect.Width(), m_rect.Height())) {
        m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
        // Maps the clip box's corner to the bitmap's first pixel: with a box at (50, 20), drawing
        // at (50, 20) lands on pixel (0, 0).
        SetWindowOrg(m_rect.left, m_rect.top);
        return;
    }
    // Printing, or no memory for the bitmap: draw on the target itself.
    if (m_hDC != NULL)
        DeleteDC();
    m_bOffScreen = FALSE;
    m_bPrinting = pTarget->m_bPrinting;
    m_hDC = pTarget->m_hDC;
    m_hAttribDC = pTarget->m_hAttribDC;
}

CMemoryDC::~CMemoryDC()
{
    if (m_bOffScreen) {
        m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                          SRCCOPY);
        ::SelectObject(m_hDC, m_hOldBitmap);
    } else {
        // Borrowed handles: the target keeps them.
        m_hDC = NULL;
        m_hAttribDC = NULL;
    }
}
