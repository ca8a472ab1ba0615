// The previous major version's job record, read from its ProjectData.xdat
// (four layouts told apart by a leading marker and a version word) and turned
// into a current job. Nothing writes this format any more.
#pragma once
#include <windows.h>
#include <afx.h>

class CProjectData;

class CProjectData_QXR4 : public CObject
{
    DECLARE_SERIAL(CProjectData_QXR4)
public:
    CProjectData_QXR4();
    ~CProjectData_QXR4() override;

    // Reads the record; storing writes nothing.
    void Serialize(CArchive& ar) override;
    // FALSE when the file cannot be opened or holds a version this program
    // does not know. A damaged file throws the archive layer's exception.
    BOOL LoadProject(CString folder);
    // Fills job with a new job's values and what the old record holds; 1.
    int ConvertToProjectData(CProjectData& job);

    CString m_csFileName;  // "ProjectData.xdat"
    BOOL m_bUnsupportedVersion;

    // Group A.
    CString m_csOutput;
    CString m_csName;
    CString m_csDescription;
    DWORD m_dwTime;
    int m_nLevel;
    int m_nMedia;
    CString m_csSplit;
    int m_nBackupType;
    CString m_csDrive;
    CString m_csReserved;
    int m_nDriveIndex;
    int m_nUnitIndex;
    CString m_csPassword;
    // Group B.
    BOOL m_bSfx;
    BOOL m_bFtp;
    CString m_csFtpHost;
    CString m_csFtpUser;
    CString m_csFtpPassword;
    CString m_csFtpFolder;
    CString m_csProxyHost;
    int m_nFtpPort;
    int m_nProxyPort;
    BOOL m_bPassive;
    BOOL m_bUseProxy;
    DWORD m_dwFtpReserved;
    BOOL m_bPreConfig;
    BOOL m_bKeepLocal;
    BOOL m_bProxyLogon;
    CString m_csProxyPassword;
    CString m_csProxyUser;
    BOOL m_bTimeStamp;
    int m_nTimeStampFormat;
    // Group C.
    CString m_csGroupCText;
    int m_nCompression;
    int m_nSecurity;
    BOOL m_bMailReport;
    int m_nReportCondition;
    BOOL m_bShutdown;
    // Group E.
    BOOL m_bWholeRegistry;
    BOOL m_bIE1;
    BOOL m_bIE2;
    BOOL m_bWin[11];
    BOOL m_bPacketWriting;
    BOOL m_bShortcut;
    BOOL m_bErase;
    int m_nPurgeMode;
    int m_nPurgeDays;
    int m_nPurgeRuns;
    // Group F.
    CStringList m_listRegistry;
    CMapStringToOb m_mapFilters;  // folder -> CWildCardFolder, owned

private:
    void ReadGroupA(CArchive& ar);
    void ReadGroupB(CArchive& ar);
    void ReadGroupC(CArchive& ar);
    void ReadGroupD(CArchive& ar);
    void ReadGroupE(CArchive& ar);
    void ReadGroupF(CArchive& ar);
    void ClearFilters();
};
