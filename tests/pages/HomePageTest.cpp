// The home page inside a page host whose window stands in for the main
// window: what its buttons ask of the host and the engine, its pictures and
// painting, and the saved-jobs menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CKPage_Zada.h"
#include "CWizardHost.h"
#include "FrameFixture.h"
#include "LaterDialogs.h"

namespace {

// The main window as the page sees it: every call written down in order.
class RecordingHost : public CWnd, public CWizardHost
{
public:
    // The test's thread gets a thread object whose main window this is.
    explicit RecordingHost(CKPropertiesPages* pPages) : m_pPages(pPages), m_pPrevious(AfxGetThread())
    {
        m_thread.m_pMainWnd = this;
        AfxSetThread(&m_thread);
    }
    ~RecordingHost() override
    {
        // The thread object is a member and dies with this host, so the earlier thread goes back
        // in place first.
        m_thread.m_pMainWnd = NULL;
        AfxSetThread(m_pPrevious);
    }

    void GoToPage(UINT pageId) override { calls.push_back("goto " + std::to_string(pageId)); }
    int UpdateSideBar(int view, BOOL force) override
    {
        // A forced update reads "view 1 forced", so an expected "view 1" also checks that force
        // was FALSE.
        calls.push_back("view " + std::to_string(view) + (force ? " forced" : ""));
        return 0;
    }
    int UpdateSideBarPage(int group, UINT pageId) override
    {
        calls.push_back("step " + std::to_string(group) + " " + std::to_string(pageId));
        return 0;
    }
    // A fixed answer: GoToPage only writes down the request, so the current page does not change
    // here.
    UINT GetCurrentPageId() override { return 2001; }
    void ResetPages(UINT keepId) override { calls.push_back("reset " + std::to_string(keepId)); }
    CKPropertiesPages* GetWizardPages() override { return m_pPages; }

    std::vector<std::string> calls;

private:
    CKPropertiesPages* m_pPages;
    CWinThread m_thread;
    CWinThread* m_pPrevious;
};

// Replaces the runner of one later dialog with a fixed answer and counts the calls. The runner
// keeps a pointer to this object, so the object has to stay where it is until its destructor puts
// the earlier runner back.
struct LaterCalls
{
    explicit LaterCalls(LaterDialog which, int answer) : m_which(which)
    {
        m_previous = SetLaterDialogRunner(which, [this, answer](const CString&) {
            ++count;
            return answer;
        });
    }
    ~LaterCalls() { SetLaterDialogRunner(m_which, m_previous); }
    int count = 0;

private:
    LaterDialog m_which;
    LaterDialogRunner m_previous;
};

// What the saved-jobs menu held when it was tracked, and the answer given.
struct SeenMenu
{
    std::vector<std::string> items;
    std::vector<UINT> ids;
    std::vector<BOOL> grayed;
    // Zero means that nothing was picked, as with a menu the user closes without choosing.
    UINT choice = 0;
    int tracked = 0;
};

// Puts the page into a real frame but answers its menu from m_menu and its requests to the main
// window from m_host. The job data is global, so TearDown resets it.
class HomePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qxtest::TestFolder();
        // Redirected before the frame and the page exist, so the job folders used later do not
        // come from the user's own data.
        m_appData = std::make_unique<qxtest::AppDataRedirect>(m_folder + "\\AppData");
        m_previousTrack = CKPage_Zada::s_fnTrackMenu;
        // A real popup menu would wait for a user. This one copies the lines into m_menu and
        // returns the prepared choice; m_pPage is still null here, but is set before a click can
        // bring the menu up.
        CKPage_Zada::s_fnTrackMenu = [this](HMENU hMenu, int, int, CWnd* pOwner) {
            EXPECT_EQ(m_pPage, pOwner);
            ++m_menu.tracked;
            for (int i = 0; i < ::GetMenuItemCount(hMenu); i++) {
                char text[128] = "";
                ::GetMenuStringA(hMenu, i, text, sizeof(text), MF_BYPOSITION);
                m_menu.items.push_back(text);
                m_menu.ids.push_back(::GetMenuItemID(hMenu, i));
                // Reduced to 0 or 1, so the list compares equal to one written with TRUE and
                // FALSE, whatever the value of the flag.
                m_menu.grayed.push_back((::GetMenuState(hMenu, i, MF_BYPOSITION) & MF_GRAYED) != 0);
            }
            return m_menu.choice;
        };
        // The width matters: the band test needs more than 597 pixels, and the high contrast test
        // reads at x = 650.
        m_frame = std::make_unique<FrameFixture>(700, 520);
        // Takes the address of the page host, so the frame is made before it and released after
        // it.
        m_host = std::make_unique<RecordingHost>(&m_frame->host);
        m_pPage = m_frame->Add(IDD_HOME, new CKPage_Zada, KPAGE_HIDEBAR);
    }
    void TearDown() override
    {
        m_host.reset();
        m_frame.reset();
        CKPage_Zada::s_fnTrackMenu = m_previousTrack;
        // Drops the job a test left in the global manager, while the redirect still stands.
        Job().Reset();
        m_appData.reset();
        qxtest::RemoveTree(m_folder);
    }
    void Show()
    {
        ASSERT_TRUE(m_frame->host.SetPage(0));
        // The first activation makes calls of its own. They are dropped, so a test sees only what
        // its own actions cause.
        m_host->calls.clear();
    }
    void Click(UINT nID)
    {
        m_pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)m_pPage->GetDlgItem(nID)->m_hWnd);
    }
    // The cast is unchecked, so the id must belong to a button that the page holds as a
    // CImageButton.
    CImageButton& Button(UINT nID) { return *static_cast<CImageButton*>(m_pPage->GetDlgItem(nID)); }
    static CProjectDataManager& Job() { return theBackupManager.m_ProjectDataManager; }
    void SaveJob(const char* name)
    {
        Job().Reset();
        Job().m_csJobName = name;
        ASSERT_TRUE(Job().SaveJob());
    }

    std::string m_folder;
    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
    std::unique_ptr<FrameFixture> m_frame;
    std::unique_ptr<RecordingHost> m_host;
    CKPage_Zada* m_pPage = nullptr;
    SeenMenu m_menu;
    std::function<UINT(HMENU, int, int, CWnd*)> m_previousTrack;
};

// The expected size holds for the control and for both of its pictures. Note that the catalogue
// button is 230 wide, one pixel less than the others.
const struct
{
    UINT id;
    int cx;
    int cy;
    UINT normal;
    UINT hot;
} kButtons[] = {
    {IDC_HOME_BACKUP, 231, 48, IDB_HOME_BACKUP, IDB_HOME_BACKUP_HOT},
    {IDC_HOME_RESTORE, 231, 48, IDB_HOME_RESTORE, IDB_HOME_RESTORE_HOT},
    {IDC_HOME_CATALOGUE, 230, 48, IDB_HOME_CATALOGUE, IDB_HOME_CATALOGUE_HOT},
    {IDC_HOME_SAVED_JOBS, 231, 34, IDB_HOME_SAVED_JOBS, IDB_HOME_SAVED_JOBS_HOT},
    {IDC_HOME_SCHEDULE, 231, 34, IDB_HOME_SCHEDULE, IDB_HOME_SCHEDULE_HOT},
};

CSize BitmapSize(UINT id)
{
    HBITMAP h = (HBITMAP)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0);
    // Stays zero when the picture cannot be loaded, so the result is 0 by 0 and the size
    // comparison fails.
    BITMAP bm = {};
    if (h != NULL) {
        ::GetObjectA(h, sizeof(bm), &bm);
        ::DeleteObject(h);
    }
    return CSize(bm.bmWidth, bm.bmHeight);
}

COLORREF BandPixel(HBITMAP hBand, int x, int y)
{
    HDC hDC = ::CreateCompatibleDC(NULL);
    // A bitmap can be selected into only one DC at a time, so it is taken out again before the DC
    // is deleted; otherwise the next call could not select it.
    HGDIOBJ hOld = ::SelectObject(hDC, hBand);
    COLORREF clr = ::GetPixel(hDC, x, y);
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    return clr;
}

CString WindowText(CWnd& wnd)
{
    CString s;
    wnd.GetWindowText(s);
    return s;
}

}  // namespace

TEST_F(HomePageTest, ButtonsAreTheirPicturesAtTheirSizesWithTheHandCursor)
{
    Show();
    qxtest::SaveWindowShot(m_frame->wnd.m_hWnd, "home_page");
    HCURSOR hHand = ::LoadCursorA(NULL, MAKEINTRESOURCEA(32649));
    for (const auto& b : kButtons) {
        SCOPED_TRACE(b.id);
        CRect rc;
        Button(b.id).GetWindowRect(&rc);
        EXPECT_EQ(CSize(b.cx, b.cy), rc.Size());
        // The pictures are drawn to the sizes of the buttons.
        EXPECT_EQ(CSize(b.cx, b.cy), BitmapSize(b.normal));
        EXPECT_EQ(CSize(b.cx, b.cy), BitmapSize(b.hot));
        // The picture carries the caption, so the window text is empty; in high contrast the text
        // has to be there.
        EXPECT_STREQ("", WindowText(Button(b.id)));
        EXPECT_EQ(3, Button(b.id).m_nBorderStyle);
        EXPECT_FALSE(Button(b.id).m_bDrawFocus);
        // The button shows its own picture: its middle pixel is the picture's.
        HBITMAP hNormal = (HBITMAP)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(b.normal), IMAGE_BITMAP, 0,
                                                0, LR_CREATEDIBSECTION);
        // For a button 48 high this is the point (26, 24), for one 34 high (19, 17).
        const int x = b.cy / 2 + 2, y = b.cy / 2;  // the picture's disc
        EXPECT_EQ(BandPixel(hNormal, x, y), WindowPixel(Button(b.id).m_hWnd, x, y));
        ::DeleteObject(hNormal);
        // The hand cursor over the button.
        ::SetCursorPos(rc.CenterPoint().x, rc.CenterPoint().y);
        // Sent directly, so the check does not wait for the system to report a mouse move.
        Button(b.id).SendMessage(WM_SETCURSOR, (WPARAM)Button(b.id).m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(hHand, ::GetCursor());
    }
    // Both fonts are Tahoma once the page has started.
    EXPECT_STREQ("Tahoma", m_pPage->GetDescriptionFont().m_lf.lfFaceName);
    EXPECT_EQ(12, m_pPage->GetDescriptionFont().m_lf.lfHeight);
    EXPECT_STREQ("Tahoma", m_pPage->GetTitleFont().m_lf.lfFaceName);
    EXPECT_EQ(26, m_pPage->GetTitleFont().m_lf.lfHeight);
    EXPECT_EQ(FW_NORMAL, m_pPage->GetTitleFont().m_lf.lfWeight);
}

TEST_F(HomePageTest, TheBandIsTheBitmapWithItsRightStripRepeatedToTheEdge)
{
    Show();
    HBITMAP hBand = m_pPage->GetBandBitmap();
    // Asserted, since the rest of the test measures this bitmap and reads its pixels.
    ASSERT_NE(nullptr, hBand);
    BITMAP bm = {};
    ::GetObjectA(hBand, sizeof(bm), &bm);
    EXPECT_EQ(564, bm.bmWidth);
    EXPECT_EQ(168, bm.bmHeight);
    CRect rc;
    m_pPage->GetClientRect(&rc);
    // Leaves room for at least one whole 33 pixel strip to the right of the bitmap; a narrower
    // page would not show the repetition.
    ASSERT_GT(rc.right, 564 + 33);
    // Near the top, about the middle, and the last of the 168 rows.
    for (int y : {5, 80, 167}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(BandPixel(hBand, 40, y), WindowPixel(m_pPage->m_hWnd, 40, y));
        // The repeated strip is the last 33 columns, which start at 564 - 33 = 531. At x = 600 the
        // offset is 36 % 33 = 3, so the colour must be that of column 534.
        EXPECT_EQ(BandPixel(hBand, 531 + (600 - 564) % 33, y), WindowPixel(m_pPage->m_hWnd, 600, y));
        // The last visible column follows the same rule. In a page 700 wide it is 699, and 135 %
        // 33 = 3 leads to column 534 again.
        EXPECT_EQ(BandPixel(hBand, 531 + (rc.right - 1 - 564) % 33, y), WindowPixel(m_pPage->m_hWnd, rc.right - 1, y));
    }
    // Below the band, beside the buttons: the page background.
    EXPECT_EQ(m_pPage->GetPageBackground(), WindowPixel(m_pPage->m_hWnd, 5, 170));
}

TEST_F(HomePageTest, HighContrastKeepsTheCaptionsAndShowsTheNameInSystemColours)
{
    // Declared before the slot is changed, so it holds the earlier scheme and restores it however
    // the test ends.
    SavedColors saved;
    // Slots are numbered from 1 and the array from 0, hence the minus one. It is set before Show,
    // so the page's first activation already finds it on.
    theColors.m_Slots[CColorScheme::kHighContrastSlot - 1] = 1;
    Show();
    qxtest::SaveWindowShot(m_frame->wnd.m_hWnd, "home_page_high_contrast");
    for (const auto& b : kButtons) {
        SCOPED_TRACE(b.id);
        CRect rc;
        Button(b.id).GetWindowRect(&rc);
        EXPECT_EQ(CSize(b.cx, b.cy), rc.Size());
        EXPECT_STRNE("", WindowText(Button(b.id)));
    }
    EXPECT_STREQ("&Backup", WindowText(Button(IDC_HOME_BACKUP)));
    // Inside the rectangle and away from its text: button face, not the band.
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), WindowPixel(m_pPage->m_hWnd, 10, 40));
    // Both points lie in rows the band covers in the normal look, and this one is beyond the 564
    // columns of the bitmap, so neither the picture nor its repeated strip may be drawn.
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), WindowPixel(m_pPage->m_hWnd, 650, 150));
}

TEST_F(HomePageTest, EachVisitShowsTheHomeViewResetsTheEngineAndRebuildsThePages)
{
    // A value no visit would set, so any change shows that the engine was reset.
    theBackupManager.m_nCurrentDataPage = 12345;
    Show();
    // Show has cleared the calls of the first activation, so the list below belongs to this second
    // visit alone.
    m_pPage->OnSetActive();
    EXPECT_EQ((std::vector<std::string>{"view 0", "reset 0"}), m_host->calls);
    EXPECT_NE(12345, theBackupManager.m_nCurrentDataPage);
    EXPECT_TRUE(m_pPage->OnKillActive(1, 2002));
}

TEST_F(HomePageTest, BackupMakesANewJobAndOpensTheJobPage)
{
    Show();
    // Stands for a job that was loaded earlier; neither its name nor its loaded mark may survive
    // into the new job.
    Job().m_csJobName = "Old";
    Job().m_dwLoadedJob = 1;
    Click(IDC_HOME_BACKUP);
    // The exact list also shows the order: the side bar changes its view before the page is
    // opened.
    EXPECT_EQ((std::vector<std::string>{"view 1", "goto 2002"}), m_host->calls);
    EXPECT_STRNE("Old", Job().GetJobName());
    EXPECT_EQ(0u, Job().m_dwLoadedJob);
}

TEST_F(HomePageTest, RestoreCatalogueAndScheduleGoWhereTheirAnswersSay)
{
    Show();
    Click(IDC_HOME_RESTORE);
    // Here the pages are reset before the view changes, which a new backup job does not ask for.
    EXPECT_EQ((std::vector<std::string>{"reset 0", "view 2", "goto 2054"}), m_host->calls);

    const struct
    {
        int answer;
        std::vector<std::string> calls;
    } kCatalogue[] = {
        {2000, {"reset 0", "view 2", "goto 2058"}},
        {5012, {"reset 0", "view 2", "goto 2257"}},
        {IDCANCEL, {}},
        {-1, {}},  // the catalogue is not part of this build
    };
    for (const auto& c : kCatalogue) {
        SCOPED_TRACE(c.answer);
        // Lives for one pass of the loop, so each answer starts with a count of 0 and the earlier
        // runner is back before the next one is set.
        LaterCalls catalogue(LaterDialog::Catalogue, c.answer);
        m_host->calls.clear();
        Click(IDC_HOME_CATALOGUE);
        EXPECT_EQ(1, catalogue.count);
        EXPECT_EQ(c.calls, m_host->calls);
    }
    LaterCalls scheduler(LaterDialog::Scheduler, IDOK);
    m_host->calls.clear();
    Click(IDC_HOME_SCHEDULE);
    EXPECT_EQ(1, scheduler.count);
    // The scheduler does its work in its own dialog; even IDOK must not move the wizard.
    EXPECT_TRUE(m_host->calls.empty());
}

TEST_F(HomePageTest, WithoutSavedJobsTheMenuHasOneGreyedLine)
{
    Show();
    Click(IDC_HOME_SAVED_JOBS);
    // The menu is expected to come up even with nothing to offer, so the user sees why.
    ASSERT_EQ(1, m_menu.tracked);
    EXPECT_EQ(std::vector<std::string>{std::string(qxtest::ResourceText(IDS_NO_JOBS_TO_EDIT))}, m_menu.items);
    EXPECT_EQ(std::vector<BOOL>{TRUE}, m_menu.grayed);
    EXPECT_TRUE(m_host->calls.empty());
}

TEST_F(HomePageTest, AChosenJobIsLoadedAndOpensTheLoadedJobPage)
{
    SaveJob("Alpha");
    Job().m_csDescription = "second";
    SaveJob("Beta");
    Show();
    // Nothing chosen: nothing changes.
    Job().m_csJobName = "Live";
    Click(IDC_HOME_SAVED_JOBS);
    // The command ids run on from ID_SAVED_JOB_FIRST in the order of the lines, so an id less the
    // first one gives the position of the job.
    EXPECT_EQ((std::vector<UINT>{ID_SAVED_JOB_FIRST, ID_SAVED_JOB_FIRST + 1}), m_menu.ids);
    EXPECT_EQ((std::vector<BOOL>{FALSE, FALSE}), m_menu.grayed);
    EXPECT_STREQ("Live", Job().GetJobName());
    EXPECT_TRUE(m_host->calls.empty());

    // The test does not rely on the order in which the jobs are listed. If Beta is the first line
    // its offset is 0, otherwise 1.
    const int beta = m_menu.items[0] == "Beta" ? 0 : 1;
    // The lists are only ever appended to, so without a fresh record the second menu would add its
    // two lines to the first two.
    m_menu = SeenMenu();
    m_menu.choice = ID_SAVED_JOB_FIRST + beta;
    Click(IDC_HOME_SAVED_JOBS);
    EXPECT_STREQ("Beta", Job().GetJobName());
    EXPECT_EQ(1u, Job().m_dwLoadedJob);
    // A loaded job opens page 2243, where a new one opens 2002.
    EXPECT_EQ((std::vector<std::string>{"view 1", "goto 2243"}), m_host->calls);
}

TEST_F(HomePageTest, AJobThatCannotBeReadShowsMessage54AndChangesNothing)
{
    SaveJob("Good");
    // A job folder without its file, and one whose file is damaged.
    ::CreateDirectoryA(CProjectDataManager::GetJobFolderPath("Empty", FALSE), NULL);
    ::CreateDirectoryA(CProjectDataManager::GetJobFolderPath("Damaged", FALSE), NULL);
    // This folder has the expected file, but its 300 bytes are no saved job, so the failure comes
    // from reading the contents and not from a missing file.
    qxtest::WriteFileBytes(std::string(CProjectDataManager::GetJobFolderPath("Damaged", FALSE)) + "\\JobSettings.dat",
                           qxtest::Noise(300, 7));
    Show();
    for (const char* name : {"Empty", "Damaged"}) {
        SCOPED_TRACE(name);
        // Sets up the same live job for each pass, so the second one does not depend on what the
        // first left behind.
        Job().Reset();
        Job().m_csJobName = "Live";
        Job().m_csDescription = "being edited";
        Job().m_dwLoadedJob = 0;
        m_menu = SeenMenu();
        m_menu.choice = 0;
        // This first click picks nothing. It only collects the lines, from which the id of the job
        // is then looked up by name.
        Click(IDC_HOME_SAVED_JOBS);
        // All three folders are offered, so a job that cannot be read is found out only when it is
        // chosen.
        ASSERT_EQ(3u, m_menu.items.size());
        for (size_t i = 0; i < m_menu.items.size(); i++)
            if (m_menu.items[i] == name)
                m_menu.choice = m_menu.ids[i];
        // Made after the collecting click, so the one message seen below belongs to the failed
        // load.
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        Click(IDC_HOME_SAVED_JOBS);
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(std::string(qxtest::ResourceText(IDS_LOAD_JOB_FAILED)), prompts.Seen()[0].text);
        // The name, the description and the loaded mark are all checked, because a load that gave
        // up halfway could have overwritten some of them.
        EXPECT_STREQ("Live", Job().GetJobName());
        EXPECT_STREQ("being edited", Job().m_csDescription);
        EXPECT_EQ(0u, Job().m_dwLoadedJob);
        EXPECT_TRUE(m_host->calls.empty());
    }
}
