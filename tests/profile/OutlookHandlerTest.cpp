// The Outlook handler's backup side against an Outlook written into the
// registry and the folders of the test: the Office version rule, the
// folder listing rule, what a profile's tree holds and what a backup of it
// takes, the estimate, an unticked profile and the hidden tree of a run
// without the page.
#include <afxwin.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDataOLManager.h"
#include "CDataOLProfile.h"
#include "CItemsTreeWnd.h"
#include "CObjectInfo.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "OutlookFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The engine's own manager, which outlives a test. What one test loads into it stays there until
// TearDown clears it.
CDataOLManager& Manager()
{
    return theBackupManager.m_DataOLManager;
}

// Returning a set makes comparisons independent of the order in which items were collected. Equal
// paths collapse into one, so the size of the set can also reveal duplicates.
std::set<std::string> ArchiveNames(CDataOLProfile& profile)
{
    std::set<std::string> names;
    for (INT_PTR i = 0; i < profile.m_arrItems.GetSize(); ++i)
        names.insert(profile.m_arrItems[i]->GetArchivePath().GetString());
    return names;
}

// Returns the first match in the tree's walk order at any depth, so the text searched for should
// occur once.
HTREEITEM FindText(CItemsTreeWnd& tree, const CString& text)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        if (tree.GetItemText(h) == text)
            return h;
    }
    return NULL;
}

// Direct children only, in the order shown. A vector is returned because the order is part of what
// the tests check.
std::vector<std::string> Children(CItemsTreeWnd& tree, HTREEITEM hParent)
{
    std::vector<std::string> names;
    for (HTREEITEM h = tree.GetChildItem(hParent); h != NULL; h = tree.GetNextSiblingItem(h))
        names.push_back(tree.GetItemText(h).GetString());
    return names;
}

}  // namespace

// Joins the Outlook installation written by OutlookMachine to the global engine, a fresh job and
// two trees. A test normally builds its installation, calls Initialize on the manager, and then
// fills a tree from what was found.
class OutlookHandlerTest : public HandlerTestFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the folders handed to the machine belong to it.
        HandlerTestFixture::SetUp();
        m_machine.reset(new olfix::OutlookMachine(AppData(), Folder() + "\\Local"));
        NewJob();
    }

    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        // The engine lets go of the tree before its window is destroyed. The registry keys come
        // back only after the manager and engine have been emptied, and the base goes last, as its
        // folders are in use until then.
        engine.m_pDataView = NULL;
        m_dataView.DestroyWindow();
        m_page.DestroyWindow();
        Manager().ClearAll();
        engine.ClearAll();
        m_machine.reset();
        HandlerTestFixture::TearDown();
    }

    void NewJob()
    {
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        job.CreateNewProject();
        job.m_csJobName = "Outlook job";
    }

    // Office 11.0 with profile Outlook (settings name Zada), two personal
    // folder files, the roaming settings of two profiles, signatures,
    // stationery and forms.
    void Office11()
    {
        olfix::OutlookMachine& m = *m_machine;
        // The older keys are there to be passed over: Initialize has to settle on 11, the only
        // version that gets Outlook keys below.
        for (const char* v : {"8.0", "9.0", "11.0"})
            m.AddOfficeVersion(v);
        m.AddOutlookKeys(11);
        m.AddProfile("Outlook", "Zada", 11);
        // The lengths of all these contents matter, since the estimate test adds them up byte by
        // byte. Changing one means changing the sum there.
        m_mail = m.AddFile("Local", "Mail.pst", qxtest::Noise(3000, 1));
        m_archive = m.AddFile("Local", "Archive.pst", qxtest::Noise(2000, 2));
        m.AddPst("Outlook", {"0a", m_mail.GetString(), "Mail", true}, 11);
        m.AddPst("Outlook", {"0b", m_archive.GetString(), "Archive", false}, 11);
        m.AddFile("Local", "extend.dat", "extensions");
        // This file and old.XBAK are decoys that the folder listing must leave out.
        m.AddFile("Local", "outlook.pst.001", "numbered copy");
        m.AddFile("Roaming", "Zada.srs", "zada settings");
        m.AddFile("Roaming", "Work.srs", "work settings");
        m.AddFile("Roaming", "outcmd.dat", "commands");
        m.AddFile("Roaming", "old.XBAK", "earlier copy");
        m.AddFile("Signatures", "Zada.txt", "-- Zada");
        m.AddFile("Stationery", "Leaf.htm", "<html></html>");
        m.AddFile("Forms", "frmcache.dat", "forms");
    }

    void MakeTree(CItemsTreeWnd& tree, UINT id)
    {
        // The order is the same wherever a tree is made: check boxes first, then the window, then
        // Intilize. A failed ASSERT here leaves only this helper; the calling test continues.
        tree.EnableCheckBoxs(TRUE);
        ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 300), CWnd::FromHandle(m_hHost), id));
        tree.Intilize();
    }

    // The main data tree with the profiles; those named ticked.
    void MainTree(const std::vector<std::string>& ticked)
    {
        CBackupManager& engine = theBackupManager;
        // The window is made once and reused, so a test may call this for several cases. The old
        // rows are deleted first, or the profiles would be listed twice. The manager must have
        // been initialized, since its profiles are what gets listed.
        if (m_dataView.m_hWnd == NULL)
            MakeTree(m_dataView, 5100);
        m_dataView.DeleteAllItems();
        engine.FillDataView(m_dataView.m_hWnd);
        for (const std::string& name : ticked) {
            HTREEITEM h = FindText(m_dataView, name.c_str());
            ASSERT_TRUE(h != NULL) << name;
            m_dataView.CheckItem(h, CItemsTreeWnd::CT_CHECK);
        }
    }

    CDataOLProfile* Profile(const char* name)
    {
        return Manager().FindProfile(name);
    }

    std::unique_ptr<olfix::OutlookMachine> m_machine;
    // m_dataView lists the profiles and decides which ones a run takes; m_page shows the content
    // of a single profile, as its settings page would.
    CItemsTreeWnd m_dataView;
    CItemsTreeWnd m_page;
    CString m_mail, m_archive;
};

TEST_F(OutlookHandlerTest, OfficeVersionDecidesTheKeysAndWhetherOutlookIsThere)
{
    struct Case
    {
        std::vector<const char*> subkeys;
        int keysVersion;  // 0: no Outlook keys
        int result;
        int version;
        const char* options;  // "" when it must be empty
        size_t pstFiles;
    };
    const Case cases[] = {
        {{"7.0"}, 0, 34, 7, "", 0},
        {{"8.0", "9.0", "11.0"}, 11, 0, 11, "Software\\Microsoft\\Office\\11.0\\Outlook\\Options", 2},
        {{"12.0"}, 0, 0, 12, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subkeys.back());
        // Two steps are needed. In reset(new ...) the new machine would be built before the old
        // one is destroyed, so it would save the previous case's keys, and the old destructor
        // would then bring the user's keys back beneath it.
        m_machine.reset();
        m_machine.reset(new olfix::OutlookMachine(AppData(), Folder() + "\\Local"));
        for (const char* v : c.subkeys)
            m_machine->AddOfficeVersion(v);
        if (c.keysVersion != 0)
            m_machine->AddOutlookKeys(c.keysVersion);
        m_machine->AddProfile("Outlook", "Zada", 11);
        const CString pst = m_machine->AddFile("Local", "Mail.pst", "pst");
        m_machine->AddPst("Outlook", {"0a", pst.GetString(), "Mail", true}, 11);
        // Both entries name the same file, and the expected 2 shows that entries are counted, not
        // distinct files.
        m_machine->AddPst("Outlook", {"0b", pst.GetString(), "Copy", false}, 11);

        // A separate manager shows the result of a first Initialize with no earlier state. The
        // global one is then initialized too, because Profile looks there.
        CDataOLManager manager;
        EXPECT_EQ(c.result, manager.Initialize());
        EXPECT_EQ(c.version, manager.m_nOfficeVersion);
        EXPECT_EQ(c.result == 0, manager.IsAvailable() != FALSE);
        EXPECT_STREQ(c.options, manager.m_strOptionsKey);
        EXPECT_EQ(c.result, Manager().Initialize());
        if (c.result == 0) {
            CDataOLProfile* pProfile = Profile("Outlook");
            ASSERT_TRUE(pProfile != NULL);
            EXPECT_TRUE(pProfile->ReadPSTPaths());
            EXPECT_EQ(c.pstFiles, static_cast<size_t>(pProfile->m_arrPSTFiles.GetSize()));
            EXPECT_STREQ("Zada", pProfile->m_strSettingsName);
        }
    }
}

// Each folder has its own list in the manager, compared here as a set of names. The listing is per
// machine, so it holds the settings files of both profiles; narrowing them to one profile happens
// later, when a backup is built.
TEST_F(OutlookHandlerTest, FoldersListPlainFilesButCopiesAndLocalPersonalFolders)
{
    Office11();
    ASSERT_EQ(0, Manager().Initialize());
    ASSERT_TRUE(Manager().FindPSTFiles());
    // CPtrArray holds untyped pointers, so each entry is cast back to COLFileEntry to get at its
    // name.
    auto names = [](const CPtrArray& entries) {
        std::set<std::string> out;
        for (INT_PTR i = 0; i < entries.GetSize(); ++i)
            out.insert(static_cast<COLFileEntry*>(entries[i])->m_strName.GetString());
        return out;
    };
    // Of the four files written to this folder, the two personal folders and the numbered copy are
    // left out.
    EXPECT_EQ((std::set<std::string>{"extend.dat"}), names(Manager().m_arrLocalFiles));
    // old.XBAK is skipped, while Work.srs stays although it belongs to another profile.
    EXPECT_EQ((std::set<std::string>{"Work.srs", "Zada.srs", "outcmd.dat"}), names(Manager().m_arrRoamingFiles));
    EXPECT_EQ((std::set<std::string>{"Zada.txt"}), names(Manager().m_arrSignatureFiles));
    EXPECT_EQ((std::set<std::string>{"Leaf.htm"}), names(Manager().m_arrStationeryFiles));
    EXPECT_EQ((std::set<std::string>{"frmcache.dat"}), names(Manager().m_arrFormsFiles));
}

// Fills a profile's page and checks it from the top down: roots, branches, the personal folder
// files, and then the size that follows from the ticks.
TEST_F(OutlookHandlerTest, TheProfileTreeShowsItsFilesAndEstimatesWhatIsTicked)
{
    Office11();
    ASSERT_EQ(0, Manager().Initialize());
    MakeTree(m_page, 5101);
    CDataOLProfile* pProfile = Profile("Outlook");
    ASSERT_TRUE(pProfile != NULL);
    ASSERT_TRUE(pProfile->FillBackupData(m_page.m_hWnd));

    std::vector<std::string> top;
    // Steps through siblings only, so nothing below the two roots is collected.
    for (HTREEITEM h = m_page.GetRootItem(); h != NULL; h = m_page.GetNextSiblingItem(h))
        top.push_back(m_page.GetItemText(h).GetString());
    EXPECT_EQ((std::vector<std::string>{"Outlook Data (2002/2003)", "Outlook Settings"}), top);
    EXPECT_EQ((std::vector<std::string>{"PST Files", "Personal Files and Data Folder",
                                        "Settings and control information", "Outlook Signatures",
                                        "Outlook Stationery", "Outlook Custom Forms"}),
              Children(m_page, m_page.GetRootItem()));
    // The files appear in the order of their account entries, "0a" before "0b", not
    // alphabetically.
    EXPECT_EQ((std::vector<std::string>{"Mail.pst", "Archive.pst"}), Children(m_page, FindText(m_page, "PST Files")));

    // Everything ticked: the files' bytes and 1067 for each of the three exports.
    int count = 0;
    const ULONGLONG all = pProfile->GetSelectedSize(&count);
    // In order: the two personal folders, extend.dat, the two .srs files, outcmd.dat, the
    // signature, the stationery and the forms file, 5069 bytes in all. With 3 * 1067 = 3201 for
    // the exports the estimate is 8270. Both .srs files count, since both are ticked in the tree.
    const ULONGLONG files = 3000 + 2000 + 10 + 13 + 13 + 8 + 7 + 13 + 5;
    EXPECT_EQ(files + 3 * 1067, all);
    EXPECT_EQ(20, count);  // two roots, eight branches, ten items below them

    struct Untick
    {
        const char* item;
        ULONGLONG less;
        // The least number by which the count must fall. A branch with one file loses two, itself
        // and the file.
        int fewer;
    };
    // Expected sizes after each step are 5270, 7203 and 8260, each measured from the full 8270.
    const Untick unticks[] = {
        {"Mail.pst", 3000, 1},
        {"Outlook Options", 1067, 1},
        {"Personal Files and Data Folder", 10, 2},
    };
    for (const Untick& u : unticks) {
        SCOPED_TRACE(u.item);
        HTREEITEM h = FindText(m_page, u.item);
        ASSERT_TRUE(h != NULL);
        m_page.CheckItem(h, CItemsTreeWnd::CT_UNCHECK);
        // The tick is set on the item and then carried to its children. For a branch this matters,
        // because the 10 bytes belong to the file below it.
        m_page.CheckItemChildern(h);
        int n = 0;
        EXPECT_EQ(all - u.less, pProfile->GetSelectedSize(&n));
        // An upper bound, not an exact count: for the branch n may be at most 20 - 2 = 18, and a
        // further drop is accepted.
        EXPECT_LE(n, count - u.fewer);
        // Ticked again so that the next row starts from the same full selection.
        m_page.CheckItem(h, CItemsTreeWnd::CT_CHECK);
        m_page.CheckItemChildern(h);
    }
}

// Builds a profile's items and compares their complete set of archive paths, so an extra item
// fails as surely as a missing one. A profile named Zada takes Zada.srs and leaves Work.srs, while
// outcmd.dat is taken in both cases.
TEST_F(OutlookHandlerTest, BackupTakesTheTickedItemsWithTheProfilesOwnSettingsFile)
{
    struct Case
    {
        const char* settingsName;
        std::set<std::string> roaming;
    };
    const Case cases[] = {
        {"Zada", {"Zada.srs", "outcmd.dat"}},
        {"", {"Work.srs", "Zada.srs", "outcmd.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settingsName);
        m_machine.reset();
        m_machine.reset(new olfix::OutlookMachine(AppData(), Folder() + "\\Local"));
        Office11();
        // Replaces the settings name that Office11 wrote for this profile. It must come before
        // Initialize, which loads the profiles.
        m_machine->AddProfile("Outlook", c.settingsName, 11);
        ASSERT_EQ(0, Manager().Initialize());
        // The profile needs its tick in the main tree, or BuildSelectedItems would return 6 and
        // collect nothing.
        MainTree({"Outlook"});
        CDataOLProfile* pProfile = Profile("Outlook");
        ASSERT_TRUE(pProfile != NULL);
        ASSERT_EQ(0, pProfile->BuildSelectedItems());

        // An archive path is made of a folder for the kind of data, the profile's name and the
        // file's name, which keeps files of the same name from different profiles apart.
        std::set<std::string> expected = {
            "OLPST\\Outlook\\Mail.pst", "OLPST\\Outlook\\Archive.pst", "OLPersonal\\Outlook\\extend.dat",
            "OLSig\\Outlook\\Zada.txt", "OLStationery\\Outlook\\Leaf.htm", "OLForms\\Outlook\\frmcache.dat",
            "OLAccounts\\Outlook\\OLAccountsP.reg", "OLAccounts\\Outlook\\OLAccounts.reg",
            "OLOptions\\Outlook\\OLOptions.reg", "OLCate\\Outlook\\OLCate.reg"};
        for (const std::string& r : c.roaming)
            expected.insert("OLFileSettings\\Outlook\\" + r);
        EXPECT_EQ(expected, ArchiveNames(*pProfile));
        // The default store carries its mark; the list is named in the item tree.
        for (INT_PTR i = 0; i < pProfile->m_arrItems.GetSize(); ++i) {
            const CObjectInfo* pItem = pProfile->m_arrItems[i];
            // Type 4 marks a personal folder file. Its extra text is the display name, with
            // "|Deafult" added for the default store; the comparison is exact, so that spelling is
            // part of the stored format.
            if (pItem->m_nItemType == 4) {
                EXPECT_STREQ(FileNamePart(pItem->m_strSourcePath) == "Mail.pst" ? "Mail|Deafult" : "Archive",
                             pItem->m_strExtra);
            }
        }
        ASSERT_EQ(1, theBackupManager.m_arrBackupTreeItems.GetSize());
        const CBackupTreeItem* pRecord = static_cast<CBackupTreeItem*>(theBackupManager.m_arrBackupTreeItems[0]);
        EXPECT_STREQ("ol.Outlook.xdat", pRecord->m_strDataFileName);
        EXPECT_EQ(3u, pRecord->m_nType);
        // The records pile up in the global engine. Without this the second case would find two
        // where exactly one is expected.
        theBackupManager.m_arrBackupTreeItems.RemoveAll();
        theBackupManager.m_DataMainFiles.ClearAll();
    }
}

// Covers two ways a selection reaches the run: the tick in the main tree, which decides whether a
// profile takes part, and the saved ticks of its page, which decide what is taken when no page is
// open.
TEST_F(OutlookHandlerTest, UntickedProfileGivesSixAndTheHiddenTreeFollowsTheSavedSelection)
{
    Office11();
    m_machine->AddProfile("Second", "Second", 11);
    ASSERT_EQ(0, Manager().Initialize());
    MainTree({"Outlook"});
    CDataOLProfile* pSecond = Profile("Second");
    ASSERT_TRUE(pSecond != NULL);
    EXPECT_EQ(6, pSecond->BuildSelectedItems());
    EXPECT_EQ(0, pSecond->GetItemCount());

    // The page unticks the options and the PST files; the run without the
    // page reads that back.
    CDataOLProfile* pProfile = Profile("Outlook");
    MakeTree(m_page, 5102);
    ASSERT_TRUE(pProfile->FillBackupData(m_page.m_hWnd));
    // One single item and one whole branch, so that both kinds of tick must survive saving and
    // reading back.
    for (const char* item : {"Outlook Options", "PST Files"}) {
        HTREEITEM h = FindText(m_page, item);
        m_page.CheckItem(h, CItemsTreeWnd::CT_UNCHECK);
        m_page.CheckItemChildern(h);
    }
    // Has to run while the page still exists, since the ticks are taken from its tree and written
    // to a file of the job.
    pProfile->SaveCheckState();
    EXPECT_TRUE(Exists(theBackupManager.m_ProjectDataManager.GetJobFilePath("ol.Outlook.xdat", FALSE)));
    m_page.DestroyWindow();
    // Confirms that the profile no longer holds the page, so the run below cannot read the ticks
    // from it.
    ASSERT_TRUE(pProfile->GetTree() == NULL);

    // Goes through the manager, which visits both profiles. The result is 0 although Second, being
    // unticked, gave 6 on its own.
    ASSERT_EQ(0, Manager().BuildSelectedItems());
    const std::set<std::string> names = ArchiveNames(*pProfile);
    EXPECT_EQ(0u, names.count("OLOptions\\Outlook\\OLOptions.reg"));
    EXPECT_EQ(0u, names.count("OLPST\\Outlook\\Mail.pst"));
    // These two were left ticked; finding them shows that the saved state was applied item by item
    // rather than dropping everything.
    EXPECT_EQ(1u, names.count("OLCate\\Outlook\\OLCate.reg"));
    EXPECT_EQ(1u, names.count("OLFileSettings\\Outlook\\Zada.srs"));
    EXPECT_TRUE(pProfile->GetTree() == NULL);  // the hidden tree went with the run
    // Holds only if no two items share an archive path and Second added none.
    EXPECT_EQ(static_cast<int>(names.size()), Manager().GetItemCount());
}

// Uses the string layout throughout, so the machine, the profile and the personal folders are all
// written for version 10. One of the two entries names a file that is never created.
TEST_F(OutlookHandlerTest, OlderOfficeNamesFilesByStringsAndAMissingFileIsAnErrorLine)
{
    olfix::OutlookMachine& m = *m_machine;
    m.AddOfficeVersion("10.0");
    m.AddOutlookKeys(10);
    m.AddProfile("Outlook", "Zada", 10);
    const CString mail = m.AddFile("Local", "Mail.pst", "mail");
    m.AddPst("Outlook", {"0a", mail.GetString(), "Mail", true}, 10);
    m.AddPst("Outlook", {"0b", (Folder() + "\\gone.pst").GetString(), "Gone", false}, 10);
    ASSERT_EQ(0, Manager().Initialize());
    MainTree({"Outlook"});
    CDataOLProfile* pProfile = Profile("Outlook");
    theBackupManager.m_arrRunReport.RemoveAll();
    theBackupManager.m_bRunFailed = FALSE;
    // A missing file does not stop the profile: the result is still 0, and the failure shows in
    // the report and the run flag instead.
    ASSERT_EQ(0, pProfile->BuildSelectedItems());
    EXPECT_STREQ("Zada", pProfile->m_strSettingsName);
    // Both entries are read from the registry; whether the file exists matters only when items are
    // built.
    ASSERT_EQ(2, pProfile->m_arrPSTFiles.GetSize());
    bool found = false;
    for (INT_PTR i = 0; i < pProfile->m_arrItems.GetSize(); ++i) {
        if (pProfile->m_arrItems[i]->m_nItemType == 4) {
            // Every type 4 item must be the default store, so an item made for gone.pst would fail
            // here.
            EXPECT_STREQ("Mail|Deafult", pProfile->m_arrItems[i]->m_strExtra);
            found = true;
        }
    }
    EXPECT_TRUE(found);
    bool reported = false;
    // The file's name may stand anywhere in a report line; once found, the result stays true.
    for (INT_PTR i = 0; i < theBackupManager.m_arrRunReport.GetSize(); ++i)
        reported = reported || theBackupManager.m_arrRunReport[i].Find("gone.pst") >= 0;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(theBackupManager.m_bRunFailed);
    // The flag is global, and this failure was expected, so it is cleared to keep it from reaching
    // later tests.
    theBackupManager.m_bRunFailed = FALSE;
}
