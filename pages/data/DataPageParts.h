// What the three data pages ("My Profile", "My Folders", "My Programs")
// share: the tab-like buttons that switch between them and the band along
// their top that marks the page shown.
#pragma once
#include <afxwin.h>

#include <functional>

class CImageButton;

// One of the switch buttons: captioned with the text in high contrast,
// otherwise the picture without border, face or focus frame. FALSE (after
// logging lpszFailure) when the window could not be made.
BOOL CreateDataPageButton(CImageButton& button, CWnd* pPage, UINT nID, UINT nTextID, const CRect& rcCaptioned,
                          UINT nBitmapID, const CRect& rcImage, const char* lpszFailure);

// The band picture as a DIB section; NULL when the module has none.
HBITMAP LoadDataPageBand(UINT nBitmapID);
// Deletes the band, logging a failure; the handle is forgotten either way.
void DeleteDataPageBand(HBITMAP& hBand);

// The band: in high contrast a caption-coloured box with the page's name,
// else the picture at the top left with its last 100 pixels repeated to the
// right edge.
void PaintDataPageBand(CDC* pDC, const CRect& rcClient, HBITMAP hBand, const CRect& rcNameBox, UINT nNameID);

// The main page host's Next and Previous targets, the page the data view
// group shows now, and the side bar's highlight.
void ActivateDataPage(CWnd* pPage, UINT nPageID);
// Asks the main page host for another data page.
void GoToDataPage(CWnd* pPage, UINT nPageID);

// The "My Programs" page comes with the program definitions. Until that part
// installs its way there, the data pages' button only writes a trace line.
typedef std::function<void(CWnd* pFrom)> MyProgramsPageHook;
MyProgramsPageHook SetMyProgramsPageHook(MyProgramsPageHook hook);
void GoToMyProgramsPage(CWnd* pFrom);
