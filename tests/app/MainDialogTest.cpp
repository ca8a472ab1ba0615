// The main window over fixture pages: start-up, geometry, the menu commands,
// the keys through the application's message loop, help links and the
// closing rules.
#include "MainDialogFixture.h"

#include "CBackupManager.h"
#include "CDlg_About.h"
#include "CGlobals.h"
#include "resource.h"

using namespace mainfixture;

namespace {

// Keeps what follows the "::/" separator and skips its three characters: "x.chm::/help/a.htm"
// gives "help/a.htm". A path without the separator gives an empty string, the same as one with
// nothing after it, so an empty result alone does not prove that a help file was opened.
std::string HelpTopicOf(const std::string& path)
{
    const size_t at = path.find("::/");
    return at == std::string::npos ? std::string() : path.substr(at + 3);
}

}  // namespace

// The window has to start even when the host gets no page at all, not even the home page. The page
// table belongs to the class and outlives the window, so the test puts every row back itself.
TEST_F(MainDialogTest, WithoutPagesTheSideBarShowsItsHomeView)
{
    // No row of the page table has a constructor.
    CQXRProDlg::PageFactory previous[CQXRProDlg::kPageCount];
    // SetPageFactory hands back the factory it replaces. Each one is kept under its row's index,
    // and the loop after Open relies on the same index to return it to the same template id.
    for (int i = 0; i < CQXRProDlg::kPageCount; i++)
        previous[i] = CQXRProDlg::SetPageFactory(CQXRProDlg::GetPageTable()[i].templateId, NULL);
    // The emptied table matters only while the window opens. It is filled again before the checks,
    // and GoToPage(2022) below still finds no page although the factories are back by then.
    Open(FALSE);
    for (int i = 0; i < CQXRProDlg::kPageCount; i++)
        CQXRProDlg::SetPageFactory(CQXRProDlg::GetPageTable()[i].templateId, previous[i]);
    EXPECT_EQ(0, m_pDlg->m_SideBar.GetView());
    EXPECT_EQ(2, m_pDlg->m_SideBar.GetPanelCount());
    EXPECT_EQ(0u, Current());
    // GetMainPages has to lead to this window's own page host even when that host is empty, since
    // callers reach the pages through it.
    EXPECT_EQ(&m_pDlg->m_Pages, GetMainPages());
    // Nothing to go to: the page area stays as it is.
    m_pDlg->GoToPage(2022);
    EXPECT_EQ(0u, Current());
}

// Both rectangles are checked at two sizes, so a layout that is right only at start-up fails here.
// The last resize tests the smallest size the window accepts.
TEST_F(MainDialogTest, StartsOnTheHomePageWithTheSideBarBesideTheHost)
{
    Open();
    EXPECT_EQ(2001u, Current());
    CRect client, bar, host;
    m_pDlg->GetClientRect(&client);
    // GetWindowRect answers in screen coordinates. Without ScreenToClient the rectangles would
    // depend on where the window stands and could not be compared with the client area.
    m_pDlg->m_SideBar.GetWindowRect(&bar);
    m_pDlg->ScreenToClient(&bar);
    m_pDlg->m_Pages.GetWindowRect(&host);
    m_pDlg->ScreenToClient(&host);
    // The side bar is 170 wide and leaves the 48 rows above it to the main window itself. The host
    // takes the rest of the width, from x 170, but starts at y 0, so the two tops differ on
    // purpose.
    EXPECT_EQ(CRect(0, 48, 170, client.bottom), bar);
    EXPECT_EQ(CRect(170, 0, client.right, client.bottom), host);
    // Resized: the host keeps x 170 and the full height, the side bar y 48.
    m_pDlg->SetWindowPos(NULL, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    m_pDlg->GetClientRect(&client);
    m_pDlg->m_SideBar.GetWindowRect(&bar);
    m_pDlg->ScreenToClient(&bar);
    m_pDlg->m_Pages.GetWindowRect(&host);
    m_pDlg->ScreenToClient(&host);
    EXPECT_EQ(CRect(0, 48, 170, client.bottom), bar);
    EXPECT_EQ(CRect(170, 0, client.right, client.bottom), host);
    // 500 by 300 lies below the minimum in both directions, so the window must come out at 720 by
    // 540. This is the outer size, frame included, which is why the window rectangle is measured
    // here and not the client area.
    m_pDlg->SetWindowPos(NULL, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    CRect window;
    m_pDlg->GetWindowRect(&window);
    EXPECT_EQ(CSize(720, 540), window.Size());
    // GetMenuState answers with all bits set for a command the menu does not have. The MF_GRAYED
    // test is therefore non-zero for a missing entry too, and one loop catches both a greyed and a
    // lost command.
    for (UINT id : {ID_CMD_RESTORE, ID_CMD_ERASE_DISC, ID_CMD_UNINSTALL, ID_CMD_MANAGE_JOBS, ID_CMD_CATALOGUE, ID_CMD_TEST,
                    ID_CMD_SCHEDULE, ID_CMD_PREFERENCES, ID_CMD_EXTRACT_EXE, ID_CMD_WELCOME})
        EXPECT_FALSE(m_pDlg->m_Menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) << id;
    qxtest::SaveWindowShot(m_pDlg->m_hWnd, "main_dialog_home");
}

// The start: an archive the application routed on opens the restore road at
// once; otherwise the welcome screen when the setting asks for it.
TEST_F(MainDialogTest, StartUpTakesTheRestoreRoadOrShowsTheWelcome)
{
    // The file holds the word "archive" and no real backup. The start decides on whether the file
    // is there, so the content does not matter, while the ".missing" path is never created and has
    // to count as no archive.
    const std::string archive = m_folder + "\\backup.qxr";
    qxtest::WriteFileBytes(archive, "archive");
    // The welcome setting is on for all three cases. The zero welcomes of the first case thus come
    // from the archive going first, not from the setting.
    theGlobals.m_Registry.ShowWelcomeScreen = 1;
    struct Case
    {
        std::string path;
        std::vector<UINT> homeCommands;
        size_t welcomes;
    } cases[] = {
        {archive, {2001}, 0},
        {archive + ".missing", {}, 1},
        {"", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LaterDialogRecorder later;
        // The record of page commands is shared by the windows opened one after the other, so it
        // is emptied before each start. The recorder and the prompts are made anew in each round
        // for the same reason.
        PageCommands().clear();
        qxtest::ScriptedPrompts prompts;  // the home page needs no confirmation
        Open(TRUE, c.path.c_str());
        // 2001 stands for two things here: the index is the home page's id, the expected value is
        // the restore command sent to that page.
        EXPECT_EQ(c.homeCommands, PageCommands()[2001]);
        EXPECT_EQ(c.welcomes, later.calls.size());
        Close();
    }
}

// Confirm n: asked only away from the home page; Cancel does nothing.
TEST_F(MainDialogTest, BackupAndRestoreCommandsAskAwayFromTheHomePage)
{
    // Each row is one command given on one page with one answer. An expected homeCommand of 0
    // becomes an empty list below, so the row also fails when the home page gets a command it
    // should not get.
    struct Case
    {
        UINT command;
        UINT page;
        int answer;  // 0: no question
        UINT question;
        UINT homeCommand;  // 0: the home page gets nothing
    } cases[] = {
        {ID_CMD_BACKUP, 2001, 0, 0, 2000},         {ID_CMD_BACKUP, 2022, IDCANCEL, IDS_CONFIRM_BACKUP, 0},
        {ID_CMD_BACKUP, 2022, IDOK, IDS_CONFIRM_BACKUP, 2000},
        {ID_CMD_RESTORE, 2001, 0, 0, 2001},        {ID_CMD_RESTORE, 2033, IDCANCEL, IDS_CONFIRM_RESTORE, 0},
        {ID_CMD_RESTORE, 2033, IDOK, IDS_CONFIRM_RESTORE, 2001},
        {ID_CMD_HOME_CATALOGUE, 2058, 0, 0, 2002},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " on " << c.page << " answered " << c.answer);
        // The page is shown before the record is cleared, so whatever the page change itself sends
        // to the home page is not counted as the command's work.
        Show(c.page);
        PageCommands().clear();
        qxtest::ScriptedPrompts prompts;
        if (c.answer != 0)
            prompts.Answer(c.answer);
        Command(c.command);
        // The count is asserted before Seen()[0] is read. For a row with answer 0 it also proves
        // that the command ran without a question.
        ASSERT_EQ(c.answer != 0 ? 1u : 0u, prompts.Seen().size());
        if (c.answer != 0)
            EXPECT_EQ(std::string(qxtest::ResourceText(c.question)), prompts.Seen()[0].text);
        EXPECT_EQ(c.homeCommand ? std::vector<UINT>{c.homeCommand} : std::vector<UINT>{}, PageCommands()[2001]);
        // Even after OK the page stays the same. The window only passes the command on to the home
        // page, and the fixture page records it without going anywhere.
        EXPECT_EQ(c.page, Current());
    }
}

// The window handle of page 2022 tells whether the pages were rebuilt. Cancel must leave the very
// same window in place; OK must throw it away and lead to 2054.
TEST_F(MainDialogTest, OpeningABackupFromTheMenuRebuildsThePagesAndShowsTheChoosePage)
{
    Open();
    Show(2022);
    HWND hOld = m_pDlg->m_Pages.GetPageDlgHandle(2022);
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDCANCEL);
        Command(ID_CMD_RESTORE_OPEN);
        EXPECT_EQ(2022u, Current());
        EXPECT_EQ(hOld, m_pDlg->m_Pages.GetPageDlgHandle(2022));
    }
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    Command(ID_CMD_RESTORE_OPEN);
    EXPECT_EQ(2054u, Current());
    EXPECT_EQ(2, m_pDlg->m_SideBar.GetView());
    // After the rebuild 2022 has no window until it is visited again, while the home page has one.
    // Code that keeps a page's handle across this command would hold a dead window.
    EXPECT_FALSE(m_pDlg->m_Pages.IsCreated(2022));
    EXPECT_TRUE(m_pDlg->m_Pages.IsCreated(2001));
}

TEST_F(MainDialogTest, ResetPagesRebuildsAllButTheKeptAndTheHomePage)
{
    Open();
    // A page has to be visited before it can be seen to go, because IsCreated is also false for
    // one never shown. 2069 comes last, so the current page is among those that ResetPages
    // destroys.
    for (UINT id : {2002u, 2174u, 2022u, 2069u})
        Show(id);
    // The argument names the one page to keep besides the home page. Of the four visited above,
    // 2174 survives and 2002, 2022 and 2069 lose their windows.
    m_pDlg->ResetPages(2174);
    EXPECT_TRUE(m_pDlg->m_Pages.IsCreated(2001));
    EXPECT_TRUE(m_pDlg->m_Pages.IsCreated(2174));
    EXPECT_FALSE(m_pDlg->m_Pages.IsCreated(2002));
    EXPECT_FALSE(m_pDlg->m_Pages.IsCreated(2022));
    EXPECT_FALSE(m_pDlg->m_Pages.IsCreated(2069));
    // The current page went with them: a page the host has not gets the home page.
    m_pDlg->GoToPage(2257);
    // The fallback needs a home page to fall back on. In the test without pages the same kind of
    // call leaves the current page at 0.
    EXPECT_EQ(2001u, Current());
    // Rebuilt pages come back on their next visit.
    Show(2022);
    EXPECT_TRUE(m_pDlg->m_Pages.IsCreated(2022));
}

TEST_F(MainDialogTest, HelpBrowserExplorerAndLaterDialogsFromTheMenu)
{
    Open();
    // For help, NULL and an empty string differ: NULL expects that no help opens, an empty string
    // expects the help file without a topic. The "%20" in the topics stays encoded on this road,
    // unlike in the link commands.
    struct Case
    {
        UINT command;
        const char* help;     // topic, "" the start page, NULL none
        const char* browsed;  // NULL none
    } cases[] = {
        {ID_CMD_HELP, "", NULL},
        {32796, "help/Backup/The%20Backup%20Job/newjob.htm", NULL},
        {32797, "help/Backup/The%20Backup%20Job/KRunScript/about.htm", NULL},
        {32863, "help/Backup/where%20to%20backup/CD-DVD/cd-dvd.htm", NULL},
        {32875, "help/Backup/Scheduling%20Unattended%20Backups/howtosched.htm", NULL},
        {32876, "help/Cataloging/extract.htm", NULL},
        {ID_CMD_WEB_SITE, NULL, "http://www.brannock.example"},
        {ID_CMD_SUPPORT, NULL, "http://www.brannock.example/support"},
        {ID_CMD_NONE_1, NULL, NULL},
        {ID_CMD_NONE_5, NULL, NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_actions.Clear();
        Command(c.command);
        if (c.help != NULL) {
            ASSERT_EQ(1u, m_actions.help.size());
            EXPECT_EQ(c.help, HelpTopicOf(m_actions.help[0]));
            // For the start page the topic check compares two empty strings and would pass for any
            // path without a separator. The ".chm" test makes sure that a help file was really
            // named.
            EXPECT_NE(std::string::npos, m_actions.help[0].find(".chm"));
        } else {
            EXPECT_TRUE(m_actions.help.empty());
        }
        EXPECT_EQ(c.browsed ? std::vector<std::string>{c.browsed} : std::vector<std::string>{}, m_actions.browsed);
    }

    // The recorder stands in for the dialogs and answers each with Cancel, so the commands return
    // at once. The order of the calls below is the order of the commands here.
    LaterDialogRecorder later(IDCANCEL);
    Command(ID_CMD_TEST);
    Command(ID_CMD_MANAGE_JOBS);
    Command(ID_CMD_UNINSTALL);
    Command(ID_CMD_ERASE_DISC);
    Command(ID_CMD_SCHEDULE);
    Command(ID_CMD_PREFERENCES);
    Command(ID_CMD_EXTRACT_EXE);
    Command(ID_CMD_WELCOME);
    ASSERT_EQ(8u, later.calls.size());
    EXPECT_EQ(LaterDialog::Test, later.calls[0].first);
    EXPECT_EQ(LaterDialog::ManageJobs, later.calls[1].first);
    EXPECT_EQ(LaterDialog::Uninstall, later.calls[2].first);
    EXPECT_EQ(LaterDialog::EraseDisc, later.calls[3].first);
    EXPECT_EQ(LaterDialog::Scheduler, later.calls[4].first);
    EXPECT_EQ(LaterDialog::Preferences, later.calls[5].first);
    EXPECT_EQ(LaterDialog::ExtractFromExe, later.calls[6].first);
    EXPECT_EQ(LaterDialog::Welcome, later.calls[7].first);
    EXPECT_EQ("", later.calls[4].second);  // the whole wizard, without a job
}

// The catalogue's answer decides: after IDCANCEL page 2022 stays current, after 2000 the window
// goes on to 2058. Nothing of the restore may start before that answer is known.
TEST_F(MainDialogTest, TheCatalogueRestoresTheChosenItemsOnlyOnItsAnswer)
{
    Open();
    Show(2022);
    {
        LaterDialogRecorder later(IDCANCEL);
        Command(ID_CMD_CATALOGUE);
        EXPECT_EQ(2022u, Current());
    }
    LaterDialogRecorder later(2000);
    Command(ID_CMD_CATALOGUE);
    EXPECT_EQ(2058u, Current());
    EXPECT_EQ(2, m_pDlg->m_SideBar.GetView());
    // The restore road rebuilds the pages, so the page that was current before the catalogue has
    // lost its window.
    EXPECT_FALSE(m_pDlg->m_Pages.IsCreated(2022));
}

TEST_F(MainDialogTest, MyBackupsIsCreatedAndOpened)
{
    // The test works on the user's real default folder, not on one in the fixture's directory, and
    // must leave it as it was found.
    const CString folder = GetDefaultBackupFolder();
    ::RemoveDirectoryA(folder);  // only when empty: a user's backups stay
    // Read after the attempt to remove the folder, so it is true only for one that could not be
    // removed, such as one with files in it. The clean-up at the end then leaves that folder
    // alone.
    const BOOL existed = ::GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES;
    Open();
    Command(ID_CMD_MY_BACKUPS);
    EXPECT_TRUE(::GetFileAttributesA(folder) & FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_EQ(1u, m_actions.executed.size());
    // The record joins verb, program and parameters with bars. The folder is in quotes because its
    // path may contain spaces, which would otherwise split it into several parameters.
    EXPECT_EQ("open|explorer|\"" + std::string(folder) + "\"", m_actions.executed[0]);
    if (!existed)
        ::RemoveDirectoryA(folder);
}

// The menu command and the system menu entry are two separate roads to the same box, so two
// answers are queued and both seen templates are compared.
TEST_F(MainDialogTest, TheAboutBoxComesFromTheMenuAndTheSystemMenu)
{
    Open();
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    prompts.Answer(IDOK);
    Command(ID_CMD_ABOUT);
    m_pDlg->SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ((UINT)IDD_ABOUTBOX, prompts.Seen()[0].templateId);
    EXPECT_EQ((UINT)IDD_ABOUTBOX, prompts.Seen()[1].templateId);
    // The box itself: its links open the maker's pages through the seam.
    CDlg_About box;
    // Create makes the box modeless, so the test keeps control and can reach the link controls. A
    // modal box would not return until it is closed.
    ASSERT_TRUE(box.Create(IDD_ABOUTBOX, m_pDlg.get()));
    box.ShowWindow(SW_SHOW);
    box.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    qxtest::SaveWindowShot(box.m_hWnd, "about_box");
    EXPECT_EQ(CString("http://www.brannock.example"), box.m_linkWeb.GetHyperLink());
    EXPECT_EQ(CString("http://www.brannock.example/support"), box.m_linkSupport.GetHyperLink());
    m_actions.Clear();
    box.m_linkSupport.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    // The pump lets anything the click has queued run before the list is read; without it the
    // check could come too early.
    qxtest::PumpMessages(50);
    EXPECT_EQ(std::vector<std::string>{"http://www.brannock.example/support"}, m_actions.browsed);
    box.DestroyWindow();
    CString about = qxtest::ResourceText(IDS_ABOUT_MENU);
    // FALSE asks for the window's own copy of the system menu, the one that holds the added entry.
    // TRUE would reset the menu to the default and lose it.
    CMenu* pSys = m_pDlg->GetSystemMenu(FALSE);
    CString item;
    pSys->GetMenuString(IDM_ABOUTBOX, item, MF_BYCOMMAND);
    EXPECT_EQ(about, item);
}

TEST_F(MainDialogTest, LinkCommandsOpenHelpTopicsAndAlwaysFreeTheirBlock)
{
    Open();
    // The table covers the prefix in both cases of letters, an event other than KHelp, text with
    // no colon at all and empty text. In the first two rows each "%20" must arrive as a space:
    // "a%20b%20c" becomes "a b c".
    struct Case
    {
        const char* text;
        const char* help;  // NULL: nothing opened
    } cases[] = {
        {"KEVENT:KHelp:help/Restore/My%20Profile/oe.htm", "help/Restore/My Profile/oe.htm"},
        {"kevent:khelp:help/a%20b%20c.htm", "help/a b c.htm"},
        {"KEVENT:Other:help/x.htm", NULL},
        {"KEVENT", NULL},
        {"", NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_actions.Clear();
        // One byte more than the text for its closing zero: "KEVENT" takes 7 bytes, the empty text
        // 1. The block is movable and has to be unlocked before its handle is sent.
        HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE, strlen(c.text) + 1);
        strcpy(static_cast<char*>(::GlobalLock(hBlock)), c.text);
        ::GlobalUnlock(hBlock);
        // With this message the block passes to the window, which must free it. The test never
        // frees it, and the sender must not touch it again after SendMessage returns.
        EXPECT_EQ(0, m_pDlg->SendMessage(WM_USER + 121, 0, (LPARAM)hBlock));
        // GlobalFlags gives GMEM_INVALID_HANDLE for a block that is gone. The check runs for every
        // row, so texts that open nothing have to free their block as well.
        EXPECT_EQ(GMEM_INVALID_HANDLE, ::GlobalFlags(hBlock));
        if (c.help != NULL) {
            ASSERT_EQ(1u, m_actions.help.size());
            EXPECT_EQ(c.help, HelpTopicOf(m_actions.help[0]));
        } else {
            EXPECT_TRUE(m_actions.help.empty());
        }
    }
}

// Keys through the application's message loop: the page they work on, and
// nothing without their modifier or on another page.
TEST_F(MainDialogTest, KeysMoveTheWizardOnTheirPagesOnly)
{
    // Rows whose page and expectedPage are equal are the refusals: Ctrl+3 on 2058, Ctrl+2 on 2039,
    // and 3 on 2022 without Ctrl or with Alt in its place. Alt+Left and Alt+Right step from 2022
    // to 2174 and 2031.
    struct Case
    {
        UINT page;
        std::set<int> held;
        UINT key;
        UINT expectedPage;
    } cases[] = {
        {2022, {VK_MENU}, VK_LEFT, 2174},    {2022, {VK_MENU}, VK_RIGHT, 2031},
        {2022, {VK_CONTROL}, '1', 2002},     {2174, {VK_CONTROL}, '3', 2022},
        {2033, {VK_CONTROL}, '2', 2174},     {2002, {VK_CONTROL}, '4', 2033},
        {2031, {VK_CONTROL}, '5', 2039},     {2186, {VK_CONTROL}, '6', 2031},
        {2243, {VK_CONTROL}, '7', 2186},     {2058, {VK_CONTROL}, '3', 2058},
        {2039, {VK_CONTROL}, '2', 2039},     {2022, {}, '3', 2022},
        {2022, {VK_MENU}, '3', 2022},        {2243, {VK_CONTROL}, 'H', 2001},
        {2002, {VK_CONTROL}, 'H', 2001},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " on " << c.page);
        // Each row starts from its own page, so a wrong move in one row does not spoil the next.
        Show(c.page);
        Press(c.key, c.held);
        EXPECT_EQ(c.expectedPage, Current());
    }
    // A loaded saved job has its own job page.
    theBackupManager.m_ProjectDataManager.m_dwLoadedJob = 1;
    // From here Ctrl+1 has to lead to 2243. With no job loaded the same key led to 2002 in the
    // table above, so the loaded flag alone makes the difference.
    Show(2033);
    Press('1', {VK_CONTROL});
    EXPECT_EQ(2243u, Current());
}

TEST_F(MainDialogTest, HomePageKeysPostToTheHomePage)
{
    Open();
    const struct { UINT key; UINT command; } keys[] = {{'B', 2000}, {'R', 2001}, {'C', 2002}, {'E', 2003}, {'S', 2089}};
    for (const auto& k : keys) {
        // The record is cleared for each key, so the comparison also fails when one key press
        // sends its command twice.
        PageCommands().clear();
        Press(k.key, {VK_MENU});
        EXPECT_EQ(std::vector<UINT>{k.command}, PageCommands()[2001]) << k.key;
    }
    // Without Alt, or away from the home page: nothing.
    PageCommands().clear();
    // The three refused presses share one check at the end: no modifier, the wrong modifier, and
    // the right one on another page.
    Press('B');
    Press('B', {VK_CONTROL});
    Show(2022);
    Press('B', {VK_MENU});
    EXPECT_TRUE(PageCommands()[2001].empty());
}

// Page 2054 stands for a page away from the home page, where these keys must work too. Alt+F4
// comes last because it closes the window.
TEST_F(MainDialogTest, KeysOnEveryPage)
{
    Open();
    Show(2054);
    Press(VK_F1);
    ASSERT_EQ(1u, m_actions.help.size());
    EXPECT_EQ("", HelpTopicOf(m_actions.help[0]));
    Press('G', {VK_CONTROL});
    ASSERT_EQ(1u, m_actions.executed.size());
    EXPECT_EQ("open|" + std::string(theGlobals.GetSharedFolder("KelvaneUpdateA.exe")) + "|",
              m_actions.executed[0]);
    Press('G');  // no Ctrl: nothing
    // The list was not cleared, so it still holds the one entry from Ctrl+G. A second entry would
    // mean that G works without its modifier.
    EXPECT_EQ(1u, m_actions.executed.size());
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDCANCEL);
        Press('A', {VK_CONTROL});
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ((UINT)IDD_IMAGE_CHOICE, prompts.Seen()[0].templateId);
    }
    LaterDialogRecorder later;
    Press('P', {VK_CONTROL});
    Press('T', {VK_CONTROL});
    Press('K', {VK_MENU});
    // Three keys are pressed and two calls expected: Alt+K opens none of the recorded dialogs.
    ASSERT_EQ(2u, later.calls.size());
    EXPECT_EQ(LaterDialog::Preferences, later.calls[0].first);
    EXPECT_EQ(LaterDialog::Test, later.calls[1].first);
    // Checked just before Alt+F4, so that the closed window afterwards can only be the work of
    // that key.
    EXPECT_TRUE(IsOpen());
    Press(VK_F4, {VK_MENU});
    EXPECT_FALSE(IsOpen());
}

TEST_F(MainDialogTest, CtrlHAsksAwayFromTheJobPages)
{
    Open();
    // Cancel comes first and has to leave 2033 in place. The page is shown again for each answer,
    // and exactly one question may appear each time.
    for (int answer : {IDCANCEL, IDOK}) {
        Show(2033);
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(answer);
        Press('H', {VK_CONTROL});
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(std::string(qxtest::ResourceText(IDS_CONFIRM_HOME)), prompts.Seen()[0].text);
        EXPECT_EQ(answer == IDOK ? 2001u : 2033u, Current());
    }
}

// Saving and scheduling from the keyboard act on the save's result.
TEST_F(MainDialogTest, CtrlSAndCtrlCSaveTheJobFirst)
{
    Open();
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    LaterDialogRecorder later;
    // On the job page both keys keep their meaning in its fields.
    Show(2002);
    Press('C', {VK_CONTROL});
    Press('S', {VK_CONTROL});
    EXPECT_TRUE(later.calls.empty());

    Show(2022);
    // The name is put straight into the job, without a visit to the job page. It becomes the
    // folder name that the save needs and the argument the scheduler receives.
    job.m_csJobName = "Key Job";
    Press('C', {VK_CONTROL});
    ASSERT_EQ(1u, later.calls.size());
    EXPECT_EQ(LaterDialog::Scheduler, later.calls[0].first);
    EXPECT_EQ("Key Job", later.calls[0].second);
    // The job's folder on disk shows that the save really took place and that the scheduler did
    // not open on an unsaved job.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(CProjectDataManager::GetJobFolderPath("Key Job", FALSE)));

    // A job that cannot be saved: the message, and no scheduling.
    job.m_csJobName = "";
    later.calls.clear();
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    prompts.Answer(IDOK);
    // Both keys meet the same failure, each with its own message, hence two queued answers. For
    // Ctrl+C the failed save must also stop the scheduler, which the empty list proves.
    Press('C', {VK_CONTROL});
    Press('S', {VK_CONTROL});
    EXPECT_TRUE(later.calls.empty());
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_JOB_NOT_SAVED)), prompts.Seen()[0].text);
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_JOB_NOT_SAVED)), prompts.Seen()[1].text);
}

TEST_F(MainDialogTest, ClosingWhileATaskRunsAsksFirst)
{
    CBackupManager& engine = theBackupManager;
    Open();
    // Setting the event is enough to make the window believe that a task runs; this test starts
    // none.
    engine.m_Notifier.m_evRunning.Set();
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDNO);
        m_pDlg->SendMessage(WM_CLOSE);
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(std::string(qxtest::ResourceText(IDS_TASK_IN_PROGRESS)), prompts.Seen()[0].text);
        EXPECT_TRUE(IsOpen());
        // After No the task must be able to go on, so its running event stays set and no stop is
        // asked for.
        EXPECT_TRUE(engine.m_Notifier.m_evRunning.IsSet());
        EXPECT_FALSE(engine.m_Notifier.m_evStop.IsSet());
    }
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDYES);
    m_pDlg->SendMessage(WM_CLOSE);
    // After Yes the stop event is set and the running event is cleared before the window goes. No
    // task is there to clear it, so the closing does that itself.
    EXPECT_TRUE(engine.m_Notifier.m_evStop.IsSet());
    EXPECT_FALSE(engine.m_Notifier.m_evRunning.IsSet());
    EXPECT_FALSE(IsOpen());
}

TEST_F(MainDialogTest, TheExitQuestionWhenTheSettingAsksForIt)
{
    // 0 is the value that brings the question up, although the setting's name suggests the
    // opposite.
    theGlobals.m_Registry.ShowExitConfirmDlg = 0;
    Open();
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDCANCEL);
        Command(ID_CMD_EXIT);
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ("CDlg_ExitConfirm", prompts.Seen()[0].text);
        EXPECT_TRUE(IsOpen());
    }
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    Command(ID_CMD_EXIT);
    EXPECT_FALSE(IsOpen());
}

TEST_F(MainDialogTest, AfterTheLastWrongPasswordItClosesWithoutAsking)
{
    // Both reasons to ask are present, the exit setting and a running task. The password flag has
    // to override the two of them.
    theGlobals.m_Registry.ShowExitConfirmDlg = 0;
    theBackupManager.m_Notifier.m_evRunning.Set();
    theBackupManager.m_dwPasswordExit = 1;
    Open();
    qxtest::ScriptedPrompts prompts;  // any question fails the test
    m_pDlg->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(prompts.Seen().empty());
}

// MFC's standard handlers for these two commands end a dialog, so the main window has to take them
// over or a stray Enter or Esc would close the program.
TEST_F(MainDialogTest, EnterAndEscCloseNothing)
{
    Open();
    m_pDlg->SendMessage(WM_COMMAND, IDOK);
    m_pDlg->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(IsOpen());
}
