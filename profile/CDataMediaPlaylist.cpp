/*
 * Backs up and restores playlists by way of a tree whose root items are playlists and whose
 * children are the media each one lists. For a backup, m_lstPlaylists fills the tree, and the
 * checked items found on disk become stored items. For a restore, the stored list fills the tree
 * again, and R_StartRestore queues the checked media with their new paths in m_arrRestoreItems. A
 * playlist that has media is not queued itself but exported from its own stretch of that queue.
 * The tree belongs to a page that may close, so the methods ask GetTree() before they use m_pTree.
 */
#include "CDataMediaPlaylist.h"

#include <afxwin.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CMediaPlaylist.h"
#include "CObjectInfo.h"
#include "CProjectDataManager.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "SafeNames.h"
#include "resource.h"

namespace {

const char kDataFileName[] = "playlists.kdat";
const char kListFile[] = "playlists.xsel";
const char kTreeFile[] = "playlists_tree.xsel";
const UINT kArchiveBufferSize = 4096;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Only the presence of attributes is tested, so a folder counts as existing too. An empty path
// gives FALSE.
BOOL Exists(const CString& path)
{
    return !path.IsEmpty() && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CDataMediaPlaylist::CDataMediaPlaylist()
    : m_nPageIndex(-1), m_nRestoreMode(0), m_bRegeneratePlaylists(FALSE), m_pTree(NULL), m_hTree(NULL)
{
    m_csDataFileName = kDataFileName;
}

CDataMediaPlaylist::~CDataMediaPlaylist() = default;

int CDataMediaPlaylist::Initialize()
{
    ClearAll();
    CDataBase::ClearAll();
    return 0;
}

// Forgets the tree without touching its window. m_csNewFolder and m_fnIsScriptDefinedJob keep
// their values.
void CDataMediaPlaylist::ClearAll()
{
    m_nPageIndex = -1;
    m_pTree = NULL;
    m_hTree = NULL;
    m_lstPlaylists.RemoveAll();
    m_bRegeneratePlaylists = FALSE;
    m_nRestoreMode = 0;
}

void CDataMediaPlaylist::SetTree(HWND hTree)
{
    // The pointer and the handle are set as a pair: a window that is not a CItemsTreeWnd leaves
    // both NULL, so GetTree() then gives NULL.
    m_pTree = dynamic_cast<CItemsTreeWnd*>(WindowObjectOf(hTree));
    m_hTree = m_pTree != NULL ? hTree : NULL;
}

CItemsTreeWnd* CDataMediaPlaylist::GetTree() const
{
    return IsLiveWindowObject(m_pTree, m_hTree) ? m_pTree : NULL;
}

BOOL CDataMediaPlaylist::AddPlaylistFile(const CString& path)
{
    for (POSITION pos = m_lstPlaylists.GetHeadPosition(); pos != NULL;) {
        if (m_lstPlaylists.GetNext(pos).CompareNoCase(path) == 0)
            return FALSE;
    }
    m_lstPlaylists.AddTail(path);
    return TRUE;
}

// Uses m_pTree untested, so the caller must have found a live tree first. The item text is the
// full path, which BuildSelectedItems reads back as the file to store.
HTREEITEM CDataMediaPlaylist::InsertPlaylistItem(const CString& path)
{
    HTREEITEM hItem = m_pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM, path,
                                          kTreeImage, kTreeImage,
                                          INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK,
                                          kTypePlaylist, TVI_ROOT, TVI_LAST);
    if (hItem != NULL) {
        m_pTree->SetCheckStringState(hItem, path);
        m_pTree->CheckItem(hItem, CItemsTreeWnd::CT_CHECK);
    }
    return hItem;
}

void CDataMediaPlaylist::AddPlaylist(const CString& path, HTREEITEM hPlaylist)
{
    CWaitCursor wait;
    CStringArray media;
    // The result of the import is not looked at: whatever is in media becomes children, and a
    // playlist without media stays a leaf. Media that do not exist get an item as well;
    // BuildSelectedItems passes over them.
    CMediaPlaylist().Import(path, media);
    for (INT_PTR i = 0; i < media.GetSize(); ++i) {
        HTREEITEM hItem = m_pTree->InsertItem(
            TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM, media[i], kTreeImage, kTreeImage,
            INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK, kTypeMedia, hPlaylist,
            TVI_LAST);
        if (hItem != NULL)
            m_pTree->SetCheckStringState(hItem, media[i]);
    }
}

int CDataMediaPlaylist::FillBackupData()
{
    if (GetTree() == NULL)
        return 0;
    m_pTree->DeleteAllItems();
    // The function object is tested first because calling an empty std::function throws. A script
    // job shows the list held in memory with everything checked, while another job reads its saved
    // list and ticks.
    if (m_fnIsScriptDefinedJob && m_fnIsScriptDefinedJob()) {
        for (POSITION pos = m_lstPlaylists.GetHeadPosition(); pos != NULL;) {
            const CString path = m_lstPlaylists.GetNext(pos);
            if (!Exists(path))
                continue;
            HTREEITEM hItem = InsertPlaylistItem(path);
            if (hItem != NULL)
                AddPlaylist(path, hItem);
        }
        m_pTree->CheckAll();
        return 0;
    }
    LoadCheckState();
    return 0;
}

// Replaces m_lstPlaylists with the saved list. Gives 1 once the list is read, even when there is
// no tree to fill, and 0 when the file cannot be opened or read.
int CDataMediaPlaylist::LoadCheckState()
{
    m_lstPlaylists.RemoveAll();
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    CFile file;
    if (!file.Open(job.GetJobFilePath(kListFile, FALSE), CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        m_lstPlaylists.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        // A list that failed halfway is dropped as a whole, so no partial list can be shown or
        // saved again.
        m_lstPlaylists.RemoveAll();
        return 0;
    }
    file.Close();
    if (GetTree() == NULL)
        return 1;
    for (POSITION pos = m_lstPlaylists.GetHeadPosition(); pos != NULL;) {
        const CString path = m_lstPlaylists.GetNext(pos);
        // A playlist missing from the disk gets no item but stays in m_lstPlaylists, so the next
        // SaveCheckState still writes it.
        if (!Exists(path))
            continue;
        HTREEITEM hItem = InsertPlaylistItem(path);
        if (hItem != NULL)
            AddPlaylist(path, hItem);
    }
    // The saved ticks come last because they apply to items, which must be in the tree by then.
    m_pTree->LoadCheckStateFromFile(job.GetJobFilePath(kTreeFile, FALSE));
    return 1;
}

void CDataMediaPlaylist::SaveCheckState()
{
    // Without the page the list may never have been read: an empty one then
    // says nothing about the job's playlists.
    if (GetTree() == NULL && m_lstPlaylists.IsEmpty())
        return;
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    // The list is written even when the page is closed, but the ticks only from a live tree;
    // without one the saved tick file stays as it was.
    StoreFileReplacing(job.GetJobFilePath(kListFile, TRUE), [this](CArchive& ar) { m_lstPlaylists.Serialize(ar); });
    if (GetTree() != NULL)
        m_pTree->SaveCheckStateToFileEx(job.GetJobFilePath(kTreeFile, TRUE));
}

int CDataMediaPlaylist::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMediaPlaylist::BuildSelectedItems");
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
    if (!theBackupManager.IsTreeItemChecked(kTypePlaylist, CString()))
        return kNothingChecked;

    CItemsTreeWnd* pHiddenTree = NULL;
    // With no page open, a hidden tree does the page's work. SetTree must come before
    // FillBackupData, which returns at once when there is no live tree.
    if (GetTree() == NULL) {
        HWND hTree = theBackupManager.Backup_CreateHiddenTempTree();
        pHiddenTree = hTree != NULL ? dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree)) : NULL;
        if (pHiddenTree == NULL) {
            theBackupManager.ShowError(kNoHiddenTree);
            return kNoHiddenTree;
        }
        SetTree(hTree);
        FillBackupData();
    }

    ResetItemList();
    int result = 0;
    for (HTREEITEM hItem = m_pTree->GetFirstCheckedItem(); hItem != NULL;
         hItem = m_pTree->GetNextCheckedItem(hItem)) {
        if (theBackupManager.m_evVerifyStop.IsSet()) {
            result = kStopped;
            break;
        }
        // Playlists and media both carry their full path as item text, so one loop stores both,
        // under the same item type.
        const CString path = m_pTree->GetItemText(hItem);
        if (!Exists(path))
            continue;
        if (AddFileItem(path, kTypeMedia, hItem, CString(), m_pTree->m_hWnd, TRUE, CString(), kShellName, NULL) ==
            kStopped) {
            result = kStopped;
            break;
        }
    }
    // A playlist the run script names that is not there would be missing
    // from the backup without a word.
    if (result == 0 && pHiddenTree != NULL && m_fnIsScriptDefinedJob && m_fnIsScriptDefinedJob()) {
        for (POSITION pos = m_lstPlaylists.GetHeadPosition(); pos != NULL;) {
            const CString path = m_lstPlaylists.GetNext(pos);
            if (!Exists(path))
                theBackupManager.AddLogText(LoadText(IDS_READING_PLAYLISTS) + ": " + path +
                                                ": the playlist does not exist",
                                            1);
        }
    }
    // A stopped run, or one in which no file was added, leaves no data file and no entry in the
    // backup tree.
    if (result == 0 && GetItemCount() > 0) {
        SaveDataInitilizationFile(kDataFileName);
        theBackupManager.AddBackupTreeItem(kDataFileName, kTypePlaylist, CString());
    }

    // Reached after a stop too, since the loop above breaks instead of returning. The tree is
    // detached so that later calls do not find the deleted window object.
    if (pHiddenTree != NULL) {
        pHiddenTree->DestroyWindow();
        delete pHiddenTree;
        SetTree(NULL);
    }
    return result;
}

BOOL CDataMediaPlaylist::FillRestoreData(HWND hTree)
{
    SetTree(hTree);
    if (m_pTree == NULL)
        return FALSE;
    m_pTree->DeleteAllItems();
    // The tree is already empty here, so a failed load leaves no items of an earlier archive
    // behind.
    if (LoadStoredItemList(kDataFileName) != 0)
        return FALSE;
    FillTree(m_pTree->m_hWnd, TVI_ROOT, kTreeImage);
    // Everything starts out ticked: each root item first, then what lies below it.
    for (HTREEITEM hRoot = m_pTree->GetRootItem(); hRoot != NULL; hRoot = m_pTree->GetNextSiblingItem(hRoot)) {
        m_pTree->CheckItem(hRoot, CItemsTreeWnd::CT_CHECK);
        m_pTree->CheckItemChildern(hRoot);
    }
    return TRUE;
}

BOOL CDataMediaPlaylist::R_RegeneratePlaylist(INT_PTR nFirst, INT_PTR nEnd, const CString& playlistPath)
{
    CStringArray media;
    // nEnd is also held to the size of the list, and an empty range exports a playlist without
    // entries.
    for (INT_PTR i = nFirst; i < nEnd && i < m_arrRestoreItems.GetSize(); ++i)
        media.Add(m_arrRestoreItems[i]->m_strRestorePath);
    return CMediaPlaylist().Export(playlistPath, media);
}

void CDataMediaPlaylist::WritePending(CString& pending, INT_PTR nFirst)
{
    if (pending.IsEmpty())
        return;
    // The path is copied and pending emptied before any check, so a playlist that is turned down
    // below is not tried again at the next call.
    const CString playlist = pending;
    pending.Empty();
    const CString name = FileNamePart(playlist);
    CString folder;
    if (!IsSafeRelativeName(name, FALSE) ||
        theBackupManager.R_GetTargetFolder(playlist, &folder, m_nRestoreMode == 1 ? 2 : m_nRestoreMode,
                                           m_csNewFolder) != 0 ||
        folder.IsEmpty())
        return;
    // The trailing backslash goes first so that the join has just one: "D:\Music\" and "a.m3u"
    // give "D:\Music\a.m3u".
    folder.TrimRight('\\');
    R_RegeneratePlaylist(nFirst, m_arrRestoreItems.GetSize(), folder + "\\" + name);
}

int CDataMediaPlaylist::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMediaPlaylist::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    m_lstPlaylists.RemoveAll();
    CString pending;
    INT_PTR nFirst = 0;
    if (GetTree() == NULL)
        return 0;

    // The walk must meet a playlist before its media. With playlist A holding two queued media and
    // B holding one, A starts at 0; on reaching B, entries 0 and 1 are written as A and nFirst
    // becomes 2; after the loop entry 2 is written as B.
    for (HTREEITEM hItem = m_pTree->GetRootItem(); hItem != NULL; hItem = m_pTree->GetNextItemEx(hItem)) {
        const CObjectInfo* pItem = reinterpret_cast<const CObjectInfo*>(m_pTree->GetItemData(hItem));
        // A playlist that is not ticked itself still counts when some of its media are, so it can
        // be written anew for those.
        if (pItem == NULL || !m_pTree->IsItemCheckedOrSubChecked(hItem))
            continue;
        if (m_pTree->ItemHasChildren(hItem)) {
            // A playlist with media is written anew, or not at all.
            if (m_bRegeneratePlaylists) {
                WritePending(pending, nFirst);
                pending = pItem->m_strSourcePath;
                nFirst = m_arrRestoreItems.GetSize();
            }
            continue;
        }
        // Only the last part of the stored path is used, and it is checked before it is joined to
        // the target folder.
        const CString name = FileNamePart(pItem->m_strSourcePath);
        if (!IsSafeRelativeName(name, FALSE)) {
            theBackupManager.AddLogText("Refused restore target of " + pItem->m_strArchivePath, 1);
            continue;
        }
        CString folder;
        if (theBackupManager.R_GetTargetFolder(pItem->m_strSourcePath, &folder, m_nRestoreMode, m_csNewFolder) ==
            kStopped)
            return kStopped;
        if (folder.IsEmpty())
            continue;
        folder.TrimRight('\\');
        // A copy takes the restore path, so the record behind the tree item stays as loaded.
        CObjectInfo* pCopy = new CObjectInfo;
        pCopy->CopyFrom(*pItem);
        pCopy->SetRestorePath(folder + "\\" + name);
        m_arrRestoreItems.Add(pCopy);
    }
    if (m_arrRestoreItems.GetSize() > 0)
        WritePending(pending, nFirst);
    return 0;
}
