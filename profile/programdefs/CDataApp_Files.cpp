/*
 * Stores and loads one file entry, passing its four flags through StoreFlag and LoadFlag and its
 * two other numbers directly.
 */
#include "CDataApp_Files.h"

#include "DefinitionArchive.h"

IMPLEMENT_SERIAL(CDataApp_Files, CObject, 0)

CDataApp_Files::CDataApp_Files()
    : m_bFilter(FALSE), m_nReserved(0), m_bNeverUninstall(FALSE), m_bCompareTimeStamp(FALSE), m_bRegServer(FALSE),
      m_nTimeStamp(0)
{
}

void CDataApp_Files::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_csSource << m_csDestination;
        StoreFlag(ar, m_bFilter);
        // The loader reads a number at this place, so leaving it out would shift the fields after
        // it.
        ar << m_nReserved;
        StoreFlag(ar, m_bNeverUninstall);
        StoreFlag(ar, m_bCompareTimeStamp);
        StoreFlag(ar, m_bRegServer);
        ar << m_nTimeStamp;
    } else {
        ar >> m_csSource >> m_csDestination;
        LoadFlag(ar, m_bFilter);
        ar >> m_nReserved;
        LoadFlag(ar, m_bNeverUninstall);
        LoadFlag(ar, m_bCompareTimeStamp);
        LoadFlag(ar, m_bRegServer);
        ar >> m_nTimeStamp;
    }
}
