// The side bar of the main window: its views, the panels' buttons, the
// saved-jobs menu, the job summary and the save and schedule buttons.
#include "MainDialogFixture.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CImageButton.h"
#include "resource.h"

using namespace mainfixture;

namespace {

// Adds to the main window fixture what the side bar tests share: the bar itself, readable names
// for its panels and button clicks sent straight to a panel.
class SideBarTest : public MainDialogTest
{
protected:
    // Over fixture pages nobody shows the home view: the home page does that.
    void OpenHome()
    {
        Open();
        m_pDlg->UpdateSideBar(0, FALSE);
    }
    CCollapsibleView& Bar() { return m_pDlg->m_SideBar; }
    // Names the panels in index order by comparing window handles, so tests can compare whole
    // lists. A window that is none of the five members gives "?", which makes the comparison fail
    // instead of passing unnoticed.
    std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (int i = 0; i < Bar().GetPanelCount(); i++) {
            HWND h = Bar().GetPanelWindow(i);
            captions.push_back(h == Bar().m_Tools.GetSafeHwnd()            ? "tools"
                               : h == Bar().m_OnlineServices.GetSafeHwnd() ? "online"
                               : h == Bar().m_BackupSteps.GetSafeHwnd()    ? "steps"
                               : h == Bar().m_BackupSummary.GetSafeHwnd()  ? "summary"
                               : h == Bar().m_Restore.GetSafeHwnd()        ? "restore"
                                                                           : "?");
        }
        return captions;
    }
    // Sends the notification a clicked button would send, and the handler has finished when this
    // returns. The button's enabled state plays no part, so tests of greyed buttons must ask
    // IsWindowEnabled.
    void Click(CPanelDlg& panel, UINT id)
    {
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(panel.m_hWnd, id));
    }
    // The window the job would send its summary to, or NULL while none is registered. It must
    // never outlast the panel, because the job keeps only the handle.
    HWND SummaryRegistered()
    {
        return theBackupManager.m_ProjectDataManager.GetPageWnd(CProjectDataManager::PAGE_SUMMARY);
    }
};

// The saved-jobs menu as the test sees it: item texts with their state.
struct SeenMenu
{
    // The three lists run in parallel, one entry per menu line. They are appended to, so a second
    // menu needs a fresh SeenMenu.
    std::vector<std::string> items;
    std::vector<UINT> ids;
    std::vector<BOOL> grayed;
    UINT choice = 0;
};
// The menu hook is a plain function pointer and cannot carry data, so it finds its target here.
// This has to point to a living SeenMenu for as long as ChooseFromMenu is installed.
SeenMenu* g_pMenu = NULL;

// Takes the place of the real popup menu, which would wait for a user. It notes each line and
// returns the command id prepared in choice, where 0 means that nothing was chosen.
UINT ChooseFromMenu(HMENU hMenu, int, int, CWnd*)
{
    for (int i = 0; i < ::GetMenuItemCount(hMenu); i++) {
        // Starts out empty, so a line without text is recorded as an empty string. Text beyond 127
        // characters would be cut off.
        char text[128] = "";
        ::GetMenuStringA(hMenu, i, text, sizeof(text), MF_BYPOSITION);
        g_pMenu->items.push_back(text);
        g_pMenu->ids.push_back(::GetMenuItemID(hMenu, i));
        g_pMenu->grayed.push_back((::GetMenuState(hMenu, i, MF_BYPOSITION) & MF_GRAYED) != 0);
    }
    return g_pMenu->choice;
}

}  // namespace

// View 7 does not exist and must leave an empty bar, not the previous panels. Going through the
// views in one window also shows that each change takes down what the last view had built.
TEST_F(SideBarTest, EachViewShowsItsPanels)
{
    Open();
    struct Case
    {
        int view;
        std::vector<std::string> panels;
        BOOL summaryRegistered;
    } cases[] = {
        {1, {"steps", "summary"}, TRUE}, {2, {"restore"}, FALSE}, {3, {"summary"}, TRUE},
        {0, {"tools", "online"}, FALSE}, {7, {}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        m_pDlg->UpdateSideBar(c.view, FALSE);
        EXPECT_EQ(c.view, Bar().GetView());
        EXPECT_EQ(c.panels, Captions());
        // Only views 1 and 3 have the summary panel. In the others the registration must be gone,
        // or the job would write to a destroyed window.
        EXPECT_EQ(c.summaryRegistered ? Bar().m_BackupSummary.m_hWnd : NULL, SummaryRegistered());
        // Only the view's own panels have windows.
        const int windows = (Bar().m_Tools.GetSafeHwnd() != NULL) + (Bar().m_OnlineServices.GetSafeHwnd() != NULL) +
                            (Bar().m_BackupSteps.GetSafeHwnd() != NULL) +
                            (Bar().m_BackupSummary.GetSafeHwnd() != NULL) + (Bar().m_Restore.GetSafeHwnd() != NULL);
        // Each comparison counts as 1 or 0, so the sum is the number of living panel windows. View
        // 1 expects steps and summary, hence 2; a third would be a panel left over from another
        // view.
        EXPECT_EQ(static_cast<int>(c.panels.size()), windows);
        // The rectangle taken with TRUE includes the caption, the other one does not, so the
        // difference in height is the caption's, at least 22.
        for (int i = 0; i < Bar().GetPanelCount(); i++)
            EXPECT_GE(Bar().GetPanelRect(i, TRUE).Height() - Bar().GetPanelRect(i, FALSE).Height(), 22);
    }
    // The same view again: nothing rebuilt; with force: new windows.
    m_pDlg->UpdateSideBar(1, FALSE);
    // The window handle shows whether a panel was rebuilt. It must stay the same for an unforced
    // call with the current view and change for a forced one.
    HWND hSteps = Bar().m_BackupSteps.m_hWnd;
    m_pDlg->UpdateSideBar(1, FALSE);
    EXPECT_EQ(hSteps, Bar().m_BackupSteps.m_hWnd);
    m_pDlg->UpdateSideBar(1, TRUE);
    EXPECT_NE(hSteps, Bar().m_BackupSteps.m_hWnd);
    // A forced rebuild has to destroy the old window as well, otherwise each rebuild would leave
    // one behind.
    EXPECT_FALSE(::IsWindow(hSteps));
    // The panel lookups follow the view.
    EXPECT_EQ(Bar().m_BackupSteps.m_hWnd, Bar().GetPanelWnd(IDD_PANEL_BACKUP_STEPS));
    EXPECT_EQ(Bar().m_BackupSummary.m_hWnd, Bar().GetPanelWnd(IDD_PANEL_BACKUP_SUMMARY));
    // A panel that belongs to another view gives NULL, so callers must expect no window from this
    // lookup.
    EXPECT_EQ(NULL, Bar().GetPanelWnd(IDD_PANEL_TOOLS));
    EXPECT_EQ(NULL, Bar().GetPanelWnd(IDD_PANEL_RESTORE));
    m_pDlg->UpdateSideBar(2, FALSE);
    EXPECT_EQ(Bar().m_Restore.m_hWnd, Bar().GetPanelWnd(IDD_PANEL_RESTORE));
    EXPECT_EQ(NULL, Bar().GetPanelWnd(IDD_PANEL_BACKUP_SUMMARY));
}

TEST_F(SideBarTest, TheStepsFollowThePage)
{
    Open();
    m_pDlg->UpdateSideBar(1, FALSE);
    CPanelDlg_BackupSteps& steps = Bar().m_BackupSteps;
    auto enabled = [&](UINT id) { return ::IsWindowEnabled(::GetDlgItem(steps.m_hWnd, id)) != FALSE; };
    // The cast holds only because the step buttons are attached to CImageButton objects, which
    // GetDlgItem then returns. For a plain button it would give a temporary CWnd, and reading the
    // colour would be invalid.
    auto colour = [&](UINT id) { return static_cast<CImageButton*>(steps.GetDlgItem(id))->m_clrText; };
    // 2002 and 2243 highlight the same step, but only 2243 lets the job be saved and scheduled. A
    // highlighted value of 0 matches none of the four ids, so page 2039 expects every step in the
    // normal colour.
    struct Case
    {
        UINT page;
        BOOL saveEnabled;
        UINT highlighted;
    } cases[] = {
        {2002, FALSE, IDC_STEP_JOB_INFO}, {2243, TRUE, IDC_STEP_JOB_INFO}, {2174, TRUE, IDC_STEP_MEDIA_TYPE},
        {2031, TRUE, IDC_STEP_WHAT},      {2033, TRUE, IDC_STEP_SETTINGS}, {2039, TRUE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The side bar is told the page directly and no page is shown, so this tests the bar's own
        // rule and not the navigation.
        m_pDlg->UpdateSideBarPage(1, c.page);
        EXPECT_EQ(c.saveEnabled, enabled(IDC_STEP_SAVE));
        EXPECT_EQ(c.saveEnabled, enabled(IDC_STEP_SCHEDULE));
        // All four buttons are checked for each page, so a highlight left over from the page
        // before is found too.
        for (UINT id : {IDC_STEP_JOB_INFO, IDC_STEP_MEDIA_TYPE, IDC_STEP_WHAT, IDC_STEP_SETTINGS})
            EXPECT_EQ(id == c.highlighted ? theColors[44] : theColors[29], colour(id)) << id;
    }
    m_pDlg->UpdateSideBar(2, FALSE);
    m_pDlg->UpdateSideBarPage(2, 2054);
    // On 2054 a restore cannot be started yet; on 2058 it can. The panel is the same window both
    // times, so the state has to be switched back on.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(Bar().m_Restore.m_hWnd, IDC_RESTORE_START)));
    m_pDlg->UpdateSideBarPage(2, 2058);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Bar().m_Restore.m_hWnd, IDC_RESTORE_START)));
}

TEST_F(SideBarTest, StepButtonsGoToTheirPagesAndHomeAsksAwayFromTheJobPages)
{
    Open();
    m_pDlg->UpdateSideBar(1, FALSE);
    CPanelDlg_BackupSteps& steps = Bar().m_BackupSteps;
    const struct { UINT button; UINT page; } buttons[] = {
        {IDC_STEP_JOB_INFO, 2002}, {IDC_STEP_MEDIA_TYPE, 2174}, {IDC_STEP_SETTINGS, 2033}, {IDC_STEP_START, 2039},
    };
    for (const auto& b : buttons) {
        Click(steps, b.button);
        EXPECT_EQ(b.page, Current()) << b.button;
    }
    // The "what" step has no fixed page: it returns to the data page last in use, here 2186, which
    // is set by hand.
    theBackupManager.m_nCurrentDataPage = 2186;
    Click(steps, IDC_STEP_WHAT);
    EXPECT_EQ(2186u, Current());
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDCANCEL);
        Click(steps, IDC_PANEL_HOME);
        // Cancel has to keep the page. On job page 2243 below, the same button leads home without
        // a question.
        EXPECT_EQ(2186u, Current());
        ASSERT_EQ(1u, prompts.Seen().size());
    }
    Show(2243);
    qxtest::ScriptedPrompts prompts;  // none asked
    Click(steps, IDC_PANEL_HOME);
    EXPECT_EQ(2001u, Current());
    // The manager is a global shared by the tests, so the page set above is taken back.
    theBackupManager.m_nCurrentDataPage = 0;
}

// A save that fails shows why and neither says "saved" nor schedules.
TEST_F(SideBarTest, SaveAndScheduleActOnTheSavesResult)
{
    Open();
    m_pDlg->UpdateSideBar(1, FALSE);
    Show(2033);
    CPanelDlg_BackupSteps& steps = Bar().m_BackupSteps;
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    LaterDialogRecorder later;
    // An empty job name is what makes the save fail in the first half.
    job.m_csJobName = "";
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        prompts.Answer(IDOK);
        Click(steps, IDC_STEP_SAVE);
        Click(steps, IDC_STEP_SCHEDULE);
        // One message for each click. The failed save also keeps the schedule button from opening
        // the scheduler, so the recorder stays empty.
        ASSERT_EQ(2u, prompts.Seen().size());
        EXPECT_EQ(std::string(qxtest::ResourceText(IDS_JOB_NOT_SAVED)), prompts.Seen()[0].text);
        EXPECT_EQ(std::string(qxtest::ResourceText(IDS_JOB_NOT_SAVED)), prompts.Seen()[1].text);
        EXPECT_TRUE(later.calls.empty());
    }
    job.m_csJobName = "Panel Job";
    qxtest::ScriptedPrompts prompts;
    // One answer is enough for two clicks: saving reports its success, while scheduling saves
    // without a message and goes straight on to the scheduler.
    prompts.Answer(IDOK);
    Click(steps, IDC_STEP_SAVE);
    Click(steps, IDC_STEP_SCHEDULE);
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_JOB_SAVED)), prompts.Seen()[0].text);
    ASSERT_EQ(1u, later.calls.size());
    EXPECT_EQ(LaterDialog::Scheduler, later.calls[0].first);
    EXPECT_EQ("Panel Job", later.calls[0].second);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              ::GetFileAttributesA(CProjectDataManager::GetJobFolderPath("Panel Job", FALSE) + "\\JobSettings.dat"));
}

TEST_F(SideBarTest, TheSavedJobsMenuListsTheJobFolders)
{
    OpenHome();
    SeenMenu menu;
    g_pMenu = &menu;
    // The hook is static and would stay in place for later tests, so the old one is kept and set
    // back at the end.
    const auto previousTrack = CPanelDlg_Tools::s_fnTrackMenu;
    CPanelDlg_Tools::s_fnTrackMenu = ChooseFromMenu;
    CPanelDlg_Tools& tools = Bar().m_Tools;

    // No job: one greyed line, and nothing happens.
    Click(tools, IDC_TOOLS_SAVED_JOBS);
    EXPECT_EQ(std::vector<std::string>{std::string(qxtest::ResourceText(IDS_NO_SAVED_JOBS))}, menu.items);
    EXPECT_EQ(std::vector<BOOL>{TRUE}, menu.grayed);
    EXPECT_EQ(2001u, Current());

    // Two jobs, one of them only a folder that cannot be loaded.
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.m_csJobName = "Alpha";
    ASSERT_TRUE(job.SaveJob());
    ::CreateDirectoryA(CProjectDataManager::GetJobFolderPath("Broken", FALSE), NULL);
    // Assigning a fresh value empties the lists but keeps the object's address, so g_pMenu stays
    // valid.
    menu = SeenMenu();
    menu.choice = 0;
    Click(tools, IDC_TOOLS_SAVED_JOBS);
    ASSERT_EQ(2u, menu.items.size());
    EXPECT_EQ((std::vector<UINT>{ID_SAVED_JOB_FIRST, ID_SAVED_JOB_FIRST + 1}), menu.ids);
    // Both folders can be chosen. The menu lists folders without trying to load them, so a broken
    // one shows up only when it is picked.
    EXPECT_EQ((std::vector<BOOL>{FALSE, FALSE}), menu.grayed);
    const int broken = menu.items[0] == "Broken" ? 0 : 1;

    menu = SeenMenu();
    menu.choice = ID_SAVED_JOB_FIRST + broken;
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        Click(tools, IDC_TOOLS_SAVED_JOBS);
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(std::string(qxtest::ResourceText(IDS_LOAD_JOB_FAILED)), prompts.Seen()[0].text);
        // A failed load must leave the user where he was, so both the page and the side bar's view
        // stay on home.
        EXPECT_EQ(2001u, Current());
        EXPECT_EQ(0, Bar().GetView());
    }
    menu = SeenMenu();
    menu.choice = ID_SAVED_JOB_FIRST + (1 - broken);
    // Another name is set first, so "Alpha" afterwards can only have come from the loaded file.
    job.m_csJobName = "Other";
    Click(tools, IDC_TOOLS_SAVED_JOBS);
    EXPECT_EQ("Alpha", std::string(job.GetJobName()));
    // A successful load sets the flag, switches the bar to the backup view and goes directly to
    // 2039, past the earlier steps.
    EXPECT_EQ(1u, job.m_dwLoadedJob);
    EXPECT_EQ(1, Bar().GetView());
    EXPECT_EQ(2039u, Current());
    CPanelDlg_Tools::s_fnTrackMenu = previousTrack;
}

TEST_F(SideBarTest, ToolButtons)
{
    OpenHome();
    LaterDialogRecorder later;
    CPanelDlg_Tools& tools = Bar().m_Tools;
    Click(tools, IDC_TOOLS_PREFERENCES);
    Click(tools, IDC_TOOLS_TEST);
    ASSERT_EQ(2u, later.calls.size());
    EXPECT_EQ(LaterDialog::Preferences, later.calls[0].first);
    EXPECT_EQ(LaterDialog::Test, later.calls[1].first);
    Click(tools, IDC_TOOLS_UPDATE);
    Click(tools, IDC_TOOLS_TUTORIAL);
    // The updater is started as a program while the tutorial goes to the browser, so the two
    // clicks leave one entry in each list.
    ASSERT_EQ(1u, m_actions.executed.size());
    EXPECT_EQ("open|" + std::string(theGlobals.GetSharedFolder("KelvaneUpdateA.exe")) + "|", m_actions.executed[0]);
    EXPECT_EQ(std::vector<std::string>{std::string(theGlobals.GetProgramFilePath("Tutorials\\t_QXR_backup.html"))},
              m_actions.browsed);
    m_actions.Clear();
    const struct { UINT id; const char* url; } links[] = {
        {IDC_ONLINE_HOME, "http://www.brannock.example"},
        {IDC_ONLINE_STORE, "http://www.brannock.example/store.html"},
        {IDC_ONLINE_COMMUNITY, "http://www.brannock.example/community.html"},
        {IDC_ONLINE_LOGIN, "http://www.brannock.example/asp/Community/login.asp"},
        {IDC_ONLINE_SUPPORT, "http://www.brannock.example/support"},
    };
    for (const auto& link : links) {
        Click(Bar().m_OnlineServices, link.id);
        // The list grows with each link, so the latest entry is the one that belongs to this
        // click.
        EXPECT_EQ(link.url, m_actions.browsed.back());
    }
    // Enter and Esc close no panel; Alt+Q opens the saved-jobs menu.
    tools.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(::IsWindow(tools.m_hWnd));
    SeenMenu menu;
    g_pMenu = &menu;
    const auto previousTrack = CPanelDlg_Tools::s_fnTrackMenu;
    CPanelDlg_Tools::s_fnTrackMenu = ChooseFromMenu;
    // Goes through the application's message loop, not to the panel directly. This test saves no
    // job, so the one line is the greyed "no saved jobs" entry.
    Press('Q', {VK_MENU});
    EXPECT_EQ(1u, menu.items.size());
    CPanelDlg_Tools::s_fnTrackMenu = previousTrack;
}

TEST_F(SideBarTest, TheSummaryShowsTheJobItemByItem)
{
    Open();
    // View 3 holds the summary alone and registers it with the job; without that step the updates
    // below would reach no window.
    m_pDlg->UpdateSideBar(3, FALSE);
    CPanelDlg_BackupSummary& summary = Bar().m_BackupSummary;
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    const std::string none(qxtest::ResourceText(IDS_SUM_NONE));

    // Nothing selected: size and count say so.
    job.UpdateSummary(4, NULL);
    EXPECT_EQ(none, std::string(summary.m_strTotalSize));
    EXPECT_EQ(none, std::string(summary.m_strItemCount));
    EXPECT_EQ(none, std::string(summary.m_strMediaType));
    EXPECT_EQ(none, std::string(summary.m_strBackupType));

    // The job page's name field.
    HWND hSource = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ::CreateWindowExA(0, "EDIT", "Typed Name", WS_CHILD, 0, 0, 10, 10, hSource, (HMENU)1000, NULL, NULL);
    // Item 0 takes the name from control 1000 of the window passed in and not from the job, so the
    // summary can follow what is being typed before it is stored.
    job.UpdateSummary(0, hSource);
    EXPECT_EQ("Typed Name", std::string(summary.m_strJobName));
    ::DestroyWindow(hSource);
    // Items 2 and others change nothing.
    job.UpdateSummary(2, NULL);
    EXPECT_EQ("Typed Name", std::string(summary.m_strJobName));

    // Everything from the job.
    job.m_csJobName = "Summary Job";
    // Item 5 refills every field from the job itself and needs no source window. The typed name
    // from before has to give way to the job's own.
    job.UpdateSummary(5, NULL);
    EXPECT_EQ("Summary Job", std::string(summary.m_strJobName));
    EXPECT_EQ(std::string(job.GetMediaTypeText(-1)), std::string(summary.m_strMediaType));
    EXPECT_EQ(std::string(job.GetSecurityText(-1)), std::string(summary.m_strSecurity));
    EXPECT_EQ(std::string(qxtest::ResourceText(job.GetCompressionType() ? IDS_SUM_COMPRESSION : IDS_SUM_NO_COMPRESSION)),
              std::string(summary.m_strCompression));
    // Still "none": a name alone selects nothing to back up.
    EXPECT_EQ(none, std::string(summary.m_strItemCount));
    summary.RedrawWindow();
    qxtest::SaveWindowShot(m_pDlg->m_hWnd, "side_bar_summary");

    // Unregistered in the other views: updates go nowhere.
    m_pDlg->UpdateSideBar(0, FALSE);
    // With no window registered the call returns 0 and leaves it at that, so pages may report
    // changes without knowing which view is shown.
    EXPECT_EQ(0, job.UpdateSummary(5, NULL));
    EXPECT_EQ(NULL, SummaryRegistered());
}

TEST_F(SideBarTest, ACaptionClickFoldsAPanelAndTheCornerFollowsTheView)
{
    OpenHome();
    // Without an animation the fold is complete when the click returns, so the checks need not
    // wait for a timer.
    Bar().m_nAnimationTime = 0;
    CRect caption = Bar().GetPanelRect(0, TRUE);
    // The point lies 20 to the right and 5 below the panel's corner, inside a caption at least 22
    // high. The same point works for unfolding, because the first caption stays where it is.
    Bar().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(caption.left + 20, caption.top + 5));
    EXPECT_FALSE(Bar().IsPanelExpanded(0));
    // Folding hides the panel's window and does not destroy it, so its state is still there when
    // it unfolds.
    EXPECT_FALSE(Bar().m_Tools.IsWindowVisible());
    qxtest::SaveWindowShot(m_pDlg->m_hWnd, "side_bar_folded");
    Bar().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(caption.left + 20, caption.top + 5));
    EXPECT_TRUE(Bar().IsPanelExpanded(0));

    // The corner picture: the home one in view 0, the wizard's in the others.
    CClientDC dc(m_pDlg.get());
    // The side bar starts at y 48, so row 40 lies in the strip above it that the main window
    // paints itself.
    const COLORREF home = dc.GetPixel(2, 40);
    m_pDlg->UpdateSideBar(1, FALSE);
    // The repaint of the corner is only queued by the view change. Reading the pixel before the
    // messages have run could still give the old picture.
    qxtest::PumpMessages();
    const COLORREF wizard = dc.GetPixel(2, 40);
    EXPECT_NE(home, wizard);
    qxtest::SaveWindowShot(m_pDlg->m_hWnd, "side_bar_backup");
    m_pDlg->UpdateSideBar(2, FALSE);
    qxtest::SaveWindowShot(m_pDlg->m_hWnd, "side_bar_restore");
    m_pDlg->UpdateSideBar(3, FALSE);
    qxtest::SaveWindowShot(m_pDlg->m_hWnd, "side_bar_summary_only");
}
