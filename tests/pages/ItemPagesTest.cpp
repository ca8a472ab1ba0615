/*
 * Drives the item pages on real windows and checks their layout, links, relabelling and published
 * totals. Each test builds its own FrameFixture, adds pages to its host in index order, activates
 * one with SetPage and then sends the messages that a user's action would cause. Results are read
 * back from the child windows, from the list kept by RecordedActions, or from theBackupManager.
 * theGlobals and theBackupManager outlive a single test, so the tests that depend on their values
 * set or clear them first.
 */
#include <gtest/gtest.h>

#include <string>

#include "CBackupManager.h"
#include "CCaptionPanel.h"
#include "CGlobals.h"
#include "CKPage_ItemIntro.h"
#include "CKPage_ItemNotAvailable.h"
#include "COutsideActions.h"
#include "FrameFixture.h"

namespace {

// Takes the place of the outside actions for as long as it lives and notes each call as
// "help|path" or "browse|url", so a click opens no browser and no help window. Both kinds share
// one list, which lets a test check their order.
class RecordedActions : public COutsideActions
{
public:
    // SetOutsideActions returns the handler it replaces. The destructor puts that one back, so
    // nested recorders have to end in reverse order.
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void DisplayHelpTopic(HWND, LPCSTR path) override { calls.push_back(std::string("help|") + path); }
    void NavigateBrowser(LPCSTR url) override { calls.push_back(std::string("browse|") + url); }
    std::vector<std::string> calls;

private:
    // Not owned, only put back.
    COutsideActions* m_pPrevious;
};

// The size test has to come first: for a tail longer than s the unsigned subtraction would wrap
// and compare would throw.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Sends the parent the notification that a real click causes. SendMessage is synchronous, so the
// page's handler has finished when this returns. The control must exist, as its handle is read
// straight from GetDlgItem.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

CString Text(CWnd* pWnd)
{
    CString s;
    pWnd->GetWindowText(s);
    return s;
}

}  // namespace

// Half of the added width goes to the left of the controls: from 500 to 600 they move (600 - 500)
// / 2 = 50 pixels to the right, while top and size stay.
TEST(ItemIntro, WideningByAHundredPixelsMovesLinksAndTextsFifty)
{
    FrameFixture f(500, 400);
    auto* pIntro = f.Add(IDD_ITEM_INTRO, new CKPage_ItemIntro, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "item_intro_page");
    const UINT kMoved[] = {IDC_ITEM_TEXT, IDC_ITEM_LINKS_TEXT, IDC_ITEM_BACKUP_TUTORIAL, IDC_ITEM_RESTORE_TUTORIAL,
                           IDC_ITEM_HELP};
    // Taken before the resize and in the order of kMoved, so the loop below can pair both by
    // index.
    std::vector<CRect> before;
    for (UINT nID : kMoved)
        before.push_back(ChildRect(pIntro->GetDlgItem(nID)->m_hWnd));
    f.host.MoveWindow(0, 0, 600, 400);
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(kMoved[i]);
        CRect now = ChildRect(pIntro->GetDlgItem(kMoved[i])->m_hWnd);
        EXPECT_EQ(before[i].left + 50, now.left);
        EXPECT_EQ(before[i].top, now.top);
        EXPECT_EQ(before[i].Size(), now.Size());
    }
    CRect rc;
    pIntro->GetClientRect(&rc);
    EXPECT_EQ(CRect(-2, 0, rc.right, 21), CRect(pIntro->GetCaptionPanel().m_rcOuter));
    EXPECT_STREQ("Tutorials", pIntro->GetCaptionPanel().GetTitle());
}

TEST(ItemIntro, LinksOpenTheTutorialsOfTheProgramFolderAndTheHelpTopic)
{
    // The program folder is where the test program runs, as the build installs it.
    CString saved = theGlobals.m_Registry.m_strProgramFolder;
    // The path is cut at its last backslash, which leaves the folder without a trailing one.
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, exe, MAX_PATH);
    *strrchr(exe, '\\') = 0;
    theGlobals.m_Registry.m_strProgramFolder = exe;
    // Has to be installed before the clicks, since it sees only the calls made while it lives.
    RecordedActions actions;
    FrameFixture f;
    auto* pIntro = f.Add(IDD_ITEM_INTRO, new CKPage_ItemIntro, KPAGE_HIDEBAR);
    f.Add(IDD_FRAME_ITEM, new FrameItemPage, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    Click(pIntro, IDC_ITEM_BACKUP_TUTORIAL);
    Click(pIntro, IDC_ITEM_RESTORE_TUTORIAL);
    Click(pIntro, IDC_ITEM_HELP);
    ASSERT_EQ(3u, actions.calls.size());
    // The address handed to the browser is the plain file path, so the same string also serves to
    // ask whether the tutorial exists on disk.
    std::string backup = std::string(theGlobals.GetProgramFilePath("Tutorials\\t_QXR_backup.html"));
    EXPECT_EQ("browse|" + backup, actions.calls[0]);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(backup.c_str())) << "installed with the program";
    EXPECT_TRUE(EndsWith(actions.calls[1], "\\Tutorials\\t_QXR_restore.html")) << actions.calls[1];
    EXPECT_TRUE(EndsWith(actions.calls[2], "::/help/Backup/what%20to%20backup/data.htm")) << actions.calls[2];

    EXPECT_TRUE(f.host.SetPage(1)) << "the introduction page is always left";
    EXPECT_TRUE(pIntro->OnKillActive(0, 2069));
    theGlobals.m_Registry.m_strProgramFolder = saved;
}

TEST(ItemNotAvailable, RelabelledForEachMissingProgram)
{
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_NOT_AVAILABLE, new CKPage_ItemNotAvailable, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CWnd* pText = pPage->GetDlgItem(IDC_ITEM_TEXT);
    // The icon control is looked up by the id -1 and kept as a raw handle, which STM_GETICON needs
    // below.
    HWND hIcon = ::GetDlgItem(pPage->m_hWnd, -1);
    EXPECT_STREQ("Not available ", pPage->GetCaptionPanel().GetTitle());

    struct Case
    {
        UINT name, icon;
        const char* text;
    };
    const Case kCases[] = {
        {IDS_PROGRAM_EUDORA, IDI_MISSING_EUDORA, "QXR cannot locate Eudora"},
        {IDS_PROGRAM_MSN, IDI_MISSING_MSN, "QXR cannot locate MSN"},
        {IDS_PROGRAM_OE, IDI_MISSING_OE, "QXR cannot locate Outlook Express"},
        {IDS_PROGRAM_OUTLOOK, IDI_MISSING_OUTLOOK, "QXR cannot locate Microsoft Office Outlook"},
    };
    // NULL lets the first round pass with any icon; from then on each icon must differ from the
    // one shown before it.
    HICON hPrevious = NULL;
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.text);
        pPage->SetItemName(k.name);
        pPage->SetItemIcon(k.icon);
        EXPECT_STREQ(k.text, Text(pText));
        EXPECT_EQ(k.name, pPage->GetItemName());
        HICON hNow = (HICON)::SendMessageA(hIcon, STM_GETICON, 0, 0);
        EXPECT_NE(nullptr, hNow);
        EXPECT_NE(hPrevious, hNow);
        hPrevious = hNow;
        if (k.name == IDS_PROGRAM_MSN)
            qxtest::SaveWindowShot(f.wnd.m_hWnd, "item_not_available_msn");
    }

    // Wider: both stay centred at their distance from the top.
    CRect text = ChildRect(pText->m_hWnd), icon = ChildRect(hIcon);
    f.host.MoveWindow(0, 0, 600, 400);
    CRect text2 = ChildRect(pText->m_hWnd), icon2 = ChildRect(hIcon);
    EXPECT_EQ(text.left + 50, text2.left);
    EXPECT_EQ(icon.left + 50, icon2.left);
    EXPECT_EQ(text.top, text2.top);
    EXPECT_EQ(icon.Size(), icon2.Size());
}

// Odd rounds show Eudora and even ones MSN. The count is first taken after round 2, when both have
// been loaded once, and again after round 20, which ends on MSN too. One icon left behind per
// round would make a difference of 18.
TEST(ItemNotAvailable, RelabellingLeaksNoIcon)
{
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_NOT_AVAILABLE, new CKPage_ItemNotAvailable, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    qxtest::GuiCounts second = {};
    for (int round = 1; round <= 20; ++round) {
        pPage->SetItemName(round % 2 ? IDS_PROGRAM_EUDORA : IDS_PROGRAM_MSN);
        pPage->SetItemIcon(round % 2 ? IDI_MISSING_EUDORA : IDI_MISSING_MSN);
        qxtest::PumpMessages();
        if (round == 2)
            second = qxtest::CountGuiObjects();
    }
    EXPECT_EQ(second, qxtest::CountGuiObjects());
}

// The family's first activation, checks and totals, on a fixture tree page
// of category 3.
TEST(ItemPage, FirstActivationFillsOnceAndPublishesTheTotals)
{
    FrameFixture f;
    // Sizes of an earlier test must go, or the 0 expected after the first activation would prove
    // nothing.
    theBackupManager.ClearItemSizes();
    auto* pIntro = f.Add(IDD_ITEM_INTRO, new CKPage_ItemIntro, KPAGE_HIDEBAR);
    auto* pItem = f.Add(IDD_FRAME_ITEM, new FrameItemPage, KPAGE_HIDEBAR);
    (void)pIntro;
    ASSERT_TRUE(f.host.SetPage(1));
    ASSERT_NE(nullptr, pItem->GetTree());
    EXPECT_EQ(1, pItem->m_nFills);
    EXPECT_EQ(1, pItem->m_nTotals);
    EXPECT_EQ(0u, theBackupManager.GetItemSize(3, ""));

    // The user ticks the folder: its files follow and the totals count them.
    CItemsTreeWnd& tree = *pItem->GetTree();
    tree.SelectItem(pItem->m_hParent);
    tree.CheckItem(pItem->m_hParent, CItemsTreeWnd::CT_CHECK);
    // CheckItem alone does not recount, the notification does. The activation, this message and
    // the one after "Clear All" make the three totals checked further down.
    NMHDR nm = {tree.m_hWnd, IDC_ITEM_TREE, ITN_CHECKCHANGED};
    pItem->SendMessage(WM_NOTIFY, IDC_ITEM_TREE, (LPARAM)&nm);
    EXPECT_EQ(200u, theBackupManager.GetItemSize(3, ""));
    EXPECT_EQ(2, theBackupManager.GetItemCount(3, ""));

    // "Clear All" leaves the totals until the next check notification.
    Click(pItem, IDC_ITEM_CLEAR_ALL);
    EXPECT_EQ(0u, tree.GetItemCheckState(pItem->m_hParent) == CItemsTreeWnd::CHECK_CHECKED);
    EXPECT_EQ(200u, theBackupManager.GetItemSize(3, ""));
    // This second notification code must lead to a recount just as ITN_CHECKCHANGED does.
    NMHDR right = {tree.m_hWnd, IDC_ITEM_TREE, ITN_RCHECKCHANGED};
    pItem->SendMessage(WM_NOTIFY, IDC_ITEM_TREE, (LPARAM)&right);
    EXPECT_EQ(0u, theBackupManager.GetItemSize(3, ""));

    // A later activation neither refills nor recounts.
    ASSERT_TRUE(f.host.SetPage(0));
    ASSERT_TRUE(f.host.SetPage(1));
    EXPECT_EQ(1, pItem->m_nFills);
    EXPECT_EQ(3, pItem->m_nTotals);

    // Enlarging grows the tree in both directions.
    CRect before = ChildRect(tree.m_hWnd);
    f.host.MoveWindow(0, 0, 600, 450);
    CRect after = ChildRect(tree.m_hWnd);
    EXPECT_EQ(before.TopLeft(), after.TopLeft());
    EXPECT_EQ(before.Width() + 100, after.Width());
    EXPECT_EQ(before.Height() + 50, after.Height());
}

TEST(ItemPage, WithoutItsSelectionControlThePageSkipsFillAndTotals)
{
    FrameFixture f;
    theBackupManager.ClearItemSizes();
    // A marker value: if it is still there at the end, the page has published nothing for category
    // 3.
    theBackupManager.SetItemSize(777, 3, "");
    auto* pItem = new FrameItemPage;
    // Set before the page is added, so that it is in force whenever the tree would be created.
    pItem->m_bTreeFails = TRUE;
    f.Add(IDD_FRAME_ITEM, pItem, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_EQ(nullptr, pItem->GetTree());
    EXPECT_EQ(0, pItem->m_nFills);
    EXPECT_EQ(0, pItem->m_nTotals);
    Click(pItem, IDC_ITEM_SELECT_ALL);
    // Called directly as well, because it must cope with a missing tree whoever calls it.
    pItem->UpdateTotals();
    EXPECT_EQ(0, pItem->m_nTotals);
    EXPECT_EQ(777u, theBackupManager.GetItemSize(3, "")) << "nothing published";
    EXPECT_TRUE(pItem->IsWindowVisible()) << "the page stays up";
}
