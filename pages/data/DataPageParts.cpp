#include "DataPageParts.h"

#include "CBackupManager.h"
#include "CBrushSelector.h"
#include "CColorScheme.h"
#include "CFontSelector.h"
#include "CGlobals.h"
#include "CImageButton.h"
#include "CKPropertiesPages.h"
#include "CLogger.h"
#include "CTextColorSelector.h"
#include "CWizardHost.h"

namespace {

const int kBandHeight = 31;
const int kBandRepeatX = 500;  // the part of the picture that repeats
const int kBandRepeatWidth = 100;
const int kBandRepeatFrom = 600;
const UINT kNextPageId = 2033;
const UINT kPreviousPageId = 2174;

void LogError(const char* lpszText)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

}  // namespace

BOOL CreateDataPageButton(CImageButton& button, CWnd* pPage, UINT nID, UINT nTextID, const CRect& rcCaptioned,
                          UINT nBitmapID, const CRect& rcImage, const char* lpszFailure)
{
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
    HINSTANCE hModule = AfxFindResourceHandle(MAKEINTRESOURCE(nBitmapID), RT_BITMAP);
    return (HBITMAP)::LoadImageA(hModule, MAKEINTRESOURCEA(nBitmapID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

void DeleteDataPageBand(HBITMAP& hBand)
{
    if (hBand != NULL && !::DeleteObject(hBand))
        LogError("Failed to delete GDI Object,Locked Object");
    hBand = NULL;
}

void PaintDataPageBand(CDC* pDC, const CRect& rcClient, HBITMAP hBand, const CRect& rcNameBox, UINT nNameID)
{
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
    HGDIOBJ hOld = ::SelectObject(dcBand.m_hDC, hBand);
    BITMAP bm = {};
    ::GetObject(hBand, sizeof(bm), &bm);
    pDC->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &dcBand, 0, 0, SRCCOPY);
    for (int x = kBandRepeatFrom; x < rcClient.right; x += kBandRepeatWidth)
        pDC->BitBlt(x, 0, kBandRepeatWidth, kBandHeight, &dcBand, kBandRepeatX, 0, SRCCOPY);
    ::SelectObject(dcBand.m_hDC, hOld);
}

void ActivateDataPage(CWnd* pPage, UINT nPageID)
{
    if (CKPropertiesPages* pHost = dynamic_cast<CKPropertiesPages*>(pPage->GetParent())) {
        pHost->SetBtnNextPage(kNextPageId);
        pHost->SetBtnPrivousPage(kPreviousPageId);
    }
    theBackupManager.m_nCurrentDataPage = (int)nPageID;
    if (CWizardHost* pWizard = GetWizardHost())
        pWizard->UpdateSideBarPage(1, nPageID);
}

void GoToDataPage(CWnd* pPage, UINT nPageID)
{
    if (CWnd* pHost = pPage->GetParent())
        pHost->PostMessage(WM_KPAGES_GOTOPAGE, 0, (LPARAM)nPageID);
}

namespace {

MyProgramsPageHook& ProgramsHook()
{
    static MyProgramsPageHook s_hook;
    return s_hook;
}

}  // namespace

MyProgramsPageHook SetMyProgramsPageHook(MyProgramsPageHook hook)
{
    MyProgramsPageHook previous = ProgramsHook();
    ProgramsHook() = hook;
    return previous;
}

void GoToMyProgramsPage(CWnd* pFrom)
{
    if (ProgramsHook()) {
        ProgramsHook()(pFrom);
        return;
    }
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_INFO, "The My Programs page is not available in this build");
}
