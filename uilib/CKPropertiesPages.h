// The child window that carries a wizard: a stack of page dialogs, one shown
// at a time, above a button bar with Next and Previous (and on request a
// third button). The host creates each page from the resource module on its
// first visit, asks the page being left whether it may go, and owns every page
// object it is given.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtempl.h>

class CImageButton;
class CKPageDlg;

// Messages a page sends or posts to its host.
const UINT WM_KPAGES_FIRSTPAGE = WM_USER + 1;  // SetPage (0)
const UINT WM_KPAGES_GOTOPAGE = WM_USER + 4;   // lParam template id; wParam 1 also shows the bar
const UINT WM_KPAGES_GOTOALT = WM_USER + 5;    // lParam secondary id; wParam 1 shows, 2 hides the bar

// Page flags of InsertPage.
const UINT KPAGE_SHOWBAR = 2;
const UINT KPAGE_HIDEBAR = 4;

// Creation flags: which buttons the bar has (2 and 4 Next and Previous, 8 a third).
const UINT KPAGES_NEXT = 2;
const UINT KPAGES_PREVIOUS = 4;
const UINT KPAGES_THIRD = 8;

const UINT IDC_KPAGES_NEXT = 2001;
const UINT IDC_KPAGES_PREVIOUS = 2002;
const UINT IDC_KPAGES_THIRD = 2003;

class CKPropertiesPages : public CWnd
{
public:
    CKPropertiesPages();
    ~CKPropertiesPages() override;

    struct PageRecord
    {
        UINT nFlags;
        UINT nTemplateID;
        HWND hWnd;
        CKPageDlg* pPage;
        UINT nSecondaryID;
    };

    // Set-up; captions and images are read only when the buttons are made.
    void SetTextNext(const CString& strText) { m_strNext = strText; }
    void SetTextPrevious(const CString& strText) { m_strPrevious = strText; }
    // The host keeps its own copy; the caller deletes the bitmap.
    void SetNextImage(HBITMAP hBitmap);
    void SetPreviousImage(HBITMAP hBitmap);
    void SetBtnColors(COLORREF clrNormal, COLORREF clrHot);
    BOOL Create(CWnd* pParent, const RECT& rect, UINT nFlags, UINT nID);
    // With bOwn TRUE the host deletes the bitmap when its window is destroyed.
    void SetFooterImage(HBITMAP hBitmap, BOOL bOwn);
    void SetControlColorBg(COLORREF clr) { m_clrBar = clr; }
    void SetControlVisible(BOOL bShow);

    // The older wizard's rules, for the programs that keep them: pages made at
    // insertion are not activated then; SetPage to the current page asks it
    // to leave and activates it again (a refusal keeps it and counts as
    // done); the handle of page 0 is not given out.
    void SetActivateOnInsert(BOOL bActivate) { m_bActivateOnInsert = bActivate; }
    void SetReactivateCurrent(BOOL bReactivate) { m_bReactivateCurrent = bReactivate; }
    void SetHideFirstHandle(BOOL bHide) { m_bHideFirstHandle = bHide; }

    // Takes ownership of pPage (allocated with new).
    int InsertPage(UINT nTemplateID, CKPageDlg* pPage, UINT nFlags, BOOL bCreate);
    BOOL SetPage(int nIndex);
    void ReCalcLayout();
    HWND GetPageDlgHandle(UINT nTemplateID) const;
    HWND GetPageHandleWnd(int nIndex) const;
    BOOL EnableNextButton(BOOL bEnable);
    BOOL EnablePreviousButton(BOOL bEnable);
    // One-shot targets of the next Next or Previous click.
    BOOL SetBtnNextPage(UINT nTemplateID);
    BOOL SetBtnPrivousPage(UINT nTemplateID);
    // 0 while no page is current.
    UINT GetCurrentPageDlg() const;
    BOOL IsCreated(UINT nTemplateID) const;
    // Destroys the page's window and object; pNewPage (owned from now on)
    // takes its place without a window.
    void DestroyPage(UINT nTemplateID, CKPageDlg* pNewPage);
    void GoNextPage();
    void GoPreviousPage();
    void UpdateAllPages();

    int GetPageCount() const { return (int)m_arrPages.GetSize(); }
    int GetCurrentIndex() const { return m_nCurrent; }
    CKPageDlg* GetPage(int nIndex) const;
    BOOL IsControlVisible() const { return m_bBarVisible; }
    CImageButton* GetNextButton() const { return m_pBtnNext; }
    CImageButton* GetPreviousButton() const { return m_pBtnPrevious; }
    CImageButton* GetThirdButton() const { return m_pBtnThird; }
    UINT GetNextOverride() const { return m_nNextOverride; }
    UINT GetPreviousOverride() const { return m_nPreviousOverride; }
    COLORREF GetBtnColor() const { return m_clrBtn; }
    COLORREF GetBtnColorHot() const { return m_clrBtnHot; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void CreateButtons();
    CRect GetPageRect() const;
    CRect GetControlsRect() const;
    // Where the button of the given order from the right edge stands (0 the
    // rightmost), inside the bar rectangle.
    CRect ButtonRect(const CRect& rcBar, int nFromRight) const;
    CImageButton* MakeButton(UINT nID, const CString& strCaption);
    void StyleStepButton(CImageButton* pButton, HIMAGELIST hImages, const CString& strCaption, UINT nDefaultText);
    BOOL CreatePageWindow(PageRecord& rec);
    int FindTarget(UINT nID, BOOL bSecondary) const;
    void GoOverride(UINT& nOverride, int nFallback);

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnBtnNext();
    afx_msg void OnBtnPrevious();
    afx_msg LRESULT OnMsgFirstPage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGoToPage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMsgGoToPageAlt(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CString m_strPrevious;
    CString m_strNext;
    UINT m_nPreviousOverride;
    UINT m_nNextOverride;
    UINT m_nCreateFlags;
    int m_nBarHeight;
    COLORREF m_clrBar;
    COLORREF m_clrBtn;
    COLORREF m_clrBtnHot;
    BOOL m_bBarVisible;
    CRect m_rcPage;
    int m_nCurrent;
    CArray<PageRecord, const PageRecord&> m_arrPages;
    CImageButton* m_pBtnNext;
    CImageButton* m_pBtnPrevious;
    CImageButton* m_pBtnThird;
    HBITMAP m_hFooter;
    BOOL m_bOwnFooter;
    HIMAGELIST m_hPreviousImages;
    HIMAGELIST m_hNextImages;
    int m_nButtonWidth;
    int m_nButtonTop;
    BOOL m_bActivateOnInsert = TRUE;
    BOOL m_bReactivateCurrent = FALSE;
    BOOL m_bHideFirstHandle = FALSE;
};
