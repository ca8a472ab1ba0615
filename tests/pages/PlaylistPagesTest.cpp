// The media playlist item pages over the engine's playlist handler: playlists
// added by hand (once, whatever their letter case), their media below them,
// Remove, the totals of what exists, the restore page's destination choice
// and its check before the start-restore page, and both pages' entries in the
// data views' tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDataMediaPlaylist.h"
#include "CKPage_ItemMediaPlaylist.h"
#include "COutsideActions.h"
#include "DataViewItemPages.h"
#include "FrameFixture.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

// The category under which these tests ask theBackupManager for the playlists' size and count.
const int kCategory = 14;

// Sends the notification a button gives its parent, so the handler has finished when this returns.
// It does not look at whether the button is enabled, which is why tests check that separately.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

// Message boxes are recorded and answered OK; the file dialog is cancelled.
class Boxes : public CPromptHandler
{
public:
    // Installs itself and remembers the handler before it, so nested objects must end in reverse
    // order, as locals do.
    Boxes() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Boxes() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        if (prompt.kind == AFX_PROMPT::dialog) {
            dialogs.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
            return IDCANCEL;
        }
        texts.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        return IDOK;
    }
    std::vector<std::string> texts;
    std::vector<std::string> dialogs;

private:
    CPromptHandler* m_pPrevious;
};

// Answers the folder browser with a preset path while it lives, so no window opens; the destructor
// puts the earlier actions back.
class FolderChoice : public COutsideActions
{
public:
    FolderChoice() : m_pPrevious(SetOutsideActions(this)) {}
    ~FolderChoice() override { SetOutsideActions(m_pPrevious); }
    CString BrowseForFolder(HWND, LPCSTR, UINT) override { return folder; }
    CString folder;

private:
    COutsideActions* m_pPrevious;
};

class PlaylistPages : public ::testing::Test
{
protected:
    // The handler and the totals belong to the global backup manager, so what an earlier test left
    // there is cleared first.
    void SetUp() override
    {
        m_folder = qxtest::TestFolder();
        theBackupManager.ClearItemSizes();
        Handler().ClearAll();
    }
    void TearDown() override
    {
        // The test's fixture, and with it the page's tree, is already destroyed here, so the
        // handler must let go of the tree before it is cleared.
        Handler().SetTree(NULL);
        Handler().ClearAll();
        theBackupManager.ClearItemSizes();
    }
    static CDataMediaPlaylist& Handler() { return theBackupManager.m_DataMediaPlaylist; }

    // A player's M3U beside its media: two that exist, one by its full path
    // that is gone.
    std::string MakePlaylist(const char* name)
    {
        // The sizes 10 and 20 make up the 30 that the totals test adds to the size of the playlist
        // file.
        qxtest::WriteFileBytes(m_folder + "\\a.mp3", std::string(10, 'a'));
        qxtest::WriteFileBytes(m_folder + "\\b.mp3", std::string(20, 'b'));
        // The first two entries are relative to the playlist's folder; the third names a file that
        // is never written.
        const std::string body = "#EXTM3U\r\n#EXTINF:10,Artist - A\r\na.mp3\r\n#EXTINF:20,Artist - B\r\nb.mp3\r\n"
                                 "#EXTINF:5,Gone\r\n" + m_folder + "\\missing.mp3\r\n";
        qxtest::WriteFileBytes(m_folder + "\\" + name, body);
        m_playlistSize = body.size();
        return m_folder + "\\" + name;
    }

    // Counts top-level items, which are the playlists; their media are children and do not count.
    static int Roots(CItemsTreeWnd& tree)
    {
        int n = 0;
        for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextSiblingItem(h))
            ++n;
        return n;
    }

    std::string m_folder;
    size_t m_playlistSize = 0;
};

}  // namespace

TEST_F(PlaylistPages, APlaylistIsAddedOnceWithItsMediaCheckedAndRemovedWithThem)
{
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_PLAYLIST, new CKPage_ItemMediaPlaylist, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    ASSERT_NE(nullptr, pPage->GetTree());
    CItemsTreeWnd& tree = *pPage->GetTree();
    CWnd* pRemove = pPage->GetDlgItem(IDC_PLAYLIST_REMOVE);
    EXPECT_FALSE(pRemove->IsWindowEnabled());

    // Cancel in the file dialog adds nothing.
    {
        // Lives just for this block, so the cancelled dialog is the one entry in its list.
        Boxes boxes;
        Click(pPage, IDC_PLAYLIST_ADD);
        EXPECT_EQ(std::vector<std::string>{"CFileDialog"}, boxes.dialogs);
        EXPECT_EQ(0, Roots(tree));
    }

    const std::string path = MakePlaylist("Road Trip.m3u");
    HTREEITEM hList = pPage->AddPlaylistFile(path.c_str());
    ASSERT_NE(nullptr, hList);
    CString upper = path.c_str();
    upper.MakeUpper();
    CString lower = path.c_str();
    lower.MakeLower();
    EXPECT_EQ(nullptr, pPage->AddPlaylistFile(upper));
    EXPECT_EQ(nullptr, pPage->AddPlaylistFile(lower));
    EXPECT_EQ(1, Roots(tree));
    ASSERT_EQ(1, Handler().m_lstPlaylists.GetCount());
    // The handler keeps the path in upper case while the tree shows it as given, so the same file
    // in another letter case is recognised without changing what the user sees.
    EXPECT_EQ(upper, Handler().m_lstPlaylists.GetHead());
    EXPECT_EQ(path, std::string(tree.GetItemText(hList)));
    EXPECT_EQ(static_cast<DWORD_PTR>(CDataMediaPlaylist::kTypePlaylist), tree.GetItemData(hList));

    // Everything is ticked; the totals count the playlist and the media that exist.
    int media = 0;
    for (HTREEITEM h = tree.GetChildItem(hList); h != NULL; h = tree.GetNextSiblingItem(h), ++media)
        EXPECT_TRUE(tree.IsItemChecked(h)) << tree.GetItemText(h).GetString();
    EXPECT_EQ(3, media);
    EXPECT_TRUE(tree.IsItemChecked(hList));
    // The playlist itself plus 10 and 20 bytes. The missing file has a ticked row but adds no
    // size, so three media rows give a count of 3: one playlist and two media.
    EXPECT_EQ(m_playlistSize + 30, theBackupManager.GetItemSize(kCategory, ""));
    EXPECT_EQ(3, theBackupManager.GetItemCount(kCategory, ""));
    tree.Expand(hList, TVE_EXPAND);
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "playlist_backup_page");

    // A media file cannot be removed alone; its playlist can, with all below it.
    tree.SelectItem(tree.GetChildItem(hList));
    // The button and the method refuse separately, so a call that bypasses the button cannot
    // remove a single media file either.
    EXPECT_FALSE(pRemove->IsWindowEnabled());
    EXPECT_FALSE(pPage->RemoveSelectedPlaylist());
    tree.SelectItem(hList);
    EXPECT_TRUE(pRemove->IsWindowEnabled());
    Click(pPage, IDC_PLAYLIST_REMOVE);
    EXPECT_EQ(nullptr, tree.GetRootItem());
    EXPECT_TRUE(Handler().m_lstPlaylists.IsEmpty());
    EXPECT_EQ(0u, theBackupManager.GetItemSize(kCategory, ""));
    EXPECT_EQ(0, theBackupManager.GetItemCount(kCategory, ""));
    EXPECT_FALSE(pRemove->IsWindowEnabled());
}

TEST_F(PlaylistPages, TheRestorePageNeedsAFolderForAnythingButTheOriginalPlace)
{
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_PLAYLIST_RES, new CKPage_ItemMediaPlaylistRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_EQ(BST_CHECKED, pPage->IsDlgButtonChecked(IDC_PLAYLIST_REGENERATE));
    EXPECT_TRUE(Handler().m_bRegeneratePlaylists);
    EXPECT_EQ(0, Handler().m_nRestoreMode);
    EXPECT_FALSE(pPage->GetDlgItem(IDC_PLAYLIST_FOLDER)->IsWindowEnabled());
    EXPECT_FALSE(pPage->GetDlgItem(IDC_PLAYLIST_BROWSE)->IsWindowEnabled());
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "playlist_restore_page");

    // One attempt to leave the page: the combo box choice, the folder typed, the page being opened
    // and whether leaving is allowed. Choice 2 with no folder is refused towards 2069 but allowed
    // towards 2058, because the folder matters just for the first.
    struct Case
    {
        int choice;
        const char* folder;
        UINT towards;
        BOOL leaves;
    };
    const Case cases[] = {
        {0, "", 2069, TRUE},          {1, "", 2069, FALSE},         {2, "", 2069, FALSE},
        {1, "D:\\Media", 2069, TRUE}, {2, "D:\\Media", 2069, TRUE}, {2, "", 2058, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choice << " '" << c.folder << "' towards " << c.towards);
        // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand on the
        // next line.
        pPage->SendDlgItemMessage(IDC_PLAYLIST_RESTORE_TO, CB_SETCURSEL, c.choice, 0);
        pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAYLIST_RESTORE_TO, CBN_SELCHANGE),
                           (LPARAM)pPage->GetDlgItem(IDC_PLAYLIST_RESTORE_TO)->m_hWnd);
        EXPECT_EQ(c.choice != 0, pPage->GetDlgItem(IDC_PLAYLIST_BROWSE)->IsWindowEnabled() != FALSE);
        // Typed, not browsed: the restore still gets it.
        pPage->SetDlgItemText(IDC_PLAYLIST_FOLDER, c.folder);
        Boxes boxes;
        EXPECT_EQ(c.leaves, pPage->OnKillActive(1, c.towards));
        const std::vector<std::string> expected =
            c.leaves ? std::vector<std::string>{} : std::vector<std::string>{qxtest::ResourceText(IDS_INVALID_PATH).GetString()};
        EXPECT_EQ(expected, boxes.texts);
        // The choice reaches the handler even when leaving is refused.
        EXPECT_EQ(c.choice, Handler().m_nRestoreMode);
        // The folder is checked for 2069 alone; for the other destination the test makes no claim
        // about it.
        if (c.towards == 2069)
            EXPECT_EQ(CString(c.folder), Handler().m_csNewFolder);
    }

    // Browse fills the folder; the regenerate box reaches the handler at once.
    FolderChoice choice;
    // The last case left choice 2 selected, so Browse is enabled at this point.
    choice.folder = "E:\\Chosen";
    Click(pPage, IDC_PLAYLIST_BROWSE);
    EXPECT_EQ(CString("E:\\Chosen"), Handler().m_csNewFolder);
    pPage->CheckDlgButton(IDC_PLAYLIST_REGENERATE, BST_UNCHECKED);
    // CheckDlgButton changes the box without a notification; the click is what makes the page read
    // it.
    Click(pPage, IDC_PLAYLIST_REGENERATE);
    EXPECT_FALSE(Handler().m_bRegeneratePlaylists);
}

TEST(PlaylistPageTables, BothDataViewsFindThePlaylistPages)
{
    const int type = CDataMediaPlaylist::kTypePlaylist;
    // Both entries are emptied first, so what is found below must come from
    // RegisterMediaPlaylistPages and not from an earlier registration. The old entries go back at
    // the end.
    DataViewItemPage previousBackup = SetDataViewItemPage(type, DataViewItemPage());
    RestoreItemPage previousRestore = SetRestoreItemPage(type, RestoreItemPage());
    RegisterMediaPlaylistPages();
    const DataViewItemPage* pBackup = FindDataViewItemPage(type);
    ASSERT_NE(nullptr, pBackup);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_PLAYLIST), pBackup->templateId);
    // The page has no window yet and belongs to the caller, who deletes it.
    CKPageDlg* pPage = pBackup->create();
    EXPECT_NE(nullptr, dynamic_cast<CKPage_ItemMediaPlaylist*>(pPage));
    delete pPage;
    const RestoreItemPage* pRestore = FindRestoreItemPage(type);
    ASSERT_NE(nullptr, pRestore);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_PLAYLIST_RES), pRestore->templateId);
    EXPECT_EQ(RestoreCheck::AskPage, RestoreCheckOf(type));
    pPage = pRestore->create();
    EXPECT_NE(nullptr, dynamic_cast<CKPage_ItemMediaPlaylistRes*>(pPage));
    delete pPage;
    SetDataViewItemPage(type, previousBackup);
    SetRestoreItemPage(type, previousRestore);
}
