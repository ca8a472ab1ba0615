// The utility's check trees: the plain check tree, the My Folders tree and
// list, and the shell folder tree.
#include "UtilityControls.h"

#include <shlobj.h>

#include "../Globals.h"
#include "COutsideActions.h"
#include "UtilityRules.h"

namespace extractor {
namespace ui {

namespace {

// The values are state-image indexes, so a tree item's check is held in the item's own state bits.
// File entries use the same numbers in m_nCheckState, which lets a folder's state be copied to its
// files without conversion.
enum
{
    kNone = 0,
    kUnchecked = 1,
    kChecked = 2,
    kPartial = 3,
    kCheckedPartial = 4,
    kFixed = 5
};

// True when the folder itself is checked, whether or not what lies below it is mixed. kPartial is
// left out: there something below is set but the folder is not.
bool IsChecked(int nState)
{
    return nState == kChecked || nState == kCheckedPartial;
}

// Adds kPartial to IsChecked, for asking whether an item or anything under it is set. A kFixed
// item is neither checked nor set by these two tests.
bool IsSet(int nState)
{
    return nState == kChecked || nState == kPartial || nState == kCheckedPartial;
}

const char kLoadingText[] = "Loading...";

}  // namespace

// Takes the common base class, so trees with different direct bases can share one setup. The three
// tree constructors here call it, which puts the settings in place before a window exists.
void UseUtilityTreeRules(::CItemsTreeWnd& tree)
{
    tree.m_nCheckImagesId = kCheckImagesBitmap;
    tree.m_bOlderCheckRules = TRUE;
}

CItemsTreeWnd::CItemsTreeWnd()
{
    UseUtilityTreeRules(*this);
}

// ---- the file-aware rules ------------------------------------------------------

int CFolderCheckRules::GetState(HTREEITEM hItem) const
{
    // The state-image index sits in bits 12 to 15 of the item state: a checked item yields 0x2000,
    // and 0x2000 >> 12 is 2.
    return hItem == NULL ? kNone : (int)(m_tree.GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12);
}

void CFolderCheckRules::SetState(HTREEITEM hItem, int nState)
{
    // The mask limits the change to the state-image bits, so selection and expansion stay as they
    // were. No ancestor is touched here; callers that need that run one of the walks afterwards.
    m_tree.SetItemState(hItem, INDEXTOSTATEIMAGEMASK(nState), TVIS_STATEIMAGEMASK);
}

CShellFolderItem* CFolderCheckRules::GetRecord(HTREEITEM hItem) const
{
    // The item data is cast without a check, so each item of a tree using these rules must carry a
    // CShellFolderItem pointer or 0. Callers treat NULL as a folder without file entries.
    return hItem == NULL ? NULL : reinterpret_cast<CShellFolderItem*>(m_tree.GetItemData(hItem));
}

// Looks at the folder's own entries, not at sub-folders. To test for a single state, pass it
// twice.
BOOL CFolderCheckRules::AnyFileIn(HTREEITEM hItem, int nState1, int nState2) const
{
    const CShellFolderItem* pRecord = GetRecord(hItem);
    for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i) {
        const int n = pRecord->GetFile(i)->m_nCheckState;
        if (n == nState1 || n == nState2)
            return TRUE;
    }
    return FALSE;
}

BOOL CFolderCheckRules::HasCheckedFile(HTREEITEM hItem) const
{
    return AnyFileIn(hItem, kChecked, kCheckedPartial);
}

BOOL CFolderCheckRules::AllFilesChecked(HTREEITEM hItem) const
{
    const CShellFolderItem* pRecord = GetRecord(hItem);
    for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i) {
        if (!IsChecked(pRecord->GetFile(i)->m_nCheckState))
            return FALSE;
    }
    HTREEITEM hFirst = m_tree.GetChildItem(hItem);
    // Reached when no entry failed the test, so a folder with neither files nor sub-folders counts
    // as all checked. Later sub-folders are not examined: with children in states 2 and 1 the
    // answer is still TRUE.
    return hFirst == NULL || IsChecked(GetState(hFirst));
}

// Covers hFirst and its following siblings, then recurses into the children of each. To ask about
// the inside of one folder, pass its first child; NULL gives TRUE.
BOOL CFolderCheckRules::NoCheckedFileBelow(HTREEITEM hFirst) const
{
    for (HTREEITEM h = hFirst; h != NULL; h = m_tree.GetNextSiblingItem(h)) {
        const CShellFolderItem* pRecord = GetRecord(h);
        for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i) {
            if (IsSet(pRecord->GetFile(i)->m_nCheckState))
                return FALSE;
        }
        if (!NoCheckedFileBelow(m_tree.GetChildItem(h)))
            return FALSE;
    }
    return TRUE;
}

// Works out the state that children and file entries imply for an item currently in state a,
// without storing it. CheckItem stores the result and then updates the ancestors.
int CFolderCheckRules::Recomputed(HTREEITEM hItem, int a) const
{
    bool bChildSet = false;
    for (HTREEITEM h = m_tree.GetChildItem(hItem); h != NULL; h = m_tree.GetNextSiblingItem(h)) {
        const int n = GetState(h);
        // A kFixed child counts as set here, although IsSet excludes it.
        if (n != kNone && n != kUnchecked)
            bChildSet = true;
    }
    // The shell tree looks at the entries alone (a folder without any counts
    // as all checked); the My Folders tree also at the first sub-folder.
    bool bAllFiles = true;
    if (m_recompute == kShellFolders) {
        const CShellFolderItem* pRecord = GetRecord(hItem);
        for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i)
            bAllFiles = bAllFiles && IsChecked(pRecord->GetFile(i)->m_nCheckState);
    } else {
        bAllFiles = AllFilesChecked(hItem) != FALSE;
    }
    // With a set child the result is one of the mixed states, and a tells whether the folder
    // itself was checked: 1 becomes 3, 2 becomes 4. An already mixed folder is decided by its
    // files instead. kNone and kFixed pass through.
    if (bChildSet) {
        if (a == kUnchecked)
            return kPartial;
        if (a == kChecked)
            return kCheckedPartial;
        if (a == kPartial || a == kCheckedPartial)
            return bAllFiles ? kCheckedPartial : kPartial;
        return a;
    }
    // No child is set from here on, so in the shell tree a mixed state can come only from files: 3
    // stays 3 while an entry is checked and otherwise falls to 1, and 4 settles to 2.
    if (m_recompute == kShellFolders) {
        if (a == kUnchecked || a == kPartial)
            return HasCheckedFile(hItem) ? kPartial : kUnchecked;
        return a == kCheckedPartial ? kChecked : a;
    }
    switch (a) {
    case kCheckedPartial:
        // AllFilesChecked also looks at the first sub-folder, and no child is set here. A folder
        // with unchecked sub-folders therefore gets 3 even when all its own files are checked.
        return bAllFiles ? kChecked : kPartial;
    case kPartial:
        if (bAllFiles)
            return kChecked;
        return HasCheckedFile(hItem) ? kPartial : kUnchecked;
    case kUnchecked:
        return HasCheckedFile(hItem) ? kPartial : kUnchecked;
    case kChecked:
        // Only what lies in the folder itself counts: files of the folders
        // after it at its level say nothing about this one.
        if (!AnyFileIn(hItem, kChecked, kPartial) && !AnyFileIn(hItem, kCheckedPartial, kCheckedPartial) &&
            NoCheckedFileBelow(m_tree.GetChildItem(hItem)))
            return kUnchecked;
        return bAllFiles ? kCheckedPartial : kPartial;
    default:
        return a;
    }
}

// Changes one item and then its ancestors, but nothing below it; CheckChildrenAndFiles does the
// downward part. The result is 1 even when nothing changed, so it cannot tell a caller whether a
// check moved.
int CFolderCheckRules::CheckItem(HTREEITEM hItem, int nAction)
{
    if (hItem == NULL)
        return 0;
    const int a = GetState(hItem);
    if (a == kFixed)
        return 1;
    int s = a;
    switch (nAction) {
    // Check and uncheck move between 1 and 2 or between 3 and 4, which keeps the knowledge that
    // something below is set. An item already in the wanted state returns early, without a walk.
    case ::CItemsTreeWnd::CT_CHECK:
        if (a == kUnchecked)
            s = kChecked;
        else if (a == kPartial)
            s = kCheckedPartial;
        else
            return 1;
        break;
    case ::CItemsTreeWnd::CT_UNCHECK:
        if (a == kChecked)
            s = kUnchecked;
        else if (a == kCheckedPartial)
            s = kPartial;
        else
            return 1;
        break;
    case ::CItemsTreeWnd::CT_TOGGLE:
        if (a == kChecked)
            s = kUnchecked;
        else if (a == kPartial)
            s = kCheckedPartial;
        else if (a == kCheckedPartial)
            s = kPartial;
        else
            s = kChecked;
        break;
    case ::CItemsTreeWnd::CT_REFRESH:
        s = Recomputed(hItem, a);
        break;
    default:
        break;
    }
    SetState(hItem, s);
    // The item's new state must be stored before the walk, because the walks count the children of
    // each parent by their stored states. A recompute walks even if the state came out the same.
    if (s == kUnchecked)
        WalkUnchecked(hItem);
    else if (IsSet(s))
        WalkChecked(hItem);
    return 1;
}

// Climbs from an item that became unchecked. With three children of which one is still set, the
// parent becomes kPartial and the climb ends, since that parent still counts as set for its own
// ancestors. With none set, 3 drops to 1 and 4 to 2, and the climb goes on.
void CFolderCheckRules::WalkUnchecked(HTREEITEM hItem)
{
    for (HTREEITEM hParent = m_tree.GetParentItem(hItem); hParent != NULL; hParent = m_tree.GetParentItem(hParent)) {
        int nChildren = 0;
        int nSet = 0;
        for (HTREEITEM h = m_tree.GetChildItem(hParent); h != NULL; h = m_tree.GetNextSiblingItem(h)) {
            ++nChildren;
            if (IsSet(GetState(h)))
                ++nSet;
        }
        const int nState = GetState(hParent);
        if (nSet > 0 && nSet < nChildren) {
            if (nState != kFixed)
                SetState(hParent, kPartial);
            return;
        }
        if (nSet > 0)
            return;
        // A checked file in the parent itself justifies its present state even with no child set,
        // so that state is kept and the climb continues.
        if (AnyFileIn(hParent, kChecked, kChecked))
            continue;
        if (nState == kPartial)
            SetState(hParent, kUnchecked);
        else if (nState == kCheckedPartial)
            SetState(hParent, kChecked);
    }
}

// Climbs to the root without stopping early. Going bottom-up matters: each parent's children are
// already up to date when it is examined. A partial parent with children 2 and 1 stays 3; once
// both are set it becomes 4. Its own files are not consulted.
void CFolderCheckRules::WalkChecked(HTREEITEM hItem)
{
    for (HTREEITEM hParent = m_tree.GetParentItem(hItem); hParent != NULL; hParent = m_tree.GetParentItem(hParent)) {
        switch (GetState(hParent)) {
        case kUnchecked:
            SetState(hParent, kPartial);
            break;
        case kChecked:
            SetState(hParent, kCheckedPartial);
            break;
        case kPartial: {
            bool bAll = true;
            for (HTREEITEM h = m_tree.GetChildItem(hParent); h != NULL; h = m_tree.GetNextSiblingItem(h))
                bAll = bAll && IsSet(GetState(h));
            if (bAll)
                SetState(hParent, kCheckedPartial);
            break;
        }
        default:
            break;
        }
    }
}

void CFolderCheckRules::SetFileStates(HTREEITEM hItem, int nState)
{
    if (CShellFolderItem* pRecord = GetRecord(hItem)) {
        for (INT_PTR i = 0; i < pRecord->GetSize(); ++i)
            pRecord->GetFile(i)->m_nCheckState = nState;
    }
}

// A fixed folder carries nothing down: its files and sub-folders keep what
// they have.
void CFolderCheckRules::CheckChildrenAndFiles(HTREEITEM hFolder)
{
    // The caller sets the folder's state first, since that state decides what is carried down.
    if (hFolder == NULL || GetState(hFolder) == kFixed)
        return;
    HTREEITEM hFirst = m_tree.GetChildItem(hFolder);
    if (hFirst != NULL) {
        // Read once before the loop, because CheckItem on a child walks up and rewrites this
        // folder's state. A kPartial folder counts as not checked, so its checked children get
        // unchecked.
        const bool bChecked = IsChecked(GetState(hFolder));
        for (HTREEITEM h = hFirst; h != NULL; h = m_tree.GetNextSiblingItem(h)) {
            const bool bChild = IsChecked(GetState(h));
            if (bChecked && !bChild)
                CheckItem(h, ::CItemsTreeWnd::CT_CHECK);
            else if (!bChecked && bChild)
                CheckItem(h, ::CItemsTreeWnd::CT_UNCHECK);
            // For a child without sub-folders this settles its files. One with sub-folders is
            // handled again by the recursion, which sets its files from its state after its own
            // children are done.
            SetFileStates(h, IsSet(GetState(h)) ? kChecked : kUnchecked);
            if (m_tree.GetChildItem(h) != NULL)
                CheckChildrenAndFiles(h);
        }
    }
    // Read again, since the loop may have changed it. A mixed state says nothing definite about
    // the files, so they follow the first sub-folder: folder 4 with a first child in 2 gives files
    // in 2. A folder without sub-folders passes its state on unchanged.
    const int nState = GetState(hFolder);
    if ((nState == kPartial || nState == kCheckedPartial) && hFirst != NULL)
        SetFileStates(hFolder, IsSet(GetState(hFirst)) ? kChecked : kUnchecked);
    else
        SetFileStates(hFolder, nState);
    // Must come last: the recompute reads the file entries just written, and its walk brings the
    // ancestors in line.
    CheckItem(hFolder, ::CItemsTreeWnd::CT_REFRESH);
}

// ---- the My Folders tree ----------------------------------------------------------

CRestoreShellTreeCtrl::CRestoreShellTreeCtrl()
{
    UseUtilityTreeRules(*this);
}

CFolderCheckRules CRestoreShellTreeCtrl::Rules() const
{
    // The rules object needs a writable tree because it can also set states; the const callers use
    // its const queries alone. It keeps no state beyond the reference and the mode, so a temporary
    // per call is enough.
    return CFolderCheckRules(const_cast<CRestoreShellTreeCtrl&>(*this), CFolderCheckRules::kArchivedFolders);
}

BOOL CRestoreShellTreeCtrl::CheckItem(HTREEITEM hItem, CheckType nType)
{
    return Rules().CheckItem(hItem, nType);
}

void CRestoreShellTreeCtrl::CheckChildrenAndFiles(HTREEITEM hFolder)
{
    Rules().CheckChildrenAndFiles(hFolder);
}

BOOL CRestoreShellTreeCtrl::HasCheckedFile(HTREEITEM hItem) const
{
    return Rules().HasCheckedFile(hItem);
}

BOOL CRestoreShellTreeCtrl::AllFilesChecked(HTREEITEM hItem) const
{
    return Rules().AllFilesChecked(hItem);
}

BOOL CRestoreShellTreeCtrl::NoCheckedFileBelow(HTREEITEM hFirst) const
{
    return Rules().NoCheckedFileBelow(hFirst);
}

// ---- the My Folders list ----------------------------------------------------------

CRestoreShellListCtrl::CRestoreShellListCtrl()
{
    UseUtilityListRules(*this);
}

BOOL CRestoreShellListCtrl::Create(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID)
{
    // The small-icon list attached below is the system's shared one. Without LVS_SHAREIMAGELISTS
    // the control would destroy it along with its window.
    if (!::CRestoreShellListCtrl::Create(pParent, rect, dwStyle | LVS_SHAREIMAGELISTS, nID))
        return FALSE;
    LPITEMIDLIST pidlDesktop = NULL;
    // The desktop's item list serves only to obtain the image list handle, and must be freed with
    // CoTaskMemFree. If this step fails, the list is still created and TRUE is returned.
    if (SUCCEEDED(::SHGetSpecialFolderLocation(NULL, CSIDL_DESKTOP, &pidlDesktop))) {
        SHFILEINFOA sfi = {};
        HIMAGELIST hSystem = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoA(
            reinterpret_cast<LPCSTR>(pidlDesktop), 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_PIDL));
        if (hSystem != NULL)
            ListView_SetImageList(m_hWnd, hSystem, LVSIL_SMALL);
        ::CoTaskMemFree(pidlDesktop);
    }
    m_nFolderIcon = theGlobals.GetSysIconIndex(1);
    return TRUE;
}

void CRestoreShellListCtrl::SetTree(CRestoreShellTreeCtrl* pTree)
{
    // Kept under its own type because ApplyCheckToTree needs CheckChildrenAndFiles, which the
    // utility's tree class declares.
    m_pUtilityTree = pTree;
    ::CRestoreShellListCtrl::SetTree(pTree);
}

// The folder's lists are the tree's records.
BOOL CRestoreShellListCtrl::FillFromTreeItem(CObArray* pFiles, HTREEITEM hFolder)
{
    // The cast is unchecked: pFiles must really be a CShellFolderItem, not just any CObArray.
    return ::CRestoreShellListCtrl::FillFromTreeItem(static_cast<CShellFolderItem*>(pFiles), hFolder);
}

int CRestoreShellListCtrl::ApplyCheckToTree(int nRow)
{
    if (nRow == -1)
        nRow = GetSelectedItem();
    if (nRow < 0 || nRow >= GetItemCount())
        return -1;
    CRestoreListEntry* pEntry = GetEntry(nRow);
    if (pEntry == NULL || m_pUtilityTree == NULL)
        return 0;
    if (CShellFileItem* pFile = pEntry->GetFile()) {
        const int c = GetCheck(nRow);
        // A file has nothing below it, so the mixed states fold into checked: 4 is stored as 2,
        // while 1 stays 1. The entry is written before the refresh because the folder's new state
        // is computed from it.
        pFile->m_nCheckState = (c == kPartial || c == kCheckedPartial) ? kChecked : c;
        m_pUtilityTree->CheckItem(pFile->m_hFolderItem, ::CItemsTreeWnd::CT_REFRESH);
    } else if (HTREEITEM hItem = pEntry->GetTreeItem()) {
        // A folder row toggles the tree item rather than copying the row's check. The toggle comes
        // first since its result is what gets carried down: from 1 the folder goes to 2, and its
        // unchecked sub-folders are then checked.
        m_pUtilityTree->CheckItem(hItem, ::CItemsTreeWnd::CT_TOGGLE);
        m_pUtilityTree->CheckChildrenAndFiles(hItem);
    }
    return 0;
}

void CRestoreShellListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    DrawUtilityListRow(*this, lpDrawItemStruct);
}

// ---- the shell folder tree ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CShellTreeCtrl, ::CShellTreeCtrl)
    ON_COMMAND(kCmdShellOpen, &CShellTreeCtrl::OnUtilityOpen)
    ON_COMMAND(kCmdShellExplorer, &CShellTreeCtrl::OnUtilityExplorer)
    ON_COMMAND(kCmdShellProperties, &CShellTreeCtrl::OnProperties)
END_MESSAGE_MAP()

CShellTreeCtrl::CShellTreeCtrl()
{
    UseUtilityTreeRules(*this);
    m_strLoading = kLoadingText;
    m_nMenuId = kShellTreeMenu;
    m_bDisableMenuWithoutPath = FALSE;  // Properties works on any item
}

BOOL CShellTreeCtrl::CheckItem(HTREEITEM hItem, CheckType nType)
{
    return CFolderCheckRules(*this, CFolderCheckRules::kShellFolders).CheckItem(hItem, nType);
}

// Entries take the folder's state as it is and the size the utility reads;
// they have no time or type.
BOOL CShellTreeCtrl::PopulateItem(HTREEITEM hItem)
{
    CShellFolderItem* pRecord = IsRoot(hItem) ? NULL : GetItemRecord(hItem);
    // Entries present before the base call keep their checks. If there were 3 and the call leaves
    // 5, the loop below fills in indexes 3 and 4 alone.
    const INT_PTR nBefore = pRecord != NULL ? pRecord->GetSize() : 0;
    const BOOL bResult = ::CShellTreeCtrl::PopulateItem(hItem);
    if (pRecord != NULL) {
        // Read after the base call, so new entries get the state the folder has once it is
        // populated.
        const int nState = (int)(GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12);
        for (INT_PTR i = nBefore; i < pRecord->GetSize(); ++i) {
            CShellFileItem* pFile = pRecord->GetFile(i);
            pFile->m_nCheckState = nState;
            pFile->m_nSize = pFile->m_strPath.IsEmpty() ? 0 : theGlobals.GetFileSize(pFile->m_strPath);
            pFile->m_tModified = 0;
            pFile->m_strTypeName.Empty();
        }
    }
    return bResult;
}

// Explorer from the Windows folder, the path quoted; nothing for an item
// without a file-system path.
void CShellTreeCtrl::RunExplorer(const CString& prefix)
{
    const CString path = GetSelectedPath();
    if (path.IsEmpty())
        return;
    // The buffer starts empty, so if the directory cannot be read the command is plain
    // explorer.exe.
    char szWindows[MAX_PATH] = "";
    ::GetWindowsDirectoryA(szWindows, MAX_PATH);
    CString explorer = szWindows;
    // A Windows directory that is a drive root already ends in a backslash; others need one added.
    if (!explorer.IsEmpty() && explorer[explorer.GetLength() - 1] != '\\')
        explorer += '\\';
    explorer += "explorer.exe";
    // The quotes keep a path with spaces together as one argument, and the prefix stays outside
    // them, as in /e,"C:\My Files".
    GetOutsideActions().Execute(m_hWnd, "open", explorer, prefix + "\"" + path + "\"", SW_SHOWNORMAL);
}

void CShellTreeCtrl::OnUtilityOpen()
{
    RunExplorer("");
}

void CShellTreeCtrl::OnUtilityExplorer()
{
    // The /e switch asks Explorer for the view with its folder tree; the comma separates it from
    // the path that follows.
    RunExplorer("/e,");
}

}  // namespace ui
}  // namespace extractor
