// An owning list of CObjectInfo records, stored as an object array: the
// form of every ".kdat" item list.
#pragma once
#include <afx.h>

#include "CObjectInfo.h"

class CObjectInfoArray : public CObArray
{
    DECLARE_SERIAL(CObjectInfoArray)
public:
    CObjectInfoArray() = default;
    ~CObjectInfoArray() override;

    // Loading replaces the records; an element of another class, or a
    // damaged one, throws the archive exception and leaves the list empty.
    void Serialize(CArchive& ar) override;

    CObjectInfo* GetAt(INT_PTR nIndex) const { return static_cast<CObjectInfo*>(CObArray::GetAt(nIndex)); }
    CObjectInfo* operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    INT_PTR Add(CObjectInfo* pObject) { return CObArray::Add(pObject); }
    // Deletes every record.
    void RemoveAll();
};
