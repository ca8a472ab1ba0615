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
    // The label is drawn in red on the page's white.
    void SetRedLabel(UINT nID) { m_nRedLabel = nID; }
    // A check change in a page's tree: the selected node's mark goes to
    // everything below it.
    static void PassCheckToChildren(const NMHDR* pNMHDR, ui::CItemsTreeWnd& tree);

    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    CGradientFillPanel m_Caption;
    UINT m_nCaption;
    int m_nCaptionHeight;
    UINT m_nRedLabel = 0;
};

}  // namespace extractor
