// What the data-type options pages share: white background, a caption panel
// over the top of the page, the page's own check rule for its tree node.
#pragma once
#include "UtilityClasses.h"

namespace extractor {

class CKPage_ItemResBase : public CKPageDlg
{
public:
    CKPage_ItemResBase(UINT nTemplate, UINT nCaption, int nCaptionHeight = 20);

    BOOL OnInitDialog() override;
    // FALSE, after the page's message, when its node may not be checked now.
    virtual BOOL CanCheck() { return TRUE; }
    // Hands the page's choices to its handler; run before a restore starts.
    virtual void ApplyChoices() {}

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CGradientFillPanel m_Caption;
    UINT m_nCaption;
    int m_nCaptionHeight;
};

}  // namespace extractor
