/*
 * Holds the drawing and set-up helpers the pages share, so that buttons, trees and caption panels
 * look alike. Pages call them from their initialisation, after the dialog's controls exist,
 * because most work on a control or placeholder found by its id. Buttons and trees take their
 * pictures from the project manager's one image list and go without when it is missing.
 */
#include "UtilityLook.h"

#include "AppResource.h"
#include "CProjectDataManager.h"

namespace extractor {

namespace {

const COLORREF kBandText = RGB(55, 55, 55);
const COLORREF kBandFrame = RGB(123, 154, 206);
const COLORREF kBand = RGB(255, 255, 255);
const COLORREF kGradientStart = RGB(239, 243, 255);

}  // namespace

void StyleButton(CImageButton& button, int nImage)
{
    button.SetFaceColor(kButtonFace);
    button.SetFaceColorHot(kButtonFaceHot);
    button.m_clrText = RGB(255, 255, 255);
    button.m_clrTextHot = RGB(0, 0, 0);
    button.SetMouseCursorHand();
    if (nImage >= 0 && theProjectManager.m_hImageList != NULL)
        button.SetImageList(nImage, theProjectManager.m_hImageList);
}

BOOL SubclassButton(CImageButton& button, CWnd* pPage, UINT nID, int nImage)
{
    if (!button.SubclassDlgItem(nID, pPage))
        return FALSE;
    StyleButton(button, nImage);
    return TRUE;
}

BOOL CreateCheckTree(ui::CItemsTreeWnd& tree, CWnd* pPage)
{
    if (!tree.Create(kCheckTreeStyle, PlaceOf(pPage, IDC_X_TREE_PLACE), pPage, IDC_X_TREE)) {
        AfxMessageBox("Failed to create Tree Control view\n");
        return FALSE;
    }
    tree.Intilize();
    // A tree control does not destroy its image list, so the shared handle can serve several
    // windows.
    if (theProjectManager.m_hImageList != NULL)
        TreeView_SetImageList(tree.GetSafeHwnd(), theProjectManager.m_hImageList, TVSIL_NORMAL);
    return TRUE;
}

BOOL CreateBandPanel(CGradientBandPanel& panel, CWnd* pPage, UINT nID, UINT nCaption)
{
    CWnd* pPlace = pPage->GetDlgItem(nID);
    if (pPlace == NULL)
        return FALSE;
    // The static only marks the place; left visible, it would paint in the panel's area.
    pPlace->ShowWindow(SW_HIDE);
    panel.SetRectFromDlgItem(nID, pPage);
    panel.SetColors(kBandText, kBandFrame, kBand);
    panel.SetGradientColors(kGradientStart, kPageColor);
    panel.SetTitleFont(16, FW_BOLD, FALSE, FALSE, "Arial");
    panel.LoadTitle(nCaption);
    return TRUE;
}

void DrawPicture(CDC& dc, UINT nBitmap, int x, int y)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmap))
        return;
    BITMAP bm = {};
    bitmap.GetBitmap(&bm);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* pOld = memory.SelectObject(&bitmap);
    dc.BitBlt(x, y, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before it is destroyed, as GDI does not delete a selected
    // bitmap.
    memory.SelectObject(pOld);
}

CRect PlaceOf(CWnd* pParent, UINT nID)
{
    // A missing placeholder leaves the rectangle empty, so a control created there has no size.
    CRect rc(0, 0, 0, 0);
    CWnd* pPlace = pParent->GetDlgItem(nID);
    if (pPlace != NULL) {
        pPlace->GetWindowRect(&rc);
        pParent->ScreenToClient(&rc);
    }
    return rc;
}

CString Res(UINT nID)
{
    // Stays empty when the string cannot be loaded.
    CString text;
    text.LoadString(nID);
    return text;
}

}  // namespace extractor
