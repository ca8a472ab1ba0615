#include <gtest/gtest.h>

#include <algorithm>

#include "CKPage_ItemIESettings.h"
#include "CKPage_ItemNotAvailable.h"
#include "CKPage_ItemWinSettings.h"
#include "CTreeItemData.h"
#include "DataPageParts.h"
#include "DataPagesFixture.h"
#include "DataViewItemPages.h"
#include "resource.h"

namespace {

// Item pages of two types stand in for those the handlers bring.
struct FixtureItemPages
{
    // Has to run before the page is first activated, because the pages of ticked items are made
    // from the table then. Both factories capture this, so they may stay in the table only as long
    // as the object lives; the destructor swaps the earlier entries back in.
    FixtureItemPages()
    {
        // The empty braces leave isAvailable unset, and the tests expect such an entry to get its
        // page all the same.
        DataViewItemPage desktop = {};
        desktop.templateId = IDD_FRAME_SUB_A;
        // The pointer is kept so that a test can read m_nInits later; the fixture does not delete
        // the page.
        desktop.create = [this]() { return pDesktop = new FrameSubPage(IDD_FRAME_SUB_A); };
        m_previousDesktop = SetDataViewItemPage(27, desktop);
        DataViewItemPage fonts = {};
        fonts.templateId = IDD_FRAME_SUB_B;
        fonts.create = [this]() {
            // Counts calls of the factory, so a page made a second time shows up as 2 even if the
            // first one was replaced.
            ++fontsMade;
            return new FrameSubPage(IDD_FRAME_SUB_B);
        };
        m_previousFonts = SetDataViewItemPage(25, fonts);
    }
    ~FixtureItemPages()
    {
        SetDataViewItemPage(27, m_previousDesktop);
        SetDataViewItemPage(25, m_previousFonts);
    }
    FrameSubPage* pDesktop = nullptr;
    int fontsMade = 0;

private:
    DataViewItemPage m_previousDesktop;
    DataViewItemPage m_previousFonts;
};

// Walks the whole tree in GetNextItemEx order and returns the first item whose data carries the
// type. Items without data are passed over, and NULL means that no item has the type.
HTREEITEM ItemOfType(CItemsTreeWnd& tree, int type)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const auto* pData = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pData != NULL && pData->type == type)
            return h;
    }
    return NULL;
}

int CountItems(CItemsTreeWnd& tree)
{
    int n = 0;
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h))
        ++n;
    return n;
}

// Sends what a button sends to its parent when clicked. The handler has run when this returns, but
// anything it posts still needs PumpMessages. The control must exist on the page.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

// The job summary panel as the pages reach it: which lines they refresh,
// and from which thread the call arrived.
class SummaryProbe : public CWnd, public CJobSummarySink
{
public:
    // The window is a popup without WS_VISIBLE, so it never shows; it exists to have a handle the
    // job can send to. The earlier handle is read before SetSummaryWnd replaces it.
    SummaryProbe()
    {
        CreateEx(0, "STATIC", "summary", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0);
        m_hPrevious = theBackupManager.m_ProjectDataManager.GetPageWnd(CProjectDataManager::PAGE_SUMMARY);
        theBackupManager.m_ProjectDataManager.SetSummaryWnd(m_hWnd);
    }
    ~SummaryProbe() override
    {
        // The job gets the earlier handle back before the window goes, so no update is sent to a
        // destroyed window.
        theBackupManager.m_ProjectDataManager.SetSummaryWnd(m_hPrevious);
        DestroyWindow();
    }
    int Update(int item, HWND) override
    {
        items.push_back(item);
        return 0;
    }
    int Count(int item) const { return (int)std::count(items.begin(), items.end(), item); }
    std::vector<int> items;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Windows runs a window's procedure on the thread that created it, so a report sent by the
        // size worker is added to items on the test's own thread and needs no lock. Direct calls
        // of Update land in the same list.
        if (message == CJobSummarySink::UpdateMessage())
            return Update((int)wParam, (HWND)lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    HWND m_hPrevious = NULL;
};

}  // namespace

// Plays a saved job being opened: ticks are set on one page object, written to file, and read back
// by a second page object. The first page shows that a tick set from code makes no item page; the
// second shows that ticks found while loading do.
TEST_F(DataPages, DataViewFirstActivationMakesThePagesOfTickedItemsUnseen)
{
    FixtureItemPages items;
    AddPages();
    // The job ticks Desktop, Fonts and the Registry, saved as a job is.
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    CItemsTreeWnd& first = DataView()->GetTree();
    for (int type : {27, 25, 43})
        first.CheckItem(ItemOfType(first, type), CItemsTreeWnd::CT_CHECK);
    // The selection is saved while the first tree is still alive, as RebuildPages destroys it and
    // the new page can take the ticks only from the file.
    ASSERT_EQ(0, theBackupManager.SaveSelections());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(JobFile("MainTree.xsel")));
    EXPECT_EQ(-1, DataView()->GetItemPageIndex(ItemOfType(first, 27))) << "nothing was ticked then";

    RebuildPages();
    EXPECT_EQ(nullptr, theBackupManager.m_pDataView) << "the engine forgot the destroyed tree";
    theBackupManager.ClearItemSizes();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    CKPage_DataView* pPage = DataView();
    CItemsTreeWnd& tree = pPage->GetTree();
    CKPropertiesPages& inner = pPage->GetItemHost();
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "data_view_page");
    EXPECT_TRUE(tree.IsItemChecked(ItemOfType(tree, 27)));
    EXPECT_EQ(pPage->GetIntroIndex(), inner.GetCurrentIndex()) << "the introduction stays in front";
    const int desktop = pPage->GetItemPageIndex(ItemOfType(tree, 27));
    const int fonts = pPage->GetItemPageIndex(ItemOfType(tree, 25));
    ASSERT_GE(desktop, 0);
    ASSERT_GE(fonts, 0);
    HWND hDesktop = inner.GetPageHandleWnd(desktop);
    ASSERT_NE(nullptr, hDesktop) << "made with its window";
    EXPECT_FALSE(::IsWindowVisible(hDesktop));
    EXPECT_EQ(1, items.pDesktop->m_nInits);
    EXPECT_EQ(-1, pPage->GetItemPageIndex(ItemOfType(tree, 43))) << "no page for the registry yet";
    // Types 27 and 25 count as categories 3 and 5, and both were ticked. Category 4 belongs to
    // type 14, which the job left unticked, so it shows that loading does not select everything.
    EXPECT_TRUE(theBackupManager.IsItemSelected(3, CString()));
    EXPECT_TRUE(theBackupManager.IsItemSelected(5, CString()));
    EXPECT_FALSE(theBackupManager.IsItemSelected(4, CString()));

    // Later activations neither refill the tree nor add pages.
    const int pages = inner.GetPageCount();
    const int treeItems = CountItems(tree);
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    EXPECT_EQ(pages, inner.GetPageCount());
    EXPECT_EQ(treeItems, CountItems(tree));
    EXPECT_EQ(1, items.fontsMade);

    // Selecting a ticked item brings its page forward, the same instance.
    tree.SelectItem(ItemOfType(tree, 27));
    EXPECT_EQ(desktop, inner.GetCurrentIndex());
    EXPECT_TRUE(::IsWindowVisible(hDesktop));
    EXPECT_EQ(1, items.pDesktop->m_nInits);
}

// Counts on the four programs being unavailable where the test runs. The shared page does not
// exist until the first such item is selected; after that only the name it shows changes.
TEST_F(DataPages, DataViewMissingProgramsShareTheNotAvailablePage)
{
    FixtureItemPages items;
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    CKPage_DataView* pPage = DataView();
    CItemsTreeWnd& tree = pPage->GetTree();
    CKPropertiesPages& inner = pPage->GetItemHost();
    EXPECT_EQ(-1, pPage->GetNotAvailableIndex());

    struct Case
    {
        int type;
        UINT name;
    };
    const Case kCases[] = {{64, IDS_PROGRAM_MSN}, {28, IDS_PROGRAM_EUDORA}, {2, IDS_PROGRAM_OUTLOOK},
                           {16, IDS_PROGRAM_OE}};
    int shared = -1;
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.type);
        tree.SelectItem(ItemOfType(tree, k.type));
        // Read only after the first selection, because the index is -1 until then. Later turns
        // compare against this value, so a second page would be noticed.
        if (shared < 0)
            shared = pPage->GetNotAvailableIndex();
        ASSERT_GE(shared, 0);
        EXPECT_EQ(shared, pPage->GetNotAvailableIndex()) << "one page for all";
        EXPECT_EQ(shared, inner.GetCurrentIndex());
        auto* pMissing = dynamic_cast<CKPage_ItemNotAvailable*>(inner.GetPage(shared));
        ASSERT_NE(nullptr, pMissing);
        EXPECT_EQ(k.name, pMissing->GetItemName());
        if (k.type == 64)
            qxtest::SaveWindowShot(m_wnd.m_hWnd, "data_view_msn_missing");
    }

    // A type whose page has not come yet shows nothing new.
    const int pages = inner.GetPageCount();
    tree.SelectItem(ItemOfType(tree, 43));
    EXPECT_EQ(shared, inner.GetCurrentIndex());
    EXPECT_EQ(pages, inner.GetPageCount());

    // The root shows the introduction made with the host, not a second one.
    tree.SelectItem(ItemOfType(tree, 0));
    EXPECT_EQ(pPage->GetIntroIndex(), inner.GetCurrentIndex());
    EXPECT_EQ(pages, inner.GetPageCount());

    // A program whose handler finds it gets its own page.
    DataViewItemPage msn = {};
    msn.templateId = IDD_FRAME_SUB_B;
    msn.create = []() { return new FrameSubPage(IDD_FRAME_SUB_B); };
    msn.isAvailable = []() { return TRUE; };
    DataViewItemPage previous = SetDataViewItemPage(64, msn);
    tree.SelectItem(ItemOfType(tree, 64));
    const int msnPage = pPage->GetItemPageIndex(ItemOfType(tree, 64));
    SetDataViewItemPage(64, previous);
    EXPECT_GE(msnPage, 0);
    EXPECT_NE(shared, msnPage);
    EXPECT_EQ(msnPage, inner.GetCurrentIndex());
}

TEST_F(DataPages, DataViewTicksAreReportedUnderTheirCategories)
{
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    CItemsTreeWnd& tree = DataView()->GetTree();
    // The header names the tree, its id and the code, but no item, so the page has to find out by
    // itself what changed. One header serves both the tick and the untick.
    NMHDR nm = {tree.m_hWnd, IDC_DATA_ITEM_TREE, ITN_CHECKCHANGED};
    struct Case
    {
        int type, category;
    };
    // Tree types and engine categories are separate numberings: a tick on type 14 is reported as
    // category 4, one on 27 as category 3.
    const Case kCases[] = {{14, 4}, {27, 3}, {25, 5}, {15, 9}, {44, 11}, {47, 12}, {85, 14}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.type);
        HTREEITEM hItem = ItemOfType(tree, k.type);
        ASSERT_NE(nullptr, hItem);
        tree.SelectItem(hItem);
        tree.CheckItem(hItem, CItemsTreeWnd::CT_CHECK);
        DataView()->SendMessage(WM_NOTIFY, IDC_DATA_ITEM_TREE, (LPARAM)&nm);
        EXPECT_TRUE(theBackupManager.IsItemSelected(k.category, CString()));
        // Unticking checks the way back and also leaves the category empty before the next pair is
        // tried.
        tree.CheckItem(hItem, CItemsTreeWnd::CT_UNCHECK);
        DataView()->SendMessage(WM_NOTIFY, IDC_DATA_ITEM_TREE, (LPARAM)&nm);
        EXPECT_FALSE(theBackupManager.IsItemSelected(k.category, CString()));
    }
}

TEST_F(DataPages, DataViewNavigationAndTheDataPageButtons)
{
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    EXPECT_EQ((UINT)2033, m_wnd.host.GetNextOverride());
    EXPECT_EQ((UINT)2174, m_wnd.host.GetPreviousOverride());
    EXPECT_EQ(CKPage_DataView::kPageId, (UINT)theBackupManager.m_nCurrentDataPage);
    ASSERT_FALSE(m_wnd.sideBar.empty());
    EXPECT_EQ(std::make_pair(1, (UINT)CKPage_DataView::kPageId), m_wnd.sideBar.back());
    // Leaving backwards is allowed although this test has ticked nothing.
    EXPECT_TRUE(DataView()->OnKillActive(1, 2174));

    // "My Folders" switches the main host's page.
    Click(DataView(), IDC_DATA_MY_FOLDERS);
    // Pumped before the check, so that a page change that is posted rather than done inside the
    // click has happened as well.
    qxtest::PumpMessages();
    EXPECT_EQ(CKPage_DataFolderView::kPageId, m_wnd.host.GetCurrentPageDlg());
    WaitForSizeCount();
    Click(MyFolders(), IDC_DATA_MY_PROFILE);
    qxtest::PumpMessages();
    EXPECT_EQ(CKPage_DataView::kPageId, m_wnd.host.GetCurrentPageDlg());

    // "My Programs" goes through its hook; without one it stays put.
    Click(DataView(), IDC_DATA_MY_PROGRAMS);
    qxtest::PumpMessages();
    EXPECT_EQ(CKPage_DataView::kPageId, m_wnd.host.GetCurrentPageDlg());
    std::vector<HWND> from;
    // The hook holds a reference to the local list, so it is taken out again right after the
    // click. The earlier hook, if there was one, comes back.
    MyProgramsPageHook previous = SetMyProgramsPageHook([&](CWnd* pFrom) { from.push_back(pFrom->m_hWnd); });
    Click(DataView(), IDC_DATA_MY_PROGRAMS);
    SetMyProgramsPageHook(previous);
    EXPECT_EQ(std::vector<HWND>{DataView()->m_hWnd}, from);
}

TEST_F(DataPages, DataViewWideningGivesTheTreeAQuarter)
{
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    CKPage_DataView* pPage = DataView();
    CRect tree, host;
    pPage->GetTree().GetWindowRect(&tree);
    pPage->GetItemHost().GetWindowRect(&host);
    // The host grows from 700 to 800 and keeps its height. Of the 100 new pixels the tree takes
    // 100 / 4 = 25 and the item host the other 75; the item host's left edge moves by the same 25,
    // so the gap between them stays as it was.
    m_wnd.host.MoveWindow(0, 0, kClientWidth + 100, kClientHeight);
    CRect tree2, host2;
    pPage->GetTree().GetWindowRect(&tree2);
    pPage->GetItemHost().GetWindowRect(&host2);
    EXPECT_EQ(tree.Width() + 25, tree2.Width());
    EXPECT_EQ(host.Width() + 75, host2.Width());
    EXPECT_EQ(tree2.right - tree.right, host2.left - host.left);
}

TEST_F(DataPages, SummaryLinesFollowTheDataPages)
{
    // Registered before the pages are added, otherwise the update sent by the first activation
    // would be missed.
    SummaryProbe summary;
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    EXPECT_EQ(1, summary.Count(5)) << "the whole summary after the first activation";
    CItemsTreeWnd& tree = DataView()->GetTree();
    HTREEITEM hDesktop = ItemOfType(tree, 27);
    tree.SelectItem(hDesktop);
    tree.CheckItem(hDesktop, CItemsTreeWnd::CT_CHECK);
    NMHDR nm = {tree.m_hWnd, IDC_DATA_ITEM_TREE, ITN_CHECKCHANGED};
    const int before = summary.Count(4);
    DataView()->SendMessage(WM_NOTIFY, IDC_DATA_ITEM_TREE, (LPARAM)&nm);
    EXPECT_EQ(before + 1, summary.Count(4));

    // The My Folders count reports from its worker through the panel's message.
    const std::string root = MakeTree();
    ASSERT_TRUE(Show(CKPage_DataFolderView::kPageId));
    WaitForSizeCount();
    // Emptied so that the checks below see only the folder tick and the return to the data view,
    // not the first activation's entry for 5.
    summary.items.clear();
    TickWithSpace(Reach(root));
    WaitForSizeCount();
    // The worker may report more than once during a count, so only a lower limit can be checked.
    EXPECT_GE(summary.Count(4), 1);
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    EXPECT_EQ(0, summary.Count(5)) << "later activations leave the summary alone";
}

TEST_F(DataPages, NextGoesToTheSettingsAndPreviousToTheMediaPage)
{
    AddPages();
    // Added behind the two data pages, so Show can still use positions 0 and 1. The order also
    // makes the test tell: Next from position 0 would reach the folder page at 1 if it followed
    // the order, and Previous has nothing before 0, yet the settings at 3 and the media page at 2
    // are expected.
    m_wnd.host.InsertPage(IDD_MEDIA_TYPE, new FrameSubPage(IDD_MEDIA_TYPE), KPAGE_SHOWBAR, FALSE);
    m_wnd.host.InsertPage(IDD_BACKUP_SETTINGS, new FrameSubPage(IDD_BACKUP_SETTINGS), KPAGE_SHOWBAR, FALSE);
    const std::string root = MakeTree();
    for (UINT page : {(UINT)CKPage_DataView::kPageId, (UINT)CKPage_DataFolderView::kPageId}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(Show(page));
        WaitForSizeCount();
        if (page == CKPage_DataFolderView::kPageId) {
            TickWithSpace(Reach(root));
            WaitForSizeCount();
        }
        m_wnd.host.GoNextPage();
        EXPECT_EQ((UINT)IDD_BACKUP_SETTINGS, m_wnd.host.GetCurrentPageDlg());
        // Next has moved the host away, so the page is brought back before Previous is tried from
        // it.
        ASSERT_TRUE(Show(page));
        m_wnd.host.GoPreviousPage();
        EXPECT_EQ((UINT)IDD_MEDIA_TYPE, m_wnd.host.GetCurrentPageDlg());
    }
}

// The browser and Windows settings items bring their own pages from the
// table; selecting an item shows its page, which publishes its estimate.
TEST_F(DataPages, DataViewMakesTheSettingsPagesFromItsTable)
{
    RegisterIESettingsPages();
    RegisterWinSettingsPages();
    CProjectData& job = theBackupManager.m_ProjectDataManager;
    // DataPages saves only the job's name and its imported flag, so the settings flags changed
    // here are kept by the test itself.
    const BOOL savedIE[] = {job.m_bIESettings, job.m_bIECookies};
    BOOL savedGroups[CKPage_ItemWinSettings::kGroups];
    std::copy(std::begin(job.m_bWinSettingsGroups), std::end(job.m_bWinSettingsGroups), savedGroups);
    job.m_bIESettings = TRUE;
    job.m_bIECookies = FALSE;
    for (BOOL& b : job.m_bWinSettingsGroups)
        b = FALSE;
    job.m_bWinSettingsGroups[0] = TRUE;  // advanced
    job.m_bWinSettingsGroups[2] = TRUE;  // console
    AddPages();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    // Cleared after the activation, so the totals read below can only come from selecting the
    // items. No tick is needed for them.
    theBackupManager.ClearItemSizes();
    CKPage_DataView* pPage = DataView();
    CItemsTreeWnd& tree = pPage->GetTree();
    CKPropertiesPages& inner = pPage->GetItemHost();

    tree.SelectItem(ItemOfType(tree, 44));
    EXPECT_NE(nullptr, dynamic_cast<CKPage_ItemIESettings*>(inner.GetPage(inner.GetCurrentIndex())));
    EXPECT_EQ(1089u, theBackupManager.GetItemSize(11, ""));
    EXPECT_EQ(1, theBackupManager.GetItemCount(11, ""));
    tree.SelectItem(ItemOfType(tree, 47));
    EXPECT_NE(nullptr, dynamic_cast<CKPage_ItemWinSettings*>(inner.GetPage(inner.GetCurrentIndex())));
    // Two groups are on, which gives a count of 2 and 1089 + 713 = 1802 bytes. For the browser
    // item above, cookies are off, so one setting with 1089 bytes remains.
    EXPECT_EQ(1089u + 713u, theBackupManager.GetItemSize(12, ""));
    EXPECT_EQ(2, theBackupManager.GetItemCount(12, ""));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "data_view_winsettings");

    job.m_bIESettings = savedIE[0];
    job.m_bIECookies = savedIE[1];
    std::copy(std::begin(savedGroups), std::end(savedGroups), std::begin(job.m_bWinSettingsGroups));
}
