/*
 * Reads a label's LOGFONT, switches the flagged attributes and hands the window a font made from
 * the result. Creation and subclassing both end up in ApplyFontStyle.
 */
#include "CFontStyleStatic.h"

BEGIN_MESSAGE_MAP(CFontStyleStatic, CStatic)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

void SwitchStyle(LOGFONTA& lf, int flags, BOOL on)
{
    if (flags & CFontStyleStatic::kBold)
        lf.lfWeight = on ? FW_BOLD : FW_NORMAL;
    if (flags & CFontStyleStatic::kItalic)
        lf.lfItalic = (BYTE)on;
    if (flags & CFontStyleStatic::kUnderline)
        lf.lfUnderline = (BYTE)on;
    if (flags & CFontStyleStatic::kStrikeOut)
        lf.lfStrikeOut = (BYTE)on;
}

}  // namespace

void CFontStyleStatic::ApplyFontStyle()
{
    if (m_nSetFlags != 0 || m_nClearFlags != 0 || m_nFontHeight != 0) {
        LOGFONTA lf = {};
        if (m_font.m_hObject != NULL) {
            m_font.GetLogFont(&lf);
            m_font.DeleteObject();
        } else {
            // m_font is still empty on the first run, so the window's own font is the model. A
            // NULL answer stands for the system font and leaves the label as it is.
            HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
            if (hFont == NULL || !::GetObjectA(hFont, sizeof(lf), &lf))
                return;
        }
        SwitchStyle(lf, m_nSetFlags, TRUE);
        SwitchStyle(lf, m_nClearFlags, FALSE);  // a bit in both ends off
        if (m_nFontHeight != 0)
            lf.lfHeight = m_nFontHeight;
        m_font.CreateFontIndirect(&lf);
    } else if (m_font.m_hObject == NULL) {
        return;
    }
    // Reached without any change requested when the owner has filled m_font itself.
    SendMessage(WM_SETFONT, (WPARAM)m_font.m_hObject, FALSE);
}

void CFontStyleStatic::PreSubclassWindow()
{
    ApplyFontStyle();
    CStatic::PreSubclassWindow();
}

int CFontStyleStatic::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CStatic::OnCreate(lpCreateStruct) == -1)
        return -1;
    ApplyFontStyle();
    return 0;
}
