/*
 * Stores or loads an element array and checks each loaded element's class afterwards, because the
 * tag in the file, not the caller, decides which class is created.
 */
#include "DefinitionArchive.h"

#include "CSortedObArray.h"

void SerializeElementArray(CArchive& ar, CSortedObArray& arr, const CRuntimeClass* pElementClass)
{
    if (ar.IsStoring()) {
        arr.Serialize(ar);
        return;
    }
    arr.RemoveAll();
    arr.Serialize(ar);
    for (INT_PTR i = 0; i < arr.GetSize(); ++i) {
        CObject* pElement = arr.GetAt(i);
        if (pElement == NULL || !pElement->IsKindOf(pElementClass))
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    }
}
