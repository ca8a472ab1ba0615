/*
 * Frees, loads and stores object arrays that own their elements; loading empties the list first
 * and again on any MFC exception, which it passes on.
 */
#include "OwnedObjectList.h"

void DeleteOwnedObjects(CObArray& list)
{
    for (INT_PTR i = 0; i < list.GetSize(); i++)
        delete list[i];
    list.RemoveAll();
}

void LoadOwnedObjects(CArchive& ar, CObArray& list, const CRuntimeClass* pClass)
{
    DeleteOwnedObjects(list);
    DWORD_PTR nCount = ar.ReadCount();
    try {
        for (DWORD_PTR i = 0; i < nCount; i++) {
            UINT nMapped = ar.m_nMapCount;
            CObject* pOb = ar.ReadObject(pClass);
            // We never store a null element; readers take every element as a record.
            if (pOb == NULL)
                AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
            // Reading a new object adds to the archive's map, while a back-reference leaves the
            // count as it was. The object is not deleted here, since it was loaded earlier and has
            // its owner.
            if (ar.m_nMapCount == nMapped)
                AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
            list.Add(pOb);
        }
    } catch (CException*) {
        DeleteOwnedObjects(list);
        throw;
    }
}

void StoreOwnedObjects(CArchive& ar, const CObArray& list)
{
    ar.WriteCount(list.GetSize());
    for (INT_PTR i = 0; i < list.GetSize(); i++)
        ar.WriteObject(list[i]);
}
