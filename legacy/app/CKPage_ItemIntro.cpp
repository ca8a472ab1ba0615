/*
 * Paints a single picture on a plain background and takes no input.
 */
#include "CKPage_ItemIntro.h"

#include "AppResource.h"
#include "UtilityLook.h"

namespace extractor {

BEGIN_MESSAGE_MAP(CKPage_ItemIntro, CKPageDlg)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CKPage_ItemIntro::CKPage_ItemIntro() : CKPageDlg(IDD_X_ITEM_INTRO) {}

BOOL CKPage_ItemIntro::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(kPageColor, TRUE);
    return TRUE;
}

void CKPage_ItemIntro::OnPaint()
{
    CPaintDC dc(this);
    // The offsets are client coordinates, so the picture keeps its place when the window moves.
    DrawPicture(dc, IDB_X_INTRO, 76, 67);
}

}  // namespace extractor
