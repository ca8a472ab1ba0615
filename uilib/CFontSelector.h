// Selects fonts of its own making, sized in points for the DC; see
// CGdiSelector.
#pragma once
#include "CGdiSelector.h"

class CFontSelector : public CGdiSelector
{
public:
    explicit CFontSelector(CDC* pDC) : CGdiSelector(pDC), m_hFirstFont(NULL) {}
    ~CFontSelector() override { Restore(); }

    // An empty face leaves the choice to the font mapper; the escapement is
    // in degrees. Returns the DC's first font.
    CFont* SetFont(int points, LPCSTR face, BOOL bold = FALSE, BOOL italic = FALSE, BOOL underline = FALSE,
                   BOOL fixedPitch = FALSE, BOOL proofQuality = FALSE, int escapementDegrees = 0);
    void Restore() { RestoreFirst(m_hFirstFont, m_font); }

private:
    CFont m_font;
    HGDIOBJ m_hFirstFont;
};
