// The start-backup page on a real window inside a page host: the engine's
// workers are replaced by hooks that post what a run would post, the
// verification dialog and the boxes are answered through the prompt seam,
// and tables say which outcomes, report mail, purge, shutdown and exit follow.
#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CDlg_Verification.h"
#include "CGlobals.h"
#include "CKPage_StartBackup.h"
#include "COutsideActions.h"
#include "CWizardHost.h"
#include "EngineMessages.h"
#include "FileFunctions.h"
#include "FrameFixture.h"
#include "LaterDialogs.h"
#include "StartPageHosts.h"

namespace {

const LPARAM kNever = -1;  // the backup never ends by itself
// The three numbers are what SendReportMail was given: failed or not, the backup (1 complete, 0
// not) and the test (0 none, 1 passed, 2 errors or no start). Mail(1, 1, 2) is a complete backup
// whose test failed.
typedef std::tuple<int, int, int> Mail;

class RecordedActions : public COutsideActions
{
public:
    // Construction puts the recorder in place and destruction puts the former one back, so
    // recorders must end in the reverse order of their start. Answers works the same way.
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void Execute(HWND, LPCSTR, LPCSTR file, LPCSTR, int) override { executed.push_back(file ? file : ""); }
    void NavigateBrowser(LPCSTR url) override { executed.push_back(url); }
    void PlaySoundFile(LPCSTR) override {}
    // TRUE tells the page that the shutdown was accepted, while counting is all that happens.
    BOOL ExitSystem(UINT, DWORD) override
    {
        shutdowns++;
        return TRUE;
    }
    std::vector<std::string> executed;
    int shutdowns = 0;

private:
    COutsideActions* m_pPrevious;
};

// The verification dialog takes its answer from a queue; boxes are recorded
// and answered OK.
class Answers : public CPromptHandler
{
public:
    Answers() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Answers() override { AfxSetPromptHandler(m_pPrevious); }
    // A queued answer stands in for the verification dialog and is used up, so each visit to the
    // page needs one of its own. With the queue empty, or for another dialog, the answer is cancel
    // unless showDialogs lets the dialog open for real. Boxes never open; their texts are kept for
    // the checks.
    int Prompt(const AFX_PROMPT& prompt) override
    {
        if (prompt.kind == AFX_PROMPT::dialog) {
            dialogs.push_back(prompt.nIDTemplate);
            if (prompt.nIDTemplate == CDlg_Verification::IDD && !verification.empty()) {
                int answer = verification.front();
                verification.pop_front();
                return answer;
            }
            return showDialogs ? AFX_PROMPT_SHOW : IDCANCEL;
        }
        boxes.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        return IDOK;
    }
    std::deque<int> verification;
    BOOL showDialogs = FALSE;  // dialogs without a queued answer are shown
    std::vector<UINT> dialogs;
    std::vector<std::string> boxes;

private:
    CPromptHandler* m_pPrevious;
};

using startpages::FakeMainWindow;
using startpages::PageRequests;
using startpages::kExitCommand;

// What the engine's workers would post, stage by stage.
struct RunScript
{
    // The defaults describe a run in which nothing goes wrong. The table of outcomes fills this
    // struct by position, as in {0, 0, 0, 0, 26} for a test that ends with errors, so a field put
    // in between would shift those rows.
    int backupStart = 0;        // StartBackup's result
    LPARAM backupResult = 0;    // lParam of notification 6
    int skipped = 0;
    int testStart = 0;          // StartTest's result
    int testResult = 25;        // 25, 26, or 0: the test never ends
    int sfxStep = CBackupManager::kSFXNothing;
    int sfxResult = 29;
};

class ScriptedStartPage : public CKPage_StartBackup
{
public:
    explicit ScriptedStartPage(const RunScript& script) : m_script(script)
    {
        // A tick every 10 ms instead of every second lets a short pump show whether the clock
        // runs. Without a refresh delay, progress messages sent one right after the other can be
        // checked one by one.
        m_nTickMs = 10;
        m_nRefreshMs = 0;
    }
    RunScript m_script;
    ULONGLONG m_ullArchiveSize = 0; // what the open archive reads; 0: none open
    int m_nBackups = 0, m_nTests = 0, m_nAborts = 0;
    std::vector<int> m_sfxSteps;
    std::vector<Mail> m_mails;
    std::vector<std::pair<CString, BOOL>> m_testArgs;
    // Called when the backup starts, before the script's messages are posted.
    std::function<void(ScriptedStartPage&)> m_fnBackupStarts;

protected:
    // The messages are posted, not sent, so the page gets this function's result before it handles
    // the first of them. A failed start posts none, and the page must end the run from the result
    // alone.
    int BeginBackup() override
    {
        m_nBackups++;
        if (m_fnBackupStarts)
            m_fnBackupStarts(*this);
        if (m_script.backupStart != 0)
            return m_script.backupStart;
        // Two files, one new and one unchanged: the counters test reads 1, 1 and "2 of 2" after
        // these messages.
        PostMessage(WM_ENGINE_NOTIFY, 5, 2);
        PostMessage(WM_ENGINE_NOTIFY, 0, 0);
        PostMessage(WM_ENGINE_NOTIFY, 3, 0);
        PostMessage(WM_ENGINE_NOTIFY, 4, 2);
        for (int i = 0; i < m_script.skipped; i++)
            PostMessage(WM_ENGINE_NOTIFY, 10, 0);
        // Without notification 6 the page stays in its running state until the test aborts it or
        // sends the message itself.
        if (m_script.backupResult != kNever)
            PostMessage(WM_ENGINE_NOTIFY, 6, m_script.backupResult);
        return 0;
    }
    int BeginTest(const CString& path, BOOL bNamesFile) override
    {
        m_nTests++;
        m_testArgs.emplace_back(path, bNamesFile);
        if (m_script.testStart != 0)
            return m_script.testStart;
        // With 0 nothing is posted and the test goes on running, which the abort and clock tests
        // need.
        if (m_script.testResult != 0)
            PostMessage(WM_ENGINE_NOTIFY, m_script.testResult, 0);
        return 0;
    }
    int GetSFXStep(ULONGLONG* pSize) override
    {
        *pSize = 1000;
        return m_script.sfxStep;
    }
    BOOL RunSFXStep(int step) override
    {
        // The step is noted even when there is nothing to do, hence the {0} in the table of
        // outcomes. TRUE means that work has begun and that its end, 29 or 30, comes by message;
        // FALSE means that no message will follow.
        m_sfxSteps.push_back(step);
        if (step != CBackupManager::kSFXBuild)
            return FALSE;
        PostMessage(WM_ENGINE_NOTIFY, m_script.sfxResult, 0);
        return TRUE;
    }
    BOOL SendReportMail(BOOL failed, int backup, int verify) override
    {
        m_mails.emplace_back(failed ? 1 : 0, backup, verify);
        return TRUE;
    }
    // Nothing is posted back, so the state of the buttons after an abort is the page's own doing
    // and does not wait for the engine.
    void AbortEngine() override { m_nAborts++; }
    ULONGLONG GetOpenVolumeSize() override { return m_ullArchiveSize; }
};

// One showing of the page in its own host.
struct PageRun
{
    // The order of the members matters: requests needs the window handle of the host in frame, and
    // it is destroyed before that window is.
    FrameFixture frame{760, 520};
    PageRequests requests{frame.host.m_hWnd};
    ScriptedStartPage* pPage = nullptr;
};

class StartBackupPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qxtest::TestFolder();
        // The redirection must stand before NewJob asks for the paths of the job's files.
        m_appData = std::make_unique<qxtest::AppDataRedirect>(m_folder + "\\AppData");
        CMRegistryData& settings = theGlobals.m_Registry;
        m_savedVerifyType = settings.VerifyBackupType;
        m_savedShowLog = settings.ShowLog;
        settings.ShowLog = 0;
        // An empty runner makes the verify question unavailable until a test installs its own.
        m_previousRunner = SetLaterDialogRunner(LaterDialog::VerifyAfterBackup, LaterDialogRunner());
        NewJob();
    }
    void TearDown() override
    {
        // The page goes first, while the hooks, the redirection and the engine state it may still
        // use are in place. The rest clears a global engine that later tests share.
        m_run.reset();
        SetLaterDialogRunner(LaterDialog::VerifyAfterBackup, m_previousRunner);
        theGlobals.m_Registry.VerifyBackupType = m_savedVerifyType;
        theGlobals.m_Registry.ShowLog = m_savedShowLog;
        CBackupManager& engine = theBackupManager;
        engine.m_HtmlReport.Empty();
        engine.m_HtmlReport.SetInsertTag("");
        engine.m_arrRunReport.RemoveAll();
        engine.m_csWrittenArchivePath.Empty();
        m_appData.reset();
    }
    // A time-stamped zip job to a folder that purges old runs, tested at once.
    void NewJob()
    {
        CProjectDataManager& job = Job();
        job.CreateNewProject();
        job.m_csJobName = "StartPageTest";
        job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
        job.m_csLocalLanPath = (m_folder + "\\out").c_str();
        // The FTP host and the tape device are set for a local job too, so a test changes the
        // destination by changing m_nMediaType alone.
        job.m_csFTPHost = "ftp.example.org";
        job.m_csTapePath = "\\\\.\\Tape0";
        job.m_nCompressionType = 1;
        job.m_nSecurity = 0;
        job.m_nBackupType = 0;
        job.m_bShutdownAfterRun = FALSE;
        job.m_bExitAfterRun = FALSE;
        job.m_bTimeStamp = TRUE;
        job.m_nPurgeMode = 1;
        job.m_nPurgeRuns = 3;
        job.m_bDesktopShortcut = FALSE;
        // The purge records the run's archive: one that exists.
        CreateDirectoryA((m_folder + "\\out").c_str(), NULL);
        qxtest::WriteFileBytes(m_folder + "\\out\\run.qxr", "archive");
        theBackupManager.m_csWrittenArchivePath = (m_folder + "\\out\\run.qxr").c_str();
        ::DeleteFileA(job.GetJobFilePath("purge.dat", FALSE));
        // With purge.dat and the old report lines gone, Purged() and ReportHas() speak of the next
        // run alone.
        theBackupManager.m_arrRunReport.RemoveAll();
        // A test that wants another verify type must set it after NewJob, which puts it back to 0,
        // test at once.
        theGlobals.m_Registry.VerifyBackupType = 0;
        m_main.exits = 0;
        m_main.sideBarViews.clear();
        m_actions.shutdowns = 0;
        m_answers.boxes.clear();
    }
    static CProjectDataManager& Job() { return theBackupManager.m_ProjectDataManager; }

    // Shows the page (which verifies and runs) and lets the run play out.
    ScriptedStartPage* Show(const RunScript& script, int verification = IDOK,
                            std::function<void(ScriptedStartPage&)> onBackup = nullptr)
    {
        // The old page and its window are destroyed first; assigning a new PageRun straight away
        // would build the second window while the first still lived.
        m_run.reset();
        m_run = std::make_unique<PageRun>();
        m_pPage = m_run->frame.Add(IDD_START_BACKUP, new ScriptedStartPage(script), KPAGE_HIDEBAR);
        // The callback and the answer have to be ready before SetPage(0), because showing the page
        // verifies the job and starts the run from its activation.
        m_pPage->m_fnBackupStarts = onBackup;
        m_answers.verification.push_back(verification);
        m_run->frame.host.SetPage(0);
        qxtest::PumpMessages(50);
        return m_pPage;
    }
    void Again(int verification = IDOK)
    {
        m_answers.verification.push_back(verification);
        // Calling the handler directly plays a second visit on the same page object, so whatever
        // the first visit left in its members has to be reset by the page itself.
        m_pPage->OnSetActive();
        qxtest::PumpMessages(50);
    }
    CString Text(UINT id) const
    {
        CString s;
        m_pPage->GetDlgItemText(id, s);
        return s;
    }
    BOOL Enabled(UINT id) const { return m_pPage->GetDlgItem(id)->IsWindowEnabled(); }
    BOOL Visible(UINT id) const { return m_pPage->GetDlgItem(id)->IsWindowVisible(); }
    void Click(UINT id)
    {
        // The command goes straight to the page and would arrive even from a greyed button, so
        // tests must check Enabled() for themselves.
        m_pPage->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)m_pPage->GetDlgItem(id)->m_hWnd);
        qxtest::PumpMessages(50);
    }
    std::vector<int> Outcomes() const
    {
        std::vector<int> v;
        for (INT_PTR i = 0; i < m_pPage->m_arrOutcomes.GetSize(); i++)
            v.push_back(static_cast<int>(m_pPage->m_arrOutcomes[i]));
        return v;
    }
    BOOL Purged() const
    {
        CString path = Job().GetJobFilePath("purge.dat", FALSE);
        return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    }
    BOOL ReportHas(UINT id) const
    {
        const CStringArray& lines = theBackupManager.m_arrRunReport;
        // Formats are matched by their text before the first field.
        CString text = qxtest::ResourceText(id);
        // A text such as "Files: %d" is cut to "Files: ". One that begins with % is left whole,
        // because cutting it would leave an empty string, which is found in every line.
        if (text.Find('%') > 0)
            text = text.Left(text.Find('%'));
        for (INT_PTR i = 0; i < lines.GetSize(); i++)
            if (lines[i].Find(text) >= 0)
                return TRUE;
        return FALSE;
    }

    std::string m_folder;
    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
    int m_savedVerifyType = 0, m_savedShowLog = 0;
    LaterDialogRunner m_previousRunner;
    RecordedActions m_actions;
    FakeMainWindow m_main;
    Answers m_answers;
    std::unique_ptr<PageRun> m_run;
    ScriptedStartPage* m_pPage = nullptr;
};

}  // namespace

TEST_F(StartBackupPageTest, OutcomesTestsMailAndPurgeFollowTheRunAndTheSettings)
{
    const int local = CProjectData::MEDIA_LOCALLAN, ftp = CProjectData::MEDIA_FTP, tape = CProjectData::MEDIA_TAPE;
    const int build = CBackupManager::kSFXBuild, stub = CBackupManager::kSFXStubOnly;
    // In the row "build failed" the backup ends with 6, the test with 25 and the build with 30.
    // The mail then says failed although backup and test both stand at 1, nothing is purged and
    // the Test button stays grey: one bad stage at the end is enough.
    const struct Case {
        const char* name;
        // verifyType 0 tests at once, 1 asks first and 2 does not test. The FTP and tape rows are
        // neither asked nor tested although theirs are 1 and 0.
        int media, verifyType;
        RunScript script;
        // -1 stands for a missing runner; the page then goes on as if the answer had been no.
        int askAnswer;  // of the verify-after-backup question; -2: not asked
        std::vector<int> outcomes;
        Mail mail;
        // Both follow from a run without a failure and differ in the tape row alone, where there
        // is no purge but the button is still enabled.
        BOOL purged, testEnabled;
        // {0} is a call with nothing to do. An empty list means that RunSFXStep was not called at
        // all, as after a failed backup or test and for FTP and tape jobs.
        std::vector<int> sfxSteps;
    } cases[] = {
        {"tested at once", local, 0, {}, -2, {6, 25}, Mail(0, 1, 1), TRUE, TRUE, {0}},
        {"test finds errors", local, 0, {0, 0, 0, 0, 26}, -2, {6, 26}, Mail(1, 1, 2), FALSE, FALSE, {}},
        {"test cannot start", local, 0, {0, 0, 0, 9}, -2, {6, 26}, Mail(1, 1, 2), FALSE, FALSE, {}},
        {"asked, yes", local, 1, {}, IDOK, {6, 25}, Mail(0, 1, 1), TRUE, TRUE, {0}},
        {"asked, no", local, 1, {}, IDCANCEL, {6}, Mail(0, 1, 0), TRUE, TRUE, {0}},
        {"question not available", local, 1, {}, -1, {6}, Mail(0, 1, 0), TRUE, TRUE, {0}},
        {"never tested", local, 2, {}, -2, {6}, Mail(0, 1, 0), TRUE, TRUE, {0}},
        {"incomplete", local, 0, {0, 1}, -2, {7}, Mail(1, 0, 0), FALSE, FALSE, {}},
        {"backup cannot start", local, 0, {5}, -2, {7}, Mail(1, 0, 0), FALSE, FALSE, {}},
        // A tape job keeps no purge record.
        {"tape", tape, 0, {}, -2, {6}, Mail(0, 1, 0), FALSE, TRUE, {}},
        {"ftp", ftp, 1, {}, -2, {6}, Mail(0, 1, 0), TRUE, TRUE, {}},
        {"archive built", local, 0, {0, 0, 0, 0, 25, build, 29}, -2, {6, 25, 29}, Mail(0, 1, 1), TRUE, TRUE, {build}},
        {"build failed", local, 0, {0, 0, 0, 0, 25, build, 30}, -2, {6, 25, 30}, Mail(1, 1, 1), FALSE, FALSE, {build}},
        {"stub beside an untested backup", local, 2, {0, 0, 0, 0, 25, stub}, -2, {6}, Mail(0, 1, 0), TRUE, TRUE,
         {stub}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewJob();
        Job().m_nMediaType = c.media;
        theGlobals.m_Registry.VerifyBackupType = c.verifyType;
        int asked = 0;
        SetLaterDialogRunner(LaterDialog::VerifyAfterBackup, [&](const CString&) {
            asked++;
            return c.askAnswer;
        });
        if (c.askAnswer == -1)
            SetLaterDialogRunner(LaterDialog::VerifyAfterBackup, LaterDialogRunner());
        Show(c.script);
        EXPECT_EQ(c.outcomes, Outcomes());
        // One mail for the whole run: a run with three outcomes must not send three, and the mail
        // can state the result of the test because it waits for it.
        ASSERT_EQ(1u, m_pPage->m_mails.size());
        EXPECT_EQ(c.mail, m_pPage->m_mails[0]);
        EXPECT_EQ(c.purged, Purged());
        EXPECT_EQ(c.askAnswer >= 0 ? 1 : 0, asked);
        EXPECT_EQ(c.sfxSteps, m_pPage->m_sfxSteps);
        EXPECT_EQ(c.testEnabled, Enabled(IDC_SB_TEST));
        // Whatever the end, the buttons are back and the run can no longer be aborted.
        EXPECT_TRUE(Enabled(IDC_SB_EXIT));
        EXPECT_TRUE(Enabled(IDC_SB_HOME));
        EXPECT_FALSE(Enabled(IDC_SB_ABORT));
        // An untested archive says so in the report.
        const BOOL bDeclined = c.outcomes == std::vector<int>{6} && c.media == local;
        // {6} alone is a complete backup without a test. Tape and FTP jobs end that way as well,
        // but there was no test to decline, so the line is expected for local jobs alone.
        EXPECT_EQ(bDeclined, ReportHas(IDS_MON_USER_DECLINED));
        // The report reaches the job's backup.html.
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(Job().GetJobFilePath("backup.html", FALSE)));
    }
}

TEST_F(StartBackupPageTest, ARefusedVerificationGoesToThePageThatCanFixItAndStartsNothing)
{
    // -1 is what a dialog returns that could not be opened; it leads to the settings page just as
    // a cancel does.
    const struct { int result; UINT page; } cases[] = {
        {IDCANCEL, 2033}, {CDlg_Verification::kNoData, 2022}, {CDlg_Verification::kNoSpace, 2174}, {-1, 2033},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        NewJob();
        Show(RunScript(), c.result);
        EXPECT_EQ(std::vector<UINT>{c.page}, m_run->requests.pages);
        // The verification comes before the run on each activation, so a refusal leaves no backup,
        // no mail and an empty job name.
        EXPECT_EQ(0, m_pPage->m_nBackups);
        EXPECT_TRUE(m_pPage->m_mails.empty());
        // The side bar still shows the wizard's steps.
        EXPECT_TRUE(m_main.sideBarViews.empty());
        EXPECT_EQ(CString(), Text(IDC_SB_JOB_NAME));
    }
}

TEST_F(StartBackupPageTest, ARunShowsTheJobAndItsCounters)
{
    Job().m_bShutdownAfterRun = FALSE;
    // No test follows, so the status line still shows the end of the backup when it is read.
    theGlobals.m_Registry.VerifyBackupType = 2;
    Show(RunScript());
    EXPECT_EQ(std::vector<UINT>{10000 + CKPage_StartBackup::IDD}, m_main.sideBarPages);
    EXPECT_EQ(std::vector<int>{3}, m_main.sideBarViews);
    EXPECT_STREQ("StartPageTest", Text(IDC_SB_JOB_NAME));
    EXPECT_EQ(Job().GetMediaTypeText(), Text(IDC_SB_MEDIA));
    EXPECT_STREQ("1", Text(IDC_SB_NEW));
    EXPECT_STREQ("1", Text(IDC_SB_SAME));
    EXPECT_EQ("2 " + qxtest::ResourceText(IDS_SB_OF) + " 2", Text(IDC_SB_FILES));
    EXPECT_EQ(qxtest::ResourceText(IDS_MON_BACKUP_COMPLETE), Text(IDC_SB_STATUS));
    EXPECT_TRUE(Visible(IDC_SB_COMPRESSED));
    EXPECT_FALSE(Visible(IDC_SB_SHUTDOWN));
    // No skipped file: no marks.
    EXPECT_FALSE(Visible(IDC_SB_LOG_ICON));
    EXPECT_EQ(DWORD(CLabelColors::kColorDefault), m_pPage->m_lblSkipped.m_crText);
    // The summary of the run is in the report.
    EXPECT_TRUE(ReportHas(IDS_MON_FILES_PROCESSED));

    // The destination of FTP and tape jobs is their host and device; a plain
    // copy shows no compressed size.
    const struct { int media; const char* shown; } destinations[] = {
        {CProjectData::MEDIA_FTP, "ftp.example.org"}, {CProjectData::MEDIA_TAPE, "\\\\.\\Tape0"}};
    for (const auto& d : destinations) {
        SCOPED_TRACE(d.media);
        NewJob();
        theGlobals.m_Registry.VerifyBackupType = 2;
        Job().m_nMediaType = d.media;
        Job().m_nCompressionType = 0;
        Show(RunScript());
        EXPECT_STREQ(d.shown, Text(IDC_SB_DESTINATION));
        EXPECT_FALSE(Visible(IDC_SB_COMPRESSED));
    }
}

TEST_F(StartBackupPageTest, SkippedFilesMarkTheCountAndShowTheLogButton)
{
    RunScript script;
    script.skipped = 1;
    Show(script);
    EXPECT_STREQ("1", Text(IDC_SB_SKIPPED));
    EXPECT_TRUE(Visible(IDC_SB_LOG_ICON));
    EXPECT_EQ(theColors.GetColor(49), m_pPage->m_lblSkipped.m_crText);
    EXPECT_EQ(theColors.GetColor(49), m_pPage->m_lblSkippedCaption.m_crText);

    // The log button writes the report and opens it.
    m_actions.executed.clear();
    Click(IDC_SB_LOG_ICON);
    ASSERT_EQ(1u, m_actions.executed.size());
    EXPECT_NE(std::string::npos, m_actions.executed[0].find("backup.html"));

    // The next visit starts clean.
    m_pPage->m_script.skipped = 0;
    Again();
    EXPECT_FALSE(Visible(IDC_SB_LOG_ICON));
    EXPECT_EQ(DWORD(CLabelColors::kColorDefault), m_pPage->m_lblSkipped.m_crText);
}

TEST_F(StartBackupPageTest, ShutdownAndExitFollowTheJobAndTheBoxAtTheEnd)
{
    // When the job asks for a shutdown, the box decides both results: ticked gives shutdown and
    // exit even with jobExit FALSE, unticked gives neither even with jobExit TRUE. Without a
    // shutdown jobExit alone decides, as the last two rows show.
    const struct { BOOL jobShutdown, jobExit, untick; int shutdowns, exits; } cases[] = {
        {TRUE, FALSE, FALSE, 1, 1},   // shut down, and the wizard's program ends with it
        {TRUE, TRUE, FALSE, 1, 1},
        {TRUE, TRUE, TRUE, 0, 0},     // unticked: the computer stays on, the program open
        {FALSE, TRUE, FALSE, 0, 1},
        {FALSE, FALSE, FALSE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jobShutdown << c.jobExit << c.untick);
        NewJob();
        theGlobals.m_Registry.VerifyBackupType = 2;
        Job().m_bShutdownAfterRun = c.jobShutdown;
        Job().m_bExitAfterRun = c.jobExit;
        BOOL shownTicked = FALSE;
        // The callback runs inside BeginBackup, when the page has already set up the box and the
        // run has not ended, the span in which a user could untick it. The page must therefore go
        // by the box at the end and not by the job's flag.
        Show(RunScript(), IDOK, [&](ScriptedStartPage& page) {
            shownTicked = page.IsDlgButtonChecked(IDC_SB_SHUTDOWN) == BST_CHECKED &&
                          page.GetDlgItem(IDC_SB_SHUTDOWN)->IsWindowVisible();
            if (c.untick)
                page.CheckDlgButton(IDC_SB_SHUTDOWN, BST_UNCHECKED);
        });
        EXPECT_EQ(c.jobShutdown, shownTicked);
        EXPECT_EQ(c.shutdowns, m_actions.shutdowns);
        EXPECT_EQ(c.exits, m_main.exits);
    }
}

TEST_F(StartBackupPageTest, WithTheShutdownBoxTickedTheTestStartsWithoutAsking)
{
    theGlobals.m_Registry.VerifyBackupType = 1;
    Job().m_bShutdownAfterRun = TRUE;
    int asked = 0;
    // The comma expression counts the call and returns IDCANCEL, so a question asked by mistake
    // would also keep the test from starting and fail the checks of m_nTests and the outcomes.
    SetLaterDialogRunner(LaterDialog::VerifyAfterBackup, [&](const CString&) { return ++asked, IDCANCEL; });
    Show(RunScript());
    EXPECT_EQ(0, asked);
    EXPECT_EQ(1, m_pPage->m_nTests);
    EXPECT_EQ((std::vector<int>{6, 25}), Outcomes());
    // The test names the archive file of a zip job.
    ASSERT_EQ(1u, m_pPage->m_testArgs.size());
    EXPECT_EQ(Job().GetJobOutputFilePath(), m_pPage->m_testArgs[0].first);
    EXPECT_TRUE(m_pPage->m_testArgs[0].second);
}

TEST_F(StartBackupPageTest, EveryRunAndTestOnThePageCanBeAborted)
{
    RunScript script;
    script.backupResult = kNever;
    Show(script);
    // Running: only Exit and Abort are usable.
    EXPECT_TRUE(Enabled(IDC_SB_ABORT));
    EXPECT_TRUE(Enabled(IDC_SB_EXIT));
    EXPECT_FALSE(Enabled(IDC_SB_TEST));
    EXPECT_FALSE(Enabled(IDC_SB_HOME));
    Click(IDC_SB_ABORT);
    EXPECT_EQ(1, m_pPage->m_nAborts);
    EXPECT_FALSE(Enabled(IDC_SB_ABORT));
    EXPECT_FALSE(Enabled(IDC_SB_TEST));
    EXPECT_TRUE(Enabled(IDC_SB_HOME));

    // A second run on the same page.
    Again();
    EXPECT_EQ(2, m_pPage->m_nBackups);
    EXPECT_TRUE(Enabled(IDC_SB_ABORT));
    Click(IDC_SB_ABORT);
    EXPECT_EQ(2, m_pPage->m_nAborts);

    // A test started by its button.
    m_pPage->m_script.backupResult = 0;
    // The script can be changed on the living page because BeginBackup and BeginTest read it when
    // they are called. With 0 the test runs until it is aborted.
    m_pPage->m_script.testResult = 0;
    theGlobals.m_Registry.VerifyBackupType = 2;
    Again();
    ASSERT_EQ(std::vector<int>{6}, Outcomes());
    Click(IDC_SB_TEST);
    EXPECT_EQ(1, m_pPage->m_nTests);
    EXPECT_TRUE(Enabled(IDC_SB_ABORT));
    // A running test greys Exit, where the running backup above left it usable; the abort gives it
    // back.
    EXPECT_FALSE(Enabled(IDC_SB_EXIT));
    Click(IDC_SB_ABORT);
    EXPECT_EQ(3, m_pPage->m_nAborts);
    EXPECT_TRUE(Enabled(IDC_SB_EXIT));
}

TEST_F(StartBackupPageTest, AFailedStartIsNeverShownAsRunning)
{
    RunScript script;
    script.backupStart = 1;
    Show(script);
    EXPECT_EQ(std::vector<int>{7}, Outcomes());
    EXPECT_EQ(qxtest::ResourceText(IDS_MON_BACKUP_INCOMPLETE), Text(IDC_SB_STATUS));
    EXPECT_FALSE(Enabled(IDC_SB_ABORT));
    EXPECT_FALSE(Enabled(IDC_SB_TEST));
    // Sixty milliseconds cover several ticks of 10 ms, enough for a clock left running to move off
    // zero.
    qxtest::PumpMessages(60);
    EXPECT_STREQ("00:00:00", Text(IDC_SB_ELAPSED));

    // A test by its button that cannot start gives the buttons back.
    NewJob();
    theGlobals.m_Registry.VerifyBackupType = 2;
    RunScript tested;
    tested.testStart = 9;
    Show(tested);
    Click(IDC_SB_TEST);
    EXPECT_EQ(1, m_pPage->m_nTests);
    EXPECT_FALSE(Enabled(IDC_SB_ABORT));
    EXPECT_TRUE(Enabled(IDC_SB_EXIT));
    // A test that starts by itself after the backup and fails leaves this button grey in the table
    // of outcomes; after a failed start by the button it stays usable.
    EXPECT_TRUE(Enabled(IDC_SB_TEST));
    // The backup may have counted some ticks, so the later text is compared with this one and not
    // with zero.
    const CString elapsed = Text(IDC_SB_ELAPSED);
    qxtest::PumpMessages(60);
    EXPECT_EQ(elapsed, Text(IDC_SB_ELAPSED));
}

TEST_F(StartBackupPageTest, TapeAndFTPJobsAreNotTestedAfterwards)
{
    const struct { int media; UINT message; } cases[] = {
        {CProjectData::MEDIA_TAPE, IDS_SB_TAPE_NO_TEST}, {CProjectData::MEDIA_FTP, IDS_SB_FTP_NO_TEST}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        NewJob();
        Job().m_nMediaType = c.media;
        Show(RunScript());
        Click(IDC_SB_TEST);
        // The Test button is enabled for these jobs; clicking it brings a box with the reason and
        // starts nothing.
        EXPECT_EQ(0, m_pPage->m_nTests);
        ASSERT_EQ(1u, m_answers.boxes.size());
        EXPECT_EQ(qxtest::ResourceText(c.message), m_answers.boxes[0].c_str());
    }
}

TEST_F(StartBackupPageTest, TheElapsedTimeCountsAndATestGoesOnFromTheBackup)
{
    RunScript script;
    script.backupResult = kNever;
    Show(script);
    // With the real timer stopped, just the ticks sent below count: 3598 + 1 = 3599 is 59:59, and
    // one more makes 3600, a full hour, which carries both the seconds and the minutes.
    m_pPage->KillTimer(CKPage_StartBackup::kElapsedTimer);
    m_pPage->m_nElapsed = 3598;
    m_pPage->SendMessage(WM_TIMER, CKPage_StartBackup::kElapsedTimer);
    EXPECT_STREQ("00:59:59", Text(IDC_SB_ELAPSED));
    m_pPage->SendMessage(WM_TIMER, CKPage_StartBackup::kElapsedTimer);
    EXPECT_STREQ("01:00:00", Text(IDC_SB_ELAPSED));
    // Another timer's tick is not a second.
    m_pPage->SendMessage(WM_TIMER, 7);
    EXPECT_STREQ("01:00:00", Text(IDC_SB_ELAPSED));

    theGlobals.m_Registry.VerifyBackupType = 2;
    // The script left the backup running, so its end is sent by hand. The clock's value at that
    // moment is what the test must count on from, instead of starting at zero.
    m_pPage->SendMessage(WM_ENGINE_NOTIFY, 6, 0);
    const int atEnd = m_pPage->m_nElapsed;
    m_pPage->m_script.testResult = 0;
    Click(IDC_SB_TEST);
    qxtest::PumpMessages(80);
    EXPECT_GT(m_pPage->m_nElapsed, atEnd);

    // A second visit starts from nothing.
    Click(IDC_SB_ABORT);
    // Refusing the verification keeps a new run from filling the labels, so what is read here is
    // the reset alone.
    Again(IDCANCEL);
    EXPECT_STREQ("00:00:00", Text(IDC_SB_ELAPSED));
    EXPECT_EQ(CString(), Text(IDC_SB_NEW));
    EXPECT_EQ(0, m_pPage->m_nNewFiles);
}

TEST_F(StartBackupPageTest, StatusLinesOfTheEngineNotifications)
{
    theGlobals.m_Registry.VerifyBackupType = 2;
    Show(RunScript());
    const CString name = "C:\\data\\a.txt";
    // The rows run in order on one page: the null text of code 1 must leave the "Copying" of the
    // row before it. lParam is a text for codes 0, 1, 11, 22 and 23 and a string id for code 2,
    // and security 2 selects the encrypting variant of the text for code 0.
    const struct { int code; LPARAM lParam; int security; CString shown; } cases[] = {
        {0, (LPARAM)"C:\\data\\a.txt", 0, qxtest::ResourceText(IDS_MON_ADDING) + " " + name},
        {0, (LPARAM)"C:\\data\\a.txt", 2, qxtest::ResourceText(IDS_MON_ADDING_ENCRYPTING) + " " + name},
        {11, (LPARAM)"C:\\data\\a.txt", 0, qxtest::ResourceText(IDS_MON_UPDATING) + " " + name},
        {22, (LPARAM)"C:\\data\\a.txt", 0, qxtest::ResourceText(IDS_VERIFYING) + " " + name},
        {23, (LPARAM)"C:\\data\\a.txt", 0,
         qxtest::ResourceText(IDS_VERIFY_TESTED) + " " + name + qxtest::ResourceText(IDS_VERIFY_FAILED)},
        {2, IDS_MON_PREPARING, 0, qxtest::ResourceText(IDS_MON_PREPARING)},
        {1, (LPARAM) "Copying", 0, "Copying"},
        {1, 0, 0, "Copying"},  // not a readable text: unchanged
        {5, 7, 0, qxtest::ResourceText(IDS_MON_PREPARING)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Job().m_nSecurity = c.security;
        m_pPage->SendMessage(WM_ENGINE_NOTIFY, c.code, c.lParam);
        EXPECT_EQ(c.shown, Text(IDC_SB_STATUS));
    }
    // A file that failed its test counts as skipped.
    EXPECT_STREQ("1", Text(IDC_SB_SKIPPED));
}

TEST_F(StartBackupPageTest, ProgressShowsBytesAndTheCompressedSizeOverVolumes)
{
    RunScript script;
    script.backupResult = kNever;
    Show(script);
    CProgressNotifier notifier;
    notifier.m_nActionKind = CProgressNotifier::kAdd;
    // The flag tells the page to take m_ullRunTotal as the range of its bar; the page clears it
    // once that is done, hence the 0 expected after the message.
    notifier.m_bRangeChanged = 1;
    notifier.m_ullRunTotal = 10000;
    notifier.m_ullRunDone = 2500;
    m_pPage->m_ullArchiveSize = 300;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(0, notifier.m_bRangeChanged);
    EXPECT_EQ(2500u, m_pPage->m_Progress.GetPos_Total());
    EXPECT_EQ(FormatNumberLocale("2500", 0), Text(IDC_SB_BYTES));
    EXPECT_EQ(FormatNumberLocale("300", 0), Text(IDC_SB_COMPRESSED));
    // A volume closes; the next one counts on top of it.
    m_pPage->SendMessage(WM_ENGINE_NOTIFY, 12, 0);
    // 300 from the closed volume plus 200 in the new one give the 500 expected below. Notification
    // 12 has to come first, since it turns the last size seen into the base for the next volume.
    m_pPage->m_ullArchiveSize = 200;
    notifier.m_ullRunDone = 4000;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(FormatNumberLocale("500", 0), Text(IDC_SB_COMPRESSED));
    // The run closes the archive before its last progress: the size stays.
    m_pPage->m_ullArchiveSize = 0;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(FormatNumberLocale("500", 0), Text(IDC_SB_COMPRESSED));
    // The range is taken once per stage.
    notifier.m_bRangeChanged = 1;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    // The action kind has not changed, so the page leaves the flag alone and it is still 1.
    EXPECT_EQ(1, notifier.m_bRangeChanged);
    // Kinds that update or delete say so instead of moving the bar.
    notifier.m_nActionKind = CProgressNotifier::kDelete;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(qxtest::ResourceText(IDS_MON_DELETING), Text(IDC_SB_STATUS));
    notifier.m_nActionKind = CProgressNotifier::kAddTemp;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(qxtest::ResourceText(IDS_MON_UPDATING_BACKUP), Text(IDC_SB_STATUS));
}

// A real backup through the page: the verification dialog collects a small
// tree on the engine's worker and starts by itself, the engine writes the
// archive and tests it. The archive and the report are left for Info-ZIP
// unzip, Python's zipfile and xmllint (start_page_archive_check.sh).
TEST(StartBackupPageRun, ARealBackupRunsThroughThePageToATestedArchive)
{
    const std::string folder = qxtest::TestFolder();
    qxtest::AppDataRedirect appData(folder + "\\AppData");
    CBackupManager& engine = theBackupManager;
    CMRegistryData& settings = theGlobals.m_Registry;
    const CMRegistryData saved = settings;
    // The report's template is in the pages module beside the program.
    const CString savedPages = theGlobals.m_strPagesModule;
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, exe, MAX_PATH);
    *strrchr(exe, '\\') = 0;
    // The name after the last backslash has been cut off, so C:\bin\tests.exe gives
    // C:\bin\QXRPages.dll.
    theGlobals.m_strPagesModule = CString(exe) + "\\QXRPages.dll";
    settings.TempType = 1;
    settings.TempUserPath = (folder + "\\Temp").c_str();
    CreateDirectoryA(settings.TempUserPath, NULL);
    settings.EnableCataloging = 0;
    settings.Cata_Index = 0;
    settings.AutoExclude = 0;
    settings.BVeriTime = 1;
    settings.IVeriTime = 0;
    settings.VerifyBackupType = 0;
    settings.ShowLog = 0;
    // Without a self-extracting step the run ends after the backup and the test, the two outcomes
    // waited for below.
    settings.SFXEnable = 0;

    const std::string src = folder + "\\Src";
    CreateDirectoryA(src.c_str(), NULL);
    CreateDirectoryA((src + "\\Sub Dir").c_str(), NULL);
    // The tree mixes repetitive text, an empty file, a file in a folder whose name has a space,
    // and 30000 bytes of noise that hardly shrink.
    qxtest::WriteFileBytes(src + "\\a.txt", "alpha alpha alpha alpha");
    qxtest::WriteFileBytes(src + "\\empty.dat", "");
    qxtest::WriteFileBytes(src + "\\Sub Dir\\b.txt", "bravo");
    qxtest::WriteFileBytes(src + "\\Sub Dir\\noise.bin", qxtest::Noise(30000, 5));

    CProjectDataManager& job = engine.m_ProjectDataManager;
    job.CreateNewProject();
    job.m_csJobName = "PageRun";
    job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    job.m_csLocalLanPath = (folder + "\\Out").c_str();
    CreateDirectoryA(job.m_csLocalLanPath, NULL);
    job.SetJobFileName("page.qxr");
    job.m_bTimeStamp = FALSE;
    job.m_nCompressionType = 1;
    job.m_nCompressionLevel = 6;
    job.m_nSecurity = 0;
    job.m_nBackupType = 0;
    // Far above the roughly 30 KB of input, so the archive stays in one volume.
    job.m_ullSplitSize = 2000000000ULL;
    job.m_bDesktopShortcut = FALSE;
    job.m_bSelfExtracting = FALSE;
    job.m_csJobOutputFilePath.Empty();
    // What My Folders would have ticked: the tree.
    engine.m_fnCollectSelection = [&] {
        // Earlier selections are emptied before the tree is added, so the run holds these files
        // alone.
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(src.c_str(), TRUE);
        return engine.m_DataShellFolders.BuildSelectedItems();
    };

    RecordedActions actions;
    FakeMainWindow main;
    Answers answers;
    // No answer is queued in this test, so this is what makes the real verification dialog open
    // instead of being cancelled.
    answers.showDialogs = TRUE;
    {
        FrameFixture frame(760, 520);
        CKPage_StartBackup* pPage = frame.Add(IDD_START_BACKUP, new CKPage_StartBackup, KPAGE_HIDEBAR);
        frame.host.SetPage(0);
        const DWORD until = ::GetTickCount() + 60000;
        // The difference is taken as a signed number so that the wait survives a wrap of the tick
        // counter: with until at 5 and the counter at 0xFFFFFFF0 there are 21 ms to go. The wait
        // inside ends on a message or after 50 ms, so timers and the worker's posts are handled
        // promptly and the time limit is checked again.
        while (pPage->m_arrOutcomes.GetSize() < 2 && static_cast<int>(until - ::GetTickCount()) > 0) {
            ::MsgWaitForMultipleObjectsEx(0, NULL, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            qxtest::PumpMessages();
        }
        // The last outcome arrives by message while the worker may still be finishing; it should
        // be done before the page and its window go.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        ASSERT_EQ(2, pPage->m_arrOutcomes.GetSize());
        EXPECT_EQ(DWORD(CKPage_StartBackup::kBackupComplete), pPage->m_arrOutcomes[0]);
        EXPECT_EQ(DWORD(CKPage_StartBackup::kTestPassed), pPage->m_arrOutcomes[1]);
        EXPECT_EQ(std::vector<UINT>{CDlg_Verification::IDD}, answers.dialogs);
        // The text streamed after the check is evaluated when the check fails, so boxes[0] is not
        // read from an empty vector.
        EXPECT_TRUE(answers.boxes.empty()) << answers.boxes[0];
        CString files;
        pPage->GetDlgItemText(IDC_SB_FILES, files);
        EXPECT_EQ("4 " + qxtest::ResourceText(IDS_SB_OF) + " 4", files);
        EXPECT_TRUE(pPage->GetDlgItem(IDC_SB_TEST)->IsWindowEnabled());
        qxtest::SaveWindowShot(frame.wnd.m_hWnd, "start_backup_page");
    }

    const CString archive = engine.m_csWrittenArchivePath;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(archive)) << archive.GetString();
    // The check below looks for the job name in UTF-16: "PageRun" is 7 letters with 6 zero bytes
    // between them, 13 bytes, and the length is given because the first zero would end a C string.
    const CString report = job.GetJobFilePath("backup.html", FALSE);
    // The report file is UTF-16, as the engine writes its reports.
    EXPECT_NE(std::string::npos, qxtest::ReadFileBytes(report.GetString()).find(std::string("P\0a\0g\0e\0R\0u\0n", 13)));
    // With an empty folder name the copies for the outside tools are skipped. The list of names
    // uses forward slashes, as entries in zip archives do.
    const std::string oracle = qxtest::OracleFolder();
    if (!oracle.empty()) {
        CreateDirectoryA(oracle.c_str(), NULL);
        ::CopyFileA(archive, (oracle + "\\page-run.qxr").c_str(), FALSE);
        ::CopyFileA(report, (oracle + "\\page-run.html").c_str(), FALSE);
        qxtest::WriteFileBytes(oracle + "\\page-run.names", "a.txt\nempty.dat\nSub Dir/b.txt\nSub Dir/noise.bin\n");
    }

    // The engine is global, so what this run left would reach later tests. The hook has to go
    // because it refers to src, which ends with this function.
    engine.m_fnCollectSelection = nullptr;
    engine.Zip_CloseZipFile();
    engine.m_DataShellFolders.ClearAll();
    engine.WireRunScriptHooks();
    engine.m_DataMainFiles.ClearAll();
    engine.EmptySourcePaths();
    engine.m_DBManager.RemoveAll();
    engine.m_DBManager.Reset();
    // The page window went with the block above, so the notifier must not keep pointing at it.
    engine.m_Notifier.m_pWnd = NULL;
    engine.m_bRunFailed = FALSE;
    engine.m_RunState.Reset();
    engine.m_csWrittenArchivePath.Empty();
    engine.m_arrWrittenVolumes.RemoveAll();
    engine.m_HtmlReport.Empty();
    engine.m_HtmlReport.SetInsertTag("");
    engine.m_arrRunReport.RemoveAll();
    settings = saved;
    theGlobals.m_strPagesModule = savedPages;
}
