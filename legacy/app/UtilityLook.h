// The look every page of the utility shares: white pages, the button faces
// and frames, the caption panels' colours and font.
#pragma once
#include <afxwin.h>

#include "UtilityClasses.h"

namespace extractor {

const COLORREF kPageColor = RGB(255, 255, 255);
const COLORREF kButtonFace = RGB(97, 112, 148);
const COLORREF kButtonFaceHot = RGB(247, 247, 219);
// The styles of every check tree of the utility.
const DWORD kCheckTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES |
                              TVS_HASBUTTONS;

// The button style of the pages: faces, frames, text colours and the hand
// cursor; nImage >= 0 puts that picture of the utility's image list on it.
void StyleButton(CImageButton& button, int nImage = -1);
// A push button of the page turned into an owner-drawn CImageButton.
BOOL SubclassButton(CImageButton& button, CWnd* pPage, UINT nID, int nImage = -1);
// The check tree of a data-type page, made in place of its placeholder with
// the utility's check boxes and image list; a failure is told in a box.
BOOL CreateCheckTree(ui::CItemsTreeWnd& tree, CWnd* pPage);
// A caption panel laid over the static nID, with the band colours of the
// progress and select pages.
BOOL CreateBandPanel(CGradientBandPanel& panel, CWnd* pPage, UINT nID, UINT nCaption);
// A picture of the utility's resources drawn at x, y.
void DrawPicture(CDC& dc, UINT nBitmap, int x, int y);
// The rectangle of a placeholder control in its parent's client co-ordinates.
CRect PlaceOf(CWnd* pParent, UINT nID);
// A resource string.
CString Res(UINT nID);

}  // namespace extractor
