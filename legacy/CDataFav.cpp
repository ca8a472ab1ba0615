/*
 * Restores each stored favourite below the current user's favourites folder, without any selection
 * by the user. Initialize has to run first, because it reads the folder from the registry;
 * FillRestoreData then loads the records and R_StartRestore builds the targets. While the folder
 * is unknown, entries are still added but have no target.
 */
#include "CDataFav.h"

#include "FileFunctions.h"
#include "Globals.h"
#include "SafeNames.h"

namespace extractor {

namespace {

const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const int kFavPrefix = 4;  // "Fav" and a backslash

}  // namespace

CDataFav::CDataFav()
{
    m_strListName = "favorites.kdat";
}

int CDataFav::Initialize()
{
    CDataBase::Initialize();
    GetFavoritesFolder();
    return 0;
}

void CDataFav::GetFavoritesFolder()
{
    m_strFavoritesFolder.Empty();
    HKEY key = NULL;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        DebugPrintf("Favorites folder not found\n");
        return;
    }
    char raw[MAX_PATH] = {};
    // One byte is held back because registry strings need not end with a zero; the cleared buffer
    // then guarantees one.
    DWORD size = sizeof(raw) - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(key, "Favorites", NULL, &type, reinterpret_cast<BYTE*>(raw), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        char expanded[MAX_PATH] = {};
        // The function returns the size needed, including the final zero. A value above MAX_PATH
        // means the expanded text did not fit, and the folder then stays empty.
        if (::ExpandEnvironmentStringsA(raw, expanded, MAX_PATH) > 0 &&
            ::ExpandEnvironmentStringsA(raw, expanded, MAX_PATH) <= MAX_PATH)
            m_strFavoritesFolder = expanded;
    }
    ::RegCloseKey(key);
}

int CDataFav::FillRestoreData()
{
    ClearAll();
    return LoadList();
}

int CDataFav::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    CString base = m_strFavoritesFolder;
    if (base.Right(1) == "\\")
        base = base.Left(base.GetLength() - 1);
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        const CAddInfo& record = *static_cast<CAddInfo*>(m_ItemList.GetAt(i));
        const CString treePath = record.m_strTreePath.IsEmpty() ? record.m_strMember : record.m_strTreePath;
        const CString treeFolder = FolderPart(treePath);
        // A tree folder "Fav\Links" has 9 characters and gives "Links"; plain "Fav" has 3, so the
        // file goes directly into the favourites folder.
        const CString sub = treeFolder.GetLength() > kFavPrefix ? treeFolder.Mid(kFavPrefix) : CString();
        const CString name = FileNamePart(record.m_strPath);
        // Names from the backup stay below the favourites folder.
        CString target;
        if (!base.IsEmpty() && IsSafeRelativeName(name, FALSE) && (sub.IsEmpty() || IsSafeRelativeName(sub)))
            target = base + (sub.IsEmpty() ? CString() : "\\" + sub) + "\\" + name;
        CAddInfo* pEntry = AddRestoreEntry(record, target, 0);
        // Set even when the target was refused, so the entry still carries the file's name.
        pEntry->m_strTargetName = name;
    }
    return 0;
}

}  // namespace extractor
