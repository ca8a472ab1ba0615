/*
 * Prepares a white page with a captioned gradient panel and draws the panel on each paint.
 * OnInitDialog must size and style m_Panel before OnPaint uses it; a derived page with another
 * template gets both through inheritance and the message map.
 */
#include "CKPage_MyProgramsResInfo.h"

#include "AppResource.h"
#include "UtilityLook.h"

namespace extractor {

BEGIN_MESSAGE_MAP(CKPage_MyProgramsResInfo, CKPageDlg)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CKPage_MyProgramsResInfo::CKPage_MyProgramsResInfo(UINT nTemplate) : CKPageDlg(nTemplate) {}

BOOL CKPage_MyProgramsResInfo::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(kPageColor, TRUE);
    CRect rc;
    GetClientRect(&rc);
    m_Panel.SetRect(0, 0, rc.right, rc.bottom - 2);
    m_Panel.SetColors(RGB(55, 55, 55), RGB(123, 154, 206), RGB(255, 255, 255));
    m_Panel.SetGradientColors(RGB(239, 243, 255), kPageColor);
    m_Panel.SetTitleFont(16, FW_BOLD, FALSE, FALSE, "Arial");
    m_Panel.LoadTitle(IDS_X_PROGRAM_DETAILS);
    return TRUE;
}

void CKPage_MyProgramsResInfo::OnPaint()
{
    CPaintDC dc(this);
    m_Panel.Draw(&dc);
}

}  // namespace extractor
