// State of the backup run in progress: where it writes and how far it got.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

class CBackupRunState
{
public:
    enum OpenMode { kOpenExisting = 0, kOpenReadOnly = 1, kOpenCreate = 2 };
    enum { kDefaultVolumeSize = 1400000 };

    CBackupRunState() { Reset(); }

    // Paths and written-volume list empty, session 0, open mode create,
    // volume size 1,400,000, counters, flags and the window 0.
    void Reset();

    // The archive path the catalogue records for the current volume: volumes
    // written into the work folder first are recorded where they will end up.
    CString GetCatalogArchivePath() const;
    // The run's archive path, as ".exe" when the job builds a self-extractor
    // from a single-volume zip archive written to Local/LAN.
    CString GetSFXArchivePath() const;

    CString m_csArchivePath;          // the run's archive
    CString m_csWritingPath;          // the file actually being written
    CStringArray m_arrWrittenFiles;   // archive files written in this run
    int m_nSession;                   // session counter of volume names (".%.3d")
    int m_nOpenMode;
    ULONGLONG m_ullVolumeSize;
    int m_nDiskNumber;
    BOOL m_bNextVolume;               // the next volume must be opened
    BOOL m_bIncremental;              // the run compares against the previous catalogue
    HWND m_hNotifyWnd;
    DWORD m_dwReserved;
    BOOL m_bWorkFolder;               // volumes go to a temporary folder first
    int m_nLastDisk;                  // last disk of the previous run
    BOOL m_bForeignOutput;            // the output path holds something that is no archive of ours
    // Files of the job's previous archive that the finished run replaces; the
    // run itself writes only names that are free.
    CStringArray m_arrPreviousSet;
    CString m_csCopyStaging;          // folder a plain copy is written to before it takes its name
    BOOL m_bSpansMedia;               // the run asked for another disk: it writes in place from there
};

// The archive last opened for restore or test.
struct CArchiveState
{
    enum RestoreMode { kCopy = 0, kZip = 1, kNothingOpen = 255 };

    CArchiveState() { Reset(); }
    void Reset();

    CString m_csArchivePath;    // zip file, or the folder of a plain copy; empty: nothing open
    CString m_csJobName;        // from the archive's maindata.ini
    BOOL m_bEncrypted;          // the trailer announces AES entries
    BYTE m_byKeySize;           // the trailer's key-size code
    BYTE m_byRestoreMode;
    BOOL m_bCatalogueLoadFailed;
    CString m_csCurrentVolume;  // volume open now, or the plain copy's folder
    BOOL m_bPercentProgress;    // restore progress counts in percent
    int m_nSelectedCategory;    // -1 when none
};
