// A LOGFONT and the font made from it; setting new fields remakes the font.
#pragma once
#include <windows.h>
#include <afx.h>
#include <commctrl.h>  // afxgdi.h uses its types
#include <afxgdi.h>

class CFontHolder
{
public:
    CFontHolder();  // Arial, height 11, normal weight
    virtual ~CFontHolder();
    CFontHolder(const CFontHolder&) = delete;
    CFontHolder& operator=(const CFontHolder&) = delete;

    // The other LOGFONT fields stay as they are.
    void SetFont(int height, int weight, BYTE italic, BYTE underline, CString face);
    CFont* GetFont() { return &m_font; }
    operator HFONT() const { return (HFONT)m_font; }

    LOGFONTA m_lf;
    CFont m_font;
};
