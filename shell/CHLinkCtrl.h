// A static text that behaves as a web link: underlined, coloured by state,
// the hand cursor over it, and a click opens its address. Only web and mail
// addresses are opened: a link's target may come from a program definition
// read from an archive, and a click must never start a program.
#pragma once
#include <afxwin.h>

class CHLinkCtrl : public CStatic
{
public:
    enum { kOpenCommand = 222 };
    enum State { kNormal = 0, kVisited = 1, kHover = 2 };

    CHLinkCtrl();
    ~CHLinkCtrl() override;

    void SetHyperLink(const CString& url) { m_strURL = url; }
    const CString& GetHyperLink() const { return m_strURL; }
    int GetState() const { return m_nState; }
    COLORREF StateColour() const;

    // The address to open for target, "" when it is not a web or mail address.
    static CString OpenableAddress(const CString& target);

    COLORREF m_crLink;
    COLORREF m_crVisited;
    COLORREF m_crHover;
    BOOL m_bTrackHover;
    BOOL m_bOpenOnClick;

protected:
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnOpenLink();

    DECLARE_MESSAGE_MAP()

private:
    void LeaveHover();

    CString m_strURL;
    HCURSOR m_hLinkCursor;
    int m_nState;
    int m_nStateBeforeHover;
    CFont m_underlineFont;
};
