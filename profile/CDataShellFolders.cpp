/*
 * Collects files and folders for a backup, passing each path through the job's filter rules.
 * S_AddFolder and S_AddFile only queue script items; AddFolderFiles does the walking and gives
 * each file to AddShellItem, which asks IsFiltered and turns an accepted path into a record in
 * m_arrItems. IsFiltered remembers which rule decided for the last folder, so the following files
 * of that folder skip the search; ClearFilterCache forgets it. The result 9 means stop and is
 * passed up through the nested calls of the walk.
 */
#include "CDataShellFolders.h"

#include "CBackupFilterManager.h"
#include "CBackupManager.h"
#include "CFileFiltersObj.h"
#include "CFileInfo.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "CPathParser.h"
#include "CTraceScope.h"
#include "ScopedHandle.h"
#include "WildcardMatch.h"
#include "resource.h"

namespace {

// The folder of a path with its trailing backslash; empty without one.
CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

// A decision of one rule: 1 take the file, 0 leave it out, -1 the rule has
// a mode that decides nothing.
int DecideByRule(const CFileFiltersObj* pRule, const CString& path)
{
    // Include and exclude mirror each other: with the mask *.tmp, a.tmp gives 1 in include mode
    // and 0 in exclude mode, and a.txt the reverse.
    if (pRule->m_nMode == CFileFiltersObj::MODE_INCLUDE)
        return MatchFileMaskList(path, pRule->m_csIncludeMasks) ? 1 : 0;
    if (pRule->m_nMode == CFileFiltersObj::MODE_EXCLUDE)
        return MatchFileMaskList(path, pRule->m_csExcludeMasks) ? 0 : 1;
    return -1;
}

// An empty mask list excludes the whole folder.
BOOL DecideByAutoExclusion(const CString& masks, const CString& path)
{
    if (masks.IsEmpty())
        return FALSE;
    return !MatchFileMaskList(path, masks);
}

const CFileFiltersObj* FindJobRule(const CString& key)
{
    CObject* pObject = NULL;
    // The lookup is exact, case included. Folder rules are found only under a key with a trailing
    // backslash, since IsFiltered builds its candidates that way.
    if (!theBackupManager.m_ProjectDataManager.m_mapFileFilters.Lookup(key, pObject))
        return NULL;
    return static_cast<const CFileFiltersObj*>(pObject);
}

// Folder keys of the exclusion map are written with a trailing backslash;
// the form without it is accepted too.
const CFileFiltersObj* FindAutoExclusion(const CString& upperFolder)
{
    const CMapStringToOb& map = theBackupManager.m_ProjectDataManager.m_mapAutoExcludeFolders;
    CObject* pObject = NULL;
    if (map.Lookup(upperFolder, pObject) || map.Lookup(RemoveTrailingBackslash(upperFolder), pObject))
        return static_cast<const CFileFiltersObj*>(pObject);
    return NULL;
}

BOOL IsAutoExcludedPath(const CString& path)
{
    const CStringList& list = theBackupManager.m_ProjectDataManager.m_listAutoExcludeFiles;
    // The list is searched by exact text, so its entries must be upper case and, for folders,
    // without the trailing backslash.
    CString upper = path;
    upper.MakeUpper();
    if (list.Find(upper) != NULL)
        return TRUE;
    CString folder = RemoveTrailingBackslash(FolderOf(upper));
    return !folder.IsEmpty() && list.Find(folder) != NULL;
}

}  // namespace

CDataShellFolders::CDataShellFolders()
    : m_pShellTree(NULL),
      m_evSizeStop(FALSE),
      m_evSizeRunning(FALSE),
      m_ullCountedSize(0),
      m_dwCountedFiles(0),
      m_dwLastReport(0),
      m_dwReportInterval(kReportIntervalMs),
      m_pSizeThread(NULL),
      m_dwFilterAutoExclude(0),
      m_mapPath(10),
      m_bHiddenTree(FALSE)
{
    m_csDataFileName = "Myfolders.kdat";
    // The table size can be set only while the map is empty, which makes the constructor the place
    // for it.
    m_mapPath.InitHashTable(17);
}

CDataShellFolders::~CDataShellFolders()
{
    StopSizeThread();
    DeleteScriptItems();
}

int CDataShellFolders::Initialize()
{
    CDataBase::Initialize();
    StopSizeThread();
    m_pShellTree = NULL;
    return 0;
}

void CDataShellFolders::ClearAll()
{
    StopSizeThread();
    DeleteScriptItems();
    ClearFilterCache();
    CDataBase::ClearAll();
}

void CDataShellFolders::SetShellTree(HWND hTree)
{
    m_pShellTree = hTree == NULL ? NULL : dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree));
}

int CDataShellFolders::S_AddFolder(CString path, BOOL bRecurse)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataShellFolders::S_AddFolder");
    theFilterManager.ExpandMacros(path, FALSE, FALSE);
    scope.Log(CLogger::LOG_INFO, std::string("Add Folder,") + (bRecurse ? "1 : " : "0 : ") + path.GetString());
    CDataShellItem* pItem = new CDataShellItem;
    pItem->m_csFolderPath = path;
    pItem->m_bRecurse = bRecurse ? 1 : 0;
    // The array holds the item from here on, and DeleteScriptItems frees it. The folder is neither
    // checked nor read yet.
    m_arrScriptItems.Add(pItem);
    return 1;
}

int CDataShellFolders::S_AddFile(CString path)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataShellFolders::S_AddFile");
    theFilterManager.ExpandMacros(path, FALSE, FALSE);
    scope.Log(CLogger::LOG_INFO, std::string("Add File: ") + path.GetString());
    CDataShellItem* pItem = new CDataShellItem;
    pItem->m_csFilePath = path;
    m_arrScriptItems.Add(pItem);
    return 1;
}

void CDataShellFolders::DeleteScriptItems()
{
    for (INT_PTR i = 0; i < m_arrScriptItems.GetSize(); ++i)
        delete m_arrScriptItems[i];
    // The pointers must go too: the destructor calls this again after a ClearAll and would
    // otherwise delete the items twice.
    m_arrScriptItems.RemoveAll();
}

void CDataShellFolders::ClearFilterCache()
{
    m_csFilterKey.Empty();
    m_csFilterFolder.Empty();
    m_dwFilterAutoExclude = 0;
    m_csFilterAutoMask.Empty();
}

CString CDataShellFolders::GetShellTreePath(const CString& path)
{
    CString treePath = path;
    // Both ends are trimmed: \\server\docs\a.txt becomes server\docs\a.txt, so the tree path has
    // no empty first part.
    treePath.Trim('\\');
    return treePath;
}

int CDataShellFolders::AddShellItem(CString path, const WIN32_FIND_DATAA* pFound)
{
    if (!IsFiltered(path))
        return 0;
    CObjectInfo* pObject = NULL;
    int result = NewFileRecord(path, kItemType, FALSE, &pObject, pFound);
    if (result != 0)
        return result;
    pObject->m_dwAttributes = 0;  // not recorded for these files
    pObject->SetArchivePath(ShellRelativeName(path));
    pObject->m_strTreePath = GetShellTreePath(path);
    m_arrItems.Add(pObject);
    return 0;
}

int CDataShellFolders::AddFolderFiles(const char* folder, BOOL bRecurse)
{
    CString base = AddTrailingBackslash(folder);
    WIN32_FIND_DATAA data;
    CScopedFind find(::FindFirstFileA(base + "*.*", &data));
    BOOL bAnyEntry = FALSE;
    if (find.IsValid()) {
        do {
            if (strcmp(data.cFileName, ".") == 0 || strcmp(data.cFileName, "..") == 0)
                continue;
            // Set before filtering and before the recursion test, so a folder whose entries are
            // all left out does not pass for an empty one.
            bAnyEntry = TRUE;
            if (theBackupManager.m_evVerifyStop.IsSet())
                return 9;
            CString path = base + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (!bRecurse)
                    continue;
                theBackupManager.SendStatusText(path, kItemType);
                // A stop inside a sub-folder must end this walk too.
                if (AddFolderFiles(path, TRUE) == 9)
                    return 9;
            } else if (AddShellItem(path, &data) == 9) {
                // Just 9 ends the walk; after another error of AddShellItem the remaining entries
                // are still visited.
                return 9;
            }
        } while (::FindNextFileA(find.Get(), &data));
    }
    // An empty folder is recorded itself, so that it is restored.
    if (!bAnyEntry && AddShellItem(RemoveTrailingBackslash(base)) == 9)
        return 9;
    return 0;
}

// Returns TRUE for a file to take and FALSE for one to leave out. The exclusion list comes first,
// then the remembered rule, the folders from deepest to shallowest, the drive root and the default
// rule; when none decides, the file is taken.
BOOL CDataShellFolders::IsFiltered(CString path)
{
    const BOOL bAutoExclude = theGlobals.m_Registry.AutoExclude != 0;
    if (bAutoExclude && IsAutoExcludedPath(path))
        return FALSE;

    const CString folder = FolderOf(path);
    if (!m_csFilterFolder.IsEmpty() && folder == m_csFilterFolder) {
        if (m_dwFilterAutoExclude && bAutoExclude)
            return DecideByAutoExclusion(m_csFilterAutoMask, path);
        // The rule is looked up again by its key instead of keeping a pointer; if it is gone or
        // decides nothing, the full search below runs.
        const CFileFiltersObj* pRule = FindJobRule(m_csFilterKey);
        int decision = pRule == NULL ? -1 : DecideByRule(pRule, path);
        if (decision >= 0)
            return decision;
    }

    // The deepest folder with a rule or an exclusion decides.
    ClearFilterCache();
    CPathParser parser(path);
    for (int depth = parser.GetFolderCount() - 1; depth >= 0; --depth) {
        CString candidate = AddTrailingBackslash(parser.GetFolderPath(depth));
        // At one depth the exclusion beats the job's rule, but a rule on a deeper folder has
        // already decided before a higher exclusion is reached.
        if (bAutoExclude) {
            CString upper = candidate;
            upper.MakeUpper();
            if (const CFileFiltersObj* pExclusion = FindAutoExclusion(upper)) {
                m_dwFilterAutoExclude = 1;
                m_csFilterFolder = folder;
                m_csFilterKey = candidate;
                m_csFilterAutoMask = pExclusion->m_csExcludeMasks;
                return DecideByAutoExclusion(m_csFilterAutoMask, path);
            }
        }
        if (const CFileFiltersObj* pRule = FindJobRule(candidate)) {
            int decision = DecideByRule(pRule, path);
            if (decision >= 0) {
                m_csFilterFolder = folder;
                m_csFilterKey = candidate;
                return decision;
            }
        }
    }

    if (!parser.GetDrive().IsEmpty()) {
        CString root = parser.GetDrive() + "\\";
        if (const CFileFiltersObj* pRule = FindJobRule(root)) {
            int decision = DecideByRule(pRule, path);
            if (decision >= 0) {
                m_csFilterFolder = folder;
                m_csFilterKey = root;
                return decision;
            }
        }
    }

    CString defaultKey;
    // The default rule is found under this resource text, so it must be stored under the same
    // string. Its decision is not cached, so the next file searches again.
    defaultKey.LoadString(IDS_APPLY_TO_ALL_FOLDERS);
    if (const CFileFiltersObj* pRule = FindJobRule(defaultKey)) {
        int decision = DecideByRule(pRule, path);
        if (decision >= 0)
            return decision;
    }
    return TRUE;
}
