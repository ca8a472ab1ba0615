// A static label whose font is the dialog's font restyled: bold, italic,
// underline and strike-out switched on or off, and optionally a new height.
// The owner sets the members before the label is subclassed or created.
#pragma once
#include <afxwin.h>

class CFontStyleStatic : public CStatic
{
public:
    enum {
        kBold = 1,        // clear flag: normal weight
        kItalic = 2,
        kUnderline = 4,
        kStrikeOut = 8,
    };

    CFontStyleStatic() : m_nSetFlags(kBold), m_nClearFlags(0), m_nFontHeight(0) {}

    // Rebuilds the label's own font from its current one and hands it to the
    // window; nothing happens while the window has no font at all.
    void ApplyFontStyle();

    CFont m_font;
    int m_nSetFlags;    // k* bits switched on
    int m_nClearFlags;  // k* bits switched off, after the set flags
    int m_nFontHeight;  // LOGFONT height to force, 0 keeps it

protected:
    void PreSubclassWindow() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()
};
