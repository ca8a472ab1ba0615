/*
 * Serves both directions of a favourites job around one recursive walk of the folder tree.
 * Initialize must run first, since counting and building both start from the folder it looks up.
 * FindFavorites either adds to the counters or lists paths, and BuildSelectedItems turns those
 * paths into stored items. On restore, FillRestoreData loads the items and R_StartRestore then
 * derives the restore entries from them.
 */
#include "CDataFav.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CObjectInfo.h"
#include "CTraceScope.h"
#include "UserFolderTree.h"

namespace {

const char kDataFileName[] = "favorites.kdat";

BOOL IsInternetShortcut(const CString& name)
{
    return name.GetLength() >= 4 && name.Right(4).CompareNoCase(".url") == 0;
}

}  // namespace

CDataFav::CDataFav() : m_dwTotalSize(0), m_nFileCount(0)
{
    m_csDataFileName = kDataFileName;
}

int CDataFav::Initialize()
{
    ClearAll();
    CDataBase::ClearAll();
    m_strFavFolder = theGlobals.GetSpecialFolder(CSIDL_FAVORITES);
    // The cut in BuildSelectedItems counts on a root without a trailing backslash.
    m_strFavFolder.TrimRight('\\');
    return 0;
}

void CDataFav::ClearAll()
{
    m_dwTotalSize = 0;
    m_nFileCount = 0;
    m_strFavFolder.Empty();
}

int CDataFav::FillBackupData()
{
    // With an empty folder the search mask would become "\*.*", the root of the current drive.
    if (!m_strFavFolder.IsEmpty())
        FindFavorites(m_strFavFolder, TRUE, NULL);
    return 1;
}

void CDataFav::FindFavorites(CString folder, BOOL bCount, CStringArray* pPaths, std::vector<WIN32_FIND_DATAA>* pFound)
{
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(folder + "\\*.*", &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const CString path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The same two containers go down the recursion, so results from all levels land in
            // one flat list.
            FindFavorites(path, bCount, pPaths, pFound);
            continue;
        }
        if (!IsInternetShortcut(name))
            continue;
        if (pPaths != NULL)
            pPaths->Add(path);
        // Paths and listing entries must grow together: BuildSelectedItems pairs them by index.
        if (pFound != NULL)
            pFound->push_back(found);
        if (bCount) {
            m_dwTotalSize += found.nFileSizeLow;
            ++m_nFileCount;
        }
    } while (::FindNextFileA(hFind, &found));
    ::FindClose(hFind);
}

int CDataFav::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataFav::BuildSelectedItems");
    CDataBase::ClearAll();
    if (!theBackupManager.IsTreeItemChecked(kType, CString()))
        return kNothingChecked;
    CStringArray paths;
    std::vector<WIN32_FIND_DATAA> found;
    if (!m_strFavFolder.IsEmpty())
        FindFavorites(m_strFavFolder, FALSE, &paths, &found);
    ResetItemList();
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        if (theBackupManager.m_evVerifyStop.IsSet())
            return kStopped;
        // The +1 skips the separator: with the root "C:\Fav" (6 characters), "C:\Fav\News\a.url"
        // gives "News\a.url".
        const CString relative = paths[i].Mid(m_strFavFolder.GetLength() + 1);
        // Only a stop ends the loop; after another result the next file is still tried.
        if (AddFileItem(paths[i], kType, NULL, CString(), NULL, TRUE, CString(), relative, m_strFavFolder,
                        &found[i]) == kStopped)
            return kStopped;
    }
    return StoreItemList(kDataFileName, kType);
}

int CDataFav::FillRestoreData()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataFav::FillRestoreData");
    const int result = LoadStoredItemList(kDataFileName);
    // A list that could not be opened counts as nothing to restore, not as an error.
    return result == kListUnopened ? 0 : result;
}

int CDataFav::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataFav::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    const CString root = theGlobals.GetSpecialFolder(CSIDL_FAVORITES);
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
        // A NULL copy means there is no entry for this item, and the loop goes on.
        CObjectInfo* pCopy = UserFolderTree::RestoreCopy(*m_arrItems[i], kType, root);
        if (pCopy != NULL)
            m_arrRestoreItems.Add(pCopy);
    }
    return 0;
}
