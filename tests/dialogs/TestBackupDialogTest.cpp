// The test-a-backup dialog over backups the engine writes here: saved jobs
// and chosen files, an archive with one flipped data byte, the report page
// read by xmllint (test_report_check.sh), and stopping a test by its button
// or by closing the dialog while the worker still reports.
#include <afxwin.h>
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CColorScheme.h"
#include "CDlg_Test.h"
#include "COutsideActions.h"
#include "EngineMessages.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "LaterDialogs.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The page as the program's text files are written: UTF-16 behind its mark.
std::string Ansi(const std::string& bytes)
{
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0)
        return std::string();
    const std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    std::string text(wide.size() * 2, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                                      static_cast<int>(text.size()), NULL, NULL);
    text.resize(n > 0 ? n : 0);
    return text;
}

class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void NavigateBrowser(LPCSTR url) override { browsed.push_back(url); }
    void DisplayHelpTopic(HWND, LPCSTR path) override { help.push_back(path); }
    void Execute(HWND, LPCSTR, LPCSTR file, LPCSTR, int) override { executed.push_back(file); }
    std::vector<std::string> browsed, help, executed;

private:
    COutsideActions* m_pPrevious;
};

// The engine's test replaced by a worker that keeps to its contract: it tests
// one file, then waits for the stop, ends the run and says its last word.
class ScriptedTestDialog : public CDlg_Test
{
public:
    ~ScriptedTestDialog() override { Join(); }
    void Join()
    {
        if (m_worker.joinable())
            m_worker.join();
    }
    std::atomic<bool> stopSeen{false};
    std::atomic<bool> lastWordSent{false};
    std::atomic<int> firstFileDone{0};

protected:
    int StartTest(const CString&, BOOL) override
    {
        CProgressNotifier& notifier = theBackupManager.m_Notifier;
        notifier.m_pWnd = this;
        notifier.StartRun();
        notifier.SetRunning();
        m_worker = std::thread([this, &notifier] {
            static const char kName[] = "docs\\a.txt";
            notifier.SendNotify(22, reinterpret_cast<LPARAM>(kName));
            notifier.SendNotify(24, reinterpret_cast<LPARAM>(kName));
            firstFileDone = 1;
            stopSeen = notifier.m_evStop.WaitUntilSet(20000) != FALSE;
            notifier.Finish(0, 1);
            notifier.SendNotify(26, 1);
            lastWordSent = true;
        });
        return 0;
    }

private:
    std::thread m_worker;
};

class TestBackupDialogTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        theColors.SetSlots(FALSE);  // the palette the program loads at start-up
        CMRegistryData& settings = theGlobals.m_Registry;
        m_nCataloging = settings.EnableCataloging;
        m_nAutoExclude = settings.AutoExclude;
        settings.EnableCataloging = 0;
        settings.AutoExclude = 0;
        m_src = Folder() + "\\Src";
        WriteBelow(m_src, "a.txt", "alpha alpha alpha alpha");
        WriteBelow(m_src, "empty.dat", "");
        WriteBelow(m_src, "Sub Dir\\b.txt", "bravo");
        WriteBelow(m_src, "Sub Dir\\noise.bin", m_noise = qxtest::Noise(20000, 11));
    }

    void TearDown() override
    {
        ResetEngineRun();
        theGlobals.m_Registry.EnableCataloging = m_nCataloging;
        theGlobals.m_Registry.AutoExclude = m_nAutoExclude;
        EngineTestFixture::TearDown();
    }

    // A backup of the source by the engine, then the job saved as the job
    // manager keeps it; the backup's output path.
    CString BackupAndSave(const CString& name, int compression)
    {
        CBackupManager& engine = theBackupManager;
        NewLocalJob(name, Out(), name + ".qxr");
        Job().m_nCompressionType = compression;
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        EXPECT_EQ(0, engine.m_DataShellFolders.BuildSelectedItems());
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        engine.CheckDestinationSpace(0);
        EngineRunWindow sink;
        EXPECT_EQ(0, engine.StartBackup(sink.Handle()));
        EXPECT_TRUE(sink.WaitFor({6}));
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        EXPECT_EQ(0, sink.Value(6));
        EXPECT_TRUE(Job().SaveJob());
        const CString output = Job().GetJobOutputFilePath();
        ResetEngineRun();
        return output;
    }

    static void Open(CDlg_Test& dlg)
    {
        ASSERT_TRUE(dlg.Create(CDlg_Test::IDD, NULL));
        dlg.ShowWindow(SW_SHOW);
        qxtest::PumpMessages(0);
    }

    static void Click(CDlg_Test& dlg, UINT id)
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.GetDlgItem(id)->m_hWnd));
    }

    static bool Enabled(CDlg_Test& dlg, UINT id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    static CString TextOf(CDlg_Test& dlg, UINT id)
    {
        CString text;
        dlg.GetDlgItemText(id, text);
        return text;
    }

    // Runs the chosen row's test to its end, as the user waits for it.
    static void RunTest(CDlg_Test& dlg)
    {
        Click(dlg, IDC_TEST_NOW);
        const DWORD start = GetTickCount();
        while (dlg.IsTestRunning() && GetTickCount() - start < 30000)
            qxtest::PumpMessages(20);
        ASSERT_FALSE(dlg.IsTestRunning());
        theBackupManager.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
    }

    static std::vector<std::string> LogLines(const CDlg_Test& dlg)
    {
        std::vector<std::string> lines;
        const std::string text = qxtest::ReadFileBytes(dlg.GetStatusLogPath().GetString());
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    static int CountEnding(const std::vector<std::string>& lines, const std::string& tail)
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
        }));
    }

    // The engine's test over the source's files: a line per file, the end
    // message shown and logged.
    void ExpectTested(CDlg_Test& dlg, const CString& path, const char* failedName)
    {
        const std::vector<std::string> lines = LogLines(dlg);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::string(Text(IDS_TEST_LOG_TITLE)), lines[0]);
        EXPECT_EQ("Test File: " + std::string(path), lines[1]);
        for (const char* name : {"a.txt", "empty.dat", "b.txt", "noise.bin"}) {
            SCOPED_TRACE(name);
            const bool failed = failedName != NULL && strcmp(name, failedName) == 0;
            EXPECT_EQ(failed ? 0 : 1, CountEnding(lines, std::string("\\") + name + "... Ok"));
            EXPECT_EQ(failed ? 1 : 0, CountEnding(lines, std::string("\\") + name + "... Failed"));
        }
        EXPECT_EQ(failedName != NULL ? 1 : 0, CountEnding(lines, "... Failed"));
        const CString end = Text(failedName != NULL ? IDS_VERIFY_ERRORS_MSG : IDS_VERIFY_COMPLETE_MSG);
        EXPECT_EQ(end, TextOf(dlg, IDC_TEST_STATUS));
        const std::string log = qxtest::ReadFileBytes(dlg.GetStatusLogPath().GetString());
        std::string endLine(end);
        endLine.replace(endLine.find('\n'), 1, "\r\n");
        EXPECT_EQ(endLine + "\r\n", log.substr(log.size() - endLine.size() - 2));
        for (UINT id : {IDOK, IDC_TEST_VIEW_LOG, IDC_TEST_NOW, IDC_TEST_CUSTOM, IDC_TEST_REFRESH})
            EXPECT_TRUE(Enabled(dlg, id)) << id;
        EXPECT_EQ(Text(IDS_TEST_NOW), TextOf(dlg, IDC_TEST_NOW));
        // The bar ends full, or empty after errors.
        const LRESULT upper = dlg.m_Progress.SendMessage(PBM_GETRANGE, FALSE, 0);
        EXPECT_EQ(failedName != NULL ? 0 : upper, dlg.m_Progress.SendMessage(PBM_GETPOS, 0, 0));
    }

    qxtest::AllowDialogs m_allowDialogs;  // the dialog under test is driven here
    CString m_src;
    std::string m_noise;
    int m_nCataloging = 0;
    int m_nAutoExclude = 0;
};

}  // namespace

// Saved jobs: only those whose backup is there can be tested; choosing a row
// sets what is tested and how.
TEST_F(TestBackupDialogTest, SavedJobsListedWithTheirBackupFiles)
{
    const CString zip = BackupAndSave("Docs", 1);
    const CString plain = BackupAndSave("Plain", 0);
    NewLocalJob("Gone", Folder() + "\\Nowhere", "gone.qxr");
    ASSERT_TRUE(Job().SaveJob());
    ASSERT_TRUE(GetFileAttributesA(plain) & FILE_ATTRIBUTE_DIRECTORY);

    CDlg_Test dlg;
    Open(dlg);
    CCheckListCtrl* pList = dlg.GetList();
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(3, pList->GetItemCount());
    struct Row
    {
        const char* job;
        CString status;
        CString file;
        bool tested;
        int compression;
    };
    const Row rows[] = {
        {"Docs", Text(IDS_JOB_AVAILABLE), zip, true, 1},
        {"Gone", Text(IDS_JOB_NOT_AVAILABLE), Folder() + "\\Nowhere\\gone.qxr", false, 1},
        {"Plain", Text(IDS_JOB_AVAILABLE), plain, true, 0},
    };
    EXPECT_EQ(0, pList->GetSelectedItem());
    for (int i = 0; i < 3; i++) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.job);
        EXPECT_EQ(CString(r.job), pList->GetItemText(i, 0));
        EXPECT_EQ(r.status, pList->GetItemText(i, 1));
        EXPECT_EQ(r.file, pList->GetItemText(i, 2));
        pList->SelectItem(i);
        qxtest::PumpMessages(0);
        EXPECT_EQ(r.tested ? r.file : CString(), dlg.GetTestPath());
        EXPECT_EQ(r.tested, Enabled(dlg, IDC_TEST_NOW));
        if (r.tested)
            EXPECT_EQ(r.compression, dlg.GetCompressionFlag());
        else
            EXPECT_FALSE(Enabled(dlg, IDC_TEST_VIEW_LOG));
    }
    qxtest::SaveWindowShot(dlg.m_hWnd, "test_dialog_jobs");

    // Refresh reads the jobs again: one deleted meanwhile is gone.
    ASSERT_TRUE(Job().DeleteJob("Gone"));
    Click(dlg, IDC_TEST_REFRESH);
    EXPECT_EQ(2, pList->GetItemCount());
    EXPECT_EQ(zip, dlg.GetTestPath());

    // The choice of another file goes through the file dialog; cancelled, nothing changes.
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDCANCEL);
    Click(dlg, IDC_TEST_CUSTOM);
    EXPECT_EQ(2, pList->GetItemCount());
    dlg.DestroyWindow();
}

// A saved zip job and chosen files, the main file of a plain-copy backup
// standing for its folder: every file passes. A flipped data byte fails
// its file and the test.
TEST_F(TestBackupDialogTest, GoodBackupsPassAndAFlippedByteFails)
{
    const CString zip = BackupAndSave("Docs", 1);
    const CString plain = BackupAndSave("Plain", 0);
    // A copy of the archive with one byte of the stored noise flipped.
    std::string bytes = qxtest::ReadFileBytes(zip.GetString());
    const size_t at = bytes.find(m_noise.substr(5000, 64));
    ASSERT_NE(std::string::npos, at);
    bytes[at + 10] = static_cast<char>(bytes[at + 10] ^ 0x01);
    // Beside the catalogue's own name, in a folder whose name needs escaping in HTML.
    CreateDirectoryA(Folder() + "\\R&D", NULL);
    const CString damaged = Folder() + "\\R&D\\Docs.qxr";
    qxtest::WriteFileBytes(damaged.GetString(), bytes);

    CDlg_Test dlg;
    Open(dlg);
    struct Case
    {
        const char* name;
        CString custom;  // empty: the saved job in row 0
        CString tested;
        int compression;
        const char* failed;
    };
    const Case cases[] = {
        {"saved job", "", zip, 1, NULL},
        {"chosen archive", zip, zip, 1, NULL},
        {"main file of a plain copy", plain + "\\MAIN.qxr", plain, 0, NULL},
        {"flipped data byte", damaged, damaged, 1, "noise.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.custom.IsEmpty()) {
            dlg.GetList()->SelectItem(0);
        } else {
            const int rows = dlg.GetList()->GetItemCount();
            dlg.AddCustomFile(c.custom);
            ASSERT_EQ(rows + 1, dlg.GetList()->GetItemCount());
            EXPECT_EQ(rows, dlg.GetList()->GetSelectedItem());
            EXPECT_EQ(Text(IDS_TEST_CUSTOM_FILE), dlg.GetList()->GetItemText(rows, 0));
            EXPECT_EQ(Text(IDS_JOB_AVAILABLE), dlg.GetList()->GetItemText(rows, 1));
            EXPECT_EQ(c.custom, dlg.GetList()->GetItemText(rows, 2));
        }
        qxtest::PumpMessages(0);
        EXPECT_EQ(c.tested, dlg.GetTestPath());
        EXPECT_EQ(c.compression, dlg.GetCompressionFlag());
        RunTest(dlg);
        ExpectTested(dlg, c.tested, c.failed);
        qxtest::SaveWindowShot(dlg.m_hWnd, c.failed != NULL ? "test_dialog_failed" : "test_dialog_passed");
    }

    // The report page of the last test: the escaped test path, the engine's
    // lines and the status log's path, opened in a browser window.
    RecordedActions actions;
    Click(dlg, IDC_TEST_VIEW_LOG);
    const CString report = CDlg_Test::GetReportPath();
    ASSERT_EQ(std::vector<std::string>{std::string(report)}, actions.browsed);
    EXPECT_TRUE(actions.executed.empty());
    const std::string bytes16 = qxtest::ReadFileBytes(report.GetString());
    const std::string page = Ansi(bytes16);
    EXPECT_NE(std::string::npos, page.find("Test File: " + std::string(Folder()) + "\\R&amp;D\\Docs.qxr"));
    EXPECT_EQ(std::string::npos, page.find("R&D"));
    EXPECT_NE(std::string::npos, page.find("href=\"" + std::string(dlg.GetStatusLogPath()) + "\""));
    EXPECT_EQ(std::string::npos, page.find("$$Detailedlog$$"));
    EXPECT_NE(std::string::npos, page.find(std::string(Text(IDS_VERIFY_DONE_ERRORS))));
    const std::string oracle = qxtest::OracleFolder();
    if (!oracle.empty()) {
        qxtest::WriteFileBytes(oracle + "\\KProTest.html", bytes16);
        qxtest::WriteFileBytes(oracle + "\\KProTest.testfile", std::string(damaged) + "\n");
        qxtest::WriteFileBytes(oracle + "\\KProTest.logpath", std::string(dlg.GetStatusLogPath()) + "\n");
    }

    Click(dlg, IDC_TEST_HELP);
    ASSERT_EQ(1u, actions.help.size());
    EXPECT_NE(std::string::npos, actions.help[0].find("help/Backup/testdata.htm"));
    dlg.DestroyWindow();
}

// Stopping a test: by its button, by the Close button, by Esc or the window
// frame. Each stops the worker and waits for its last word, so nothing
// reaches a dialog that has gone; the log says the test was not complete.
TEST_F(TestBackupDialogTest, CancelTestAndClosingStopTheWorkerFirst)
{
    const CString zip = BackupAndSave("Docs", 1);
    struct Case
    {
        const char* name;
        UINT message;
        UINT id;
        bool closes;
    };
    const Case cases[] = {
        {"Cancel Test", WM_COMMAND, IDC_TEST_NOW, false},
        {"Close button", WM_COMMAND, IDOK, true},
        {"Esc", WM_COMMAND, IDCANCEL, true},
        {"window frame", WM_CLOSE, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTestDialog dlg;
        Open(dlg);
        ASSERT_EQ(zip, dlg.GetTestPath());
        Click(dlg, IDC_TEST_NOW);
        EXPECT_TRUE(dlg.IsTestRunning());
        EXPECT_EQ(Text(IDS_TEST_CANCEL), TextOf(dlg, IDC_TEST_NOW));
        for (UINT id : {IDOK, IDC_TEST_VIEW_LOG, IDC_TEST_CUSTOM, IDC_TEST_REFRESH})
            EXPECT_FALSE(Enabled(dlg, id)) << id;
        EXPECT_TRUE(Enabled(dlg, IDC_TEST_NOW));
        const DWORD start = GetTickCount();
        while (!dlg.firstFileDone && GetTickCount() - start < 10000)
            qxtest::PumpMessages(10);
        ASSERT_TRUE(dlg.firstFileDone);
        qxtest::SaveWindowShot(dlg.m_hWnd, "test_dialog_running");

        dlg.SendMessage(c.message, c.message == WM_COMMAND ? MAKEWPARAM(c.id, BN_CLICKED) : 0, 0);
        // The frame's close comes back as a posted Cancel.
        qxtest::PumpMessages(0);
        // Back from the click, the worker has been stopped and has said its last word.
        EXPECT_TRUE(dlg.stopSeen);
        EXPECT_TRUE(dlg.lastWordSent);
        EXPECT_FALSE(dlg.IsTestRunning());
        EXPECT_EQ(c.closes, !dlg.IsWindowVisible());
        const CString aborted = Text(IDS_TEST_ABORTED);
        EXPECT_EQ(aborted, TextOf(dlg, IDC_TEST_STATUS));
        const std::vector<std::string> lines = LogLines(dlg);
        ASSERT_EQ(5u, lines.size());
        EXPECT_EQ("Tested docs\\a.txt... Ok", lines[2]);
        EXPECT_EQ("Test was not complete", lines[3]);
        EXPECT_EQ("Aborted by user.", lines[4]);
        if (!c.closes) {
            for (UINT id : {IDOK, IDC_TEST_VIEW_LOG, IDC_TEST_NOW, IDC_TEST_CUSTOM, IDC_TEST_REFRESH})
                EXPECT_TRUE(Enabled(dlg, id)) << id;
            EXPECT_EQ(Text(IDS_TEST_NOW), TextOf(dlg, IDC_TEST_NOW));
            qxtest::SaveWindowShot(dlg.m_hWnd, "test_dialog_cancelled");
        }
        dlg.DestroyWindow();
        EXPECT_EQ(nullptr, theBackupManager.m_Notifier.m_pWnd);
        dlg.Join();
        theBackupManager.m_Notifier.m_evStop.Reset();
    }
}

// Notifications the dialog does not take: texts that cannot be read, codes
// of other runs, and the end of a run that is not the dialog's.
TEST_F(TestBackupDialogTest, NotificationsWithoutReadableTextChangeNothing)
{
    const CString zip = BackupAndSave("Docs", 1);
    CDlg_Test dlg;
    Open(dlg);
    dlg.SetDlgItemText(IDC_TEST_STATUS, "before");
    char* noAccess = static_cast<char*>(VirtualAlloc(NULL, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS));
    for (int code : {22, 23, 24}) {
        for (LPARAM text : {static_cast<LPARAM>(0), reinterpret_cast<LPARAM>(noAccess)}) {
            dlg.SendMessage(WM_ENGINE_NOTIFY, code, text);
            EXPECT_EQ(CString("before"), TextOf(dlg, IDC_TEST_STATUS)) << code;
        }
    }
    for (int code : {0, 6, 21, 25, 26, 27})
        dlg.SendMessage(WM_ENGINE_NOTIFY, code, reinterpret_cast<LPARAM>("x"));
    EXPECT_EQ(CString("before"), TextOf(dlg, IDC_TEST_STATUS));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dlg.GetStatusLogPath()));
    VirtualFree(noAccess, 0, MEM_RELEASE);
    dlg.DestroyWindow();
}

// The main window's command runs this dialog, modally.
TEST_F(TestBackupDialogTest, TheTestCommandRunsTheDialog)
{
    ASSERT_TRUE(IsLaterDialogAvailable(LaterDialog::Test));
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    EXPECT_EQ(IDOK, RunLaterDialog(LaterDialog::Test));
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ("CDlg_Test", prompts.Seen()[0].text);
    EXPECT_EQ(static_cast<UINT>(IDD_TEST_BACKUP), prompts.Seen()[0].templateId);
}
