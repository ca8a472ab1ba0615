/*
 * Gives the data-type pages their common look and tree behaviour: OnInitDialog sets up the caption
 * panel that OnPaint draws, and derived pages call it before their own setup.
 */
#include "CKPage_ItemResBase.h"

#include "UtilityLook.h"

namespace extractor {

BEGIN_MESSAGE_MAP(CKPage_ItemResBase, CKPageDlg)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKPage_ItemResBase::CKPage_ItemResBase(UINT nTemplate, UINT nCaption, int nCaptionHeight)
    : CKPageDlg(nTemplate), m_nCaption(nCaption), m_nCaptionHeight(nCaptionHeight)
{
}

BOOL CKPage_ItemResBase::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(kPageColor, TRUE);
    CRect rc;
    GetClientRect(&rc);
    m_Caption.SetRect(0, 0, rc.right, m_nCaptionHeight, TRUE);
    m_Caption.SetColors(RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), kPageColor);
    m_Caption.SetGradientColors(RGB(170, 170, 170), RGB(255, 255, 255));
    m_Caption.SetTitleFont(16, FW_BOLD, FALSE, FALSE, "Arial");
    m_Caption.LoadTitle(m_nCaption);
    return TRUE;
}

void CKPage_ItemResBase::OnPaint()
{
    CPaintDC dc(this);
    m_Caption.Draw(&dc);
}

HBRUSH CKPage_ItemResBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hbr = CKPageDlg::OnCtlColor(pDC, pWnd, nCtlColor);
    // The colour is set after the base handler, so that handler cannot overrule it. A red label of
    // 0 means there is none.
    if (m_nRedLabel != 0 && pWnd != NULL && static_cast<UINT>(pWnd->GetDlgCtrlID()) == m_nRedLabel)
        pDC->SetTextColor(RGB(255, 0, 0));
    return hbr;
}

// Notifications from other windows are ignored. The node is taken from the tree's selection, not
// from the notification, and a leaf has nothing to pass on.
void CKPage_ItemResBase::PassCheckToChildren(const NMHDR* pNMHDR, ui::CItemsTreeWnd& tree)
{
    if (pNMHDR->hwndFrom != tree.GetSafeHwnd())
        return;
    HTREEITEM item = tree.GetSelectedItem();
    if (item != NULL && tree.ItemHasChildren(item))
        tree.CheckItemChildern(item);
}

}  // namespace extractor
