// The handle map: windows attached to objects and temporary objects for other
// windows. An object belongs to the thread that attached it: another thread
// gets a temporary object of its own (the window may be gone, with its object,
// while that thread still holds the pointer), and talks to the window through
// its handle. One window has one object, whatever the thread.
#include "afxwin.h"
#include "afxwndstate.h"

#include <mutex>
#include <shared_mutex>

namespace {

struct PermanentEntry
{
    CWnd* pWnd;
    DWORD dwThreadId;  // the thread that attached it
};

struct PermanentMap
{
    std::shared_mutex lock;
    std::unordered_map<HWND, PermanentEntry> map;
};

PermanentMap& Permanent()
{
    static PermanentMap* p = new PermanentMap;  // never destroyed: windows may outlive static destructors
    return *p;
}

AfxThreadSlot<AfxWndThreadState>& StateSlot()
{
    static AfxThreadSlot<AfxWndThreadState> slot;
    return slot;
}

void NTAPI EndWndThreadState(PVOID, DWORD dwReason, PVOID)
{
    StateSlot().OnThreadEnd(dwReason);
}

}  // namespace

AFX_TLS_CALLBACK(afx_endWndThreadState, EndWndThreadState);

AfxWndThreadState::~AfxWndThreadState()
{
    for (auto& entry : temps) {
        entry.second->m_hWnd = NULL;
        delete entry.second;
    }
}

AfxWndThreadState& AfxGetWndThreadState()
{
    return StateSlot().Get();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (hWnd == NULL)
        return NULL;
    PermanentMap& pm = Permanent();
    std::shared_lock<std::shared_mutex> guard(pm.lock);
    auto it = pm.map.find(hWnd);
    if (it == pm.map.end() || it->second.dwThreadId != ::GetCurrentThreadId())
        return NULL;
    return it->second.pWnd;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == NULL)
        return NULL;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    AfxWndThreadState& ts = AfxGetWndThreadState();
    auto it = ts.temps.find(hWnd);
    if (it != ts.temps.end())
        return it->second;
    CWnd* p = new CWnd;
    p->m_hWnd = hWnd;
    p->m_nFlags |= WF_TEMPORARY;
    ts.temps.emplace(hWnd, p);
    return p;
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (hWndNew == NULL || m_hWnd != NULL)
        return FALSE;
    PermanentMap& pm = Permanent();
    {
        std::unique_lock<std::shared_mutex> guard(pm.lock);
        if (!pm.map.emplace(hWndNew, PermanentEntry{this, ::GetCurrentThreadId()}).second)
            return FALSE;  // another object owns it
    }
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != NULL && !(m_nFlags & WF_TEMPORARY)) {
        PermanentMap& pm = Permanent();
        std::unique_lock<std::shared_mutex> guard(pm.lock);
        auto it = pm.map.find(hWnd);
        if (it != pm.map.end() && it->second.pWnd == this)
            pm.map.erase(it);
    }
    m_hWnd = NULL;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (old == NULL) {
        Detach();
        return FALSE;
    }
    if (old != AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), (int)nID);
    return hWndControl != NULL && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd != NULL && m_pfnSuper != NULL)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = NULL;
    return Detach();
}

void AFXAPI AfxLockTempMaps()
{
    ++AfxGetWndThreadState().nTempLock;
}

BOOL AFXAPI AfxUnlockTempMaps(BOOL bDeleteTemps)
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    if (ts.nTempLock > 0 && --ts.nTempLock > 0)
        return FALSE;
    if (bDeleteTemps) {
        std::unordered_map<HWND, CWnd*> temps;
        temps.swap(ts.temps);
        for (auto& entry : temps) {
            entry.second->m_hWnd = NULL;
            delete entry.second;
        }
    }
    return TRUE;
}

int AFXAPI AfxGetPermanentWndCount()
{
    PermanentMap& pm = Permanent();
    std::shared_lock<std::shared_mutex> guard(pm.lock);
    return static_cast<int>(pm.map.size());
}

int AFXAPI AfxGetTemporaryWndCount()
{
    return static_cast<int>(AfxGetWndThreadState().temps.size());
}
