/*
 * Lets the user collect playlist files for the backup and choose where a restore puts them. On the
 * backup page a playlist lives in two places, as an upper-case path in the handler's
 * m_lstPlaylists and as a root item in the tree, and adding or removing one must change both. The
 * restore page holds its options in dialog members and copies them to the handler through
 * ApplyOptions, which the later restore depends on. OnKillActive does this once more before the
 * restore starts.
 */
#include "CKPage_ItemMediaPlaylist.h"

#include <afxdlgs.h>

#include "CBackupManager.h"
#include "CDataMediaPlaylist.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

// Serves both as the item data that marks a playlist in the tree and as the key of the two page
// tables.
const int kPlaylistType = CDataMediaPlaylist::kTypePlaylist;
const int kPlaylistImage = CDataMediaPlaylist::kTreeImage;

CDataMediaPlaylist& Playlists()
{
    return theBackupManager.m_DataMediaPlaylist;
}

// Ignores case, so "C:\Music\a.m3u" and "C:\MUSIC\A.M3U" count as the same playlist.
BOOL ListHolds(const CStringList& list, const CString& key)
{
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;) {
        if (list.GetNext(pos).CompareNoCase(key) == 0)
            return TRUE;
    }
    return FALSE;
}

void RemoveFromList(CStringList& list, const CString& key)
{
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;) {
        // GetNext moves pos on before the removal, so pos stays valid when the entry at the old
        // position is gone. The loop goes on after a hit and removes every match.
        const POSITION here = pos;
        if (list.GetNext(pos).CompareNoCase(key) == 0)
            list.RemoveAt(here);
    }
}

// A folder of that name or a path that can't be read gives FALSE.
BOOL FileExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemMediaPlaylist, CKPageItem)
    ON_BN_CLICKED(IDC_PLAYLIST_ADD, &CKPage_ItemMediaPlaylist::OnAddPlaylist)
    ON_BN_CLICKED(IDC_PLAYLIST_REMOVE, &CKPage_ItemMediaPlaylist::OnRemovePlaylist)
    ON_NOTIFY(TVN_SELCHANGED, IDC_ITEM_TREE, &CKPage_ItemMediaPlaylist::OnSelChanged)
END_MESSAGE_MAP()

CKPage_ItemMediaPlaylist::CKPage_ItemMediaPlaylist()
    : CKPageItem(IDD_ITEM_PLAYLIST, IDS_PLAYLIST_TITLE, "CKPage_ItemMediaPlaylist", KItemSelection::Tree,
                 IDC_PLAYLIST_PLACE, kCategory)
{
}

void CKPage_ItemMediaPlaylist::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLAYLIST_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_PLAYLIST_REMOVE, m_btnRemove);
}

BOOL CKPage_ItemMediaPlaylist::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnAdd, -1);
    theGlobals.StyleNavButton(&m_btnRemove, -1);
    AddAnchor(m_btnAdd.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnRemove.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_PLAYLIST_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    // Nothing is selected yet; AddTotals enables the button once the caret is on a playlist.
    m_btnRemove.EnableWindow(FALSE);
    return TRUE;
}

void CKPage_ItemMediaPlaylist::FillSelection()
{
    CDataMediaPlaylist& playlists = Playlists();
    // The handler's fill reads the job's saved list back.
    playlists.m_lstPlaylists.RemoveAll();
    // FillBackupData takes no tree, so the handler must be given this one first.
    playlists.SetTree(m_tree.m_hWnd);
    playlists.FillBackupData();
}

// Tells playlists from other tree items by their item data. A tree without a window or without a
// selection gives FALSE.
BOOL CKPage_ItemMediaPlaylist::CaretIsPlaylist()
{
    HTREEITEM hCaret = m_tree.m_hWnd != NULL ? m_tree.GetSelectedItem() : NULL;
    return hCaret != NULL && static_cast<int>(m_tree.GetItemData(hCaret)) == kPlaylistType;
}

void CKPage_ItemMediaPlaylist::AddTotals(ULONGLONG& size, int& count)
{
    // The button's state is refreshed along with the totals, which is why OnSelChanged asks for
    // new totals although no tick has changed.
    m_btnRemove.EnableWindow(CaretIsPlaylist());
    for (HTREEITEM hItem = m_tree.GetFirstCheckedItem(); hItem != NULL; hItem = m_tree.GetNextCheckedItem(hItem)) {
        const CString path = m_tree.GetItemText(hItem);
        // A ticked playlist whose file is missing stays ticked but is not counted: files of 300
        // and 500 bytes plus a missing one add 800 bytes and 2 files.
        if (!FileExists(path))
            continue;
        size += static_cast<ULONGLONG>(theGlobals.GetFileSize(path));
        ++count;
    }
}

// Adds a playlist to the list and the tree, ticks it and returns its item. Returns NULL and leaves
// both unchanged if there is no tree, the path is empty, the playlist is already listed or the
// insert fails.
HTREEITEM CKPage_ItemMediaPlaylist::AddPlaylistFile(const CString& path)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("AddPlaylistFile"));
    CDataMediaPlaylist& playlists = Playlists();
    CString key = path;
    // Only the list's key is in upper case; the tree shows the path as it was given.
    key.MakeUpper();
    if (m_tree.m_hWnd == NULL || path.IsEmpty() || ListHolds(playlists.m_lstPlaylists, key))
        return NULL;
    playlists.m_lstPlaylists.AddTail(key);
    // Inserted unticked on purpose, because the tick is set below by a toggle; an item that
    // started ticked would end up unticked.
    HTREEITEM hItem = m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM, path,
                                        kPlaylistImage, kPlaylistImage,
                                        INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK,
                                        kPlaylistType, TVI_ROOT, TVI_LAST);
    if (hItem == NULL) {
        // The key went into the list before the insert, so it has to come out again, or a later
        // try with the same path would be refused as a duplicate.
        RemoveFromList(playlists.m_lstPlaylists, key);
        return NULL;
    }
    m_tree.SetCheckStringState(hItem, path);
    playlists.AddPlaylist(path, hItem);
    m_tree.CheckItem(hItem, CItemsTreeWnd::CT_TOGGLE);
    // Comes after AddPlaylist, which receives the new item, so that children added there are
    // covered too.
    m_tree.CheckItemChildern(hItem);
    UpdateTotals();
    return hItem;
}

void CKPage_ItemMediaPlaylist::OnAddPlaylist()
{
    CString name;
    name.LoadString(IDS_PLAYLIST_FILTER_NAME);
    CString filter;
    // A file dialog filter is made of pairs of label and patterns split by "|" and closed by "||".
    // This is a single pair, so all three types are shown together.
    filter.Format("%s (*.m3u,*.pls,*.wpl)|*.m3u;*.pls;*.wpl||", (LPCSTR)name);
    CFileDialog dialog(TRUE, ".m3u", NULL, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                       AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    // The result is not needed: choosing a playlist that is already listed just changes nothing.
    AddPlaylistFile(dialog.GetPathName());
}

// Removes the playlist under the caret, whether ticked or not, and returns FALSE without a change
// if the caret is elsewhere or the list doesn't hold the path.
BOOL CKPage_ItemMediaPlaylist::RemoveSelectedPlaylist()
{
    if (!CaretIsPlaylist())
        return FALSE;
    HTREEITEM hCaret = m_tree.GetSelectedItem();
    CDataMediaPlaylist& playlists = Playlists();
    // Copied before DeleteItem, since the text is still needed for the list afterwards. Its case
    // may differ from the stored key, which the comparison ignores.
    const CString key = m_tree.GetItemText(hCaret);
    if (!ListHolds(playlists.m_lstPlaylists, key))
        return FALSE;
    m_tree.DeleteItem(hCaret);
    RemoveFromList(playlists.m_lstPlaylists, key);
    UpdateTotals();
    return TRUE;
}

void CKPage_ItemMediaPlaylist::OnRemovePlaylist()
{
    RemoveSelectedPlaylist();
}

void CKPage_ItemMediaPlaylist::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    UpdateTotals();
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemMediaPlaylistRes, CKPageItem)
    ON_CBN_SELCHANGE(IDC_PLAYLIST_RESTORE_TO, &CKPage_ItemMediaPlaylistRes::OnRestoreTargetChanged)
    ON_BN_CLICKED(IDC_PLAYLIST_BROWSE, &CKPage_ItemMediaPlaylistRes::OnBrowse)
    ON_BN_CLICKED(IDC_PLAYLIST_REGENERATE, &CKPage_ItemMediaPlaylistRes::ApplyOptions)
END_MESSAGE_MAP()

CKPage_ItemMediaPlaylistRes::CKPage_ItemMediaPlaylistRes()
    : CKPageItem(IDD_ITEM_PLAYLIST_RES, IDS_PLAYLIST_TITLE, "CKPage_ItemMediaPlaylistRes", KItemSelection::Tree,
                 IDC_PLAYLIST_PLACE, -1),
      m_nRestoreTo(kOriginal),
      m_nRegenerate(1)
{
}

void CKPage_ItemMediaPlaylistRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    // The box's index is used directly as the restore mode, so the order of its entries must match
    // the values behind kOriginal and m_nRestoreMode.
    DDX_CBIndex(pDX, IDC_PLAYLIST_RESTORE_TO, m_nRestoreTo);
    DDX_Text(pDX, IDC_PLAYLIST_FOLDER, m_strFolder);
    DDX_Check(pDX, IDC_PLAYLIST_REGENERATE, m_nRegenerate);
}

BOOL CKPage_ItemMediaPlaylistRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    AddAnchor(GetDlgItem(IDC_PLAYLIST_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    for (UINT nID : {IDC_PLAYLIST_RESTORE_LABEL, IDC_PLAYLIST_FOLDER_LABEL, IDC_PLAYLIST_RESTORE_TO,
                     IDC_PLAYLIST_REGENERATE})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_PLAYLIST_FOLDER)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_PLAYLIST_BROWSE)->m_hWnd, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

void CKPage_ItemMediaPlaylistRes::FillSelection()
{
    Playlists().FillRestoreData(m_tree.m_hWnd);
}

// Brings the enabled state of the folder controls and the handler's options in line with the
// page's values.
void CKPage_ItemMediaPlaylistRes::ApplyRestoreOptions()
{
    OnRestoreTargetChanged();
    ApplyOptions();
}

void CKPage_ItemMediaPlaylistRes::OnRestoreTargetChanged()
{
    UpdateData(TRUE);
    // The folder matters only when the playlists don't go back to their original place. Disabling
    // the field keeps its text, so switching back brings the folder up again.
    const BOOL bFolder = m_nRestoreTo != kOriginal;
    GetDlgItem(IDC_PLAYLIST_FOLDER)->EnableWindow(bFolder);
    GetDlgItem(IDC_PLAYLIST_BROWSE)->EnableWindow(bFolder);
    ApplyOptions();
}

// Reads the controls first, so the handler gets what is on the screen. The folder is passed on in
// every mode, and the mode tells whether it counts.
void CKPage_ItemMediaPlaylistRes::ApplyOptions()
{
    UpdateData(TRUE);
    CDataMediaPlaylist& playlists = Playlists();
    playlists.SetRegeneratePlaylists(m_nRegenerate != 0);
    playlists.m_nRestoreMode = m_nRestoreTo;
    playlists.m_csNewFolder = m_strFolder;
}

void CKPage_ItemMediaPlaylistRes::OnBrowse()
{
    // An empty result means no folder was chosen, and the earlier one stays.
    const CString folder = theGlobals.BrowseForFolder(CString());
    if (folder.IsEmpty())
        return;
    m_strFolder = folder;
    // The new folder must reach the edit field before ApplyOptions, which reads the controls back
    // and would otherwise replace m_strFolder with the old text.
    UpdateData(FALSE);
    ApplyOptions();
}

BOOL CKPage_ItemMediaPlaylistRes::OnKillActive(int, UINT nNewTemplateID)
{
    // Only the step to the start of the restore is checked; moving to other pages is free, even
    // with the folder still empty.
    if (nNewTemplateID != kStartRestorePage)
        return TRUE;
    // A folder typed last is what the restore uses.
    ApplyOptions();
    // Typing in the folder field triggers no handler, so this test relies on the ApplyOptions call
    // just above. Returning FALSE refuses the page change, so the user can enter a folder.
    if (m_nRestoreTo != kOriginal && m_strFolder.IsEmpty()) {
        AfxMessageBox(IDS_INVALID_PATH, MB_OK);
        return FALSE;
    }
    return TRUE;
}

void RegisterMediaPlaylistPages()
{
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_PLAYLIST;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemMediaPlaylist); };
    // The same type is the key for both entries, which makes the two pages the backup and restore
    // sides of one item.
    SetDataViewItemPage(kPlaylistType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_PLAYLIST_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemMediaPlaylistRes); };
    restore.check = RestoreCheck::AskPage;
    SetRestoreItemPage(kPlaylistType, restore);
}
