/*
 * Tray icons are created through CSystemTray and then checked twice: by the object's own state and
 * by asking the notification area directly. The two helpers address the shell with the window and
 * id from the tray's m_IconData, so they work only after Create. Animation tests have to pump
 * messages for the icon to change. The fixture skips its tests where there is no taskbar; the last
 * test needs none.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include "CSystemTray.h"
#include "TestSupport.h"

namespace {

const UINT kCallback = WM_APP + 17;

// Asks the notification area itself whether it holds the icon: changing the
// tip of an icon it does not have fails.
BOOL ShellHasIcon(const CSystemTray& tray)
{
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = tray.m_IconData.hWnd;
    data.uID = tray.m_IconData.uID;
    // Only the tip is marked valid, so the icon and the callback stay as they are. The probe does
    // replace the tip the shell shows.
    data.uFlags = NIF_TIP;
    lstrcpyA(data.szTip, "probe");
    return Shell_NotifyIconA(NIM_MODIFY, &data);
}

// Works behind the tray object's back: its own state still says the icon is there, just as when
// the taskbar disappears.
void ShellDeleteIcon(const CSystemTray& tray)
{
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = tray.m_IconData.hWnd;
    data.uID = tray.m_IconData.uID;
    Shell_NotifyIconA(NIM_DELETE, &data);
}

HICON StockIcon(LPCSTR name)
{
    // With a NULL instance these are shared system icons. Loading one again gives the same handle,
    // which the comparisons rely on, and it must not be destroyed.
    return LoadIconA(NULL, name);
}

class SystemTrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (FindWindowA("Shell_TrayWnd", NULL) == NULL)
            GTEST_SKIP() << "no notification area on this display";
    }
};

TEST_F(SystemTrayTest, AddsRemovesAndCutsTheTip)
{
    CSystemTray tray;
    // The tip field holds 128 characters including the terminator, so 300 are cut to 127.
    const std::string longTip(300, 't');
    ASSERT_TRUE(tray.Create(NULL, kCallback, longTip.c_str(), StockIcon(IDI_APPLICATION), 101));
    EXPECT_TRUE(tray.IsVisible());
    EXPECT_TRUE(ShellHasIcon(tray));
    EXPECT_EQ(tray.GetTooltipText().GetLength(), 127);
    EXPECT_EQ(tray.m_IconData.cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE));

    EXPECT_TRUE(tray.SetIcon(StockIcon(IDI_WARNING)));
    EXPECT_EQ(tray.GetIcon(), StockIcon(IDI_WARNING));
    EXPECT_TRUE(tray.RemoveIcon());
    EXPECT_FALSE(ShellHasIcon(tray));
    // Adds the icon again without a new Create, so the tray must have kept its data after the
    // removal.
    EXPECT_TRUE(tray.AddIcon());
    EXPECT_TRUE(ShellHasIcon(tray));
}

TEST_F(SystemTrayTest, HidingWithoutBalloonSupportRemovesTheIcon)
{
    struct Case { const char* name; BOOL balloons; };
    for (const Case& c : {Case{"older shell", FALSE}, Case{"shell with hidden state", TRUE}}) {
        SCOPED_TRACE(c.name);
        CSystemTray tray;
        // Overrides the setting before Create, so both kinds of shell can be tried on one machine.
        tray.m_bBalloonSupport = c.balloons;
        ASSERT_TRUE(tray.Create(NULL, kCallback, "tip", StockIcon(IDI_APPLICATION), 102));
        EXPECT_TRUE(tray.HideIcon());
        EXPECT_FALSE(tray.IsVisible());
        // The older shell has no hidden state: the icon is gone from it.
        EXPECT_EQ(!ShellHasIcon(tray), !c.balloons);
        EXPECT_TRUE(tray.ShowIcon());
        EXPECT_TRUE(tray.IsVisible());
        EXPECT_TRUE(ShellHasIcon(tray));
    }
}

TEST_F(SystemTrayTest, ComesBackWhenTheTaskbarIsRecreatedUnlessHidden)
{
    // The same string gives the same message number throughout the session, so this is the number
    // the taskbar broadcasts.
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    struct Case { const char* name; BOOL hide; BOOL back; };
    // The visible icon is added again when the message arrives; the hidden one must stay away, or
    // the user would see it return unasked.
    for (const Case& c : {Case{"visible", FALSE, TRUE}, Case{"hidden", TRUE, FALSE}}) {
        SCOPED_TRACE(c.name);
        CSystemTray tray;
        tray.m_bBalloonSupport = FALSE;  // hidden means removed: the shell tells us the truth
        ASSERT_TRUE(tray.Create(NULL, kCallback, "tip", StockIcon(IDI_APPLICATION), 103));
        if (c.hide)
            tray.HideIcon();
        ShellDeleteIcon(tray);  // the old taskbar took it along
        tray.SendMessage(taskbarCreated, 0, 0);
        EXPECT_EQ(ShellHasIcon(tray), c.back);
    }
}

TEST_F(SystemTrayTest, EndlessAnimationRunsUntilStoppedAndRestoresTheIcon)
{
    CSystemTray tray;
    HICON first = StockIcon(IDI_APPLICATION);
    ASSERT_TRUE(tray.Create(NULL, kCallback, "tip", first, 104));
    // None of the frames equals the first icon, so a running animation can be told from a restored
    // one.
    const HICON frames[] = {StockIcon(IDI_WARNING), StockIcon(IDI_ERROR), StockIcon(IDI_INFORMATION)};
    ASSERT_TRUE(tray.SetIconList(frames, 3));
    // The second argument 0 selects the endless run that must still be going after the pumping
    // below.
    ASSERT_TRUE(tray.Animate(10, 0));
    qxtest::PumpMessages(300);
    EXPECT_TRUE(tray.IsAnimating());
    EXPECT_NE(tray.GetIcon(), first);
    EXPECT_TRUE(tray.StopAnimation());
    EXPECT_FALSE(tray.IsAnimating());
    EXPECT_EQ(tray.GetIcon(), first);
}

TEST_F(SystemTrayTest, TimedAnimationStopsByItself)
{
    CSystemTray tray;
    HICON first = StockIcon(IDI_APPLICATION);
    ASSERT_TRUE(tray.Create(NULL, kCallback, "tip", first, 105));
    const HICON frames[] = {StockIcon(IDI_WARNING), StockIcon(IDI_ERROR)};
    ASSERT_TRUE(tray.SetIconList(frames, 2));
    ASSERT_TRUE(tray.Animate(20, 1));
    // Leaves as soon as the animation has ended; the 40 rounds only keep a stuck one from hanging
    // the test.
    for (int i = 0; i < 40 && tray.IsAnimating(); i++)
        qxtest::PumpMessages(100);
    EXPECT_FALSE(tray.IsAnimating());
    EXPECT_EQ(tray.GetIcon(), first);
}

// Uses plain TEST because no call reaches the shell's icon list: without a window each one has to
// return FALSE.
TEST(SystemTray, DoesNothingBeforeCreation)
{
    CSystemTray tray;
    EXPECT_FALSE(tray.AddIcon());
    EXPECT_FALSE(tray.SetTooltipText("tip"));
    EXPECT_FALSE(tray.ShowBalloon("text"));
    EXPECT_FALSE(tray.Animate(10));
    EXPECT_FALSE(tray.OnTrayNotification(1, WM_RBUTTONUP));
}

}  // namespace
