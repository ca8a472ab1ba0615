#include "CFontStyleStatic.h"

BEGIN_MESSAGE_MAP(CFontStyleStatic, CStatic)
    ON_WM_CREATE()
END_MESSAGE_MAP()

void CFontStyleStatic::ApplyFontStyle()
{
    if (m_nSetFlags != 0 || m_nClearFlags != 0 || m_nFontHeight != 0) {
        LOGFONTA lf = {};
        if (m_font.m_hObject != NULL) {
            m_font.GetLogFont(&lf);
            m_font.DeleteObject();
        } else {
            HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
            if (hFont == NULL || !::GetObjectA(hFont, sizeof(lf), &lf))
                return;
        }
        if (m_nSetFlags & kBold)
            lf.lfWeight = FW_BOLD;
        if (m_nSetFlags & kItalic)
            lf.lfItalic = TRUE;
        if (m_nSetFlags & kUnderline)
            lf.lfUnderline = TRUE;
        if (m_nSetFlags & kStrikeOut)
            lf.lfStrikeOut = TRUE;
        if (m_nClearFlags & kBold)
            lf.lfWeight = FW_NORMAL;
        if (m_nClearFlags & kItalic)
            lf.lfItalic = FALSE;
        if (m_nClearFlags & kUnderline)
            lf.lfUnderline = FALSE;
        if (m_nClearFlags & kStrikeOut)
            lf.lfStrikeOut = FALSE;
        if (m_nFontHeight != 0)
            lf.lfHeight = m_nFontHeight;
        m_font.CreateFontIndirect(&lf);
    } else if (m_font.m_hObject == NULL) {
        return;
    }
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
