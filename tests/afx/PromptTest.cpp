/*
 * Checks what a caller gets back when a message box or dialog is answered without a user. The
 * handler set at the time receives the prompt in place of a real box, and either plays back queued
 * answers or cancels; with none set, the box really opens. That handler is shared state, so a test
 * that sets one must put the old one back, and the last test insists on finding none.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "test_afx_res.h"

TEST(Prompt, CancelAnswerPerBoxType)
{
    // The last case shows that icon and default button flags do not change the answer: it is still
    // IDNO, as for plain MB_YESNO.
    struct Case { UINT type; int want; } const kCases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.want, AfxPromptCancelAnswer(c.type));
    }
}

TEST(Prompt, ScriptedAnswersReachTheCaller)
{
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDYES);
    prompts.Answer(IDRETRY);
    EXPECT_EQ(IDYES, AfxMessageBox("Overwrite?", MB_YESNO));
    EXPECT_EQ(IDRETRY, AfxMessageBox(IDS_TEST_HELLO, MB_RETRYCANCEL));
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ("Overwrite?", prompts.Seen()[0].text);
    EXPECT_EQ("Hello from the resources", prompts.Seen()[1].text);
    EXPECT_EQ(UINT(MB_RETRYCANCEL), prompts.Seen()[1].type);
}

namespace {

void CollectPrompt(const AFX_PROMPT& p, void* ctx)
{
    static_cast<std::vector<std::string>*>(ctx)->push_back(p.lpszText);
}

}  // namespace

TEST(Prompt, UnattendedHandlerLogsAndCancels)
{
    std::vector<std::string> log;
    CCancelAllPrompts unattended(CollectPrompt, &log);
    CPromptHandler* previous = AfxSetPromptHandler(&unattended);
    EXPECT_EQ(IDNO, AfxMessageBox("Close the mail program?", MB_YESNO));
    EXPECT_EQ(IDCANCEL, AfxMessageBox("Insert the next disk", MB_OKCANCEL));
    // A dialog goes through the same handler as a box, with its class name logged as the text.
    AFX_PROMPT dlg = {AFX_PROMPT::dialog, NULL, "CInsertDiskDlg", NULL, 0, 0, 3000};
    EXPECT_EQ(IDCANCEL, AfxPrompt(dlg));
    AfxSetPromptHandler(previous);
    EXPECT_EQ((std::vector<std::string>{"Close the mail program?", "Insert the next disk", "CInsertDiskDlg"}), log);
}

TEST(Prompt, StrayBoxIsClosedAndReported)
{
    // No handler: the real box appears, and the test net must close it.
    ASSERT_EQ(nullptr, AfxGetPromptHandler());
    // Must exist before the box opens, because AfxMessageBox does not return until the box is
    // closed.
    qxtest::StrayDialogProbe probe;
    int answer = AfxMessageBox("A forgotten box", MB_YESNO);
    EXPECT_NE(IDYES, answer);
    ASSERT_EQ(1u, probe.Texts().size());
    EXPECT_NE(std::string::npos, probe.Texts()[0].find("A forgotten box"));
}
