// Closing Outlook before its profiles are used, against the mailwindow
// program standing in for Outlook's main window, and starting it again by
// its App Paths entry through the outside-actions seam.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDataOLManager.h"
#include "CDataOLProfile.h"
#include "COutsideActions.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "MailCloseFixture.h"
#include "MailProgramClose.h"
#include "OutlookFixture.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The program started by these tests registers its window under this class, which is what ties it
// to Outlook when no title is given.
const char kOutlookClass[] = "rctrl_renwnd32";
const char kAppPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE";

// Replaces the outside-actions seam while a test runs: a call is written down as one string and no
// program is launched.
class StartedPrograms : public COutsideActions
{
public:
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int nShow) override
    {
        m_calls.push_back(std::string(verb) + "|" + file + "|" + (parameters != NULL ? parameters : "") + "|" +
                          std::to_string(nShow));
    }
    std::vector<std::string> m_calls;
};

class OutlookCloseTest : public MailCloseFixture
{
protected:
    // The shared fixture serves more than one mail program, so it is told by member pointers which
    // two registry settings belong to Outlook.
    OutlookCloseTest() : MailCloseFixture(&CMRegistryData::AutoCloseOL, &CMRegistryData::OLCloseTime) {}
};

}  // namespace

// Runs CloseOutlook once per table row and checks four things together: the return value, the
// questions asked, the run report and whether the program really ended. A result of TRUE with the
// program still alive would therefore fail.
TEST_F(OutlookCloseTest, AskedByTheSettingAndTheRunKind)
{
    // kCloses and kStays differ only in the last argument given to MailProgram; kStays leaves the
    // window open when asked to close.
    enum Running { kNone, kCloses, kStays };
    struct Case
    {
        const char* name;
        Running running;
        const char* title;  // the window's title, or "" to be found by class
        int autoClose;
        bool unattended;
        std::vector<int> answers;
        BOOL want;
        // NULL demands an empty report. Otherwise the report must hold exactly this one line.
        const char* reportLine;
    };
    const Case kCases[] = {
        {"not running", kNone, "", 0, false, {}, TRUE, NULL},
        {"asked, Yes", kCloses, "Inbox - Microsoft Outlook", 0, false, {IDYES}, TRUE, "Microsoft Office Outlook was closed"},
        {"asked, No", kCloses, "", 0, false, {IDNO}, FALSE, NULL},
        {"AutoCloseOL: no question", kCloses, "Microsoft Outlook", 1, false, {}, TRUE,
         "Microsoft Office Outlook was closed"},
        {"unattended: no question", kCloses, "", 0, true, {}, TRUE, "Microsoft Office Outlook was closed"},
        {"ignores WM_CLOSE, unattended", kStays, "", 0, true, {}, FALSE, "Microsoft Office Outlook is still running"},
    };
    qxtest::AllowDialogs allow;
    theGlobals.m_Registry.OLCloseTime = 1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The report and the failure flag live in the global manager, so lines left by the
        // previous case would spoil the exact comparison below.
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRunFailed = FALSE;
        theGlobals.m_Registry.AutoCloseOL = c.autoClose;
        std::unique_ptr<qxtest::MailProgram> program;
        if (c.running != kNone) {
            program.reset(new qxtest::MailProgram(kOutlookClass, c.title, c.running == kCloses));
            // The window has to be up before closing is tried, or the case would quietly test the
            // "not running" path.
            ASSERT_TRUE(program->Shown());
        }
        std::vector<qxtest::SeenPrompt> seen;
        EXPECT_EQ(c.want, CloseAnswering(CloseOutlook, c.unattended, c.answers, seen));
        if (c.answers.empty()) {
            EXPECT_TRUE(seen.empty());
        } else {
            // Fatal on purpose, because seen[0] is read next.
            ASSERT_EQ(1u, seen.size());
            EXPECT_EQ(qxtest::ResourceText(IDS_OL_CLOSE_QUESTION).GetString(), seen[0].text);
            EXPECT_EQ("Warning", seen[0].caption);
        }
        if (c.reportLine != NULL)
            EXPECT_EQ(std::vector<std::string>{c.reportLine}, Report());
        else
            EXPECT_TRUE(Report().empty());
        if (program) {
            // Answering No leaves a program that could close, so "asked, No" expects it to be
            // alive. An expected end is given 2000 to happen; an end that must not happen is
            // checked with 0.
            const bool closed = c.running == kCloses && c.want;
            EXPECT_EQ(closed, program->Ended(closed ? 2000 : 0));
        }
    }
}

// A profile whose Outlook stays open stops the backup with message 177.
TEST_F(OutlookCloseTest, OutlookLeftOpenStopsTheProfilesBackup)
{
    // Only a version key and a profile are written, which is enough for Initialize to return 0 and
    // for the profile to appear in the tree.
    olfix::OutlookMachine machine(AppData(), Folder() + "\\Local");
    machine.AddOfficeVersion("11.0");
    machine.AddProfile("Outlook", "Zada", 11);
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, engine.m_DataOLManager.Initialize());
    CItemsTreeWnd dataView;
    dataView.EnableCheckBoxs(TRUE);
    ASSERT_TRUE(dataView.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 300), CWnd::FromHandle(m_hHost), 5100));
    dataView.Intilize();
    engine.FillDataView(dataView.m_hWnd);
    for (HTREEITEM h = dataView.GetRootItem(); h != NULL; h = dataView.GetNextItemEx(h)) {
        if (dataView.GetItemText(h) == "Outlook")
            dataView.CheckItem(h, CItemsTreeWnd::CT_CHECK);
    }
    qxtest::MailProgram program(kOutlookClass, "Microsoft Outlook", false);
    ASSERT_TRUE(program.Shown());
    qxtest::ScriptedPrompts prompts;
    // Answers are used in order: No to the closing question, then OK to the message that the
    // backup cannot go on. That message is the second prompt seen.
    prompts.Answer(IDNO);
    prompts.Answer(IDOK);
    // The manager gives up with 9 before collecting anything, hence the item count of 0 below.
    EXPECT_EQ(9, engine.m_DataOLManager.BuildSelectedItems());
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ(qxtest::ResourceText(IDS_OL_CLOSE_FAILED_BACKUP).GetString(), prompts.Seen()[1].text);
    EXPECT_EQ(0, engine.m_DataOLManager.GetItemCount());
    // The engine is global and the tree is local to this test, so the engine's pointer is cleared
    // before the window and the object go away.
    engine.m_pDataView = NULL;
    dataView.DestroyWindow();
    engine.m_DataOLManager.ClearAll();
    engine.ClearAll();
}

TEST_F(OutlookCloseTest, StartOutlookRunsTheAppPathsProgram)
{
    struct Case
    {
        const char* value;  // NULL: no App Paths key
        std::vector<std::string> calls;
    };
    // Read at run time so that the expected call fits the machine. With C:\Windows it is
    // "open|C:\Windows\outlook.exe||1", which also proves that %WINDIR% was expanded.
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    const Case cases[] = {
        {NULL, {}},
        {"%WINDIR%\\outlook.exe", {std::string("open|") + windows + "\\outlook.exe||1"}},
    };
    // Must be taken before the loop, which deletes and rewrites the machine's own entry. The slot
    // differs from the two used by the Outlook fixture.
    qxtest::SavedKey saved(HKEY_LOCAL_MACHINE, kAppPath, 283);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != NULL ? c.value : "none");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kAppPath);
        if (c.value != NULL) {
            HKEY h = NULL;
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAppPath, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL);
            // A NULL value name writes the key's default value, where App Paths keeps the
            // program's path. The size counts the terminating zero.
            RegSetValueExA(h, NULL, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(c.value),
                           static_cast<DWORD>(strlen(c.value) + 1));
            RegCloseKey(h);
        }
        StartedPrograms started;
        // The recorder lives for one pass of the loop, so the previous actions are put back before
        // it is destroyed; otherwise the seam would keep a dangling pointer.
        COutsideActions* pPrevious = SetOutsideActions(&started);
        theBackupManager.m_DataOLManager.StartOutlook();
        SetOutsideActions(pPrevious);
        EXPECT_EQ(c.calls, started.m_calls);
    }
}
