// The previous version's job record, ProjectData.xdat: a bare archive stream
// of fifteen strings, thirteen 32-bit values and two string lists, with no
// class tag or version. The utility only ever loads it.
#pragma once
#include <afx.h>
#include <afxcoll.h>

namespace extractor {

class CProjectData : public CObject
{
    DECLARE_SERIAL(CProjectData)
public:
    CProjectData();
    // Loading raises the archive's end-of-file exception on a short file.
    void Serialize(CArchive& ar) override;

    CString m_strFileName;     // "ProjectData.xdat", not stored

    CString m_strDestination;  // 1
    CString m_strJobName;      // 2
    CString m_strDescription;  // 3
    CString m_strItem4[5];     // 4-8
    DWORD m_tJobTime;          // 9: seconds since 1970, UTC
    DWORD m_dwItem10;
    DWORD m_dwItem11;
    DWORD m_nCompression;      // 12
    DWORD m_nMediaType;        // 13: 0 folder, 1 removable, 3 CD/DVD, 4 tape
    CString m_strSplitSize;    // 14, as text
    DWORD m_dwItem15;
    CString m_strZipPassword;  // 16; the utility keeps the open archive's here
    DWORD m_nBackupType;       // 17: 0 normal, 1 incremental, 2 mirror
    DWORD m_dwItem18;
    CString m_strItem19;
    DWORD m_dwItem20;
    CString m_strRemovableDrive;  // 21
    CString m_strItem22;
    DWORD m_dwItem23;
    DWORD m_dwItem24;
    DWORD m_dwItem25;
    DWORD m_dwItem26;
    CString m_strArchivePassword;  // 27, plain text as stored
    CString m_strItem28;
    CStringList m_List29;
    CStringList m_List30;
};

}  // namespace extractor
