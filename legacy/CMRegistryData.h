// The restore utility's settings: fixed defaults at every start, never read
// from or written to the registry.
#pragma once
#include <afx.h>

namespace extractor {

class CMRegistryData
{
public:
    CMRegistryData();
    // The defaults, with the folder and path of the running program.
    void SetDefaults();

    CString m_strProgramFolder;
    CString m_strProgramFile;
    int m_nRestorePriority;          // THREAD_PRIORITY_BELOW_NORMAL
    CString m_strTempFolder;         // "": the system's temporary folder
    int m_nReplaceExisting;          // 0 do not replace
    int m_nFoldersLocationType;      // 0 original location
    CString m_strFoldersAlternate;
    BOOL m_bWabSaveBackup;
    CString m_strEudoraPath;
    BOOL m_bRestoreOnTreeLoad;
    BOOL m_bRestoreOnExisting;
    BOOL m_bShowHiddenFolders;
};

}  // namespace extractor
