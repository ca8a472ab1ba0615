#pragma once
#include <afx.h>
#include <afxtempl.h>

#include "CDBManager.h"
#include "CDataBase.h"
#include "CDataMainFiles.h"
#include "CDiscUnitInfo.h"
#include "CProgressNotifier.h"
#include "CProjectDataManager.h"
#include "CZipArchiveEx.h"

#include <functional>

class CObjectInfo;

// The backup engine. Members are added as the subsystems that use them land.
// It is a data handler itself: its lists hold the main data tree's records.
class CBackupManager : public CDataBase
{
public:
    CBackupManager();
    ~CBackupManager() override;

    // Lists the CD/DVD recorder units into m_arrCDUnits, starting the
    // recording engine when needed; with bShowWait a please-wait dialog is
    // shown meanwhile. FALSE when no unit could be listed.
    BOOL DVD_InitCDDrives(BOOL bShowWait);

    // The CD/DVD recorder units, owned.
    CTypedPtrArray<CObArray, CDiscUnitInfo*> m_arrCDUnits;

    // The backup being read: the volume file now open (zip) or the folder
    // that holds the stored files (plain copy).
    CString GetCurrentVolume() const { return m_csCurrentVolume; }
    CString m_csCurrentVolume;
    // Plain copy: the folder the current run copies its files into.
    CString m_csDestinationFolder;

    // The catalogue of the current archive.
    CDBManager m_DBManager;

    // The recording engine's answer for the disc in a unit: FALSE when there
    // is no disc or no recording engine to ask.
    BOOL DVD_QueryDiscInfo(DWORD dwUnitAddress, int* pMediaCode);
    BOOL DVD_QueryDiscCapacity(DWORD dwUnitAddress, ULONGLONG* pFree, ULONGLONG* pUsed, ULONGLONG* pTotal);
    // TRUE when the archive being written continues a spanned set of
    // volumes: erasing the medium then frees its whole capacity.
    BOOL Zip_ContinuesSpannedSet() const { return m_bZipContinuesSpannedSet; }
    // The current run number of the catalogue.
    int GetCatalogueRunNumber() const { return m_DBManager.GetRunNumber(); }

    // A line of the run's report, also written to the trace log
    // (kind 0 information, 1 error, 2 warning).
    void AddLogText(CString text, int kind);
    void AddLogString(UINT stringId, int kind);
    // Shows a handler's current item in the window that follows the
    // collection; nothing is sent while no such window is registered.
    void SendStatusText(CString text, int itemType);

    // The archive object of every run.
    CZipArchiveEx m_ZipArchive;
    // Follows the archive layer's actions for the window of the run.
    CProgressNotifier m_Notifier;
    // The report lines of the current run, in order.
    CStringArray m_arrRunReport;
    // What the current run wrote: the archive (the self-extractor when one
    // was built) and the further volume files, in order.
    CString m_csWrittenArchivePath;
    CStringArray m_arrWrittenVolumes;

    // TRUE while the Backup Monitor runs a job started by switches or a run
    // script: nothing is asked then.
    BOOL m_bUnattendedRun;
    // The current job.
    CProjectDataManager m_ProjectDataManager;
    // 0 create a new Outlook profile, 1 overwrite it, 2 append to it.
    int m_nOutlookRestoreMode;
    // The job name stored in the archive being read.
    CString m_csArchiveJobName;
    // 1 after the archive password was given wrong too often.
    DWORD m_dwPasswordExit;
    BOOL m_bZipContinuesSpannedSet;
    // Source paths of the current run, each with the first record that named
    // it. Compared byte by byte. Emptied when a run starts; the records in it
    // are told, so none refers back to a map that forgot it.
    CObjectInfo* FindSourcePath(const CString& path) const;
    void AddSourcePath(const CString& path, CObjectInfo* pObject);
    void ForgetSourcePath(const CString& path, const CObjectInfo* pObject);
    void EmptySourcePaths();

    // Extracts one member of the open archive; 0, or an engine error code
    // (12 wrong password, 13 no archive open).
    int Zip_Extract(CString& outPath, CString name, CString folder, BOOL bUseCatalogue = FALSE,
                    BOOL bTargetIsFile = FALSE, LPCSTR pszNewName = NULL, CObjectInfo* pObject = NULL);
    // Shows the text of an engine error code; returns the code.
    int Zip_ErrorReport(int code);

    // Converts a previous-version selection file into the current layout.
    BOOL QXR4_ImportData_ShellSel(CString oldPath, CString newPath);

    // Takes the place of the archive in Zip_Extract while set (tests).
    std::function<int(CString& outPath, const CString& name, const CString& folder)> m_fnExtractSeam;

    CMapStringToPtr m_mapSourcePath;
    ULONGLONG m_ullVerifyBytes = 0;     // run totals: sizes of the files collected,
    int m_nVerifyFiles = 0;             // their number,
    ULONGLONG m_ullVerifyEstimate = 0;  // and their estimated stored size
    CString m_strLastError;             // last failed extraction: text and code
    int m_nLastError = 0;

    // The archive's control files; every handler's ".kdat" goes here.
    CDataMainFiles m_DataMainFiles;
};

extern CBackupManager theBackupManager;
