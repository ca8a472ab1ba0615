/*
 * Stores and copies one filter rule; a new rule starts in include mode with the mask "*.*".
 */
#include "CFileFiltersObj.h"

IMPLEMENT_SERIAL(CFileFiltersObj, CObject, 0)

CFileFiltersObj::CFileFiltersObj()
    : m_dwReserved(0), m_csIncludeMasks("*.*"), m_nMode(MODE_INCLUDE), m_bFlag(TRUE)
{
}

CFileFiltersObj::~CFileFiltersObj()
{
}

void CFileFiltersObj::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The archive holds bare values without field names, so the load below must name the
        // members in this same order.
        ar << m_dwReserved << m_csReserved << m_csIncludeMasks << m_csExcludeMasks << m_nMode << m_bFlag;
    }
    else
    {
        ar >> m_dwReserved >> m_csReserved >> m_csIncludeMasks >> m_csExcludeMasks >> m_nMode >> m_bFlag;
    }
}

// Copies member by member because CObject forbids assignment.
void CFileFiltersObj::CopyFrom(const CFileFiltersObj& other)
{
    m_dwReserved = other.m_dwReserved;
    m_csReserved = other.m_csReserved;
    m_csIncludeMasks = other.m_csIncludeMasks;
    m_csExcludeMasks = other.m_csExcludeMasks;
    m_nMode = other.m_nMode;
    m_bFlag = other.m_bFlag;
}
