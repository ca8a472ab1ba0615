#pragma once
#include <afx.h>
#include <afxtempl.h>

#include "CDBManager.h"
#include "CDiscUnitInfo.h"
#include "CProjectDataManager.h"

// The backup engine. Members are added as the subsystems that use them land.
class CBackupManager
{
public:
    CBackupManager();
    virtual ~CBackupManager();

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
    // The current run number of the catalogue; 0 before the first run.
    int GetCatalogueRunNumber() const { return m_nCatalogueRunNumber; }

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
    int m_nCatalogueRunNumber;
};

extern CBackupManager theBackupManager;
