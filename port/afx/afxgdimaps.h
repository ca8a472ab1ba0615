// Handle-to-wrapper maps of the GDI objects, device contexts, menus and image
// lists, one set per thread as in the class library. A permanent entry is an
// object that owns its handle (Attach); a temporary one is made by FromHandle
// for a handle no object owns and is deleted by AfxDeleteTempGdiObjects.
#pragma once
#include "afx.h"

enum class AfxHandleKind
{
    gdi,
    dc,
    menu,
    imageList
};

// The permanent wrapper of a handle, else its temporary one, else NULL.
CObject* AfxLookupHandle(AfxHandleKind kind, HANDLE h);
void AfxSetPermanentHandle(AfxHandleKind kind, HANDLE h, CObject* pObject);
// Only removes the entry while it still names pObject.
void AfxRemovePermanentHandle(AfxHandleKind kind, HANDLE h, CObject* pObject);
// The map takes pObject; its handle member is cleared before it is deleted.
void AfxAddTemporaryHandle(AfxHandleKind kind, HANDLE h, CObject* pObject);
// Temporary wrappers of every kind alive in all threads; a thread's go at
// its idle time or when it ends.
int AfxGetTemporaryHandleObjectCount();

// FromHandle for wrapper classes of one kind: an existing wrapper of class T
// (pClass) or a derived class, else a new temporary T made by setHandle.
template <class T, class H>
T* AfxWrapperFromHandle(AfxHandleKind kind, H h, CRuntimeClass* pClass, void (*setHandle)(T*, H))
{
    if (h == NULL)
        return NULL;
    CObject* pFound = AfxLookupHandle(kind, (HANDLE)h);
    if (pFound != NULL && pFound->IsKindOf(pClass))
        return static_cast<T*>(pFound);
    T* pTemp = new T;
    setHandle(pTemp, h);
    AfxAddTemporaryHandle(kind, (HANDLE)h, pTemp);
    return pTemp;
}
