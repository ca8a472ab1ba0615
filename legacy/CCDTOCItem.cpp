#include "CCDTOCItem.h"

#include "CCDObject.h"

namespace extractor {

CCDTOCItem::CCDTOCItem() : m_nObjectCount(0)
{
    m_Objects.SetOwnsItems(TRUE);
}

CCDTOCItem::~CCDTOCItem()
{
    m_Objects.RemoveAll();
}

void CCDTOCItem::Serialize(CArchive& ar)
{
    DWORD reserved = 0;
    if (ar.IsStoring()) {
        ar << reserved << m_nObjectCount;
        ar.WriteCount(m_Objects.GetSize());
        for (INT_PTR i = 0; i < m_Objects.GetSize(); ++i)
            ar.WriteObject(m_Objects.GetAt(i));
        return;
    }
    ar >> reserved >> m_nObjectCount;
    m_Objects.RemoveAll();
    // The count comes from the disc: objects are added one by one, so a
    // hostile count ends in the end-of-file exception, not a huge allocation.
    const DWORD_PTR count = ar.ReadCount();
    for (DWORD_PTR i = 0; i < count; ++i) {
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CCDObject));
        if (pObject == NULL || !pObject->IsKindOf(RUNTIME_CLASS(CCDObject))) {
            delete pObject;
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        }
        m_Objects.Add(pObject);
    }
}

}  // namespace extractor
