/*
 * Loads the fields of one filter rule in their fixed archive order; saving returns before anything
 * is written.
 */
#include "CWildCardFolder.h"

IMPLEMENT_SERIAL(CWildCardFolder, CObject, 0)

CWildCardFolder::CWildCardFolder() : m_dwReserved(0), m_nMode(0), m_bFlag(TRUE)
{
}

CWildCardFolder::~CWildCardFolder()
{
}

void CWildCardFolder::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    ar >> m_dwReserved >> m_csReserved >> m_csIncludeMasks >> m_csExcludeMasks >> m_nMode >> m_bFlag;
}
