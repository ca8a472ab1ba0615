/*
 * Ties a GDI handle to its wrapper object and keeps the permanent handle map in step. Attach()
 * takes ownership and registers the handle, Detach() undoes both, and the destructor deletes
 * whatever is still attached.
 */
#include "afxgdi.h"

#include "afxgdimaps.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return AfxWrapperFromHandle<CGdiObject, HGDIOBJ>(AfxHandleKind::gdi, hObject, RUNTIME_CLASS(CGdiObject),
                                                     [](CGdiObject* p, HGDIOBJ h) { p->m_hObject = h; });
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (hObject == NULL)
        return FALSE;
    // The previously held object is deleted, not merely released.
    DeleteObject();
    m_hObject = hObject;
    AfxSetPermanentHandle(AfxHandleKind::gdi, hObject, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h != NULL)
        AfxRemovePermanentHandle(AfxHandleKind::gdi, h, this);
    m_hObject = NULL;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == NULL)
        return FALSE;
    // Detach() runs first, so the map entry is gone before the handle dies.
    return ::DeleteObject(Detach());
}
