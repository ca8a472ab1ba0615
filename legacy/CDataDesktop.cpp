/*
 * Restores desktop files chosen in a tree to this desktop or to an alternative folder.
 * FillRestoreData loads the list, FillRestoreTree shows it with its items checked, and
 * R_StartRestore walks the same tree and adds an entry for each checked file record. The tree
 * pointer is kept between these calls, so the window must outlive the restore start.
 */
#include "CDataDesktop.h"

#include <shlobj.h>

#include "CItemsTreeWnd.h"
#include "Globals.h"
#include "SafeNames.h"

namespace extractor {

namespace {

const int kDesktopPrefix = 8;  // "Desktop" and a backslash
const int kDesktopImage = 33;

}  // namespace

CDataDesktop::CDataDesktop() : m_bRestoreToAlternative(0), m_pTree(NULL)
{
    m_strListName = "Desktop.kdat";
}

// Resets the location to this computer's desktop, so SetRestoreLocation has to be called after it,
// not before.
int CDataDesktop::FillRestoreData()
{
    m_strDesktopFolder = theGlobals.GetSpecialFolder(CSIDL_DESKTOP);
    m_bRestoreToAlternative = 0;
    m_strAlternativeFolder.Empty();
    ClearAll();
    return LoadList();
}

int CDataDesktop::FillRestoreTree(CItemsTreeWnd* pTree)
{
    m_pTree = pTree;
    if (pTree == NULL)
        return 0;
    pTree->DeleteAllItems();
    if (m_nMode != 1)
        return 0;
    FillTree(pTree->GetSafeHwnd(), TVI_ROOT);
    for (HTREEITEM root = pTree->GetRootItem(); root != NULL; root = pTree->GetNextSiblingItem(root)) {
        pTree->Expand(root, TVE_EXPAND);
        pTree->CheckItem(root, CItemsTreeWnd::CT_TOGGLE);
        pTree->CheckItemChildern(root);
    }
    return 0;
}

HTREEITEM CDataDesktop::InsertPath(HWND tree, CString path, HTREEITEM parent, int level)
{
    HTREEITEM item = CDataBase::InsertPath(tree, path, parent, level);
    // The base method has already built the whole path through nested calls of this override. Only
    // the outermost call, at level 0, walks from the deepest item up to parent, so the pictures
    // are set once per path.
    if (item != NULL && level == 0) {
        // Every item of the path shows the desktop's picture.
        for (HTREEITEM i = item; i != NULL && i != parent; i = TreeView_GetParent(tree, i)) {
            TVITEMA tvi = {};
            tvi.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            tvi.hItem = i;
            tvi.iImage = tvi.iSelectedImage = kDesktopImage;
            TreeView_SetItem(tree, &tvi);
        }
    }
    return item;
}

void CDataDesktop::SetRestoreLocation(int alternative, CString folder)
{
    m_bRestoreToAlternative = alternative;
    m_strAlternativeFolder = folder;
}

int CDataDesktop::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    CString base = m_bRestoreToAlternative ? m_strAlternativeFolder : m_strDesktopFolder;
    if (base.Right(1) == "\\")
        base = base.Left(base.GetLength() - 1);
    if (m_pTree == NULL)
        return 0;
    for (HTREEITEM item = m_pTree->GetRootItem(); item != NULL; item = m_pTree->GetNextItemEx(item)) {
        if (!m_pTree->IsItemChecked(item))
            continue;
        const CAddInfo* pRecord = reinterpret_cast<const CAddInfo*>(m_pTree->GetItemData(item));
        // Folder items without a record have null data, and records of a type other than 30 are
        // shown but not restored.
        if (pRecord == NULL || pRecord->m_nType != 30)
            continue;
        // Cuts the stored prefix: "Desktop\Work\a.txt" becomes "Work\a.txt", which is then joined
        // to the chosen folder. A member no longer than the prefix gives an empty string.
        const CString relative = pRecord->m_strMember.Mid(kDesktopPrefix);
        // The stored part stays below the chosen folder.
        const CString target = !base.IsEmpty() && IsSafeRelativeName(relative) ? base + "\\" + relative : CString();
        AddRestoreEntry(*pRecord, target, 30);
    }
    return 0;
}

}  // namespace extractor
