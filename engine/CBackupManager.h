#pragma once
#include <afx.h>
#include <afxtempl.h>

#include "CDBManager.h"
#include "CDiscUnitInfo.h"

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
};

extern CBackupManager theBackupManager;
