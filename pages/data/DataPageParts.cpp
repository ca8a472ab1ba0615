/*
 * Holds what the data pages of the backup and restore wizards share: tab buttons, the band across
 * the top, list set-up and navigation. Painting runs from PaintDataPage, which fills the
 * background and frames one child, to PaintDataPageBand, which draws the picture or, in high
 * contrast, a text box. Navigation goes through the page's parent: the activate functions set its
 * next and previous targets, and GoToDataPage posts it a request. The functions keep no state of
 * their own apart from one replaceable hook that opens the My Programs page.
 */
#include "DataPageParts.h"

#include "CBackupManager.h"
#include "CBrushSelector.h"
#include "CCheckListCtrl.h"
#include "CColorScheme.h"
#include "CFontSelector.h"
#include "CGlobals.h"
#include "CImageButton.h"
#include "CKPropertiesPages.h"
#include "CLogger.h"
#include "CPenSelector.h"
#include "CTextColorSelector.h"
#include "CWizardHost.h"
#include "resource.h"

namespace {

const int kBandHeight = 31;
const int kBandRepeatX = 500;  // the part of the picture that repeats
const int kBandRepeatWidth = 100;
const int kBandRepeatFrom = 600;
// The backup pages declare the same two numbers in their own enums, so a change here must be made
// there as well.
const UINT kNextPageId = 2033;
const UINT kPreviousPageId = 2174;
const int kRestoreGroup = 2;  // side-bar group of the restore wizard

void LogError(const char* lpszText)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

}  // namespace

BOOL CreateDataPageButton(CImageButton& button, CWnd* pPage, UINT nID, UINT nTextID, const CRect& rcCaptioned,
                          UINT nBitmapID, const CRect& rcImage, const char* lpszFailure)
{
    // The look is chosen once, at creation. In high contrast the button carries a text caption in
    // the larger rectangle; otherwise the caption stays empty and the bitmap fills the tighter
    // one.
    const BOOL bHighContrast = theColors.IsHighContrast();
    CString caption;
    if (bHighContrast)
        caption.LoadString(nTextID);
    if (!button.Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, bHighContrast ? rcCaptioned : rcImage, pPage,
                       nID)) {
        LogError(lpszFailure);
        return FALSE;
    }
    if (!bHighContrast) {
        button.SetImage(nBitmapID);
        button.m_nBorderStyle = 3;
        button.m_bTransparent = TRUE;
        button.m_bDrawFocus = FALSE;
    }
    button.SetMouseCursorHand();
    return TRUE;
}

HBITMAP LoadDataPageBand(UINT nBitmapID)
{
    // Asks MFC which module holds the bitmap, so a resource DLL is found too. Zero width and
    // height keep the picture's real size. The caller owns the result and releases it with
    // DeleteDataPageBand; NULL on failure is accepted by the painting code.
    HINSTANCE hModule = AfxFindResourceHandle(MAKEINTRESOURCE(nBitmapID), RT_BITMAP);
    return (HBITMAP)::LoadImageA(hModule, MAKEINTRESOURCEA(nBitmapID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

void DeleteDataPageBand(HBITMAP& hBand)
{
    // DeleteObject fails while the bitmap is still selected into a DC. The handle is forgotten
    // either way, so a second call does nothing.
    if (hBand != NULL && !::DeleteObject(hBand))
        LogError("Failed to delete GDI Object,Locked Object");
    hBand = NULL;
}

void PaintDataPageBand(CDC* pDC, const CRect& rcClient, HBITMAP hBand, const CRect& rcNameBox, UINT nNameID)
{
    // High contrast skips the picture and draws the page name in the system caption colours, which
    // follow the user's scheme.
    if (theColors.IsHighContrast()) {
        CBrushSelector brush(pDC);
        brush.SetBrush(::GetSysColor(COLOR_ACTIVECAPTION));
        pDC->Rectangle(&rcNameBox);
        CFontSelector font(pDC);
        font.SetFont(11, "Arial");
        CTextColorSelector text(pDC);
        text.SetColor(::GetSysColor(COLOR_CAPTIONTEXT));
        const int nOldMode = pDC->SetBkMode(TRANSPARENT);
        CString name;
        name.LoadString(nNameID);
        CRect rcText = rcNameBox;
        pDC->DrawText(name, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->SetBkMode(nOldMode);
        return;
    }
    if (hBand == NULL)
        return;
    CDC dcBand;
    if (!dcBand.CreateCompatibleDC(pDC))
        return;
    // The old bitmap is selected back at the end; otherwise hBand would still be in use by dcBand
    // and could not be deleted reliably.
    HGDIOBJ hOld = ::SelectObject(dcBand.m_hDC, hBand);
    BITMAP bm = {};
    ::GetObject(hBand, sizeof(bm), &bm);
    pDC->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &dcBand, 0, 0, SRCCOPY);
    // Extends the band to the right edge by repeating source columns 500 to 599. For a client
    // width of 850 the copies land at 600, 700 and 800, and the last is clipped; at 600 or less no
    // copy is made.
    for (int x = kBandRepeatFrom; x < rcClient.right; x += kBandRepeatWidth)
        pDC->BitBlt(x, 0, kBandRepeatWidth, kBandHeight, &dcBand, kBandRepeatX, 0, SRCCOPY);
    ::SelectObject(dcBand.m_hDC, hOld);
}

CRect DataPageChildRect(CWnd* pPage, CWnd* pChild)
{
    // A missing child or one without a window yields the empty rectangle at the origin.
    // GetWindowRect answers in screen coordinates, hence the conversion to the page's own.
    CRect rc(0, 0, 0, 0);
    if (pChild != NULL && pChild->m_hWnd != NULL) {
        pChild->GetWindowRect(&rc);
        pPage->ScreenToClient(&rc);
    }
    return rc;
}

CRect DataPageChildRect(CWnd* pPage, UINT nID)
{
    // GetDlgItem returns NULL for an unknown ID, which the other overload turns into the empty
    // rectangle.
    return DataPageChildRect(pPage, pPage->GetDlgItem(nID));
}

void PaintDataPage(CDC* pDC, CWnd* pPage, COLORREF crBack, UINT nFramedID, HBITMAP hBand, const CRect& rcNameBox,
                   UINT nNameID)
{
    CRect rc;
    pPage->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, crBack);
    CRect rcFramed = DataPageChildRect(pPage, nFramedID);
    // Puts the frame just outside the child. Rectangle leaves out its right and bottom edge, so a
    // child from 10 to 110 gives 9 to 111 and lines at pixels 9 and 110, touching none of the
    // child's own.
    rcFramed.InflateRect(1, 1);
    {
        // The braces end the pen's life before the band is painted. The null brush keeps Rectangle
        // from filling the area it frames.
        CPenSelector pen(pDC);
        pen.SetPen(theColors.GetColor(10), PS_SOLID, 1);
        HGDIOBJ hOldBrush = ::SelectObject(pDC->m_hDC, ::GetStockObject(NULL_BRUSH));
        pDC->Rectangle(&rcFramed);
        ::SelectObject(pDC->m_hDC, hOldBrush);
    }
    PaintDataPageBand(pDC, rc, hBand, rcNameBox, nNameID);
}

CCheckListCtrl* CreateProgramList(CWnd* pPage, UINT nPlaceID, UINT nID, HIMAGELIST hImages)
{
    CCheckListCtrl* pList = new CCheckListCtrl;
    // LVS_SHAREIMAGELISTS keeps the control from destroying the image list it is given, which may
    // be the system's. LVS_SINGLESEL suits the single details page beside the list.
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                          LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;
    if (!pList->Create(pPage, DataPageChildRect(pPage, nPlaceID), dwStyle, nID)) {
        // On failure nothing is left for the caller to free; on success the caller owns the list.
        delete pList;
        return NULL;
    }
    pList->EnableCheckBoxes(TRUE);
    if (hImages != NULL)
        ListView_SetImageList(pList->m_hWnd, hImages, LVSIL_SMALL);
    const struct { UINT text; int width; } kColumns[] = {
        {IDS_PROGRAM_NAME, 240}, {IDS_PROGRAM_VERSION, 80}, {IDS_PROGRAM_CATEGORY, 110}, {IDS_PROGRAM_SUBCATEGORY, 110},
    };
    // The name must remain the first column: the My Programs page reads column 0 to recognize
    // programs across a refill.
    for (const auto& column : kColumns) {
        CString text;
        text.LoadString(column.text);
        pList->AddColumn(text, column.width);
    }
    return pList;
}

void PrepareFolderList(CCheckListCtrl& list)
{
    list.EnableCheckBoxes(TRUE);
    const struct { UINT text; int width; } kColumns[] = {
        {IDS_FOLDERS_COL_NAME, 160}, {IDS_FOLDERS_COL_SIZE, 80}, {IDS_FOLDERS_COL_TYPE, 80},
        {IDS_FOLDERS_COL_MODIFIED, 100}, {0, 100},
    };
    for (const auto& column : kColumns) {
        CString text;
        // A text ID of 0 marks a column without a heading; it is still added, with an empty title.
        if (column.text != 0)
            text.LoadString(column.text);
        list.AddColumn(text, column.width);
    }
}

void ActivateDataPage(CWnd* pPage, UINT nPageID)
{
    // A page whose parent is not a CKPropertiesPages simply skips the button targets; the rest
    // still runs.
    if (CKPropertiesPages* pHost = dynamic_cast<CKPropertiesPages*>(pPage->GetParent())) {
        pHost->SetBtnNextPage(kNextPageId);
        pHost->SetBtnPrivousPage(kPreviousPageId);
    }
    // Records which data page is open; the restore counterpart below leaves this value alone.
    theBackupManager.m_nCurrentDataPage = (int)nPageID;
    if (CWizardHost* pWizard = GetWizardHost())
        pWizard->UpdateSideBarPage(1, nPageID);
}

void ActivateRestoreDataPage(CWnd* pPage, UINT nNextID, UINT nPreviousID, UINT nPageID)
{
    if (CKPropertiesPages* pHost = dynamic_cast<CKPropertiesPages*>(pPage->GetParent())) {
        pHost->SetBtnNextPage(nNextID);
        pHost->SetBtnPrivousPage(nPreviousID);
        // Comes after the previous target is set, so that in this wizard the button ends up
        // disabled whatever nPreviousID was.
        if (IsRestoreStubWizard())
            pHost->EnablePreviousButton(FALSE);
    }
    if (CWizardHost* pWizard = GetWizardHost())
        pWizard->UpdateSideBarPage(kRestoreGroup, nPageID);
}

void KeepDataPageTargets(CWnd* pPage, UINT nNextID, UINT nPreviousID)
{
    // Sets the targets only, leaving the side bar and the current data page untouched.
    if (CKPropertiesPages* pHost = dynamic_cast<CKPropertiesPages*>(pPage->GetParent())) {
        pHost->SetBtnNextPage(nNextID);
        pHost->SetBtnPrivousPage(nPreviousID);
    }
}

void GoToDataPage(CWnd* pPage, UINT nPageID)
{
    // Posted, not sent: the click handler that called this returns before the host changes the
    // page.
    if (CWnd* pHost = pPage->GetParent())
        pHost->PostMessage(WM_KPAGES_GOTOPAGE, 0, (LPARAM)nPageID);
}

namespace {

MyProgramsPageHook& ProgramsHook()
{
    // A local static is constructed on first use, so a hook can be set even during another file's
    // static initialization. Returning a reference lets SetMyProgramsPageHook assign to it.
    static MyProgramsPageHook s_hook;
    return s_hook;
}

}  // namespace

MyProgramsPageHook SetMyProgramsPageHook(MyProgramsPageHook hook)
{
    // The earlier hook is handed back so that a caller can restore it later.
    MyProgramsPageHook previous = ProgramsHook();
    ProgramsHook() = hook;
    return previous;
}

void GoToMyProgramsPage(CWnd* pFrom)
{
    // The hook decides how the page is opened; without one the request ends in a log line and the
    // current page stays.
    if (ProgramsHook()) {
        ProgramsHook()(pFrom);
        return;
    }
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_INFO, "The My Programs page is not available in this build");
}
