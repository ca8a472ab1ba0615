/*
 * Holds what the restore handlers share: reading a serialized list of CAddInfo records, showing
 * them in a tree control and collecting restore entries. LoadList extracts the list member and
 * passes its path to LoadDataInitilizationFile, which reads it through LoadObjectList into
 * m_ItemList. FillTree then hangs the record pointers on tree items, and a handler's
 * R_StartRestore turns chosen records into entries with AddRestoreEntry. The tree only borrows
 * those pointers, so it must not be read for records after m_ItemList has been emptied or
 * reloaded.
 */
#include "CDataBase.h"

#include <afxwin.h>

#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "SafeNames.h"

namespace extractor {

namespace {

void DeleteAll(CObArray& list)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        delete list.GetAt(i);
    list.RemoveAll();
}

}  // namespace

// Judges the text alone and does not touch the disc. "C:\a\..\b" fails on its second component,
// while the bare root "C:\" passes because empty components are accepted.
BOOL IsFullTargetPath(const CString& path)
{
    int start;
    // The cast matters: isalpha is undefined for the negative values that a plain char above 127
    // can have.
    if (path.GetLength() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\')
        start = 3;
    else if (path.Left(2) == "\\\\" && path.GetLength() > 2 && path[2] != '\\' && path[2] != '?' && path[2] != '.')
        start = 2;
    else
        return FALSE;
    if (path.Find('/') >= 0)
        return FALSE;
    // The added backslash closes the last component too, so "C:\a\b" becomes "a\b\" and the loop
    // sees both "a" and "b".
    CString rest = path.Mid(start) + "\\";
    int from = 0;
    for (int at = rest.Find('\\'); at >= 0; from = at + 1, at = rest.Find('\\', from)) {
        const CString part = rest.Mid(from, at - from);
        // A colon after the drive part would name a file stream or a second drive, not a plain
        // folder or file.
        if (part == "." || part == ".." || part.Find(':') >= 0)
            return FALSE;
    }
    return TRUE;
}

CString TargetBelow(const CString& folder, const CString& name)
{
    if (folder.IsEmpty() || !IsSafeRelativeName(name, FALSE))
        return CString();
    CString base = folder;
    // Drops a trailing backslash so that the join has exactly one: "C:\" and "a.ttf" give
    // "C:\a.ttf".
    if (base.Right(1) == "\\")
        base = base.Left(base.GetLength() - 1);
    return base + "\\" + name;
}

// Reads into a local array first, so out receives either the complete list or nothing. On success
// the caller owns the objects; whatever out held before the call is deleted, so it must not hold
// borrowed pointers.
BOOL LoadObjectList(const CString& path, const CString& member, CRuntimeClass* pClass, CObArray& out)
{
    DeleteAll(out);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        DebugPrintf("Fail to create or open treeobj.kdat file");
        return FALSE;
    }
    CObArray loaded;
    BOOL ok = FALSE;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ar.m_strFileName = path;
        loaded.Serialize(ar);
        ar.Close();
        ok = TRUE;
        // An archive may contain null elements or objects of another serializable class. Both
        // spoil the whole list, because callers cast the elements to the expected class without
        // testing them again.
        for (INT_PTR i = 0; i < loaded.GetSize(); ++i)
            if (loaded.GetAt(i) == NULL || !loaded.GetAt(i)->IsKindOf(pClass))
                ok = FALSE;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    // Abort closes the file without throwing, unlike Close, so it can stand outside the try block
    // on both paths.
    file.Abort();
    if (!ok) {
        DeleteAll(loaded);
        DebugPrintf("Damaged list %s", static_cast<LPCSTR>(member));
        ReportDamagedMember(member);
        return FALSE;
    }
    // Only pointers are copied. A plain CObArray does not delete its elements, so ownership passes
    // to out when loaded goes out of scope.
    out.Append(loaded);
    return TRUE;
}

// Mode -1 makes LoadList do nothing until SetMode(1) has been called.
CDataBase::CDataBase() : m_nMode(-1)
{
    m_ItemList.SetOwnsItems(TRUE);
    m_RestoreList.SetOwnsItems(TRUE);
}

CDataBase::~CDataBase()
{
    // In a destructor this virtual call reaches only this class's version; a derived class has to
    // release its own data itself.
    ClearAll();
    m_RestoreList.RemoveAll();
}

int CDataBase::GetItemCount()
{
    return static_cast<int>(m_ItemList.GetSize());
}

void CDataBase::ClearAll()
{
    // Frees raw memory without running destructors, so m_TreeData may hold only blocks obtained
    // from ::operator new.
    for (INT_PTR i = 0; i < m_TreeData.GetSize(); ++i)
        ::operator delete(m_TreeData.GetAt(i));
    m_TreeData.RemoveAll();
    m_ItemList.RemoveAll();
}

int CDataBase::Initialize()
{
    ClearAll();
    return 0;
}

int CDataBase::LoadDataInitilizationFile(CString path)
{
    m_ItemList.RemoveAll();
    CObArray loaded;
    if (!LoadObjectList(path, m_strListName, RUNTIME_CLASS(CAddInfo), loaded))
        return 0;
    m_ItemList.Append(loaded);
    return 1;
}

// Clears the tree only when filling from TVI_ROOT; any other parent keeps its present children.
// Records without a tree path get no item.
int CDataBase::FillTree(HWND tree, HTREEITEM parent)
{
    if (parent == TVI_ROOT)
        TreeView_DeleteAllItems(tree);
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        CAddInfo* pInfo = static_cast<CAddInfo*>(m_ItemList.GetAt(i));
        if (pInfo->m_strTreePath.IsEmpty())
            continue;
        HTREEITEM item = InsertPath(tree, pInfo->m_strTreePath, parent, 0);
        if (item != NULL) {
            TVITEMA tvi = {};
            tvi.mask = TVIF_PARAM;
            tvi.hItem = item;
            // Folder items created on the way to a record carry no pointer unless a record has
            // that very path, so readers of the item data must expect null. If two records share a
            // path, the later one replaces the earlier.
            tvi.lParam = reinterpret_cast<LPARAM>(pInfo);
            TreeView_SetItem(tree, &tvi);
        }
    }
    return 0;
}

// Finds or creates the component numbered level below parent, then calls itself for the next one,
// and returns the deepest item reached. For "Desktop\Work\a.txt" at level 1 it skips one backslash
// and handles "Work". The recursive call is virtual, so an override runs at each level.
HTREEITEM CDataBase::InsertPath(HWND tree, CString path, HTREEITEM parent, int level)
{
    CString part;
    int from = 0;
    for (int i = 0; i < level && from >= 0; ++i) {
        const int at = path.Find('\\', from);
        from = at < 0 ? -1 : at + 1;
    }
    if (from < 0)
        return NULL;
    const int end = path.Find('\\', from);
    part = end < 0 ? path.Mid(from) : path.Mid(from, end - from);
    // Ends the recursion: past the last component there is nothing to insert, and the caller
    // returns its own item instead.
    if (part.IsEmpty())
        return NULL;
    HTREEITEM found = NULL;
    for (HTREEITEM child = TreeView_GetChild(tree, parent); child != NULL; child = TreeView_GetNextSibling(tree, child)) {
        char text[MAX_PATH] = {};
        TVITEMA tvi = {};
        tvi.mask = TVIF_TEXT;
        tvi.hItem = child;
        tvi.pszText = text;
        tvi.cchTextMax = MAX_PATH;
        TreeView_GetItem(tree, &tvi);
        if (part.CompareNoCase(text) == 0) {
            found = child;
            break;
        }
    }
    if (found == NULL) {
        TVINSERTSTRUCTA ins = {};
        ins.hParent = parent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_STATE;
        ins.item.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(part));
        ins.item.state = INDEXTOSTATEIMAGEMASK(1);
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
        found = TreeView_InsertItem(tree, &ins);
    }
    HTREEITEM deeper = InsertPath(tree, path, found, level + 1);
    return deeper != NULL ? deeper : found;
}

ULONGLONG CDataBase::GetItemsSize()
{
    ULONGLONG total = 0;
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i)
        total += static_cast<CAddInfo*>(m_ItemList.GetAt(i))->m_nSize;
    return total;
}

ULONGLONG CDataBase::GetRestoreSize()
{
    ULONGLONG total = 0;
    for (INT_PTR i = 0; i < m_RestoreList.GetSize(); ++i)
        total += static_cast<CAddInfo*>(m_RestoreList.GetAt(i))->m_nSize;
    return total;
}

int CDataBase::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    return 0;
}

// A damaged or unopened list still gives 0, with m_ItemList empty; only a failed extraction is
// passed on as a nonzero result.
int CDataBase::LoadList()
{
    if (m_nMode != 1)
        return 0;
    CStringArray names;
    names.Add(m_strListName);
    const int result = theBackupManager.Zip_ExtractFiles(names, "");
    if (result != 0)
        return result;
    try {
        const CString path = theProjectManager.GetMemberFile(m_strListName, "", TRUE);
        if (!path.IsEmpty())
            LoadDataInitilizationFile(path);
    } catch (CException* e) {
        // A disc request the user aborted: the list stays empty.
        e->Delete();
    }
    return 0;
}

// The entry is added even when its target is refused, so the record is not silently lost. The
// returned pointer lets the caller complete the entry, but the restore list keeps the object.
CAddInfo* CDataBase::AddRestoreEntry(const CAddInfo& record, const CString& target, DWORD type)
{
    CAddInfo* pEntry = new CAddInfo;
    pEntry->m_strMember = record.m_strMember;
    pEntry->m_bFolder = record.m_bFolder;
    pEntry->m_nSize = record.m_nSize;
    pEntry->m_nType = type;
    pEntry->m_nIndex = -1;
    if (IsFullTargetPath(target)) {
        pEntry->m_strTarget = target;
        pEntry->m_strPath = FolderPart(target);
    }
    m_RestoreList.Add(pEntry);
    return pEntry;
}

}  // namespace extractor
