// The job step of the backup wizard on real windows: the job page with its
// new-job and saved-jobs sub-pages, and the page of a loaded job, inside a
// wizard host that stands for the main window.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "TestSupport.h"
#include "CBackupManager.h"
#include "CCaptionPanel.h"
#include "CDateTimeFormat.h"
#include "CKPage_Project_CreateJob.h"
#include "CKPage_Project_EditJob.h"
#include "CKPage_ProjectSettings.h"
#include "CKPage_ProjectSettings_Edit.h"
#include "CWizardHost.h"
#include "FileFunctions.h"
#include "FrameFixture.h"

namespace {

// The main window as the pages see it: its page host, and a record of what
// they asked of it. GoToPage really goes there.
class WizardWindow : public CDialog, public CWizardHost
{
public:
    WizardWindow() : CDialog(IDD_FRAME_WINDOW) {}

    void GoToPage(UINT pageId) override
    {
        // The request is noted even if no page has that id; in that case the current page stays. A
        // position in ids is also the page index in the host, because JobPages::Add appends to
        // both.
        goneTo.push_back(pageId);
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == pageId)
                pages.SetPage(static_cast<int>(i));
    }
    int UpdateSideBar(int view, BOOL) override
    {
        // Only recorded, as there is no side bar in this window.
        sideBarViews.push_back(view);
        return 0;
    }
    int UpdateSideBarPage(int, UINT pageId) override
    {
        sideBarPages.push_back(pageId);
        return 0;
    }
    UINT GetCurrentPageId() override { return pages.GetCurrentPageDlg(); }
    // Records the page to keep but removes none, so the page pointers held by the fixture stay
    // valid.
    void ResetPages(UINT keepId) override { resets.push_back(keepId); }
    CKPropertiesPages* GetWizardPages() override { return &pages; }

    CKPropertiesPages pages;
    // Page ids in the order of insertion, parallel to the page indexes of the host.
    std::vector<UINT> ids;
    // Show empties this list, so that it holds what the pages asked for and not what the test did.
    std::vector<UINT> goneTo;
    std::vector<int> sideBarViews;
    std::vector<UINT> sideBarPages;
    std::vector<UINT> resets;

protected:
    // The base handlers would call EndDialog on Enter or Escape; these empty ones keep the window
    // up.
    void OnOK() override {}
    void OnCancel() override {}
};

// Expected texts are read from the resources instead of being spelled out, so rewording a string
// breaks no test.
CString Text(UINT id)
{
    return qxtest::ResourceText(id);
}

// True for folders as well as for files, since it asks only for attributes.
bool Exists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Gives each test a wizard window with four pages, a redirected application data folder and a new
// project in the shared job manager. 2002 and 2243 are the pages under test; 2001 and 2174 are
// plain fixture pages for the steps before and after them. Tests move with Show, GoNextPage and
// GoPreviousPage and read the results from the pages, from the job manager and from the records of
// WizardWindow.
class JobPages : public ::testing::Test
{
protected:
    JobPages() : m_folder(qxtest::TestFolder()), m_appData(m_folder + "\\AppData") {}

    void SetUp() override
    {
        theDateTimeFormat.Load();  // as the program does at start-up
        // The pages find the main window through the thread.
        m_pPreviousThread = AfxGetThread();
        // Swapped in before the window and the pages are created; TearDown puts the previous
        // thread back.
        AfxSetThread(&m_thread);
        m_wnd.Create(IDD_FRAME_WINDOW, NULL);
        SetClientSize(m_wnd.m_hWnd, 560, 420);
        m_wnd.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        m_wnd.pages.Create(&m_wnd, CRect(0, 0, 560, 420), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF);
        // Set once the window and its host exist and before the first page is added.
        m_thread.m_pMainWnd = &m_wnd;
        // The order of these calls fixes the indexes: 2001 is 0, 2002 is 1, 2174 is 2 and 2243 is
        // 3.
        Add(2001, new FrameSubPage(IDD_FRAME_HOME));
        Add(2002, m_pJobPage = new CKPage_ProjectSettings);
        Add(2174, new FrameSubPage(IDD_FRAME_SUB_B));
        Add(2243, m_pLoadedPage = new CKPage_ProjectSettings_Edit);
        // The job manager outlives the single test, so each one starts with a new project that
        // does not count as loaded.
        Job().CreateNewProject();
        Job().m_dwLoadedJob = 0;
    }
    void TearDown() override
    {
        // Not the main window any more when it goes, or its end would post a quit.
        m_thread.m_pMainWnd = NULL;
        // m_thread is a member and dies with the fixture, so the framework must point to the
        // previous thread again before that.
        AfxSetThread(m_pPreviousThread);
        if (::IsWindow(m_wnd.m_hWnd))
            m_wnd.DestroyWindow();
        Job().ResetPages();
        Job().DeleteWorkFolder(TRUE);
        // Goes last, when the windows and the job manager no longer need the files in it.
        qxtest::RemoveTree(m_folder);
    }

    // Keeps ids in step with the pages of the host. A page inserted in some other way would shift
    // the indexes and make GoToPage show the wrong one.
    void Add(UINT id, CKPageDlg* pPage)
    {
        m_wnd.pages.InsertPage(id, pPage, KPAGE_SHOWBAR, FALSE);
        m_wnd.ids.push_back(id);
    }
    // goneTo is cleared again after the change, which drops the test's own request and also those
    // made during the activation itself. The side bar records are left alone, so they add up over
    // several calls.
    void Show(UINT id)
    {
        m_wnd.goneTo.clear();
        m_wnd.GoToPage(id);
        m_wnd.goneTo.clear();
        qxtest::PumpMessages();
    }
    static CProjectDataManager& Job() { return theBackupManager.m_ProjectDataManager; }
    CString JobsFolder() const { return CString(m_appData.c_str()) + "\\Brannock\\QXRZada\\Jobs"; }

    // A saved job as the job record stores it, with a job time of our choosing.
    void WriteJob(const CString& name, CTime created, CTime jobTime)
    {
        // Starts from the defaults, so that a job is complete and differs only in its name,
        // description and two times.
        CProjectData job;
        job.LoadDefaults();
        job.m_csJobName = name;
        job.m_csDescription = "about " + name;
        job.m_tCreationTime = created;
        job.m_tJobTime = jobTime;
        CString folder = JobsFolder() + "\\" + name;
        CreateFolder(folder);
        CFile file;
        // ASSERT_TRUE works only in a function returning void and leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(file.Open(folder + "\\JobSettings.dat", CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        job.Serialize(ar);
        // Close flushes what the archive still buffers, so it has to come before the file is
        // closed.
        ar.Close();
        file.Close();
    }

    CKPage_Project_CreateJob* CreatePage() const { return m_pJobPage->GetCreateJobPage(); }
    CKPage_Project_EditJob* SavedPage() const { return m_pJobPage->GetEditJobPage(); }
    // CheckRadioButton moves the mark without telling the page, so the click is sent by hand. The
    // page may refuse to switch, as it does when the new job's name is bad; a test that needs the
    // list should check the inner index afterwards.
    void ChooseSavedJobs()
    {
        m_pJobPage->CheckRadioButton(IDC_JOB_NEW, IDC_JOB_SAVED, IDC_JOB_SAVED);
        m_pJobPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_SAVED, BN_CLICKED),
                                (LPARAM)m_pJobPage->GetDlgItem(IDC_JOB_SAVED)->m_hWnd);
        qxtest::PumpMessages();
    }
    // Reads the rows from top to bottom, either their headlines or, with subText, the lines below
    // them. An empty list gives an empty vector.
    std::vector<std::string> ListTexts(bool subText = false)
    {
        std::vector<std::string> rows;
        CItemListBox& list = SavedPage()->GetJobList();
        for (int i = 0; i < list.GetCount(); ++i) {
            char text[256] = "";
            ITEMLISTBOX_ITEM item = {};
            item.nIndex = i;
            item.nMask = subText ? ILBIF_SUBTEXT : ILBIF_TEXT;
            // Both pointers may share one buffer because nMask asks for just one of the two texts.
            item.pszText = item.pszSubText = text;
            item.cchTextMax = item.cchSubTextMax = sizeof(text);
            EXPECT_TRUE(list.GetItem(&item));
            rows.push_back(text);
        }
        return rows;
    }
    void LoadTheSavedJob(bool doubleClick);
    BOOL Enabled(CWnd* pPage, UINT id) { return pPage->GetDlgItem(id)->IsWindowEnabled(); }
    BOOL NextEnabled() { return m_wnd.pages.GetNextButton()->IsWindowEnabled(); }

    std::string m_folder;
    std::string m_appData;
    // Members are built in the order of declaration and destroyed in reverse. Placed after
    // m_appData, the redirection can use that path, and it is in force before the window below is
    // built and until after it is destroyed.
    qxtest::AppDataRedirect m_redirect{m_appData};
    qxtest::AllowDialogs m_allow;
    WizardWindow m_wnd;
    // Never started as a thread. It only carries m_pMainWnd, through which the pages find the
    // wizard window.
    CWinThread m_thread;
    CWinThread* m_pPreviousThread = NULL;
    // Both pages are made in SetUp and handed to the host; the fixture does not delete them.
    CKPage_ProjectSettings* m_pJobPage = NULL;
    CKPage_ProjectSettings_Edit* m_pLoadedPage = NULL;
};

// Pressing Next takes the fields over into the job: the name is trimmed, so "  Weekly  " becomes
// "Weekly", and the description and the shortcut flag follow it.
TEST_F(JobPages, ANewJobTakesItsNameAndNextGoesToTheMediaType)
{
    Show(2002);
    ASSERT_EQ(2002u, m_wnd.pages.GetCurrentPageDlg());
    EXPECT_EQ(std::vector<UINT>{2002}, m_wnd.sideBarPages);
    EXPECT_EQ(0, m_pJobPage->GetInnerHost()->GetCurrentIndex());
    CString shown;
    CreatePage()->GetDlgItemText(IDC_JOB_NAME, shown);
    EXPECT_STREQ(Job().GetJobName(), shown);
    EXPECT_STREQ(Text(IDS_JOB_PAGE_TITLE), m_pJobPage->GetCaptionPanel().GetTitle());
    EXPECT_STREQ(Text(IDS_CREATE_JOB_TITLE), CreatePage()->GetCaptionPanel().GetTitle());
    EXPECT_TRUE(NextEnabled());
    // The page itself arms both directions when it is shown: 2174 for Next and 2001 for the way
    // back.
    EXPECT_EQ(2174u, m_wnd.pages.GetNextOverride());
    EXPECT_EQ(2001u, m_wnd.pages.GetPreviousOverride());
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "job_page_new_job");

    CreatePage()->SetDlgItemText(IDC_JOB_NAME, "  Weekly  ");
    CreatePage()->SetDlgItemText(IDC_JOB_DESCRIPTION, "Documents, every Friday");
    CreatePage()->CheckDlgButton(IDC_JOB_SHORTCUT, BST_CHECKED);
    // No answer is queued, because an accepted name must not raise a message at all.
    qxtest::ScriptedPrompts prompts;
    m_wnd.pages.GoNextPage();
    EXPECT_EQ(2174u, m_wnd.pages.GetCurrentPageDlg());
    EXPECT_TRUE(prompts.Seen().empty());
    EXPECT_STREQ("Weekly", Job().GetJobName());
    EXPECT_STREQ("Documents, every Friday", Job().m_csDescription);
    EXPECT_TRUE(Job().m_bDesktopShortcut);
    // Naming a job writes nothing yet.
    EXPECT_FALSE(Exists(JobsFolder() + "\\Weekly"));
}

// Each bad name must give exactly one message and leave the page, the job's name and the disk as
// they were.
TEST_F(JobPages, BadJobNamesKeepThePageWithTheFocusOnTheName)
{
    struct Case
    {
        std::string name;
        UINT message;
    };
    // Three spaces give the same message as an empty name, while the 61 characters are one more
    // than the longest name accepted at the end of this test.
    const Case kCases[] = {
        {"", IDS_INVALID_NAME},
        {"   ", IDS_INVALID_NAME},
        {"a.b", IDS_JOB_NAME_INVALID},
        {"a/b", IDS_JOB_NAME_INVALID},
        {"..", IDS_JOB_NAME_INVALID},
        {"a:b", IDS_JOB_NAME_INVALID},
        {std::string(61, 'j'), IDS_JOB_NAME_TOO_LONG},
    };
    Show(2002);
    const CString before = Job().GetJobName();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CreatePage()->SetDlgItemText(IDC_JOB_NAME, c.name.c_str());
        // Made anew in each round, so that Seen() holds the message of this name only.
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        m_wnd.pages.GoNextPage();
        EXPECT_EQ(2002u, m_wnd.pages.GetCurrentPageDlg());
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_STREQ(Text(c.message), prompts.Seen()[0].text.c_str());
        EXPECT_EQ(CreatePage()->GetDlgItem(IDC_JOB_NAME)->m_hWnd, ::GetFocus());
        // A refused change must leave both targets armed, so that the buttons still work once the
        // name has been corrected.
        EXPECT_EQ(2174u, m_wnd.pages.GetNextOverride());
        EXPECT_EQ(2001u, m_wnd.pages.GetPreviousOverride());
        EXPECT_STREQ(before, Job().GetJobName());
    }
    // Nothing was written for any of them.
    CStringArray made;
    theGlobals.ListFolder(made, JobsFolder(), "*.*", FALSE);
    EXPECT_EQ(0, made.GetSize());
    // Sixty characters are still a name.
    CreatePage()->SetDlgItemText(IDC_JOB_NAME, std::string(60, 'j').c_str());
    qxtest::ScriptedPrompts none;
    m_wnd.pages.GoNextPage();
    EXPECT_EQ(2174u, m_wnd.pages.GetCurrentPageDlg());
}

// Going back asks first. Cancel keeps the page and both targets, OK goes home, and the name is not
// checked in this direction.
TEST_F(JobPages, ReturningHomeAsksAndCancelKeepsThePageArmed)
{
    Show(2002);
    {
        // The block ends this recorder before the next one is made, so each sees only its own
        // prompt.
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDCANCEL);
        m_wnd.pages.GoPreviousPage();
        EXPECT_EQ(2002u, m_wnd.pages.GetCurrentPageDlg());
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_STREQ(Text(IDS_CONFIRM_HOME), prompts.Seen()[0].text.c_str());
        // The masks leave only the buttons and the icon to compare; other flags, such as the
        // default button, do not matter.
        EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION), prompts.Seen()[0].type & (MB_TYPEMASK | MB_ICONMASK));
        EXPECT_EQ(2001u, m_wnd.pages.GetPreviousOverride());
        EXPECT_EQ(2174u, m_wnd.pages.GetNextOverride());
    }
    // Even a name that would be refused does not hold the way home.
    CreatePage()->SetDlgItemText(IDC_JOB_NAME, "");
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    m_wnd.pages.GoPreviousPage();
    EXPECT_EQ(2001u, m_wnd.pages.GetCurrentPageDlg());
    EXPECT_EQ(1u, prompts.Seen().size());
}

TEST_F(JobPages, SavedJobsAreListedNewestFirstWithTheirDates)
{
    // The newest job time seen so far goes to the top; the others go second,
    // as the folders come in name order.
    WriteJob("Alpha", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 4, 10, 0, 0));
    WriteJob("Beta", CTime(2004, 1, 3, 9, 30, 0), CTime(2004, 3, 6, 10, 0, 0));
    WriteJob("Delta", CTime(2004, 1, 4, 9, 30, 0), CTime(2004, 3, 5, 10, 0, 0));
    WriteJob("Gamma", CTime(2004, 1, 5, 9, 30, 0), CTime(2004, 3, 1, 10, 0, 0));
    // A folder whose job cannot be read is not offered.
    CreateFolder(JobsFolder() + "\\Broken");
    // A single byte is too short for a job record, so reading it has to fail.
    qxtest::WriteFileBytes(std::string(JobsFolder()) + "\\Broken\\JobSettings.dat", "\x01");
    Show(2002);
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);  // a damaged file may report its read error
    ChooseSavedJobs();
    // Index 1 is the sub-page with the saved jobs, 0 the one for a new job. Without the switch the
    // checks below would mean nothing.
    ASSERT_EQ(1, m_pJobPage->GetInnerHost()->GetCurrentIndex());
    // Alpha (4 March) comes first. Beta (6 March) is newer and goes on top. Delta (5 March) is
    // older than Beta and goes second, above Alpha. Gamma (1 March) goes second as well, above
    // Delta. So below the top row the order is that of insertion and not of dates.
    EXPECT_EQ((std::vector<std::string>{"Beta", "Gamma", "Delta", "Alpha"}), ListTexts());

    CString created, last;
    // The lower text of a row is the line with the creation time followed directly by the one with
    // the last backup. Row 0 is Beta, hence its two times here.
    AfxFormatString2(created, IDS_JOB_CREATED_ON, theDateTimeFormat.FormatDate(CTime(2004, 1, 3, 9, 30, 0)),
                     theDateTimeFormat.FormatTime(CTime(2004, 1, 3, 9, 30, 0)));
    AfxFormatString2(last, IDS_JOB_LAST_BACKUP, theDateTimeFormat.FormatDate(CTime(2004, 3, 6, 10, 0, 0)),
                     theDateTimeFormat.FormatTime(CTime(2004, 3, 6, 10, 0, 0)));
    // Checks the expected text itself: if the format string were empty, an equally empty row would
    // pass the comparison.
    ASSERT_NE(-1, created.Find("2004"));
    EXPECT_EQ(std::string(created + last), ListTexts(true)[0]);
    ITEMLISTBOX_ITEM item = {};
    item.nMask = ILBIF_STYLE | ILBIF_FORMAT | ILBIF_IMAGE;
    // Odd starting values tell a field that was written from one left alone: the format comes back
    // as 0, while the image keeps its -7.
    item.nFormat = 99;
    item.nImage = -7;
    ASSERT_TRUE(SavedPage()->GetJobList().GetItem(&item));
    EXPECT_EQ(0x12u, item.nStyle);
    EXPECT_EQ(0u, item.nFormat);
    EXPECT_EQ(-7, item.nImage);  // no image
    EXPECT_EQ(40, SavedPage()->GetJobList().GetItemHeight(0));
    EXPECT_STREQ(Text(IDS_LOAD_JOB_TITLE), SavedPage()->GetCaptionPanel().GetTitle());

    // Nothing selected yet: no Load, no information, no Next.
    EXPECT_FALSE(Enabled(SavedPage(), IDC_JOB_LOAD));
    EXPECT_FALSE(Enabled(SavedPage(), IDC_JOB_INFO));
    EXPECT_TRUE(Enabled(SavedPage(), IDC_JOB_MANAGE));
    EXPECT_FALSE(NextEnabled());
    // SetCurSel sends no LBN_SELCHANGE, so the page learns of the selection only through the
    // message sent by hand.
    SavedPage()->GetJobList().SetCurSel(1);
    SavedPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, LBN_SELCHANGE),
                             (LPARAM)SavedPage()->GetJobList().m_hWnd);
    EXPECT_TRUE(Enabled(SavedPage(), IDC_JOB_LOAD));
    EXPECT_TRUE(Enabled(SavedPage(), IDC_JOB_INFO));
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "job_page_saved_jobs");
}

// No job is written first. Activating the page turns Next on for a new job, so on a return it has
// to look at which sub-page is shown.
TEST_F(JobPages, AnEmptyListLeavesLoadInformationAndNextDisabled)
{
    Show(2002);
    ChooseSavedJobs();
    EXPECT_EQ(0, SavedPage()->GetJobList().GetCount());
    EXPECT_FALSE(Enabled(SavedPage(), IDC_JOB_LOAD));
    EXPECT_FALSE(Enabled(SavedPage(), IDC_JOB_INFO));
    EXPECT_FALSE(NextEnabled());
    // Coming back to the job page keeps Next off while the list is shown.
    Show(2174);
    Show(2002);
    EXPECT_FALSE(NextEnabled());
}

// Loads the only saved job by the Load button or by a double click on its row.
void JobPages::LoadTheSavedJob(bool doubleClick)
{
    WriteJob("Nightly", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 4, 10, 0, 0));
    Show(2002);
    ChooseSavedJobs();
    SavedPage()->GetJobList().SetCurSel(0);
    qxtest::ScriptedPrompts prompts;
    // A successful load reports itself in a message, which needs an answer before the page goes
    // on.
    prompts.Answer(IDOK);
    if (doubleClick)
        SavedPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, LBN_DBLCLK),
                                 (LPARAM)SavedPage()->GetJobList().m_hWnd);
    else
        SavedPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_LOAD, BN_CLICKED),
                                 (LPARAM)SavedPage()->GetDlgItem(IDC_JOB_LOAD)->m_hWnd);
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_STREQ(Text(IDS_JOB_LOADED), prompts.Seen()[0].text.c_str());
    EXPECT_STREQ("Nightly", Job().GetJobName());
    EXPECT_STREQ("about Nightly", Job().m_csDescription);
    // SetUp put this to 0, so 1 shows that the current job now counts as one loaded from the list.
    EXPECT_EQ(1u, Job().m_dwLoadedJob);
    // A load asks the wizard for three things, each exactly once: to reset the pages but keep
    // 2002, to switch the side bar to view 1, and to go to 2243.
    EXPECT_EQ(std::vector<UINT>{2002}, m_wnd.resets);
    EXPECT_EQ(std::vector<int>{1}, m_wnd.sideBarViews);
    EXPECT_EQ(std::vector<UINT>{2243}, m_wnd.goneTo);
    ASSERT_EQ(2243u, m_wnd.pages.GetCurrentPageDlg());
    CString shown;
    m_pLoadedPage->GetDlgItemText(IDC_JOB_NAME, shown);
    EXPECT_STREQ("Nightly", shown);
    EXPECT_STREQ(Text(IDS_EDIT_JOB_TITLE), m_pLoadedPage->GetCaptionPanel().GetTitle());
    // The page of a loaded job takes the place of the job page between the same two neighbours.
    EXPECT_EQ(2001u, m_wnd.pages.GetPreviousOverride());
    EXPECT_EQ(2174u, m_wnd.pages.GetNextOverride());
    EXPECT_TRUE(NextEnabled());
}

TEST_F(JobPages, LoadButtonLoadsTheSelectedJobAndShowsTheLoadedJobPage)
{
    LoadTheSavedJob(false);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "job_page_loaded_job");
}

TEST_F(JobPages, ADoubleClickOnARowLoadsItLikeTheLoadButton)
{
    LoadTheSavedJob(true);
}

// The file changed between listing and loading: nothing of the program's
// state may move, the engine included.
TEST_F(JobPages, ADamagedSavedJobLeavesEverythingAsItWas)
{
    WriteJob("Nightly", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 4, 10, 0, 0));
    Show(2002);
    ChooseSavedJobs();
    CreatePage();
    // A description that is in no file marks the live job, so a load that overwrote the job before
    // it failed would be noticed.
    Job().m_csDescription = "the live job";
    const CString liveName = Job().GetJobName();
    const HWND hEditPage = Job().GetPageWnd(CProjectDataManager::PAGE_EDIT_PROJECT);
    // Has to exist already, or two NULL handles would pass the comparison at the end.
    ASSERT_TRUE(hEditPage != NULL);
    theBackupManager.m_nCurrentDataPage = 2031;
    // Damaged only after the list was filled, so the row is still there to be selected.
    qxtest::WriteFileBytes(std::string(JobsFolder()) + "\\Nightly\\JobSettings.dat", "\x05\x00garbage");
    SavedPage()->GetJobList().SetCurSel(0);
    qxtest::ScriptedPrompts prompts;
    // Two answers, because the read error may be reported before the message that the load failed.
    // Only the last prompt is checked.
    prompts.Answer(IDOK);
    prompts.Answer(IDOK);
    SavedPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_LOAD, BN_CLICKED),
                             (LPARAM)SavedPage()->GetDlgItem(IDC_JOB_LOAD)->m_hWnd);
    ASSERT_FALSE(prompts.Seen().empty());
    EXPECT_STREQ(Text(IDS_LOAD_JOB_FAILED), prompts.Seen().back().text.c_str());
    EXPECT_STREQ(liveName, Job().GetJobName());
    EXPECT_STREQ("the live job", Job().m_csDescription);
    EXPECT_EQ(0u, Job().m_dwLoadedJob);
    EXPECT_EQ(hEditPage, Job().GetPageWnd(CProjectDataManager::PAGE_EDIT_PROJECT));
    EXPECT_EQ(2031, theBackupManager.m_nCurrentDataPage);
    // The load has to fail before it asks the wizard for anything.
    EXPECT_TRUE(m_wnd.goneTo.empty());
    EXPECT_TRUE(m_wnd.resets.empty());
    EXPECT_EQ(2002u, m_wnd.pages.GetCurrentPageDlg());
}

// Each value goes in front of its marker and the marker stays in the text. Values are escaped for
// HTML: "A<b>" in front of the JobName marker becomes "A&lt;b&gt;", and the quotes in the output
// path become "&quot;".
TEST_F(JobPages, JobInformationFillsTheMarkersThatTheTemplateHas)
{
    CProjectData record;
    record.LoadDefaults();
    record.m_csDescription = "Mine & <yours>";
    record.m_tCreationTime = CTime(2004, 1, 2, 9, 30, 0);
    record.m_tJobTime = CTime(2004, 3, 4, 10, 0, 0);
    record.m_csJobOutputFilePath = "D:\\Backups\\\"Q\".qxr";
    const CString all = "<!--JobName-->|<!--Desc-->|<!--DateCreate-->|<!--DateModifie-->|<!--BackupType-->|"
                        "<!--MediaType-->|<!--CompType-->|<!--SecurityType-->|<!--Output-->";
    CString filled = CKPage_Project_EditJob::FillJobInfo(all, "A<b>", record);
    const CString want = "A&lt;b&gt;<!--JobName-->|Mine &amp; &lt;yours&gt;<!--Desc-->|" +
                         theDateTimeFormat.FormatDateTime(record.m_tCreationTime) + "<!--DateCreate-->|" +
                         theDateTimeFormat.FormatDateTime(record.m_tJobTime) + "<!--DateModifie-->|" +
                         record.GetBackupTypeText() + "<!--BackupType-->|" + record.GetMediaTypeText() +
                         "<!--MediaType-->|" + record.GetCompressionText() + "<!--CompType-->|" +
                         record.GetSecurityText() + "<!--SecurityType-->|D:\\Backups\\&quot;Q&quot;.qxr<!--Output-->";
    EXPECT_STREQ(want, filled);
    // Without the description's marker the others are filled all the same.
    CString partial = all;
    // The bar is removed together with the marker, so the creation date directly follows the
    // name's part, as the check at position 0 expects.
    partial.Replace("<!--Desc-->|", "");
    filled = CKPage_Project_EditJob::FillJobInfo(partial, "Job", record);
    EXPECT_EQ(-1, filled.Find("Mine"));
    EXPECT_EQ(0, filled.Find("Job<!--JobName-->|" + theDateTimeFormat.FormatDateTime(record.m_tCreationTime)));
    EXPECT_NE(-1, filled.Find("&quot;Q&quot;.qxr<!--Output-->"));
}

TEST_F(JobPages, JobInformationPageComesFromThePagesModule)
{
    WriteJob("Nightly", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 4, 10, 0, 0));
    Show(2002);
    ChooseSavedJobs();
    const CString saved = theGlobals.m_strPagesModule;
    // Changed for the one call only and put back before the first check, so that a failing ASSERT
    // cannot leave it changed for later tests.
    theGlobals.m_strPagesModule = "QXRPages.dll";
    const CString path = SavedPage()->WriteJobInfoPage("Nightly");
    theGlobals.m_strPagesModule = saved;
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_EQ(".html", std::string(path.Right(5)));
    std::string bytes = qxtest::ReadFileBytes(std::string(path));
    ::DeleteFileA(path);
    // UTF-16 with its byte-order mark.
    ASSERT_GE(bytes.size(), 2u);
    // Skips the two bytes of the mark; what follows is read as wchar_t, which takes two bytes on
    // Windows.
    std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(std::wstring::npos, wide.find(L"Nightly<!--JobName-->"));
    EXPECT_NE(std::wstring::npos, wide.find(L"about Nightly<!--Desc-->"));

    // A job whose record is gone gives message 295 and no page.
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    EXPECT_TRUE(SavedPage()->WriteJobInfoPage("Gone").IsEmpty());
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_STREQ(Text(IDS_JOB_INFO_FAILED), prompts.Seen()[0].text.c_str());
}

// The radio buttons show the sub-page that is shown: a new job whose name is
// refused keeps its sub-page and its radio button.
TEST_F(JobPages, ARefusedNameKeepsTheNewJobSubPageAndItsRadio)
{
    Show(2002);
    CreatePage()->SetDlgItemText(IDC_JOB_NAME, "a|b");
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    // The click asks to leave the new-job sub-page, which refuses because of "a|b".
    // CheckRadioButton has moved the mark to the saved jobs by then, so the page has to move it
    // back.
    ChooseSavedJobs();
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_STREQ(Text(IDS_JOB_NAME_INVALID), prompts.Seen()[0].text.c_str());
    EXPECT_EQ(0, m_pJobPage->GetInnerHost()->GetCurrentIndex());
    EXPECT_EQ(BST_CHECKED, m_pJobPage->IsDlgButtonChecked(IDC_JOB_NEW));
    EXPECT_EQ(BST_UNCHECKED, m_pJobPage->IsDlgButtonChecked(IDC_JOB_SAVED));
}

// The purge settings open only for a page the job manager accepts.
TEST_F(JobPages, PurgeSettingsOpenOnlyAfterTheNameWasAccepted)
{
    Show(2002);
    CreatePage()->SetDlgItemText(IDC_JOB_NAME, "");
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        CreatePage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_PURGE, BN_CLICKED),
                                  (LPARAM)CreatePage()->GetDlgItem(IDC_JOB_PURGE)->m_hWnd);
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_STREQ(Text(IDS_INVALID_NAME), prompts.Seen()[0].text.c_str());
    }
    CreatePage()->SetDlgItemText(IDC_JOB_NAME, "Weekly");
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);  // the dialog, as if confirmed unchanged
    CreatePage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_PURGE, BN_CLICKED),
                              (LPARAM)CreatePage()->GetDlgItem(IDC_JOB_PURGE)->m_hWnd);
    ASSERT_EQ(1u, prompts.Seen().size());
    // Dialogs are recorded like messages, together with their template. A single entry of this
    // kind means that no message about the name came before it.
    EXPECT_EQ(AFX_PROMPT::dialog, prompts.Seen()[0].kind);
    EXPECT_EQ(static_cast<UINT>(IDD_PURGE_SETTINGS), prompts.Seen()[0].templateId);
    // Opening the purge settings has already put the name into the job, along with the file name
    // made from it, although Next was not pressed.
    EXPECT_STREQ("Weekly", Job().GetJobName());
    EXPECT_STREQ("Weekly.qxr", Job().m_csJobFileName);
}

// A loaded job's new name moves its folder; a taken name or a folder that
// cannot move keeps the page with the targets armed again.
TEST_F(JobPages, RenamingTheLoadedJobMovesItsFolder)
{
    // A message of 0 stands for a rename that must succeed. It decides whether a prompt is
    // answered and which of the two groups of checks runs.
    struct Case
    {
        const char* name;
        const char* typed;
        bool removeFolder;
        UINT message;
    };
    const Case kCases[] = {
        {"free name", "Evening", false, 0},
        {"another job's name", "Other", false, IDS_JOB_NAME_EXISTS},
        {"the folder is gone", "Evening", true, IDS_JOB_RENAME_FAILED},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a folder "Evening" behind. If it stayed, the third case could meet
        // a taken name where it wants a missing folder.
        qxtest::RemoveTree(std::string(JobsFolder()));
        WriteJob("Nightly", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 4, 10, 0, 0));
        WriteJob("Other", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 4, 10, 0, 0));
        ASSERT_EQ(CProjectData::kLoadOk, Job().LoadPreviousProject("Nightly"));
        // Set by hand, because the job is loaded here through the manager and not through the list
        // of saved jobs.
        Job().m_dwLoadedJob = 1;
        Show(2243);
        // Removed only after the page is shown: the job is complete in memory, but there is no
        // folder left to move.
        if (c.removeFolder)
            qxtest::RemoveTree(std::string(JobsFolder() + "\\Nightly"));
        m_pLoadedPage->SetDlgItemText(IDC_JOB_NAME, c.typed);
        qxtest::ScriptedPrompts prompts;
        if (c.message != 0)
            prompts.Answer(IDOK);
        m_wnd.pages.GoNextPage();
        if (c.message == 0) {
            EXPECT_EQ(2174u, m_wnd.pages.GetCurrentPageDlg());
            EXPECT_TRUE(prompts.Seen().empty());
            EXPECT_FALSE(Exists(JobsFolder() + "\\Nightly"));
            EXPECT_TRUE(Exists(JobsFolder() + "\\Evening\\JobSettings.dat"));
            // Read back from disk, because the record in the moved folder must carry the new name
            // too and not only the job in memory.
            CProjectData saved;
            ASSERT_TRUE(Job().LoadJobByName(&saved, "Evening"));
            EXPECT_STREQ("Evening", saved.m_csJobName);
            EXPECT_STREQ("Evening", Job().GetJobName());
            continue;
        }
        EXPECT_EQ(2243u, m_wnd.pages.GetCurrentPageDlg());
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_STREQ(Text(c.message), prompts.Seen()[0].text.c_str());
        // The name in memory changes only when the folder could be moved, so a refused rename
        // keeps "Nightly".
        EXPECT_STREQ("Nightly", Job().GetJobName());
        EXPECT_EQ(2174u, m_wnd.pages.GetNextOverride());
        EXPECT_EQ(2001u, m_wnd.pages.GetPreviousOverride());
        EXPECT_FALSE(Exists(JobsFolder() + "\\Evening"));
        EXPECT_TRUE(Exists(JobsFolder() + "\\Other\\JobSettings.dat"));
        if (c.message == IDS_JOB_NAME_EXISTS) {
            EXPECT_EQ(m_pLoadedPage->GetDlgItem(IDC_JOB_NAME)->m_hWnd, ::GetFocus());
        }
    }
}

// Runs from a timer while the manage dialog has its own message loop, since the test itself is
// waiting for the dialog then. Ticks that find no dialog just wait for the next one. Once it is
// found, the timer is stopped first, so that the job is deleted only once even if further messages
// are handled meanwhile. The close is posted and so handled after this callback has returned.
void CALLBACK DeleteFirstJobAndClose(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND hDlg = qxtest::FindOwnDialog("Manage Backup Jobs");
    if (hDlg == NULL)
        return;
    ::KillTimer(NULL, id);
    HWND hList = ::GetDlgItem(hDlg, IDC_MANAGE_LIST);
    // The dialog's first row is "Alpha" here, although the list on the page has "Beta" on top.
    ListView_SetItemState(hList, 0, LVIS_SELECTED, LVIS_SELECTED);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_MANAGE_DELETE, BN_CLICKED),
                   (LPARAM)::GetDlgItem(hDlg, IDC_MANAGE_DELETE));
    ::PostMessageA(hDlg, WM_CLOSE, 0, 0);
}

// The manage dialog changed the saved jobs: the list is filled again. Its
// own behaviour is tested with the dialogs.
TEST_F(JobPages, ManageJobsRefillsTheListAfterAChange)
{
    WriteJob("Alpha", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 4, 10, 0, 0));
    WriteJob("Beta", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 5, 10, 0, 0));
    Show(2002);
    ChooseSavedJobs();
    ASSERT_EQ((std::vector<std::string>{"Beta", "Alpha"}), ListTexts());
    // With "Beta" selected the page enables Load; refilling the list must drop the selection and
    // disable it again.
    SavedPage()->GetJobList().SetCurSel(0);
    SavedPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_LIST, LBN_SELCHANGE),
                             (LPARAM)SavedPage()->GetJobList().m_hWnd);
    qxtest::ScriptedPrompts prompts;
    // This answer lets the dialog really open, so that the timer callback can work in it.
    prompts.Answer(AFX_PROMPT_SHOW);
    // The dialog deletes the first job of its list and is closed.
    const UINT_PTR timer = ::SetTimer(NULL, 0, 10, DeleteFirstJobAndClose);
    // Returns when the dialog has been closed. The timer is stopped once more afterwards, in case
    // the callback never found the dialog.
    SavedPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_MANAGE, BN_CLICKED),
                             (LPARAM)SavedPage()->GetDlgItem(IDC_JOB_MANAGE)->m_hWnd);
    ::KillTimer(NULL, timer);
    EXPECT_FALSE(Exists(JobsFolder() + "\\Alpha"));
    EXPECT_EQ(std::vector<std::string>{"Beta"}, ListTexts());
    EXPECT_FALSE(Enabled(SavedPage(), IDC_JOB_LOAD));
}

// Where the tip was seen, in screen coordinates, and empty until then. The callbacks get no
// pointer to the test, so they share globals, which the test resets before it starts the timer.
CRect g_infoTip;

// Knows the tip by its size alone, 460 by 260, among the visible windows of this thread. Returning
// FALSE ends the search at the first match.
BOOL CALLBACK FindInfoTip(HWND hWnd, LPARAM)
{
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    if (!::IsWindowVisible(hWnd) || rc.Size() != CSize(460, 260))
        return TRUE;
    g_infoTip = rc;
    return FALSE;
}

// Counts the ticks without a tip: 100 of them at 20 milliseconds each make the two seconds.
int g_infoTicks = 0;

// Closes the job information tip once it is seen, or after two seconds
// whatever opened, so that a wrong tip fails the test rather than hangs it.
void CALLBACK CloseInfoTip(HWND, UINT, UINT_PTR id, DWORD)
{
    ::EnumThreadWindows(::GetCurrentThreadId(), FindInfoTip, 0);
    // Returns as long as no tip has been seen and fewer than 100 ticks have passed. Once the tip
    // is found, the counter is no longer touched.
    if (g_infoTip.IsRectEmpty() && ++g_infoTicks < 100)
        return;
    ::KillTimer(NULL, id);
    // Escape goes to the window with the focus, or to the active one if none has it. It is posted,
    // so the tip's own message loop handles it after this callback has returned.
    HWND hActive = ::GetActiveWindow();
    ::PostMessageA(::GetFocus() != NULL ? ::GetFocus() : hActive, WM_KEYDOWN, VK_ESCAPE, 1);
}

TEST_F(JobPages, JobInformationOpensATipBelowItsButton)
{
    WriteJob("Nightly", CTime(2004, 1, 2, 9, 30, 0), CTime(2004, 3, 4, 10, 0, 0));
    Show(2002);
    ChooseSavedJobs();
    SavedPage()->GetJobList().SetCurSel(0);
    const CString saved = theGlobals.m_strPagesModule;
    theGlobals.m_strPagesModule = "QXRPages.dll";
    g_infoTip.SetRectEmpty();
    g_infoTicks = 0;
    // Started before the click, because the click does not return until the tip is closed.
    const UINT_PTR timer = ::SetTimer(NULL, 0, 20, CloseInfoTip);
    qxtest::ScriptedPrompts none;
    SavedPage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOB_INFO, BN_CLICKED),
                             (LPARAM)SavedPage()->GetDlgItem(IDC_JOB_INFO)->m_hWnd);
    ::KillTimer(NULL, timer);
    theGlobals.m_strPagesModule = saved;
    // In screen coordinates, like the rectangle noted for the tip, so the two can be compared
    // directly.
    CRect button;
    SavedPage()->GetDlgItem(IDC_JOB_INFO)->GetWindowRect(&button);
    ASSERT_FALSE(g_infoTip.IsRectEmpty());
    // Below the button, or above it when the screen has no room there.
    EXPECT_TRUE(g_infoTip.top >= button.bottom || g_infoTip.bottom <= button.top);
    // The Escape that closes the tip must not reach the page and close that as well.
    EXPECT_TRUE(SavedPage()->IsWindowVisible());
}

}  // namespace
