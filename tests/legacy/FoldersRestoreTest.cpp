// My Folders restores through the engine: the folder tree from the stored
// list, the three restore locations, the question for a missing drive, zip
// and CD backups, a file split over two discs.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "CBackupManager.h"
#include "CItemsTreeWnd.h"
#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "LegacyTestSupport.h"
#include "Globals.h"
#include "TestSupport.h"
#include "UtilityResources.h"
#include "ui/UtilityControls.h"

using namespace extractor;
using legacytest::Fixture;
namespace ui = extractor::ui;

namespace {

// Notifications recorded by the sink window, in order of arrival. The last entry tells how a run
// ended, so tests that run more than once empty the list between runs.
std::vector<UINT> g_notes;

// Ties the global backup manager to a hidden tree and a scratch folder for the length of one test.
// A test calls Open to load a backup and check its items, sets the restore location, then calls
// Run, which returns once the run has ended and its notifications are in g_notes. Report reads the
// log of that run.
class FoldersRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "folders", WS_POPUP, CRect(0, 0, 300, 300), NULL, 0));
        ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 280, 280), &parent, 5000));
        sink = legacytest::MakeNoteSink("QxLegacyFolderSink", &g_notes);
        // Beside the test folder, which each key set-up empties.
        out = qxtest::TestFolder() + ".out";
        // Removes what an interrupted earlier run may have left, since old files here could pass
        // for restored ones.
        qxtest::RemoveTree(out);
        CreateFolder(out.c_str());
        // The manager is global and outlives the test, so it is pointed at this fixture's tree
        // here and detached again in TearDown.
        theBackupManager.m_Folders.SetShellTree(&tree);
        theBackupManager.m_Folders.m_KnownRoots.RemoveAll();
        theBackupManager.m_Folders.m_ReplacementRoots.RemoveAll();
        g_notes.clear();
    }
    void TearDown() override
    {
        // The order matters: the folder data is cleared while its tree still exists, then the
        // manager lets go of the tree, and after that the parent window takes the tree window down
        // with it.
        theBackupManager.m_Folders.ClearAll();
        theBackupManager.m_Folders.SetShellTree(NULL);
        // A test may have installed a lambda that refers to its own local variables, so the prompt
        // must not outlive the test.
        SetDestinationPrompt(nullptr);
        DestroyWindow(sink);
        parent.DestroyWindow();
        qxtest::RemoveTree(out);
    }

    // Opens a zip backup (job.qxr) or a CD folder (backup.qxd) and fills the
    // tree from its list, every item checked.
    void Open(const std::string& folder, bool cd, bool password)
    {
        ASSERT_NO_FATAL_FAILURE(legacytest::OpenBackup(folder, cd, password));
        ASSERT_EQ(0, theBackupManager.m_Folders.FillRestoreData(TVI_ROOT));
        // This reaches the tree items alone. Files are not tree items, so the loop below marks
        // them one by one in the file lists of their folders; an item without a list is skipped.
        tree.CheckAll();
        for (HTREEITEM i = tree.GetRootItem(); i != NULL; i = tree.GetNextItemEx(i))
            if (CShellFileList* pList = theBackupManager.m_Folders.GetFileList(i))
                for (INT_PTR k = 0; k < pList->GetSize(); ++k)
                    pList->GetFile(k)->m_nCheckState = CItemsTreeWnd::CHECK_CHECKED;
    }

    // Starts the run and pumps until it ends; a hang fails the test.
    void Run(std::initializer_list<WORD> checked = {})
    {
        // Type numbers of the data to restore besides the folders; most callers leave the list
        // empty.
        CWordArray types;
        for (WORD t : checked)
            types.Add(t);
        ASSERT_EQ(0, theBackupManager.R_StartRestore(sink, types));
        const DWORD deadline = GetTickCount() + 60000;
        // The run goes on after R_StartRestore returns, and its notifications reach the sink as
        // window messages, so this thread has to keep pumping while it waits.
        while (theBackupManager.IsRunning() && GetTickCount() < deadline)
            qxtest::PumpMessages(20);
        if (theBackupManager.IsRunning()) {
            ADD_FAILURE() << "the restore run did not end";
            theBackupManager.Abort();
        }
        // Delivers messages that were still queued when the run ended; without this the last entry
        // of g_notes might not be the final one.
        qxtest::PumpMessages(0);
    }

    std::string Report()
    {
        return qxtest::ReadFileBytes(theProjectManager.GetAppDataPath("Restore.html").GetString());
    }

    CWnd parent;
    CItemsTreeWnd tree;
    HWND sink = NULL;
    std::string out;
};

// Finds a direct child by its exact text, case included, or returns NULL. With TVI_ROOT as the
// parent it searches the top-level items.
HTREEITEM Child(CTreeCtrl& tree, HTREEITEM parent, const char* text)
{
    for (HTREEITEM c = tree.GetChildItem(parent); c != NULL; c = tree.GetNextSiblingItem(c))
        if (tree.GetItemText(c) == text)
            return c;
    return NULL;
}

}  // namespace

TEST_F(FoldersRestore, TreeHoldsFoldersAndFileLists)
{
    Open(Fixture("run_folders"), false, false);
    HTREEITEM q = Child(tree, TVI_ROOT, "Q:");
    ASSERT_NE(nullptr, q);
    HTREEITEM data = Child(tree, q, "Data");
    ASSERT_NE(nullptr, data);
    HTREEITEM docs = Child(tree, data, "docs");
    ASSERT_NE(nullptr, docs);
    EXPECT_EQ(nullptr, tree.GetChildItem(docs)) << "files are no tree items";
    ASSERT_NE(nullptr, theBackupManager.m_Folders.GetFileList(docs));
    // The files of a folder hang on its tree item as a list, which is where a restore and the list
    // control find them.
    EXPECT_EQ(7, theBackupManager.m_Folders.GetFileList(docs)->GetSize());
    std::vector<std::string> names;
    CShellFileList* pData = theBackupManager.m_Folders.GetFileList(data);
    for (INT_PTR k = 0; k < pData->GetSize(); ++k)
        names.push_back(pData->GetFile(k)->m_strDisplayName.GetString());
    // An empty folder has no tree item of its own but is an entry in its parent's list. The two
    // records that a restore refuses are listed here as well: the refusal comes with the run, not
    // with the fill.
    EXPECT_EQ((std::vector<std::string>{"empty", "rel.txt", "up.txt"}), names);

    // The page's view: the same below one root item, filled afresh each time.
    theBackupManager.m_strRootCaption = "Backup";
    // The second pass would show a second root or a higher count if the fill added to the old
    // items.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, theBackupManager.R_FillFoldersView(&tree));
        HTREEITEM root = tree.GetRootItem();
        EXPECT_STREQ("Backup", tree.GetItemText(root));
        EXPECT_EQ(nullptr, tree.GetNextSiblingItem(root));
        EXPECT_NE(nullptr, Child(tree, root, "Q:"));
        EXPECT_EQ(4u, tree.GetCount());  // root, Q:, Data, docs: files are no items
    }
}

TEST_F(FoldersRestore, LocationsModesAndRefusedNames)
{
    struct Case
    {
        const char* fixture;
        bool cd;
        bool password;
        int location;
        const char* base;      // below out; the files are base\Data\docs\name (location 2: base\name)
        int asked;             // destination questions
        UINT last;
    };
    // All four rows end in kNotifyFinishedFailed because each backup holds two records that must
    // be refused, although the other files are restored. The question about the drive is expected
    // for the original location alone, as the files come from Q:, which does not exist here.
    const Case cases[] = {
        {"run_folders", false, false, CDataShellFolders::locationAlternate, "alt", 0, kNotifyFinishedFailed},
        {"run_folders", false, false, CDataShellFolders::locationOriginal, "q", 1, kNotifyFinishedFailed},
        {"run_folders_cd", true, true, CDataShellFolders::locationSingle, "one", 0, kNotifyFinishedFailed},
        {"run_folders_cd", true, true, CDataShellFolders::locationAlternate, "alt", 0, kNotifyFinishedFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixture << " location " << c.location);
        qxtest::ScriptedPrompts prompts;
        Open(Fixture(c.fixture), c.cd, c.password);
        const std::string base = out + "\\" + c.base;
        CDataShellFolders& folders = theBackupManager.m_Folders;
        folders.m_nLocationType = c.location;
        folders.m_strAlternateFolder = base.c_str();
        // With both root lists empty, the number of questions in a row does not depend on the rows
        // before it.
        folders.m_KnownRoots.RemoveAll();
        folders.m_ReplacementRoots.RemoveAll();
        int asked = 0;
        SetDestinationPrompt([&](const CString&, const CString& root, CString& chosen) {
            ++asked;
            EXPECT_STREQ("Q:\\", root);
            chosen = base.c_str();
            return TRUE;
        });
        g_notes.clear();
        Run();
        EXPECT_EQ(c.asked, asked);
        ASSERT_FALSE(g_notes.empty());
        EXPECT_EQ(c.last, g_notes.back());
        for (const legacytest::ManifestEntry& e : legacytest::Manifest(c.fixture)) {
            // The single-folder location drops the stored path: Data\docs\name becomes one\name,
            // while the other locations keep the folders below the base.
            const std::string target = c.location == CDataShellFolders::locationSingle
                                           ? base + "\\" + FileNamePart(e.target.c_str()).GetString()
                                           : base + "\\" + e.target;
            EXPECT_EQ(e.sha256, legacytest::Sha256OfFile(target)) << target;
        }
        // The empty folder has no file to bring it into being, so the run must create it for its
        // own sake.
        const std::string emptyDir = c.location == CDataShellFolders::locationSingle ? base + "\\empty"
                                                                                      : base + "\\Data\\empty";
        const DWORD attr = GetFileAttributesA(emptyDir.c_str());
        // The first test is needed because INVALID_FILE_ATTRIBUTES has every bit set, so a missing
        // path would pass the directory test alone.
        EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) << emptyDir;
        // The relative and the climbing record were refused; nothing of them
        // was written anywhere.
        const std::string report = Report();
        size_t refused = 0;
        // Counts the refusals in the report; the search goes on one character after each hit so
        // that it does not find the same one again.
        for (size_t at = report.find("Refused to restore"); at != std::string::npos;
             at = report.find("Refused to restore", at + 1))
            ++refused;
        EXPECT_EQ(2u, refused);
        EXPECT_NE(std::string::npos, report.find("Restoring My Folders"));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((base + "\\Data\\rel.txt").c_str()));
        // One level above the base, where a ".." in the stored path would lead; the root of C: is
        // checked too.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "\\up.txt").c_str()));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\up.txt"));
        // Two rows use "alt". Files left by the first of them would satisfy the hash checks of the
        // second even if that run wrote nothing.
        qxtest::RemoveTree(base);
    }
}

// The page's controls: the My Folders tree owns the file lists, the list
// checks one file and the run restores that file only.
TEST_F(FoldersRestore, OneFileCheckedInTheListIsTheOneRestored)
{
    CUtilityResources resources;
    Open(Fixture("run_folders"), false, false);
    // Held by pointer so that the test can destroy the tree before it ends and look at what
    // happens to the file lists.
    auto pTree = std::make_unique<ui::CRestoreShellTreeCtrl>();
    ASSERT_TRUE(pTree->Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 280, 280), &parent, 5010));
    ASSERT_TRUE(pTree->Intilize());
    ui::CRestoreShellListCtrl list;
    ASSERT_TRUE(list.Create(&parent, CRect(0, 0, 280, 280), WS_CHILD | LVS_REPORT | LVS_OWNERDRAWFIXED, 5011));
    list.AddColumn("Name", 150);
    list.AddColumn("Size", 80);
    list.EnableCheckBoxes(TRUE);
    list.SetTree(pTree.get());
    theBackupManager.m_strRootCaption = "Backup";
    // From here the manager works with the items of this tree. The fill starts with fresh check
    // states, so the checks set by Open do not count any more.
    ASSERT_EQ(0, theBackupManager.R_FillFoldersView(pTree.get()));
    HTREEITEM docs = Child(*pTree, Child(*pTree, Child(*pTree, pTree->GetRootItem(), "Q:"), "Data"), "docs");
    ASSERT_NE(nullptr, docs);
    CShellFileList* pFiles = theBackupManager.m_Folders.GetFileList(docs);
    ASSERT_NE(nullptr, pFiles);
    // Tree and manager hand out the same list object, so a check made through the one is seen by
    // the other.
    EXPECT_EQ(pFiles, pTree->GetFolderRecord(docs));
    list.FillFromTreeItem(pFiles, docs);
    ASSERT_EQ(7, list.GetItemCount());
    // The name is read from the row, so the test does not depend on how the list orders its files.
    const std::string name = list.GetItemText(0, 0).GetString();
    list.SetCheck(0, CCheckListCtrl::CHECK_OP_TOGGLE);
    // Carries the state of row 0 over to the folder. One checked file out of seven makes the
    // folder partial, not checked.
    EXPECT_EQ(0, list.ApplyCheckToTree(0));
    EXPECT_EQ((UINT)CItemsTreeWnd::CHECK_PARTIAL, pTree->GetItemCheckState(docs));

    CDataShellFolders& folders = theBackupManager.m_Folders;
    folders.m_nLocationType = CDataShellFolders::locationAlternate;
    folders.m_strAlternateFolder = (out + "\\alt").c_str();
    Run();
    ASSERT_FALSE(g_notes.empty());
    // A plain finish, unlike in the test above: the two records that would be refused are in Data
    // and are not checked here.
    EXPECT_EQ(kNotifyFinished, g_notes.back());
    CStringArray restored;
    theGlobals.FindFiles((out + "\\alt\\Data\\docs").c_str(), restored, "*", FALSE);
    ASSERT_EQ(1, restored.GetSize());
    EXPECT_STREQ(name.c_str(), restored[0]);
    // The lists go with the tree's items.
    pTree->DestroyWindow();
    pTree.reset();
    // The item handle now serves as a mere key; the lookup must return null instead of a list that
    // went with the tree.
    EXPECT_EQ(nullptr, theBackupManager.m_Folders.GetFileList(docs));
    // TearDown clears the folder data through the fixture's tree, so the manager must not be left
    // with the destroyed one.
    theBackupManager.m_Folders.SetShellTree(&tree);
}

TEST_F(FoldersRestore, CancelAtTheMissingDriveStartsNothing)
{
    Open(Fixture("run_folders"), false, false);
    // The original location on Q: is what brings up the question; FALSE from the prompt stands for
    // Cancel.
    theBackupManager.m_Folders.m_nLocationType = CDataShellFolders::locationOriginal;
    SetDestinationPrompt([](const CString&, const CString&, CString&) { return FALSE; });
    CWordArray none;
    // The question is asked inside this call, before a run exists, so cancelling shows as the
    // return value 7 where a started run gives 0.
    EXPECT_EQ(7, theBackupManager.R_StartRestore(sink, none));
    EXPECT_FALSE(theBackupManager.IsRunning());
    // Gives a stray notification the chance to arrive before the list is checked for being empty.
    qxtest::PumpMessages(0);
    EXPECT_TRUE(g_notes.empty());
}

// The second disc is in the drive; the question for the first one is
// answered after "inserting" it. The continuation is found by its name also
// when it is not the object after the first piece in the table.
TEST_F(FoldersRestore, SplitFileWholeAcrossDiscs)
{
    for (const std::string fixture : {"run_folders_cdsplit", "run_folders_cdsplit_misplaced"}) {
        SCOPED_TRACE(fixture);
        const std::string disc = out + "\\disc";
        CreateFolder((disc + "\\My Folders").c_str());
        for (const char* f : {"My Folders\\big.bin.001", "maindata.ini", "MyFiles.kdat", "index.kix", "indexq.kix",
                              "backup.qxd"})
            ASSERT_TRUE(CopyFileA(Fixture(fixture + "\\disc1\\" + f).c_str(), (disc + "\\" + f).c_str(), FALSE));
        // Plays the user changing discs: the missing first piece is copied into place before the
        // scripted answer is returned, so the retry finds it.
        struct Insert : qxtest::ScriptedPrompts
        {
            std::string from, to;
            int Prompt(const AFX_PROMPT& p) override
            {
                CopyFileA(from.c_str(), to.c_str(), FALSE);
                return qxtest::ScriptedPrompts::Prompt(p);
            }
        } prompts;
        prompts.from = Fixture(fixture + "\\disc0\\My Folders\\big.bin");
        prompts.to = disc + "\\My Folders\\big.bin";
        // One answer is enough, as the second piece is already on the disc; a question for it
        // would show in the count below.
        prompts.Answer(IDRETRY);
        Open(disc, true, false);
        theBackupManager.m_Folders.m_nLocationType = CDataShellFolders::locationAlternate;
        theBackupManager.m_Folders.m_strAlternateFolder = (out + "\\alt").c_str();
        Run();
        ASSERT_FALSE(g_notes.empty());
        EXPECT_EQ(kNotifyFinished, g_notes.back());
        const legacytest::ManifestEntry e = legacytest::Manifest(fixture).at(0);
        // The hash is that of the whole file, so it matches only if both pieces were joined in the
        // right order.
        EXPECT_EQ(e.sha256, legacytest::Sha256OfFile(out + "\\alt\\" + e.target));
        EXPECT_NE(std::string::npos, Report().find("Finished restoring your files successfully"));
        EXPECT_EQ(1u, prompts.Seen().size());
        // The first piece must be gone before the second fixture runs, otherwise there would be no
        // question to answer, and an old big.bin could hide a failure.
        qxtest::RemoveTree(disc);
        qxtest::RemoveTree(out + "\\alt");
        g_notes.clear();
    }
}

// The other data types in one run: the desktop to an alternative folder, a
// font, the first address book over this computer's (the old one kept), the
// browser settings imported with their folders put in, the cookies.
TEST_F(FoldersRestore, DesktopFontsAddressBookAndBrowserSettings)
{
    qxtest::ScriptedPrompts prompts;
    Open(Fixture("run_data"), false, true);
    CItemsTreeWnd desk;
    ASSERT_TRUE(desk.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, 5001));
    ASSERT_EQ(0, theBackupManager.Desktop_FillRestoreView(&desk));
    theBackupManager.Desktop_SetRestoreLocation(1, (out + "\\desk").c_str());
    theBackupManager.m_Fonts.m_strFontsFolder = (out + "\\fonts").c_str();
    ASSERT_EQ(0, theBackupManager.Fonts_FillRestoreView());
    EXPECT_EQ(1u, theBackupManager.m_Fonts.m_RowChecked.size());
    const std::string book = out + "\\wab\\me.wab";
    CreateFolder((out + "\\wab").c_str());
    // Stands for the address book already in use, so that the test can tell it from the restored
    // one.
    qxtest::WriteFileBytes(book, "current book");
    theBackupManager.m_WAB.m_strWabFile = book.c_str();
    theBackupManager.m_WAB.m_strWabFileName = "me.wab";
    // Asks for the old book to be kept: me.wab is replaced and its former content turns up as
    // me(1).wab.
    theBackupManager.m_bCopyAddressBook = TRUE;
    EXPECT_EQ(1, theBackupManager.WAB_FillRestoreData());
    EXPECT_STREQ("old.wab", theBackupManager.WAB_GetBackedUpFileName());
    theBackupManager.m_IE.m_strCookiesFolder = (out + "\\cookies").c_str();
    ASSERT_EQ(0, theBackupManager.IE_FillRestoreView());
    ASSERT_EQ(2u, theBackupManager.m_IE.m_Rows.size());  // no row for the history

    Run({30, 24, 15, 52});
    // The manager is shared by all tests, so the flag is put back at once, before a failed check
    // can end this test.
    theBackupManager.m_bCopyAddressBook = FALSE;
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(kNotifyFinished, g_notes.back());
    // Targets are relative to the scratch folder, so the folder names chosen above (desk, fonts,
    // wab, cookies) must agree with the manifest.
    for (const legacytest::ManifestEntry& e : legacytest::Manifest("run_data"))
        EXPECT_EQ(e.sha256, legacytest::Sha256OfFile(out + "\\" + e.target)) << e.member;
    EXPECT_EQ("current book", qxtest::ReadFileBytes(out + "\\wab\\me(1).wab"));
    // ReadFileBytes gives this text for a file that does not exist. The second address book and
    // the history must not be restored.
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(out + "\\wab\\second.wab"));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(out + "\\cookies\\history.dat"));
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    HKEY key = NULL;
    char value[MAX_PATH] = {};
    // One byte less than the buffer: registry strings need not end in a zero, and the last byte,
    // zeroed above, then ends the text.
    DWORD size = sizeof(value) - 1;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\QxLegacyIE", 0, KEY_READ, &key));
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Path", NULL, NULL, reinterpret_cast<BYTE*>(value), &size));
    RegCloseKey(key);
    // Deleted before the value is compared, so the key goes even when the comparison fails and
    // cannot pass for the result of a later run.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QxLegacyIE");
    // The imported value must hold this computer's Windows folder, whose spelling may differ in
    // case.
    EXPECT_STRCASEEQ((std::string(windows) + "\\x").c_str(), value);
    const std::string report = Report();
    for (const char* line : {"Restoring Desktop Files", "Restoring Windows Fonts", "Restoring Windows Address Book",
                             "Restoring Internet Explorer Settings", "Rename file"})
        EXPECT_NE(std::string::npos, report.find(line)) << line;
    desk.DestroyWindow();
}

// The restore tree of the stored items, and a run from its checked items.
TEST_F(FoldersRestore, RestoreTreeAndRunFromItsChecks)
{
    qxtest::ScriptedPrompts prompts;
    Open(Fixture("run_data"), false, true);
    // Drops the items loaded so far, so the view below is built from what R_LoadTreeFile reads.
    theBackupManager.ClearAll();
    theBackupManager.R_LoadTreeFile();
    CItemsTreeWnd items;
    ASSERT_TRUE(items.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, 5002));
    theBackupManager.m_strRootCaption = "Backup";
    ASSERT_EQ(0, theBackupManager.R_FillDataView(&items));
    HTREEITEM root = items.GetRootItem();
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("Backup", items.GetItemText(root));
    std::vector<std::string> captions;
    for (HTREEITEM c = items.GetChildItem(root); c != NULL; c = items.GetNextSiblingItem(c))
        captions.push_back(items.GetItemText(c).GetString());
    // My Folders and My Programs do not depend on a stored item: they are also present at the end
    // of this test, where no record asks for them.
    EXPECT_EQ((std::vector<std::string>{"Windows Desktop", "Windows Fonts", "Windows Address Book (WAB)",
                                        "Internet Explorer Settings", "My Folders", "My Programs"}),
              captions);

    // Check the desktop and the fonts only.
    HTREEITEM desktop = items.GetChildItem(root);
    // Relies on the order just checked: the desktop comes first and the fonts follow.
    HTREEITEM fonts = items.GetNextSiblingItem(desktop);
    items.CheckItem(desktop, CItemsTreeWnd::CT_CHECK);
    items.CheckItem(fonts, CItemsTreeWnd::CT_CHECK);
    CItemsTreeWnd desk;
    ASSERT_TRUE(desk.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, 5003));
    ASSERT_EQ(0, theBackupManager.Desktop_FillRestoreView(&desk));
    theBackupManager.Desktop_SetRestoreLocation(1, (out + "\\desk").c_str());
    theBackupManager.m_Fonts.m_strFontsFolder = (out + "\\fonts").c_str();
    ASSERT_EQ(0, theBackupManager.Fonts_FillRestoreView());
    // This overload takes the data types from the checked items of the tree instead of a list of
    // numbers, so two checked items give a run of two. Run uses the other overload, hence the
    // separate wait loop below.
    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink, &items));
    EXPECT_EQ(2, theBackupManager.GetRunItemCount());
    const DWORD deadline = GetTickCount() + 60000;
    while (theBackupManager.IsRunning() && GetTickCount() < deadline)
        qxtest::PumpMessages(20);
    // Also catches a run that was still going when the 60 seconds were over.
    ASSERT_FALSE(theBackupManager.IsRunning());
    qxtest::PumpMessages(0);
    EXPECT_EQ(kNotifyFinished, g_notes.back());
    EXPECT_NE("<missing>", qxtest::ReadFileBytes(out + "\\fonts\\qxtest.ttf"));
    EXPECT_NE("<missing>", qxtest::ReadFileBytes(out + "\\desk\\notes\\x.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((out + "\\cookies").c_str()));

    // Two identities under one group; an unknown type gives no item.
    theBackupManager.ClearAll();
    // Both records of type 2 must share one group item, while type 99 must leave no trace in the
    // tree.
    for (const auto& s : std::vector<std::pair<const char*, DWORD>>{{"Main Identity", 2}, {"Kim", 2}, {"Other", 99}}) {
        CBackupTreeItem* p = new CBackupTreeItem;
        p->m_strText = s.first;
        p->m_nType = s.second;
        theBackupManager.m_StoredItems.Add(p);
    }
    ASSERT_EQ(0, theBackupManager.R_FillDataView(&items));
    // The fill has replaced the items, so the handles taken before it are stale and the root is
    // read again.
    root = items.GetRootItem();
    HTREEITEM group = items.GetChildItem(root);
    ASSERT_NE(nullptr, group);
    EXPECT_STREQ("Outlook Express Data", items.GetItemText(group));
    HTREEITEM first = items.GetChildItem(group);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Main Identity", items.GetItemText(first));
    EXPECT_STREQ("Kim", items.GetItemText(items.GetNextSiblingItem(first)));
    EXPECT_EQ(6u, items.GetCount());  // root, group, two identities, My Folders, My Programs
    // Empties the shared manager so that the made-up records do not reach another test.
    theBackupManager.ClearAll();
    desk.DestroyWindow();
    items.DestroyWindow();
}
