// My Folders restore: the tree of the archive's folders and files, and the
// restore list of what is ticked in it.
#include "CDataShellFolders.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "CPathParser.h"
#include "CShellFolderItem.h"
#include "CTraceScope.h"

namespace {

// A prime number of buckets spreads the keys well; it does not limit how many paths the map can
// hold.
const UINT kPathMapBuckets = 2039;

// 100 ns ticks from 1601 to 1970.
const ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;

// Converts Unix seconds in 64-bit arithmetic, as a 32-bit product would wrap after 429 seconds.
// For t = 1 the result is 10000000 + 116444736000000000 = 116444736010000000 ticks; t = 0 gives
// the start of 1970, not an empty time.
FILETIME TimeToFileTime(DWORD t)
{
    ULONGLONG ticks = ULONGLONG(t) * 10000000ULL + kUnixEpochAsFileTime;
    FILETIME ft;
    ft.dwLowDateTime = DWORD(ticks);
    ft.dwHighDateTime = DWORD(ticks >> 32);
    return ft;
}

// The state image index sits in bits 12 to 15 of the item state, so a masked state of 0x2000 gives
// 2.
UINT GetStateImage(HWND hTree, HTREEITEM hItem)
{
    return (TreeView_GetItemState(hTree, hItem, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12;
}

// NULL and TVI_ROOT have no record, so callers may pass the parent they were given without
// checking it first. Other items must carry a CShellFolderItem or zero as their data, because the
// cast is unchecked.
CShellFolderItem* GetRecord(HWND hTree, HTREEITEM hItem)
{
    TVITEMA item = {};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = hItem;
    if (hItem == NULL || hItem == TVI_ROOT || !TreeView_GetItem(hTree, &item))
        return NULL;
    return reinterpret_cast<CShellFolderItem*>(item.lParam);
}

// The new record goes with the tree item once the insert succeeds and is deleted here when it
// fails. It only points to pObject, which is NULL for a folder known just as part of a longer
// path. Marking the files as listed makes HasFileList true, so the folder's contents come from the
// archive's entries and not from the local disk.
HTREEITEM InsertFolderItem(HWND hTree, HTREEITEM hParent, const CString& text, CObjectInfo* pObject)
{
    CShellFolderItem* pRecord = new CShellFolderItem;
    pRecord->m_bFilesListed = TRUE;
    pRecord->m_pObjectInfo = pObject;
    TVINSERTSTRUCTA insert = {};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPSTR>(text.GetString());
    insert.item.state = INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED);
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    insert.item.lParam = reinterpret_cast<LPARAM>(pRecord);
    HTREEITEM hItem = reinterpret_cast<HTREEITEM>(::SendMessageA(hTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    if (hItem == NULL)
        delete pRecord;
    return hItem;
}

// Stored names never leave their destination: only a full local or network
// path without "." or ".." components and with a file name is restored.
BOOL IsSafeStoredPath(const CString& path)
{
    // Receives what follows the drive or the network prefix: "C:\Data\a.txt" leaves "Data\a.txt",
    // and "\\srv\share\a.txt" leaves "srv\share\a.txt".
    CString rest;
    if (path.GetLength() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\')
        rest = path.Mid(3);
    else if (path.Left(2) == "\\\\" && path.GetLength() > 2 && path[2] != '\\' && path[2] != '/')
        rest = path.Mid(2);
    else
        return FALSE;
    if (rest.IsEmpty())
        return FALSE;
    // Windows takes both slashes as separators, so they are unified before splitting; otherwise
    // "a/../b" would pass as one harmless-looking name.
    rest.Replace('/', '\\');
    int start = 0;
    for (;;) {
        int end = rest.Find('\\', start);
        CString part = end < 0 ? rest.Mid(start) : rest.Mid(start, end - start);
        // An empty part comes from a doubled or a trailing backslash: "C:\Data\" splits into
        // "Data" and "", and is refused for lack of a file name. A colon past the drive would name
        // a stream or another drive.
        if (part.IsEmpty() || part == "." || part == ".." || part.Find(':') >= 0)
            return FALSE;
        if (end < 0)
            return TRUE;
        start = end + 1;
    }
}

// Without a backslash ReverseFind gives -1, so Mid(0) returns the whole string.
CString FileNamePart(const CString& path)
{
    return path.Mid(path.ReverseFind('\\') + 1);
}

}  // namespace

// Puts the job's name as the top item, then loads the archive's item list and hangs its folders
// below. When extraction or loading fails, the result is FALSE and the top item stays in the tree
// without children.
BOOL CDataShellFolders::FillRestoreData()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataShellFolders::FillRestoreData");
    if (m_pShellTree == NULL)
        return FALSE;
    CItemsTreeWnd* pTree = m_pShellTree;
    CString rootText = theBackupManager.m_ArchiveState.m_csJobName;
    TVINSERTSTRUCTA insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    insert.item.pszText = const_cast<LPSTR>(rootText.GetString());
    insert.item.state = INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_FIXED);
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    HTREEITEM hRoot = pTree->InsertItem(&insert);

    CString extracted;
    if (theBackupManager.Zip_Extract(extracted, m_csDataFileName, CString()) != 0)
        return FALSE;
    // MFC archives report damaged data by throwing. Records read before the failure are dropped,
    // so that no partial list is left behind.
    try {
        if (!LoadDataInitilizationFile(extracted))
            return FALSE;
    } catch (CException* e) {
        e->Delete();
        scope.Log(CLogger::LOG_ERROR, std::string("Damaged item list: ") + extracted.GetString());
        m_arrItems.RemoveAll();
        return FALSE;
    }
    pTree->SetRedraw(FALSE);
    FillTreeEx(pTree->GetSafeHwnd(), hRoot);
    pTree->SetRedraw(TRUE);
    pTree->Expand(hRoot, TVE_EXPAND);
    return TRUE;
}

// With TVI_ROOT as parent the tree is emptied first; with another parent the items are added below
// it and the rest of the tree stays. Records without a tree path are skipped.
int CDataShellFolders::FillTreeEx(HWND hTree, HTREEITEM hParent)
{
    if (hParent == TVI_ROOT) {
        // Through the object when there is one, so that it forgets its items.
        CTreeCtrl* pTree = dynamic_cast<CTreeCtrl*>(CWnd::FromHandlePermanent(hTree));
        if (pTree != NULL)
            pTree->DeleteAllItems();
        else
            TreeView_DeleteAllItems(hTree);
    }
    m_mapPath.RemoveAll();
    // The table size may be set only while the map is empty, so RemoveAll has to come first.
    m_mapPath.InitHashTable(kPathMapBuckets);
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
        CObjectInfo* pObject = m_arrItems[i];
        if (!pObject->m_strTreePath.IsEmpty())
            InsertPathEx(hTree, pObject, pObject->m_strTreePath, hParent, 0);
    }
    // The map holds raw item handles, which go stale once the tree changes, so it does not outlive
    // the fill.
    m_mapPath.RemoveAll();
    return 0;
}

// Walks the path from hParent, creating folders that are not yet in m_mapPath, and returns the
// deepest folder item reached. A file "C:\Data\a.txt" with index 0 makes the items "C:" and "Data"
// and adds "a.txt" to the list of "Data". The index counts leading parts that hParent already
// stands for, so no items are made for them.
HTREEITEM CDataShellFolders::InsertPathEx(HWND hTree, CObjectInfo* pObject, CString path, HTREEITEM hParent, int index)
{
    CStringArray parts;
    for (int start = 0; start <= path.GetLength();) {
        int end = path.Find('\\', start);
        if (end < 0)
            end = path.GetLength();
        // Empty parts are dropped, so "\\srv\share" splits into "srv" and "share".
        if (end > start)
            parts.Add(path.Mid(start, end - start));
        start = end + 1;
    }

    CString key;
    // Skipped parts still enter the key, which keeps map keys and file paths complete whatever the
    // index.
    for (int i = 0; i < index && i < parts.GetSize(); ++i)
        key += (i == 0 ? "" : "\\") + parts[i];
    HTREEITEM hItem = hParent;
    for (INT_PTR i = index; i < parts.GetSize(); ++i) {
        key += (key.IsEmpty() ? "" : "\\") + parts[i];
        const BOOL bLast = i == parts.GetSize() - 1;
        if (bLast && !pObject->m_bDirectory) {
            // A file is an entry of its folder's list, not a tree item.
            CShellFolderItem* pFolder = GetRecord(hTree, hItem);
            // A file whose parent item has no record, such as one directly below TVI_ROOT, has no
            // list to go into and is left out.
            if (pFolder == NULL)
                return hItem;
            CShellFileItem* pFile = new CShellFileItem;
            pFile->m_hFolderItem = hItem;
            pFile->m_strDisplayName = parts[i];
            pFile->m_strPath = key;
            // The entry starts with its folder's present tick state, so both agree from the start.
            pFile->m_nCheckState = int(GetStateImage(hTree, hItem));
            pFile->m_nSize = static_cast<__int64>(pObject->GetFileSize());
            pFile->m_tModified = time_t(pObject->m_tLastWrite);
            pFile->m_ftLastWrite = TimeToFileTime(pObject->m_tLastWrite);
            // The entry points to the record without copying it, so the record must live as long
            // as the tree uses it.
            pFile->m_pObjectInfo = pObject;
            pFolder->AddFile(pFile);
            return hItem;
        }
        void* pFound = NULL;
        // The folder may have been created earlier as part of a file's path, with no object. Its
        // own record is attached when it turns up, so folders and files may come in either order;
        // for duplicates the first record stays.
        if (m_mapPath.Lookup(key, pFound)) {
            hItem = static_cast<HTREEITEM>(pFound);
            if (bLast) {
                CShellFolderItem* pRecord = GetRecord(hTree, hItem);
                if (pRecord != NULL && pRecord->m_pObjectInfo == NULL)
                    pRecord->m_pObjectInfo = pObject;
            }
            continue;
        }
        HTREEITEM hNew = InsertFolderItem(hTree, hItem, parts[i], bLast ? pObject : NULL);
        if (hNew == NULL)
            return hItem;
        m_mapPath.SetAt(key, hNew);
        hItem = hNew;
    }
    return hItem;
}

// Handles a ticked folder's own record and its ticked files separately, as a folder created only
// as part of a path has no record but may hold files. On 9 the copies added so far remain in the
// list.
int CDataShellFolders::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataShellFolders::R_StartRestore");
    if (m_pShellTree == NULL)
        return 0;
    m_arrRestoreItems.RemoveAll();
    const int mode = theGlobals.m_Registry.RestoreType;
    const CString newFolder = theGlobals.m_Registry.RestoreLocation;
    CItemsTreeWnd* pTree = m_pShellTree;
    for (HTREEITEM hItem = pTree->GetRootItem(); hItem != NULL; hItem = pTree->GetNextItemEx(hItem)) {
        if (!IsTicked(pTree->GetItemCheckState(hItem)))
            continue;
        const CShellFolderItem* pRecord = reinterpret_cast<const CShellFolderItem*>(pTree->GetItemData(hItem));
        if (pRecord == NULL)
            continue;
        if (pRecord->m_pObjectInfo != NULL && AddRestoreCopy(pRecord->m_pObjectInfo, mode, newFolder) == 9)
            return 9;
        for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
            const CShellFileItem* pFile = pRecord->GetFile(i);
            if (IsFileTicked(pFile->m_nCheckState) && pFile->m_pObjectInfo != NULL &&
                AddRestoreCopy(pFile->m_pObjectInfo, mode, newFolder) == 9)
                return 9;
        }
    }
    return 0;
}

// Returns 0 both for an added copy and for a skipped item, so one refused path does not end the
// restore; 9 makes the caller stop.
int CDataShellFolders::AddRestoreCopy(CObjectInfo* pObject, int mode, const CString& newFolder)
{
    const CString source = pObject->m_strSourcePath;
    if (!IsSafeStoredPath(source)) {
        theBackupManager.AddLogText("Refused to restore the stored path " + source, 1);
        return 0;
    }
    CString target;
    // A non-zero result counts as a cancel, while success with an empty target leaves out just
    // this item.
    if (theBackupManager.R_GetTargetFolder(source, &target, mode, newFolder) != 0)
        return 9;
    if (target.IsEmpty())
        return 0;
    // Working on a copy leaves the archive's record unchanged, so another restore can start from
    // the original path.
    CObjectInfo* pCopy = new CObjectInfo;
    pCopy->CopyFrom(*pObject);
    // A file of My Folders is restored as one, whatever type its record claims.
    pCopy->m_nItemType = kItemType;
    // The copy's source path now holds the target folder. With source "C:\Data\a.txt" and target
    // "D:\Out", it becomes "D:\Out" and the restore path "D:\Out\a.txt".
    pCopy->m_strSourcePath = target;
    pCopy->SetRestorePath(AddTrailingBackslash(target) + FileNamePart(source));
    m_arrRestoreItems.Add(pCopy);
    return 0;
}
