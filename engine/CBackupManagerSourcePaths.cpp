/*
 * Maps source paths to their CObjectInfo and flags each object on entry; the map holds plain
 * pointers and deletes no object.
 */
#include "CBackupManager.h"

#include "CObjectInfo.h"

CObjectInfo* CBackupManager::FindSourcePath(const CString& path) const
{
    void* p = NULL;
    return m_mapSourcePath.Lookup(path, p) ? static_cast<CObjectInfo*>(p) : NULL;
}

void CBackupManager::AddSourcePath(const CString& path, CObjectInfo* pObject)
{
    m_mapSourcePath.SetAt(path, pObject);
    pObject->m_bInSourceMap = TRUE;
}

// Removes the entry only if it still belongs to this object, since a later AddSourcePath may have
// replaced it.
void CBackupManager::ForgetSourcePath(const CString& path, const CObjectInfo* pObject)
{
    if (FindSourcePath(path) == pObject)
        m_mapSourcePath.RemoveKey(path);
}

void CBackupManager::EmptySourcePaths()
{
    POSITION pos = m_mapSourcePath.GetStartPosition();
    while (pos != NULL) {
        CString path;
        void* p = NULL;
        m_mapSourcePath.GetNextAssoc(pos, path, p);
        static_cast<CObjectInfo*>(p)->m_bInSourceMap = FALSE;
    }
    m_mapSourcePath.RemoveAll();
}
