// Sets a DC's text colour for one drawing routine and puts the colour it
// found back when it goes out of scope, however often the colour changed.
#pragma once
#include <afxwin.h>

class CTextColorSelector
{
public:
    explicit CTextColorSelector(CDC* pDC) : m_pDC(pDC), m_clrFirst(CLR_INVALID) {}
    ~CTextColorSelector()
    {
        if (m_clrFirst != CLR_INVALID)
            m_pDC->SetTextColor(m_clrFirst);
    }
    CTextColorSelector(const CTextColorSelector&) = delete;
    CTextColorSelector& operator=(const CTextColorSelector&) = delete;

    void SetColor(COLORREF clr)
    {
        const COLORREF clrOld = m_pDC->SetTextColor(clr);
        if (m_clrFirst == CLR_INVALID)
            m_clrFirst = clrOld;
    }

private:
    CDC* m_pDC;
    COLORREF m_clrFirst;
};
