#include "CHLinkCtrl.h"

#include <afxstate.h>

#include "CGlobals.h"
#include "CLogger.h"
#include "COutsideActions.h"

BEGIN_MESSAGE_MAP(CHLinkCtrl, CStatic)
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_CONTEXTMENU()
    ON_WM_CTLCOLOR_REFLECT()
    ON_COMMAND(kOpenCommand, &CHLinkCtrl::OnOpenLink)
END_MESSAGE_MAP()

namespace {

const UINT kHandCursor = 32649;
const UINT kOwnLinkCursor = 2036;

bool StartsWithNoCase(const CString& text, const char* prefix)
{
    const int length = lstrlenA(prefix);
    return text.GetLength() >= length && _strnicmp(text, prefix, length) == 0;
}

}  // namespace

CHLinkCtrl::CHLinkCtrl()
    : m_crLink(RGB(0, 0, 255)), m_crVisited(RGB(128, 0, 128)), m_crHover(RGB(255, 0, 0)),
      m_bTrackHover(TRUE), m_bOpenOnClick(TRUE), m_nState(kNormal), m_nStateBeforeHover(kNormal)
{
    HINSTANCE hResources = AfxGetResourceHandle();
    m_hLinkCursor = ::LoadCursorA(hResources, MAKEINTRESOURCEA(kHandCursor));
    if (m_hLinkCursor == NULL)
        m_hLinkCursor = ::LoadCursorA(hResources, MAKEINTRESOURCEA(kOwnLinkCursor));
    if (m_hLinkCursor == NULL)
        m_hLinkCursor = ::LoadCursorA(NULL, MAKEINTRESOURCEA(kHandCursor));
}

CHLinkCtrl::~CHLinkCtrl() {}

CString CHLinkCtrl::OpenableAddress(const CString& target)
{
    CString address = target;
    address.Trim();
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"}) {
        if (StartsWithNoCase(address, scheme))
            return address;
    }
    if (StartsWithNoCase(address, "www."))
        return "http://" + address;
    return CString();
}

COLORREF CHLinkCtrl::StateColour() const
{
    switch (m_nState) {
    case kVisited:
        return m_crVisited;
    case kHover:
        return m_crHover;
    default:
        return m_crLink;
    }
}

HBRUSH CHLinkCtrl::CtlColor(CDC* pDC, UINT)
{
    if (!(GetStyle() & SS_NOTIFY))
        ModifyStyle(0, SS_NOTIFY);
    const DWORD type = GetStyle() & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT)
        return NULL;  // default colouring
    if (m_underlineFont.m_hObject == NULL) {
        LOGFONTA lf = {};
        HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
        if (hFont == NULL)
            hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
        ::GetObjectA(hFont, sizeof(lf), &lf);
        lf.lfUnderline = TRUE;
        m_underlineFont.CreateFontIndirect(&lf);
    }
    pDC->SelectObject(&m_underlineFont);
    pDC->SetTextColor(StateColour());
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
}

BOOL CHLinkCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(m_hLinkCursor);
    return TRUE;
}

void CHLinkCtrl::OnLButtonDown(UINT, CPoint)
{
    PostMessage(WM_COMMAND, kOpenCommand, 0);
}

void CHLinkCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bTrackHover) {
        CRect client;
        GetClientRect(&client);
        const BOOL inside = client.PtInRect(point);
        if (inside && ::GetCapture() != m_hWnd) {
            SetCapture();
            m_nStateBeforeHover = m_nState;
            m_nState = kHover;
            Invalidate();
        } else if (!inside && ::GetCapture() == m_hWnd) {
            LeaveHover();
        }
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CHLinkCtrl::LeaveHover()
{
    if (m_nState == kHover) {
        m_nState = m_nStateBeforeHover;
        Invalidate();
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CHLinkCtrl::OnContextMenu(CWnd*, CPoint)
{
    LeaveHover();
}

void CHLinkCtrl::OnOpenLink()
{
    if (!m_bOpenOnClick)
        return;
    const CString address = OpenableAddress(m_strURL);
    if (address.IsEmpty()) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_WARNING,
                                      "Link not opened: \"" + m_strURL + "\" is not a web or mail address");
        return;
    }
    HCURSOR hPrevious = ::SetCursor(::LoadCursorA(NULL, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
    CWnd* pParent = GetParent();
    const BOOL opened = GetOutsideActions().OpenLink(pParent ? pParent->m_hWnd : NULL, address);
    ::SetCursor(hPrevious);
    if (opened) {
        // Leaving the hover later brings back the visited colour.
        if (m_nState == kHover)
            m_nStateBeforeHover = kVisited;
        else
            m_nState = kVisited;
        Invalidate();
    }
}
