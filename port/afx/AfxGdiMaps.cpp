#include "afxgdimaps.h"

#include "afxgdi.h"
#include "afxcmn.h"

#include <atomic>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const int kKinds = 4;

struct ThreadMaps
{
    std::unordered_map<HANDLE, CObject*> permanent[kKinds];
    std::unordered_map<HANDLE, CObject*> temporary[kKinds];
    std::vector<std::pair<AfxHandleKind, CObject*>> temps;  // every temporary, replaced ones too
};

// Temporary wrappers alive in all threads.
std::atomic<int> g_nTemporaries{0};

void DeleteTemporary(AfxHandleKind kind, CObject* pObject);

bool ShutdownInProgress()
{
    using Fn = BOOLEAN(WINAPI*)();
    static const Fn fn =
        reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "RtlDllShutdownInProgress")));
    return fn != NULL && fn() != FALSE;
}

// Made on first use, so a thread that never made a wrapper pays nothing;
// freed with its temporaries when the thread ends.
struct ThreadMapsHolder
{
    ThreadMaps* p = NULL;
    ~ThreadMapsHolder()
    {
        // At process exit the other threads are already gone, perhaps holding
        // the window system's locks: freeing wrappers then can hang for ever.
        if (p == NULL || ShutdownInProgress())
            return;
        for (auto& [kind, pObject] : p->temps)
            DeleteTemporary(kind, pObject);
        delete p;
    }
};

thread_local ThreadMapsHolder t_maps;

ThreadMaps& Maps()
{
    if (t_maps.p == NULL)
        t_maps.p = new ThreadMaps;
    return *t_maps.p;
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
    if (it != map.end() && it->second == pObject)
        map.erase(it);
}

void AfxAddTemporaryHandle(AfxHandleKind kind, HANDLE h, CObject* pObject)
{
    ThreadMaps& m = Maps();
    m.temporary[(int)kind][h] = pObject;
    m.temps.emplace_back(kind, pObject);
    ++g_nTemporaries;
}

void AfxDeleteTempGdiObjects()
{
    ThreadMaps* pMaps = t_maps.p;
    if (pMaps == NULL)
        return;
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
