// The scheduling wizard shown for real and driven from the thread's timer:
// the task list, the job page, the schedule page with each sub-page, the
// options, run-type and months dialogs, and the finish for a local and a
// domain account. Every task is read back through the Task Scheduler.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CDlg_MonthlyOptions.h"
#include "CDlg_Scheduler.h"
#include "CGlobals.h"
#include "CKPage_SchedTasks.h"
#include "COutsideActions.h"
#include "CScheduleSettings.h"
#include "CScheduledTask.h"
#include "RegistryTestSupport.h"
#include "SchedulerTestSupport.h"
#include "TestSupport.h"
#include "WizardScript.h"
#include "resource.h"

using qxtest::Check;
using qxtest::Click;
using qxtest::Enabled;
using qxtest::Script;
using qxtest::Visible;

namespace {

const char kWizard[] = "Schedule Backup Jobs";
const char kProgram[] = "C:\\Program Files\\Quillmoor\\QXRST.exe";
const char kOtherTask[] = "Someone else's task";

// Stands in for the program's outside actions during its lifetime and puts the previous object
// back at the end. Execute starts nothing; it keeps the file and its parameters, joined by one
// space, for the test to compare.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void Execute(HWND, LPCSTR, LPCSTR file, LPCSTR parameters, int) override
    {
        executed.push_back(std::string(file) + " " + parameters);
    }
    void DisplayHelpTopic(HWND, LPCSTR) override {}
    std::vector<std::string> executed;

private:
    COutsideActions* m_pPrevious;
};

class SchedulerWizard : public ::testing::Test
{
protected:
    SchedulerWizard() : m_folder(qxtest::TestFolder()), m_appData(m_folder + "\\AppData") {}
    void SetUp() override
    {
        ::CoInitialize(NULL);
        // Tasks live in the system's own folder and outlast a test run that was broken off. Any
        // left over would appear in the wizard's list and upset the checks on an empty one.
        qxtest::DeleteProgramTasks();
        theGlobals.m_Registry.m_strProgramFile = kProgram;
        theGlobals.m_Registry.m_strProgramFolder = "C:\\Program Files\\Quillmoor";
        // The part before the backslash equals the computer name, which makes the account a local
        // one. FakePlatform by itself starts with a domain account.
        m_platform.sam = "WORKSTATION\\alice";  // local unless a test says otherwise
        m_platform.computer = "WORKSTATION";
    }
    void TearDown() override
    {
        qxtest::DeleteProgramTasks();
        // This name lacks the program's prefix, so DeleteProgramTasks passes it by and it has to
        // be deleted by name.
        DeleteScheduledTask(kOtherTask);
        qxtest::RemoveTree(m_folder);
        ::CoUninitialize();
    }
    // Lays out one folder per name, each with a JobSettings.dat, under the redirected application
    // data. CreateDirectory makes a single level at a time, so each parent is created before its
    // child.
    void MakeJobs(std::initializer_list<const char*> names)
    {
        const std::string jobs = m_appData + "\\Brannock";
        ::CreateDirectoryA(jobs.c_str(), NULL);
        ::CreateDirectoryA((jobs + "\\QXRZada").c_str(), NULL);
        ::CreateDirectoryA((jobs + "\\QXRZada\\Jobs").c_str(), NULL);
        for (const char* name : names) {
            const std::string folder = jobs + "\\QXRZada\\Jobs\\" + name;
            ::CreateDirectoryA(folder.c_str(), NULL);
            qxtest::WriteFileBytes(folder + "\\JobSettings.dat", "job");
        }
    }
    // Registers a daily task, first due on 2 March 2005 at 22:00. A failed ASSERT in here leaves
    // only this helper, and the calling test carries on.
    static void MakeTask(const char* name)
    {
        CScheduledTask task;
        task.SetProgram(kProgram);
        CScheduleTrigger trigger;
        trigger.SetKind(CScheduleTrigger::kDaily);
        trigger.SetInterval(1);
        trigger.SetStartTime(CTime(2005, 3, 2, 22, 0, 0));
        task.AddTrigger(trigger);
        ASSERT_EQ(S_OK, CreateScheduledTask(task, name, FALSE)) << name;
    }

    // The order of these members matters: they are constructed from top to bottom, m_appData is
    // built from m_folder, and m_redirect takes m_appData.
    std::string m_folder;
    std::string m_appData;
    qxtest::AppDataRedirect m_redirect{m_appData};
    qxtest::AllowDialogs m_allow;
    qxtest::FakePlatform m_platform;
};

CKPropertiesPages* Pages(CDlg_Scheduler& dialog)
{
    return dialog.GetPages();
}

// Gives 0 while the dialog has no pages yet, so a script condition can ask before the wizard is
// up.
UINT Current(CDlg_Scheduler& dialog)
{
    return Pages(dialog) != NULL ? Pages(dialog)->GetCurrentPageDlg() : 0;
}

HWND Page(CDlg_Scheduler& dialog, UINT id)
{
    return Pages(dialog)->GetPageDlgHandle(id);
}

void Next(CDlg_Scheduler& dialog)
{
    Click(Pages(dialog)->m_hWnd, IDC_KPAGES_NEXT);
}

bool NextEnabled(CDlg_Scheduler& dialog)
{
    return Pages(dialog)->GetNextButton()->IsWindowEnabled() != FALSE;
}

// The sub-page host of the schedule page and its current sub-page.
CKPropertiesPages* SubHost(CDlg_Scheduler& dialog)
{
    HWND hWhen = Page(dialog, IDD_SCHED_WHEN);
    for (HWND h = ::GetWindow(hWhen, GW_CHILD); h != NULL; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // FromHandlePermanent returns only an object already attached to the window, never a
        // temporary wrapper, so the cast sees the real class. A window with no such object gives
        // NULL, which the script conditions treat as not ready.
        if (::GetDlgCtrlID(h) == 0xFFFF)
            return dynamic_cast<CKPropertiesPages*>(CWnd::FromHandlePermanent(h));
    }
    return NULL;
}

// Selects an entry by index: 0 daily, 1 weekly, 2 monthly, 3 once, 4 at logon, 5 random.
// CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand; without it the page
// would not learn of the new choice.
void ChooseKind(CDlg_Scheduler& dialog, int index)
{
    HWND hWhen = Page(dialog, IDD_SCHED_WHEN);
    ::SendDlgItemMessageA(hWhen, IDC_SCHED_KIND, CB_SETCURSEL, index, 0);
    ::SendMessageA(hWhen, WM_COMMAND, MAKEWPARAM(IDC_SCHED_KIND, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hWhen, IDC_SCHED_KIND)));
}

HWND SubPage(CDlg_Scheduler& dialog, UINT id)
{
    return SubHost(dialog)->GetPageDlgHandle(id);
}

// The control takes a full SYSTEMTIME, so the date part of the CTime is sent along with the hour
// and minute.
void SetTime(HWND hPage, int id, const CTime& time)
{
    SYSTEMTIME st;
    time.GetAsSystemTime(st);
    ::SendDlgItemMessageA(hPage, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

bool Shot(HWND h, const char* name)
{
    qxtest::SaveWindowShot(h, name);
    return true;
}

// A file that its writer may still hold open.
std::string SharedFileBytes(const std::string& path)
{
    // Sharing for write is needed here: if the writer still has the file open, a request without
    // it fails with a sharing violation. A file that cannot be opened gives an empty string, the
    // same as an empty file, so callers have to check for that.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                             NULL);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes(::GetFileSize(h, NULL), '\0');
    DWORD n = 0;
    ::ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &n, NULL);
    ::CloseHandle(h);
    // Cuts the string to what was really read, in case that is less than the size asked for.
    bytes.resize(n);
    return bytes;
}

// Keeps the message box texts in the order they were seen and leaves out the prompts of other
// kinds, such as the dialogs shown.
std::vector<std::string> PromptTexts(const qxtest::ScriptedPrompts& prompts)
{
    std::vector<std::string> texts;
    for (const qxtest::SeenPrompt& p : prompts.Seen())
        if (p.kind == AFX_PROMPT::messageBox)
            texts.push_back(p.text);
    return texts;
}

// Walks every page: task list, job, schedule, account. Each script step pairs a condition with an
// action that runs once the condition holds, while DoModal is still blocking the test body. The
// results are therefore kept in locals and checked after the wizard has closed.
TEST_F(SchedulerWizard, WithoutAJobFromTheTaskListToAWeeklyTaskWithOptions)
{
    MakeJobs({"QxAlpha", "QxBeta"});
    qxtest::ScriptedPrompts prompts;
    // Answers are queued in the order in which the dialogs and message boxes come up, so a change
    // to the steps below needs the same change here.
    prompts.Answer(AFX_PROMPT_SHOW);  // the wizard
    prompts.Answer(AFX_PROMPT_SHOW);  // the options dialog
    prompts.Answer(IDOK);             // 514: no weekdays
    prompts.Answer(AFX_PROMPT_SHOW);  // the run-type dialog
    prompts.Answer(IDOK);             // 513: created
    CDlg_Scheduler dialog;
    // Each flag starts at the opposite of the value expected below, so a step that never runs
    // fails its check.
    bool barOnTasks = true, editDelete = true, barOnJob = false, nextBefore = true, nextAfter = false;
    bool stayedOnWeekly = false, accountShown = true, previousOnWhen = false;
    Script script({
        {[&] { return qxtest::Dialog(kWizard) != NULL && Current(dialog) == IDD_SCHED_TASKS; },
         [&] {
             HWND hTasks = Page(dialog, IDD_SCHED_TASKS);
             barOnTasks = Pages(dialog)->IsControlVisible() != FALSE;
             editDelete = Enabled(hTasks, IDC_SCHED_EDIT) || Enabled(hTasks, IDC_SCHED_DELETE);
             Shot(qxtest::Dialog(kWizard), "scheduler_tasks");
             Click(hTasks, IDC_SCHED_NEW);
         }},
        {[&] { return Current(dialog) == IDD_SCHED_JOB; },
         [&] {
             barOnJob = Pages(dialog)->IsControlVisible() != FALSE;
             nextBefore = NextEnabled(dialog);
             HWND hList = ::GetDlgItem(Page(dialog, IDD_SCHED_JOB), IDC_SCHED_JOB_LIST);
             // Index 1 is the second row, expected to be QxBeta; the task read back at the end
             // carries that name. Selecting a row is also what should enable Next.
             ListView_SetItemState(hList, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
             nextAfter = NextEnabled(dialog);
             Shot(qxtest::Dialog(kWizard), "scheduler_job");
             Click(Page(dialog, IDD_SCHED_JOB), IDC_SCHED_OPTIONS);
         }},
        {[] { return qxtest::Dialog("Scheduled Task Options") != NULL; },
         [&] {
             HWND h = qxtest::Dialog("Scheduled Task Options");
             Shot(h, "scheduler_options");
             // These two choices come back in the task's parameters: showing the log as
             // -showlogfile, and verify switched off as -novalidate.
             Check(h, IDC_SCHEDOPT_SHOW_LOG, true);
             Check(h, IDC_SCHEDOPT_VERIFY, false);
             Click(h, IDOK);
         }},
        {[] { return qxtest::Dialog("Scheduled Task Options") == NULL; },
         [&] {
             Next(dialog);
         }},
        {[&] { return Current(dialog) == IDD_SCHED_WHEN && SubHost(dialog) != NULL; },
         [&] {
             previousOnWhen = Pages(dialog)->GetPreviousButton()->IsWindowEnabled() != FALSE;
             Shot(qxtest::Dialog(kWizard), "scheduler_daily");
             ChooseKind(dialog, 1);
             Shot(qxtest::Dialog(kWizard), "scheduler_weekly");
             // Weekly with no day checked must be refused. The message uses up the third queued
             // answer, and the schedule page has to stay current.
             Next(dialog);  // no weekday: 514
             stayedOnWeekly = Current(dialog) == IDD_SCHED_WHEN;
             HWND hWeekly = SubPage(dialog, IDD_SCHED_WEEKLY);
             Check(hWeekly, IDC_SCHED_SUNDAY, true);
             Check(hWeekly, IDC_SCHED_SATURDAY, true);
             Click(Page(dialog, IDD_SCHED_WHEN), IDC_SCHED_RUN_TYPE);
         }},
        {[] { return qxtest::Dialog("Backup Type") != NULL; },
         [&] {
             HWND h = qxtest::Dialog("Backup Type");
             Shot(h, "scheduler_run_type");
             // The second type appears as -bt2 in the parameters and the shutdown box as
             // -shutdown.
             Check(h, IDC_RUNTYPE_TYPE, false);
             Check(h, IDC_RUNTYPE_TYPE2, true);
             Check(h, IDC_RUNTYPE_SHUTDOWN, true);
             Click(h, IDOK);
         }},
        {[] { return qxtest::Dialog("Backup Type") == NULL; },
         [&] { Next(dialog); }},
        {[&] { return Current(dialog) == IDD_SCHED_ACCOUNT; },
         [&] {
             // For a local account the page is expected to hide the password box, so Finish can be
             // clicked with nothing typed.
             accountShown = Visible(Page(dialog, IDD_SCHED_ACCOUNT), IDC_SCHED_PASSWORD);
             Shot(qxtest::Dialog(kWizard), "scheduler_account_local");
             Click(Page(dialog, IDD_SCHED_ACCOUNT), IDC_SCHED_FINISH);
         }},
    });
    dialog.DoModal();
    // All eight steps must have run; a smaller count means the wizard ended or stuck before the
    // account page.
    EXPECT_EQ(8u, Script::Taken());
    EXPECT_FALSE(barOnTasks);
    EXPECT_FALSE(editDelete) << "no tasks yet";
    EXPECT_TRUE(barOnJob);
    EXPECT_FALSE(nextBefore);
    EXPECT_TRUE(nextAfter);
    EXPECT_TRUE(previousOnWhen) << "back to the job page";
    EXPECT_TRUE(stayedOnWeekly);
    EXPECT_FALSE(accountShown);
    EXPECT_EQ((std::vector<std::string>{std::string(qxtest::ResourceText(IDS_SCHED_NO_WEEKDAYS)),
                                        std::string(qxtest::ResourceText(IDS_SCHED_CREATED))}),
              PromptTexts(prompts));
    EXPECT_EQ(nullptr, qxtest::Dialog(kWizard)) << "the finish closes the wizard";

    // The task is named with the program's prefix followed by the job's name.
    const qxtest::TaskReadBack task = qxtest::ReadTask("QXRZada Task - QxBeta");
    ASSERT_TRUE(task.found);
    EXPECT_EQ("-e -job \"QxBeta\" -showlogfile -novalidate -bt2 -shutdown", task.parameters);
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_SCHED_COMMENT)), task.comment);
    EXPECT_EQ(TASK_TIME_TRIGGER_WEEKLY, task.trigger.TriggerType);
    // One bit stands for each weekday, starting with Sunday: Sunday is 0x01 and Saturday 0x40,
    // together 0x41.
    EXPECT_EQ(0x41, task.trigger.Type.Weekly.rgfDaysOfTheWeek);
}

// With a job name given in advance the wizard opens on the schedule page. Only the schedule and
// account pages exist, and there is no way back. The test then follows the password through three
// refusals and a success, and looks for it in the places where it must not turn up.
TEST_F(SchedulerWizard, ForAJobEachKindThenMonthlyMonthsAndADomainAccount)
{
    m_platform.sam = "CORP\\alice";
    // Mixed case on purpose: the upper-case copy typed as the confirmation further down has to
    // count as different.
    const char kSecret[] = "Pw9-unique-secret";
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);  // the wizard
    prompts.Answer(AFX_PROMPT_SHOW);  // the months dialog
    prompts.Answer(IDOK);             // 509
    prompts.Answer(IDOK);             // 510
    prompts.Answer(IDOK);             // 511
    prompts.Answer(IDOK);             // 513
    // The whole run writes the trace log with every trace on.
    const int logging = theGlobals.m_Registry.EnableLogging, advanced = theGlobals.m_Registry.EnableAdvLogging;
    theGlobals.m_Registry.EnableLogging = 1;
    theGlobals.m_Registry.EnableAdvLogging = 1;
    ASSERT_TRUE(theGlobals.StartLog(m_folder.c_str()));
    CDlg_Scheduler dialog;
    dialog.m_strJobName = "QxNightly";
    bool previousOnWhen = true, tasksPageExists = true, hostHiddenOnLogon = false, accountShown = false;
    int focus509 = 0, focus510 = 0;
    Script script({
        {[&] { return qxtest::Dialog(kWizard) != NULL && Current(dialog) == IDD_SCHED_WHEN && SubHost(dialog) != NULL; },
         [&] {
             previousOnWhen = Pages(dialog)->GetPreviousButton()->IsWindowEnabled() != FALSE;
             // Two pages means schedule and account alone; a task list or job page would raise the
             // count.
             tasksPageExists = Pages(dialog)->GetPageCount() != 2;
             const char* const shots[] = {"scheduler_sub_daily", "scheduler_sub_weekly", "scheduler_sub_monthly",
                                          "scheduler_sub_once", "scheduler_sub_logon", "scheduler_sub_random"};
             // The loop index is both the list entry and the position in shots, so the two orders
             // must agree. At index 4, logon, the sub-page host itself must be hidden.
             for (int kind = 0; kind <= 5; ++kind) {
                 ChooseKind(dialog, kind);
                 if (kind == 4)
                     hostHiddenOnLogon = !::IsWindowVisible(SubHost(dialog)->m_hWnd);
                 Shot(qxtest::Dialog(kWizard), shots[kind]);
             }
             // The loop ended on the random kind, so monthly is selected again before its sub-page
             // is filled in.
             ChooseKind(dialog, 2);
             HWND hMonthly = SubPage(dialog, IDD_SCHED_MONTHLY);
             ::SetDlgItemInt(hMonthly, IDC_SCHED_EVERY, 31, FALSE);
             SetTime(hMonthly, IDC_SCHED_TIME, CTime(2002, 1, 1, 9, 30, 0));
             Click(hMonthly, IDC_SCHED_MONTHS);
         }},
        {[] { return qxtest::Dialog("Select Months") != NULL; },
         [&] {
             HWND h = qxtest::Dialog("Select Months");
             // Counts on the twelve month IDs being consecutive and in calendar order. All boxes
             // are cleared first, leaving March and September as the only months in the mask.
             for (int id = IDC_MONTH_JANUARY; id <= IDC_MONTH_DECEMBER; ++id)
                 Check(h, id, false);
             Check(h, IDC_MONTH_MARCH, true);
             Check(h, IDC_MONTH_SEPTEMBER, true);
             Click(h, IDOK);
         }},
        {[] { return qxtest::Dialog("Select Months") == NULL; }, [&] { Next(dialog); }},
        {[&] { return Current(dialog) == IDD_SCHED_ACCOUNT; },
         [&] {
             HWND hAccount = Page(dialog, IDD_SCHED_ACCOUNT);
             accountShown = Visible(hAccount, IDC_SCHED_PASSWORD) && Visible(hAccount, IDC_SCHED_ACCOUNT_FRAME);
             ::SetDlgItemTextA(hAccount, IDC_SCHED_ACCOUNT, "CORP\\alice");
             // First of four Finish clicks. No password has been typed, so message 509 appears and
             // the focus should move to the password box. GetFocus sees only windows of the
             // calling thread, which works because the script runs on the wizard's thread.
             Click(hAccount, IDC_SCHED_FINISH);
             focus509 = ::GetDlgCtrlID(::GetFocus());
             ::SetDlgItemTextA(hAccount, IDC_SCHED_PASSWORD, kSecret);
             // The password is there but its confirmation is still empty: message 510, with the
             // focus on the confirmation box.
             Click(hAccount, IDC_SCHED_FINISH);
             focus510 = ::GetDlgCtrlID(::GetFocus());
             // The same letters in upper case must be refused with message 511, which shows that
             // the comparison respects case.
             CString upper(kSecret);
             upper.MakeUpper();
             ::SetDlgItemTextA(hAccount, IDC_SCHED_CONFIRM, upper);
             Click(hAccount, IDC_SCHED_FINISH);
             Shot(qxtest::Dialog(kWizard), "scheduler_account_domain");
             ::SetDlgItemTextA(hAccount, IDC_SCHED_CONFIRM, kSecret);
             // Both boxes now match, so this click creates the task and ends the wizard.
             Click(hAccount, IDC_SCHED_FINISH);
         }},
    });
    dialog.DoModal();
    delete theGlobals.m_pLogger;
    // theGlobals outlives this test, so the pointer is cleared; otherwise later code would be left
    // holding a deleted logger.
    theGlobals.m_pLogger = NULL;
    theGlobals.m_Registry.EnableLogging = logging;
    theGlobals.m_Registry.EnableAdvLogging = advanced;
    EXPECT_EQ(4u, Script::Taken());
    EXPECT_FALSE(previousOnWhen);
    EXPECT_FALSE(tasksPageExists);
    EXPECT_TRUE(hostHiddenOnLogon);
    EXPECT_TRUE(accountShown);
    EXPECT_EQ(IDC_SCHED_PASSWORD, focus509);
    EXPECT_EQ(IDC_SCHED_CONFIRM, focus510);
    EXPECT_EQ((std::vector<std::string>{std::string(qxtest::ResourceText(IDS_SCHED_NO_PASSWORD)),
                                        std::string(qxtest::ResourceText(IDS_SCHED_NO_CONFIRM)),
                                        std::string(qxtest::ResourceText(IDS_SCHED_PASSWORD_DIFFERS)),
                                        std::string(qxtest::ResourceText(IDS_SCHED_CREATED))}),
              PromptTexts(prompts));

    const qxtest::TaskReadBack task = qxtest::ReadTask("QXRZada Task - QxNightly");
    ASSERT_TRUE(task.found);
    EXPECT_EQ("-e -job \"QxNightly\"", task.parameters);
    EXPECT_EQ(TASK_TIME_TRIGGER_MONTHLYDATE, task.trigger.TriggerType);
    // Day n is bit n - 1, so day 31 is bit 30.
    EXPECT_EQ(1UL << 30, task.trigger.Type.MonthlyDate.rgfDays);
    // January is bit 0, so March is 0x004 and September 0x100, together 0x104.
    EXPECT_EQ(0x104, task.trigger.Type.MonthlyDate.rgfMonths);
    EXPECT_EQ(9, task.trigger.wStartHour);
    EXPECT_EQ(30, task.trigger.wStartMinute);

    // The password went to the Task Scheduler only.
    const std::string log = SharedFileBytes(m_folder + "\\QXRZada.log");
    // An unreadable log also comes back empty, and the search below would then pass without having
    // looked at anything.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(std::string::npos, log.find(kSecret));
    CStringArray files;
    theGlobals.FindFiles(GetTasksFolder(), files, "*.*", TRUE);
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        EXPECT_EQ(std::string::npos, qxtest::ReadFileBytes(std::string(files[i])).find(kSecret)) << files[i];
    const std::string exported = m_folder + "\\hkcu.reg";
    qxtest::RunReg("export HKCU \"" + exported + "\" /y");
    const std::string registry = qxtest::ReadFileBytes(exported);
    // Guards the search in the same way: if the export failed, there would be no registry text to
    // look through.
    ASSERT_NE("<missing>", registry);
    // reg export writes UTF-16, where every ASCII character has a zero byte beside it. Dropping
    // the zero bytes leaves plain text that a narrow search can match.
    std::string narrow;
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i] != '\0')
            narrow += registry[i];
    EXPECT_EQ(std::string::npos, narrow.find(kSecret));
    // The last prompt is the message that the task was created; it must not show the password
    // either.
    EXPECT_EQ(std::string::npos, prompts.Seen().back().text.find(kSecret));
}

// Two tasks carry the prefix, one of them in lower case, and a third belongs to someone else. The
// list must take in the first two whatever their case and leave the third alone.
TEST_F(SchedulerWizard, TheTaskListEditsDeletesAndOpensTheTasksFolder)
{
    MakeTask("QXRZada Task - QxFirst");
    MakeTask("qxrzada task - QxSecond");
    MakeTask(kOtherTask);
    RecordedActions actions;
    qxtest::RecordedSheet sheet;
    std::vector<std::vector<std::string>> menus;
    // Takes the place of the popup menu: it records the item texts and answers with the ID of the
    // first item, so Edit and Delete act on the first task listed. The lambda holds references to
    // locals, so the previous chooser is put back as soon as the dialog has closed.
    TaskMenuChooser previous = SetTaskMenuChooser([&](HMENU hMenu) -> UINT {
        std::vector<std::string> items;
        for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
            char text[260] = "";
            ::GetMenuStringA(hMenu, i, text, sizeof(text), MF_BYPOSITION);
            items.push_back(text);
        }
        menus.push_back(items);
        return ::GetMenuItemID(hMenu, 0);
    });
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);  // the wizard
    prompts.Answer(IDYES);            // delete the first
    prompts.Answer(IDYES);            // delete the second
    CDlg_Scheduler dialog;
    bool enabledBefore = false, enabledBetween = false, enabledAfter = true;
    bool firstGone = false;
    Script script({
        {[&] { return qxtest::Dialog(kWizard) != NULL && Current(dialog) == IDD_SCHED_TASKS; },
         [&] {
             HWND hTasks = Page(dialog, IDD_SCHED_TASKS);
             enabledBefore = Enabled(hTasks, IDC_SCHED_EDIT) && Enabled(hTasks, IDC_SCHED_DELETE);
             // Edit and both Delete clicks each ask the chooser, giving three menus; Explore does
             // not. Each deletion also uses up one IDYES answer.
             Click(hTasks, IDC_SCHED_EDIT);
             Click(hTasks, IDC_SCHED_EXPLORE);
             Click(hTasks, IDC_SCHED_DELETE);
             firstGone = ::GetFileAttributesA(qxtest::TaskFile("QXRZada Task - QxFirst").c_str()) ==
                         INVALID_FILE_ATTRIBUTES;
             // One task is left at this point, so both buttons must still be enabled; after the
             // second deletion neither may be.
             enabledBetween = Enabled(hTasks, IDC_SCHED_EDIT) && Enabled(hTasks, IDC_SCHED_DELETE);
             Click(hTasks, IDC_SCHED_DELETE);
             enabledAfter = Enabled(hTasks, IDC_SCHED_EDIT) || Enabled(hTasks, IDC_SCHED_DELETE);
             Shot(qxtest::Dialog(kWizard), "scheduler_tasks_emptied");
             Click(hTasks, IDC_SCHED_CLOSE);
         }},
    });
    dialog.DoModal();
    SetTaskMenuChooser(previous);
    EXPECT_EQ(1u, Script::Taken());
    EXPECT_TRUE(enabledBefore);
    ASSERT_EQ(3u, menus.size());
    std::vector<std::string> first = menus[0];
    // The listing order is not fixed, so the items are sorted before comparison. They are job
    // names with the prefix removed.
    std::sort(first.begin(), first.end());
    EXPECT_EQ((std::vector<std::string>{"QxFirst", "QxSecond"}), first);
    ASSERT_EQ(1u, sheet.shown.size());
    // The first listed task, named without its file's extension.
    EXPECT_TRUE(sheet.shown[0] == "QXRZada Task - QxFirst" || sheet.shown[0] == "qxrzada task - QxSecond")
        << sheet.shown[0];
    EXPECT_TRUE(firstGone || ::GetFileAttributesA(qxtest::TaskFile("qxrzada task - QxSecond").c_str()) ==
                                 INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(enabledBetween);
    EXPECT_FALSE(enabledAfter);
    // By the second deletion only one task remained to choose from.
    EXPECT_EQ(1u, menus[2].size());
    ASSERT_EQ(1u, actions.executed.size());
    EXPECT_EQ("explorer \"" + std::string(GetTasksFolder()) + "\"", actions.executed[0]);
    CStringArray left;
    theScheduleSettings.ListTasks(left);
    EXPECT_EQ(0, left.GetSize());
    // The foreign task has to survive both deletions.
    EXPECT_EQ(1, ScheduledTaskExists(kOtherTask));
}

// No RecordedSheet is installed here, so the calls reach the program's own property sheet. FALSE
// is expected for an existing task, named here with its extension, and for one that does not
// exist.
TEST_F(SchedulerWizard, TheRealPropertySheetAnswersFalseWhereItCannotBeShown)
{
    MakeTask("QXRZada Task - QxSheet");
    EXPECT_FALSE(EditScheduledTask("QXRZada Task - QxSheet.job"));
    EXPECT_FALSE(EditScheduledTask("QXRZada Task - QxMissing"));
}

TEST(MonthlyOptions, MasksInAndOut)
{
    qxtest::AllowDialogs allow;
    // One row per run: the mask put in, the boxes to clear and to check, then the expected DoModal
    // result, mask and number of messages. In the second row 0xF00F loses its upper four bits and
    // comes back as 0x00F.
    struct Case
    {
        DWORD in;
        std::vector<int> uncheck, check;
        int result;
        DWORD out;
        int messages;
    } cases[] = {
        {0xFFF, {}, {}, IDOK, 0xFFF, 0},
        {0xF00F, {}, {}, IDOK, 0x00F, 0},                      // bits above December are dropped
        {0x001, {IDC_MONTH_JANUARY}, {}, IDCANCEL, 0x001, 1},  // none checked: 515, stays
        {0x000, {}, {IDC_MONTH_SEPTEMBER}, IDOK, 0x100, 0},
    };
    for (const Case& c : cases) {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        // The extra answer is queued only for the row that expects a message.
        if (c.messages)
            prompts.Answer(IDOK);
        CDlg_MonthlyOptions dialog;
        dialog.m_dwMonths = c.in;
        int checked = 0;
        bool stayed = false;
        Script script({
            {[] { return qxtest::Dialog("Select Months") != NULL; },
             [&] {
                 HWND h = qxtest::Dialog("Select Months");
                 // Counted before the row's own changes, so the number reflects the incoming mask
                 // alone.
                 for (int id = IDC_MONTH_JANUARY; id <= IDC_MONTH_DECEMBER; ++id)
                     checked += ::IsDlgButtonChecked(h, id) == BST_CHECKED ? 1 : 0;
                 if (c.in == 0xFFF)
                     Shot(h, "monthly_options");
                 for (int id : c.uncheck)
                     Check(h, id, false);
                 for (int id : c.check)
                     Check(h, id, true);
                 Click(h, IDOK);
                 // An accepted dialog is destroyed only after its modal loop ends, so the window
                 // may still be found here; its visibility tells the two cases apart.
                 stayed = qxtest::Dialog("Select Months") != NULL && ::IsWindowVisible(h);
                 // A refused OK leaves the dialog open, and DoModal would not return without this
                 // Cancel. The mask then keeps its old value, 0x001.
                 if (stayed)
                     Click(h, IDCANCEL);
             }},
        });
        EXPECT_EQ(c.result, dialog.DoModal());
        EXPECT_EQ(c.out, dialog.m_dwMonths);
        int expectedChecked = 0;
        // Counts the set bits among the lowest twelve; 0xF00F gives 4.
        for (int bit = 0; bit < 12; ++bit)
            expectedChecked += (c.in >> bit) & 1;
        EXPECT_EQ(expectedChecked, checked);
        EXPECT_EQ(c.messages == 1, stayed);
        // The dialog itself counts as one prompt and the message, if there is one, as another.
        EXPECT_EQ(static_cast<size_t>(1 + c.messages), prompts.Seen().size());
    }
}

TEST(ScheduleSettingsRegistry, SaveAndLoadTheirValuesAndTypes)
{
    const std::string key = "HKCU\\" + std::string(CScheduleSettings::GetRegistryKey());
    qxtest::SavedKey saved(HKEY_CURRENT_USER, CScheduleSettings::GetRegistryKey(), 0);
    CScheduleSettings settings;
    settings.m_dwMode = 3;
    settings.m_strJobName = "QxSaved";
    // Only options 1, 3 and 5 are set here. SC_A2 and SC_A4 are expected as 0x0 as well, which
    // relies on what the constructor leaves in the settings.
    settings.m_bOption1 = TRUE;
    settings.m_bOption3 = FALSE;
    settings.m_bOption5 = FALSE;
    EXPECT_TRUE(settings.Save());
    const std::map<std::string, qxtest::RegValue> values = qxtest::RegQuery(key);
    const struct
    {
        const char* name;
        const char* type;
        const char* data;
    } expected[] = {{"SC_BMode", "REG_DWORD", "0x3"}, {"SC_JOB", "REG_SZ", "QxSaved"}, {"SC_A1", "REG_DWORD", "0x1"},
                    {"SC_A2", "REG_DWORD", "0x0"},    {"SC_A3", "REG_DWORD", "0x0"},  {"SC_A4", "REG_DWORD", "0x0"},
                    {"SC_A5", "REG_DWORD", "0x0"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        // Stops the test if the value is missing, since at() below would throw.
        ASSERT_EQ(1u, values.count(e.name));
        EXPECT_EQ(e.type, values.at(e.name).type);
        EXPECT_EQ(e.data, values.at(e.name).data);
    }
    // A fresh object, so the values checked below must come from the registry and not from the
    // object that saved them.
    CScheduleSettings loaded;
    EXPECT_TRUE(loaded.Load());
    EXPECT_EQ(3u, loaded.m_dwMode);
    EXPECT_EQ("QxSaved", std::string(loaded.m_strJobName));
    EXPECT_TRUE(loaded.m_bOption1);
    EXPECT_FALSE(loaded.m_bOption3);
    EXPECT_FALSE(loaded.m_bOption5);
}

}  // namespace
