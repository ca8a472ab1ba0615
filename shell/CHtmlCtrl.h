// An HTML view used as a dialog control. The wizards show pages of the
// program's resource modules in it, and those pages talk back through links
// of the "KEVENT:" scheme: the control hands such a link's address to its
// parent, but only from a page of the program's own file or of a module in
// the program's folder, since the commands can end wizards and open help
// paths and the control also shows outside content (mail previews, pages
// reached by links).
#pragma once
#include <afxhtml.h>

class CHtmlCtrl : public CHtmlView
{
    DECLARE_DYNAMIC(CHtmlCtrl)
public:
    enum {
        // Posted to the parent: wParam 0, lParam a GlobalAlloc copy of the
        // whole address, which the receiver frees with GlobalFree.
        kAppCommandMessage = WM_USER + 121,
        // Posted to the parent when a document finished loading.
        kDocumentCompleteMessage = WM_USER + 122,
    };

    CHtmlCtrl();
    ~CHtmlCtrl() override;

    // The static control nID of pParent is a placeholder: the control takes
    // its place, rectangle and id. FALSE when there is no such control or
    // creation fails.
    BOOL CreateFromStatic(UINT nID, CWnd* pParent);
    BOOL CreateHtmlWnd(CRect rect, CWnd* pParent, UINT nID, DWORD dwStyle);
    // Shows res://<module>/<page>; an empty module means the current
    // resource module. Nothing happens when its path cannot be had.
    void NavigateRes(const CString& page, const CString& module);

    void SetCancelRButton(BOOL bCancel) { m_bCancelRButton = bCancel; }
    void SetCancelMouseSelect(BOOL bCancel) { m_bCancelMouseSelect = bCancel; }

    // A hook for derived classes; the control itself never calls it.
    virtual void OnAppCmd(const char* lpszWhere);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // TRUE for the program's own file and for modules in its folder.
    static BOOL IsOwnModule(const CString& modulePath);

protected:
    // The owner owns the object: nothing is deleted with the window.
    void PostNcDestroy() override;
    void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                           LPCSTR lpszHeaders, BOOL* pbCancel) override;
    void OnDocumentComplete(LPCSTR lpszURL) override;

    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    BOOL IsEditableAt(POINT screenPoint) const;
    void PostAppCommand(LPCSTR lpszURL);

    BOOL m_bCancelRButton;
    BOOL m_bCancelMouseSelect;
};
