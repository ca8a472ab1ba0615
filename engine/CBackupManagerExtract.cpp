#include "CBackupManager.h"

#include "CKException.h"

namespace {

const int kNoArchiveOpen = 13;

}  // namespace

int CBackupManager::Zip_Extract(CString& outPath, CString name, CString folder, BOOL bUseCatalogue,
                                BOOL bTargetIsFile, LPCSTR pszNewName, CObjectInfo* pObject)
{
    (void)bUseCatalogue;
    (void)bTargetIsFile;
    (void)pszNewName;
    (void)pObject;
    int code = kNoArchiveOpen;
    if (m_fnExtractSeam)
        code = m_fnExtractSeam(outPath, name, folder);
    if (code != 0) {
        m_nLastError = code;
        m_strLastError = LoadErrorString(code);
    }
    return code;
}
