// A CFlatButton that paints its face with the current visual style while
// styles are active (through the application's CThemeHelper), and the classic
// face and border otherwise.
#pragma once
#include "CFlatButton.h"
#include "CThemeHelper.h"

class CThemedFlatButton : public CFlatButton
{
public:
    CThemedFlatButton();

    void PaintBackground(CDC* pDC, RECT* pRect) override;
    void PaintBorder(CDC* pDC, RECT* pRect) override;

    // Not owned; the helper outlives the button.
    void SetThemeHelper(CThemeHelper* pTheme);

    CThemeHelper* m_pTheme;
    BOOL m_bToolbarLook;

protected:
    BOOL IsThemed() const { return m_pTheme != NULL && m_pTheme->IsAppThemed(); }
};
