/*
 * Streams one registry key entry as untagged fields, so the load branch must read them in exactly
 * the order the store branch writes them.
 */
#include "CDataApp_Registry.h"

#include "DefinitionArchive.h"

IMPLEMENT_SERIAL(CDataApp_Registry, CObject, 0)

CDataApp_Registry::CDataApp_Registry() : m_bIncludeSub(TRUE)
{
}

void CDataApp_Registry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_csKeyPath;
        StoreFlag(ar, m_bIncludeSub);
    } else {
        ar >> m_csKeyPath;
        LoadFlag(ar, m_bIncludeSub);
    }
    m_arrValueNames.Serialize(ar);
}
