// One named file of a program definition and how it is restored.
#pragma once
#include <windows.h>
#include <afx.h>

class CDataApp_Files : public CObject
{
    DECLARE_SERIAL(CDataApp_Files)
public:
    CDataApp_Files();

    // Source, destination, then six int32: filter, reserved, never uninstall,
    // compare time stamp, register server, time stamp.
    void Serialize(CArchive& ar) override;

    CString m_csSource;       // full path with path macros
    CString m_csDestination;  // folder restored into, with path macros
    BOOL m_bFilter;           // the file holds paths: stored with them as macros
    LONG m_nReserved;         // written as 0
    BOOL m_bNeverUninstall;
    BOOL m_bCompareTimeStamp;  // an existing file as new or newer is kept
    BOOL m_bRegServer;         // registered with regsvr32 after the restore
    LONG m_nTimeStamp;         // seconds since 1970, recorded at backup; 0 otherwise
};
