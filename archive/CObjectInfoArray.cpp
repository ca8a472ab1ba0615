/*
 * Owns the records it holds: shared helpers store, load and delete them.
 */
#include "CObjectInfoArray.h"

#include "OwnedObjectList.h"

IMPLEMENT_SERIAL(CObjectInfoArray, CObArray, 0)

CObjectInfoArray::~CObjectInfoArray()
{
    // CObArray's own destructor frees the pointer table but not the objects.
    RemoveAll();
}

void CObjectInfoArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreOwnedObjects(ar, *this);
    else
        LoadOwnedObjects(ar, *this, RUNTIME_CLASS(CObjectInfo));
}

void CObjectInfoArray::RemoveAll()
{
    DeleteOwnedObjects(*this);
}
