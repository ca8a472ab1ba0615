/*
 * Takes a page through start-up, layout, painting and recolouring around a caption panel chosen
 * once in the constructor. OnInitDialog sets the colours, builds the inner host if the page wants
 * one, prepares the caption and ends with PlaceCaption, which later WM_SIZE messages run again.
 * Painting fills a memory DC with the background and draws the caption over it. The colour slots
 * are read at each use, so OnColorsChanged only has to apply them again and repaint.
 */
#include "CKPageFrame.h"

#include "CBackupManager.h"
#include "CBitmapBandPanel.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CGradientBandPanel.h"
#include "CGradientFillPanel.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "CStaticTitle.h"
#include "CTraceScope.h"
#include "CXHelpTip.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kInnerBarColor = RGB(0xC8, 0xC8, 0xC8);
const UINT kCaptionBandBitmap = 2005;

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

void LogError(const char* lpszText)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPageFrame, CKPageDlg)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_MESSAGE(WM_COLORS_CHANGED, &CKPageFrame::OnColorsChanged)
END_MESSAGE_MAP()

CKPageFrame::CKPageFrame(UINT nIDTemplate, KPageCaption caption, UINT nTitleID, const char* lpszClassName)
    : CKPageDlg(nIDTemplate, NULL), m_caption(caption), m_nTitleID(nTitleID), m_lpszClassName(lpszClassName)
{
    // The look fixes the concrete panel class, and the casts in OnInitDialog, ApplyColors and
    // OnColorsChanged rely on that pairing. m_caption therefore has to keep its value for the
    // page's lifetime.
    switch (caption) {
    case KPageCaption::TopLevel:
        m_pCaption.reset(new CBitmapBandPanel);
        break;
    case KPageCaption::SubPage:
        m_pCaption.reset(new CGradientBandPanel);
        break;
    case KPageCaption::Item:
        m_pCaption.reset(new CGradientFillPanel);
        break;
    }
}

CKPageFrame::~CKPageFrame()
{
}

void CKPageFrame::GoToPage(UINT nPageID, BOOL bPost)
{
    CWnd* pHost = GetParent();
    if (pHost == NULL)
        return;
    if (bPost)
        pHost->PostMessage(WM_KPAGES_GOTOPAGE, 0, nPageID);
    else
        pHost->SendMessage(WM_KPAGES_GOTOPAGE, 0, nPageID);
}

void CKPageFrame::EnableButton(UINT nID, BOOL bEnable)
{
    if (CWnd* pButton = GetDlgItem(nID))
        pButton->EnableWindow(bEnable);
}

void CKPageFrame::DestroyAnchoredChild(CWnd* pChild)
{
    if (pChild == NULL || pChild->m_hWnd == NULL)
        return;
    // The anchor goes first, while the handle is still valid: DestroyWindow clears m_hWnd, and the
    // layout could no longer be told which child to drop.
    if (m_hWnd != NULL)
        RemoveAnchor(pChild->m_hWnd);
    pChild->DestroyWindow();
}

std::string CKPageFrame::TraceName(const char* lpszMethod) const
{
    return std::string(m_lpszClassName) + "::" + lpszMethod;
}

COLORREF CKPageFrame::GetPageBackground() const
{
    return Slot(m_caption == KPageCaption::TopLevel ? 2 : 1);
}

CKPropertiesPages* CKPageFrame::GetInnerHost()
{
    // m_Pages is a plain member and exists from construction, so its window handle is what tells
    // whether there is a host.
    return m_Pages.m_hWnd != NULL ? &m_Pages : NULL;
}

BOOL CKPageFrame::OnInitDialog()
{
    // Item pages open no trace scope.
    std::unique_ptr<CTraceScope> scope;
    // Held by pointer so that a scope opened under this condition still lasts until the function
    // returns.
    if (m_caption != KPageCaption::Item)
        scope.reset(new CTraceScope(theGlobals.m_pLogger, TraceName("OnInitDialog")));
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(GetPageBackground(), TRUE);
    SetTextColor(Slot(3), TRUE);
    EnableEraseBackground(FALSE);  // WM_PAINT draws everything

    if (HasInnerHost() && !CreateKPages()) {
        LogError("Failed To Create KProperities");
        return FALSE;
    }

    CRect rc;
    GetClientRect(&rc);
    CCaptionPanel& caption = *m_pCaption;
    // These rectangles are starting values, set again by PlaceCaption at the end of start-up: an
    // item page's (5, 5, right - 2, bottom - 2) becomes (-2, 0, right, 21).
    switch (m_caption) {
    case KPageCaption::TopLevel:
        caption.SetTitleRect(20, 7, rc.right, 26);
        caption.SetRect(0, 0, rc.right, 34, TRUE);
        caption.SetTitleFont(18, 700, FALSE, FALSE, "Verdana");
        static_cast<CBitmapBandPanel&>(caption).SetBitmap(kCaptionBandBitmap, FALSE, TRUE, 515, 0, 45, 0);
        break;
    case KPageCaption::SubPage:
        caption.SetRect(0, 0, rc.right, rc.bottom - 2, FALSE);
        break;
    case KPageCaption::Item:
        caption.SetRect(5, 5, rc.right - 2, rc.bottom - 2, FALSE);
        break;
    }
    caption.LoadTitle(m_nTitleID);
    ApplyColors();
    // The first WM_SIZE came before start-up ended: place the caption now.
    PlaceCaption();
    return TRUE;
}

void CKPageFrame::ApplyColors()
{
    // The slots are read each time: a colour change has reloaded them.
    CCaptionPanel& caption = *m_pCaption;
    switch (m_caption) {
    case KPageCaption::TopLevel:
        caption.SetColors(Slot(15), Slot(6), Slot(6), kWhite);
        break;
    case KPageCaption::SubPage:
    case KPageCaption::Item:
        caption.SetColors(Slot(7), Slot(10), Slot(6), Slot(1));
        // A dynamic_cast to a reference throws std::bad_cast instead of giving NULL, so the panel
        // class of both these looks must derive from CPanelGradient.
        dynamic_cast<CPanelGradient&>(caption).SetGradientColors(Slot(11), Slot(12));
        break;
    }
    // The page doesn't own the titles. One without a window still gets its colours, and only the
    // repaint is skipped.
    for (CStaticTitle* pTitle : m_titles) {
        pTitle->m_clrFace = GetPageBackground();
        pTitle->m_clrHighlight = Slot(13);
        pTitle->m_clrText = Slot(14);
        pTitle->m_wLineStyle = 0;
        if (pTitle->m_hWnd != NULL)
            pTitle->Invalidate();
    }
}

BOOL CKPageFrame::CreateKPages()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("CreateKPages"));
    CRect rc(0, 0, 0, 0);
    // GetWindowRect answers in screen coordinates, while a child is placed in client ones. Without
    // the placeholder the host starts with an empty rectangle at the origin.
    if (CWnd* pPlace = GetDlgItem(IDC_KPAGE_HOST_PLACEHOLDER)) {
        pPlace->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    m_Pages.SetBtnColors(Slot(4), Slot(5));
    if (!m_Pages.Create(this, rc, KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF)) {
        LogError("Failed to create KPages");
        return FALSE;
    }
    m_Pages.SetControlColorBg(kInnerBarColor);
    m_Pages.SetControlVisible(FALSE);
    // Called once the host has its window and colours, so an override can rely on both.
    InsertSubPages(m_Pages);
    return TRUE;
}

// Works from the current client area alone and keeps nothing from the last call, so it can be
// repeated after any size change.
void CKPageFrame::PlaceCaption()
{
    CRect rc;
    GetClientRect(&rc);
    CCaptionPanel& caption = *m_pCaption;
    switch (m_caption) {
    case KPageCaption::TopLevel:
        caption.SetRect(0, 0, rc.right, 33, FALSE);
        caption.PlaceHelpButton();
        break;
    case KPageCaption::SubPage:
        caption.SetRect(0, 0, rc.right, rc.bottom - 2, FALSE);
        break;
    case KPageCaption::Item:
        caption.SetTitleRect(4, 2, rc.right, 20);
        caption.SetRect(-2, 0, rc.right, 21, FALSE);
        caption.PlaceHelpButton();
        break;
    }
    if (m_Pages.m_hWnd != NULL) {
        // The host follows the placeholder's present position, which is why OnSize lets the base
        // class handle the message before it calls this.
        if (CWnd* pPlace = GetDlgItem(IDC_KPAGE_HOST_PLACEHOLDER)) {
            CRect rcHost;
            pPlace->GetWindowRect(&rcHost);
            ScreenToClient(&rcHost);
            m_Pages.SetWindowPos(NULL, rcHost.left, rcHost.top, rcHost.Width(), rcHost.Height(),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void CKPageFrame::OnSize(UINT nType, int cx, int cy)
{
    CKPageDlgBase::OnSize(nType, cx, cy);
    // A minimised window has no useful client area. Sizes that arrive before start-up ends are
    // made up for by the PlaceCaption call in OnInitDialog.
    if (nType == SIZE_MINIMIZED || !m_bInitDone)
        return;
    PlaceCaption();
}

void CKPageFrame::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    // Clipping has to come before the fill, or the background would also be drawn where the
    // children are.
    if (ClipsChildren())
        ClipChildren(&mem);
    CRect rc;
    GetClientRect(&rc);
    // Covers the whole client area because erasing is switched off: nothing else paints the
    // background behind the caption.
    mem.FillSolidRect(&rc, GetPageBackground());
    m_pCaption->Draw(&mem);
}

LRESULT CKPageFrame::OnColorsChanged(WPARAM, LPARAM)
{
    // ApplyColors reaches only the caption and the headings, so the page's own background and text
    // colours are renewed here, as in OnInitDialog.
    SetBackgroundColor(GetPageBackground(), TRUE);
    SetTextColor(Slot(3), TRUE);
    ApplyColors();
    // After a colour change the band repeats the whole bitmap.
    if (m_caption == KPageCaption::TopLevel)
        static_cast<CBitmapBandPanel&>(*m_pCaption).SetBitmap(kCaptionBandBitmap, TRUE, FALSE, 0, 0, 0, 0);
    if (m_Pages.m_hWnd != NULL)
        m_Pages.UpdateAllPages();
    Invalidate(TRUE);
    return 0;
}

void CKPageFrame::ShowHelpTopic(LPCSTR lpszTopic)
{
    theGlobals.ShowHelp(lpszTopic);
}

int CKPageFrame::ShowHtmlTip(UINT nControlID, LPCSTR lpszPageName)
{
    CWnd* pControl = GetDlgItem(nControlID);
    // A missing control and a tip that can't be created give the same answer, so a caller can't
    // tell them apart.
    if (pControl == NULL)
        return CXHelpTip::kNotClosed;
    CRect rc;
    pControl->GetWindowRect(&rc);
    CXHelpTip tip;
    if (!tip.Create(this, rc.left, rc.top, 300, 200, rc.Width(), rc.Height(), 1))
        return CXHelpTip::kNotClosed;
    tip.SetHtmlPage(lpszPageName, theGlobals.m_strPagesModule);
    return tip.StartModelLoob();
}

BOOL CKPageFrame::LeaveWithJobData()
{
    // Zero is the accepting answer here; any other result turns into FALSE, which means the page
    // must not be left.
    return theBackupManager.m_ProjectDataManager.UpdateWndData_Leave(TRUE) == 0;
}
