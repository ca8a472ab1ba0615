// The Backup Monitor driven by scripted engine messages: the engine's workers
// are replaced by hooks that post what a run would post, and the table says
// which outcomes, report mail and exit code follow.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CBackupManager.h"
#include "CBackupMonitorDlg.h"
#include "CDlg_Relay.h"
#include "CGlobals.h"
#include "CInstanceSection.h"
#include "CKException.h"
#include "COutsideActions.h"
#include "EngineMessages.h"
#include "AppDataRedirect.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The tests count instances in a section of their own.
const BOOL kOwnSection = SetEnvironmentVariableA("QX_INSTANCE_SECTION", "QXRST_test_app");

const UINT_PTR kCloseTimer = 99;  // closes the monitor once its run has ended
const UINT kReadTexts = WM_APP + 41;  // reads the status line and the skipped count, then closes
const LPARAM kNone = -1;

std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.rfind('\\') + 1);
}

class RecordedActions : public COutsideActions
{
public:
    void Execute(HWND, LPCSTR, LPCSTR file, LPCSTR, int) override { executed.push_back(file ? file : ""); }
    void DisplayHelpTopic(HWND, LPCSTR path) override { help.push_back(path); }
    void NavigateBrowser(LPCSTR url) override { executed.push_back(url); }
    void PlaySoundFile(LPCSTR) override {}
    BOOL ExitSystem(UINT, DWORD) override
    {
        shutdowns++;
        return TRUE;
    }
    std::vector<std::string> executed, help;
    int shutdowns = 0;
};

// What the engine's workers would post, stage by stage.
struct RunScript
{
    UINT message = 0;          // when set: the backup posts only this message, then the texts are read
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    BOOL verifyStarts = TRUE;
    WPARAM verifyResult = 0;   // what the collection ends with
    LPARAM backupResult = 0;   // lParam of notification 6; kNone: the backup never ends
    int testResult = 25;       // 25 or 26
    BOOL sfxBuilds = FALSE;
    int sfxResult = 29;        // 29 or 30
    int abortsInStage = 0;     // 1 countdown, 2 backup, 3 verification
    int closeAnswer = 0;       // IDYES or IDNO: the window is closed during the verification
};

// Answers the question whether to stop the running tasks.
class AnswerPrompts : public CPromptHandler
{
public:
    int Prompt(const AFX_PROMPT& prompt) override
    {
        texts.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        return answer;
    }
    int answer = IDNO;
    std::vector<std::string> texts;
};

// A verification worker that collects until it is told to stop (or for a
// while, then posts its result as the engine's worker does).
class SlowVerifyWorker
{
public:
    void Start(HWND hWnd, DWORD msUnstopped)
    {
        CBackupManager& engine = theBackupManager;
        engine.m_evVerifyStop.Reset();
        engine.m_evVerifyRunning.Set();
        m_thread = std::thread([this, hWnd, msUnstopped] {
            CBackupManager& engine = theBackupManager;
            stopped = ::WaitForSingleObject(engine.m_evVerifyStop.m_hObject, msUnstopped) == WAIT_OBJECT_0;
            if (stopped) {
                // Told to stop just as it finished: its result comes while
                // the window waits for it.
                ::PostMessageA(hWnd, WM_ENGINE_VERIFYDONE, 0, 0);
                ::Sleep(50);
            }
            engine.m_evVerifyRunning.Reset();
            engine.m_evVerifyStop.Reset();
            if (!stopped)
                ::PostMessageA(hWnd, WM_ENGINE_VERIFYDONE, 0, 0);
        });
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    ~SlowVerifyWorker() { Join(); }
    std::atomic<bool> stopped{false};

private:
    std::thread m_thread;
};

class ScriptedMonitor : public CBackupMonitorDlg
{
public:
    explicit ScriptedMonitor(const RunScript& script) : m_script(script) {}
    int m_nVerifyCalls = 0, m_nBackupCalls = 0, m_nTestCalls = 0;
    std::vector<std::tuple<int, int, int>> m_mails;
    CString m_strStatus, m_strSkipped;
    BOOL m_bVerifyRanAtDestroy = FALSE;
    SlowVerifyWorker m_worker;
    AnswerPrompts m_answers;
    // Called by the report mail: what it would add to the report.
    std::function<void()> m_fnMailAdds;
    // Called when the backup starts, after the script was read.
    std::function<void()> m_fnBackupStarts;

protected:
    BOOL OnInitDialog() override
    {
        m_nTickMs = 10;
        m_nLogWaitMs = 30;
        m_fnSendReportMail = [this](int failed, int backup, int verify) {
            m_mails.emplace_back(failed, backup, verify);
            if (m_fnMailAdds)
                m_fnMailAdds();
            return TRUE;
        };
        BOOL result = CBackupMonitorDlg::OnInitDialog();
        // No is what an unattended run answers by itself.
        if (m_script.closeAnswer == IDYES) {
            m_answers.answer = IDYES;
            AfxSetPromptHandler(&m_answers);  // the dialog puts back what was before it
        }
        if (m_script.abortsInStage == 1)
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_MONITOR_ABORT, BN_CLICKED), 0);
        SetTimer(kCloseTimer, 20, NULL);
        return result;
    }
    // The Open File Manager link and the disc engine are shared with other
    // test programs running at the same time: the whole-program run starts them.
    void StartEngine() override {}
    BOOL BeginVerifyWorker() override
    {
        m_nVerifyCalls++;
        if (m_script.abortsInStage == 3 || m_script.closeAnswer != 0) {
            m_worker.Start(m_hWnd, 300);
            if (m_script.abortsInStage == 3)
                PostMessage(WM_COMMAND, MAKEWPARAM(IDC_MONITOR_ABORT, BN_CLICKED), 0);
            else
                PostMessage(WM_CLOSE);
            return TRUE;
        }
        if (m_script.verifyStarts)
            PostMessage(WM_ENGINE_VERIFYDONE, m_script.verifyResult);
        return m_script.verifyStarts;
    }
    int BeginBackupWorker() override
    {
        m_nBackupCalls++;
        if (m_fnBackupStarts)
            m_fnBackupStarts();
        if (m_script.message != 0) {
            PostMessage(m_script.message, m_script.wParam, m_script.lParam);
            PostMessage(kReadTexts);
            return 0;
        }
        PostMessage(WM_ENGINE_NOTIFY, 5, 2);
        PostMessage(WM_ENGINE_NOTIFY, 0, 0);
        PostMessage(WM_ENGINE_NOTIFY, 3, 0);
        PostMessage(WM_ENGINE_NOTIFY, 4, 2);
        if (m_script.abortsInStage == 2) {
            // A second click while the first one waits is not a Close.
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_MONITOR_ABORT, BN_CLICKED), 0);
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_MONITOR_ABORT, BN_CLICKED), 0);
        } else if (m_script.backupResult != kNone) {
            PostMessage(WM_ENGINE_NOTIFY, 6, m_script.backupResult);
        }
        return 0;
    }
    int BeginTestWorker(const CString&, BOOL) override
    {
        m_nTestCalls++;
        PostMessage(WM_ENGINE_NOTIFY, m_script.testResult, 0);
        return 0;
    }
    int GetSFXStep(ULONGLONG* pSize) override
    {
        *pSize = 1000;
        return m_script.sfxBuilds ? CBackupManager::kSFXBuild : CBackupManager::kSFXNothing;
    }
    BOOL RunSFXStep(int step) override
    {
        if (step != CBackupManager::kSFXBuild)
            return FALSE;
        PostMessage(WM_ENGINE_NOTIFY, m_script.sfxResult, 0);
        return TRUE;
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // A run that ended and kept its window open is closed here.
        if (message == kReadTexts) {
            GetDlgItemText(IDC_MONITOR_STATUS, m_strStatus);
            GetDlgItemText(IDC_MONITOR_SKIPPED, m_strSkipped);
            EndRunDialog(IDCLOSE);
            *pResult = 0;
            return TRUE;
        }
        if (message == WM_DESTROY)
            m_bVerifyRanAtDestroy = theBackupManager.m_evVerifyRunning.IsSet();
        if (message == WM_TIMER && wParam == kCloseTimer) {
            if (m_nState == 1 && !m_bEnded && m_bStarted)
                EndRunDialog(IDCLOSE);
            *pResult = 0;
            return TRUE;
        }
        return CBackupMonitorDlg::OnWndMsg(message, wParam, lParam, pResult);
    }

private:
    RunScript m_script;
};

class BackupMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string dll = ProgramFolder() + "QXRLang.dll";
        m_hLang = LoadLibraryA(dll.c_str());
        ASSERT_TRUE(m_hLang != NULL) << dll;
        m_hPrevious = AfxGetResourceHandle();
        AfxSetResourceHandle(m_hLang);
        m_folder = qxtest::TestFolder();
        m_appData = std::make_unique<qxtest::AppDataRedirect>(m_folder + "\\AppData");
        m_pPreviousActions = SetOutsideActions(&m_actions);
        theGlobals.LoadResources();
        // Work folders below this test's folder: other test programs use the
        // shared work root at the same time.
        CMRegistryData& settings = theGlobals.m_Registry;
        m_savedTempType = settings.TempType;
        m_savedTempPath = settings.TempUserPath;
        settings.TempType = 1;
        settings.TempUserPath = (m_folder + "\\Temp").c_str();
        CreateDirectoryA(settings.TempUserPath, NULL);

        CreateDirectoryA((m_folder + "\\src").c_str(), NULL);
        qxtest::WriteFileBytes(m_folder + "\\src\\a.txt", "alpha");
        CreateDirectoryA((m_folder + "\\out").c_str(), NULL);
    }
    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        engine.m_HtmlReport.Empty();
        engine.m_HtmlReport.SetInsertTag("");
        engine.m_arrRunReport.RemoveAll();
        engine.m_bUnattendedRun = FALSE;
        engine.m_bRunFailed = FALSE;
        SetOutsideActions(m_pPreviousActions);
        theGlobals.m_Registry.TempType = m_savedTempType;
        theGlobals.m_Registry.TempUserPath = m_savedTempPath;
        m_appData.reset();
        AfxSetResourceHandle(m_hPrevious);
        if (m_hLang != NULL)
            FreeLibrary(m_hLang);
    }

    // A run script of a job of its own: this test's folder into this test's
    // output folder. The options go into Main and Settings.
    CString WriteScript(int timeToBackup, BOOL verify, const char* main = "",
                        const char* settings = "<ShutdownQXR>true</ShutdownQXR>")
    {
        CString xml;
        xml.Format("<Backup><Main><Jobname>MonitorTest</Jobname><Type>0</Type><MediaType>0</MediaType>"
                   "<Verify>%s</Verify><TimeToBackup>%d</TimeToBackup>%s</Main>"
                   "<Media><LocalLan><OutputPath>%s\\out</OutputPath></LocalLan></Media>"
                   "<Data><MyProfile></MyProfile><MyFolders><Folder IncludeSub=\"true\">%s\\src</Folder>"
                   "</MyFolders><MyPrograms></MyPrograms></Data>"
                   "<Settings><BackupType>0</BackupType><CompressionType>1</CompressionType>"
                   "%s</Settings></Backup>",
                   verify ? "true" : "false", timeToBackup, main, m_folder.c_str(), m_folder.c_str(), settings);
        std::string path = m_folder + "\\run.xml";
        qxtest::WriteFileBytes(path, xml.GetString());
        return path.c_str();
    }

    BOOL ReportHas(const char* text) const
    {
        const CStringArray& lines = theBackupManager.m_arrRunReport;
        for (INT_PTR i = 0; i < lines.GetSize(); i++)
            if (lines[i].Find(text) >= 0)
                return TRUE;
        return FALSE;
    }

    HMODULE m_hLang = NULL;
    HINSTANCE m_hPrevious = NULL;
    std::string m_folder;
    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
    RecordedActions m_actions;
    int m_savedTempType = 0;
    CString m_savedTempPath;
    COutsideActions* m_pPreviousActions = NULL;
    qxtest::AllowDialogs m_allow;
};

CString Text(UINT id)
{
    return qxtest::ResourceText(id);
}

struct Case
{
    const char* name;
    int timeToBackup;
    BOOL verify;
    RunScript run;
    std::vector<DWORD> outcomes;
    std::vector<std::tuple<int, int, int>> mails;
    int exitCode;
    int tests;    // times the archive test was started
    int backups;  // times the backup was started
    INT_PTR result = IDOK;  // IDCLOSE: the window stayed open after the run
    const char* main = "";
    const char* settings = "<ShutdownQXR>true</ShutdownQXR>";
    int shutdowns = 0;
    bool logShown = false;
};

TEST_F(BackupMonitorTest, OutcomesPostRunActionsAndExitCodes)
{
    using M = std::tuple<int, int, int>;
    RunScript plain;
    RunScript incomplete;
    incomplete.backupResult = 5;
    RunScript testFails;
    testFails.testResult = 26;
    RunScript sfxBuilt;
    sfxBuilt.sfxBuilds = TRUE;
    RunScript sfxFails = sfxBuilt;
    sfxFails.sfxResult = 30;
    RunScript noVerify;
    noVerify.verifyStarts = FALSE;
    RunScript verifyFails;
    verifyFails.verifyResult = 1;
    RunScript noTempTree;
    noTempTree.verifyResult = 32;
    RunScript abortCountdown;
    abortCountdown.abortsInStage = 1;
    RunScript abortRun;
    abortRun.abortsInStage = 2;
    RunScript abortVerify;
    abortVerify.abortsInStage = 3;
    RunScript closeVerifyYes;
    closeVerifyYes.closeAnswer = IDYES;
    RunScript closeVerifyNo;
    closeVerifyNo.closeAnswer = IDNO;

    const Case cases[] = {
        {"complete, no test, after a countdown", 2, FALSE, plain, {6}, {M{0, 1, 0}}, 0, 0, 1},
        {"complete and tested, at once", -1, TRUE, plain, {6, 25}, {M{0, 1, 1}}, 0, 1, 1},
        {"incomplete backup", -1, FALSE, incomplete, {7}, {M{1, 0, 0}}, 1, 0, 1},
        {"test finds errors", -1, TRUE, testFails, {6, 26}, {M{1, 1, 2}}, 1, 1, 1},
        {"self-extracting archive built", -1, FALSE, sfxBuilt, {6, 29}, {M{0, 1, 1}}, 0, 0, 1},
        {"self-extracting archive failed", -1, FALSE, sfxFails, {6, 30}, {M{1, 1, 1}}, 1, 0, 1},
        {"verification cannot start", -1, FALSE, noVerify, {0}, {M{1, 0, 0}}, 1, 0, 0},
        {"verification fails after it started", -1, FALSE, verifyFails, {0}, {M{1, 0, 0}}, 1, 0, 0},
        {"verification without its hidden tree", -1, FALSE, noTempTree, {0}, {M{1, 0, 0}}, 1, 0, 0},
        {"abort during the countdown", 30, FALSE, abortCountdown, {}, {}, 1, 0, 0, IDCANCEL},
        {"abort during the run", -1, FALSE, abortRun, {}, {}, 1, 0, 1, IDCLOSE},
        // The collection's result arrives while Abort waits for the worker.
        {"abort during the verification", -1, FALSE, abortVerify, {}, {}, 1, 0, 0, IDCLOSE},
        {"closed during the verification", -1, FALSE, closeVerifyYes, {}, {}, 1, 0, 0},
        // The unattended run answers No: the run goes on, the box is an error line.
        {"close refused during the verification", -1, FALSE, closeVerifyNo, {6}, {M{1, 1, 0}}, 1, 0, 1},
        {"noexit: the window stays", -1, FALSE, plain, {6}, {M{0, 1, 0}}, 0, 0, 1, IDCLOSE, "",
         "<ShutdownQXR>false</ShutdownQXR>"},
        {"shut the computer down", -1, FALSE, plain, {6}, {M{0, 1, 0}}, 0, 0, 1, IDOK, "",
         "<ShutdownQXR>false</ShutdownQXR><ShutdownComputer>true</ShutdownComputer>", 1},
        {"show the log", -1, FALSE, plain, {6}, {M{0, 1, 0}}, 0, 0, 1, IDOK, "<Showlogfile>true</Showlogfile>",
         "<ShutdownQXR>true</ShutdownQXR>", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRunFailed = FALSE;
        theBackupManager.m_bUnattendedRun = FALSE;
        m_actions.executed.clear();
        m_actions.shutdowns = 0;
        ScriptedMonitor dlg(c.run);
        dlg.m_strCommandText = WriteScript(c.timeToBackup, c.verify, c.main, c.settings);
        INT_PTR result = dlg.DoModal();
        dlg.m_worker.Join();

        std::vector<DWORD> outcomes(dlg.m_arrOutcomes.GetData(),
                                    dlg.m_arrOutcomes.GetData() + dlg.m_arrOutcomes.GetSize());
        EXPECT_EQ(outcomes, c.outcomes);
        EXPECT_EQ(dlg.m_mails, c.mails);
        EXPECT_EQ(dlg.GetExitCode(), c.exitCode);
        EXPECT_EQ(dlg.m_nTestCalls, c.tests);
        EXPECT_EQ(dlg.m_nBackupCalls, c.backups);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_actions.shutdowns, c.shutdowns);
        const bool logShown = !m_actions.executed.empty() && m_actions.executed.back().find("backup.html") !=
                                                                 std::string::npos;
        EXPECT_EQ(logShown, c.logShown);
        // Every run of the monitor is unattended, from the script on.
        EXPECT_TRUE(theBackupManager.m_bUnattendedRun);
        if (c.run.abortsInStage == 1) {
            EXPECT_EQ(dlg.m_nVerifyCalls, 0);  // no backup starts
        }
        // The window ends only after the verification worker did.
        EXPECT_FALSE(dlg.m_bVerifyRanAtDestroy);
        if (c.run.abortsInStage == 3 || c.run.closeAnswer == IDYES) {
            EXPECT_TRUE(dlg.m_worker.stopped.load());
        }
        if (c.run.closeAnswer == IDNO) {
            EXPECT_TRUE(ReportHas(Text(IDS_TASK_IN_PROGRESS).Left(20)));
        }
        if (!c.outcomes.empty() && c.outcomes[0] == 0) {
            EXPECT_TRUE(ReportHas("Failed to verify"));
        }
        if (!c.outcomes.empty() && c.outcomes[0] == 6) {
            EXPECT_TRUE(ReportHas("New files: 1"));
            EXPECT_TRUE(ReportHas("Same files: 1"));
            EXPECT_TRUE(ReportHas("Total files processed: 2"));
        }
        EXPECT_EQ(GetInstanceSection().GetMainWnd(), (HWND)NULL);
    }
}

std::string ReadUtf16File(const std::string& path)
{
    std::string bytes = qxtest::ReadFileBytes(path);
    std::wstring wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    std::string text(wide.size() * 2 + 1, '\0');
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                                static_cast<int>(text.size()), NULL, NULL);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

// The report file is written after the post-run actions: the purge of the
// run before, Outlook Express started again and what the mail adds are in it.
TEST_F(BackupMonitorTest, PostRunActionsLinesReachTheReportFile)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    const auto savedAutoOpen = settings.AutoOpenOE;
    settings.AutoOpenOE = 1;
    qxtest::SavedKey appPath(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msimn.exe", 0);
    HKEY hKey = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msimn.exe", 0,
                                             NULL, 0, KEY_WRITE, NULL, &hKey, NULL));
    const char kProgram[] = "%SystemRoot%\\msimn.exe";
    RegSetValueExA(hKey, NULL, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(kProgram), sizeof(kProgram));
    RegCloseKey(hKey);
    char started[MAX_PATH] = "";
    ExpandEnvironmentStringsA(kProgram, started, MAX_PATH);
    const CString savedPages = theGlobals.m_strPagesModule;  // the report's template
    theGlobals.m_strPagesModule = (ProgramFolder() + "QXRPages.dll").c_str();
    CBackupManager& engine = theBackupManager;
    std::string report;
    for (const char* archive : {"old.qxr", "new.qxr"}) {
        SCOPED_TRACE(archive);
        engine.m_HtmlReport.Empty();
        engine.m_arrRunReport.RemoveAll();
        engine.m_bRunFailed = FALSE;
        const std::string path = m_folder + "\\" + archive;
        qxtest::WriteFileBytes(path, "archive");
        ScriptedMonitor dlg{RunScript()};
        dlg.m_strCommandText = WriteScript(-1, FALSE, "<TimeStamp>true</TimeStamp>");
        dlg.m_fnBackupStarts = [&path] {
            theBackupManager.Backup_CreateLog();  // the verification would have started it
            CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
            job.m_nPurgeMode = 1;  // keep one run
            job.m_nPurgeRuns = 1;
            theBackupManager.m_csWrittenArchivePath = path.c_str();
        };
        dlg.m_fnMailAdds = [] { theBackupManager.AddLogText("Report mail sent", 0); };
        dlg.DoModal();
        EXPECT_EQ(dlg.GetExitCode(), 0);
        report = ReadUtf16File(engine.m_ProjectDataManager.GetJobFilePath("backup.html", FALSE).GetString());
        EXPECT_NE(report.find(std::string("Outlook Express is started again: ") + started), std::string::npos);
        EXPECT_NE(report.find("Report mail sent"), std::string::npos) << report;
    }
    EXPECT_NE(report.find("Purge: removed the old backup " + m_folder + "\\old.qxr"), std::string::npos);
    EXPECT_FALSE(qxtest::ReadFileBytes(m_folder + "\\old.qxr") == "archive");
    // Started once per run, by its full path, through the outside actions.
    EXPECT_EQ(2, std::count(m_actions.executed.begin(), m_actions.executed.end(), std::string(started)));
    settings.AutoOpenOE = savedAutoOpen;
    theGlobals.m_strPagesModule = savedPages;
}

// With AutoOpenOL the monitor starts Outlook again by its App Paths entry.
TEST_F(BackupMonitorTest, AutoOpenOLStartsOutlookAgain)
{
    const char kAppPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE";
    qxtest::SavedKey saved(HKEY_LOCAL_MACHINE, kAppPath, 284);
    const std::string outlook = m_folder + "\\OUTLOOK.EXE";
    HKEY h = NULL;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppPath, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL);
    RegSetValueExA(h, NULL, 0, REG_SZ, reinterpret_cast<const BYTE*>(outlook.c_str()),
                   static_cast<DWORD>(outlook.size() + 1));
    RegCloseKey(h);
    CMRegistryData& settings = theGlobals.m_Registry;
    const auto savedAutoOpen = settings.AutoOpenOL;
    for (int autoOpen : {0, 1}) {
        SCOPED_TRACE(autoOpen);
        settings.AutoOpenOL = autoOpen;
        m_actions.executed.clear();
        ScriptedMonitor dlg{RunScript()};
        dlg.m_strCommandText = WriteScript(-1, FALSE, "");
        dlg.DoModal();
        const bool started = std::find(m_actions.executed.begin(), m_actions.executed.end(), outlook) !=
                             m_actions.executed.end();
        EXPECT_EQ(autoOpen == 1, started);
    }
    settings.AutoOpenOL = savedAutoOpen;
}

TEST_F(BackupMonitorTest, RejectedScriptEndsWithItsMessageInTheReport)
{
    ScriptedMonitor dlg{RunScript()};
    std::string path = m_folder + "\\bad.xml";
    qxtest::WriteFileBytes(path, "<Backup><Main><Type>0</Type></Main></Backup>");
    dlg.m_strCommandText = path.c_str();
    dlg.DoModal();
    EXPECT_EQ(dlg.m_nVerifyCalls, 0);
    EXPECT_NE(dlg.GetExitCode(), 0);
    // The engine's message (no job name: 203) became an error line.
    EXPECT_TRUE(theBackupManager.m_bRunFailed);
    const CString message = CKException::FormatCode(203);
    ASSERT_FALSE(message.IsEmpty());
    EXPECT_TRUE(ReportHas(message));
}

HGLOBAL TextBlock(const char* text)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    memcpy(GlobalLock(h), text, strlen(text) + 1);
    GlobalUnlock(h);
    return h;
}

TEST_F(BackupMonitorTest, StatusLineOfTheEngineMessages)
{
    static const char kName[] = "C:\\data\\file.txt";
    struct Row { const char* name; UINT message; WPARAM code; LPARAM param; CString status; const char* skipped; };
    const Row rows[] = {
        {"adding", WM_ENGINE_NOTIFY, 0, (LPARAM)kName, Text(IDS_MON_ADDING) + " " + kName, "0"},
        {"updating", WM_ENGINE_NOTIFY, 11, (LPARAM)kName, Text(IDS_MON_UPDATING) + " " + kName, "0"},
        {"testing", WM_ENGINE_NOTIFY, 22, (LPARAM)kName, Text(IDS_VERIFYING) + " " + kName, "0"},
        {"test failed", WM_ENGINE_NOTIFY, 23, (LPARAM)kName,
         Text(IDS_VERIFY_TESTED) + " " + kName + Text(IDS_VERIFY_FAILED), "0"},
        {"string id", WM_ENGINE_NOTIFY, 2, IDS_MON_PREPARING, Text(IDS_MON_PREPARING), "0"},
        {"skipped", WM_ENGINE_NOTIFY, 10, 0, Text(IDS_MON_STARTING_BACKUP) + "...", "1"},
        {"handler's item", WM_ENGINE_STATUSTEXT, 27, 0, Text(IDS_VERIFYING_ITEM) + " C:\\x", "0"},
        {"other item", WM_ENGINE_STATUSTEXT, 5, 0, "C:\\x", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        theBackupManager.m_arrRunReport.RemoveAll();
        RunScript run;
        run.message = row.message;
        run.wParam = row.code;
        run.lParam = row.message == WM_ENGINE_STATUSTEXT ? (LPARAM)TextBlock("C:\\x") : row.param;
        ScriptedMonitor dlg(run);
        dlg.m_strCommandText = WriteScript(-1, FALSE);
        dlg.DoModal();
        EXPECT_EQ(dlg.m_strStatus, row.status);
        EXPECT_EQ(dlg.m_strSkipped, row.skipped);
        // A failed test of one file is an error line of the run.
        EXPECT_EQ(ReportHas(Text(IDS_VERIFY_FAILED)), row.code == 23 && row.message == WM_ENGINE_NOTIFY);
    }
}

void CALLBACK UserCancelsRelay(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    PostMessageA(FindWindowA(NULL, "Waiting for Quillmoor"), WM_COMMAND, IDCANCEL, 0);
}

// Another instance of the session: holds the run lock on a thread of its own
// until it is told to end, normally (releasing it) or by dying (not).
class OtherInstance
{
public:
    explicit OtherInstance(bool releases) : m_releases(releases)
    {
        m_hEnd = CreateEventA(NULL, TRUE, FALSE, NULL);
        HANDLE hHolding = CreateEventA(NULL, TRUE, FALSE, NULL);
        m_thread = std::thread([this, hHolding] {
            HANDLE hLock = CreateMutexA(NULL, FALSE, CInstanceSection::GetSectionName() + "_Run");
            WaitForSingleObject(hLock, INFINITE);
            SetEvent(hHolding);
            WaitForSingleObject(m_hEnd, INFINITE);
            if (m_releases)
                ReleaseMutex(hLock);
            CloseHandle(hLock);  // a thread that ends holding it abandons it
        });
        WaitForSingleObject(hHolding, 5000);
        CloseHandle(hHolding);
    }
    void End() { SetEvent(m_hEnd); }
    ~OtherInstance()
    {
        End();
        m_thread.join();
        CloseHandle(m_hEnd);
    }

private:
    bool m_releases;
    HANDLE m_hEnd;
    std::thread m_thread;
};

OtherInstance* g_pEnding = NULL;

void CALLBACK OtherInstanceEnds(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    g_pEnding->End();
}

TEST(RelayDialog, WaitsForTheRunningInstanceOrIsCancelled)
{
    qxtest::AllowDialogs allow;
    HMODULE hLang = LoadLibraryA((ProgramFolder() + "QXRLang.dll").c_str());
    ASSERT_TRUE(hLang != NULL);
    HINSTANCE hPrevious = AfxGetResourceHandle();
    AfxSetResourceHandle(hLang);
    CInstanceSection& section = GetInstanceSection();

    struct Row
    {
        const char* name;
        bool releases;   // the other instance ends normally
        bool cancelled;  // nobody ends: only Cancel gets out
    };
    const Row rows[] = {
        {"the running instance ends while it waits", true, false},
        {"the running instance dies while it waits", false, false},
        {"nobody ends", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            OtherInstance other(row.releases);
            EXPECT_FALSE(section.TryTakeRunLock());
            CDlg_Relay relay;
            relay.m_nTickMs = 20;
            g_pEnding = &other;
            UINT_PTR timer = SetTimer(NULL, 0, 150, row.cancelled ? UserCancelsRelay : OtherInstanceEnds);
            // A relay that keeps waiting fails the row instead of hanging it.
            UINT_PTR limit = SetTimer(NULL, 0, 5000, UserCancelsRelay);
            EXPECT_EQ(relay.DoModal(), row.cancelled ? IDCANCEL : IDOK);
            KillTimer(NULL, timer);
            KillTimer(NULL, limit);
            g_pEnding = NULL;
        }
        section.ReleaseRunLock();
    }
    // A lock whose holder died before anyone waited is free at once: no dialog.
    {
        OtherInstance crashed(false);
        crashed.End();
    }
    EXPECT_TRUE(section.TryTakeRunLock());
    section.ReleaseRunLock();
    AfxSetResourceHandle(hPrevious);
    FreeLibrary(hLang);
}

TEST(InstanceSection, KeepsTheSharedLayoutAndTheWholeTextElsewhere)
{
    CInstanceSection& section = GetInstanceSection();
    EXPECT_TRUE(section.IsOpen());
    // A second view of the same section, as another process would see it.
    HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, CInstanceSection::GetSectionName());
    ASSERT_TRUE(h != NULL);
    const BYTE* view = static_cast<const BYTE*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0x10C));
    ASSERT_TRUE(view != NULL);

    const LONG before = *reinterpret_cast<const LONG*>(view);
    section.Increment();
    EXPECT_EQ(*reinterpret_cast<const LONG*>(view), before + 1);  // offset 0: the counter
    section.Decrement();

    EXPECT_TRUE(section.SetCommandLine("-e -job \"Name\""));
    EXPECT_STREQ(reinterpret_cast<const char*>(view + 4), "-e -job \"Name\"");  // offset 4: the text
    const CString longText(std::string(300, 'x').c_str());
    EXPECT_FALSE(section.SetCommandLine(longText));  // cut short, and said so
    EXPECT_EQ(section.GetCommandLine().GetLength(), 259);
    section.ClearCommandLine();

    HWND hWnd = GetDesktopWindow();
    section.SetMainWnd(hWnd);
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(view + 264), HandleToULong(hWnd));  // offset 264: the window
    section.SetMainWnd(NULL);
    UnmapViewOfFile(view);
    CloseHandle(h);
}

}  // namespace
