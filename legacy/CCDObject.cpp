/*
 * Copies one table-of-contents entry and moves it through an archive, naming each field by hand,
 * so a new field belongs in operator= and both branches of Serialize.
 */
#include "CCDObject.h"

namespace extractor {

IMPLEMENT_SERIAL(CCDObject, CObject, 0)

CCDObject::CCDObject() : m_nSize(0), m_tModified(0), m_nDisc(0)
{
}

// The base is default-constructed because CObject cannot be copied.
CCDObject::CCDObject(const CCDObject& other) : CObject()
{
    *this = other;
}

CCDObject& CCDObject::operator=(const CCDObject& other)
{
    m_strSplitName = other.m_strSplitName;
    m_strName = other.m_strName;
    m_strRestoreName = other.m_strRestoreName;
    m_strDiscPath = other.m_strDiscPath;
    m_nSize = other.m_nSize;
    m_tModified = other.m_tModified;
    m_nDisc = other.m_nDisc;
    return *this;
}

void CCDObject::Serialize(CArchive& ar)
{
    DWORD reserved = 0;  // written as 0, skipped on reading
    if (ar.IsStoring()) {
        // This order is the stored format; the reading branch must match it field by field.
        ar << reserved << m_strSplitName << m_strName << m_strRestoreName << m_strDiscPath << m_nSize
           << m_tModified << m_nDisc;
    } else {
        ar >> reserved >> m_strSplitName >> m_strName >> m_strRestoreName >> m_strDiscPath >> m_nSize >>
            m_tModified >> m_nDisc;
    }
}

}  // namespace extractor
