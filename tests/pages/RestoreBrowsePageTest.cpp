// The choose-backup page in a page host over archives that the engine writes
// here through a real backup run (plain and with a ZIP password), and over
// copies the test damages: the job information, the password road with its
// limit, refused and damaged archives, the command-line path and the file
// dialog's Cancel.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CKPage_DataRestoreBrowse.h"
#include "CWizardHost.h"
#include "EngineMessages.h"
#include "FrameFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The capitals count: ThePasswordRoad types "open sesame" and expects it to be refused.
// TypePassword also falls back to this text after an empty entry, so the protected archive has to
// be written with it.
const char kPassword[] = "Open Sesame";
const char kJobName[] = "Browse Job";
// The ampersand and the angle brackets are there to prove that the text comes through the archive
// and the page unchanged; ExpectJobShown compares the whole string.
const char kDescription[] = "Docs & <mail>";

// The main window as the page sees it: the side bar and page resets it asks
// for, and the WM_CLOSE the password limit posts.
class MainWindow : public CWnd, public CWizardHost
{
public:
    MainWindow()
    {
        CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0);
        // The current thread has to be read before AfxSetThread replaces it, because the
        // destructor hands it back. While this object lives, code that looks up the main window
        // through the thread finds this one.
        m_pPreviousThread = AfxGetThread();
        AfxSetThread(&m_thread);
        m_thread.m_pMainWnd = this;
    }
    ~MainWindow() override
    {
        // Undone in reverse: the thread lets go of the window and the earlier thread returns
        // before the window is destroyed. Destroying it here, and not in the base class, means the
        // WindowProc below still sees the last messages.
        m_thread.m_pMainWnd = NULL;
        AfxSetThread(m_pPreviousThread);
        DestroyWindow();
    }
    void GoToPage(UINT) override {}
    int UpdateSideBar(int, BOOL) override { return 0; }
    int UpdateSideBarPage(int group, UINT pageId) override
    {
        // Folds both arguments into one number, so a test can compare a whole call at once: group
        // 2 with page 2054 becomes 22054. This stays unambiguous as long as page ids are below
        // 10000.
        sideBar.push_back(group * 10000 + static_cast<int>(pageId));
        return 0;
    }
    UINT GetCurrentPageId() override { return 0; }
    void ResetPages(UINT keepId) override { resets.push_back(keepId); }
    CKPropertiesPages* GetWizardPages() override { return NULL; }
    BOOL IsRestoreStub() override { return stub; }
    // Counts a posted WM_CLOSE instead of closing.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // A posted close arrives only when messages are pumped, so a test has to call PumpMessages
        // before it reads the counter.
        if (msg == WM_CLOSE) {
            ++closes;
            return 0;
        }
        return CWnd::WindowProc(msg, wp, lp);
    }
    std::vector<int> sideBar;
    std::vector<UINT> resets;
    int closes = 0;
    bool stub = false;  // the restore stub's main window

private:
    CWinThread m_thread;
    CWinThread* m_pPreviousThread = NULL;
};

// Boxes get the queued answers; the password dialog is shown and typed into
// (nullptr: Cancel); the file dialog is cancelled. Anything unexpected fails.
class Prompts : public CPromptHandler
{
public:
    // Takes over the prompts at construction and keeps the earlier handler for the destructor.
    // Several tests put it in an inner block so that the leftover checks run for each case.
    Prompts() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Prompts() override
    {
        AfxSetPromptHandler(m_pPrevious);
        // Anything left in a queue means that fewer dialogs or boxes came up than the test
        // planned, which would otherwise pass unnoticed.
        EXPECT_TRUE(typed.empty()) << "passwords left over";
        EXPECT_TRUE(answers.empty()) << "answers left over";
    }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        const std::string text = prompt.lpszText != NULL ? prompt.lpszText : "";
        if (prompt.kind == AFX_PROMPT::dialog) {
            // Recorded before any decision, so cancelled and unexpected dialogs appear in the list
            // too.
            dialogs.push_back(text);
            if (text == "CFileDialog")
                return IDCANCEL;
            // One entry is used up per password dialog shown, not per attempt at typing. With the
            // queue empty the dialog falls through to the failure below.
            if (text == "CDlg_Password" && !typed.empty()) {
                const char* next = typed.front();
                typed.pop_front();
                // Has to come before the assignment to s_typing, since a std::string must not be
                // built from a null pointer.
                if (next == nullptr)
                    return IDCANCEL;
                // The timer is started before the dialog exists. The dialog's own message loop
                // then delivers the ticks, and TypePassword lets them pass until the window is
                // visible.
                s_typing = next;
                ::SetTimer(NULL, 0, 10, TypePassword);
                return AFX_PROMPT_SHOW;
            }
            ADD_FAILURE() << "dialog not expected: " << text;
            return IDCANCEL;
        }
        boxes.push_back(text);
        // An unplanned box marks the test as failed but still gets a cancel answer, so the run
        // goes on instead of waiting for a user.
        if (answers.empty()) {
            ADD_FAILURE() << "box not expected: " << text;
            return AfxPromptCancelAnswer(prompt.nType);
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<const char*> typed;
    std::deque<int> answers;
    std::vector<std::string> boxes;
    std::vector<std::string> dialogs;

private:
    static void CALLBACK TypePassword(HWND, UINT, UINT_PTR id, DWORD)
    {
        // Until the dialog is up, the early return leaves the timer running and the next tick
        // looks again. The timer belongs to no window, so the system picks its id, and the one
        // passed in here is what stops it.
        HWND hDlg = qxtest::FindOwnDialog("Backup Password");
        if (hDlg == NULL || !::IsWindowVisible(hDlg))
            return;
        ::KillTimer(NULL, id);
        // The timer is already stopped at this point. Otherwise a message loop running inside the
        // OK click could start the typing a second time.
        qxtest::SaveWindowShot(hDlg, "restore_browse_password");
        ::SetDlgItemTextA(hDlg, IDC_PASSWORD_EDIT, s_typing.c_str());
        ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, IDOK)));
        // An empty text is refused: the dialog stays, the next timer types again.
        if (s_typing.empty() && ::IsWindow(hDlg))
            s_typing = kPassword, ::SetTimer(NULL, 0, 10, TypePassword);
    }
    // Static because a timer callback gets no pointer to the object. It holds the text for the
    // dialog that is currently shown.
    static std::string s_typing;
    CPromptHandler* m_pPrevious;
};
std::string Prompts::s_typing;

// Collects the engine's notices of a backup run.
class RunWindow
{
public:
    RunWindow()
    {
        // Backup creates one of these per run. The second registration fails because the class
        // already exists, which does no harm: the window is created by class name.
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleA(NULL);
        wc.lpszClassName = "RestoreBrowseRun";
        ::RegisterClassA(&wc);
        m_hWnd = ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, wc.hInstance, NULL);
        ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~RunWindow() { ::DestroyWindow(m_hWnd); }
    HWND m_hWnd;
    // Stays at -1 until the notice arrives, so the wait loop in Backup can test for a negative
    // value, and a run that never ends differs from one that ends with 0.
    int m_nEnd = -1;  // value of notice 6

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        // Messages sent during CreateWindowExA arrive before the pointer is stored. They find NULL
        // here and go to the default handling.
        RunWindow* self = reinterpret_cast<RunWindow*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
        if (self != NULL && msg == WM_ENGINE_NOTIFY) {
            // Notice 13 carries a CString from the heap, and the receiver has to free it. The
            // value of notice 6 is a plain number and must not be treated that way.
            if (wp == 13)
                delete reinterpret_cast<CString*>(lp);
            if (wp == 6)
                self->m_nEnd = static_cast<int>(lp);
            return 0;
        }
        return ::DefWindowProcA(hWnd, msg, wp, lp);
    }
};

std::string Text(UINT id)
{
    // Expected texts are read from the resources, so the tests follow a changed wording without
    // being edited.
    return static_cast<LPCSTR>(qxtest::ResourceText(id));
}

std::string ItemText(CWnd* pPage, UINT id)
{
    CString text;
    pPage->GetDlgItemText(id, text);
    return text.GetString();
}

class RestoreBrowsePageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Not a per-test folder: the archives serve every test of the suite.
        char temp[MAX_PATH] = "";
        ::GetTempPathA(MAX_PATH, temp);
        // The process id keeps runs at the same time apart: process 4321 works in
        // qx-restore-browse-4321. Leftovers of an earlier process with the same id are removed
        // first, so both backups start from an empty folder.
        s_folder = std::string(temp) + "qx-restore-browse-" + std::to_string(::GetCurrentProcessId());
        qxtest::RemoveTree(s_folder);
        ::CreateDirectoryA(s_folder.c_str(), NULL);
        s_plain = Backup("plain", 0, "");
        s_protected = Backup("protected", 1, kPassword);
    }
    static void TearDownTestSuite()
    {
        // The archive has to be closed first, since a file that the engine still holds open could
        // keep the folder from being deleted.
        theBackupManager.R_CloseBackup();
        qxtest::RemoveTree(s_folder);
    }

    // A real backup of a small tree to <folder>\<name>\<name>.qxr.
    static std::string Backup(const std::string& name, int security, const char* password)
    {
        // Backup drives the global engine in three stages: it fills in settings and job, starts
        // the run and pumps messages until notice 6 arrives, then empties the engine again. Both
        // archives and the page tests share that engine, so anything left behind would reach them.
        qxtest::AppDataRedirect appData(s_folder + "\\AppData");
        CBackupManager& engine = theBackupManager;
        CMRegistryData& settings = theGlobals.m_Registry;
        // A full copy, taken before the first change and written back at the end, because the
        // settings are global to the test program.
        const CMRegistryData saved = settings;
        settings.TempType = 1;
        settings.TempUserPath = (s_folder + "\\Temp").c_str();
        CreateDirectoryA(settings.TempUserPath, NULL);
        settings.EnableCataloging = 0;
        settings.Cata_Index = 0;
        settings.AutoExclude = 0;

        const std::string src = s_folder + "\\Src";
        CreateDirectoryA(src.c_str(), NULL);
        qxtest::WriteFileBytes(src + "\\a.txt", "alpha alpha alpha");
        qxtest::WriteFileBytes(src + "\\b.bin", qxtest::Noise(5000, 3));

        const std::string out = s_folder + "\\" + name;
        CreateDirectoryA(out.c_str(), NULL);
        CProjectDataManager& job = engine.m_ProjectDataManager;
        job.CreateNewProject();
        job.m_csJobName = kJobName;
        job.m_csDescription = kDescription;
        job.m_tJobTime = CTime(2004, 3, 5, 14, 7, 9);
        job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
        job.m_csLocalLanPath = out.c_str();
        job.SetJobFileName((name + ".qxr").c_str());
        // The function returns a path built from the bare name, so the file must be called exactly
        // that, with nothing added to it.
        job.m_bTimeStamp = FALSE;
        job.m_nCompressionType = 1;
        job.m_nCompressionLevel = 6;
        job.m_nSecurity = security;
        job.SetPassword(password);
        job.m_nBackupType = 0;
        // Far above the size of the two small source files, so the archive stays in one piece and
        // the tests can copy it as a single file.
        job.m_ullSplitSize = 2000000000ULL;
        job.m_bDesktopShortcut = FALSE;
        job.m_bSelfExtracting = FALSE;
        job.m_csJobOutputFilePath.Empty();

        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(src.c_str(), TRUE);
        EXPECT_EQ(0, engine.m_DataShellFolders.BuildSelectedItems());
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        engine.CheckDestinationSpace(0);
        // Has to outlive the run, as the engine sends its notices to this window. The engine's
        // pointer is set to NULL further down, before the window goes away at the end of the
        // function.
        RunWindow sink;
        EXPECT_EQ(0, engine.StartBackup(sink.m_hWnd));
        // Waits at most 60 seconds. The signed difference survives the wrap of the tick counter:
        // started at 4294967290, the deadline is 59994, and at tick 10 the result is still 59984
        // ms left.
        const DWORD until = ::GetTickCount() + 60000;
        while (sink.m_nEnd < 0 && static_cast<int>(until - ::GetTickCount()) > 0) {
            ::MsgWaitForMultipleObjectsEx(0, NULL, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            qxtest::PumpMessages();
        }
        // Notice 6 may arrive while the run is still winding down. The engine must be idle before
        // its lists are emptied, and the second pump handles late notices, including the strings
        // that have to be freed.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages();
        // A timeout fails here as well, because the value is then still -1.
        EXPECT_EQ(0, sink.m_nEnd) << name;

        engine.Zip_CloseZipFile();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataMainFiles.ClearAll();
        engine.EmptySourcePaths();
        engine.m_DBManager.RemoveAll();
        engine.m_DBManager.Reset();
        engine.m_Notifier.m_pWnd = NULL;
        engine.m_RunState.Reset();
        engine.m_HtmlReport.Empty();
        engine.m_arrRunReport.RemoveAll();
        // A password left in the job would disturb ThePasswordRoad, which expects it to be empty
        // after a cancel and filled only by typing.
        job.SetPassword("");
        settings = saved;
        return out + "\\" + name + ".qxr";
    }

    // A copy of an archive for one test to damage.
    static std::string Copy(const std::string& archive, const std::string& name)
    {
        // An existing file of that name is overwritten. The copy lies in the suite's folder and
        // goes away with it.
        const std::string path = s_folder + "\\" + name;
        ::CopyFileA(archive.c_str(), path.c_str(), FALSE);
        return path;
    }

    void SetUp() override
    {
        m_appData = std::make_unique<qxtest::AppDataRedirect>(s_folder + "\\AppData");
        // The exit flag and the command-line path are global, so each test resets them before the
        // page is created; a leftover path would make the page open an archive at its first visit.
        theBackupManager.m_dwPasswordExit = 0;
        CKPage_DataRestoreBrowse::SetCommandLinePath(CString());
        m_frame = std::make_unique<FrameFixture>(760, 520);
        // Added first, so it is page 0, the one Show selects. The FrameTopPage after it is page 1
        // and serves as the next page to leave for.
        m_pPage = m_frame->Add(IDD_RESTORE_BROWSE, new CKPage_DataRestoreBrowse, KPAGE_SHOWBAR);
        m_frame->Add(IDD_FRAME_TOP, new FrameTopPage, KPAGE_SHOWBAR);
    }
    void TearDown() override
    {
        // The page goes first, while the main window still exists and the archive is still open.
        // Only then is the archive closed and the redirection of AppData lifted.
        m_frame.reset();
        theBackupManager.R_CloseBackup();
        theBackupManager.m_dwPasswordExit = 0;
        m_appData.reset();
    }

    // A failed ASSERT leaves only this function, so the calling test goes on after it.
    void Show() { ASSERT_TRUE(m_frame->host.SetPage(0)); }
    bool NextEnabled() const { return m_frame->host.GetNextButton()->IsWindowEnabled() != FALSE; }
    std::vector<std::string> Fields() const
    {
        return {ItemText(m_pPage, IDC_RB_JOB_NAME), ItemText(m_pPage, IDC_RB_JOB_DATE),
                ItemText(m_pPage, IDC_RB_JOB_TIME), ItemText(m_pPage, IDC_RB_JOB_DESCRIPTION)};
    }
    bool Empty() const
    {
        // Checks the four job fields, the path on the page and the path member behind it, so a
        // page that clears its controls but keeps the path does not count as empty.
        return Fields() == std::vector<std::string>(4) && ItemText(m_pPage, IDC_RB_ARCHIVE_PATH).empty() &&
               m_pPage->m_strArchivePath.IsEmpty();
    }
    void ExpectJobShown(const std::string& archive)
    {
        const std::vector<std::string> fields = Fields();
        EXPECT_EQ(kJobName, fields[0]);
        // Date and time are checked only for being present, so the test does not depend on how
        // they are formatted.
        EXPECT_FALSE(fields[1].empty());
        EXPECT_FALSE(fields[2].empty());
        EXPECT_EQ(kDescription, fields[3]);
        EXPECT_EQ(archive, ItemText(m_pPage, IDC_RB_ARCHIVE_PATH));
        EXPECT_TRUE(NextEnabled());
    }

    static std::string s_folder, s_plain, s_protected;
    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
    // Declared before m_frame: it exists before SetUp builds the pages and is destroyed after
    // them.
    MainWindow m_main;
    std::unique_ptr<FrameFixture> m_frame;
    CKPage_DataRestoreBrowse* m_pPage = nullptr;
};
std::string RestoreBrowsePageTest::s_folder, RestoreBrowsePageTest::s_plain, RestoreBrowsePageTest::s_protected;

TEST_F(RestoreBrowsePageTest, EveryVisitStartsEmptyAndAnOpenedArchiveShowsItsJob)
{
    Prompts prompts;
    Show();
    EXPECT_TRUE(Empty());
    EXPECT_FALSE(NextEnabled());
    // One call with group 2 and page 2054, folded as in UpdateSideBarPage. Comparing whole vectors
    // also proves that a visit makes the call just once.
    EXPECT_EQ(std::vector<int>{2 * 10000 + 2054}, m_main.sideBar);
    EXPECT_EQ(std::vector<UINT>{2054}, m_main.resets);
    EXPECT_EQ(2001u, m_frame->host.GetPreviousOverride());
    EXPECT_EQ(2058u, m_frame->host.GetNextOverride());

    EXPECT_TRUE(m_pPage->OpenBackupFile(s_plain.c_str()));
    ExpectJobShown(s_plain);
    EXPECT_STREQ(s_plain.c_str(), theBackupManager.m_ArchiveState.m_csArchivePath);
    // An archive without a password must open without asking for anything.
    EXPECT_TRUE(prompts.dialogs.empty());
    qxtest::SaveWindowShot(m_frame->wnd.m_hWnd, "restore_browse_page");

    // Cancel in the file dialog changes nothing.
    m_pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RB_BROWSE, BN_CLICKED), 0);
    ExpectJobShown(s_plain);

    // Leaving for the next page keeps the archive open for it; a new visit
    // starts empty and the engine forgets it.
    ASSERT_TRUE(m_frame->host.SetPage(1));
    EXPECT_STREQ(s_plain.c_str(), theBackupManager.m_ArchiveState.m_csArchivePath);
    Show();
    EXPECT_TRUE(Empty());
    EXPECT_FALSE(NextEnabled());
    EXPECT_TRUE(theBackupManager.m_ArchiveState.m_csArchivePath.IsEmpty());
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(RestoreBrowsePageTest, TheCommandLinePathIsOpenedOnce)
{
    Prompts prompts;
    // Has to be set before Show, because the page picks the path up when it becomes active and
    // clears it then. That is why the second visit below finds nothing to open.
    CKPage_DataRestoreBrowse::SetCommandLinePath(s_plain.c_str());
    Show();
    ExpectJobShown(s_plain);
    EXPECT_TRUE(CKPage_DataRestoreBrowse::GetCommandLinePath().IsEmpty());
    ASSERT_TRUE(m_frame->host.SetPage(1));
    Show();
    EXPECT_TRUE(Empty());
}

TEST_F(RestoreBrowsePageTest, ThePasswordRoad)
{
    const std::string incorrect = Text(IDS_INCORRECT_PASSWORD);
    // The engine's texts are addressed as 539 plus a code, here string 551. The test of damaged
    // archives uses the same base with 15 and 16.
    const std::string refused = Text(539 + 12);  // the engine's text for a wrong password
    struct Case
    {
        const char* name;
        std::vector<const char*> typed;  // nullptr: Cancel
        std::vector<int> answers;
        std::vector<std::string> wantBoxes;
        bool wantShown;
    };
    // Each box needs one answer. In "wrong, then cancelled", "x" brings the incorrect box, the
    // second dialog is cancelled, and the engine's refusal follows: two answers, two boxes. The
    // empty case lists one entry only, because the dialog stays open and TypePassword types the
    // right password into it.
    const Case cases[] = {
        {"right at once", {kPassword}, {}, {}, true},
        {"wrong, then right", {"open sesame", kPassword}, {IDOK}, {incorrect}, true},
        {"empty is refused in the dialog", {""}, {IDOK}, {Text(IDS_INVALID_PASSWORD)}, true},
        {"cancelled", {nullptr}, {IDOK}, {refused}, false},
        {"wrong, then cancelled", {"x", nullptr}, {IDOK, IDOK}, {incorrect, refused}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show();
        {
            Prompts prompts;
            prompts.typed.assign(c.typed.begin(), c.typed.end());
            prompts.answers.assign(c.answers.begin(), c.answers.end());
            // TRUE even when the password is cancelled: the result speaks only of opening the
            // file, so the page has to be checked separately.
            EXPECT_TRUE(m_pPage->OpenBackupFile(s_protected.c_str()));  // the engine opened it
            EXPECT_EQ(c.wantBoxes, prompts.boxes);
        }
        if (c.wantShown) {
            ExpectJobShown(s_protected);
            EXPECT_STREQ(kPassword, theBackupManager.m_ProjectDataManager.GetPassword());
        } else {
            EXPECT_TRUE(Empty());
            EXPECT_FALSE(NextEnabled());
            EXPECT_TRUE(theBackupManager.m_ProjectDataManager.GetPassword().IsEmpty());
        }
        EXPECT_EQ(0, m_main.closes);
        // No case has more than one wrong entry, well below the six that set this flag in the next
        // test.
        EXPECT_EQ(0u, theBackupManager.m_dwPasswordExit);
    }
}

TEST_F(RestoreBrowsePageTest, SixWrongPasswordsCloseTheProgram)
{
    Show();
    Prompts prompts;
    for (int i = 0; i < 6; ++i) {
        prompts.typed.push_back("wrong");
        prompts.answers.push_back(IDOK);
    }
    // The seventh answer is for the box that announces the limit, after six boxes about a wrong
    // password.
    prompts.answers.push_back(IDOK);
    EXPECT_TRUE(m_pPage->OpenBackupFile(s_protected.c_str()));
    std::vector<std::string> want(6, Text(IDS_INCORRECT_PASSWORD));
    want.push_back(Text(IDS_MAX_PASSWORD_ATTEMPTS));
    EXPECT_EQ(want, prompts.boxes);
    EXPECT_EQ(1u, theBackupManager.m_dwPasswordExit);
    // The flag is set by the time OpenBackupFile returns, but the close is only posted and is
    // counted once messages are pumped.
    qxtest::PumpMessages(50);
    EXPECT_EQ(1, m_main.closes);
    EXPECT_TRUE(Empty());
    EXPECT_FALSE(NextEnabled());
}

TEST_F(RestoreBrowsePageTest, TheStubEndsWhenThePasswordOfItsArchiveIsCancelled)
{
    // The stub paths are static in the page class. Clearing them in a destructor also works when
    // an ASSERT leaves the test early, so later tests do not open this archive by themselves.
    struct StubPaths
    {
        explicit StubPaths(const std::string& index)
        {
            CKPage_DataRestoreBrowse::SetStubPaths(index.c_str(), s_folder.c_str());
        }
        ~StubPaths() { CKPage_DataRestoreBrowse::SetStubPaths(CString(), CString()); }
    } paths(s_protected);
    m_main.stub = true;
    struct Case
    {
        const char* name;
        std::vector<const char*> typed;  // nullptr: Cancel
        std::vector<int> answers;
        int wantCloses;
    };
    const Case cases[] = {
        {"wrong, then cancelled", {"x", nullptr}, {IDOK, IDOK}, 1},
        {"right", {kPassword}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_main.closes = 0;
        // Leaving first makes the following Show a new visit, which is what triggers the opening.
        ASSERT_TRUE(m_frame->host.SetPage(1));
        {
            Prompts prompts;
            prompts.typed.assign(c.typed.begin(), c.typed.end());
            prompts.answers.assign(c.answers.begin(), c.answers.end());
            Show();  // the stub's page opens its archive by itself
        }
        qxtest::PumpMessages(50);
        EXPECT_EQ(c.wantCloses, m_main.closes);
        // With stub paths set, the page shows the bare file name: a path ending in
        // \protected\protected.qxr gives protected.qxr.
        if (c.wantCloses == 0)
            ExpectJobShown(s_protected.substr(s_protected.rfind('\\') + 1));
        else
            EXPECT_FALSE(NextEnabled());
    }
    m_main.stub = false;
}

TEST_F(RestoreBrowsePageTest, RefusedAndDamagedArchivesLeaveThePageEmpty)
{
    // Trailer cut off: the engine asks about an older archive (No).
    const std::string cut = Copy(s_plain, "cut.qxr");
    {
        const std::string bytes = qxtest::ReadFileBytes(cut);
        // Needs a file of at least 120 bytes. With a smaller one the unsigned subtraction would
        // wrap, and substr would return everything uncut.
        qxtest::WriteFileBytes(cut, bytes.substr(0, bytes.size() - 120));
    }
    // Bytes flipped in the central directory.
    const std::string flipped = Copy(s_plain, "flipped.qxr");
    {
        std::string bytes = qxtest::ReadFileBytes(flipped);
        // These four bytes mark a central directory entry in the ZIP format, and 46 bytes is the
        // fixed part of such an entry. The loop inverts bits in all of them, the mark included:
        // 'P' (0x50) becomes 0x0A. The file data in front stays intact.
        const size_t central = bytes.find(std::string("PK\x01\x02", 4));
        ASSERT_NE(std::string::npos, central);
        for (size_t i = central; i < central + 46 && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        qxtest::WriteFileBytes(flipped, bytes);
    }
    struct Case
    {
        const char* name;
        std::string path;
        // The number of answers doubles as the expected number of boxes, so the damaged directory
        // has to bring exactly two.
        std::vector<int> answers;
        std::string wantLastBox;  // the last box; the engine may tell its detail before
        BOOL wantResult;
    };
    const Case cases[] = {
        {"trailer cut off", cut, {IDNO}, Text(IDS_IMPORT_OLD_ARCHIVE), FALSE},
        {"central directory damaged", flipped, {IDOK, IDOK}, Text(539 + 16), FALSE},
        {"missing file", s_folder + "\\none.qxr", {IDOK}, Text(539 + 15), FALSE},
    };
    Show();
    // A good archive first: a failed second one clears what it showed.
    {
        Prompts prompts;
        ASSERT_TRUE(m_pPage->OpenBackupFile(s_plain.c_str()));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prompts prompts;
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(c.wantResult, m_pPage->OpenBackupFile(c.path.c_str()));
        // An ASSERT, because back() on an empty list would be undefined.
        ASSERT_EQ(c.answers.size(), prompts.boxes.size());
        EXPECT_EQ(c.wantLastBox, prompts.boxes.back());
        EXPECT_TRUE(Empty());
        EXPECT_FALSE(NextEnabled());
        // The engine has to forget the archive too; otherwise a later page could still work with
        // the one opened before.
        EXPECT_TRUE(theBackupManager.m_ArchiveState.m_csArchivePath.IsEmpty());
    }
}

TEST_F(RestoreBrowsePageTest, GoingHomeDropsTheOpenedArchive)
{
    Prompts prompts;
    Show();
    ASSERT_TRUE(m_pPage->OpenBackupFile(s_plain.c_str()));
    // Calls the handler directly with 2001, the page that the first test sees as the way back.
    // Unlike the move to the next page, this way out must close the archive.
    EXPECT_TRUE(m_pPage->OnKillActive(-1, 2001));
    EXPECT_TRUE(theBackupManager.m_ArchiveState.m_csArchivePath.IsEmpty());
    EXPECT_TRUE(theBackupManager.m_ArchiveState.m_csJobName.IsEmpty());
}

}  // namespace
