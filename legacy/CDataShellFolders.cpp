/*
 * Builds a folder tree from the stored file paths and turns the checked files into restore
 * entries. Each folder row created here carries a file list as its item data, while files get no
 * row and become entries of their folder's list. FillRestoreData loads and shows the records;
 * R_StartRestore later walks the same tree and asks GetRestoreFolder for each file's target
 * folder. Roots that had to be replaced are remembered, so the user's answer serves all later
 * files of that root.
 */
#include "CDataShellFolders.h"

#include <shlwapi.h>

#include "CItemsTreeWnd.h"
#include "CRestoreShellTreeCtrl.h"
#include "FileFunctions.h"
#include "SafeNames.h"

namespace extractor {

namespace {

DestinationPrompt g_destinationPrompt;

// Counts from 0: in "C:\Docs\a.txt" level 0 is "C:", level 2 is "a.txt" and level 3 is empty.
// InsertPathEx takes an empty part as the end of the path.
CString Component(const CString& path, int level)
{
    int from = 0;
    for (int i = 0; i < level && from >= 0; ++i) {
        const int at = path.Find('\\', from);
        from = at < 0 ? -1 : at + 1;
    }
    if (from < 0)
        return CString();
    const int end = path.Find('\\', from);
    return end < 0 ? path.Mid(from) : path.Mid(from, end - from);
}

CString ItemText(HWND tree, HTREEITEM item)
{
    char text[MAX_PATH] = {};
    TVITEMA tvi = {};
    tvi.mask = TVIF_TEXT;
    tvi.hItem = item;
    tvi.pszText = text;
    tvi.cchTextMax = MAX_PATH;
    TreeView_GetItem(tree, &tvi);
    return text;
}

CString RootOf(const CString& path)
{
    char root[MAX_PATH] = {};
    // The API cuts its argument in place, so it works on a copy: "C:\Docs" becomes "C:\".
    lstrcpynA(root, path, MAX_PATH);
    ::PathStripToRootA(root);
    return root;
}

CString WithoutRoot(const CString& path)
{
    // The API returns NULL for a path without a root, which is then used whole.
    LPCSTR rest = ::PathSkipRootA(path);
    return rest != NULL ? CString(rest) : path;
}

CString Joined(CString folder, const CString& rest)
{
    // A root such as "D:\" ends in a backslash already; without this step "D:\" and "Docs" would
    // be joined with two.
    if (folder.Right(1) == "\\")
        folder = folder.Left(folder.GetLength() - 1);
    return rest.IsEmpty() ? folder : folder + "\\" + rest;
}

}  // namespace

// The prompt is shared by all objects of the class. The former one is returned so that a caller
// can put it back.
DestinationPrompt SetDestinationPrompt(DestinationPrompt prompt)
{
    DestinationPrompt previous = g_destinationPrompt;
    g_destinationPrompt = prompt;
    return previous;
}

CDataShellFolders::CDataShellFolders()
    : m_ReplacementRoots(17), m_pTree(NULL), m_nLocationType(locationOriginal)
{
    m_strListName = "MyFiles.kdat";
}

CDataShellFolders::~CDataShellFolders()
{
    ClearAll();
}

int CDataShellFolders::Initialize()
{
    CDataBase::Initialize();
    return 0;
}

void CDataShellFolders::ClearAll()
{
    CDataBase::ClearAll();
    // Rows may still hold pointers to these lists. With m_Made emptied, GetFileList no longer
    // accepts them.
    m_FileLists.clear();
    m_Made.clear();
}

CShellFileList* CDataShellFolders::GetFileList(HTREEITEM item)
{
    if (m_pTree == NULL || item == NULL)
        return NULL;
    CShellFileList* pList = reinterpret_cast<CShellFileList*>(m_pTree->GetItemData(item));
    // The item data is only compared until it is found among the lists made here, so a row filled
    // by other code yields NULL and its data is not used as a list.
    return m_Made.count(pList) != 0 ? pList : NULL;
}

int CDataShellFolders::FillRestoreData(HTREEITEM parent)
{
    ClearAll();
    const int saved = m_nMode;
    m_nMode = 1;  // this list is read whatever the mode
    const int result = LoadList();
    // Put back before the result is looked at, so a failed load does not leave the mode changed.
    m_nMode = saved;
    if (result != 0)
        return result;
    if (m_pTree != NULL) {
        FillTree(m_pTree->GetSafeHwnd(), parent);
        if (parent != TVI_ROOT)
            m_pTree->Expand(parent, TVE_EXPAND);
    }
    return 0;
}

int CDataShellFolders::FillTree(HWND tree, HTREEITEM parent)
{
    // Below any other parent the present rows stay, since they may belong to the rest of the tree.
    if (parent == TVI_ROOT)
        TreeView_DeleteAllItems(tree);
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        CAddInfo* pRecord = static_cast<CAddInfo*>(m_ItemList.GetAt(i));
        InsertPathEx(tree, pRecord->m_strTreePath, parent, 0, pRecord);
    }
    return 0;
}

// Handles one path component per call and recurses with the row found or made as the new parent.
// For "C:\Docs\a.txt" the rows "C:" and "Docs" are reused or created, and "a.txt" becomes an entry
// in the list of "Docs". Returns the deepest folder row, or NULL when the component was a file or
// the path had ended.
HTREEITEM CDataShellFolders::InsertPathEx(HWND tree, CString path, HTREEITEM parent, int level, CAddInfo* pRecord)
{
    const CString part = Component(path, level);
    if (part.IsEmpty())
        return NULL;
    const CString next = Component(path, level + 1);
    HTREEITEM found = NULL;
    for (HTREEITEM child = TreeView_GetChild(tree, parent); child != NULL; child = TreeView_GetNextSibling(tree, child))
        if (part.CompareNoCase(ItemText(tree, child)) == 0) {
            found = child;
            break;
        }
    if (found == NULL && next.IsEmpty()) {
        TVITEMA tvi = {};
        tvi.mask = TVIF_PARAM | TVIF_STATE;
        tvi.hItem = parent;
        tvi.stateMask = TVIS_STATEIMAGEMASK;
        CShellFileList* pList = NULL;
        UINT check = 1;
        if (parent != TVI_ROOT && parent != NULL && TreeView_GetItem(tree, &tvi)) {
            pList = reinterpret_cast<CShellFileList*>(tvi.lParam);
            // The state image index lies above the lowest 12 bits, so a masked state of 0x1000
            // gives 1. The file takes over the check state its folder has at this moment.
            check = (tvi.state & TVIS_STATEIMAGEMASK) >> 12;
        }
        // Fails for a path of one component at the tree's root, where no folder list exists, and
        // for a parent row made by other code; no entry is added then.
        if (m_Made.count(pList) != 0) {
            auto* pEntry = new CShellFileEntry(pRecord);
            pEntry->m_hFolderItem = parent;
            pEntry->m_strDisplayName = part;
            pEntry->m_strPath = path;
            pEntry->m_nCheckState = (int)check;
            pEntry->m_nSize = pRecord->m_nSize;
            pList->AddFile(pEntry);
        }
        return NULL;
    }
    if (found == NULL) {
        auto* pNew = new CShellFileList;
        m_Made.insert(pNew);
        // Only lists for other kinds of tree are put into m_FileLists. m_Made records both kinds,
        // so GetFileList works for either.
        if (dynamic_cast<::CRestoreShellTreeCtrl*>(CWnd::FromHandlePermanent(tree)) == NULL)
            m_FileLists.emplace_back(pNew);
        TVINSERTSTRUCTA ins = {};
        ins.hParent = parent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
        ins.item.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(part));
        ins.item.state = INDEXTOSTATEIMAGEMASK(1);
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
        ins.item.lParam = reinterpret_cast<LPARAM>(pNew);
        found = TreeView_InsertItem(tree, &ins);
    }
    HTREEITEM deeper = InsertPathEx(tree, path, found, level + 1, pRecord);
    return deeper != NULL ? deeper : found;
}

int CDataShellFolders::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    if (m_pTree == NULL)
        return 0;
    for (HTREEITEM item = m_pTree->GetRootItem(); item != NULL; item = m_pTree->GetNextItemEx(item)) {
        // Partly checked folders are visited too, because the check state of each single file
        // decides below.
        if (!m_pTree->IsItemCheckedOrSubChecked(item))
            continue;
        CShellFileList* pList = GetFileList(item);
        if (pList == NULL)
            continue;
        for (INT_PTR i = 0; i < pList->GetSize(); ++i) {
            const CShellFileEntry& e = *static_cast<CShellFileEntry*>(pList->GetFile(i));
            if (e.m_nCheckState != CItemsTreeWnd::CHECK_CHECKED && e.m_nCheckState != CItemsTreeWnd::CHECK_CHECKEDPARTIAL)
                continue;
            // Such a record is queued with an empty target instead of being dropped, and before
            // GetRestoreFolder could ask the user about a root it does not have.
            if (!IsFullTargetPath(e.m_pRecord->m_strPath)) {
                AddRestoreEntry(*e.m_pRecord, CString(), 0);
                continue;
            }
            CString folder;
            // Ends the whole preparation; entries queued up to here remain in the list.
            if (GetRestoreFolder(e.m_pRecord->m_strPath, folder) == 7)
                return 7;
            if (folder.IsEmpty())
                continue;
            // Stored names stay in their folder; a bad one is refused by the run.
            const CString name = FileNamePart(e.m_pRecord->m_strPath);
            const CString target = IsSafeRelativeName(name, FALSE) ? Joined(folder, name) : CString();
            AddRestoreEntry(*e.m_pRecord, target, 0);
        }
    }
    return 0;
}

// With the alternate folder "D:\Back" the original folder "C:\Docs" becomes "D:\Back\Docs", while
// the single location puts every file straight into "D:\Back". Otherwise the original folder is
// kept as long as its root is there.
int CDataShellFolders::GetRestoreFolder(CString path, CString& folder)
{
    const CString original = FolderPart(path);
    if (m_nLocationType == locationAlternate) {
        folder = Joined(m_strAlternateFolder, WithoutRoot(original));
        return 0;
    }
    if (m_nLocationType == locationSingle) {
        folder = m_strAlternateFolder;
        return 0;
    }
    const CString root = RootOf(original);
    const CString rest = WithoutRoot(original);
    CString replacement;
    // The remembered answers come first: a root seen before is neither tested on disk nor asked
    // about again.
    if (m_KnownRoots.Find(root) != NULL) {
        folder = original;
    } else if (m_ReplacementRoots.Lookup(root, replacement)) {
        folder = Joined(replacement, rest);
    } else if (PathExists(root)) {
        folder = original;
        m_KnownRoots.AddTail(root);
    } else {
        CString chosen;
        if (!g_destinationPrompt || !g_destinationPrompt(path, root, chosen))
            return 7;
        // Stored only after a confirmed choice. If "E:\" is missing and "D:\Saved" is chosen,
        // "E:\Photos" becomes "D:\Saved\Photos", and later folders on "E:\" follow without a
        // prompt.
        m_ReplacementRoots.SetAt(root, chosen);
        folder = Joined(chosen, rest);
    }
    return 0;
}

}  // namespace extractor
