/*
 * Keeps one GDI font in step with the LOGFONT it was built from. The constructor makes a default
 * font, SetFont replaces it inside the same CFont object, and the destructor deletes it.
 */
#include "CFontHolder.h"

CFontHolder::CFontHolder()
{
    memset(&m_lf, 0, sizeof(m_lf));
    m_lf.lfHeight = 11;
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfCharSet = DEFAULT_CHARSET;
    m_lf.lfOutPrecision = OUT_STROKE_PRECIS;
    m_lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    m_lf.lfQuality = ANTIALIASED_QUALITY;
    m_lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpynA(m_lf.lfFaceName, "Arial", LF_FACESIZE);
    m_font.CreateFontIndirect(&m_lf);
}

CFontHolder::~CFontHolder()
{
    m_font.DeleteObject();
}

void CFontHolder::SetFont(int height, int weight, BYTE italic, BYTE underline, CString face)
{
    m_lf.lfHeight = height;
    m_lf.lfWeight = weight;
    m_lf.lfItalic = italic;
    m_lf.lfUnderline = underline;
    lstrcpynA(m_lf.lfFaceName, face, LF_FACESIZE);
    // The CFont must be empty before a new font is attached. An HFONT taken earlier is invalid
    // from here on, while the GetFont pointer stays the same.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&m_lf);
}
