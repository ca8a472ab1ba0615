// Deletion of the stored files of a plain-copy run, by their catalogue names.
#include "CZipArchiveEx.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "FileFunctions.h"

void CZipArchiveEx::DeleteFiles_NoComp(CStringArray& names)
{
    CTraceScope scope(theGlobals.m_pLogger, "CZipArchiveEx::DeleteFiles_NoComp");
    CString folder = theBackupManager.m_csDestinationFolder;
    // Without a folder the names would be taken from the current directory.
    if (folder.IsEmpty()) {
        scope.Log(CLogger::LOG_ERROR, "No destination folder");
        return;
    }
    if (folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CCatalogNode* pNode = theBackupManager.m_DBManager.FindNode(names[i]);
        if (pNode == NULL)
            continue;
        // The catalogue is read from the archive: its names stay inside the run's folder.
        CString stored = SafeRelativeName(pNode->m_csStoredName);
        if (stored.IsEmpty()) {
            scope.Log(CLogger::LOG_ERROR, std::string("Refused stored name: ") + static_cast<LPCSTR>(pNode->m_csStoredName));
            continue;
        }
        CString path = folder + stored;
        scope.Log(CLogger::LOG_INFO, std::string("Delete File: ") + static_cast<LPCSTR>(path));
        DeleteFileForce(path, TRUE);
    }
}
