/*
 * Builds a font from a point size and style flags and selects it into the DC, after Restore has
 * taken out the font of an earlier call.
 */
#include "CFontSelector.h"

CFont* CFontSelector::SetFont(int points, LPCSTR face, BOOL bold, BOOL italic, BOOL underline, BOOL fixedPitch,
                              BOOL proofQuality, int escapementDegrees)
{
    // Empties m_font as well, which CreateFontIndirect needs before it can attach a new handle.
    Restore();
    // Points to device pixels, then to logical units of the DC's mapping.
    POINT pt[2] = {{0, 0}, {0, MulDiv(points, m_pDC->GetDeviceCaps(LOGPIXELSY), 72)}};
    ::DPtoLP(m_pDC->m_hAttribDC, pt, 2);
    // 12 points at 96 dpi are 16 pixels; subtracting the mapped origin cancels the DC's offsets.
    int height = pt[1].y - pt[0].y;

    LOGFONTA lf = {};
    lf.lfHeight = height < 0 ? height : -height;  // negative: the character height
    lf.lfEscapement = escapementDegrees * 10;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = proofQuality ? PROOF_QUALITY : DEFAULT_QUALITY;
    lf.lfPitchAndFamily = fixedPitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
    if (face != NULL)
        lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    m_font.CreateFontIndirect(&lf);
    return CFont::FromHandle((HFONT)SelectCreated(m_hFirstFont, m_font));
}
