#include "CKPage_ItemResBase.h"

#include "UtilityLook.h"

namespace extractor {

BEGIN_MESSAGE_MAP(CKPage_ItemResBase, CKPageDlg)
    ON_WM_PAINT()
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

}  // namespace extractor
