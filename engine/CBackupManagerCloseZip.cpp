/*
 * Ends work on the open archive: a zip is closed through the archive class, with an exception
 * logged and returned as FALSE, while plain copies go through Close_NoComp.
 */
#include "CBackupManager.h"

#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"

BOOL CBackupManager::Zip_CloseZipFile()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_CloseZipFile");
    const bool zipOpenForRestore = m_ArchiveState.m_byRestoreMode == CArchiveState::kZip;
    const bool copyOpenForRestore = m_ArchiveState.m_byRestoreMode == CArchiveState::kCopy;
    // An open restore decides by its own mode; the project's compression type counts only when
    // neither restore mode is set.
    if (!copyOpenForRestore && (zipOpenForRestore || m_ProjectDataManager.GetCompressionType() == 1)) {
        // A repeated call therefore succeeds without a second close.
        if (m_ZipArchive.IsClosed())
            return TRUE;
        try {
            if (!zipOpenForRestore)
                RunStep("close", m_RunState.m_csWritingPath);
            m_ZipArchive.Close();
        } catch (CException* e) {
            char text[512] = "";
            e->GetErrorMessage(text, sizeof(text));
            e->Delete();
            scope.Log(CLogger::LOG_ERROR, std::string("Exception: ") + text);
            m_ZipArchive.Close(CZipArchive::afAfterException);
            // Without its central directory the volume is no archive.
            return FALSE;
        }
        return TRUE;
    }
    m_ZipArchive.Close_NoComp();
    return TRUE;
}
