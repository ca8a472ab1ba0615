/*
 * Wraps a Win32 menu handle that the object owns and destroys. Attach and Detach keep m_hMenu and
 * the permanent handle map in step.
 */
#include "afxgdi.h"

#include "afxgdimaps.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    return AfxWrapperFromHandle<CMenu, HMENU>(AfxHandleKind::menu, hMenu, RUNTIME_CLASS(CMenu),
                                              [](CMenu* p, HMENU h) { p->m_hMenu = h; });
}

BOOL CMenu::Attach(HMENU hMenu)
{
    // A failed LoadMenu arrives here as NULL and leaves the present menu in place.
    if (hMenu == NULL)
        return FALSE;
    if (hMenu != m_hMenu)
        DestroyMenu();  // the object owns the menu it had
    m_hMenu = hMenu;
    AfxSetPermanentHandle(AfxHandleKind::menu, hMenu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h != NULL)
        AfxRemovePermanentHandle(AfxHandleKind::menu, h, this);
    m_hMenu = NULL;
    return h;
}

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == NULL)
        return FALSE;
    // Detach runs first, so the map entry is gone before the handle becomes invalid.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, (LPCSTR)RT_MENU);
    return Attach(::LoadMenuA(hInst, lpszResourceName));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call has no buffer and answers the length without the terminator, hence n + 1
    // below.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, NULL, 0, nFlags);
    if (n <= 0) {
        rString.Empty();
        return n;
    }
    n = ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
    rString.ReleaseBuffer(n);
    return n;
}
