// The button looks of CGlobals: one place decides how the pages' and panels'
// owner-drawn buttons appear.
#include "CGlobals.h"

#include <afxwin.h>

#include "CColorScheme.h"
#include "CImageButton.h"

namespace {

// All bits set is a value RGB() never yields, since RGB() leaves the top byte 0. Callers can
// therefore ask for black, which is 0, and still have a way to say "use the scheme's colour".
const COLORREF kSlotDefault = (COLORREF)-1;

// The common part of the panel-like looks.
void StylePanelLike(CImageButton* pButton, int nImage, HIMAGELIST hList, COLORREF clrText, COLORREF clrFace)
{
    pButton->SetVertMargin(0);
    pButton->SetVerticalMargin(2);
    pButton->SetHorzMargin(4);
    pButton->m_nBorderStyle = 3;
    pButton->m_clrText = clrText;
    // The hot colours equal the normal ones here and for the face below, so these looks don't
    // change colour under the mouse; the hand cursor is the sign that they can be clicked.
    pButton->m_clrTextHot = clrText;
    pButton->SetFaceColor(clrFace);
    pButton->SetFaceColorHot(clrFace);
    pButton->SetMouseCursorHand();
    pButton->SetImageList(nImage, hList);
}

}  // namespace

void CGlobals::StyleLinkButton(CImageButton* pButton, int nImage, COLORREF clrText, COLORREF clrFace)
{
    const COLORREF clrBack = clrFace != kSlotDefault ? clrFace : theColors[2];
    pButton->m_nBorderStyle = 3;
    pButton->SetMouseCursorHand();
    pButton->SetFaceColor(clrBack);
    pButton->SetFaceColorHot(clrBack);
    pButton->m_clrText = clrText != kSlotDefault ? clrText : theColors[53];
    pButton->m_clrTextHot = theColors[19];
    // WM_SETFONT hands over the handle, not the ownership: the font stays with the globals object
    // and has to outlive the button.
    pButton->SendMessage(WM_SETFONT, (WPARAM)(HFONT)m_fontLarge, TRUE);
    pButton->SetImageList(nImage, m_hImageList);
}

void CGlobals::StylePanelButton(CImageButton* pButton, int nImage)
{
    StylePanelLike(pButton, nImage, m_hImageList, theColors[29], theColors[28]);
    pButton->SendMessage(WM_SETFONT, (WPARAM)(HFONT)m_fontNormal, TRUE);
}

void CGlobals::StylePanelButton2(CImageButton* pButton, int nImage)
{
    // No font is sent, so the button keeps the one it has, unlike in StylePanelButton.
    StylePanelLike(pButton, nImage, m_hImageList, theColors[47], theColors[2]);
}

void CGlobals::StylePanelButton3(CImageButton* pButton, int nImage)
{
    StylePanelLike(pButton, nImage, m_hImageList, theColors[45], theColors[2]);
}

void CGlobals::StyleNavButton(CImageButton* pButton, int nImage)
{
    pButton->m_nBorderStyle = 2;
    pButton->SetFaceColor(theColors[50]);
    pButton->SetFaceColorHot(theColors[51]);
    pButton->m_clrText = theColors[53];
    pButton->m_clrTextHot = theColors[52];
    pButton->SetDisableColors(theColors[54], theColors[55]);
    // A negative index leaves the button's image list as it was.
    if (nImage >= 0)
        pButton->SetImageList(nImage, m_hImageList);
}

void CGlobals::StyleToolButton(CImageButton* pButton, int nImage, COLORREF clrText, COLORREF clrFace)
{
    // Text and face fall back separately, so a caller can override one and keep the scheme's
    // colour for the other.
    StylePanelLike(pButton, nImage, m_hImageList, clrText != kSlotDefault ? clrText : theColors[47],
                   clrFace != kSlotDefault ? clrFace : theColors[1]);
    pButton->SendMessage(WM_SETFONT, (WPARAM)(HFONT)m_fontNormal, TRUE);
}
