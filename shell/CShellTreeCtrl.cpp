/*
 * Fills a tree with shell folders level by level and saves and restores which of them are ticked.
 * PopulateItem enumerates one folder: sub-folders become tree items whose item data is a
 * CShellFolderItem, and files become entries in the parent's record. Lookups walk an item-id list
 * down the tree and can fill levels on the way, which lets a restore reach folders that were not
 * expanded yet. Ticks live in the state images managed by m_checks and in the file entries;
 * BuildSelectionItems turns them into records for SaveSelections. LoadSelections only replaces the
 * held records, so ApplySelections has to follow before the tree changes.
 */
#include "CShellTreeCtrl.h"

#include <shellapi.h>

#include <vector>

#include "CFileSelectionItem.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CShellSelectionItem.h"
#include "CTraceScope.h"
#include "OwnedObjectList.h"
#include "resource.h"

// Stays empty until someone assigns it; OnAddRule then does nothing.
std::function<void(CWnd* pOwner, const CString& folder)> CShellTreeCtrl::s_fnAddRuleDialog;
// Receives a status text for each folder being restored; returning false stops ApplySelections at
// that folder. NULL means restoring without reports.
CShellTreeCtrl::ApplyReportHook CShellTreeCtrl::s_pfnApplyReport = NULL;

namespace {

const UINT kArchiveBufferSize = 4096;
const char kAllFilesMask[] = "\\*.*";

void LogError(const char* text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, text);
}

// An empty result means the item has no file-system path, as with purely virtual shell places.
// Callers use that emptiness as a test: such items get the fixed check state, and the path-based
// menu commands skip them.
CString PathOfPidl(LPCITEMIDLIST pidl)
{
    char szPath[MAX_PATH] = "";
    if (pidl == NULL || !::SHGetPathFromIDListA(pidl, szPath))
        return CString();
    return CString(szPath);
}

// An item-id list is a run of variable-length records, each starting with its own byte size, so
// the next one lies cb bytes further. Must not be called on the terminator, whose cb is 0: it
// would return the same position.
LPCITEMIDLIST NextId(LPCITEMIDLIST pidl)
{
    return reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(pidl) + pidl->mkid.cb);
}

// Item records hold absolute lists, while IShellFolder methods such as CompareIDs expect ids
// relative to the folder. The last id is exactly that relative part. NULL or an empty list comes
// back unchanged.
LPCITEMIDLIST LastId(LPCITEMIDLIST pidl)
{
    if (pidl == NULL || pidl->mkid.cb == 0)
        return pidl;
    LPCITEMIDLIST pLast = pidl;
    for (LPCITEMIDLIST p = pidl; p->mkid.cb != 0; p = NextId(p))
        pLast = p;
    return pLast;
}

// The first id alone, with its terminator (shell allocator).
LPITEMIDLIST FirstIdCopy(LPCITEMIDLIST pidl)
{
    const UINT cb = pidl->mkid.cb;
    // The two extra bytes hold the zero size field that ends a list. An id of 20 bytes gives a
    // block of 22, with bytes 20 and 21 cleared below.
    auto* p = static_cast<BYTE*>(::CoTaskMemAlloc(cb + sizeof(USHORT)));
    if (p == NULL)
        return NULL;
    memcpy(p, pidl, cb);
    p[cb] = 0;
    p[cb + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(p);
}

// A display name in any of the forms the shell returns it.
CString StrRetText(STRRET& str, LPCITEMIDLIST pidl)
{
    CString text;
    switch (str.uType) {
    case STRRET_WSTR:
        if (str.pOleStr != NULL) {
            int n = ::WideCharToMultiByte(CP_ACP, 0, str.pOleStr, -1, NULL, 0, NULL, NULL);
            // The count includes the terminating zero, so 1 means an empty string and 0 a failed
            // conversion; both leave the text empty.
            if (n > 1) {
                std::vector<char> buf(n);
                ::WideCharToMultiByte(CP_ACP, 0, str.pOleStr, -1, buf.data(), n, NULL, NULL);
                text = buf.data();
            }
            ::CoTaskMemFree(str.pOleStr);
            // The string came from the shell allocator and belongs to the receiver. Clearing the
            // pointer keeps a second call on the same STRRET from freeing it again.
            str.pOleStr = NULL;
        }
        break;
    case STRRET_OFFSET:
        // The offset counts bytes from the start of the id list, so pidl has to be the same list
        // the name was requested for.
        text = reinterpret_cast<LPCSTR>(pidl) + str.uOffset;
        break;
    case STRRET_CSTR:
        text = str.cStr;
        break;
    default:
        break;
    }
    return text;
}

// CompareIDs puts its answer in the low 16 bits of the HRESULT, and the cast to short restores the
// sign: 0xFFFF becomes -1. A failure also yields 0, which reads as equal, so a caller looking for
// a match must test SUCCEEDED as well.
short CompareResult(HRESULT hr)
{
    return FAILED(hr) ? 0 : (short)HRESULT_CODE(hr);
}

// Sort callback for PopulateItem. lParamSort is the folder whose children are being sorted, which
// makes the last id of each record valid for its CompareIDs. The order is therefore the shell's
// own, not alphabetical by item text.
int CALLBACK CompareFolderItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* pFolder = reinterpret_cast<IShellFolder*>(lParamSort);
    auto* pRec1 = reinterpret_cast<CShellFolderItem*>(lParam1);
    auto* pRec2 = reinterpret_cast<CShellFolderItem*>(lParam2);
    if (pRec1 == NULL || pRec2 == NULL)
        return 0;
    return CompareResult(pFolder->CompareIDs(0, LastId(pRec1->m_pidl), LastId(pRec2->m_pidl)));
}

// Items whose filling says nothing final about their children: removable,
// optical and network places keep their expand button.
bool IsVolatileDescription(DWORD id)
{
    switch (id) {
    case SHDID_COMPUTER_DRIVE35:
    case SHDID_COMPUTER_DRIVE525:
    case SHDID_COMPUTER_REMOVABLE:
    case SHDID_COMPUTER_NETDRIVE:
    case SHDID_COMPUTER_CDROM:
    case SHDID_NET_DOMAIN:
    case SHDID_NET_SERVER:
    case SHDID_NET_SHARE:
    case SHDID_NET_RESTOFNET:
    case SHDID_NET_OTHER:
        return true;
    default:
        return false;
    }
}

// "C:\Work" is tested as "C:\", while "\\server\share" has no colon in second place and counts as
// not fixed. Paths shorter than two characters count as fixed.
bool IsOnFixedDrive(const CString& path)
{
    if (path.GetLength() < 2)
        return true;
    CString root;
    if (path[1] == ':')
        root = path.Left(2) + "\\";
    else
        return false;  // a network path
    return ::GetDriveTypeA(root) == DRIVE_FIXED;
}

// Index into the system's small image list, the one InitializeControl attaches to the tree, so the
// number is usable there directly. With SHGFI_PIDL the first argument is an id list and not a
// path, hence the cast. A failed query gives index 0.
int SystemIcon(LPCITEMIDLIST pidl, UINT extraFlags)
{
    SHFILEINFOA sfi = {};
    if (!::SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl), 0, &sfi, sizeof(sfi),
                          SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extraFlags))
        return 0;
    return sfi.iIcon;
}

// kFixed is the upper bound of the accepted states. The value is unsigned, so no lower bound is
// needed.
bool IsValidState(DWORD nState)
{
    return nState <= CShellCheckStates::kFixed;
}

// A loaded selection is used only when every record and entry is of its
// kind and holds a known state.
bool IsSoundSelection(const CObArray& items)
{
    for (INT_PTR i = 0; i < items.GetSize(); ++i) {
        auto* pItem = static_cast<CShellSelectionItem*>(items[i]);
        if (!IsValidState(pItem->m_nCheckState))
            return false;
        // Both lists hold CFileSelectionItem objects, sub-folders included. The class is checked
        // before the cast because the archive decides which objects end up in these arrays.
        for (const CObArray* pList : {&pItem->m_arrFiles, &pItem->m_arrSubFolders}) {
            for (INT_PTR j = 0; j < pList->GetSize(); ++j) {
                CObject* pOb = pList->GetAt(j);
                if (pOb == NULL || !pOb->IsKindOf(RUNTIME_CLASS(CFileSelectionItem)) ||
                    !IsValidState(static_cast<CFileSelectionItem*>(pOb)->m_nCheckState))
                    return false;
            }
        }
    }
    return true;
}

// "sel.dat" gives ".", "C:\sel.dat" gives "C:\" and "D:\data\sel.dat" gives "D:\data". The drive
// root keeps its backslash because "C:" alone means the current directory of that drive.
CString FolderOfPath(const CString& path)
{
    int n = path.ReverseFind('\\');
    if (n < 0)
        return CString(".");
    if (n == 2 && path[1] == ':')
        return path.Left(3);
    return path.Left(n);
}

}  // namespace

// Either shell interface may stay NULL after a failure. The methods that go through the desktop
// folder test for that and return without a result, so the control can still be constructed.
CShellTreeCtrl::CShellTreeCtrl()
    : m_bShowFiles(FALSE), m_bShowHidden(FALSE), m_nMenuId(IDR_SHELLTREE_MENU), m_bDisableMenuWithoutPath(TRUE),
      m_pidlRoot(NULL), m_pMalloc(NULL), m_pDesktopFolder(NULL),
      m_checks(*this, FALSE)
{
    if (FAILED(::SHGetMalloc(&m_pMalloc))) {
        m_pMalloc = NULL;
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->WriteRaw("Failed to create IMemAlloc object");
    }
    if (FAILED(::SHGetDesktopFolder(&m_pDesktopFolder)))
        m_pDesktopFolder = NULL;
}

CShellTreeCtrl::~CShellTreeCtrl()
{
    // Item data can be reached only while the window exists. Once it has been destroyed, OnDestroy
    // has already freed the records.
    if (m_hWnd != NULL)
        FreeAllItemData(TVI_ROOT);
    CPidl::Free(m_pidlRoot);
    ClearSelections();
    if (m_pMalloc != NULL)
        m_pMalloc->Release();
    if (m_pDesktopFolder != NULL)
        m_pDesktopFolder->Release();
}

BEGIN_MESSAGE_MAP(CShellTreeCtrl, CLazyTreeCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT_EX(TVN_DELETEITEM, &CShellTreeCtrl::OnDeleteItem)
    ON_COMMAND(ID_SHELLTREE_OPEN, &CShellTreeCtrl::OnOpen)
    ON_COMMAND(ID_SHELLTREE_EXPLORE, &CShellTreeCtrl::OnExplore)
    ON_COMMAND(ID_SHELLTREE_PROPERTIES, &CShellTreeCtrl::OnProperties)
    ON_COMMAND(ID_SHELLTREE_ADDRULE, &CShellTreeCtrl::OnAddRule)
    ON_COMMAND(ID_SHELLTREE_IMPORT, &CShellTreeCtrl::OnSelectionCommand)
    ON_COMMAND(ID_SHELLTREE_EXPORT, &CShellTreeCtrl::OnSelectionCommand)
END_MESSAGE_MAP()

void CShellTreeCtrl::InitializeControl()
{
    CTraceScope scope(theGlobals.m_pLogger, "CShellTreeCtrl::InitializeControl");
    LPITEMIDLIST pidlDesktop = NULL;
    if (FAILED(::SHGetSpecialFolderLocation(NULL, CSIDL_DESKTOP, &pidlDesktop)))
        return;
    SHFILEINFOA sfi = {};
    // With SHGFI_SYSICONINDEX the return value is the handle of the system image list itself. The
    // desktop's list serves here just as a valid item to ask about.
    auto hImages = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoA(
        reinterpret_cast<LPCSTR>(pidlDesktop), 0, &sfi, sizeof(sfi), SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    CPidl::Free(pidlDesktop);
    // The system's list is shared: the tree must never destroy it.
    if (hImages != NULL)
        SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(hImages));
}

// A NULL pidlRoot keeps the present root and merely refreshes with the new flags. The flags are
// stored first because PopulateItem reads them while the root is refilled. The old root is freed
// before the new one is copied, so pidlRoot must not point into m_pidlRoot.
void CShellTreeCtrl::RefreshShellRoot(LPCITEMIDLIST pidlRoot, BOOL bShowFiles, BOOL bShowHidden)
{
    CTraceScope scope(theGlobals.m_pLogger, "CShellTreeCtrl::RefreshShellRoot");
    m_bShowFiles = bShowFiles;
    m_bShowHidden = bShowHidden;
    if (pidlRoot != NULL) {
        CPidl::Free(m_pidlRoot);
        m_pidlRoot = CPidl::Copy(pidlRoot);
    }
    RefreshItem(TVI_ROOT);
}

// The pseudo item TVI_ROOT has no item data, so it and NULL yield no record. Callers must expect
// NULL.
CShellFolderItem* CShellTreeCtrl::GetItemRecord(HTREEITEM hItem) const
{
    if (hItem == NULL || IsRoot(hItem))
        return NULL;
    return reinterpret_cast<CShellFolderItem*>(GetItemData(hItem));
}

LPCITEMIDLIST CShellTreeCtrl::GetItemPidl(HTREEITEM hItem) const
{
    CShellFolderItem* pRecord = GetItemRecord(hItem);
    return pRecord != NULL ? pRecord->m_pidl : NULL;
}

LPCITEMIDLIST CShellTreeCtrl::GetCaretPidl() const
{
    HTREEITEM hItem = GetSelectedItem();
    return hItem != NULL ? GetItemPidl(hItem) : NULL;
}

CString CShellTreeCtrl::GetItemPath(HTREEITEM hItem) const
{
    return PathOfPidl(GetItemPidl(hItem));
}

CString CShellTreeCtrl::GetSelectedPath() const
{
    HTREEITEM hItem = GetSelectedItem();
    return hItem != NULL ? GetItemPath(hItem) : CString();
}

// Accepts existing paths only. The returned list was allocated by the shell and is the caller's to
// free.
LPITEMIDLIST CShellTreeCtrl::PathToPidl(CString path) const
{
    if (m_pDesktopFolder == NULL || path.IsEmpty() || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return NULL;
    int n = ::MultiByteToWideChar(CP_ACP, 0, path, -1, NULL, 0);
    // The count includes the terminator. If the conversion fails, the single zero element still
    // makes a valid empty string.
    std::vector<WCHAR> wide(n > 0 ? n : 1);
    ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), (int)wide.size());
    LPITEMIDLIST pidl = NULL;
    ULONG eaten = 0;
    if (FAILED(m_pDesktopFolder->ParseDisplayName(m_hWnd, NULL, wide.data(), &eaten, &pidl, NULL)))
        return NULL;
    return pidl;
}

// May return an ancestor: it gives the deepest item matched, not necessarily the one asked for.
// Code that needs the exact item must use FindItem with pExact.
HTREEITEM CShellTreeCtrl::FindItemByPidl(LPCITEMIDLIST pidl, BOOL bExpand, BOOL* pPopulated)
{
    return FindItem(pidl, bExpand, pPopulated, NULL);
}

// Descends one id per round, comparing it with the siblings of the current level. For a list A, B,
// C where the tree has A and B but no C, it returns B and sets pExact to FALSE. An empty list runs
// no round and returns NULL. pPopulated describes the last matched item only, since each round
// overwrites it.
HTREEITEM CShellTreeCtrl::FindItem(LPCITEMIDLIST pidl, BOOL bExpand, BOOL* pPopulated, BOOL* pExact)
{
    if (pPopulated != NULL)
        *pPopulated = FALSE;
    if (pExact != NULL)
        *pExact = FALSE;
    if (pidl == NULL || m_pDesktopFolder == NULL)
        return NULL;
    IShellFolder* pFolder = m_pDesktopFolder;
    // The extra reference lets the loop release the current folder the same way at each level, the
    // desktop folder included, without using up the member's reference.
    pFolder->AddRef();
    HTREEITEM hFound = NULL;
    HTREEITEM hLevel = GetRootItem();
    LPCITEMIDLIST pId = pidl;
    while (pId->mkid.cb != 0 && hLevel != NULL) {
        LPITEMIDLIST pOne = FirstIdCopy(pId);
        if (pOne == NULL)
            break;
        HTREEITEM hMatch = NULL;
        for (HTREEITEM h = hLevel; h != NULL && hMatch == NULL; h = GetNextSiblingItem(h)) {
            LPCITEMIDLIST pItemPidl = GetItemPidl(h);
            if (pItemPidl != NULL && pItemPidl->mkid.cb != 0) {
                HRESULT hr = pFolder->CompareIDs(0, pOne, LastId(pItemPidl));
                // CompareResult turns a failure into 0, so without the SUCCEEDED test a failed
                // comparison would pass for a match.
                if (SUCCEEDED(hr) && CompareResult(hr) == 0)
                    hMatch = h;
            }
        }
        // pId is not advanced here, so it still points at the unmatched id and the exactness test
        // at the end fails, as it must.
        if (hMatch == NULL) {
            CPidl::Free(pOne);
            break;
        }
        hFound = hMatch;
        // Has to come before GetChildItem below: an item that was never filled has no children to
        // search in the next round.
        if (bExpand) {
            BOOL bFilled = EnsureItemPopulated(hMatch);
            if (pPopulated != NULL)
                *pPopulated = bFilled;
        }
        IShellFolder* pNext = NULL;
        HRESULT hr = pFolder->BindToObject(pOne, NULL, IID_IShellFolder, reinterpret_cast<void**>(&pNext));
        CPidl::Free(pOne);
        pId = NextId(pId);
        hLevel = GetChildItem(hMatch);
        // The id has already been counted as matched, so a last item that cannot be bound as a
        // folder is still reported as exact.
        if (FAILED(hr) || pNext == NULL)
            break;
        pFolder->Release();
        pFolder = pNext;
    }
    pFolder->Release();
    if (pExact != NULL)
        *pExact = hFound != NULL && pId->mkid.cb == 0;
    return hFound;
}

// Selects the nearest ancestor when the item itself is not in the tree, and still returns TRUE.
// FALSE means that not even the first id matched.
BOOL CShellTreeCtrl::SelectItemByPidl(LPCITEMIDLIST pidl, HTREEITEM* phFound)
{
    HTREEITEM hItem = FindItemByPidl(pidl, TRUE, NULL);
    if (phFound != NULL)
        *phFound = hItem;
    if (hItem == NULL)
        return FALSE;
    SelectItem(hItem);
    EnsureVisible(hItem);
    return TRUE;
}

// TRUE says that a fill was started by this call, not that it produced children; the result of
// PopulateItem is not passed on.
BOOL CShellTreeCtrl::EnsureItemPopulated(HTREEITEM hItem)
{
    if (!IsItemEmpty(hItem))
        return FALSE;
    PopulateItem(hItem);
    return TRUE;
}

BOOL CShellTreeCtrl::CheckItem(HTREEITEM hItem, CheckType nType)
{
    return m_checks.CheckItem(hItem, nType);
}

BOOL CShellTreeCtrl::OnItemPopulated(HTREEITEM)
{
    return TRUE;
}

// Removable places get an expand button without the medium being read. For the rest, a folder the
// shell reports without sub-folders is searched on disk, stopping at the first real directory; "."
// and ".." do not count. Without a path there is nothing to search and the answer is 0.
int CShellTreeCtrl::ComputeChildFlag(IShellFolder*, LPCITEMIDLIST, ULONG attributes, const CString& path) const
{
    if (attributes & (SFGAO_REMOVABLE | SFGAO_HASSUBFOLDER))
        return 1;
    if (path.IsEmpty())
        return 0;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = ::FindFirstFileA(path + kAllFilesMask, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    int nFlag = 0;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && strcmp(fd.cFileName, ".") != 0 &&
            strcmp(fd.cFileName, "..") != 0)
            nFlag = 1;
    } while (nFlag == 0 && ::FindNextFileA(hFind, &fd));
    ::FindClose(hFind);
    return nFlag;
}

// Appends the children of one folder and removes nothing, so it is meant for an item not filled
// yet. TRUE is returned when at least one child was made and the place is not a volatile one, and
// also when a non-root item has no id list or cannot be bound. FALSE covers an empty folder, a
// failed enumeration and volatile places.
BOOL CShellTreeCtrl::PopulateItem(HTREEITEM hItem)
{
    if (m_pDesktopFolder == NULL)
        return FALSE;
    const bool bRoot = IsRoot(hItem);
    HTREEITEM hParent = bRoot ? TVI_ROOT : hItem;
    CShellFolderItem* pParentRecord = bRoot ? NULL : GetItemRecord(hItem);
    LPCITEMIDLIST pidlFolder = bRoot ? m_pidlRoot : (pParentRecord != NULL ? pParentRecord->m_pidl : NULL);
    if (!bRoot && pidlFolder == NULL)
        return TRUE;

    IShellFolder* pFolder = NULL;
    // A NULL or empty list stands for the desktop, which cannot be bound through itself; its
    // folder object is used directly, with a reference added so that the release at the end fits
    // both cases.
    if (pidlFolder == NULL || pidlFolder->mkid.cb == 0 ||
        FAILED(m_pDesktopFolder->BindToObject(pidlFolder, NULL, IID_IShellFolder, reinterpret_cast<void**>(&pFolder)))) {
        if (!bRoot && pidlFolder != NULL && pidlFolder->mkid.cb != 0)
            return TRUE;
        pFolder = m_pDesktopFolder;
        pFolder->AddRef();
    }

    DWORD flags = SHCONTF_FOLDERS;
    if (m_bShowFiles)
        flags |= SHCONTF_NONFOLDERS;
    if (m_bShowHidden)
        flags |= SHCONTF_INCLUDEHIDDEN;
    IEnumIDList* pEnum = NULL;
    // The comparison is with S_OK rather than SUCCEEDED because EnumObjects may return S_FALSE, a
    // success code, with no enumerator.
    if (pFolder->EnumObjects(m_hWnd, flags, &pEnum) != S_OK || pEnum == NULL) {
        pFolder->Release();
        return FALSE;
    }
    SetProgress(0, 0);

    // Read once before the loop, so all children inherit the same parent state even though
    // checking them goes through m_checks while the loop runs.
    const bool bParentChecked = !bRoot && m_checks.IsItemChecked(hItem);
    const int nParentState = bRoot ? CShellCheckStates::kUnchecked : m_checks.GetState(hItem);
    LPITEMIDLIST pLastMade = NULL;  // relative id of the last child that gave an item or entry
    LPITEMIDLIST pidlChild = NULL;
    ULONG fetched = 0;
    while (pEnum->Next(1, &pidlChild, &fetched) == S_OK && pidlChild != NULL) {
        LPCITEMIDLIST pcChild = pidlChild;
        ULONG attributes = SFGAO_FOLDER | SFGAO_STREAM | SFGAO_HASSUBFOLDER | SFGAO_REMOVABLE | SFGAO_LINK |
                           SFGAO_FILESYSTEM;
        if (FAILED(pFolder->GetAttributesOf(1, &pcChild, &attributes)))
            attributes = 0;
        bool bFolder = (attributes & SFGAO_FOLDER) != 0;
        // Compressed archives are folders and streams at once; show them as files.
        if (bFolder && (attributes & SFGAO_STREAM) && theGlobals.m_bWinXPOrLater)
            bFolder = false;

        // From here pidlAbs has one owner at a time. Whoever takes it, a folder record or a file
        // entry, sets the variable to NULL, so the free after the branches only hits a list nobody
        // took.
        LPITEMIDLIST pidlAbs = ConcatPidls(pidlFolder, pidlChild);
        bool bMade = false;
        // Files need a parent record to live in, and the root has none, so only folders are made
        // at the top level.
        if (pidlAbs != NULL && (bFolder || !bRoot)) {
            STRRET str = {};
            CString name;
            if (SUCCEEDED(pFolder->GetDisplayNameOf(pcChild, SHGDN_INFOLDER, &str)))
                name = StrRetText(str, pcChild);
            const CString path = PathOfPidl(pidlAbs);
            const UINT overlay = (attributes & SFGAO_LINK) ? SHGFI_LINKOVERLAY : 0;
            if (bFolder) {
                auto* pRecord = new CShellFolderItem;
                pRecord->m_pidl = pidlAbs;
                pRecord->m_pidlCopy.m_pidl = CPidl::Copy(pidlAbs);
                pidlAbs = NULL;
                TVINSERTSTRUCTA ins = {};
                ins.hParent = hParent;
                ins.hInsertAfter = TVI_LAST;
                ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
                ins.item.pszText = const_cast<LPSTR>(name.GetString());
                ins.item.iImage = SystemIcon(pRecord->m_pidl, overlay);
                ins.item.iSelectedImage = SystemIcon(pRecord->m_pidl, overlay | SHGFI_OPENICON);
                ins.item.cChildren = ComputeChildFlag(pFolder, pcChild, attributes, path);
                ins.item.lParam = reinterpret_cast<LPARAM>(pRecord);
                // Items without a file-system path get the fixed state instead of an ordinary
                // empty box.
                ins.item.state = INDEXTOSTATEIMAGEMASK(path.IsEmpty() ? CShellCheckStates::kFixed
                                                                       : CShellCheckStates::kUnchecked);
                ins.item.stateMask = TVIS_STATEIMAGEMASK;
                HTREEITEM hNew = InsertItem(&ins);
                if (hNew == NULL) {
                    // No item was created, so no deletion notice will ever free the record.
                    delete pRecord;
                } else {
                    bMade = true;
                    // The item has just been inserted with its starting state, so the toggle works
                    // from a known state. Going through m_checks applies the same rules as a click
                    // on the box.
                    if (bParentChecked)
                        m_checks.CheckItem(hNew, CShellCheckStates::kOpToggle);
                }
            } else if (pParentRecord != NULL) {
                // The entry keeps the tree item of its folder and is handed to that folder's
                // record. Files thus never become tree items, and the sort below does not touch
                // them.
                auto* pFile = new CShellFileItem;
                pFile->m_hFolderItem = hItem;
                pFile->m_strDisplayName = name;
                pFile->m_strPath = path;
                // Entries hold only unchecked and checked.
                pFile->m_nCheckState = CShellCheckStates::IsChecked(nParentState) ? CShellCheckStates::kChecked
                                                                                 : CShellCheckStates::kUnchecked;
                pFile->m_nIcon = SystemIcon(pidlAbs, overlay);
                SHFILEINFOA sfi = {};
                if (::SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidlAbs), 0, &sfi, sizeof(sfi), SHGFI_PIDL | SHGFI_TYPENAME))
                    pFile->m_strTypeName = sfi.szTypeName;
                pFile->m_nSize = path.IsEmpty() ? 0 : theGlobals.GetFileSizeAndTime(path, &pFile->m_tModified);
                pFile->m_pidl.m_pidl = pidlAbs;
                pidlAbs = NULL;
                pParentRecord->AddFile(pFile);
                bMade = true;
            }
        }
        CPidl::Free(pidlAbs);
        if (bMade) {
            CPidl::Free(pLastMade);
            // Ownership of the child id moves to pLastMade, which needs it for the description
            // query after the loop; the previous one was freed just before.
            pLastMade = pidlChild;
        } else {
            CPidl::Free(pidlChild);
        }
        pidlChild = NULL;
        AddProgress(1);
    }
    pEnum->Release();

    TVSORTCB sort = {};
    sort.hParent = hParent;
    sort.lpfnCompare = &CompareFolderItems;
    // CompareFolderItems calls into pFolder, so the folder must not be released until the sort has
    // finished.
    sort.lParam = reinterpret_cast<LPARAM>(pFolder);
    SortChildrenCB(&sort);
    SetProgress(1, 1);

    BOOL bResult = FALSE;
    if (pLastMade != NULL) {
        SHDESCRIPTIONID desc = {};
        bResult = TRUE;
        // The last child made serves as a sample for the kind of place this is: one drive or
        // network entry of a volatile kind makes the whole fill count as not final.
        if (SUCCEEDED(::SHGetDataFromIDListA(pFolder, pLastMade, SHGDFIL_DESCRIPTIONID, &desc, sizeof(desc))) &&
            IsVolatileDescription(desc.dwDescriptionId))
            bResult = FALSE;
        const CString folderPath = PathOfPidl(pidlFolder);
        if (!folderPath.IsEmpty() && !IsOnFixedDrive(folderPath))
            bResult = FALSE;
        CPidl::Free(pLastMade);
    }
    pFolder->Release();
    return bResult;
}

void CShellTreeCtrl::FreeItemData(HTREEITEM hItem)
{
    if (hItem == NULL || IsRoot(hItem))
        return;
    delete reinterpret_cast<CShellFolderItem*>(GetItemData(hItem));
    // Clearing the data makes a later TVN_DELETEITEM carry a null pointer, so OnDeleteItem does
    // not delete the same record twice.
    SetItemData(hItem, 0);
}

// Frees the records below hParent, children before their parent, but not that of hParent itself.
// The items stay in the tree without a record, for which GetItemRecord then returns NULL.
void CShellTreeCtrl::FreeAllItemData(HTREEITEM hParent)
{
    for (HTREEITEM h = IsRoot(hParent) ? GetRootItem() : GetChildItem(hParent); h != NULL; h = GetNextSiblingItem(h)) {
        FreeAllItemData(h);
        FreeItemData(h);
    }
}

BOOL CShellTreeCtrl::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    // Each record is owned by its item and dies with it. Pointers to records or file entries kept
    // elsewhere become invalid at this point. Deleting a null pointer is harmless, which covers
    // items already emptied by FreeItemData.
    delete reinterpret_cast<CShellFolderItem*>(pNMTreeView->itemOld.lParam);
    CItemsTreeWnd::OnDeleteItemNotify(pNMHDR, pResult);
    *pResult = 0;
    // TRUE marks the reflected notice as handled, so it does not go on to the parent window.
    return TRUE;
}

// Records still attached when the window goes are freed here, so none is
// lost when the deletion notices cannot reach the tree any more.
void CShellTreeCtrl::OnDestroy()
{
    // Must precede the base call, while the items can still be walked.
    FreeAllItemData(TVI_ROOT);
    CLazyTreeCtrl::OnDestroy();
}

void CShellTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(point, &nHit);
    if (hItem != NULL && (nHit & TVHT_ONITEMSTATEICON)) {
        // A click on the box also moves the selection, before the notice goes out, so that a
        // receiver of it finds the clicked item selected. The default mouse handling is skipped
        // for such clicks.
        SelectItem(hItem);
        CheckItem(hItem, CT_TOGGLE);
        SendNotifyCheckChange();
        return;
    }
    CTreeCtrl::OnLButtonDown(nFlags, point);
}

void CShellTreeCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    UINT nHit = 0;
    HTREEITEM hItem = HitTest(point, &nHit);
    if (hItem == NULL || !(nHit & TVHT_ONITEMLABEL)) {
        CItemsTreeWnd::OnRButtonDown(nFlags, point);
        return;
    }
    // The menu commands work on the selected item, so the clicked one has to be selected before
    // the menu opens.
    SelectItem(hItem);
    CMenu menu;
    if (!menu.LoadMenu(m_nMenuId))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == NULL)
        return;
    if (m_bDisableMenuWithoutPath && GetSelectedPath().IsEmpty())
        theGlobals.DisableMenuItems(pPopup);
    CPoint screen = point;
    ClientToScreen(&screen);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Handling the message without calling the base keeps it from travelling on to the parent window;
// the menu is opened by OnRButtonDown.
void CShellTreeCtrl::OnContextMenu(CWnd*, CPoint) {}

void CShellTreeCtrl::OnOpen()
{
    CString path = GetSelectedPath();
    if (!path.IsEmpty())
        GetOutsideActions().Execute(m_hWnd, "open", "explorer", path, SW_SHOWNORMAL);
}

void CShellTreeCtrl::OnExplore()
{
    CString path = GetSelectedPath();
    // For "C:\Work" the argument becomes "/e,C:\Work", which asks Explorer for its view with the
    // folder pane.
    if (!path.IsEmpty())
        GetOutsideActions().Execute(m_hWnd, "open", "explorer", "/e," + path, SW_SHOWNORMAL);
}

void CShellTreeCtrl::OnProperties()
{
    LPCITEMIDLIST pidl = GetCaretPidl();
    if (pidl == NULL)
        return;
    SHELLEXECUTEINFOA sei = {};
    sei.cbSize = sizeof(sei);
    // With this flag the verb is run on the id list, so items without a file-system path can show
    // their properties too. The list still belongs to the item record; the cast merely satisfies
    // the structure.
    sei.fMask = SEE_MASK_INVOKEIDLIST;
    sei.hwnd = m_hWnd;
    sei.lpVerb = "properties";
    sei.lpIDList = const_cast<LPITEMIDLIST>(pidl);
    sei.nShow = SW_SHOWNORMAL;
    ::ShellExecuteExA(&sei);
}

void CShellTreeCtrl::OnAddRule()
{
    CString path = GetSelectedPath();
    if (path.IsEmpty() || !s_fnAddRuleDialog)
        return;
    try {
        s_fnAddRuleDialog(this, path);
    } catch (CException* e) {
        e->Delete();
        LogError("Failed to open the file filters dialog");
    }
}

void CShellTreeCtrl::OnSelectionCommand() {}

// Adds one record for each item that is checked, partial or checked-partial, and skips the rest.
// The caller owns the records and must delete them. GetNextItemEx supplies the order, which
// ApplySelections later follows.
void CShellTreeCtrl::BuildSelectionItems(CObArray& items)
{
    for (HTREEITEM h = GetRootItem(); h != NULL; h = GetNextItemEx(h)) {
        const int nState = m_checks.GetState(h);
        CShellFolderItem* pRecord = GetItemRecord(h);
        if (pRecord == NULL ||
            (nState != CShellCheckStates::kChecked && nState != CShellCheckStates::kPartial &&
             nState != CShellCheckStates::kCheckedPartial))
            continue;
        auto* pItem = new CShellSelectionItem(PathOfPidl(pRecord->m_pidl), nState);
        pItem->m_pidl.m_pidl = CPidl::Copy(pRecord->m_pidl);

        if (m_checks.HasChildFlag(h)) {
            bool bSomeUnchecked = false;
            for (HTREEITEM c = GetChildItem(h); c != NULL; c = GetNextSiblingItem(c)) {
                const int nChild = m_checks.GetState(c);
                if (nChild == CShellCheckStates::kUnchecked || nChild == CShellCheckStates::kPartial)
                    bSomeUnchecked = true;
            }
            // One unchecked or partial child is enough to store all direct children with their
            // states. Otherwise the flag is set to 1, which despite its name says that no child
            // was found unchecked or partial. That includes a folder with a child flag whose
            // children were never inserted.
            if (bSomeUnchecked) {
                for (HTREEITEM c = GetChildItem(h); c != NULL; c = GetNextSiblingItem(c))
                    pItem->m_arrSubFolders.Add(new CFileSelectionItem(GetItemPath(c), m_checks.GetState(c)));
            } else {
                pItem->m_bSubFoldersUnchecked = 1;
            }
        }

        if (pRecord->GetSize() > 0) {
            bool bAnyChecked = false;
            bool bAnyUnchecked = false;
            for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
                const int nFile = pRecord->GetFile(i)->m_nCheckState;
                bAnyChecked = bAnyChecked || nFile == CShellCheckStates::kChecked;
                bAnyUnchecked = bAnyUnchecked || nFile == CShellCheckStates::kUnchecked;
            }
            if (bAnyChecked) {
                for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
                    const CShellFileItem* pFile = pRecord->GetFile(i);
                    pItem->m_arrFiles.Add(new CFileSelectionItem(pFile->m_strPath, pFile->m_nCheckState));
                }
                // Files mode: 0 none checked, 1 all checked, 2 mixed. With three entries of which
                // two are checked, all three are stored and the mode is 2; in mode 0 no entry is
                // stored.
                pItem->m_nFilesMode = bAnyUnchecked ? 2 : 1;
            } else {
                pItem->m_nFilesMode = 0;
            }
        } else {
            // Without entries, mode 1 is kept for a checked folder whose files were not listed
            // yet, meaning all of them. In other cases the mode is 3: nothing is known to choose
            // among.
            pItem->m_nFilesMode = CShellCheckStates::IsChecked(nState) && !pRecord->m_bFilesListed ? 1 : 3;
        }
        items.Add(pItem);
    }
}

// FALSE has two meanings: the save failed, or nothing was ticked, in which case an existing file
// is deleted so that no outdated selection remains.
BOOL CShellTreeCtrl::SaveSelections(CString path)
{
    CWaitCursor wait;
    CObArray items;
    BuildSelectionItems(items);
    if (items.GetSize() == 0) {
        if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            ::DeleteFileA(path);
        return FALSE;
    }

    // Written beside the old file and moved over it: a failed save leaves
    // the previous selection intact.
    BOOL bSaved = FALSE;
    char szTemp[MAX_PATH] = "";
    // The temporary file is placed in the target's own folder so that the move stays on one volume
    // and is a plain rename. With 0 as the number the function also creates the file, which is why
    // it must be deleted if the save fails.
    if (::GetTempFileNameA(FolderOfPath(path), "qxs", 0, szTemp)) {
        try {
            CFile file;
            if (file.Open(szTemp, CFile::modeCreate | CFile::modeWrite)) {
                CArchive ar(&file, CArchive::store, kArchiveBufferSize);
                StoreOwnedObjects(ar, items);
                // Closing the archive writes out its buffer, so it comes before closing the file,
                // and both come before the move, which would fail on the open file. Closing
                // explicitly also keeps write errors inside the try block.
                ar.Close();
                file.Close();
                bSaved = ::MoveFileExA(szTemp, path, MOVEFILE_REPLACE_EXISTING);
            }
        } catch (CFileException* e) {
            e->ReportError();
            e->Delete();
        } catch (CException* e) {
            e->Delete();
        }
        if (!bSaved)
            ::DeleteFileA(szTemp);
    }
    if (!bSaved)
        LogError("Failed to save selections");
    DeleteOwnedObjects(items);
    return bSaved;
}

// Reads into a local array first and replaces the held selection only after the check has passed.
// The tree is not touched here.
BOOL CShellTreeCtrl::LoadSelections(CString path)
{
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    CObArray loaded;
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
            LogError("Failed to load/open selections");
            return FALSE;
        }
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        LoadOwnedObjects(ar, loaded, RUNTIME_CLASS(CShellSelectionItem));
        // Thrown rather than returned, so that an unsound selection takes the same path as an
        // unreadable one: loaded objects deleted, file reported as damaged.
        if (!IsSoundSelection(loaded))
            AfxThrowArchiveException(CArchiveException::badIndex, path);
    } catch (CFileException* e) {
        e->ReportError();
        e->Delete();
        DeleteOwnedObjects(loaded);
        return FALSE;
    } catch (CException* e) {
        // A damaged file is reported and ignored; the held selection stays.
        char szCause[256] = "";
        e->GetErrorMessage(szCause, sizeof(szCause));
        e->Delete();
        DeleteOwnedObjects(loaded);
        CString text;
        text.Format("Failed to load/open selections: damaged file %s (%s)", path.GetString(), szCause);
        LogError(text);
        return FALSE;
    }
    ClearSelections();
    // Append copies the pointers, so the objects now belong to m_arrSelections and must not be
    // deleted through the local array.
    m_arrSelections.Append(loaded);
    return TRUE;
}

void CShellTreeCtrl::ClearSelections()
{
    CTraceScope scope(theGlobals.m_pLogger, "CShellTreeSelection::ClearAll");
    DeleteOwnedObjects(m_arrSelections);
}

// Records are applied in stored order, so a later record overrides what an earlier one gave the
// same folder or its children. Returns FALSE when nothing is held or the report hook stops it;
// states set before the stop remain.
BOOL CShellTreeCtrl::ApplySelections(BOOL bReport)
{
    if (m_arrSelections.GetSize() == 0)
        return FALSE;
    for (INT_PTR i = 0; i < m_arrSelections.GetSize(); ++i) {
        auto* pItem = static_cast<CShellSelectionItem*>(m_arrSelections[i]);
        BOOL bExact = FALSE;
        // Expanding along the way fills the target as well, so its file entries exist before
        // ApplySelectionItem looks for them.
        HTREEITEM hItem = FindItem(pItem->m_pidl.m_pidl, TRUE, NULL, &bExact);
        if (hItem == NULL || !bExact) {
            // Its state is not passed to an ancestor: that would tick far more
            // than was chosen.
            CString text;
            text.Format("Selected folder no longer found, skipped: %s", pItem->m_strPath.GetString());
            if (theGlobals.m_pLogger != NULL)
                theGlobals.m_pLogger->Log(CLogger::LOG_WARNING, text);
            continue;
        }
        if (bReport) {
            CString status;
            AfxFormatString1(status, IDS_POPULATING, GetItemText(hItem));
            if (s_pfnApplyReport != NULL && !s_pfnApplyReport(status))
                return FALSE;
        }
        // The folder's own state comes first: PropagateCheckToChildren, used in one of the modes,
        // is given nothing but the item.
        m_checks.SetState(hItem, (int)pItem->m_nCheckState);
        ApplySelectionItem(hItem, pItem);
    }
    return TRUE;
}

// Sets entries whose path is among the saved ones, ignoring case, and leaves the others as they
// are. If "a.txt" was saved checked and "b.txt" is new, only "a.txt" is touched. Mode 0 stored no
// entries, so it returns at once.
void CShellTreeCtrl::ApplyListedFileStates(HTREEITEM hItem, CShellSelectionItem* pItem)
{
    if (pItem->m_nFilesMode < 1 || pItem->m_nFilesMode > 3)
        return;
    CShellFolderItem* pRecord = GetItemRecord(hItem);
    if (pRecord == NULL)
        return;
    for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
        CShellFileItem* pFile = pRecord->GetFile(i);
        for (INT_PTR j = 0; j < pItem->m_arrFiles.GetSize(); ++j) {
            auto* pSaved = static_cast<CFileSelectionItem*>(pItem->m_arrFiles[j]);
            if (pSaved->m_strPath.CompareNoCase(pFile->m_strPath) == 0) {
                // Entries hold only unchecked and checked.
                pFile->m_nCheckState = CShellCheckStates::IsChecked((int)pSaved->m_nCheckState)
                                           ? CShellCheckStates::kChecked
                                           : CShellCheckStates::kUnchecked;
                break;
            }
        }
    }
}

// The registry setting decides how far a saved choice extends to content that was not recorded. 0
// ticks children if none was left out and restores the recorded files; 1 also ticks all files
// where all were chosen; 2 also ticks files that were not recorded. With other values the folder
// keeps just the state set by ApplySelections.
void CShellTreeCtrl::ApplySelectionItem(HTREEITEM hItem, CShellSelectionItem* pItem)
{
    const BOOL bAllSubFolders = pItem->m_bSubFoldersUnchecked != 0;
    const DWORD nMode = pItem->m_nFilesMode;
    switch (theGlobals.m_Registry.MyFoldersSelType) {
    case 0:
        if (bAllSubFolders)
            SetChildStates(hItem, CShellCheckStates::kChecked);
        ApplyListedFileStates(hItem, pItem);
        break;
    case 1:
        // With all sub-folders taken and no file left out (mode 1) or none known (mode 3), the
        // folder counts as wholly chosen, and its state is passed down instead of being set piece
        // by piece.
        if (bAllSubFolders && (nMode == 1 || nMode == 3)) {
            PropagateCheckToChildren(hItem);
            break;
        }
        if (bAllSubFolders)
            SetChildStates(hItem, CShellCheckStates::kChecked);
        if (nMode == 1)
            SetFileStates(hItem, CShellCheckStates::kChecked);
        else
            ApplyListedFileStates(hItem, pItem);
        break;
    case 2: {
        if (bAllSubFolders)
            SetChildStates(hItem, CShellCheckStates::kChecked);
        ApplyListedFileStates(hItem, pItem);
        // Mode 3 without the sub-folder flag says nothing about the files, so new ones are not
        // ticked.
        if (nMode == 3 && !bAllSubFolders)
            break;
        // Files that appeared since the save are taken too.
        CShellFolderItem* pRecord = GetItemRecord(hItem);
        for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i) {
            CShellFileItem* pFile = pRecord->GetFile(i);
            bool bListed = false;
            for (INT_PTR j = 0; j < pItem->m_arrFiles.GetSize() && !bListed; ++j)
                bListed = static_cast<CFileSelectionItem*>(pItem->m_arrFiles[j])->m_strPath.CompareNoCase(pFile->m_strPath) == 0;
            // With "a" saved checked, "b" saved unchecked and "c" new, the result is "a" and "c"
            // ticked and "b" clear: a recorded file keeps its recorded state.
            if (!bListed)
                pFile->m_nCheckState = CShellCheckStates::kChecked;
        }
        break;
    }
    default:
        break;
    }
}
