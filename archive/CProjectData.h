// The backup job: every choice of the backup wizard apart from the data
// selection itself. Saved as JobSettings.dat in the job's folder by plain
// serialisation of the record (no header, no version), and copied into the
// catalogue of every archive.
#pragma once
#include <windows.h>
#include <afx.h>

#include "CFileFiltersObj.h"

class CProjectData : public CObject
{
    DECLARE_SERIAL(CProjectData)
public:
    enum
    {
        kLoadOk = 0,
        kLoadFailed = 14,
    };
    enum MediaType
    {
        MEDIA_LOCALLAN = 0,
        MEDIA_REMOVABLE = 1,
        MEDIA_FTP = 2,
        MEDIA_DVDCD = 3,
        MEDIA_TAPE = 4,
    };
    enum { kWinSettingsGroups = 11 };
    // The split size is capped at what one volume may hold.
    static const ULONGLONG kMaxSplitSize = 2000000000ULL;

    CProjectData();
    ~CProjectData() override;

    void Serialize(CArchive& ar) override;

    void LoadDefaults();
    BOOL SaveProject(CString folder);
    // kLoadOk, or kLoadFailed for a missing, unreadable or damaged file.
    int LoadProject(CString folder, BOOL bFixUp = TRUE);
    void UpdateLoadedProject();
    // The catalogue's copy: no password, no filter rules, registry keys
    // reversed.
    CProjectData& operator=(const CProjectData& other);

    // Output naming. folder (with its trailing backslash, or empty) is where
    // an existing file of the same name is looked for.
    CString GetJobFileName(CString folder);
    void SetJobFileName(CString name);
    CString GetJobOutputFilePath();
    CString BuildJobOutputFilePath();
    BOOL IsJobFileNameChanged();

    int GetCompressionType() const { return m_nCompressionType; }
    int GetMediaType() const { return m_nMediaType; }
    CString GetTapePath() const { return m_csTapePath; }
    CString GetMediaLabel() const;
    int GetAESKeySize(int type = -1) const;
    CString GetDateText() const;
    CString GetTimeText() const;

    // Display texts; -1 shows the job's own value.
    CString GetMediaTypeText(int type = -1) const;
    CString GetBackupTypeText(int type = -1) const;
    CString GetCompressionText(int type = -1) const;
    CString GetSecurityText(int value = -1) const;

    void ClearFileFilters();
    BOOL FillTimeStampCombo(HWND hCombo);

    // Stored fields, in file order.
    DWORD m_dwReserved;                 //  1 kept as read
    CString m_csJobName;                //  2 also the job folder's name
    CString m_csDescription;            //  3
    CString m_csGeneratedDescription;   //  4 the description as first generated
    BOOL m_bDescriptionEdited;          //  5
    CTime m_tCreationTime;              //  6 stored as a 32-bit time_t
    CTime m_tJobTime;                   //  7 stamped by every save
    BOOL m_bOutputNameFollowsJobName;   //  8
    CString m_csJobFileName;            //  9 output file name
    BOOL m_bTimeStamp;                  // 10
    int m_nTimeStampFormat;             // 11 0..7
    int m_nPurgeMode;                   // 12 0 off
    int m_nPurgeDays;                   // 13 first purge value
    int m_nPurgeRuns;                   // 14 second purge value
    int m_nMediaType;                   // 15 MediaType
    CString m_csJobOutputFilePath;      // 16 archive path as last built
    BOOL m_bDesktopShortcut;            // 17
    BOOL m_bSelfExtracting;             // 18
    BOOL m_bImportedSelection;          // 19 set by a previous-version import
    BOOL m_bRecomputeTree;              // 20 set by a previous-version import
    CString m_csLocalLanPath;           // 21
    CString m_csSplitSize;              // 22 size text, "2 GB"
    DWORD m_dwReserved23;               // 23
    int m_nRemovableDriveIndex;         // 24
    CString m_csRemovableDrive;         // 25 drive root
    BOOL m_bRemovableErase;             // 26
    DWORD m_dwReserved27;               // 27
    CString m_csFTPHost;                // 28
    CString m_csFTPUser;                // 29
    CString m_csFTPPassword;            // 30 plain in memory, protected on disk
    CString m_csFTPFolder;              // 31
    CString m_csFTPProxyHost;           // 32
    int m_nFTPPort;                     // 33
    int m_nFTPProxyPort;                // 34
    BOOL m_bFTPPassive;                 // 35
    BOOL m_bFTPUseProxy;                // 36
    DWORD m_dwReserved37;               // 37
    BOOL m_bFTPUsePreConfig;            // 38
    BOOL m_bFTPKeepLocally;             // 39
    BOOL m_bFTPProxyLogon;              // 40
    CString m_csFTPProxyPassword;       // 41 plain in memory, protected on disk
    CString m_csFTPProxyUser;           // 42
    CString m_csFTPSizeText;            // 43
    int m_nFTPTimeout;                  // 44 seconds
    BOOL m_bFTPRetry;                   // 45
    CString m_csFTPStorePath;           // 46
    int m_nFTPTries;                    // 47
    int m_nDiscUnitIndex;               // 48
    CString m_csReserved49;             // 49
    int m_nDiscSpaceType;               // 50 0 disc capacity, 1 fixed size
    CString m_csDiscVolumeSize;         // 51 size text, "600 mb"
    BOOL m_bDiscPacketWriting;          // 52
    BOOL m_bDiscErase;                  // 53
    DWORD m_dwDiscCopyCache;            // 54 disc-copy dialog's value (its write speed)
    int m_nDiscCopyMediaType;           // 55 medium that value belongs to, -1 none
    DWORD m_dwReserved56;               // 56
    int m_nTapeDriveNumber;             // 57
    CString m_csTapePath;               // 58
    BOOL m_bTapeErase;                  // 59
    BOOL m_bTapeCompression;            // 60
    DWORD m_dwReserved61;               // 61
    CString m_csReserved62;             // 62
    int m_nBackupType;                  // 63 0 normal, 1 incremental, 2 mirror
    BOOL m_bNewArchiveEachRun;          // 64
    int m_nCompressionType;             // 65 1 zip archive, 0 plain copy
    int m_nCompressionLevel;            // 66 0..9
    int m_nSecurity;                    // 67 0 none, 1 zip password, 2 AES
    CString m_csPassword;               // 68 plain in memory, protected on disk
    BOOL m_bMailReport;                 // 69
    int m_nReportCondition;             // 70 0 always, 1 only after an error
    BOOL m_bExitAfterRun;               // 71
    BOOL m_bShutdownAfterRun;           // 72
    int m_nAESKeyType;                  // 73 0 128-bit, 1 192-bit, 2 256-bit
    CString m_csMediaLabel;             // 74 empty: the job name
    BOOL m_bAdvancedOption;             // 75 stored, not used otherwise
    BOOL m_bDesktopListShortcuts;       // 76
    BOOL m_bWholeRegistry;              // 77
    BOOL m_bIESettings;                 // 78
    BOOL m_bIECookies;                  // 79
    BOOL m_bWinSettingsGroups[kWinSettingsGroups];  // 80-90
    CStringList m_listRegistryKeys;     // 91
    CMapStringToOb m_mapFileFilters;    // 92 folder (or "Apply to all folders") -> CFileFiltersObj

    // Not stored.
    CString m_csDefaultExtension;       // ".qxr"
    CString m_csSettingsFileName;       // "JobSettings.dat"
    ULONGLONG m_ullSplitSize;           // field 22 in bytes
    ULONGLONG m_ullDiscVolumeSize;      // field 51 in bytes
    CString m_csJobTimeStamp;           // the stamp of this run's output name
    DWORD m_dwLoadedJob;                // 1 while editing a job opened from its file
    CString m_csCatalogueCopyPath;
    CString m_csOldBackupFilename;      // archive name of the previous run

private:
    CProjectData(const CProjectData&) = delete;
    void SerializePassword(CArchive& ar, CString& password);
};

// Time stamp of an output name; a time of 0 means now, formats above 7 are
// rendered as format 1.
CString FormatJobTimeStamp(int format, CTime time);
CString GetDefaultBackupFolder();
CString GetDefaultRestoreFolder();
