// What the three data pages ("My Profile", "My Folders", "My Programs")
// share: the tab-like buttons that switch between them and the band along
// their top that marks the page shown.
#pragma once
#include <afxwin.h>

#include <functional>

class CCheckListCtrl;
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

// A child's window rectangle in the page's client coordinates; empty when the
// page has no such child (or it has no window).
CRect DataPageChildRect(CWnd* pPage, CWnd* pChild);
CRect DataPageChildRect(CWnd* pPage, UINT nID);

// The whole page under its band: the background, a one-pixel frame round the
// child nFramedID (the list or the item pages' host), then the band.
void PaintDataPage(CDC* pDC, CWnd* pPage, COLORREF crBack, UINT nFramedID, HBITMAP hBand, const CRect& rcNameBox,
                   UINT nNameID);

// The programs list of both "My Programs" pages, on the place control
// nPlaceID: check boxes, hImages as its small icons (NULL: none) and the four
// columns. NULL when the window could not be made.
CCheckListCtrl* CreateProgramList(CWnd* pPage, UINT nPlaceID, UINT nID, HIMAGELIST hImages);

// The files list of both "My Folders" pages, once its window exists: check
// boxes and the five columns.
const DWORD kFolderListStyle = WS_CHILD | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                               LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED;
void PrepareFolderList(CCheckListCtrl& list);

// The main page host's Next and Previous targets, the page the data view
// group shows now, and the side bar's highlight.
void ActivateDataPage(CWnd* pPage, UINT nPageID);
// The same for a page of the restore wizard's data group; the stub's host
// never goes back.
void ActivateRestoreDataPage(CWnd* pPage, UINT nNextID, UINT nPreviousID, UINT nPageID);
// A refused leave uses up the host's targets: they are set again.
void KeepDataPageTargets(CWnd* pPage, UINT nNextID, UINT nPreviousID);
// Asks the main page host for another data page.
void GoToDataPage(CWnd* pPage, UINT nPageID);

// The "My Programs" page comes with the program definitions. Until that part
// installs its way there, the data pages' button only writes a trace line.
typedef std::function<void(CWnd* pFrom)> MyProgramsPageHook;
MyProgramsPageHook SetMyProgramsPageHook(MyProgramsPageHook hook);
void GoToMyProgramsPage(CWnd* pFrom);
