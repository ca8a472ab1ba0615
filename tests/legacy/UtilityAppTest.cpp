// The restore utility's application: the start-up path, the page host's
// rules in the utility's form on real windows, the identity wizard's
// commands, the file-location tree, and that its windows are the project's classes.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "app/AppResource.h"
#include "app/CDlg_LocateFileBrowse.h"
#include "app/CDlg_RestoreIdentityWizard.h"
#include "app/CKPage_DataFolderViewRes.h"
#include "app/CKPage_DataRestoreBrowse.h"
#include "app/CKPage_DataViewRestore.h"
#include "app/CKPage_ItemEudoraRes.h"
#include "app/CKPage_ItemOutlookRes.h"
#include "app/CKPage_ItemResBase.h"
#include "app/CKPage_MyProgramsRes.h"
#include "app/CKPage_StartRestore.h"
#include "app/CRestoreUtilityApp.h"
#include "CBackupManager.h"
#include "CBackupTreeItem.h"
#include "CItemsTreeWnd.h"
#include "CProjectDataManager.h"
#include "LegacyTestSupport.h"
#include "TestSupport.h"
#include "TimerSteps.h"

using namespace extractor;

// Checks the restore program's start-up helpers, page host, two dialogs and item trees on real
// windows. The host tests share a fixture whose three pages write their calls to one log, and a
// test compares the log text with the order it expects. The modal dialogs are driven by timed
// steps, because DoModal does not return until a step makes the dialog close. The tree tests work
// on the global backup manager, read the images back from the nodes and clear the manager when
// they finish. Type relations are settled at compile time, so a page that loses its base class
// stops the build.
static_assert(std::is_base_of_v<CKPageDlg, CKPage_DataRestoreBrowse>);
static_assert(std::is_base_of_v<CKPageDlg, CKPage_DataViewRestore>);
static_assert(std::is_base_of_v<CKPageDlg, CKPage_DataFolderViewRes>);
static_assert(std::is_base_of_v<CKPageDlg, CKPage_MyProgramsRes>);
static_assert(std::is_base_of_v<CKPageDlg, CKPage_StartRestore>);
static_assert(std::is_base_of_v<CKPageDlg, CKPage_ItemResBase>);
static_assert(std::is_base_of_v<CKPage_ItemResBase, CKPage_ItemOutlookRes>);
static_assert(std::is_base_of_v<CKPage_ItemResBase, CKPage_ItemEudoraRes>);
static_assert(std::is_same_v<CKPropertiesPages, ::CKPropertiesPages>);
// The pages' caption panels are the utility's forms of the shell's panels.
static_assert(std::is_same_v<extractor::CGradientBandPanel, extractor::ui::CGradientBandPanel>);
static_assert(std::is_same_v<extractor::CGradientFillPanel, extractor::ui::CGradientFillPanel>);

TEST(UtilityStart, CommandLineTail)
{
    // MAX_PATH is 260, so this is 259 characters, the longest tail that still leaves room for a
    // terminator. One more character gives an empty result and not a shortened path, which could
    // name a different file.
    const std::string exactly(MAX_PATH - 1, 'x');
    struct Case
    {
        const char* name;
        std::string line;
        std::string want;
    };
    const Case cases[] = {
        {"no argument", "QXRExtractor.exe", ""},
        {"program quoted, path quoted", "\"C:\\Program Files\\QXRExtractor.exe\" \"C:\\a b\\job.qxr\"",
         "\"C:\\a b\\job.qxr\""},
        {"blanks without quotes, all of the tail", "QXRExtractor.exe   C:\\a b\\c d.qxr", "C:\\a b\\c d.qxr"},
        {"259 characters fit", "p.exe " + exactly, exactly},
        {"260 characters do not", "p.exe " + exactly + "y", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, CommandLineTail(c.line.c_str()).GetString());
    }
}

TEST(UtilityStart, UsableArchivePath)
{
    const std::string folder = qxtest::TestFolder();
    const std::string file = folder + "\\job one.qxr";
    qxtest::WriteFileBytes(file, "x");
    struct Case
    {
        const char* name;
        std::string path;
        std::string want;
    };
    // The path comes back without its quotes, and only when it names an existing file. A folder
    // exists too but is turned down, and a pair of quotes around nothing gives the same empty
    // string as a missing file.
    const Case cases[] = {
        {"quoted existing file", "\"" + file + "\"", file},
        {"plain existing file", file, file},
        {"missing file", folder + "\\gone.qxr", ""},
        {"a folder", folder, ""},
        {"only quotes", "\"\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, UsableArchivePath(c.path.c_str()).GetString());
    }
}

namespace {

// A page that records what the host asks of it.
class CRecordingPage : public CKPageDlg
{
public:
    CRecordingPage(UINT nTemplate, std::vector<std::string>& log, const char* name)
        : CKPageDlg(nTemplate), m_log(log), m_name(name)
    {
    }
    void OnSetActive() override { m_log.push_back(m_name + " set"); }
    // The return value decides whether the host may leave the page. The call is logged before the
    // answer is given, so a refused move still shows up as a kill.
    BOOL OnKillActive(int, UINT) override
    {
        m_log.push_back(m_name + " kill");
        return m_bLeave;
    }
    void OnCreatePage() override { m_log.push_back(m_name + " create"); }
    BOOL m_bLeave = TRUE;

private:
    // A reference to the fixture's log, so the calls of all three pages fall into one sequence and
    // their order can be compared. The page must not be called once that vector is gone.
    std::vector<std::string>& m_log;
    std::string m_name;
};

const UINT kPageA = IDD_X_ITEM_INTRO;
const UINT kPageB = IDD_X_PROGRAM_INFO;
const UINT kPageC = IDD_X_PROGRAM_DETAILS;

class UtilityHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 500, 400), NULL, 0));
        // These switches come before the first InsertPage because they shape what insertion and
        // later moves do. Without activation on insert, the pages are created but none is set.
        // Reactivation makes SetPage on the current page run kill and then set on it again. The
        // hidden first handle makes GetPageHandleWnd answer NULL for index 0.
        host.SetActivateOnInsert(FALSE);
        host.SetReactivateCurrent(TRUE);
        host.SetHideFirstHandle(TRUE);
        ASSERT_TRUE(host.Create(&parent, CRect(0, 0, 500, 400), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF));
        a = new CRecordingPage(kPageA, log, "a");
        b = new CRecordingPage(kPageB, log, "b");
        c = new CRecordingPage(kPageC, log, "c");
        host.InsertPage(kPageA, a, KPAGE_SHOWBAR, TRUE);
        host.InsertPage(kPageB, b, KPAGE_SHOWBAR, TRUE);
        host.InsertPage(kPageC, c, KPAGE_HIDEBAR, TRUE);
    }
    // Members are destroyed in reverse order, so the log goes before the host and the parent
    // window. Destroying the window here ends the child windows while the log still exists.
    void TearDown() override
    {
        if (parent.GetSafeHwnd() != NULL)
            parent.DestroyWindow();
    }
    // Joins the calls noted so far with commas and empties the log, so a second call in a row
    // gives an empty string. Tests also call it just to throw away earlier entries.
    std::string Log()
    {
        std::string text;
        for (const std::string& s : log)
            text += (text.empty() ? "" : ", ") + s;
        log.clear();
        return text;
    }
    CWnd parent;
    CKPropertiesPages host;
    std::vector<std::string> log;
    CRecordingPage* a = nullptr;
    CRecordingPage* b = nullptr;
    CRecordingPage* c = nullptr;
};

}  // namespace

TEST_F(UtilityHost, PagesAreMadeAtInsertionAndActivatedOnlyWhenShown)
{
    EXPECT_EQ("a create, b create, c create", Log());
    EXPECT_TRUE(::IsWindow(host.GetPageDlgHandle(kPageC)));
    EXPECT_EQ(NULL, host.GetPageHandleWnd(0)) << "page 0's handle is not given out";
    EXPECT_EQ(host.GetPageDlgHandle(kPageB), host.GetPageHandleWnd(1));
    EXPECT_EQ(NULL, host.GetPageHandleWnd(3));
}

TEST_F(UtilityHost, MovesAsTheWizardRulesSay)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        int index;         // current page afterwards
        const char* calls;  // what the pages were asked
    };
    // The rows run in order on one host, and each starts on the page where the row before it
    // ended. The first shows only "a set", since there is no current page to leave yet. Target 998
    // names no page, so Next stays on page 1 and keeps the target; the following go-to to page c
    // clears it. In the last row the go-to to b drops the first target a, and the second target a
    // then takes Next from b back to index 0.
    const Case cases[] = {
        {"first page", [&] { host.SetPage(0); }, 0, "a set"},
        {"the current page again", [&] { host.SetPage(0); }, 0, "a kill, a set"},
        {"Previous on page 0", [&] { host.GoPreviousPage(); }, 0, ""},
        {"Next", [&] { host.GoNextPage(); }, 1, "a kill, b set"},
        {"a go-to message naming no page", [&] { host.SendMessage(WM_KPAGES_GOTOPAGE, 0, 999); }, 1, ""},
        {"a one-shot target naming no page",
         [&] {
             host.SetBtnNextPage(998);
             host.GoNextPage();
         },
         1, ""},
        {"that target stays, a go-to clears it", [&] { host.SendMessage(WM_KPAGES_GOTOPAGE, 0, kPageC); }, 2,
         "b kill, c set"},
        {"Next on the last page", [&] { host.GoNextPage(); }, 2, ""},
        {"a one-shot target", [&] {
             host.SetBtnNextPage(kPageA);
             host.SendMessage(WM_KPAGES_GOTOPAGE, 0, kPageB);
             host.SetBtnNextPage(kPageA);
             host.GoNextPage();
         },
         0, "c kill, b set, b kill, a set"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Log();
        k.act();
        EXPECT_EQ(k.index, host.GetCurrentIndex());
        EXPECT_EQ(k.calls, Log());
    }
    // A one-shot target is used up by the move it directs, so zero, meaning no target, is left
    // after the last row.
    EXPECT_EQ(0u, host.GetNextOverride());
}

TEST_F(UtilityHost, APageThatRefusesToLeaveKeepsTheWizardWhereItIs)
{
    host.SetPage(1);
    b->m_bLeave = FALSE;
    const std::function<void()> ways[] = {
        [&] { host.GoNextPage(); },
        [&] { host.GoPreviousPage(); },
        [&] { host.SendMessage(WM_KPAGES_GOTOPAGE, 0, kPageC); },
        [&] { host.SetBtnNextPage(kPageA); host.GoNextPage(); },
    };
    for (const auto& way : ways) {
        way();
        EXPECT_EQ(1, host.GetCurrentIndex());
        // The style bit is read directly because the parent was created without WS_VISIBLE.
        // IsWindowVisible also looks at the parents and would answer no for a page that is
        // correctly shown.
        EXPECT_NE(0, ::GetWindowLongA(host.GetPageDlgHandle(kPageB), GWL_STYLE) & WS_VISIBLE);
    }
    // The last of the four refused ways had set page a as the one-shot target. Next is now
    // expected to reach index 2, not index 0, so a refused move uses the target up, unlike a
    // target that names no page.
    b->m_bLeave = TRUE;
    host.GoNextPage();
    EXPECT_EQ(2, host.GetCurrentIndex());
    EXPECT_FALSE(host.IsControlVisible()) << "the last page hides the bar";
}

TEST(UtilityDialogs, IdentityWizardCommandsInAnyCase)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> links;
        INT_PTR result;
    };
    // KE_IDNOTEMPTY does not end the dialog by itself: those rows need a second command, which
    // then gives the result. In the last row two unknown links go by with the dialog still open,
    // and only the cancel command closes it.
    const Case cases[] = {
        {"empty identity", {"KEVENT:KE_IDEMPTY"}, IDOK},
        {"lower case", {"kevent:ke_idempty"}, IDOK},
        {"merge, then a new identity", {"KEVENT:KE_IDNOTEMPTY", "KEVENT:Ke_Sync_GetIt"}, extractor::CDlg_RestoreIdentityWizard::kSynchronise},
        {"merge, then cancel", {"KEVENT:KE_IDNOTEMPTY", "KEVENT:KE_CANCEL"}, IDCANCEL},
        {"other links do nothing", {"KEVENT:KE_OTHER", "http://x/", "KEVENT:KE_CANCEL"}, IDCANCEL},
    };
    qxtest::AllowDialogs allow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qxtest::TimerSteps::Step> steps;
        for (const char* link : c.links)
            steps.push_back({[] { return qxtest::FindOwnDialog("Restore Identity Wizard") != NULL; },
                             [link] {
                                 // The text travels as a global memory handle in the message's
                                 // lParam, terminator included. The block is movable, so it has to
                                 // be locked to get an address and unlocked before it is handed
                                 // over. The message is posted, not sent, so the step returns
                                 // before the dialog acts on the link and possibly closes.
                                 const size_t n = strlen(link) + 1;
                                 HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
                                 memcpy(::GlobalLock(h), link, n);
                                 ::GlobalUnlock(h);
                                 ::PostMessageA(qxtest::FindOwnDialog("Restore Identity Wizard"),
                                                CHtmlCtrl::kAppCommandMessage, 0, reinterpret_cast<LPARAM>(h));
                             }});
        qxtest::TimerSteps driver(steps);
        extractor::CDlg_RestoreIdentityWizard wizard;
        EXPECT_EQ(c.result, wizard.DoModal());
        // The number of steps taken shows that the dialog stayed open until its last link. Had an
        // earlier link closed it, the result alone might still match while fewer steps had run.
        EXPECT_EQ(c.links.size(), qxtest::TimerSteps::Taken());
    }
}

TEST(UtilityDialogs, SpecifyFileLocationAnswersTheChosenFolder)
{
    const std::string folder = qxtest::TestFolder() + "\\Locate Here";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryA((folder + "\\Inner").c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
    struct Case
    {
        const char* name;
        UINT button;
        INT_PTR result;
        std::string path;
    };
    const Case cases[] = {
        {"OK answers the selected folder", IDOK, IDOK, folder},
        {"Cancel answers nothing", IDCANCEL, IDCANCEL, ""},
    };
    qxtest::AllowDialogs allow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        extractor::CDlg_LocateFileBrowse dlg;
        dlg.m_strText = "backup.qxr";
        // Both are copied out while the dialog is open, since its controls and the tree are gone
        // once DoModal returns.
        std::string shown, selected;
        // Driven once it shows, so the shot holds what the user sees.
        qxtest::TimerSteps driver({{[] {
                                        HWND hDlg = qxtest::FindOwnDialog("Specify File Location");
                                        return hDlg != NULL && ::IsWindowVisible(hDlg);
                                    },
                                    [&] {
                                        HWND hDlg = qxtest::FindOwnDialog("Specify File Location");
                                        char text[64] = {};
                                        ::GetDlgItemTextA(hDlg, IDC_X_LOCATE_TEXT, text, sizeof text);
                                        shown = text;
                                        ui::CShellTreeCtrl* tree = dlg.GetTree();
                                        if (tree == NULL || ::GetDlgItem(hDlg, IDC_X_LOCATE_TREE) != tree->GetSafeHwnd())
                                            return;
                                        // The caller owns the item list that PathToPidl returns
                                        // and frees it with CoTaskMemFree after selecting. The
                                        // folder is selected in the Cancel row as well, so the
                                        // empty m_strPath there comes from the button and not from
                                        // a missing selection.
                                        LPITEMIDLIST pidl = tree->PathToPidl(folder.c_str());
                                        if (pidl != NULL) {
                                            tree->SelectItemByPidl(pidl, NULL);
                                            ::CoTaskMemFree(pidl);
                                        }
                                        selected = tree->GetSelectedPath();
                                        qxtest::SaveWindowShot(hDlg, "specify_file_location");
                                        ::PostMessageA(hDlg, WM_COMMAND, c.button, 0);
                                    }}});
        EXPECT_EQ(c.result, dlg.DoModal());
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
        EXPECT_EQ("backup.qxr", shown);
        // Compared without regard to case, because Windows treats paths that differ only in case
        // as the same folder.
        EXPECT_EQ(0, _stricmp(folder.c_str(), selected.c_str())) << selected;
        EXPECT_EQ(0, _stricmp(c.path.c_str(), dlg.m_strPath)) << dlg.m_strPath;
        EXPECT_EQ(nullptr, dlg.GetTree()) << "closing the dialog deletes the tree";
    }
}

// Every node of the items tree, one per data type a backup can hold, shows a
// picture that the program's image strip really has.
TEST(UtilityItemsTree, EveryNodeHasAnImageOfTheStrip)
{
    // The project manager is shared by the whole test process, so the image strip is loaded only
    // if an earlier test has not done it.
    if (theProjectManager.m_hImageList == NULL) {
        ASSERT_EQ(1, theProjectManager.InitializeOnStartup());
    }
    const int images = ImageList_GetImageCount(theProjectManager.m_hImageList);
    ASSERT_GT(images, 0);
    theBackupManager.ClearAll();
    // One record per data type goes into the manager's stored items, from which R_FillDataView
    // builds the tree. Changing this list can change the node count expected at the end.
    for (DWORD type : {0u, 2u, 13u, 15u, 24u, 29u, 30u, 51u, 52u, 55u, 72u}) {
        CBackupTreeItem* pItem = new CBackupTreeItem;
        pItem->m_nType = type;
        pItem->m_strText = "Stored";
        theBackupManager.m_StoredItems.Add(pItem);
    }
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "items", WS_POPUP, CRect(0, 0, 300, 300), NULL, 0));
    CItemsTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 200, 200), &parent, 6100));
    ASSERT_EQ(0, theBackupManager.R_FillDataView(&tree));
    // The root, the identity group and its identity, ten types, My Folders and My Programs.
    int nodes = 0;
    for (HTREEITEM i = tree.GetRootItem(); i != NULL; i = tree.GetNextItemEx(i), ++nodes) {
        int image = -1, selected = -1;
        ASSERT_TRUE(tree.GetItemImage(i, image, selected));
        // An index is valid from 0 up to the image count less one. The starting value of -1 fails
        // the check, so an index that was never filled in cannot pass.
        EXPECT_TRUE(image >= 0 && image < images) << tree.GetItemText(i) << ": " << image;
        EXPECT_TRUE(selected >= 0 && selected < images) << tree.GetItemText(i) << ": " << selected;
    }
    EXPECT_EQ(15, nodes);
    tree.DestroyWindow();
    parent.DestroyWindow();
    theBackupManager.ClearAll();
}

// The desktop page's own tree takes the same strip: each stored desktop file
// shows the desktop picture.
TEST(UtilityItemsTree, DesktopPageTreeShowsThePicturesOfTheStrip)
{
    if (theProjectManager.m_hImageList == NULL) {
        ASSERT_EQ(1, theProjectManager.InitializeOnStartup());
    }
    const int images = ImageList_GetImageCount(theProjectManager.m_hImageList);
    ASSERT_EQ(0, legacytest::OpenZipBackup("run_data", "Secret123"));

    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "desktop", WS_POPUP, CRect(0, 0, 500, 400), NULL, 0));
    CKPropertiesPages host;
    host.SetActivateOnInsert(FALSE);
    ASSERT_TRUE(host.Create(&parent, CRect(0, 0, 500, 400), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF));
    CKPageDlg* page = CreateTypePage(30);
    ASSERT_NE(nullptr, page);
    // Looked up only after SetPage, as the host was told not to activate pages on insertion and
    // the page is shown first by that call.
    host.InsertPage(IDD_X_ITEM_DESKTOP, page, KPAGE_HIDEBAR, TRUE);
    host.SetPage(0);
    CTreeCtrl* tree = static_cast<CTreeCtrl*>(page->GetDlgItem(IDC_X_TREE));
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(theProjectManager.m_hImageList, TreeView_GetImageList(tree->GetSafeHwnd(), TVSIL_NORMAL));
    // The nodes are expected to use index 33, so the strip must hold at least 34 images for that
    // index to exist.
    ASSERT_GT(images, 33);
    int nodes = 0;
    // The downcast holds only as long as the page has a CItemsTreeWnd attached to this control,
    // since GetDlgItem returns a plain CWnd pointer. GetNextItemEx is needed to walk from one node
    // to the next through all levels.
    for (HTREEITEM i = tree->GetRootItem(); i != NULL; i = static_cast<CItemsTreeWnd*>(tree)->GetNextItemEx(i)) {
        ++nodes;
        int image = -1, selected = -1;
        ASSERT_TRUE(tree->GetItemImage(i, image, selected));
        EXPECT_EQ(33, image) << tree->GetItemText(i);
        EXPECT_EQ(33, selected) << tree->GetItemText(i);
    }
    // Guards the loop above: with an empty tree it would compare nothing and still pass.
    EXPECT_GT(nodes, 1);
    parent.DestroyWindow();
    theBackupManager.ClearAll();
}
