// The Backup Monitor driven by scripted engine messages: the engine's workers
// are replaced by hooks that post what a run would post, and the table says
// which outcomes, report mail and exit code follow.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "CBackupManager.h"
#include "CBackupMonitorDlg.h"
#include "CDlg_Relay.h"
#include "CGlobals.h"
#include "CInstanceSection.h"
#include "COutsideActions.h"
#include "EngineMessages.h"
#include "AppDataRedirect.h"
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
    LPARAM backupResult = 0;   // lParam of notification 6; kNone: the backup never ends
    int testResult = 25;       // 25 or 26
    BOOL sfxBuilds = FALSE;
    int sfxResult = 29;        // 29 or 30
    int abortsInStage = 0;     // 1 countdown, 2 backup
};

class ScriptedMonitor : public CBackupMonitorDlg
{
public:
    explicit ScriptedMonitor(const RunScript& script) : m_script(script) {}
    int m_nVerifyCalls = 0, m_nBackupCalls = 0, m_nTestCalls = 0;
    std::vector<std::tuple<int, int, int>> m_mails;
    CString m_strStatus, m_strSkipped;

protected:
    BOOL OnInitDialog() override
    {
        m_nTickMs = 10;
        m_nLogWaitMs = 0;
        m_fnSendReportMail = [this](int failed, int backup, int verify) {
            m_mails.emplace_back(failed, backup, verify);
            return TRUE;
        };
        BOOL result = CBackupMonitorDlg::OnInitDialog();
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
        if (m_script.verifyStarts)
            PostMessage(WM_ENGINE_VERIFYDONE);
        return m_script.verifyStarts;
    }
    int BeginBackupWorker() override
    {
        m_nBackupCalls++;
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
    // output folder.
    CString WriteScript(int timeToBackup, BOOL verify)
    {
        CString xml;
        xml.Format("<Backup><Main><Jobname>MonitorTest</Jobname><Type>0</Type><MediaType>0</MediaType>"
                   "<Verify>%s</Verify><TimeToBackup>%d</TimeToBackup></Main>"
                   "<Media><LocalLan><OutputPath>%s\\out</OutputPath></LocalLan></Media>"
                   "<Data><MyProfile></MyProfile><MyFolders><Folder IncludeSub=\"true\">%s\\src</Folder>"
                   "</MyFolders><MyPrograms></MyPrograms></Data>"
                   "<Settings><BackupType>0</BackupType><CompressionType>1</CompressionType>"
                   "<ShutdownQXR>true</ShutdownQXR></Settings></Backup>",
                   verify ? "true" : "false", timeToBackup, m_folder.c_str(), m_folder.c_str());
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

struct Case
{
    const char* name;
    int timeToBackup;
    BOOL verify;
    RunScript run;
    std::vector<DWORD> outcomes;
    std::vector<std::tuple<int, int, int>> mails;
    int exitCode;
    int tests;  // times the archive test was started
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
    RunScript abortCountdown;
    abortCountdown.abortsInStage = 1;
    RunScript abortRun;
    abortRun.abortsInStage = 2;

    const Case cases[] = {
        {"complete, no test, after a countdown", 2, FALSE, plain, {6}, {M{0, 1, 0}}, 0, 0},
        {"complete and tested, at once", -1, TRUE, plain, {6, 25}, {M{0, 1, 1}}, 0, 1},
        {"incomplete backup", -1, FALSE, incomplete, {7}, {M{1, 0, 0}}, 1, 0},
        {"test finds errors", -1, TRUE, testFails, {6, 26}, {M{1, 1, 2}}, 1, 1},
        {"self-extracting archive built", -1, FALSE, sfxBuilt, {6, 29}, {M{0, 1, 1}}, 0, 0},
        {"self-extracting archive failed", -1, FALSE, sfxFails, {6, 30}, {M{1, 1, 1}}, 1, 0},
        {"verification cannot start", -1, FALSE, noVerify, {0}, {M{1, 0, 0}}, 1, 0},
        {"abort during the countdown", 30, FALSE, abortCountdown, {}, {}, 1, 0},
        {"abort during the run", -1, FALSE, abortRun, {}, {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRunFailed = FALSE;
        ScriptedMonitor dlg(c.run);
        dlg.m_strCommandText = WriteScript(c.timeToBackup, c.verify);
        INT_PTR result = dlg.DoModal();

        std::vector<DWORD> outcomes(dlg.m_arrOutcomes.GetData(),
                                    dlg.m_arrOutcomes.GetData() + dlg.m_arrOutcomes.GetSize());
        EXPECT_EQ(outcomes, c.outcomes);
        EXPECT_EQ(dlg.m_mails, c.mails);
        EXPECT_EQ(dlg.GetExitCode(), c.exitCode);
        EXPECT_EQ(dlg.m_nTestCalls, c.tests);
        EXPECT_TRUE(theBackupManager.m_bUnattendedRun || c.run.abortsInStage == 1);
        if (c.run.abortsInStage == 1) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(dlg.m_nVerifyCalls, 0);  // no backup starts
        }
        if (!c.run.verifyStarts) {
            EXPECT_TRUE(ReportHas("Failed to verify"));
        }
        if (!c.outcomes.empty() && c.outcomes[0] == 6) {
            EXPECT_TRUE(ReportHas("New files: 1"));
            EXPECT_TRUE(ReportHas("Same files: 1"));
            EXPECT_TRUE(ReportHas("Total files processed: 2"));
        }
        EXPECT_EQ(GetInstanceSection().GetMainWnd(), (HWND)NULL);
    }
    EXPECT_EQ(m_actions.shutdowns, 0);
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
    EXPECT_TRUE(theBackupManager.m_bRunFailed);  // the box became an error line
}

CString Text(UINT id)
{
    return qxtest::ResourceText(id);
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

void CALLBACK FirstInstanceEnds(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    GetInstanceSection().Decrement();
}

void CALLBACK UserCancelsRelay(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(NULL, id);
    PostMessageA(FindWindowA(NULL, "Waiting for Quillmoor"), WM_COMMAND, IDCANCEL, 0);
}

TEST(RelayDialog, WaitsForTheOtherInstanceOrIsCancelled)
{
    qxtest::AllowDialogs allow;
    HMODULE hLang = LoadLibraryA((ProgramFolder() + "QXRLang.dll").c_str());
    ASSERT_TRUE(hLang != NULL);
    HINSTANCE hPrevious = AfxGetResourceHandle();
    AfxSetResourceHandle(hLang);
    CInstanceSection& section = GetInstanceSection();
    const LONG base = section.GetCount();

    // The first instance ends while the second waits.
    section.Increment();
    LONG mine = section.Increment();
    {
        CDlg_Relay relay(mine);
        relay.m_nTickMs = 20;
        UINT_PTR timer = SetTimer(NULL, 0, 150, FirstInstanceEnds);
        EXPECT_EQ(relay.DoModal(), IDOK);
        KillTimer(NULL, timer);
    }
    // Nobody ends: only Cancel gets out.
    {
        CDlg_Relay relay(section.GetCount() + 1);
        section.Increment();
        relay.m_nTickMs = 20;
        SetTimer(NULL, 0, 100, UserCancelsRelay);
        EXPECT_EQ(relay.DoModal(), IDCANCEL);
        section.Decrement();
    }
    section.Decrement();
    EXPECT_EQ(section.GetCount(), base);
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
