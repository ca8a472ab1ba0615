// Closing Outlook Express before its data is used, against the mailwindow
// program: a top-level window of the program's class in a process of its
// own that closes on WM_CLOSE or ignores it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDataOEIdentity.h"
#include "CDlg_AutoClose.h"
#include "CGlobals.h"
#include "MailCloseFixture.h"
#include "MailProgramClose.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// Passed to the mailwindow program as the class of its window, so that it looks like Outlook
// Express to the code that searches for it.
const char kOEClass[] = "Outlook Express Browser Class";

class MailProgramCloseTest : public MailCloseFixture
{
protected:
    // The two member pointers tell MailCloseFixture which settings to save in SetUp and put back
    // in TearDown, so the test can change them freely.
    MailProgramCloseTest() : MailCloseFixture(&CMRegistryData::AutoCloseOE, &CMRegistryData::OECloseTime) {}
};

}  // namespace

TEST_F(MailProgramCloseTest, AskedClosedOrStillRunning)
{
    enum Running { kNone, kCloses, kStays };
    struct Case
    {
        const char* name;
        Running running;
        int autoClose;
        bool unattended;
        std::vector<int> answers;  // to the question; none: no question
        BOOL want;
        const char* reportLine;    // NULL: none
        bool failed;               // an error line
    };
    // The question is expected just where the program runs, AutoCloseOE is 0 and the run is
    // attended. Answering No returns FALSE but is no error, so nothing is reported. Running out of
    // time also returns FALSE, with an error line and the failed flag set.
    const Case kCases[] = {
        {"not running: nothing asked", kNone, 0, false, {}, TRUE, NULL, false},
        {"not running, unattended", kNone, 0, true, {}, TRUE, NULL, false},
        {"asked, Yes, closed by the countdown", kCloses, 0, false, {IDYES}, TRUE, "Outlook Express was closed", false},
        {"asked, No: left running", kCloses, 0, false, {IDNO}, FALSE, NULL, false},
        {"AutoCloseOE: no question", kCloses, 1, false, {}, TRUE, "Outlook Express was closed", false},
        {"unattended: no question", kCloses, 0, true, {}, TRUE, "Outlook Express was closed", false},
        {"ignores WM_CLOSE: time limit", kStays, 1, false, {}, FALSE, "Outlook Express is still running", true},
        {"ignores WM_CLOSE, unattended", kStays, 0, true, {}, FALSE, "Outlook Express is still running", true},
    };
    qxtest::AllowDialogs allow;
    // At the fixture's tick of 20 ms, a program that ignores WM_CLOSE is given up after 60 x 20
    // ms, about 1.2 seconds.
    theGlobals.m_Registry.OECloseTime = 1;  // 60 ticks of 20 ms
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The rows share one global report and flag, so both are cleared to keep one row's result
        // out of the next.
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRunFailed = FALSE;
        theGlobals.m_Registry.AutoCloseOE = c.autoClose;
        // Declared inside the loop so that the object is destroyed at the end of its row and the
        // next row starts with its own program or none.
        std::unique_ptr<qxtest::MailProgram> program;
        if (c.running != kNone) {
            program.reset(new qxtest::MailProgram(kOEClass, "Inbox - Outlook Express", c.running == kCloses));
            ASSERT_TRUE(program->Shown());
        }
        std::vector<qxtest::SeenPrompt> seen;
        EXPECT_EQ(c.want, CloseAnswering(CloseOutlookExpress, c.unattended, c.answers, seen));
        if (c.answers.empty()) {
            EXPECT_TRUE(seen.empty());
        } else {
            // The size has to be asserted before seen[0] is read.
            ASSERT_EQ(1u, seen.size());
            EXPECT_EQ(qxtest::ResourceText(IDS_OE_CLOSE_QUESTION).GetString(), seen[0].text);
            EXPECT_EQ("Warning", seen[0].caption);
            EXPECT_EQ(UINT(MB_YESNO | MB_ICONWARNING), seen[0].type);
        }
        if (c.reportLine != NULL)
            EXPECT_EQ(std::vector<std::string>{c.reportLine}, Report());
        else
            EXPECT_TRUE(Report().empty());
        EXPECT_EQ(c.failed, theBackupManager.m_bRunFailed != FALSE);
        if (program) {
            // After a No answer the program could close but was never told to, so it has to be
            // still running. Where closing is expected, the process gets some time to end, as it
            // can outlive its window for a moment.
            const bool closed = c.running == kCloses && c.want;
            EXPECT_EQ(closed, program->Ended(closed ? 2000 : 0));
            EXPECT_EQ(!closed, program->Shown());
        }
    }
}

// While the Open File Manager copies open files the program stays open and
// nobody is asked.
TEST_F(MailProgramCloseTest, OpenFileManagerLeavesItRunning)
{
    qxtest::MailProgram program(kOEClass, "Inbox - Outlook Express", true);
    ASSERT_TRUE(program.Shown());
    qxtest::ScriptedPrompts prompts;
    const CMailProgramClose oe = {CDlg_AutoClose::kOutlookExpress, IDS_TREE_OUTLOOK_EXPRESS, IDS_OE_CLOSE_QUESTION,
                                  IDS_MAIL_CLOSE_CAPTION, FALSE, 1, &CDlg_AutoClose::FindOutlookExpressWindow};
    // The result is a value of its own, kMailOFMActive, with no prompt and no report line, so a
    // caller can tell this case from a refused or failed close.
    EXPECT_EQ(kMailOFMActive, CloseMailProgram(oe, FALSE, TRUE));
    EXPECT_TRUE(prompts.Seen().empty());
    EXPECT_TRUE(Report().empty());
    // A short wait gives a close message sent by mistake time to take effect before the program is
    // found still running.
    EXPECT_FALSE(program.Ended(200));
}
