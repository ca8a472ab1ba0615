#include "CBackupManager.h"

#include <stdlib.h>

#include "CGlobals.h"
#include "CLogger.h"
#include "CShellSelectionItem.h"
#include "OwnedObjectList.h"

namespace {

void TraceError(const char* text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, text);
}

// Frees the owned records of a selection list on every way out.
struct OwnedList
{
    CObArray list;
    ~OwnedList() { DeleteOwnedObjects(list); }
};

}  // namespace

BOOL CBackupManager::QXR4_ImportData_ShellSel(CString oldPath, CString newPath)
{
    OwnedList oldItems;
    CFile oldFile;
    if (!oldFile.Open(oldPath, CFile::modeRead | CFile::shareDenyWrite)) {
        TraceError("failed to open Version 4.0 Shell Tree Data");
        return FALSE;
    }
    try {
        CArchive ar(&oldFile, CArchive::load);
        LoadOwnedObjects(ar, oldItems.list, RUNTIME_CLASS(CShellSelectionItem));
    } catch (CException* e) {
        // A damaged file is reported and nothing is written.
        e->Delete();
        TraceError(CString("Failed to import: ") + oldPath);
        return FALSE;
    }
    oldFile.Close();

    OwnedList newItems;
    for (INT_PTR i = 0; i < oldItems.list.GetSize(); i++) {
        const CShellSelectionItem* pOld = static_cast<const CShellSelectionItem*>(oldItems.list[i]);
        if (pOld != NULL)
            newItems.list.Add(pOld->CreateConverted());
    }

    BYTE* pBytes = NULL;
    ULONGLONG nBytes = 0;
    try {
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store);
            StoreOwnedObjects(ar, newItems.list);
            ar.Close();
        }
        nBytes = mem.GetLength();
        pBytes = mem.Detach();
    } catch (CException* e) {
        e->Delete();
        TraceError("Failed to save selections");
        return FALSE;
    }
    BOOL ok = nBytes <= 0xFFFFFFFFu && theGlobals.WriteFileData(newPath, pBytes, static_cast<UINT>(nBytes));
    free(pBytes);
    if (!ok)
        TraceError("Failed to save selections");
    return ok;
}
