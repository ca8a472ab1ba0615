// The start-restore page on a real window inside a page host: the
// confirmation is answered through the prompt seam, scripted runs replace the
// engine's worker for the tables of notifications, and one real restore of an
// archive the engine writes in the test runs through the page. Its files are
// compared here and, with its report, left for cmp and xmllint
// (restore_page_check.sh).
#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CGlobals.h"
#include "CKException.h"
#include "CKPage_StartRestore.h"
#include "COutsideActions.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFileItem.h"
#include "CShellFolderItem.h"
#include "CWizardHost.h"
#include "EngineMessages.h"
#include "FrameFixture.h"
#include "StartPageHosts.h"

namespace {

// Template id of the one dialog the prompt handler below answers from its queue. A dialog with
// another id, or one that comes when the queue is empty, counts as a test failure.
const UINT kConfirmation = 2070;

// The check for a positive upper limit keeps a bar without a range from passing as full: with a
// range of 0 to 0, position 0 would equal the limit.
BOOL AtMax(const CKProgressCtrlXEX& bar)
{
    int lower = 0, upper = 0;
    bar.GetRange(lower, upper);
    return upper > 0 && bar.GetPos() == upper;
}
// The ULL suffix makes the product 64-bit, so multiples past 4 GiB keep their value. The tests cut
// them down on purpose: 6 * kGiB cast to DWORD leaves 2 GiB, which is what a 32-bit notification
// value can carry.
const ULONGLONG kGiB = 1024ULL * 1024 * 1024;

// Stands in for the outside world while it lives: files and addresses to open and sounds to play
// are recorded, and nothing is started. The constructor installs the object and keeps the previous
// one, the destructor puts that back, so nested instances have to end in reverse order.
class SoundsAndBrowser : public COutsideActions
{
public:
    SoundsAndBrowser() : m_pPrevious(SetOutsideActions(this)) {}
    ~SoundsAndBrowser() override { SetOutsideActions(m_pPrevious); }
    // A null file is recorded as an empty string, because a std::string must not be built from a
    // null pointer.
    void Execute(HWND, LPCSTR, LPCSTR file, LPCSTR, int) override { opened.push_back(file ? file : ""); }
    void NavigateBrowser(LPCSTR url) override { opened.push_back(url); }
    void PlaySoundFile(LPCSTR path) override { sounds.push_back(path); }
    std::vector<std::string> opened, sounds;

private:
    COutsideActions* m_pPrevious;
};

// The confirmation takes its answer from a queue; boxes are recorded and
// answered OK.
class Answers : public CPromptHandler
{
public:
    Answers() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Answers() override { AfxSetPromptHandler(m_pPrevious); }
    // A dialog's id is noted before its answer is looked up, so unexpected ones show up in the
    // list too. Each confirmation uses up one queued answer. Without a match the test fails but
    // still gets IDCANCEL, so the caller goes on as if the user had cancelled and no real dialog
    // blocks the run.
    int Prompt(const AFX_PROMPT& prompt) override
    {
        if (prompt.kind == AFX_PROMPT::dialog) {
            dialogs.push_back(prompt.nIDTemplate);
            if (prompt.nIDTemplate == kConfirmation && !confirmations.empty()) {
                const int answer = confirmations.front();
                confirmations.pop_front();
                return answer;
            }
            ADD_FAILURE() << "unexpected dialog " << prompt.nIDTemplate;
            return IDCANCEL;
        }
        // Text and type are pushed together, so the same index in both lists describes the same
        // box. A missing text is kept as an empty one.
        boxes.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        boxTypes.push_back(prompt.nType);
        return IDOK;
    }
    std::deque<int> confirmations;
    std::vector<UINT> dialogs;
    std::vector<std::string> boxes;
    std::vector<UINT> boxTypes;

private:
    CPromptHandler* m_pPrevious;
};

using startpages::FakeMainWindow;
using startpages::PageRequests;
using startpages::kExitCommand;

// The engine's start replaced by a result; what the page shows at the moment
// it asks for confirmation is kept.
class ScriptedRestorePage : public CKPage_StartRestore
{
public:
    // With an interval of 0, texts and bars change as soon as a message is handled, so tests can
    // check them right after sending. The refresh test sets 200 ms to see the waiting.
    ScriptedRestorePage() { m_nRefreshMs = 0; }
    // What BeginRestore hands back to the page: 0 lets the run go on, other values end it before a
    // worker runs. It has to be set before the page becomes active.
    int m_nStartResult = 0;
    int m_nStarts = 0, m_nAborts = 0;
    std::vector<CString> m_textsWhenAsked;
    std::vector<ULONGLONG> m_barsWhenAsked;

protected:
    // Takes its snapshot first and then calls the base class, which ends in the prompt handler's
    // queue. The four texts are appended at each question while the bar values are replaced, so
    // after a second question the texts of that one are the last four.
    INT_PTR AskConfirmation() override
    {
        for (UINT id : {IDC_SR_TOTAL_ITEMS, IDC_SR_TOTAL_SIZE, IDC_SR_CURRENT_ITEM, IDC_SR_CURRENT_FILE}) {
            CString text;
            GetDlgItemText(id, text);
            m_textsWhenAsked.push_back(text);
        }
        // Both kinds of position are kept: GetPos_Total counts in 64-bit bytes, GetPos is the
        // control's own int position. An emptied page has to show 0 in all four.
        m_barsWhenAsked = {m_ItemProgress.GetPos_Total(), m_OverallProgress.GetPos_Total(),
                           static_cast<ULONGLONG>(m_ItemProgress.GetPos()),
                           static_cast<ULONGLONG>(m_OverallProgress.GetPos())};
        return CKPage_StartRestore::AskConfirmation();
    }
    // Counts the call and starts no worker, so after a result of 0 the page waits for the
    // notifications the test sends by hand.
    int BeginRestore() override
    {
        m_nStarts++;
        return m_nStartResult;
    }
    void AbortEngine() override { m_nAborts++; }
};

// Runs the scripted page against the global engine and settings. The recorders are members, so
// they are installed before SetUp and live across several Show calls in one test, while the page,
// its frame and its request list are replaced by each Show. A test with a table therefore clears
// the recorders itself. Tests drive the page with Notify and Click and read the result back with
// Text, Buttons and the page's fields.
class StartRestorePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qxtest::TestFolder();
        m_appData = std::make_unique<qxtest::AppDataRedirect>(m_folder + "\\AppData");
        // The whole settings structure is copied before the changes below and written back in
        // TearDown, so other tests in the process see their own values.
        m_saved = theGlobals.m_Registry;
        CMRegistryData& settings = theGlobals.m_Registry;
        // Restore sounds are sound 1 (complete) and sound 2 (with errors).
        qxtest::WriteFileBytes(m_folder + "\\ok.wav", "RIFF");
        qxtest::WriteFileBytes(m_folder + "\\errors.wav", "RIFF");
        settings.EnableSound = 1;
        settings.ESound1 = settings.ESound2 = 1;
        settings.Sound1 = (m_folder + "\\ok.wav").c_str();
        settings.Sound2 = (m_folder + "\\errors.wav").c_str();
        CBackupManager& engine = theBackupManager;
        engine.m_ArchiveState.m_csArchivePath = "C:\\Backups\\Restore Me.qxr";
        // These two values come back in the tests: 7 files and 3000 bytes are the totals the page
        // shows once the run starts, and 3000 is the upper limit of the overall bar.
        engine.m_ullSelectedBytes = 3000;
        engine.m_nSelectedFiles = 7;
        engine.m_Notifier.m_ullRunTotal = 0;
        Job().m_csJobName = "StartRestoreTest";
    }
    void TearDown() override
    {
        // The page and its windows go first, while the engine state, the settings and the
        // redirected data folder they may use are still in place.
        m_run.reset();
        CBackupManager& engine = theBackupManager;
        engine.m_ArchiveState.m_csArchivePath.Empty();
        engine.m_ullSelectedBytes = 0;
        engine.m_nSelectedFiles = 0;
        engine.m_Notifier.m_ullRunTotal = 0;
        engine.m_Notifier.m_evRunning.Reset();
        theGlobals.m_Registry = m_saved;
        m_appData.reset();
    }
    static CProjectDataManager& Job() { return theBackupManager.m_ProjectDataManager; }

    // The order of the members matters: requests subclasses the host window that frame creates, so
    // frame has to be built first. Destruction runs the other way round and removes the subclass
    // before the frame goes.
    struct PageRun
    {
        FrameFixture frame{760, 520};
        PageRequests requests{frame.host.m_hWnd};
    };

    // Shows the page; the confirmation gets the answer.
    ScriptedRestorePage* Show(int startResult, int confirmation = IDOK)
    {
        // Ends the old page before the new one is built. Assigning the new object directly would
        // construct it while the old frame still existed, and two pages would share the global
        // engine for a moment.
        m_run.reset();
        m_run = std::make_unique<PageRun>();
        m_pPage = m_run->frame.Add(IDD_START_RESTORE, new ScriptedRestorePage, KPAGE_HIDEBAR);
        // The start result and the answer have to be in place before SetPage, because activating
        // the page already asks the question and, after OK, begins the restore.
        m_pPage->m_nStartResult = startResult;
        m_answers.confirmations.push_back(confirmation);
        m_run->frame.host.SetPage(0);
        qxtest::PumpMessages(20);
        return m_pPage;
    }
    // Activates the same page object once more, as when the user comes back to it. Unlike after
    // Show, the counters and the texts kept by the page go on from the first run, which is how the
    // tests see what a second run inherits.
    void Again(int startResult, int confirmation = IDOK)
    {
        m_pPage->m_nStartResult = startResult;
        m_answers.confirmations.push_back(confirmation);
        m_pPage->OnSetActive();
        qxtest::PumpMessages(20);
    }
    // SendMessage returns after the page has handled the notification, so the caller can check the
    // outcome on the next line. The code travels in wParam, the value in lParam.
    LRESULT Notify(int code, LPARAM value) { return m_pPage->SendMessage(WM_ENGINE_NOTIFY, code, value); }
    CString Text(UINT id) const
    {
        CString s;
        m_pPage->GetDlgItemText(id, s);
        return s;
    }
    BOOL Enabled(UINT id) const { return m_pPage->GetDlgItem(id)->IsWindowEnabled(); }
    // View log, home, quit, abort.
    std::vector<BOOL> Buttons() const
    {
        return {Enabled(IDC_SR_VIEW_LOG), Enabled(IDC_SR_HOME), Enabled(IDC_SR_QUIT), Enabled(IDC_SR_ABORT)};
    }
    // Sends the command straight to the page, so it arrives even if the button is disabled.
    // Whether the user could press it has to be checked with Buttons. The pump afterwards lets
    // posted messages, such as page changes, reach their window.
    void Click(UINT id)
    {
        m_pPage->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)m_pPage->GetDlgItem(id)->m_hWnd);
        qxtest::PumpMessages(20);
    }

    std::string m_folder;
    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
    CMRegistryData m_saved;
    SoundsAndBrowser m_actions;
    FakeMainWindow m_main;
    Answers m_answers;
    std::unique_ptr<PageRun> m_run;
    ScriptedRestorePage* m_pPage = nullptr;
};

// The states follow the order of Buttons. After a run has ended everything but abort is enabled,
// while preparing quit and abort are, and during the run abort alone is.
const std::vector<BOOL> kAllUp = {TRUE, TRUE, TRUE, FALSE};
const std::vector<BOOL> kPreparing = {FALSE, FALSE, TRUE, TRUE};
const std::vector<BOOL> kRunning = {FALSE, FALSE, FALSE, TRUE};

}  // namespace

// Each row goes through the whole start: the queued answer, then the result of BeginRestore, then
// what the page asks of its host and main window. A cancelled question never reaches BeginRestore
// and leaves all four buttons disabled, while a start that fails gives the buttons back.
TEST_F(StartRestorePageTest, TheStartFollowsTheConfirmationAndThePreparationsResult)
{
    const CString nothing = qxtest::ResourceText(IDS_SR_NOTHING_SELECTED);
    const struct Case {
        const char* name;
        int confirmation, startResult;
        int starts;
        std::vector<UINT> pages;   // asked of the host
        std::vector<int> views;    // side-bar views set
        std::vector<std::string> boxes;
        std::vector<BOOL> buttons;
    } cases[] = {
        {"cancelled", IDCANCEL, 0, 0, {2058}, {}, {}, {FALSE, FALSE, FALSE, FALSE}},
        {"started", IDOK, 0, 1, {}, {4}, {}, kPreparing},
        {"nothing ticked", IDOK, 26, 1, {2058}, {}, {nothing.GetString()}, kAllUp},
        {"a preparation cancelled", IDOK, 9, 1, {2058}, {}, {}, kAllUp},
        // Any other result: no worker runs, the engine's text says why.
        {"a preparation failed", IDOK, 18, 1, {2058}, {}, {LoadErrorString(18).GetString()}, kAllUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These lists belong to the fixture and would carry over from the previous row. The start
        // counter and the requested pages need no clearing, since Show makes a new page and a new
        // request list.
        m_main.sideBarViews.clear();
        m_main.sideBarPages.clear();
        m_answers.boxes.clear();
        m_answers.boxTypes.clear();
        Show(c.startResult, c.confirmation);
        EXPECT_EQ(c.starts, m_pPage->m_nStarts);
        EXPECT_EQ(c.pages, m_run->requests.pages);
        EXPECT_EQ(c.views, m_main.sideBarViews);
        // The side bar is told group 2 and the page's id once in each row, also when the user
        // cancels. The other side-bar call, with view 4, comes only with a start that succeeds.
        EXPECT_EQ(std::vector<UINT>{20000 + IDD_START_RESTORE}, m_main.sideBarPages);
        EXPECT_EQ(c.boxes, m_answers.boxes);
        if (!c.boxes.empty())
            EXPECT_EQ(UINT(MB_ICONERROR), m_answers.boxTypes[0] & MB_ICONMASK);
        EXPECT_EQ(c.buttons, Buttons());
        EXPECT_STREQ("C:\\Backups\\Restore Me.qxr", Text(IDC_SR_FILE));
        // The start result alone does not decide this: the cancelled row has result 0 too, but no
        // start. The preparing text is expected only where both hold, otherwise the line has to be
        // empty.
        const CString status = c.startResult == 0 && c.starts ? qxtest::ResourceText(IDS_PREPARING_DATA) : CString();
        EXPECT_EQ(status, Text(IDC_SR_CURRENT_ITEM));
    }
}

TEST_F(StartRestorePageTest, EngineNotificationsAsATable)
{
    // An address nothing is mapped at.
    char* pGone = static_cast<char*>(::VirtualAlloc(NULL, 4096, MEM_COMMIT, PAGE_READWRITE));
    ::VirtualFree(pGone, 0, MEM_RELEASE);
    const char* path = "C:\\Restored\\a file.txt";

    // One notification and the total the notifier holds when it arrives. The page compares the
    // two, because the message value has room for just the low 32 bits of a large total.
    struct Step { int code; LPARAM value; ULONGLONG notifierTotal; };
    // In the text columns NULL means the page must leave the line alone and "" that it must empty
    // it. The bytes 1 to 3 stand for resource texts that are looked up later. An upper limit of
    // 100 is what the item bar has before a range arrives. In the rows for code 20 the low word is
    // the item's range: 0x70000 | 300 gives 300, and 0xFFFF is -1 as a signed word and gives 0.
    const struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* item;      // 2122; NULL: untouched ("x")
        const char* file;      // 2123; NULL: untouched ("x")
        ULONGLONG finished;
        ULONGLONG itemUpper;   // of the current item bar
        std::vector<BOOL> buttons;
    } cases[] = {
        {"13: a text the page frees", {{13, 0, 0}}, "Restoring My Folders", NULL, 0, 100, kPreparing},
        {"13 without a text", {{13, -1, 0}}, NULL, NULL, 0, 100, kPreparing},
        {"14: a resource text", {{14, IDS_PREPARING_DATA, 0}}, "\x01", NULL, 0, 100, kPreparing},
        {"15: the file", {{15, (LPARAM)path, 0}}, NULL, path, 0, 100, kPreparing},
        {"15: an unreadable pointer", {{15, (LPARAM)pGone, 0}}, NULL, NULL, 0, 100, kPreparing},
        {"15: no pointer", {{15, 0, 0}}, NULL, NULL, 0, 100, kPreparing},
        {"16 adds up", {{16, 1000, 1000}, {16, 500, 500}}, NULL, NULL, 1500, 100, kPreparing},
        // The notification carries the low 32 bits; the notifier the whole total.
        {"16 of a 6 GiB category", {{16, (LPARAM)(DWORD)(6 * kGiB + 5), 6 * kGiB + 5}}, NULL, NULL, 6 * kGiB + 5,
         100, kPreparing},
        {"16 from someone else", {{16, 700, 6 * kGiB}}, NULL, NULL, 700, 100, kPreparing},
        {"18: the run starts", {{18, 0, 0}}, NULL, NULL, 0, 100, kRunning},
        {"18 forgets the sum", {{16, 40, 40}, {18, 0, 0}}, NULL, NULL, 0, 100, kRunning},
        {"19: the item's range", {{19, 4096, 4096}}, NULL, NULL, 0, 4096, kPreparing},
        {"19 of a 6 GiB category", {{19, (LPARAM)(DWORD)(6 * kGiB + 7), 6 * kGiB + 7}}, NULL, NULL, 0,
         6 * kGiB + 7, kPreparing},
        {"20: both ranges", {{20, 0x70000 | 300, 0}}, NULL, NULL, 0, 300, kPreparing},
        {"20: a negative value is no range", {{20, 0xFFFF, 0}}, NULL, NULL, 0, 0, kPreparing},
        {"17: complete", {{18, 0, 0}, {17, 0, 0}}, "", "\x02", 0, 100, kAllUp},
        {"17: with errors", {{18, 0, 0}, {17, 1, 0}}, "", "\x03", 0, 100, kAllUp},
        {"other codes are ignored", {{6, 0, 0}, {12, 0, 0}, {21, 0, 0}, {30, 0, 0}}, NULL, NULL, 0, 100,
         kPreparing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_actions.sounds.clear();
        Show(0);
        // The mark goes in after Show, because activating the page writes these lines itself. A
        // line that still reads "x" was not touched, which an empty line could not prove.
        m_pPage->SetDlgItemText(IDC_SR_CURRENT_ITEM, "x");
        m_pPage->SetDlgItemText(IDC_SR_CURRENT_FILE, "x");
        for (const Step& s : c.steps) {
            // Set before the message is sent, since the page looks at it while handling the
            // message. For 6 GiB + 5 the low 32 bits are 0x80000005 on both sides, so the whole
            // total counts. For 700 against a total of 6 GiB they differ (0x80000000), so the page
            // adds the plain 700.
            theBackupManager.m_Notifier.m_ullRunTotal = s.notifierTotal;
            LPARAM value = s.value;
            // The table's value is only a switch for code 13: 0 sends a text, -1 sends a null
            // pointer. The string is allocated here, one for each message, because the page
            // deletes what it receives.
            if (s.code == 13 && s.value == 0)
                value = reinterpret_cast<LPARAM>(new CString("Restoring My Folders"));
            else if (s.code == 13)
                value = 0;
            EXPECT_EQ(0, Notify(s.code, value));
        }
        // Turns a table entry into the expected text. NULL has to be tested first, as the other
        // tests read the first character. An empty string matches no mark and is returned as it
        // is.
        auto expected = [](const char* want) -> CString {
            if (want == NULL)
                return "x";
            if (want[0] == '\x01')
                return qxtest::ResourceText(IDS_PREPARING_DATA);
            if (want[0] == '\x02')
                return qxtest::ResourceText(IDS_SR_COMPLETE);
            if (want[0] == '\x03')
                return qxtest::ResourceText(IDS_SR_COMPLETE_ERRORS);
            return want;
        };
        EXPECT_EQ(expected(c.item), Text(IDC_SR_CURRENT_ITEM));
        EXPECT_EQ(expected(c.file), Text(IDC_SR_CURRENT_FILE));
        EXPECT_EQ(c.finished, m_pPage->m_ullFinished);
        EXPECT_EQ(c.itemUpper, m_pPage->m_ItemProgress.m_ullUpper);
        EXPECT_EQ(c.buttons, Buttons());
    }
}

TEST_F(StartRestorePageTest, TheRunShowsItsTotalsAndEndsFullOrEmpty)
{
    Show(0);
    Notify(18, 0);
    EXPECT_EQ("7 " + qxtest::ResourceText(IDS_ITEMS), Text(IDC_SR_TOTAL_ITEMS));
    EXPECT_EQ(theGlobals.FormatSize(3000), Text(IDC_SR_TOTAL_SIZE));
    // The overall bar spans all selected bytes, not the current category, so its limit is the 3000
    // from SetUp.
    EXPECT_EQ(3000u, m_pPage->m_OverallProgress.m_ullUpper);
    // Value 0 reports success: both bars are filled and the first sound is played. Value 1, sent
    // further down, empties them and picks the second sound.
    Notify(17, 0);
    EXPECT_EQ(0, m_pPage->m_lLastResult);
    EXPECT_TRUE(AtMax(m_pPage->m_ItemProgress));
    EXPECT_TRUE(AtMax(m_pPage->m_OverallProgress));
    EXPECT_EQ(std::vector<std::string>{m_folder + "\\ok.wav"}, m_actions.sounds);

    // Errors: both bars empty and the other sound.
    m_actions.sounds.clear();
    Again(0);
    Notify(18, 0);
    Notify(19, 3000);
    // The page takes progress from the notifier only while this event is set. 1200 of 3000 bytes
    // then moves the overall bar off 0, so the zeros after the end come from the failed result and
    // not from a bar that had not moved.
    theBackupManager.m_Notifier.m_evRunning.Set();
    CProgressNotifier& notifier = theBackupManager.m_Notifier;
    notifier.m_nActionKind = CProgressNotifier::kExtract;
    notifier.m_ullRunDone = 1200;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_GT(m_pPage->m_OverallProgress.GetPos(), 0);
    Notify(17, 1);
    EXPECT_EQ(0, m_pPage->m_ItemProgress.GetPos());
    EXPECT_EQ(0, m_pPage->m_OverallProgress.GetPos());
    EXPECT_EQ(std::vector<std::string>{m_folder + "\\errors.wav"}, m_actions.sounds);
    qxtest::SaveWindowShot(m_run->frame.wnd.m_hWnd, "start_restore_page_errors");
}

// A restore of 6 GiB in two categories: the sum and the bars stay right past
// 4 GiB, and the bars follow the notifier only while it runs.
TEST_F(StartRestorePageTest, ProgressOfARunAbove4GiB)
{
    // Replaces the 3000 bytes from SetUp before the page is shown, so the overall bar covers both
    // categories, 5 GiB and 1 GiB.
    theBackupManager.m_ullSelectedBytes = 6 * kGiB;
    Show(0);
    Notify(18, 0);
    CProgressNotifier& notifier = theBackupManager.m_Notifier;
    // The notifier gets the total before the message goes out. The message carries 5 GiB cut to 32
    // bits, which is 1 GiB, and the page finds the real size through the notifier.
    notifier.Reset(5 * kGiB);
    Notify(19, (LPARAM)(DWORD)(5 * kGiB));
    notifier.m_nActionKind = CProgressNotifier::kExtract;
    notifier.m_ullRunDone = 4 * kGiB + 100;
    // Not running: the notifier is not read.
    notifier.m_evRunning.Reset();
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    // The page clears this flag when it takes over a new range. That it is still 1 shows that the
    // stopped notifier was left unread, and the next message, sent with the event set, clears it.
    EXPECT_EQ(1, notifier.m_bRangeChanged);
    EXPECT_EQ(0u, m_pPage->m_OverallProgress.GetPos_Total());

    notifier.m_evRunning.Set();
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(0, notifier.m_bRangeChanged);
    EXPECT_EQ(5 * kGiB, m_pPage->m_ItemProgress.m_ullUpper);
    EXPECT_EQ(4 * kGiB + 100, m_pPage->m_ItemProgress.GetPos_Total());
    EXPECT_EQ(4 * kGiB + 100, m_pPage->m_OverallProgress.GetPos_Total());
    notifier.m_ullRunDone = 5 * kGiB;
    // The end of a category adds its size to the finished sum. From here on the overall position
    // is this sum plus the progress of the current category.
    Notify(16, (LPARAM)(DWORD)(5 * kGiB));
    EXPECT_EQ(5 * kGiB, m_pPage->m_ullFinished);

    // The second category, with a sub-action that counts on its own.
    notifier.Reset(kGiB);
    Notify(19, (LPARAM)(DWORD)kGiB);
    notifier.m_nActionKind = CProgressNotifier::kExtract;
    notifier.m_ullRunDone = kGiB / 2;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    // 5 GiB are finished and half of the second category is done, so the overall position is 5.5
    // GiB although the notifier itself counts just 0.5 GiB.
    EXPECT_EQ(5 * kGiB + kGiB / 2, m_pPage->m_OverallProgress.GetPos_Total());
    const int half = m_pPage->m_OverallProgress.GetPos();
    // 6 GiB does not fit the control's int range, so the control runs on a scale up to 0x7FFFFFFF.
    // 5.5 of 6 GiB is about 91.7 percent of it, and a thousandth of the scale is allowed for
    // rounding.
    EXPECT_NEAR(0x7FFFFFFF * (5.5 / 6.0), half, 0x7FFFFFFF / 1000);
    // A replace step has its own total and count. The item bar switches to them and shows 250 of
    // 1000, and the page remembers that it is in a sub-action.
    notifier.m_nActionKind = CProgressNotifier::kReplace;
    notifier.m_ullActionTotal = 1000;
    notifier.m_ullActionDone = 250;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_TRUE(m_pPage->m_bSubAction);
    EXPECT_EQ(250u, m_pPage->m_ItemProgress.GetPos_Total());
    // A callback type of 0 is no progress.
    notifier.m_nActionKind = 0;
    // A new value that would be visible if it were read: the item bar has to stay at 250.
    notifier.m_ullActionDone = 999;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(250u, m_pPage->m_ItemProgress.GetPos_Total());
    notifier.m_evRunning.Reset();
}

TEST_F(StartRestorePageTest, AbortDropsTheBarsAndTheEndNotificationThenSaysHowItEnded)
{
    Show(0);
    Notify(18, 0);
    Notify(19, 100);
    CProgressNotifier& notifier = theBackupManager.m_Notifier;
    notifier.m_evRunning.Set();
    notifier.m_nActionKind = CProgressNotifier::kExtract;
    notifier.m_ullRunTotal = 100;
    // 60 of 100 bytes moves the bars off 0 first, so the zeros after the click are the work of the
    // abort.
    notifier.m_ullRunDone = 60;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    notifier.m_evRunning.Reset();
    EXPECT_EQ(kRunning, Buttons());
    Click(IDC_SR_ABORT);
    EXPECT_EQ(1, m_pPage->m_nAborts);
    EXPECT_EQ(0, m_pPage->m_ItemProgress.GetPos());
    EXPECT_EQ(0, m_pPage->m_OverallProgress.GetPos());
    EXPECT_EQ(kAllUp, Buttons());
    // The end notification still arrives after an abort. Value 1 makes the page show the text for
    // a run with errors.
    Notify(17, 1);
    EXPECT_EQ(qxtest::ResourceText(IDS_SR_COMPLETE_ERRORS), Text(IDC_SR_CURRENT_FILE));
}

TEST_F(StartRestorePageTest, ASecondRunStartsFromAnEmptyPage)
{
    Show(0);
    Notify(18, 0);
    Notify(15, (LPARAM) "C:\\Restored\\first.txt");
    Notify(17, 0);
    // Makes sure the first run left a text behind. Otherwise the check for emptied lines would
    // pass without proving a thing.
    ASSERT_EQ(qxtest::ResourceText(IDS_SR_COMPLETE), Text(IDC_SR_CURRENT_FILE));
    Again(0);
    // Everything was emptied before the question.
    const std::vector<CString> empty(4);
    // The page was asked twice and kept four texts each time, so the last four of the eight belong
    // to the second question.
    EXPECT_EQ(empty, std::vector<CString>(m_pPage->m_textsWhenAsked.end() - 4, m_pPage->m_textsWhenAsked.end()));
    EXPECT_EQ((std::vector<ULONGLONG>{0, 0, 0, 0}), m_pPage->m_barsWhenAsked);
    EXPECT_EQ(2, m_pPage->m_nStarts);
    EXPECT_EQ(kPreparing, Buttons());
    Notify(18, 0);
    Notify(17, 1);
    EXPECT_EQ(qxtest::ResourceText(IDS_SR_COMPLETE_ERRORS), Text(IDC_SR_CURRENT_FILE));
    EXPECT_EQ(kAllUp, Buttons());
}

// The file names and the progress come faster than anyone reads them: they
// wait for the next refresh, and the end of the run is never overwritten.
TEST_F(StartRestorePageTest, TextsAndBarsAreShownAtMostEveryRefreshAndNeverAfterTheEnd)
{
    Show(0);
    // Set after Show, so the start itself still runs without waiting.
    m_pPage->m_nRefreshMs = 200;
    Notify(18, 0);
    // Waits longer than the 200 ms interval, so the first file name is due and appears at once.
    // The second one follows inside the interval and is held back until the refresh.
    qxtest::PumpMessages(250);
    std::string first = "C:\\Restored\\first.txt", second = "C:\\Restored\\second.txt";
    Notify(15, (LPARAM)first.c_str());
    Notify(15, (LPARAM)second.c_str());
    // The engine's buffer is reused for the next file: the page kept a copy.
    second = "C:\\Restored\\changed.txt";
    EXPECT_STREQ("C:\\Restored\\first.txt", Text(IDC_SR_CURRENT_FILE));
    qxtest::PumpMessages(400);
    EXPECT_STREQ("C:\\Restored\\second.txt", Text(IDC_SR_CURRENT_FILE));

    // Bar positions wait the same way.
    CProgressNotifier notifier;
    // This notifier is a local one: the page reads the object whose address comes with the
    // progress message, so the global one can stay idle.
    notifier.m_evRunning.Set();
    notifier.m_nActionKind = CProgressNotifier::kExtract;
    notifier.m_bRangeChanged = 1;
    notifier.m_ullRunTotal = 1000;
    notifier.m_ullRunDone = 100;
    // Lets the interval run out again. The position 100 is then shown at once, and 300, sent right
    // behind it, has to wait for the refresh.
    qxtest::PumpMessages(250);
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(100u, m_pPage->m_ItemProgress.GetPos_Total());
    notifier.m_ullRunDone = 300;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    EXPECT_EQ(100u, m_pPage->m_ItemProgress.GetPos_Total());
    qxtest::PumpMessages(400);
    EXPECT_EQ(300u, m_pPage->m_ItemProgress.GetPos_Total());
    EXPECT_EQ(300u, m_pPage->m_OverallProgress.GetPos_Total());

    // A file name and a position of 500 arrive just before the end and may still be waiting when
    // it comes. The long pump afterwards gives a late refresh time to fire, and neither may
    // replace the final text or the emptied bars.
    Notify(15, (LPARAM) "C:\\Restored\\third.txt");
    notifier.m_ullRunDone = 500;
    m_pPage->SendMessage(WM_ENGINE_PROGRESS, (WPARAM)&notifier);
    Notify(17, 1);
    qxtest::PumpMessages(400);
    EXPECT_EQ(qxtest::ResourceText(IDS_SR_COMPLETE_ERRORS), Text(IDC_SR_CURRENT_FILE));
    EXPECT_EQ(0, m_pPage->m_ItemProgress.GetPos());
    EXPECT_EQ(0, m_pPage->m_OverallProgress.GetPos());
}

TEST_F(StartRestorePageTest, TheButtonsOfTheEndedRun)
{
    Show(0);
    Notify(18, 0);
    Notify(17, 0);
    // No restore log yet: nothing opens.
    Click(IDC_SR_VIEW_LOG);
    EXPECT_TRUE(m_actions.opened.empty());
    // The path comes from the same job object the engine uses, and the file is created there by
    // hand. The first click found no file and opened nothing, so the second shows that the button
    // depends on the file being present.
    const CString log = Job().GetJobFilePath("restore.html", FALSE);
    ::SHCreateDirectoryExA(NULL, log.Left(log.ReverseFind('\\')), NULL);
    qxtest::WriteFileBytes(log.GetString(), "<html></html>");
    Click(IDC_SR_VIEW_LOG);
    // Stops the test here if nothing was opened, because the next line reads the first entry.
    ASSERT_EQ(1u, m_actions.opened.size());
    EXPECT_NE(std::string::npos, m_actions.opened[0].find("restore.html"));

    Click(IDC_SR_HOME);
    EXPECT_EQ(std::vector<UINT>{2001}, m_run->requests.pages);
    // Quit reaches the main window as a command, and the fake window counts it instead of closing.
    Click(IDC_SR_QUIT);
    EXPECT_EQ(1, m_main.exits);
}

// A real backup written by the engine, opened and restored through the page
// into another folder.
TEST(StartRestorePageRun, ARealRestoreThroughThePageGivesBackEveryFile)
{
    const std::string folder = qxtest::TestFolder();
    qxtest::AppDataRedirect appData(folder + "\\AppData");
    CBackupManager& engine = theBackupManager;
    CMRegistryData& settings = theGlobals.m_Registry;
    // There is no fixture here, so the test keeps copies of the global settings and of the pages
    // module path itself and writes them back at the end.
    const CMRegistryData saved = settings;
    const CString savedPages = theGlobals.m_strPagesModule;
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, exe, MAX_PATH);
    *strrchr(exe, '\\') = 0;
    theGlobals.m_strPagesModule = CString(exe) + "\\QXRPages.dll";
    settings.TempType = 1;
    settings.TempUserPath = (folder + "\\Temp").c_str();
    CreateDirectoryA(settings.TempUserPath, NULL);
    settings.EnableCataloging = 0;
    settings.Cata_Index = 0;
    settings.AutoExclude = 0;
    settings.R_Attrib = 1;
    settings.EnableSound = 0;

    struct File { const char* relative; std::string bytes; DWORD attributes; };
    // The table covers an empty file, a hidden and a read-only one, a name with a space and an
    // ampersand, which also has to survive in the HTML report, and one file larger than 64 KiB.
    // Together they hold 70,050 bytes.
    const std::vector<File> files = {
        {"a.txt", "alpha alpha alpha alpha", 0},
        {"empty.dat", "", 0},
        {"hidden.txt", "not shown", FILE_ATTRIBUTE_HIDDEN},
        {"readonly.txt", "do not change", FILE_ATTRIBUTE_READONLY},
        {"Sub Dir\\b & c.txt", "bravo", 0},
        {"Sub Dir\\noise.bin", qxtest::Noise(70000, 3), 0},
    };
    const std::string src = folder + "\\Src";
    CreateDirectoryA(src.c_str(), NULL);
    CreateDirectoryA((src + "\\Sub Dir").c_str(), NULL);
    // A whole even second, as the zip time keeps it.
    const ULONGLONG ticks = (1234567890ULL + 11644473600ULL) * 10000000ULL;
    // The ticks count 100 ns units from 1601, hence the 11644473600 seconds added to the Unix time
    // and the factor of ten million. FILETIME takes the low half first. After the restore the same
    // 1234567890 must come back as the modification time.
    const FILETIME fileTime = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    for (const File& f : files) {
        const std::string path = src + "\\" + f.relative;
        qxtest::WriteFileBytes(path, f.bytes);
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
        SetFileTime(h, NULL, NULL, &fileTime);
        CloseHandle(h);
        // Attributes come last, since a file that is already read-only could not be opened for
        // writing its bytes.
        if (f.attributes != 0)
            SetFileAttributesA(path.c_str(), f.attributes);
    }

    // The backup: the engine alone, My Folders holding the tree.
    CProjectDataManager& job = engine.m_ProjectDataManager;
    job.CreateNewProject();
    job.m_csJobName = "PageRestore";
    job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    job.m_csLocalLanPath = (folder + "\\Out").c_str();
    CreateDirectoryA(job.m_csLocalLanPath, NULL);
    job.SetJobFileName("restore.qxr");
    job.m_bTimeStamp = FALSE;
    job.m_nCompressionType = 1;
    job.m_nCompressionLevel = 6;
    job.m_nSecurity = 0;
    job.m_nBackupType = 0;
    // Far more than the size of the test tree, so the archive stays in one volume.
    job.m_ullSplitSize = 2000000000ULL;
    job.m_bDesktopShortcut = FALSE;
    job.m_bSelfExtracting = FALSE;
    job.m_csJobOutputFilePath.Empty();
    // Replaces the way the engine collects its selection: earlier source paths and folders are
    // dropped and the source folder is the only one added. The lambda holds references to locals
    // of this test, so it has to be removed from the global engine before they go out of scope.
    engine.m_fnCollectSelection = [&] {
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(src.c_str(), TRUE);
        return engine.m_DataShellFolders.BuildSelectedItems();
    };
    {
        // Receives the messages of the backup worker in place of a page. Both results start at -1,
        // which the wait below reads as not yet arrived.
        struct RunWindow : CWnd
        {
            LRESULT verified = -1, done = -1;
            BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
            {
                // Code 13 brings a string that now belongs to the receiver and is deleted here.
                // Code 6 brings the result of the backup. Other notification codes are swallowed,
                // and other messages go on to CWnd.
                if (message == WM_ENGINE_VERIFYDONE || message == WM_ENGINE_NOTIFY) {
                    if (message == WM_ENGINE_VERIFYDONE)
                        verified = static_cast<LRESULT>(wParam);
                    else if (wParam == 13)
                        delete reinterpret_cast<CString*>(lParam);
                    else if (wParam == 6)
                        done = lParam;
                    *pResult = 0;
                    return TRUE;
                }
                return CWnd::OnWndMsg(message, wParam, lParam, pResult);
            }
        } window;
        window.CreateEx(0, AfxRegisterWndClass(0), "run", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0);
        // Takes the result by reference, because it changes while messages are pumped. The signed
        // difference keeps the deadline right when the tick count wraps around. After 60 seconds
        // the value is still -1 and the assertion that follows fails, so a stuck worker cannot
        // hang the test.
        auto waitFor = [](const LRESULT& value) {
            const DWORD until = ::GetTickCount() + 60000;
            while (value < 0 && static_cast<int>(until - ::GetTickCount()) > 0) {
                ::MsgWaitForMultipleObjectsEx(0, NULL, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
                qxtest::PumpMessages();
            }
        };
        // The steps depend on each other: the check yields the byte count that the space test
        // needs, and the backup starts after both have passed.
        ASSERT_TRUE(engine.VerifySelectedItems_Start(&window, -1));
        waitFor(window.verified);
        ASSERT_EQ(0, window.verified);
        ASSERT_EQ(0, engine.CheckDestinationSpace(engine.m_ullVerifyBytes));
        ASSERT_EQ(0, engine.StartBackup(window.m_hWnd));
        waitFor(window.done);
        ASSERT_EQ(0, window.done);
        // The result message can arrive before the worker has cleared its running event. Waiting
        // for that comes first, so the window is not destroyed under a run that is still ending.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        window.DestroyWindow();
    }
    engine.m_fnCollectSelection = nullptr;
    const CString archive = engine.m_csWrittenArchivePath;
    engine.Zip_CloseZipFile();
    // Drops the folders collected for the backup, so the tree below is filled from the archive
    // alone.
    engine.m_DataShellFolders.ClearAll();

    // Opened as the choose-backup page does, everything ticked on the
    // files-and-folders page, restored below another folder.
    const CString restored = (folder + "\\Restored").c_str();
    settings.RestoreType = 1;
    settings.RestoreLocation = restored;
    SoundsAndBrowser actions;
    FakeMainWindow main;
    Answers answers;
    // Queued before the page is shown, as the page asks as soon as it becomes active.
    answers.confirmations.push_back(IDOK);
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(archive));
    {
        FrameFixture frame(760, 520);
        CRestoreShellTreeCtrl tree;
        tree.EnableCheckBoxs(TRUE);
        tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), &frame.wnd, 5003);
        tree.Intilize();
        // The folder data works on this tree through its window handle, so the handle is taken
        // back with NULL before the tree is destroyed at the end of the block.
        engine.m_DataShellFolders.SetShellTree(tree.m_hWnd);
        ASSERT_TRUE(engine.m_DataShellFolders.FillRestoreData());
        // Ticks the files in the data and the folder in the tree, as both hold a state of their
        // own. An item without folder data has no files to mark and just gets its tick in the
        // tree.
        for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
            CShellFolderItem* pFolder = reinterpret_cast<CShellFolderItem*>(tree.GetItemData(h));
            for (INT_PTR i = 0; pFolder != NULL && i < pFolder->GetSize(); ++i)
                pFolder->GetFile(i)->m_nCheckState = 2;
            tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
        }

        // This is the page itself, not the scripted one, so an accepted question starts the
        // engine's worker. The last result stays negative until the end notification comes, and
        // the loop below waits for that.
        CKPage_StartRestore* pPage = frame.Add(IDD_START_RESTORE, new CKPage_StartRestore, KPAGE_HIDEBAR);
        frame.host.SetPage(0);
        const DWORD until = ::GetTickCount() + 60000;
        while (pPage->m_lLastResult < 0 && static_cast<int>(until - ::GetTickCount()) > 0) {
            ::MsgWaitForMultipleObjectsEx(0, NULL, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            qxtest::PumpMessages();
        }
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(20);
        EXPECT_EQ(0, pPage->m_lLastResult);
        EXPECT_EQ(std::vector<UINT>{kConfirmation}, answers.dialogs);
        // The first box is read only if the check fails, and then the list is not empty, so the
        // failure message shows what the page complained about.
        EXPECT_TRUE(answers.boxes.empty()) << answers.boxes[0];
        CString text;
        pPage->GetDlgItemText(IDC_SR_CURRENT_FILE, text);
        EXPECT_EQ(qxtest::ResourceText(IDS_SR_COMPLETE), text);
        pPage->GetDlgItemText(IDC_SR_TOTAL_ITEMS, text);
        EXPECT_EQ("6 " + qxtest::ResourceText(IDS_ITEMS), text);
        EXPECT_EQ(engine.GetTotalSize(), pPage->m_OverallProgress.m_ullUpper);
        EXPECT_TRUE(AtMax(pPage->m_OverallProgress));
        EXPECT_EQ(std::vector<int>{4}, main.sideBarViews);
        qxtest::SaveWindowShot(frame.wnd.m_hWnd, "start_restore_page");
        engine.m_DataShellFolders.SetShellTree(NULL);
        tree.DestroyWindow();
    }

    // Cuts off the three characters of the drive, such as C:\, because the files are restored
    // below the chosen folder with the rest of their full path. The test folder therefore has to
    // be a path with a drive letter.
    const std::string below = std::string(restored) + "\\" + src.substr(3);
    for (const File& f : files) {
        SCOPED_TRACE(f.relative);
        const std::string path = below + "\\" + f.relative;
        // Compared as a plain condition, so a difference in the 70,000 byte file does not print
        // both contents.
        EXPECT_TRUE(qxtest::ReadFileBytes(path) == f.bytes);
        struct _stat64 st;
        ASSERT_EQ(0, _stat64(path.c_str(), &st));
        EXPECT_EQ(1234567890, st.st_mtime);
        // The mask keeps just the two attributes the table sets. Others, such as the archive bit,
        // may differ.
        EXPECT_EQ(f.attributes, GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    }
    const CString report = job.GetJobFilePath("restore.html", FALSE);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(report)) << report.GetString();
    const std::string oracle = qxtest::OracleFolder();
    // Without an oracle folder the copies are skipped, and the checks above are the whole test.
    // With one, the old output is removed first so that no file of an earlier run is compared.
    if (!oracle.empty()) {
        // Beside the folder of the start-backup page's check, which removes its own.
        const std::string out = oracle + "-restore";
        qxtest::RemoveTree(out);
        ::SHCreateDirectoryExA(NULL, (out + "\\restored\\Sub Dir").c_str(), NULL);
        ::SHCreateDirectoryExA(NULL, (out + "\\source\\Sub Dir").c_str(), NULL);
        for (const File& f : files) {
            ::CopyFileA((src + "\\" + f.relative).c_str(), (out + "\\source\\" + f.relative).c_str(), FALSE);
            ::CopyFileA((below + "\\" + f.relative).c_str(), (out + "\\restored\\" + f.relative).c_str(), FALSE);
        }
        ::CopyFileA(report, (out + "\\restore.html").c_str(), FALSE);
    }

    // A read-only file cannot be deleted or overwritten, so the restored files are made normal
    // before a later run meets them.
    for (const File& f : files)
        SetFileAttributesA((below + "\\" + f.relative).c_str(), FILE_ATTRIBUTE_NORMAL);
    // The engine is one global object, so the open archive, selection, report, paths and run state
    // of this test are cleared for whatever runs next in the process.
    engine.Zip_CloseZipFile();
    engine.R_ResetRestore();
    engine.m_DataShellFolders.ClearAll();
    engine.WireRunScriptHooks();
    engine.m_DataMainFiles.ClearAll();
    engine.EmptySourcePaths();
    engine.m_DBManager.RemoveAll();
    engine.m_DBManager.Reset();
    // The notifier must not keep pointing to a window that went away with the frame above.
    engine.m_Notifier.m_pWnd = NULL;
    engine.m_bRunFailed = FALSE;
    engine.m_RunState.Reset();
    engine.m_csWrittenArchivePath.Empty();
    engine.m_arrWrittenVolumes.RemoveAll();
    engine.m_HtmlReport.Empty();
    engine.m_HtmlReport.SetInsertTag("");
    engine.m_arrRunReport.RemoveAll();
    engine.m_ArchiveState.m_csArchivePath.Empty();
    settings = saved;
    theGlobals.m_strPagesModule = savedPages;
}
