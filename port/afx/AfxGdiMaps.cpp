/*
 * Keeps a per-thread record of which wrapper object stands for a GDI, DC, menu or image list
 * handle. Lookups try the permanent map, where callers register their own objects, before the
 * temporary map, whose wrappers this code owns and deletes. Temporaries go away in
 * AfxDeleteTempGdiObjects or at thread end, and both ways clear the wrapper's handle first, so its
 * destructor finds nothing to release.
 */
#include "afxgdimaps.h"

#include "afxgdi.h"
#include "afxcmn.h"
#include "afxwndstate.h"

#include <atomic>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The kind's numeric value indexes the map arrays unchecked, so a new kind needs this count raised
// and a case in DeleteTemporary.
const int kKinds = 4;

void DeleteTemporary(AfxHandleKind kind, CObject* pObject);

// Made on first use, so a thread that never made a wrapper pays nothing;
// freed with its temporaries as the thread ends.
struct ThreadMaps
{
    std::unordered_map<HANDLE, CObject*> permanent[kKinds];
    std::unordered_map<HANDLE, CObject*> temporary[kKinds];
    std::vector<std::pair<AfxHandleKind, CObject*>> temps;  // every temporary, replaced ones too

    ~ThreadMaps()
    {
        for (auto& [kind, pObject] : temps)
            DeleteTemporary(kind, pObject);
    }
};

// Temporary wrappers alive in all threads.
std::atomic<int> g_nTemporaries{0};

AfxThreadSlot<ThreadMaps>& MapsSlot()
{
    static AfxThreadSlot<ThreadMaps> slot;
    return slot;
}

ThreadMaps& Maps()
{
    return MapsSlot().Get();
}

void NTAPI EndThreadMaps(PVOID, DWORD dwReason, PVOID)
{
    MapsSlot().OnThreadEnd(dwReason);
}

void DeleteTemporary(AfxHandleKind kind, CObject* pObject)
{
    --g_nTemporaries;
    switch (kind) {
    case AfxHandleKind::gdi:
        static_cast<CGdiObject*>(pObject)->m_hObject = NULL;
        break;
    case AfxHandleKind::dc: {
        CDC* pDC = static_cast<CDC*>(pObject);
        pDC->m_hDC = pDC->m_hAttribDC = NULL;
        break;
    }
    case AfxHandleKind::menu:
        static_cast<CMenu*>(pObject)->m_hMenu = NULL;
        break;
    case AfxHandleKind::imageList:
        static_cast<CImageList*>(pObject)->m_hImageList = NULL;
        break;
    }
    delete pObject;
}

}  // namespace

AFX_TLS_CALLBACK(afx_endThreadMaps, EndThreadMaps);

CObject* AfxLookupHandle(AfxHandleKind kind, HANDLE h)
{
    ThreadMaps& m = Maps();
    int k = (int)kind;
    auto it = m.permanent[k].find(h);
    if (it != m.permanent[k].end())
        return it->second;
    it = m.temporary[k].find(h);
    return it != m.temporary[k].end() ? it->second : NULL;
}

void AfxSetPermanentHandle(AfxHandleKind kind, HANDLE h, CObject* pObject)
{
    Maps().permanent[(int)kind][h] = pObject;
}

void AfxRemovePermanentHandle(AfxHandleKind kind, HANDLE h, CObject* pObject)
{
    auto& map = Maps().permanent[(int)kind];
    auto it = map.find(h);
    // The entry may by now belong to another object registered under the same handle value; that
    // one must stay.
    if (it != map.end() && it->second == pObject)
        map.erase(it);
}

void AfxAddTemporaryHandle(AfxHandleKind kind, HANDLE h, CObject* pObject)
{
    ThreadMaps& m = Maps();
    // A second temporary for a handle replaces the first in the map only; the first stays in
    // temps, so pointers to it hold until the next cleanup.
    m.temporary[(int)kind][h] = pObject;
    m.temps.emplace_back(kind, pObject);
    ++g_nTemporaries;
}

void AfxDeleteTempGdiObjects()
{
    ThreadMaps* pMaps = MapsSlot().Peek();
    if (pMaps == NULL)
        return;
    // The list is moved out and the maps emptied before the first delete, so a destructor that
    // comes back here cannot find a dying wrapper or disturb the loop.
    std::vector<std::pair<AfxHandleKind, CObject*>> temps;
    temps.swap(pMaps->temps);
    for (auto& map : pMaps->temporary)
        map.clear();
    for (auto& [kind, pObject] : temps)
        DeleteTemporary(kind, pObject);
}

int AfxGetTemporaryHandleObjectCount()
{
    return g_nTemporaries.load();
}
