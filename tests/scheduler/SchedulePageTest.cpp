// The backup wizard's schedule page in a page host of its own: leaving it
// for the start page asks the run-now-or-save question, any other target
// lets it go; and the main window's scheduling hook opens the wizard.
#include <gtest/gtest.h>

#include "CKPage_Schedule.h"
#include "CKPropertiesPages.h"
#include "LaterDialogs.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const UINT kStartPage = 2039;

TEST(SchedulePage, TheStartPageIsReachedOnlyWithRunNow)
{
    qxtest::AllowDialogs allow;
    CDialog window;
    ASSERT_TRUE(window.Create(IDD_SCHEDULER, NULL));
    window.SetWindowPos(&CWnd::wndTop, 0, 0, 700, 560, SWP_SHOWWINDOW);
    CRect rc;
    window.GetClientRect(&rc);
    CKPropertiesPages host;
    ASSERT_TRUE(host.Create(&window, rc, KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF));
    host.InsertPage(IDD_SCHEDULE_PAGE, new CKPage_Schedule, KPAGE_SHOWBAR, FALSE);
    host.InsertPage(kStartPage, new CKPageDlg(kStartPage), KPAGE_SHOWBAR, FALSE);
    host.InsertPage(IDD_SCHED_RANDOM, new CKPageDlg(IDD_SCHED_RANDOM), KPAGE_SHOWBAR, FALSE);
    ASSERT_TRUE(host.SetPage(0));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(window.m_hWnd, "schedule_page");

    struct Case
    {
        int answer;
        UINT current;
    } cases[] = {{IDCANCEL, IDD_SCHEDULE_PAGE}, {3, IDD_SCHEDULE_PAGE}, {IDOK, kStartPage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        host.SetPage(0);
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(c.answer);
        host.GoNextPage();
        EXPECT_EQ(c.current, host.GetCurrentPageDlg());
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(static_cast<UINT>(IDD_RUN_NOW_OR_SAVE), prompts.Seen()[0].templateId);
    }
    {
        host.SetPage(0);
        qxtest::ScriptedPrompts prompts;  // no question for another page
        EXPECT_TRUE(host.SetPage(2));
        EXPECT_EQ(static_cast<UINT>(IDD_SCHED_RANDOM), host.GetCurrentPageDlg());
        EXPECT_TRUE(prompts.Seen().empty());
    }
    host.DestroyWindow();
    window.DestroyWindow();
}

TEST(SchedulePage, TheSchedulingHookOpensTheWizard)
{
    EXPECT_TRUE(IsLaterDialogAvailable(LaterDialog::Scheduler));
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDCANCEL);  // the wizard, closed at once
    EXPECT_EQ(IDCANCEL, RunLaterDialog(LaterDialog::Scheduler, "QxHook"));
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(static_cast<UINT>(IDD_SCHEDULER), prompts.Seen()[0].templateId);
}

}  // namespace
