/*
 * Fill walks a folder on disk into the check-box tree, and AddChecked later walks the ticked items
 * of that tree into the handler's list. The two are joined by the record hung on each tree item,
 * which holds an index into paths, so both need the same paths array with its order unchanged in
 * between. On the restore side, RestoreCopy uses RelativePart to give a copy of a stored item its
 * target below a chosen root, while FillRestoreTree builds a tree from a stored list.
 */
#include "UserFolderTree.h"

#include <afxwin.h>

#include "CBackupManager.h"
#include "CDataBase.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CObjectInfo.h"
#include "CTreeItemData.h"
#include "SafeNames.h"

#include <map>

namespace UserFolderTree {

namespace {

// Compared with AddFileItem's result as well as returned by AddChecked, so it must stay equal to
// the value AddFileItem gives.
const int kStopped = 9;

BOOL IsShortcut(const CString& name)
{
    return name.GetLength() >= 4 && name.Right(4).CompareNoCase(".lnk") == 0;
}

// The folder comes without a trailing backslash, and at least one character must follow the
// separator, so the folder itself does not count. Testing the separator keeps siblings out: for
// "C:\Doc", "C:\Doc\a" passes, but "C:\Docs\a" fails at the "s".
BOOL StartsWithFolder(const CString& path, const CString& folder)
{
    return !folder.IsEmpty() && path.GetLength() > folder.GetLength() + 1 &&
           path.Left(folder.GetLength()).CompareNoCase(folder) == 0 && path[folder.GetLength()] == '\\';
}

// The entries of each folder the ticked items lie in, each folder listed
// once: a look at every file would search its folder once a file.
class FolderListings
{
public:
    // Folder and name are lower-cased, so the look-up ignores case. The pointer leads into
    // m_folders and lasts as long as this object, since map entries do not move and none is
    // removed.
    const WIN32_FIND_DATAA* Find(const CString& path)
    {
        const int slash = path.ReverseFind('\\');
        if (slash <= 0)
            return NULL;
        CString folder = path.Left(slash), name = path.Mid(slash + 1);
        folder.MakeLower();
        name.MakeLower();
        auto listing = m_folders.find(folder);
        if (listing == m_folders.end())
            listing = m_folders.emplace(folder, List(path.Left(slash))).first;
        const auto entry = listing->second.find(name);
        return entry == listing->second.end() ? NULL : &entry->second;
    }

private:
    using Listing = std::map<CString, WIN32_FIND_DATAA>;
    static Listing List(const CString& folder)
    {
        Listing entries;
        WIN32_FIND_DATAA found;
        HANDLE hFind = ::FindFirstFileA(folder + "\\*.*", &found);
        // The empty listing is stored by Find too, so a folder that cannot be searched is not
        // tried again.
        if (hFind == INVALID_HANDLE_VALUE)
            return entries;
        do {
            CString name = found.cFileName;
            name.MakeLower();
            entries[name] = found;
        } while (::FindNextFileA(hFind, &found));
        ::FindClose(hFind);
        return entries;
    }
    std::map<CString, Listing> m_folders;
};

}  // namespace

void Fill(CItemsTreeWnd* pTree, HTREEITEM hParent, const CString& folder, int type, BOOL bShortcuts,
          CStringArray& paths, CPtrArray& records)
{
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(folder + "\\*.*", &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const BOOL bFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!bFolder && !bShortcuts && IsShortcut(name))
            continue;
        const CString path = folder + "\\" + name;
        // Add returns the index of the new path, 5 when five are already there, and AddChecked
        // reads the path back through it.
        CTreeItemData* pRecord = new CTreeItemData{static_cast<DWORD_PTR>(paths.Add(path)), type};
        // Recorded before the insertion can fail, so records holds every record allocated here;
        // the tree items only point to them.
        records.Add(pRecord);
        const int image = bFolder ? kImageFolder : kImageFile;
        // TVI_FIRST puts a folder above those found before it, so a then b end up as b, a; files
        // keep the order of the search.
        HTREEITEM hItem = pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM,
                                            name, image, image,
                                            INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED),
                                            TVIS_STATEIMAGEMASK, reinterpret_cast<LPARAM>(pRecord), hParent,
                                            bFolder ? TVI_FIRST : TVI_LAST);
        // The path and record stay, which keeps later indexes right, but the contents of a folder
        // that failed here are not walked.
        if (hItem == NULL)
            continue;
        pTree->SetCheckStringState(hItem, path);
        // The item was inserted unchecked, so one toggle leaves it ticked.
        pTree->CheckItem(hItem, CItemsTreeWnd::CT_TOGGLE);
        if (bFolder)
            Fill(pTree, hItem, path, type, bShortcuts, paths, records);
    } while (::FindNextFileA(hFind, &found));
    ::FindClose(hFind);
}

int AddChecked(CDataBase& handler, CItemsTreeWnd* pTree, const CStringArray& paths, const CString& folder,
               int type)
{
    FolderListings listings;
    for (HTREEITEM hItem = pTree->GetFirstCheckedItem(); hItem != NULL; hItem = pTree->GetNextCheckedItem(hItem)) {
        // Asked before each ticked item; what was added before the stop stays in the handler's
        // list.
        if (theBackupManager.m_evVerifyStop.IsSet())
            return kStopped;
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(pTree->GetItemData(hItem));
        // The index is unsigned, so this one comparison covers its whole range before it is used
        // on paths.
        if (pRecord == NULL || pRecord->type != type || pRecord->data >= static_cast<DWORD_PTR>(paths.GetSize()))
            continue;
        const CString path = paths[static_cast<INT_PTR>(pRecord->data)];
        if (!StartsWithFolder(path, folder))
            continue;
        // With folder "C:\Doc", the path "C:\Doc\a\b.txt" is named "a\b.txt". The search data is
        // NULL when the listing has no such entry.
        if (handler.AddFileItem(path, type, hItem, CString(), pTree->m_hWnd, TRUE, CString(),
                                path.Mid(folder.GetLength() + 1), folder, listings.Find(path)) == kStopped)
            return kStopped;
    }
    return 0;
}

BOOL RelativePart(const CObjectInfo& item, int type, CString& relative)
{
    relative.Empty();
    // Source "C:\Doc\a\b.txt" with extra text "C:\Doc" gives "a\b.txt".
    if (StartsWithFolder(item.m_strSourcePath, item.m_strExtra)) {
        relative = item.m_strSourcePath.Mid(item.m_strExtra.GetLength() + 1);
    } else {
        // If the type's folder were "T", the archive name "T\a.txt" would give "a.txt"; a name not
        // below that folder leaves relative empty and is refused further down.
        const CString prefix = CDataBase::GetTypeFolder(type) + "\\";
        const CString archive = item.GetArchivePath();
        if (archive.GetLength() > prefix.GetLength() && archive.Left(prefix.GetLength()).CompareNoCase(prefix) == 0)
            relative = archive.Mid(prefix.GetLength());
    }
    // Trimmed before the test, so a part made up of backslashes alone counts as empty.
    relative.TrimRight('\\');
    if (relative.IsEmpty() || !IsSafeRelativeName(relative, TRUE)) {
        theBackupManager.AddLogText("Refused restore target of " + item.GetArchivePath(), 1);
        relative.Empty();
        return FALSE;
    }
    return TRUE;
}

CObjectInfo* RestoreCopy(const CObjectInfo& item, int type, const CString& root)
{
    CString base = root;
    // Lets the join below add exactly one backslash: "D:\" becomes "D:" and then "D:\a.txt".
    base.TrimRight('\\');
    if (base.IsEmpty()) {
        theBackupManager.AddLogText("No folder to restore " + item.GetArchivePath() + " into", 1);
        return NULL;
    }
    CString relative;
    if (!RelativePart(item, type, relative))
        return NULL;
    // Allocated after the checks, so the ways out with NULL have nothing to free; the caller owns
    // the copy.
    CObjectInfo* pCopy = new CObjectInfo;
    pCopy->CopyFrom(item);
    pCopy->m_nItemType = type;
    pCopy->SetRestorePath(base + "\\" + relative);
    return pCopy;
}

BOOL FillRestoreTree(CDataBase& handler, CItemsTreeWnd* pTree, const char* dataFile)
{
    if (pTree == NULL)
        return FALSE;
    // Cleared before the load, so a failed load does not leave the items of an earlier list on
    // show.
    pTree->DeleteAllItems();
    if (handler.LoadStoredItemList(dataFile) != 0)
        return FALSE;
    handler.FillTree(pTree->m_hWnd, TVI_ROOT, -1);
    for (HTREEITEM hRoot = pTree->GetRootItem(); hRoot != NULL; hRoot = pTree->GetNextSiblingItem(hRoot)) {
        pTree->Expand(hRoot, TVE_EXPAND);
        pTree->CheckItem(hRoot, CItemsTreeWnd::CT_TOGGLE);
        pTree->CheckItemChildern(hRoot);
    }
    return TRUE;
}

}  // namespace UserFolderTree
