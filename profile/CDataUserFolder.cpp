/*
 * Backs up and restores one user folder, with its item type, texts and file names supplied by a
 * Kind. Filling the backup tree collects file paths in m_arrPaths, and the tree items' records
 * hold indexes into that array, so tree and array must come from the same fill. A backup reads the
 * ticks from the shown tree or from a temporary hidden one. On the restore side the items carry
 * CObjectInfo records instead, and the ticked ones are copied into the restore list.
 */
#include "CDataUserFolder.h"

#include <afxwin.h>
#include <shlobj.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CObjectInfo.h"
#include "CProjectDataManager.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "UserFolderTree.h"

CDataUserFolder::CDataUserFolder(const Kind& kind) : m_kind(kind), m_pTree(NULL), m_hTree(NULL)
{
    m_csDataFileName = kind.dataFile;
}

CDataUserFolder::~CDataUserFolder() = default;

void CDataUserFolder::FindFolder(CString& folder) const
{
    folder = theGlobals.GetSpecialFolder(m_kind.folderId);
    folder.TrimRight('\\');
}

void CDataUserFolder::ClearTree()
{
    m_arrPaths.RemoveAll();
    SetTree(NULL);
}

// Pointer and handle are set together or both cleared: a window that is not a CItemsTreeWnd counts
// as no tree.
void CDataUserFolder::SetTree(HWND hTree)
{
    m_pTree = dynamic_cast<CItemsTreeWnd*>(WindowObjectOf(hTree));
    m_hTree = m_pTree != NULL ? hTree : NULL;
}

// The window can be destroyed while this object still holds its pointer, so other methods call
// this before they use m_pTree directly.
CItemsTreeWnd* CDataUserFolder::GetTree() const
{
    return IsLiveWindowObject(m_pTree, m_hTree) ? m_pTree : NULL;
}

int CDataUserFolder::FillBackupTree(HWND hTree, const CString& folder, BOOL bListShortcuts)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataUserFolder::FillBackupTree");
    SetTree(hTree);
    // The old items go before the data behind them is cleared. The lists are cleared even when
    // there is no new tree.
    if (m_pTree != NULL)
        m_pTree->DeleteAllItems();
    CDataBase::ClearAll();
    m_arrPaths.RemoveAll();
    if (m_pTree == NULL)
        return 0;
    CString rootText;
    rootText.LoadString(m_kind.rootText);
    CTreeItemData* pRoot = new CTreeItemData{0, 1};
    m_arrTreeItemData.Add(pRoot);
    HTREEITEM hRoot = m_pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM,
                                          rootText, m_kind.rootImage, m_kind.rootImage,
                                          INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK,
                                          reinterpret_cast<LPARAM>(pRoot), TVI_ROOT, TVI_LAST);
    if (hRoot == NULL)
        return 0;
    m_pTree->SetCheckStringState(hRoot, rootText);
    if (!folder.IsEmpty())
        UserFolderTree::Fill(m_pTree, hRoot, folder, m_kind.type, bListShortcuts, m_arrPaths,
                             m_arrTreeItemData);
    m_pTree->Expand(hRoot, TVE_EXPAND);
    // The saved ticks can only be applied to items that exist, so loading them comes after the
    // fill.
    m_pTree->LoadCheckStateFromFile(theBackupManager.m_ProjectDataManager.GetJobFilePath(m_kind.selectionFile, FALSE));
    return 0;
}

// The result is 1 in either case; without a tree both totals are simply zero.
int CDataUserFolder::GetSelectedSize(ULONGLONG& size, int& count)
{
    size = 0;
    count = 0;
    if (GetTree() == NULL)
        return 1;
    for (HTREEITEM hItem = m_pTree->GetFirstCheckedItem(); hItem != NULL; hItem = m_pTree->GetNextCheckedItem(hItem)) {
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(m_pTree->GetItemData(hItem));
        // Records of another type carry no file index, and the range check keeps an index from
        // reading past m_arrPaths.
        if (pRecord == NULL || pRecord->type != m_kind.type || pRecord->data >= static_cast<DWORD_PTR>(m_arrPaths.GetSize()))
            continue;
        const __int64 bytes = theGlobals.GetFileSize(m_arrPaths[static_cast<INT_PTR>(pRecord->data)]);
        // A file whose size is not positive adds no bytes but is still counted: sizes 100, -1 and
        // 50 give 150 bytes and 3 files.
        size += bytes > 0 ? static_cast<ULONGLONG>(bytes) : 0;
        ++count;
    }
    return 1;
}

void CDataUserFolder::SaveCheckState()
{
    // A tree without items has no ticks to tell, and saving it would overwrite the job's stored
    // selection.
    if (GetTree() == NULL || m_pTree->GetRootItem() == NULL)
        return;
    m_pTree->SaveCheckStateToFileEx(theBackupManager.m_ProjectDataManager.GetJobFilePath(m_kind.selectionFile, TRUE));
}

// Leaves early when the job does not include this type, before a hidden tree is made. The item
// list is stored only if adding the ticked files succeeded.
int CDataUserFolder::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataUserFolder::BuildSelectedItems");
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
    if (!theBackupManager.IsTreeItemChecked(m_kind.type, CString()))
        return kNothingChecked;

    CItemsTreeWnd* pHiddenTree = NULL;
    if (GetTree() == NULL) {
        HWND hTree = theBackupManager.Backup_CreateHiddenTempTree();
        pHiddenTree = hTree != NULL ? dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree)) : NULL;
        if (pHiddenTree == NULL) {
            theBackupManager.ShowError(kNoHiddenTree);
            return kNoHiddenTree;
        }
        // AddChecked below reads m_pTree, so this fill has to register the hidden tree there.
        FillHiddenTree(hTree);
    }

    ResetItemList();
    int result = UserFolderTree::AddChecked(*this, m_pTree, m_arrPaths, Folder(), m_kind.type);
    if (result == 0)
        result = StoreItemList(m_kind.dataFile, m_kind.type);

    // Only a tree created in this call is destroyed; the page's own tree stays. SetTree(NULL) then
    // drops the pointer and handle, which would otherwise refer to a deleted object.
    if (pHiddenTree != NULL) {
        pHiddenTree->DestroyWindow();
        delete pHiddenTree;
        SetTree(NULL);
    }
    return result;
}

BOOL CDataUserFolder::FillRestoreData(HWND hTree)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataUserFolder::FillRestoreData");
    SetTree(hTree);
    return UserFolderTree::FillRestoreTree(*this, m_pTree, m_kind.dataFile);
}

// Without a live tree the restore list is left empty and the result is still 0.
int CDataUserFolder::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataUserFolder::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    if (GetTree() == NULL)
        return 0;
    const CString root = RestoreRoot();
    for (HTREEITEM hItem = m_pTree->GetRootItem(); hItem != NULL; hItem = m_pTree->GetNextItemEx(hItem)) {
        const CObjectInfo* pItem = reinterpret_cast<const CObjectInfo*>(m_pTree->GetItemData(hItem));
        // Items without a record, unticked items and records of another type are passed over.
        if (pItem == NULL || !m_pTree->IsItemChecked(hItem) || static_cast<int>(pItem->m_nItemType) != m_kind.type)
            continue;
        CObjectInfo* pCopy = UserFolderTree::RestoreCopy(*pItem, m_kind.type, root);
        // RestoreCopy may return NULL, in which case the item is left out and the loop goes on.
        if (pCopy != NULL)
            m_arrRestoreItems.Add(pCopy);
    }
    return 0;
}
