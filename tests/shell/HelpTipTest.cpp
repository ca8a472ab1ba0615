/*
 * Checks where a help tip opens and what closes it. The tip runs its own message loop inside
 * StartModelLoob, which returns the reason for closing, so a test cannot act after calling it.
 * Instead the test fills a Script, and RunTip starts a timer whose callback carries out one step
 * per tick from within that loop. The callback finds its script through g_script, so one tip can
 * run at a time.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CXHelpTip.h"
#include "HtmlTestSupport.h"
#include "TestSupport.h"

using namespace htmltest;

namespace {

// Steps run from a thread timer while the tip's loop runs; a late step
// destroys the tip so that a tip that fails to close ends the test instead
// of hanging it.
struct Script
{
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    CXHelpTip* tip = nullptr;
};
Script* g_script = nullptr;

// Once the steps are used up, next goes on counting idle ticks. The 42nd idle tick is the first to
// exceed the limit, roughly 1.3 seconds at 30 ms each, and then the tip is destroyed.
void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD)
{
    Script* s = g_script;
    // KillTimer does not remove timer messages already in the queue, so a late call can find the
    // pointer cleared.
    if (s == nullptr)
        return;
    if (s->next < s->steps.size()) {
        // The counter moves on before the step runs, so a step that pumps messages itself is not
        // started twice.
        s->steps[s->next++]();
    } else if (s->next++ > s->steps.size() + 40) {
        ::KillTimer(NULL, id);
        if (s->tip != nullptr && s->tip->m_hWnd != NULL)
            ::DestroyWindow(s->tip->m_hWnd);
    }
}

int RunTip(CXHelpTip& tip, Script& script)
{
    script.tip = &tip;
    g_script = &script;
    // Without a window Windows picks the timer's id, and KillTimer needs that returned value.
    const UINT_PTR timer = ::SetTimer(NULL, 0, 30, &RunStep);
    const int reason = tip.StartModelLoob();
    ::KillTimer(NULL, timer);
    g_script = nullptr;
    return reason;
}

// Members are destroyed in reverse order, so the tip goes before the page and control it was
// opened for.
struct TipFixture
{
    CommandParent page;
    CWnd other;  // another window of the program
    CStatic control;
    CRect controlRect;
    CXHelpTip tip;

    TipFixture()
    {
        EXPECT_TRUE(page.CreateTop(500, 400, "tip page"));
        EXPECT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other window", WS_POPUP | WS_VISIBLE,
                                   CRect(600, 20, 700, 120), NULL, 0));
        EXPECT_TRUE(control.Create("?", WS_CHILD | WS_VISIBLE, CRect(40, 60, 60, 80), &page, 2109));
        // The tip is placed in screen coordinates, so the control's rectangle is taken from
        // GetWindowRect.
        control.GetWindowRect(&controlRect);
        page.SetActiveWindow();
        EXPECT_TRUE(tip.Create(&page, controlRect.left, controlRect.top, 300, 200, controlRect.Width(),
                               controlRect.Height(), 1));
        EXPECT_TRUE(tip.SetHtmlPage("tip.html", ProgramPath().c_str()));
    }
    HWND Html() { return tip.GetHtmlCtrl().m_hWnd; }
};

}  // namespace

TEST(HelpTip, OpensBelowTheControlWithItsPage)
{
    TipFixture f;
    CRect rc;
    f.tip.GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(300, 200));
    EXPECT_EQ(rc.left, f.controlRect.left);
    EXPECT_GE(rc.top, f.controlRect.bottom);
    EXPECT_EQ(std::string(f.tip.GetHtmlCtrl().GetLocationURL()), OwnPage("tip.html"));
    EXPECT_EQ(f.tip.GetHtmlCtrl().GetNavigations().back().outcome, CHtmlNavigation::kLoaded);
    EXPECT_FALSE(f.tip.IsWindowVisible());  // shown by the loop only
}

// Clicks and keys inside the tip leave it open; Esc, a click elsewhere and
// the tip losing activation each close it, and the window is gone on return.
TEST(HelpTip, ClosesOnEscOutsideClickAndDeactivation)
{
    struct Case
    {
        const char* name;
        int reason;
    } cases[] = {
        {"escape", CXHelpTip::kEscape},
        {"click outside", CXHelpTip::kClickOutside},
        {"deactivation", CXHelpTip::kDeactivated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TipFixture f;
        Script script;
        // Noted during the loop, because the window no longer exists when RunTip returns.
        bool visible = false;
        script.steps.push_back([&] {
            visible = f.tip.IsWindowVisible() != FALSE;
            ::PostMessageA(f.Html(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
            ::PostMessageA(f.Html(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
            ::PostMessageA(f.Html(), WM_KEYDOWN, VK_DOWN, 0);
        });
        // Runs on a later tick, after the click and key posted by the first step had their turn in
        // the loop; the tip must still be there.
        script.steps.push_back([&] {
            EXPECT_TRUE(::IsWindow(f.tip.m_hWnd));
            if (c.reason == CXHelpTip::kEscape)
                ::PostMessageA(f.Html(), WM_KEYDOWN, VK_ESCAPE, 0);
            else if (c.reason == CXHelpTip::kClickOutside)
                ::PostMessageA(f.page.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
            else
                ::SetActiveWindow(f.other.m_hWnd);
        });
        EXPECT_EQ(RunTip(f.tip, script), c.reason);
        EXPECT_TRUE(visible);
        EXPECT_EQ(f.tip.m_hWnd, (HWND)NULL);
        EXPECT_EQ(f.tip.GetHtmlCtrl().m_hWnd, (HWND)NULL);
        // None of the ways to close may leave a command with the page.
        EXPECT_TRUE(f.page.commands.empty());
    }
}

// A command link of the tip's page goes to the page, and the tip closes.
TEST(HelpTip, CommandLinkReachesThePage)
{
    TipFixture f;
    Script script;
    script.steps.push_back([&] { ClickElement(f.tip.GetHtmlCtrl().GetBrowser(), "help"); });
    EXPECT_EQ(RunTip(f.tip, script), CXHelpTip::kAppCommand);
    // The command may still be in the queue when the tip's loop ends, so it is pumped out before
    // the check.
    qxtest::PumpMessages(50);
    EXPECT_EQ(f.page.commands, std::vector<std::string>{"KEVENT:KHelp:help/Backup/settings.htm"});
}

TEST(HelpTip, Screenshot)
{
    TipFixture f;
    Script script;
    // Paints the tip in one step, so that the picture in the next step shows finished content.
    script.steps.push_back([&] { f.tip.UpdateWindow(); });
    script.steps.push_back([&] {
        qxtest::SaveWindowShot(f.tip.m_hWnd, "HelpTip");
        ::PostMessageA(f.Html(), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(RunTip(f.tip, script), CXHelpTip::kEscape);
}
