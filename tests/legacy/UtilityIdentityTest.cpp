// The restore utility's Outlook Express identity roads on real windows: the
// items page over the mail backup, the identity page its node makes, and the
// selection dialog and identity wizard driven from inside their modal loops.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "COutsideActions.h"
#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "Globals.h"
#include "LegacyTestSupport.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "TimerSteps.h"
#include "app/AppResource.h"
#include "app/CDlg_RestoreIdentityWizard.h"
#include "app/CKPage_DataViewRestore.h"
#include "app/CKPage_ItemOutlookExpressRes.h"

using namespace extractor;

namespace {

// StoredIdentityNode compares tree item texts with this string exactly, so it must match the label
// the items page gives the stored identity, extension included.
const char kStoredKey[] = "{0A1B2C3D-0000-4000-8000-00000000AB01}.kdat";

// Stands in for the real browser while a test runs: each address is kept in the order it was asked
// for, so a test can count the pages opened and look at the last one.
struct BrowserLog : COutsideActions
{
    std::vector<std::string> urls;
    void NavigateBrowser(LPCSTR url) override { urls.push_back(url); }
};

// Joins the texts of the direct children of class Static in window order, with no separator
// between them. Grandchildren aren't visited, controls without text add nothing, and a text longer
// than 1023 characters is cut to fit the buffer.
std::string StaticTexts(HWND hWnd)
{
    std::string all;
    char text[1024];
    for (HWND c = ::GetWindow(hWnd, GW_CHILD); c != NULL; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "";
        ::GetClassNameA(c, cls, sizeof(cls));
        if (_stricmp(cls, "Static") == 0 && ::GetWindowTextA(c, text, sizeof(text)) > 0)
            all += text;
    }
    return all;
}

struct BoxSearch
{
    const char* part;
    // Stays NULL until a window matches, which is also what keeps the enumeration going.
    HWND found;
};

BOOL CALLBACK FindBoxProc(HWND h, LPARAM l)
{
    BoxSearch& s = *reinterpret_cast<BoxSearch*>(l);
    char cls[32] = "";
    ::GetClassNameA(h, cls, sizeof(cls));
    // "#32770" is the system's class for dialogs as well as message boxes, so the class alone
    // can't tell them apart; the wanted text in a static control does.
    if (strcmp(cls, "#32770") == 0 && ::IsWindowVisible(h) && StaticTexts(h).find(s.part) != std::string::npos)
        s.found = h;
    // Returning FALSE ends the enumeration, so the first match is the one kept.
    return s.found == NULL;
}

// A message box of this thread whose text holds the part.
HWND FindBox(const char* part)
{
    // The search record can live on the stack because EnumThreadWindows makes all its callbacks
    // before it returns.
    BoxSearch s{part, NULL};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindBoxProc, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Hands the wizard a link as if its page had been clicked. The text travels in a global memory
// block whose handle is the message's lParam, and nothing here frees it after posting. Posting
// instead of sending lets the timer step return before the wizard acts. Call it only while the
// wizard is open, since the window is looked up at that moment.
void PostLink(const char* link)
{
    // The terminating zero is copied too: "KEVENT:KE_CANCEL" has 16 characters and takes 17 bytes.
    const size_t n = strlen(link) + 1;
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(::GlobalLock(h), link, n);
    ::GlobalUnlock(h);
    ::PostMessageA(qxtest::FindOwnDialog("Restore Identity Wizard"), CHtmlCtrl::kAppCommandMessage, 0,
                   reinterpret_cast<LPARAM>(h));
}

class UtilityIdentity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        local = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA).GetString();
        // Must be read before the identities are created, so that TearDown removes the folder only
        // if it was absent when the test began. A folder that was already there is left in place.
        madeIdentities = ::GetFileAttributesA((local + "\\Identities").c_str()) == INVALID_FILE_ATTRIBUTES;
        ASSERT_EQ(0, legacytest::OpenZipBackup("run_mail", "Secret123"));
        // This computer's identities, read again when the items page fills.
        CString id;
        ASSERT_GE(theBackupManager.m_OEManager.CreateIdentity("Main Identity", id), 0);
        ASSERT_GE(theBackupManager.m_OEManager.CreateIdentity("Second", id), 0);

        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "items", WS_POPUP, CRect(0, 0, 640, 480), NULL, 0));
        host.SetActivateOnInsert(FALSE);
        host.SetReactivateCurrent(TRUE);
        host.SetHideFirstHandle(TRUE);
        ASSERT_TRUE(host.Create(&parent, CRect(0, 0, 640, 480), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF));
        items = new CKPage_DataViewRestore;
        host.InsertPage(IDD_X_ITEMS, items, KPAGE_SHOWBAR, TRUE);
        host.SetPage(0);
        // Done last, when the windows stand; the earlier object is kept so that TearDown can put
        // it back.
        previousActions = SetOutsideActions(&browser);
    }
    void TearDown() override
    {
        // The browser log is a member of the fixture, so it has to be uninstalled before the
        // fixture is destroyed, or the global pointer would dangle.
        SetOutsideActions(previousActions);
        // TearDown also runs when an assertion stopped SetUp early, and then there may be no
        // window. Destroying the parent takes its child windows along, before the backup manager
        // is cleared.
        if (parent.GetSafeHwnd() != NULL)
            parent.DestroyWindow();
        theBackupManager.ClearAll();
        if (madeIdentities)
            qxtest::RemoveTree(local + "\\Identities");
    }
    CItemsTreeWnd& Tree() { return *items->GetTree(); }
    // Walks the tree from its root until an item's text equals the stored key; NULL means no such
    // item, which the test asserts against.
    HTREEITEM StoredIdentityNode()
    {
        CItemsTreeWnd& tree = Tree();
        for (HTREEITEM i = tree.GetRootItem(); i != NULL; i = tree.GetNextItemEx(i))
            if (tree.GetItemText(i) == kStoredKey)
                return i;
        return NULL;
    }
    // Space on the selected node, as the keyboard gives it.
    void PressSpace() { Tree().SendMessage(WM_KEYDOWN, VK_SPACE, 0); }
    // Gives the position in m_Names, which also indexes m_Taken and m_Ids, or -1 for an unknown
    // name. Look it up again after each wizard run, since synchronising adds identities.
    int IdentityIndex(const char* name)
    {
        const CStringArray& names = theBackupManager.m_OEManager.m_Names;
        for (INT_PTR i = 0; i < names.GetSize(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    // An unknown name counts as not taken, so TRUE also proves that the identity exists.
    BOOL Taken(const char* name)
    {
        const int i = IdentityIndex(name);
        return i >= 0 && theBackupManager.m_OEManager.m_Taken[i] != 0;
    }
    // "Select Identity" on the page: the row of that identity chosen, then
    // each step of the rest (boxes, the wizard's links) inside the modal loops.
    void SelectIdentity(CKPage_ItemOutlookExpressRes* page, const char* name,
                        std::vector<qxtest::TimerSteps::Step> rest)
    {
        // The index serves as the row number in the dialog, which relies on the list showing the
        // identities in the order of m_Names. A failed assertion here leaves only this helper, not
        // the calling test.
        const int index = IdentityIndex(name);
        ASSERT_GE(index, 0) << name;
        std::vector<qxtest::TimerSteps::Step> steps = {
            {[] { return qxtest::FindOwnDialog("Select Identity") != NULL; },
             [index] {
                 HWND dialog = qxtest::FindOwnDialog("Select Identity");
                 HWND list = ::GetDlgItem(dialog, IDC_X_CHECK_LIST);
                 LVITEMA item = {};
                 // Both the mask and the state need the bits: the mask says which ones the list
                 // may change.
                 item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
                 ::SendMessageA(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
                 ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
             }}};
        steps.insert(steps.end(), rest.begin(), rest.end());
        // The driver has to exist before the click, because the SendMessage below doesn't return
        // until the modal dialogs are closed, and only the timer can act in the meantime.
        qxtest::TimerSteps driver(steps);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1097, BN_CLICKED),
                          reinterpret_cast<LPARAM>(page->GetDlgItem(1097)->GetSafeHwnd()));
        // A step that never became ready shows up here. With two links there are three steps,
        // counting the row selection put in front.
        EXPECT_EQ(steps.size(), qxtest::TimerSteps::Taken());
    }
    static qxtest::TimerSteps::Step Link(const char* link)
    {
        // The lambda keeps only the pointer, so the link must outlive the step; the callers pass
        // string literals.
        return {[] { return qxtest::FindOwnDialog("Restore Identity Wizard") != NULL; }, [link] { PostLink(link); }};
    }
    // The box saying part is answered OK; its text is kept in boxes.
    qxtest::TimerSteps::Step Box(const char* part)
    {
        return {[part] { return FindBox(part) != NULL; },
                [this, part] {
                    HWND box = FindBox(part);
                    // Read before the answer is posted, as the box and its text are gone
                    // afterwards.
                    boxes.push_back(StaticTexts(box));
                    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
                }};
    }
    CString Target(CKPage_ItemOutlookExpressRes* page)
    {
        // Reads what the page displays, whereas GetTarget on the page gives a number.
        CString text;
        page->GetDlgItemText(1053, text);
        return text;
    }

    // Both saved keys are built with the fixture, before SetUp creates identities, and destroyed
    // only after TearDown has run.
    qxtest::SavedKey identities{HKEY_CURRENT_USER, "Identities", 0};
    qxtest::SavedKey accounts{HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Account Manager", 1};
    // Optional so that a test can end it early with reset.
    std::optional<qxtest::AllowDialogs> allow{std::in_place};
    std::string local;
    bool madeIdentities = false;
    CWnd parent;
    CKPropertiesPages host;
    CKPage_DataViewRestore* items = nullptr;
    BrowserLog browser;
    COutsideActions* previousActions = NULL;
    std::vector<std::string> boxes;
};

}  // namespace

// The stored identity's node is refused until its page has a target (176);
// a taken identity can't be chosen again (175); synchronising makes a new
// identity each time, the second numbered, and frees the one before.
TEST_F(UtilityIdentity, TargetRulesAndSynchronisingTwice)
{
    ASSERT_NE(nullptr, items->GetTree());
    HTREEITEM node = StoredIdentityNode();
    ASSERT_NE(nullptr, node);

    Tree().SelectItem(node);
    CKPage_ItemOutlookExpressRes* page = NULL;
    // Each pass overwrites the pointer, so the result is the cast of the last inner page, and NULL
    // if that is of another kind. Page 0 is skipped.
    for (int i = 1; i < items->GetInnerHost().GetPageCount(); ++i)
        page = dynamic_cast<CKPage_ItemOutlookExpressRes*>(items->GetInnerHost().GetPage(i));
    ASSERT_NE(nullptr, page) << "selecting the node makes its page";
    EXPECT_EQ(-1, page->GetTarget());

    {
        // The block ends this driver before the next one is made.
        qxtest::TimerSteps driver({Box("You must select an Identity to restore to")});
        PressSpace();
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken()) << "no refusal";
    }
    EXPECT_FALSE(Tree().IsItemChecked(node)) << "the refused tick is taken back";

    struct Case
    {
        const char* name;
        const char* choose;
        std::vector<const char*> links;
        const char* target;  // shown afterwards
        std::vector<const char*> taken, free;
        size_t urls;  // importoe.html opened so far
    };
    // The order matters, as each case starts from the state the one before left. The log isn't
    // cleared between them, so the address counts run 0, 1, 2, 2. In the last case the wizard is
    // cancelled, so target, taken identity and count stay as the third case left them.
    const Case cases[] = {
        {"an empty identity", "Main Identity", {"KEVENT:KE_IDEMPTY"}, "Main Identity", {"Main Identity"}, {"Second"}, 0},
        {"synchronise", "Second", {"KEVENT:KE_IDNOTEMPTY", "KEVENT:KE_SYNC_GETIT"}, "Kelvane Backup Identity",
         {"Kelvane Backup Identity"}, {"Main Identity", "Second"}, 1},
        {"synchronise again", "Second", {"KEVENT:KE_IDNOTEMPTY", "KEVENT:KE_SYNC_GETIT"}, "Kelvane Backup Identity(1)",
         {"Kelvane Backup Identity(1)"}, {"Kelvane Backup Identity", "Main Identity", "Second"}, 2},
        {"the wizard cancelled", "Main Identity", {"KEVENT:KE_IDNOTEMPTY", "KEVENT:KE_CANCEL"},
         "Kelvane Backup Identity(1)", {"Kelvane Backup Identity(1)"}, {"Main Identity"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qxtest::TimerSteps::Step> steps;
        for (const char* link : c.links)
            steps.push_back(Link(link));
        SelectIdentity(page, c.choose, steps);
        EXPECT_STREQ(c.target, Target(page));
        for (const char* name : c.taken)
            EXPECT_TRUE(Taken(name)) << name;
        for (const char* name : c.free)
            EXPECT_FALSE(Taken(name)) << name;
        // Fatal on purpose of order: the lines below read the last address, which exists only if
        // the count is right and above zero.
        ASSERT_EQ(c.urls, browser.urls.size());
        if (c.urls > 0) {
            EXPECT_NE(std::string::npos, browser.urls.back().find("importoe.html")) << browser.urls.back();
        }
    }
    // Both new identities are this computer's, by name.
    for (const char* name : {"Kelvane Backup Identity", "Kelvane Backup Identity(1)"}) {
        const int i = IdentityIndex(name);
        ASSERT_GE(i, 0) << name;
        // Goes to the registry through the identity's id, so the new names are checked where they
        // are stored and not only in the manager's list.
        const std::string key = "HKCU\\Identities\\" + std::string(theBackupManager.m_OEManager.m_Ids[i]);
        EXPECT_EQ(name, qxtest::RegQuery(key)["Username"].data) << key;
    }

    // The page's own target is taken: choosing it again is refused, and the
    // selection stays open until cancelled.
    qxtest::TimerSteps::Step refused = Box("This identity is already taken");
    // Accepted instead: the wizard is shown, and cancelled so the test goes on.
    refused.ready = [] {
        return FindBox("This identity is already taken") != NULL ||
               qxtest::FindOwnDialog("Restore Identity Wizard") != NULL;
    };
    // The capture copies the original run before the assignment replaces it, so calling box
    // answers the message box and doesn't call this lambda again.
    refused.run = [this, box = refused.run] {
        if (FindBox("This identity is already taken") != NULL)
            return box();
        // This failure isn't fatal, so the wizard still gets its cancel and the modal loop can
        // end.
        ADD_FAILURE() << "a taken identity was accepted";
        PostLink("KEVENT:KE_CANCEL");
    };
    SelectIdentity(page, "Kelvane Backup Identity(1)",
                   {refused,
                    {[] { return qxtest::FindOwnDialog("Select Identity") != NULL; },
                     [] { ::PostMessageA(qxtest::FindOwnDialog("Select Identity"), WM_COMMAND, IDCANCEL, 0); }}});
    EXPECT_STREQ("Kelvane Backup Identity(1)", Target(page));

    // With a target the node is ticked without a word.
    allow.reset();
    {
        // The probe has to be alive during the key press and is read before it goes out of scope.
        qxtest::StrayDialogProbe probe;
        PressSpace();
        EXPECT_TRUE(probe.Texts().empty());
    }
    EXPECT_TRUE(Tree().IsItemChecked(node));
    // One box came from the refused tick and one from the taken identity; the wizard cases add
    // none, since their steps are links.
    ASSERT_EQ(2u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("Before you can restore this identity"));
}
