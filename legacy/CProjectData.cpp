/*
 * Reads and writes the job record as a plain sequence of values in fixed order. The scalar members
 * are handled separately for each direction, then the two string lists follow in both.
 */
#include "CProjectData.h"

namespace extractor {

IMPLEMENT_SERIAL(CProjectData, CObject, 0)

CProjectData::CProjectData()
    : m_strFileName("ProjectData.xdat"), m_tJobTime(0), m_dwItem10(0), m_dwItem11(0), m_nCompression(0),
      m_nMediaType(0), m_dwItem15(0), m_nBackupType(0), m_dwItem18(0), m_dwItem20(0), m_dwItem23(0),
      m_dwItem24(0), m_dwItem25(0), m_dwItem26(0)
{
}

void CProjectData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strDestination << m_strJobName << m_strDescription;
        for (const CString& s : m_strItem4)
            ar << s;
        ar << m_tJobTime << m_dwItem10 << m_dwItem11 << m_nCompression << m_nMediaType << m_strSplitSize
           << m_dwItem15 << m_strZipPassword << m_nBackupType << m_dwItem18 << m_strItem19 << m_dwItem20
           << m_strRemovableDrive << m_strItem22 << m_dwItem23 << m_dwItem24 << m_dwItem25 << m_dwItem26
           << m_strArchivePassword << m_strItem28;
    } else {
        // The stream has no field names or markers, so each read starts where the last one ended.
        // This order and these widths must match the storing branch; a member added, dropped or
        // moved shifts everything after it.
        ar >> m_strDestination >> m_strJobName >> m_strDescription;
        for (CString& s : m_strItem4)
            ar >> s;
        ar >> m_tJobTime >> m_dwItem10 >> m_dwItem11 >> m_nCompression >> m_nMediaType >> m_strSplitSize >>
            m_dwItem15 >> m_strZipPassword >> m_nBackupType >> m_dwItem18 >> m_strItem19 >> m_dwItem20 >>
            m_strRemovableDrive >> m_strItem22 >> m_dwItem23 >> m_dwItem24 >> m_dwItem25 >> m_dwItem26 >>
            m_strArchivePassword >> m_strItem28;
    }
    // The lists test the archive's direction themselves, so one call serves loading and storing.
    m_List29.Serialize(ar);
    m_List30.Serialize(ar);
}

}  // namespace extractor
