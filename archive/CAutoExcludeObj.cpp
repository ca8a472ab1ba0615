/*
 * Stores and loads one rule as a DWORD followed by two strings. Both branches must keep the same
 * order, since the archive holds no field names.
 */
#include "CAutoExcludeObj.h"

IMPLEMENT_SERIAL(CAutoExcludeObj, CObject, 0)

CAutoExcludeObj::CAutoExcludeObj() : m_dwReserved(0)
{
}

CAutoExcludeObj::CAutoExcludeObj(CString pattern, CString description)
    : m_dwReserved(0), m_csPattern(pattern), m_csDescription(description)
{
}

CAutoExcludeObj::~CAutoExcludeObj()
{
}

void CAutoExcludeObj::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << static_cast<DWORD>(0) << m_csPattern << m_csDescription;
    else
        ar >> m_dwReserved >> m_csPattern >> m_csDescription;
}
