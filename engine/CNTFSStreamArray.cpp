/*
 * Saves the stream list as a count followed by one object record per stream, and loads it back by
 * emptying the array and adding each record read.
 */
#include "CNTFSStreamArray.h"

void CNTFSStreamArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(GetSize());
        for (INT_PTR i = 0; i < GetSize(); i++)
            ar.WriteObject(GetAt(i));
        return;
    }
    RemoveAll();
    DWORD_PTR count = ar.ReadCount();
    for (DWORD_PTR i = 0; i < count; i++) {
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CNTFSStreamObj));
        if (pObject == NULL)
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        Add(pObject);
    }
}
