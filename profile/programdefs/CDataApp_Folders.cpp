/*
 * Stores and loads one folder entry; the flag lies between the strings, so both branches must keep
 * it there.
 */
#include "CDataApp_Folders.h"

#include "DefinitionArchive.h"

IMPLEMENT_SERIAL(CDataApp_Folders, CObject, 0)

CDataApp_Folders::CDataApp_Folders() : m_bIncludeSub(TRUE)
{
}

void CDataApp_Folders::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_csSource << m_csDestination;
        StoreFlag(ar, m_bIncludeSub);
        ar << m_csExtension;
    } else {
        ar >> m_csSource >> m_csDestination;
        LoadFlag(ar, m_bIncludeSub);
        ar >> m_csExtension;
    }
}
