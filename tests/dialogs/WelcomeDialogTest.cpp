// The welcome screen shown for real: its links go out through the outside
// actions, its check box reaches the registry only through OK, and its
// banner pictures stay away in high-contrast mode (pixels read back).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CColorScheme.h"
#include "CDlg_Welcome.h"
#include "CGlobals.h"
#include "COutsideActions.h"
#include "LaterDialogs.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const char kWelcome[] = "Welcome";

// All three ways out of the dialog write to one list in call order. Shell calls carry the mark
// "shell ", so a link that goes through the wrong action fails the comparison even when its path
// is right.
class LinkActions : public COutsideActions
{
public:
    LinkActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~LinkActions() override { SetOutsideActions(m_pPrevious); }
    void NavigateBrowser(LPCSTR url) override { opened.push_back(url); }
    void DisplayHelpTopic(HWND, LPCSTR path) override { opened.push_back(path); }
    void Execute(HWND, LPCSTR, LPCSTR file, LPCSTR, int) override { opened.push_back(std::string("shell ") + file); }
    std::vector<std::string> opened;

private:
    COutsideActions* m_pPrevious;
};

// A timer procedure gets no pointer of the caller's, so the action has to be handed over through a
// global.
std::function<void(HWND)> g_act;

// Called every 10 ms from the dialog's own message loop until the window is visible. The timer is
// stopped before the action runs, since the action can itself dispatch messages and would
// otherwise be started a second time.
void CALLBACK ActWhenShown(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND h = qxtest::FindOwnDialog(kWelcome);
    if (h == NULL || !::IsWindowVisible(h))
        return;
    ::KillTimer(NULL, id);
    g_act(h);
}

// Runs the dialog; act gets its window once it shows.
INT_PTR ShowWelcome(const std::function<void(HWND)>& act)
{
    g_act = act;
    // Set before DoModal, which doesn't return while the dialog is open. Without a window SetTimer
    // ignores the id passed in and returns a new one, which is what KillTimer needs.
    const UINT_PTR timer = ::SetTimer(NULL, 0, 10, ActWhenShown);
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    CDlg_Welcome dialog;
    // If the dialog ends without having been seen by the timer procedure, the timer is still
    // running and is stopped after this call.
    const INT_PTR result = dialog.DoModal();
    ::KillTimer(NULL, timer);
    return result;
}

// Imitates the notification a button sends to its parent. It is sent and not posted, so the
// handler has finished when this returns.
void Click(HWND hDlg, int id)
{
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, id)));
}

// Gives the expected colour straight from the bitmap resource, for comparison with the pixel on
// the screen. CLR_INVALID means that the picture could not be loaded.
COLORREF BitmapPixel(UINT id, int x, int y)
{
    HBITMAP hBitmap = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
    if (hBitmap == NULL)
        return CLR_INVALID;
    HDC hDC = ::CreateCompatibleDC(NULL);
    // The old object is kept because a bitmap cannot be deleted while it is selected into a device
    // context.
    HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
    const COLORREF clr = ::GetPixel(hDC, x, y);
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    ::DeleteObject(hBitmap);
    return clr;
}

class WelcomeDialog : public ::testing::Test
{
protected:
    ~WelcomeDialog() override { theGlobals.m_Registry.ShowWelcomeScreen = m_saved; }
    qxtest::AllowDialogs m_allow;
    int m_saved = theGlobals.m_Registry.ShowWelcomeScreen;
};

TEST_F(WelcomeDialog, LinksOpenTheirTopicsTutorialsAndPage)
{
    LinkActions actions;
    // The five links are clicked in one showing of the dialog, and the list is compared in that
    // order. The closing command is posted, so it is handled after the action has returned.
    ShowWelcome([](HWND h) {
        for (int id : {IDC_WELCOME_FEATURES, IDC_WELCOME_HOWTO, IDC_WELCOME_BACKUP_TUTORIAL,
                       IDC_WELCOME_RESTORE_TUTORIAL, IDC_WELCOME_DEMO})
            Click(h, id);
        ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    });
    const std::string help = theGlobals.GetProgramFilePath(theGlobals.m_strHelpFile).GetString();
    const std::string program = theGlobals.GetProgramFilePath("Tutorials").GetString();
    EXPECT_EQ((std::vector<std::string>{help + "::/help/Introduction/features.htm", help + "::/help/howto.htm",
                                        program + "\\t_QXR_backup.html", program + "\\t_QXR_restore.html",
                                        qxtest::ResourceText(IDS_WELCOME_DEMO_URL).GetString()}),
              actions.opened);
}

TEST_F(WelcomeDialog, UntickedBoxIsStoredByOkOnly)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    const std::string key = "HKCU\\" + std::string(static_cast<LPCSTR>(settings.GetMainKeyPath()));
    qxtest::SavedKey saved(HKEY_CURRENT_USER, settings.GetMainKeyPath(), 1);
    HKEY hKey = NULL;
    // Opens the settings key, or creates it where there is none, so that saving finds it on a
    // machine without earlier settings.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, settings.GetMainKeyPath(), 0, NULL, 0, KEY_WRITE,
                                               NULL, &hKey, NULL));
    ::RegCloseKey(hKey);
    struct
    {
        int button;
        int expected;
    } cases[] = {{IDCANCEL, 1}, {IDOK, 0}};
    // The order matters: Cancel has to leave the setting at 1 and OK then turns it to 0, which is
    // the value saved and looked up after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        settings.ShowWelcomeScreen = 1;
        bool tickedAtStart = false;
        const INT_PTR result = ShowWelcome([&](HWND h) {
            tickedAtStart = ::IsDlgButtonChecked(h, IDC_WELCOME_SHOW) == BST_CHECKED;
            ::SendDlgItemMessageA(h, IDC_WELCOME_SHOW, BM_CLICK, 0, 0);
            Click(h, c.button);
        });
        EXPECT_EQ(c.button, result);
        EXPECT_TRUE(tickedAtStart);
        EXPECT_EQ(c.expected, settings.ShowWelcomeScreen);
    }
    settings.SaveRegistry();
    const auto values = qxtest::RegQuery(key);
    ASSERT_EQ(1u, values.count("ShowWelcomeScreen"));
    EXPECT_EQ("REG_DWORD", values.at("ShowWelcomeScreen").type);
    EXPECT_EQ("0x0", values.at("ShowWelcomeScreen").data);
    // The menu command still shows it.
    ASSERT_TRUE(IsLaterDialogAvailable(LaterDialog::Welcome));
}

TEST_F(WelcomeDialog, BannerPicturesAreLeftOutInHighContrast)
{
    for (BOOL highContrast : {FALSE, TRUE}) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal colours");
        // The colours are chosen before the dialog is created, so it is built and painted with
        // them from the start.
        theColors.SetSlots(highContrast);
        COLORREF left = CLR_INVALID, corner = CLR_INVALID;
        int cornerX = 0;
        ShowWelcome([&](HWND h) {
            ::RedrawWindow(h, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            RECT banner;
            ::GetWindowRect(::GetDlgItem(h, IDC_WELCOME_BANNER), &banner);
            ::MapWindowPoints(NULL, h, reinterpret_cast<POINT*>(&banner), 2);
            // The corner picture begins 69 pixels left of the banner's right edge. The pixel read
            // at cornerX + 34, 40 is therefore pixel 34, 40 of that picture.
            cornerX = banner.right - 69;
            HDC hDC = ::GetDC(h);
            left = ::GetPixel(hDC, 5, 5);
            corner = ::GetPixel(hDC, cornerX + 34, 40);
            ::ReleaseDC(h, hDC);
            qxtest::SaveWindowShot(h, highContrast ? "welcome_high_contrast" : "welcome");
            Click(h, IDOK);
        });
        if (highContrast) {
            EXPECT_EQ(theColors.GetColor(2), left);
            EXPECT_EQ(theColors.GetColor(2), corner);
        }
        else {
            EXPECT_EQ(BitmapPixel(IDB_WELCOME_BANNER, 5, 5), left);
            EXPECT_EQ(BitmapPixel(IDB_WELCOME_CORNER, 34, 40), corner);
            // If the picture had the plain background colour at this point, the high-contrast
            // round could not tell whether it was left out.
            EXPECT_NE(theColors.GetColor(2), left);
        }
    }
    // The colour table is shared with the other tests, so it goes back to the normal colours.
    theColors.SetSlots(FALSE);
}

}  // namespace
