// The members of CWnd that hand out GDI wrappers, and the default handlers
// whose arguments are points.
#include "afxwin.h"

CDC* CWnd::GetDC()
{
    // The caller must hand this back through ReleaseDC(), as with GetWindowDC().
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return pDC != NULL ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(AfxGdiHandle(pFont)), bRedraw);
}

// NULL means the window uses the system font.
CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu != NULL ? pMenu->m_hMenu : NULL);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    // With bRevert set, Windows discards the changed copy of the menu and returns NULL.
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

// This and the handlers below ignore their arguments. Default() takes none, so an override that
// calls the base with a different point does not pass that point on.
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    // Default() supplies the result, which tells Windows whether the wheel was handled.
    return (BOOL)Default();
}

LRESULT CWnd::OnNcHitTest(CPoint)
{
    return (LRESULT)Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
