/*
 * Stores and loads an entry's six persistent fields in one fixed order; changing the order or a
 * type makes existing lists unreadable.
 */
#include "CAddInfo.h"

namespace extractor {

IMPLEMENT_SERIAL(CAddInfo, CObject, 0)

CAddInfo::CAddInfo() : m_bFolder(0), m_nSize(0), m_nType(0), m_nIndex(-1)
{
}

void CAddInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strPath << m_strMember << m_bFolder << m_nSize << m_strTreePath << m_nType;
    else
        ar >> m_strPath >> m_strMember >> m_bFolder >> m_nSize >> m_strTreePath >> m_nType;
}

}  // namespace extractor
