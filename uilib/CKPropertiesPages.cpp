/*
 * Hosts wizard pages in one window above an optional bar with Next, Previous and a third button.
 * InsertPage records a page, and SetPage makes its window when needed, asks the old page to leave,
 * then shows and activates the new one. The buttons and the jump messages work out an index and
 * all end in SetPage. The host owns the pages and buttons: OnDestroy frees them with the window,
 * and the destructor covers a window that was never made. Button images and colours have to be set
 * before Create, which builds the buttons from them.
 */
#include "CKPropertiesPages.h"

#include "CImageButton.h"
#include "CKPageDlg.h"
#include "HighContrastQuery.h"

#include <algorithm>

namespace {

const COLORREF kPageFill = RGB(255, 255, 255);
const int kButtonGap = 5;
const int kButtonHeight = 20;
const UINT kIdsExit = 2290;
const UINT kIdsNext = 90;
const UINT kIdsPrevious = 89;

// Four equal state images side by side: normal, disabled, hot, pressed.
HIMAGELIST StateImagesFrom(HBITMAP hBitmap)
{
    BITMAP bm = {};
    // Fewer than four columns would give images of zero width, so such a bitmap counts as none.
    if (hBitmap == NULL || ::GetObjectA(hBitmap, sizeof(bm), &bm) == 0 || bm.bmWidth < 4)
        return NULL;
    // A bitmap 400 pixels wide gives four images of 100. The list copies the pixels, so hBitmap
    // stays with the caller.
    HIMAGELIST hList = ImageList_Create(bm.bmWidth / 4, bm.bmHeight, ILC_COLOR24, 4, 0);
    if (hList != NULL && ImageList_Add(hList, hBitmap, NULL) < 0) {
        ImageList_Destroy(hList);
        hList = NULL;
    }
    return hList;
}

CString LoadText(UINT nID)
{
    CString s;
    // A string that cannot be loaded leaves s empty.
    s.LoadString(nID);
    return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPropertiesPages, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_KPAGES_NEXT, &CKPropertiesPages::OnBtnNext)
    ON_BN_CLICKED(IDC_KPAGES_PREVIOUS, &CKPropertiesPages::OnBtnPrevious)
    ON_MESSAGE(WM_KPAGES_FIRSTPAGE, &CKPropertiesPages::OnMsgFirstPage)
    ON_MESSAGE(WM_KPAGES_GOTOPAGE, &CKPropertiesPages::OnMsgGoToPage)
    ON_MESSAGE(WM_KPAGES_GOTOALT, &CKPropertiesPages::OnMsgGoToPageAlt)
END_MESSAGE_MAP()

CKPropertiesPages::CKPropertiesPages()
    : m_nPreviousOverride(0),
      m_nNextOverride(0),
      m_nCreateFlags(0),
      m_nBarHeight(25),
      m_clrBar(::GetSysColor(COLOR_BTNFACE)),
      m_clrBtn(::GetSysColor(COLOR_BTNFACE)),
      m_clrBtnHot(::GetSysColor(COLOR_BTNFACE)),
      m_bBarVisible(TRUE),
      m_rcPage(0, 0, 0, 0),
      m_nCurrent(-1),
      m_pBtnNext(NULL),
      m_pBtnPrevious(NULL),
      m_pBtnThird(NULL),
      m_hFooter(NULL),
      m_bOwnFooter(FALSE),
      m_hPreviousImages(NULL),
      m_hNextImages(NULL),
      m_nButtonWidth(100),
      m_nButtonTop(22)
{
}

CKPropertiesPages::~CKPropertiesPages()
{
    if (::IsWindow(m_hWnd))
        DestroyWindow();  // here, while OnDestroy is still this class's
    // A host whose window was never made still owns what it was given.
    for (int i = 0; i < m_arrPages.GetSize(); ++i)
        delete m_arrPages[i].pPage;
    m_arrPages.RemoveAll();
    // When OnDestroy has run, these pointers and handles are already NULL, so nothing is freed
    // twice.
    delete m_pBtnNext;
    delete m_pBtnPrevious;
    delete m_pBtnThird;
    if (m_bOwnFooter && m_hFooter != NULL)
        ::DeleteObject(m_hFooter);
    if (m_hPreviousImages != NULL)
        ImageList_Destroy(m_hPreviousImages);
    if (m_hNextImages != NULL)
        ImageList_Destroy(m_hNextImages);
}

void CKPropertiesPages::SetNextImage(HBITMAP hBitmap)
{
    if (m_hNextImages != NULL)
        ImageList_Destroy(m_hNextImages);
    // An unusable bitmap gives NULL, and the button then falls back to its caption.
    m_hNextImages = StateImagesFrom(hBitmap);
}

void CKPropertiesPages::SetPreviousImage(HBITMAP hBitmap)
{
    if (m_hPreviousImages != NULL)
        ImageList_Destroy(m_hPreviousImages);
    m_hPreviousImages = StateImagesFrom(hBitmap);
}

void CKPropertiesPages::SetBtnColors(COLORREF clrNormal, COLORREF clrHot)
{
    // MakeButton reads both colours, so they affect just the buttons made afterwards.
    m_clrBtn = clrNormal;
    m_clrBtnHot = clrHot;
}

BOOL CKPropertiesPages::Create(CWnd* pParent, const RECT& rect, UINT nFlags, UINT nID)
{
    LPCSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), NULL, NULL);
    // WS_CLIPCHILDREN keeps the host's own painting off the pages and buttons. WM_SIZE can arrive
    // during this call, before any button exists, and the layout code allows for that.
    if (!CWnd::Create(lpszClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, rect, pParent, nID))
        return FALSE;
    // Stored before CreateButtons, which reads the flags to decide what to make.
    m_nCreateFlags = nFlags;
    CreateButtons();
    return TRUE;
}

void CKPropertiesPages::SetFooterImage(HBITMAP hBitmap, BOOL bOwn)
{
    // Passing the present bitmap again does not delete it, so a call can change the ownership
    // alone.
    if (m_bOwnFooter && m_hFooter != NULL && m_hFooter != hBitmap)
        ::DeleteObject(m_hFooter);
    m_hFooter = hBitmap;
    m_bOwnFooter = bOwn;
}

CImageButton* CKPropertiesPages::MakeButton(UINT nID, const CString& strCaption)
{
    CImageButton* pButton = new CImageButton;
    // The position is provisional; ReCalcLayout moves the buttons into the bar once they are made.
    CRect rc(0, 0, m_nButtonWidth, kButtonHeight);
    if (!pButton->Create(strCaption, WS_CHILD | WS_VISIBLE, rc, this, nID)) {
        delete pButton;
        return NULL;
    }
    pButton->SetFaceColor(m_clrBtn);
    pButton->SetFaceColorHot(m_clrBtnHot);
    return pButton;
}

void CKPropertiesPages::StyleStepButton(CImageButton* pButton, HIMAGELIST hImages, const CString& strCaption,
                                        UINT nDefaultText)
{
    // In high contrast the caption is used even when images are there, since their colours would
    // not follow the scheme.
    if (hImages != NULL && !IsHighContrastScheme()) {
        pButton->m_nBorderStyle = 3;
        pButton->SetImageList(-1, hImages);
        pButton->SetImagelistOrder(0, 3, 1, 2);
        pButton->SetWindowText("");
        return;
    }
    pButton->SetWindowText(strCaption.IsEmpty() ? LoadText(nDefaultText) : strCaption);
}

void CKPropertiesPages::CreateButtons()
{
    // Next and Previous come as a pair: a flag for just one of them makes no buttons, and the
    // third button is made only along with both.
    const UINT kTwo = KPAGES_NEXT | KPAGES_PREVIOUS;
    BOOL bThird = (m_nCreateFlags & (kTwo | KPAGES_THIRD)) == (kTwo | KPAGES_THIRD);
    if ((m_nCreateFlags & kTwo) != kTwo)
        return;
    // Made in this order; the first that fails stops the rest.
    if (bThird && (m_pBtnThird = MakeButton(IDC_KPAGES_THIRD, LoadText(kIdsExit))) == NULL)
        return;
    if ((m_pBtnNext = MakeButton(IDC_KPAGES_NEXT, "")) == NULL)
        return;
    StyleStepButton(m_pBtnNext, m_hNextImages, m_strNext, kIdsNext);
    if ((m_pBtnPrevious = MakeButton(IDC_KPAGES_PREVIOUS, "")) == NULL)
        return;
    StyleStepButton(m_pBtnPrevious, m_hPreviousImages, m_strPrevious, kIdsPrevious);
    ReCalcLayout();
}

CRect CKPropertiesPages::GetPageRect() const
{
    CRect rc;
    GetClientRect(&rc);
    if (m_bBarVisible)
        rc.bottom = std::max(rc.top, rc.bottom - m_nBarHeight);
    return rc;
}

CRect CKPropertiesPages::GetControlsRect() const
{
    if (!m_bBarVisible)
        return CRect(0, 0, 0, 0);
    CRect rc;
    GetClientRect(&rc);
    // The same formula as the page's bottom edge, so page and bar meet without gap or overlap.
    rc.top = std::max(rc.top, rc.bottom - m_nBarHeight);
    return rc;
}

// Slots count from the right end of the bar. With the bar ending at x 600, buttons 100 wide and a
// gap of 5, slot 0 spans 495..595 and slot 1 spans 390..490.
CRect CKPropertiesPages::ButtonRect(const CRect& rcBar, int nFromRight) const
{
    int right = rcBar.right - kButtonGap - nFromRight * (m_nButtonWidth + kButtonGap);
    return CRect(right - m_nButtonWidth, rcBar.bottom - m_nButtonTop, right, rcBar.bottom - 2);
}

void CKPropertiesPages::ReCalcLayout()
{
    // The bar can be switched on or off before the window exists; the layout then waits for
    // Create.
    if (m_hWnd == NULL)
        return;
    m_rcPage = GetPageRect();
    // Only the current page is fitted here. Hidden pages keep their old size until SetPage shows
    // them.
    if (m_nCurrent >= 0 && m_nCurrent < m_arrPages.GetSize() && ::IsWindow(m_arrPages[m_nCurrent].hWnd)) {
        HWND hPage = m_arrPages[m_nCurrent].hWnd;
        ::MoveWindow(hPage, m_rcPage.left, m_rcPage.top, m_rcPage.Width(), m_rcPage.Height(), TRUE);
        ::InvalidateRect(hPage, NULL, FALSE);
    }
    if (!m_bBarVisible)
        return;
    CRect rcBar = GetControlsRect();
    // Without the third button Next stands one gap further in.
    int nSlot = m_pBtnThird != NULL ? 0 : -1;
    CRect rc;
    if (m_pBtnThird != NULL && m_pBtnThird->m_hWnd != NULL) {
        rc = ButtonRect(rcBar, 0);
        m_pBtnThird->MoveButton(&rc);
    }
    // With the third button Next takes slot 1; without it slot 0, moved in by the gap, so in a bar
    // ending at 600 it spans 490..590.
    CRect rcNext = ButtonRect(rcBar, nSlot + 1);
    if (m_pBtnThird == NULL)
        rcNext.OffsetRect(-kButtonGap, 0);
    if (m_pBtnNext != NULL && m_pBtnNext->m_hWnd != NULL)
        m_pBtnNext->MoveButton(&rcNext);
    if (m_pBtnPrevious != NULL && m_pBtnPrevious->m_hWnd != NULL) {
        rc = rcNext;
        // Previous stands one button and one gap to the left of wherever Next ended up.
        rc.OffsetRect(-(m_nButtonWidth + kButtonGap), 0);
        m_pBtnPrevious->MoveButton(&rc);
    }
}

void CKPropertiesPages::SetControlVisible(BOOL bShow)
{
    // Set before the layout is recalculated, because the page and bar rectangles both depend on
    // it.
    m_bBarVisible = bShow;
    for (CImageButton* pButton : {m_pBtnThird, m_pBtnNext, m_pBtnPrevious})
        if (pButton != NULL && pButton->m_hWnd != NULL)
            pButton->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    ReCalcLayout();
    if (m_hWnd != NULL)
        Invalidate(TRUE);
}

CKPageDlg* CKPropertiesPages::GetPage(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_arrPages.GetSize() ? m_arrPages[nIndex].pPage : NULL;
}

// Makes the page's window, places it and tells the page. On failure rec.hWnd stays as it was, NULL
// for a page without a window, so a later SetPage tries again.
BOOL CKPropertiesPages::CreatePageWindow(PageRecord& rec)
{
    // CDialog::Create finds the template in the resource module first.
    if (rec.pPage == NULL || !rec.pPage->Create(rec.nTemplateID, this))
        return FALSE;
    rec.pPage->SetParent(this);
    m_rcPage = GetPageRect();
    rec.pPage->SetWindowPos(NULL, m_rcPage.left, m_rcPage.top, 0, 0,
                            SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    rec.pPage->EnableWindow(TRUE);
    rec.hWnd = rec.pPage->m_hWnd;
    // Called last, when the page's window and controls exist and can be filled.
    rec.pPage->OnCreatePage();
    return TRUE;
}

// Adds a page at the end and returns its index; the host owns pPage from then on. The page is
// recorded even when its window is not made or fails, as SetPage can make it later. Activation
// here does not change the current index, and it happens before the page is in the list.
int CKPropertiesPages::InsertPage(UINT nTemplateID, CKPageDlg* pPage, UINT nFlags, BOOL bCreate)
{
    PageRecord rec = {nFlags, nTemplateID, NULL, pPage, 0};
    if (bCreate && m_hWnd != NULL && CreatePageWindow(rec) && m_bActivateOnInsert) {
        pPage->OnSetActive();
        pPage->m_bFirstActivation = FALSE;
    }
    return (int)m_arrPages.Add(rec);
}

// The single way to change pages. Asking again for the current page skips the leaving step unless
// m_bReactivateCurrent is set, but still shows and activates it.
BOOL CKPropertiesPages::SetPage(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_arrPages.GetSize())
        return FALSE;
    if ((nIndex != m_nCurrent || m_bReactivateCurrent) && m_nCurrent >= 0) {
        PageRecord& cur = m_arrPages[m_nCurrent];
        if (::IsWindow(cur.hWnd)) {
            // Asked before anything is hidden or created, so a page that refuses stays on screen
            // unchanged.
            if (!cur.pPage->OnKillActive(nIndex, m_arrPages[nIndex].nTemplateID))
                return m_bReactivateCurrent;
            if (nIndex != m_nCurrent)
                ::ShowWindow(cur.hWnd, SW_HIDE);
        }
    }
    // The handle is NULL before the first visit and again after DestroyPage has exchanged the
    // page.
    if (m_arrPages[nIndex].hWnd == NULL && !CreatePageWindow(m_arrPages[nIndex]))
        return FALSE;
    // Fetched only now, because OnCreatePage is page code that may add pages and so move the
    // array's elements.
    PageRecord& rec = m_arrPages[nIndex];
    // Has to be set before the bar is shown or hidden below: that recalculates the layout, which
    // resizes the page at this index.
    m_nCurrent = nIndex;
    m_rcPage = GetPageRect();
    ::MoveWindow(rec.hWnd, m_rcPage.left, m_rcPage.top, m_rcPage.Width(), m_rcPage.Height(), TRUE);
    ::ShowWindow(rec.hWnd, SW_SHOW);
    ::RedrawWindow(rec.hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::SetFocus(rec.hWnd);
    // A page with neither flag leaves the bar as the previous page had it; with both, showing
    // wins.
    if (rec.nFlags & KPAGE_SHOWBAR)
        SetControlVisible(TRUE);
    else if (rec.nFlags & KPAGE_HIDEBAR)
        SetControlVisible(FALSE);
    // Both buttons are enabled before OnSetActive, so a page can disable one there. The other way
    // round its choice would be undone.
    if (m_bBarVisible) {
        EnableNextButton(TRUE);
        EnablePreviousButton(TRUE);
    }
    CKPageDlg* pPage = rec.pPage;
    pPage->OnSetActive();
    pPage->m_bFirstActivation = FALSE;
    return TRUE;
}

HWND CKPropertiesPages::GetPageDlgHandle(UINT nTemplateID) const
{
    // The first page with the ID counts. NULL means either that there is none or that its window
    // is not made yet, and IsCreated treats both alike.
    for (int i = 0; i < m_arrPages.GetSize(); ++i)
        if (m_arrPages[i].nTemplateID == nTemplateID)
            return m_arrPages[i].hWnd;
    return NULL;
}

HWND CKPropertiesPages::GetPageHandleWnd(int nIndex) const
{
    // In this mode index 0 answers as if it had no window, even when it has one.
    if (nIndex == 0 && m_bHideFirstHandle)
        return NULL;
    return nIndex >= 0 && nIndex < m_arrPages.GetSize() ? m_arrPages[nIndex].hWnd : NULL;
}

BOOL CKPropertiesPages::EnableNextButton(BOOL bEnable)
{
    if (m_pBtnNext == NULL || m_pBtnNext->m_hWnd == NULL)
        return FALSE;
    m_pBtnNext->EnableWindow(bEnable);
    return TRUE;
}

BOOL CKPropertiesPages::EnablePreviousButton(BOOL bEnable)
{
    if (m_pBtnPrevious == NULL || m_pBtnPrevious->m_hWnd == NULL)
        return FALSE;
    m_pBtnPrevious->EnableWindow(bEnable);
    return TRUE;
}

BOOL CKPropertiesPages::SetBtnNextPage(UINT nTemplateID)
{
    // Redirects Next for one move: GoOverride clears it once the target is found, and a jump by
    // message drops it too. 0 restores the plain order.
    m_nNextOverride = nTemplateID;
    return TRUE;
}

BOOL CKPropertiesPages::SetBtnPrivousPage(UINT nTemplateID)
{
    m_nPreviousOverride = nTemplateID;
    return TRUE;
}

UINT CKPropertiesPages::GetCurrentPageDlg() const
{
    return m_nCurrent >= 0 && m_nCurrent < m_arrPages.GetSize() ? m_arrPages[m_nCurrent].nTemplateID : 0;
}

BOOL CKPropertiesPages::IsCreated(UINT nTemplateID) const
{
    return GetPageDlgHandle(nTemplateID) != NULL;
}

// Exchanges the page in its slot, so index, flags and ID stay the same. The old object is deleted,
// and the host takes over pNewPage, whose window is made by the next SetPage. With NULL the slot
// remains, but SetPage can no longer create a window for it.
void CKPropertiesPages::DestroyPage(UINT nTemplateID, CKPageDlg* pNewPage)
{
    for (int i = 0; i < m_arrPages.GetSize(); ++i) {
        PageRecord& rec = m_arrPages[i];
        if (rec.nTemplateID != nTemplateID)
            continue;
        CKPageDlg* pOld = rec.pPage;
        if (::IsWindow(rec.hWnd)) {
            // Told while its window still exists, so it can read its controls one last time.
            pOld->OnDestroyPage();
            pOld->DestroyWindow();
        }
        delete pOld;
        rec.pPage = pNewPage;
        rec.hWnd = NULL;
        if (pNewPage != NULL)
            pNewPage->m_bFirstActivation = TRUE;
        return;
    }
    delete pNewPage;  // no such page: the host still owns what it was given
}

// Searches by template ID or by secondary ID; the first match wins and -1 means none.
int CKPropertiesPages::FindTarget(UINT nID, BOOL bSecondary) const
{
    for (int i = 0; i < m_arrPages.GetSize(); ++i) {
        const PageRecord& rec = m_arrPages[i];
        if (bSecondary ? rec.nSecondaryID == nID : rec.nTemplateID == nID)
            return i;
    }
    return -1;
}

// Shared by Next and Previous: a set override beats the neighbour in nFallback, and -1 there means
// that there is nowhere to go. Template IDs are searched before secondary ones.
void CKPropertiesPages::GoOverride(UINT& nOverride, int nFallback)
{
    if (nOverride != 0) {
        int nTarget = FindTarget(nOverride, FALSE);
        if (nTarget < 0)
            nTarget = FindTarget(nOverride, TRUE);
        if (nTarget < 0)
            return;  // the override stays for a later page list
        // Cleared before SetPage, since the new page may set overrides of its own in OnSetActive;
        // clearing afterwards would wipe them. Both go, because they were meant for the page being
        // left.
        m_nNextOverride = m_nPreviousOverride = 0;
        SetPage(nTarget);
        return;
    }
    if (nFallback >= 0)
        SetPage(nFallback);
}

void CKPropertiesPages::GoNextPage()
{
    if (m_arrPages.GetSize() == 0)
        return;
    // On the last page this is -1 and Next does nothing; before any page is current it is 0, the
    // first.
    int nNext = m_nCurrent + 1 < m_arrPages.GetSize() ? m_nCurrent + 1 : -1;
    GoOverride(m_nNextOverride, nNext);
}

void CKPropertiesPages::GoPreviousPage()
{
    if (m_arrPages.GetSize() == 0)
        return;
    // On the first page there is no neighbour, so only an override can move back.
    GoOverride(m_nPreviousOverride, m_nCurrent >= 1 ? m_nCurrent - 1 : -1);
}

void CKPropertiesPages::OnBtnNext()
{
    GoNextPage();
}

void CKPropertiesPages::OnBtnPrevious()
{
    GoPreviousPage();
}

void CKPropertiesPages::UpdateAllPages()
{
    // The colours-changed message has reached every page window already;
    // each shows its new colours once repainted, hidden ones on their next show.
    for (int i = 0; i < m_arrPages.GetSize(); ++i)
        if (::IsWindow(m_arrPages[i].hWnd))
            ::RedrawWindow(m_arrPages[i].hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

LRESULT CKPropertiesPages::OnMsgFirstPage(WPARAM, LPARAM)
{
    return SetPage(0);
}

LRESULT CKPropertiesPages::OnMsgGoToPage(WPARAM wParam, LPARAM lParam)
{
    int nTarget = FindTarget((UINT)lParam, FALSE);
    if (nTarget < 0)
        return 0;
    // A direct jump makes pending overrides pointless; as in GoOverride, they go before the new
    // page can set its own.
    m_nNextOverride = m_nPreviousOverride = 0;
    BOOL bDone = SetPage(nTarget);
    // Comes after SetPage so that the sender's wish prevails over the page's own bar flag.
    if (wParam == 1)
        SetControlVisible(TRUE);
    return bDone;
}

LRESULT CKPropertiesPages::OnMsgGoToPageAlt(WPARAM wParam, LPARAM lParam)
{
    // Looks at secondary IDs only; a template ID is not found here.
    int nTarget = FindTarget((UINT)lParam, TRUE);
    if (nTarget < 0)
        return 0;
    m_nNextOverride = m_nPreviousOverride = 0;
    BOOL bDone = SetPage(nTarget);
    if (wParam == 1)
        SetControlVisible(TRUE);
    else if (wParam == 2)
        SetControlVisible(FALSE);
    return bDone;
}

void CKPropertiesPages::OnPaint()
{
    CPaintDC dc(this);
    dc.FillSolidRect(GetPageRect(), kPageFill);
    if (!m_bBarVisible)
        return;
    CRect rcBar = GetControlsRect();
    dc.FillSolidRect(&rcBar, m_clrBar);
    // Under high contrast the bar stays plain, without the footer picture.
    if (m_hFooter == NULL || IsHighContrastScheme())
        return;
    BITMAP bm = {};
    // Zero means that the handle is no bitmap any more; the bar is then left without it.
    if (::GetObjectA(m_hFooter, sizeof(bm), &bm) == 0)
        return;
    HDC hMem = ::CreateCompatibleDC(dc.GetSafeHdc());
    HGDIOBJ hOld = ::SelectObject(hMem, m_hFooter);
    ::BitBlt(dc.GetSafeHdc(), rcBar.left, rcBar.top + 5, bm.bmWidth, bm.bmHeight, hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
}

void CKPropertiesPages::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    ReCalcLayout();
    Invalidate(FALSE);
}

BOOL CKPropertiesPages::OnEraseBkgnd(CDC* pDC)
{
    return CWnd::OnEraseBkgnd(pDC);
}

// Frees everything the host owns while the windows still exist: a parent gets WM_DESTROY before
// its children do. Pointers and handles are reset afterwards, because the destructor looks at the
// same members. OnDestroyPage is not called on this way out.
void CKPropertiesPages::OnDestroy()
{
    for (int i = 0; i < m_arrPages.GetSize(); ++i) {
        PageRecord& rec = m_arrPages[i];
        if (::IsWindow(rec.hWnd))
            rec.pPage->DestroyWindow();
        delete rec.pPage;
    }
    m_arrPages.RemoveAll();
    // With the list empty, no index may count as current.
    m_nCurrent = -1;
    for (CImageButton** ppButton : {&m_pBtnThird, &m_pBtnNext, &m_pBtnPrevious}) {
        if (*ppButton != NULL && (*ppButton)->m_hWnd != NULL)
            (*ppButton)->DestroyWindow();
        delete *ppButton;
        *ppButton = NULL;
    }
    if (m_bOwnFooter && m_hFooter != NULL)
        ::DeleteObject(m_hFooter);
    // A bitmap that is not owned is merely forgotten; its owner still has to free it.
    m_hFooter = NULL;
    m_bOwnFooter = FALSE;
    if (m_hPreviousImages != NULL)
        ImageList_Destroy(m_hPreviousImages);
    if (m_hNextImages != NULL)
        ImageList_Destroy(m_hNextImages);
    m_hPreviousImages = m_hNextImages = NULL;
    CWnd::OnDestroy();
}

BOOL CKPropertiesPages::PreTranslateMessage(MSG* pMsg)
{
    return CWnd::PreTranslateMessage(pMsg);
}
