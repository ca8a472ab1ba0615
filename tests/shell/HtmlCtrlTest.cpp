/*
 * Checks an HTML control: navigation, the command links it hands to its parent, its input filter
 * and its use of system objects. CtrlFixture puts the control into a CommandParent, which collects
 * the command addresses and counts finished documents. Tests load a page, click elements by name,
 * and pump messages before reading the parent, since commands do not arrive within the click. The
 * outcome of a navigation is read from the control's own record, and refused commands from the
 * captured log.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CHtmlCtrl.h"
#include "HtmlTestSupport.h"
#include "TestSupport.h"

using namespace htmltest;

namespace {

const char kUpperCommand[] = "KEVENT:KHelp:help/Backup/where%20to%20backup/cd-dvd.htm";
const char kLowerCommand[] = "kevent:ke_next";
const char kIgnoredLine[] = "ignored on page";

// The parent is declared first and so outlives the control, whose window is its child.
struct CtrlFixture
{
    CommandParent parent;
    CHtmlCtrl ctrl;

    CtrlFixture()
    {
        EXPECT_TRUE(parent.CreateTop(520, 360));
        EXPECT_TRUE(ctrl.CreateHtmlWnd(CRect(10, 10, 510, 350), &parent, 4094, 0));
    }
    CHtmlBrowser* Browser() { return ctrl.GetBrowser(); }
    void Click(const char* name) { ClickElement(Browser(), name); }
};

// The commands page copied to path: as a module (the test program itself) or
// as a local HTML file.
std::string CopyProgramTo(const std::string& path)
{
    // The last argument lets the copy overwrite one left by an earlier run.
    EXPECT_TRUE(::CopyFileA(ProgramPath().c_str(), path.c_str(), FALSE)) << path;
    return path;
}

// Reads the page from the running program. A missing page is reported and gives back an empty
// text, since a fatal check cannot be used in a function that returns a value.
std::string PageResourceText(const char* name)
{
    HRSRC info = ::FindResourceA(NULL, name, MAKEINTRESOURCEA(23));
    EXPECT_NE(info, (HRSRC)NULL) << name;
    if (info == NULL)
        return std::string();
    return std::string(static_cast<const char*>(::LockResource(::LoadResource(NULL, info))),
                       ::SizeofResource(NULL, info));
}

}  // namespace

// A command link reaches the parent only from the program's own pages, in any
// letter case, once, with its whole address; from anywhere else it is
// cancelled with one trace line.
TEST(HtmlCtrl, CommandLinksPostOnlyFromTheProgramsOwnPages)
{
    // The same program is copied once beside itself and once into the test folder. The contents
    // are equal, so a difference in the results can come from the location alone.
    const std::string folder = qxtest::TestFolder();
    const std::string program = ProgramPath();
    const std::string programFolder = program.substr(0, program.rfind('\\'));
    const std::string besideProgram = CopyProgramTo(programFolder + "\\html_test_pages.dll");
    const std::string elsewhere = CopyProgramTo(folder + "\\pages.exe");
    const std::string localFile = folder + "\\commands.html";
    qxtest::WriteFileBytes(localFile, PageResourceText("commands.html"));

    struct Case
    {
        std::string page;
        const char* link;
        const char* posted;  // NULL: nothing may reach the parent
    } cases[] = {
        {OwnPage("commands.html"), "upper", kUpperCommand},
        {OwnPage("commands.html"), "lower", kLowerCommand},
        {"res://" + besideProgram + "/commands.html", "lower", kLowerCommand},
        {"res://" + elsewhere + "/commands.html", "upper", NULL},
        {"res://" + elsewhere + "/commands.html", "lower", NULL},
        {localFile, "upper", NULL},
        {"file:///" + localFile, "lower", NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page + " " + c.link);
        // Created anew for each case, so the count of trace lines starts from zero.
        LogCapture log;
        CtrlFixture f;
        f.ctrl.Navigate2(c.page.c_str());
        // Fatal, because a click on a page that did not load would prove nothing about the filter.
        ASSERT_EQ(f.ctrl.GetNavigations().back().outcome, CHtmlNavigation::kLoaded);
        f.Click(c.link);
        qxtest::PumpMessages(50);
        if (c.posted != NULL) {
            // The address arrives as written in the link: the letter case is kept and %20 is not
            // decoded.
            EXPECT_EQ(f.parent.commands, std::vector<std::string>{c.posted});
            EXPECT_EQ(log.Count(kIgnoredLine), 0u);
        } else {
            EXPECT_TRUE(f.parent.commands.empty());
            EXPECT_EQ(log.Count(kIgnoredLine), 1u);
        }
        // The page stays; the command address is never loaded.
        EXPECT_EQ(std::string(f.ctrl.GetLocationURL()), c.page);
        // A posted command ends as a cancelled navigation too, so this outcome alone does not tell
        // whether the parent got it.
        EXPECT_EQ(f.ctrl.GetNavigations().back().outcome, CHtmlNavigation::kCancelled);
    }
    ::DeleteFileA(besideProgram.c_str());
}

// However the command address is reached, only the page shown decides.
TEST(HtmlCtrl, CommandNavigationFromOutsideContentIsRefused)
{
    LogCapture log;
    CtrlFixture f;
    f.ctrl.Navigate2("http://www.example.org/offer.html");
    // Nothing is fetched, yet the outside address now counts as the page shown, which is what the
    // next command is judged by.
    EXPECT_EQ(f.ctrl.GetNavigations().back().outcome, CHtmlNavigation::kNotFetched);
    f.ctrl.Navigate2("KEVENT:KE_EXIT");
    f.ctrl.Navigate2("about:blank");
    f.ctrl.Navigate2("KEVENT:KE_EXIT");
    qxtest::PumpMessages(50);
    EXPECT_TRUE(f.parent.commands.empty());
    // One line for the command given on the web page and one for that on the blank page.
    EXPECT_EQ(log.Count(kIgnoredLine), 2u);

    // The same call succeeds once an own page is shown, so the refusals above did not depend on
    // the address.
    f.ctrl.Navigate2(OwnPage("commands.html").c_str());
    f.ctrl.Navigate2("KEVENT:KE_EXIT");
    qxtest::PumpMessages(50);
    EXPECT_EQ(f.parent.commands, std::vector<std::string>{"KEVENT:KE_EXIT"});
}

// Other links navigate inside the control, and each finished document is
// announced to the parent.
TEST(HtmlCtrl, OtherLinksNavigateInsideTheControl)
{
    CtrlFixture f;
    f.ctrl.Navigate2(OwnPage("commands.html").c_str());
    qxtest::PumpMessages(20);
    EXPECT_EQ(f.parent.documentsComplete, 1);
    EXPECT_EQ(std::string(f.ctrl.GetLocationName()), "Commands");

    f.Click("other");
    EXPECT_EQ(std::string(f.ctrl.GetLocationURL()), OwnPage("second.html"));
    EXPECT_EQ(std::string(f.ctrl.GetLocationName()), "Second");
    EXPECT_EQ(f.parent.documentsComplete, 2);

    // Following the "back" link is a new navigation, not a step back in the record: the entries
    // are commands, second, commands and the web address, four in all.
    f.Click("back");
    f.Click("web");  // recorded, never fetched: no network here
    // The location changes even though the page was not fetched.
    EXPECT_EQ(std::string(f.ctrl.GetLocationURL()), "http://www.example.org/");
    const std::vector<CHtmlNavigation> record = f.ctrl.GetNavigations();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[2].url, OwnPage("commands.html"));
    EXPECT_EQ(record[3].outcome, CHtmlNavigation::kNotFetched);
    EXPECT_TRUE(f.parent.commands.empty());
}

TEST(HtmlCtrl, NavigateResUsesTheResourceModuleWhenNoneIsGiven)
{
    CtrlFixture f;
    HINSTANCE previous = AfxGetResourceHandle();
    // The handle is global to the module state, so it is put back straight after the call that
    // needs it.
    AfxSetResourceHandle(::GetModuleHandleA(NULL));
    f.ctrl.NavigateRes("commands.html", "");
    AfxSetResourceHandle(previous);
    EXPECT_EQ(std::string(f.ctrl.GetLocationURL()), OwnPage("commands.html"));
    EXPECT_EQ(f.ctrl.GetNavigations().back().outcome, CHtmlNavigation::kLoaded);

    // The module exists but the page in it does not, which is recorded as a failure.
    f.ctrl.NavigateRes("missing.html", ProgramPath().c_str());
    EXPECT_EQ(f.ctrl.GetNavigations().back().outcome, CHtmlNavigation::kFailed);
    EXPECT_TRUE(f.ctrl.GetResourceModulePath().IsEmpty());
}

TEST(HtmlCtrl, CreateFromStaticTakesThePlaceholdersPlaceAndId)
{
    CommandParent parent;
    ASSERT_TRUE(parent.CreateTop(400, 300));
    CStatic placeholder;
    ASSERT_TRUE(placeholder.Create("", WS_CHILD | WS_VISIBLE, CRect(30, 40, 330, 240), &parent, 2246));
    // Leaves a plain window known by its id, and keeps the CStatic destructor from touching a
    // window that the control replaces.
    placeholder.Detach();
    CHtmlCtrl ctrl;
    EXPECT_FALSE(ctrl.CreateFromStatic(9999, &parent));
    ASSERT_TRUE(ctrl.CreateFromStatic(2246, &parent));
    // The id has to carry over, since the parent finds its children by it.
    EXPECT_EQ(::GetDlgItem(parent.m_hWnd, 2246), ctrl.m_hWnd);
    CRect rc;
    ctrl.GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, while the placeholder was created in those of the
    // parent.
    parent.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(30, 40, 330, 240));
    EXPECT_TRUE(ctrl.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(ctrl.GetRegisterAsDropTarget());
}

// The input filter: which messages PreTranslateMessage holds back, by flag,
// element under the point and Ctrl key.
TEST(HtmlCtrl, InputFilterHoldsBackOnlyMouseAndKeysOverText)
{
    CtrlFixture f;
    f.ctrl.Navigate2(OwnPage("commands.html").c_str());
    const POINT text = ScreenPoint(f.Browser(), "text");
    const POINT field = ScreenPoint(f.Browser(), "field");

    // The values are bits, so kBoth is 1 | 2 = 3.
    enum Flags { kNone = 0, kRButton = 1, kSelect = 2, kBoth = 3 };
    // The right button is held back on press and double click but not on release. A drag is held
    // back when wParam is exactly one mouse button: adding MK_SHIFT lets it pass. With Ctrl down,
    // keys and clicks are held back under the select flag. Over the input field all of these go
    // through.
    struct Case
    {
        int flags;
        UINT message;
        WPARAM wParam;
        bool ctrl;
        bool overField;
        BOOL swallowed;
    } cases[] = {
        {kNone, WM_RBUTTONDOWN, MK_RBUTTON, false, false, FALSE},
        {kRButton, WM_RBUTTONDOWN, MK_RBUTTON, false, false, TRUE},
        {kRButton, WM_RBUTTONDBLCLK, MK_RBUTTON, false, false, TRUE},
        {kRButton, WM_RBUTTONDOWN, MK_RBUTTON, false, true, FALSE},  // the field keeps its menu
        {kRButton, WM_RBUTTONUP, 0, false, false, FALSE},
        {kRButton, WM_MOUSEMOVE, MK_LBUTTON, false, false, FALSE},
        {kSelect, WM_MOUSEMOVE, MK_LBUTTON, false, false, TRUE},
        {kSelect, WM_MOUSEMOVE, MK_RBUTTON, false, false, TRUE},
        {kSelect, WM_MOUSEMOVE, MK_LBUTTON, false, true, FALSE},  // selecting in the field still works
        {kSelect, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, false, false, FALSE},
        {kSelect, WM_MOUSEMOVE, 0, false, false, FALSE},
        {kSelect, WM_RBUTTONDOWN, MK_RBUTTON, false, false, FALSE},
        {kSelect, WM_KEYDOWN, 'A', true, false, TRUE},
        {kSelect, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, true, false, TRUE},
        {kSelect, WM_KEYDOWN, 'C', true, true, FALSE},
        {kSelect, WM_KEYDOWN, 'A', false, false, FALSE},
        {kBoth, WM_MOUSEMOVE, MK_LBUTTON, false, false, TRUE},
        {kBoth, WM_MOUSEMOVE, MK_LBUTTON, false, true, FALSE},
        {kBoth, WM_RBUTTONDOWN, MK_RBUTTON, false, true, FALSE},
        {kBoth, WM_PAINT, 0, true, false, FALSE},  // held back, it would come again at once
        {kBoth, WM_TIMER, 1, true, false, FALSE},
        {kBoth, WM_SETCURSOR, 0, true, false, FALSE},
        {kNone, WM_KEYDOWN, 'A', true, false, FALSE},
    };
    // The thread's key table is saved here and restored after the loop, so a simulated Ctrl key
    // does not reach later tests.
    BYTE keys[256];
    ASSERT_TRUE(::GetKeyboardState(keys));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " message 0x" << std::hex << c.message
                                        << " ctrl " << c.ctrl << " field " << c.overField);
        // Both flags are set for each case, so nothing carries over from the one before.
        f.ctrl.SetCancelRButton((c.flags & kRButton) != 0);
        f.ctrl.SetCancelMouseSelect((c.flags & kSelect) != 0);
        BYTE pressed[256];
        memcpy(pressed, keys, sizeof(pressed));
        // The high bit of an entry means that the key is down.
        pressed[VK_CONTROL] = c.ctrl ? 0x80 : 0;
        pressed[VK_LCONTROL] = pressed[VK_CONTROL];
        ASSERT_TRUE(::SetKeyboardState(pressed));
        // The message is built by hand and handed straight to the filter; it is never dispatched,
        // so just the answer is tested.
        MSG msg = {};
        msg.hwnd = f.ctrl.m_hWnd;
        msg.message = c.message;
        msg.wParam = c.wParam;
        // pt is in screen coordinates and lParam in those of the control, as in a message from the
        // queue.
        msg.pt = c.overField ? field : text;
        POINT client = msg.pt;
        ::ScreenToClient(f.ctrl.m_hWnd, &client);
        msg.lParam = MAKELPARAM(client.x, client.y);
        EXPECT_EQ(f.ctrl.PreTranslateMessage(&msg), c.swallowed);
    }
    ::SetKeyboardState(keys);
}

// Twenty rounds of create, navigate, paint, click and destroy leave as many
// GDI and USER objects and browsers as there were after the second round.
TEST(HtmlCtrl, RoundsOfUseLeaveNothingBehind)
{
    CommandParent parent;
    ASSERT_TRUE(parent.CreateTop(520, 360));
    ASSERT_GE(qxtest::GdiObjectCount(), 0);
    qxtest::GuiCounts afterSecond = {};
    long browsersAfterSecond = 0;
    // The first two rounds let objects that are created once and kept come into being. Rounds 3 to
    // 20 are compared with the count after round 2, so a loss of one object per round shows at
    // round 3.
    for (int round = 1; round <= 20; ++round) {
        auto ctrl = std::make_unique<CHtmlCtrl>();
        ASSERT_TRUE(ctrl->CreateHtmlWnd(CRect(0, 0, 500, 340), &parent, 4094, 0));
        ctrl->Navigate2(OwnPage("commands.html").c_str());
        ctrl->UpdateWindow();
        ClickElement(ctrl->GetBrowser(), "other");
        ctrl->UpdateWindow();
        // Returns to the commands page, where the "lower" link is found.
        ClickElement(ctrl->GetBrowser(), "back");
        ClickElement(ctrl->GetBrowser(), "lower");
        ctrl->DestroyWindow();
        // Ends the control object within the round, before the objects are counted.
        ctrl.reset();
        // Delivers what is still queued for the parent, including the command that the check after
        // the loop counts.
        qxtest::PumpMessages(10);
        const qxtest::GuiCounts now = qxtest::CountGuiObjects();
        if (round == 2) {
            afterSecond = now;
            browsersAfterSecond = CHtmlBrowser::GetLiveCount();
        } else if (round > 2) {
            EXPECT_EQ(now, afterSecond) << "round " << round;
            EXPECT_EQ(CHtmlBrowser::GetLiveCount(), browsersAfterSecond) << "round " << round;
        }
    }
    // Comparing rounds would miss a browser that stayed alive from the start, so the number itself
    // must be zero.
    EXPECT_EQ(browsersAfterSecond, 0);
    // One command for each of the twenty rounds.
    EXPECT_EQ(parent.commands.size(), 20u);
}

TEST(HtmlCtrl, PageScreenshot)
{
    CtrlFixture f;
    f.ctrl.Navigate2(OwnPage("commands.html").c_str());
    // Paints the parent first, so the picture does not depend on when the paint message would
    // arrive.
    f.parent.UpdateWindow();
    qxtest::PumpMessages(50);
    qxtest::SaveWindowShot(f.parent.m_hWnd, "HtmlCtrlPage");
}
