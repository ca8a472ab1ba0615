/*
 * Fills the settings with fixed values and derives the program's folder from its own path;
 * SetDefaults can be called again to reset them.
 */
#include "CMRegistryData.h"

namespace extractor {

CMRegistryData::CMRegistryData()
{
    SetDefaults();
}

void CMRegistryData::SetDefaults()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    m_strProgramFile = path;
    const int slash = m_strProgramFile.ReverseFind('\\');
    // The folder carries no trailing backslash: "C:\Tools\x.exe" gives "C:\Tools".
    m_strProgramFolder = slash >= 0 ? m_strProgramFile.Left(slash) : CString();
    m_nRestorePriority = THREAD_PRIORITY_BELOW_NORMAL;
    m_strTempFolder.Empty();
    m_nReplaceExisting = 0;
    m_nFoldersLocationType = 0;
    m_strFoldersAlternate = "C:\\";
    m_bWabSaveBackup = TRUE;
    m_strEudoraPath.Empty();
    m_bRestoreOnTreeLoad = TRUE;
    m_bRestoreOnExisting = FALSE;
    m_bShowHiddenFolders = TRUE;
}

}  // namespace extractor
