/*
 * Saves and loads the record of one backup run through an MFC archive, using the same field order
 * in both directions.
 */
#include "CProjectDataPurge.h"

IMPLEMENT_SERIAL(CProjectDataPurge, CObject, 0)

CProjectDataPurge::CProjectDataPurge() : m_dwArchiveTime(0), m_dwCompressionType(1)
{
}

void CProjectDataPurge::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(0) << m_csArchivePath;
        m_arrVolumeFiles.Serialize(ar);
        ar << m_dwArchiveTime << m_dwCompressionType << m_csCatalogueCopy;
    } else {
        // Takes up the leading DWORD that storing writes as 0; its value is not used.
        DWORD reserved = 0;
        ar >> reserved >> m_csArchivePath;
        m_arrVolumeFiles.Serialize(ar);
        ar >> m_dwArchiveTime >> m_dwCompressionType >> m_csCatalogueCopy;
    }
}
