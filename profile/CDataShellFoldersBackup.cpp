// My Folders backup: the walk of the shell tree and the run-script variant.
#include "CDataShellFolders.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CLogger.h"
#include "CShellFolderItem.h"
#include "CTraceScope.h"
#include "FileFunctions.h"

// Shell items with no place in the file system, such as virtual folders, make the shell call fail,
// so they give an empty path and the callers skip them.
CString CDataShellFolders::GetRecordPath(const CShellFolderItem* pRecord)
{
    char path[MAX_PATH] = "";
    if (pRecord == NULL || pRecord->m_pidl == NULL || !::SHGetPathFromIDListA(pRecord->m_pidl, path))
        return CString();
    return path;
}

// A folder whose files were listed counts even with no entries, so an empty list means that
// nothing is taken, not that the folder is still to be read from disk.
BOOL CDataShellFolders::HasFileList(const CShellFolderItem* pRecord)
{
    return pRecord->m_bFilesListed || pRecord->GetSize() > 0;
}

int CDataShellFolders::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataShellFolders::BuildSelectedItems");
    // The qualified call runs the base class's cleanup alone, not this class's own ClearAll.
    CDataBase::ClearAll();
    // The size worker walks the same shell tree, so it has to end before this walk starts.
    StopSizeThread();

    if (m_fnIsScriptDefinedJob && m_fnIsScriptDefinedJob()) {
        // The restore side reads the list of a scripted run too.
        int result = BuildSelectedItems_Array();
        if (result == 0 && m_arrItems.GetSize() > 0)
            SaveDataInitilizationFile(m_csDataFileName);
        return result;
    }

    if (m_pShellTree == NULL) {
        int result = UseHiddenTree();
        if (result != 0)
            return result;
    }

    ResetItemList();
    int result = WalkSelectedItems();
    // Unlike the scripted run, the list is saved even after a stop or an error, provided that
    // something was added.
    if (m_arrItems.GetSize() > 0)
        SaveDataInitilizationFile(m_csDataFileName);
    if (m_bHiddenTree)
        DestroyHiddenTree();
    return result;
}

// Ticked items are handled one by one. One with a file list gives its ticked files; one with
// neither list nor child items is read from disk. One with child items but no list adds nothing
// itself, because the walk reaches its children as items of their own.
int CDataShellFolders::WalkSelectedItems()
{
    CItemsTreeWnd* pTree = m_pShellTree;
    for (HTREEITEM hItem = pTree->GetRootItem(); hItem != NULL; hItem = pTree->GetNextItemEx(hItem)) {
        if (theBackupManager.m_evVerifyStop.IsSet())
            return 9;
        if (!IsTicked(pTree->GetItemCheckState(hItem)))
            continue;
        const CShellFolderItem* pRecord = reinterpret_cast<const CShellFolderItem*>(pTree->GetItemData(hItem));
        if (pRecord == NULL)
            continue;
        CString folder = GetRecordPath(pRecord);
        if (folder.IsEmpty())
            continue;
        if (HasFileList(pRecord)) {
            // The user saw the file list: only its ticked files count.
            theBackupManager.SendStatusText(folder, kItemType);
            for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
                if (theBackupManager.m_evVerifyStop.IsSet())
                    return 9;
                const CShellFileItem* pFile = pRecord->GetFile(i);
                if (!IsFileTicked(pFile->m_nCheckState))
                    continue;
                int result = AddShellItem(pFile->m_strPath);
                // A file missing since it was listed (6) is passed over; other non-zero codes end
                // the walk.
                if (result != 0 && result != 6)
                    return result;
            }
        } else if (pTree->GetChildItem(hItem) == NULL) {
            // No child items in the tree means no separate ticks below this folder, so the whole
            // branch is taken.
            int result = AddFolderFiles(folder, TRUE);
            if (result != 0 && result != 6)
                return result;
        }
    }
    return 0;
}

// Each script item is tried as a file first and as a folder second. The result is overwritten at
// each step and only 9 ends the loop, so a single item's other codes do not reach the caller.
int CDataShellFolders::BuildSelectedItems_Array()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataShellFolders::BuildSelectedItems_Array");
    int result = 0;
    for (INT_PTR i = 0; i < m_arrScriptItems.GetSize() && result != 9; ++i) {
        const CDataShellItem* pItem = m_arrScriptItems[i];
        if (PathExists(pItem->m_csFilePath)) {
            result = AddShellItem(pItem->m_csFilePath);
        } else if (PathExists(pItem->m_csFolderPath)) {
            result = AddFolderFiles(pItem->m_csFolderPath, pItem->m_bRecurse);
        } else {
            // The script named it: its absence fails the run.
            theBackupManager.AddLogText(pItem->m_csFilePath.IsEmpty() ? "Failed to add Folder :" + pItem->m_csFolderPath
                                                                      : "Failed to add file :" + pItem->m_csFilePath,
                                        1);
        }
    }
    // A stop must reach the engine as one.
    return result == 9 ? 9 : 0;
}
