// Tasks made by the schedule record and by the wrapper, read back through
// the Task Scheduler's own interfaces (Wine's here), and the failures that
// must leave an older task as it was.
#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>

#include "CGlobals.h"
#include "CScheduleSettings.h"
#include "CScheduledTask.h"
#include "SchedulerTestSupport.h"
#include "TestSupport.h"

using qxtest::FakePlatform;
using qxtest::ReadTask;
using qxtest::TaskFile;

namespace {

// Expected values for the read-back. SetUp writes the program and folder into the globals and the
// comment into the schedule record, so a task read from the scheduler can be compared with these
// same strings.
const char kProgram[] = "C:\\Program Files\\Quillmoor\\QXRST.exe";
const char kFolder[] = "C:\\Program Files\\Quillmoor";
const char kComment[] = "This is a scheduled backup task from Quillmoor Zede Razuvov";

// Shared setup for the tests that create real tasks. The schedule record and the registry globals
// are process-wide, so each test starts from the same defaults and gets the earlier program paths
// put back afterwards.
class ScheduledTasks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::CoInitialize(NULL);
        // Clears leftovers of an earlier run before anything is created. A task that survived
        // would push a new one to a numbered name and would spoil the counts taken from ListTasks.
        // COM has to be initialised first, as the Task Scheduler is reached through COM
        // interfaces.
        qxtest::DeleteProgramTasks();
        m_savedFile = theGlobals.m_Registry.m_strProgramFile;
        m_savedFolder = theGlobals.m_Registry.m_strProgramFolder;
        theGlobals.m_Registry.m_strProgramFile = kProgram;
        theGlobals.m_Registry.m_strProgramFolder = kFolder;
        theScheduleSettings.SetDefaults();
        theScheduleSettings.m_nKind = 2;
        // Cleared by hand because SetDefaults leaves this field alone; days chosen by an earlier
        // test would otherwise reach the weekly cases.
        theScheduleSettings.m_wWeeklyDays = 0;
        theScheduleSettings.m_strComment = kComment;
    }
    void TearDown() override
    {
        // All deletions come before CoUninitialize, since they still need COM. The two tasks
        // deleted by name do not count as program tasks for ListTasks, so they are named here
        // explicitly.
        qxtest::DeleteProgramTasks();
        DeleteScheduledTask("Other task");
        DeleteScheduledTask("QXRZada Task-");
        theGlobals.m_Registry.m_strProgramFile = m_savedFile;
        theGlobals.m_Registry.m_strProgramFolder = m_savedFolder;
        ::CoUninitialize();
    }
    CString m_savedFile, m_savedFolder;
};

// One row of the table: set changes the record after the defaults are applied, parameters is the
// exact command line expected, flags the exact task flags, and check looks at the trigger fields
// that belong to the row's kind.
struct KindCase
{
    const char* job;
    std::function<void(CScheduleSettings&)> set;
    const char* parameters;
    DWORD flags;
    std::function<void(const TASK_TRIGGER&)> check;
};

// Drives every kind from 1 to 6 through CreateTask and compares what the scheduler stored, not
// what the record holds. A wrong conversion anywhere between the record, the trigger and the saved
// task therefore shows up.
TEST_F(ScheduledTasks, EachKindAndOptionIsReadBackAsTheTaskScheduler)
{
    FakePlatform platform;
    // The part before the backslash equals the computer name below, which makes IsDomainAccount
    // return FALSE.
    platform.sam = "WORKSTATION\\alice";  // a local account: the current user, no password
    platform.computer = "WORKSTATION";
    const KindCase cases[] = {
        {"Nightly", [](CScheduleSettings&) {}, "-e -job \"Nightly\"", 0x2001,
         [](const TASK_TRIGGER& t) {
             // The untouched record is a daily task with interval 1 that starts on 1 January 2004
             // at one o'clock; the other rows state only what differs from that.
             EXPECT_EQ(TASK_TIME_TRIGGER_DAILY, t.TriggerType);
             EXPECT_EQ(1, t.Type.Daily.DaysInterval);
             EXPECT_EQ(2004, t.wBeginYear);
             EXPECT_EQ(1, t.wStartHour);
         }},
        {"QxDaily Three",
         [](CScheduleSettings& s) {
             s.m_nInterval = 3;
             // This option leaves the command line alone and changes the task flags instead:
             // 0x20C1 here against 0x2001 in the other rows, so it adds the bits 0xC0.
             s.m_bOption1 = TRUE;
             s.m_tStart = CTime(2006, 5, 4, 23, 45, 17);
         },
         "-e -job \"QxDaily Three\"", 0x20C1,
         [](const TASK_TRIGGER& t) {
             EXPECT_EQ(TASK_TIME_TRIGGER_DAILY, t.TriggerType);
             EXPECT_EQ(3, t.Type.Daily.DaysInterval);
             EXPECT_EQ(5, t.wBeginMonth);
             EXPECT_EQ(4, t.wBeginDay);
             EXPECT_EQ(23, t.wStartHour);
             EXPECT_EQ(45, t.wStartMinute);
         }},
        {"QxWeekly",
         [](CScheduleSettings& s) {
             s.m_nKind = 3;
             s.m_nInterval = 2;
             // Saturday and Sunday: in the scheduler's day mask Sunday is 0x01 and Saturday 0x40.
             // The mask reaches the trigger unchanged.
             s.m_wWeeklyDays = 0x41;
             s.m_bOption2 = TRUE;
             // Switching these two options off is what adds text, namely -novalidate and -noexit;
             // they are on by default, so the other rows show neither. The switches are compared
             // as one string, so their order matters too.
             s.m_bOption3 = FALSE;
             s.m_bOption5 = FALSE;
             s.m_nBackupType = 2;
             s.m_bShutdown = TRUE;
         },
         "-e -job \"QxWeekly\" -showlogfile -novalidate -noexit -bt2 -shutdown", 0x2001,
         [](const TASK_TRIGGER& t) {
             EXPECT_EQ(TASK_TIME_TRIGGER_WEEKLY, t.TriggerType);
             EXPECT_EQ(2, t.Type.Weekly.WeeksInterval);
             EXPECT_EQ(0x41, t.Type.Weekly.rgfDaysOfTheWeek);
         }},
        {"QxWeekly NoDays",
         [](CScheduleSettings& s) {
             // With no weekday chosen, the weekday of the start date is used, so the trigger never
             // goes out with an empty day mask. 7 January 2004 gives TASK_WEDNESDAY.
             s.m_nKind = 3;
             s.m_tStart = CTime(2004, 1, 7, 8, 0, 0);  // a Wednesday
             s.m_nBackupType = 4;                      // no such switch
         },
         "-e -job \"QxWeekly NoDays\"", 0x2001,
         [](const TASK_TRIGGER& t) { EXPECT_EQ(TASK_WEDNESDAY, t.Type.Weekly.rgfDaysOfTheWeek); }},
        {"QxMonthly Date",
         [](CScheduleSettings& s) {
             s.m_nKind = 4;
             // The day of the month comes from the start date, as a bit counted from zero: day 17
             // sets bit 16. Months are also a mask with January as bit 0, so 0x100 is September.
             s.m_tStart = CTime(2004, 1, 17, 9, 30, 0);
             s.m_nMonths = 0x100;
         },
         "-e -job \"QxMonthly Date\"", 0x2001,
         [](const TASK_TRIGGER& t) {
             EXPECT_EQ(TASK_TIME_TRIGGER_MONTHLYDATE, t.TriggerType);
             EXPECT_EQ(1UL << 16, t.Type.MonthlyDate.rgfDays);
             EXPECT_EQ(0x100, t.Type.MonthlyDate.rgfMonths);
         }},
        {"QxMonthly Last",
         [](CScheduleSettings& s) {
             s.m_nKind = 4;
             // The highest day a month can have: 31 sets bit 30, the top end of the day mask.
             s.m_tStart = CTime(2004, 1, 31, 9, 30, 0);
             s.m_nMonths = 0;  // every month
         },
         "-e -job \"QxMonthly Last\"", 0x2001,
         [](const TASK_TRIGGER& t) {
             EXPECT_EQ(1UL << 30, t.Type.MonthlyDate.rgfDays);
             EXPECT_EQ(0xFFF, t.Type.MonthlyDate.rgfMonths);
         }},
        {"QxMonthly Sunday",
         [](CScheduleSettings& s) {
             s.m_nKind = 5;
             s.m_nMonthlyWeekday = 0x01;
             // Week 5 is the scheduler's value for the last week of the month, not a literal fifth
             // week. The row sets no months, and the trigger then covers all twelve, 0xFFF.
             s.m_nWhichWeek = 5;
         },
         "-e -job \"QxMonthly Sunday\"", 0x2001,
         [](const TASK_TRIGGER& t) {
             EXPECT_EQ(TASK_TIME_TRIGGER_MONTHLYDOW, t.TriggerType);
             EXPECT_EQ(5, t.Type.MonthlyDOW.wWhichWeek);
             EXPECT_EQ(TASK_SUNDAY, t.Type.MonthlyDOW.rgfDaysOfTheWeek);
             EXPECT_EQ(0xFFF, t.Type.MonthlyDOW.rgfMonths);
         }},
        {"QxOnce",
         [](CScheduleSettings& s) {
             s.m_nKind = 1;
             s.m_tStart = CTime(2005, 3, 2, 22, 0, 0);
         },
         "-e -job \"QxOnce\"", 0x2001,
         [](const TASK_TRIGGER& t) {
             EXPECT_EQ(TASK_TIME_TRIGGER_ONCE, t.TriggerType);
             EXPECT_EQ(2005, t.wBeginYear);
             EXPECT_EQ(3, t.wBeginMonth);
             EXPECT_EQ(2, t.wBeginDay);
             EXPECT_EQ(22, t.wStartHour);
             // Hour and minute are both checked, because a one-time task has no interval or day
             // mask and is defined by its begin date and time alone.
             EXPECT_EQ(0, t.wStartMinute);
         }},
        {"QxLogon", [](CScheduleSettings& s) { s.m_nKind = 6; }, "-e -job \"QxLogon\"", 0x2001,
         [](const TASK_TRIGGER& t) {
             // A logon trigger has no use for a clock time, yet it still needs a valid begin date;
             // a trigger without one is refused. The default start, 1 January 2004, supplies it.
             EXPECT_EQ(TASK_EVENT_TRIGGER_AT_LOGON, t.TriggerType);
             EXPECT_EQ(0u, t.rgFlags & TASK_TRIGGER_FLAG_DISABLED);
             EXPECT_EQ(2004, t.wBeginYear);
             EXPECT_EQ(1, t.wBeginMonth);
             EXPECT_EQ(1, t.wBeginDay);
         }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.job);
        // The record is global, so each row starts from defaults again; otherwise the interval,
        // months or switches of one row would leak into the next. The row's own set function must
        // run last, or the resets would undo it.
        theScheduleSettings.SetDefaults();
        theScheduleSettings.m_nKind = 2;
        theScheduleSettings.m_wWeeklyDays = 0;  // the defaults keep the last answer
        theScheduleSettings.m_strComment = kComment;
        theScheduleSettings.m_strJobName = c.job;
        c.set(theScheduleSettings);
        ASSERT_TRUE(theScheduleSettings.CreateTask("", ""));
        // The task name is a fixed prefix plus the job name. CreateTask also writes the name it
        // used back to m_strTaskName.
        const CString name = CString("QXRZada Task - ") + c.job;
        EXPECT_EQ(std::string(name), std::string(theScheduleSettings.m_strTaskName));
        const qxtest::TaskReadBack task = ReadTask(name);
        ASSERT_TRUE(task.found);
        EXPECT_EQ(kProgram, task.application);
        EXPECT_EQ(kFolder, task.workingFolder);
        EXPECT_EQ(kComment, task.comment);
        EXPECT_EQ(c.parameters, task.parameters);
        EXPECT_EQ(c.flags, task.flags);
        // Asserted rather than expected: the row's check reads the trigger's union and would judge
        // meaningless data if there were no trigger.
        ASSERT_EQ(1, task.triggerCount);
        c.check(task.trigger);
    }
}

// With unique names in force, CreateTask never overwrites: it tries the plain name, then adds (1),
// (2) and so on until one is free. The bytes of the first task are kept to prove that later calls
// did not touch it.
TEST_F(ScheduledTasks, ASecondTaskOfTheSameJobGetsAFreeName)
{
    theScheduleSettings.m_strJobName = "Nightly";
    ASSERT_TRUE(theScheduleSettings.CreateTask("", ""));
    const std::string first = qxtest::ReadFileBytes(TaskFile("QXRZada Task - Nightly"));
    ASSERT_TRUE(theScheduleSettings.CreateTask("", ""));
    EXPECT_EQ("QXRZada Task - Nightly(1)", std::string(theScheduleSettings.m_strTaskName));
    ASSERT_TRUE(theScheduleSettings.CreateTask("", ""));
    EXPECT_EQ("QXRZada Task - Nightly(2)", std::string(theScheduleSettings.m_strTaskName));
    EXPECT_TRUE(ReadTask("QXRZada Task - Nightly(1)").found);
    EXPECT_EQ(first, qxtest::ReadFileBytes(TaskFile("QXRZada Task - Nightly")));
    EXPECT_EQ(1, theScheduleSettings.TaskExists());
}

TEST_F(ScheduledTasks, ARefusedTriggerFailsAndLeavesTheOlderTaskByteForByte)
{
    theScheduleSettings.m_strJobName = "QxRefused";
    // Switches off the numbering, so a second CreateTask aims at the same name and has to replace
    // the older task. Without this the failing call would go to a new name and prove nothing about
    // the old one.
    theScheduleSettings.m_bUniqueNames = FALSE;
    ASSERT_TRUE(theScheduleSettings.CreateTask("", ""));
    const std::string path = TaskFile("QXRZada Task - QxRefused");
    const std::string before = qxtest::ReadFileBytes(path);
    // ReadFileBytes gives this marker when there is no file. Without this check, two missing files
    // would compare as equal further down.
    ASSERT_NE("<missing>", before);

    // A start the system cannot show as a date gives a trigger without a
    // begin date, which the Task Scheduler refuses.
    const CTime good = theScheduleSettings.m_tStart;
    theScheduleSettings.m_tStart = CTime(static_cast<__time64_t>(-1));
    // Makes the new command line differ from the old one by -showlogfile. A half-done replacement
    // would then be visible in the parameters as well as in the bytes.
    theScheduleSettings.m_bOption2 = TRUE;
    EXPECT_FALSE(theScheduleSettings.CreateTask("", ""));
    EXPECT_EQ(before, qxtest::ReadFileBytes(path));
    EXPECT_EQ("-e -job \"QxRefused\"", ReadTask("QXRZada Task - QxRefused").parameters);

    // Without an older task nothing is left behind.
    theScheduleSettings.m_strJobName = "QxRefusedNew";
    EXPECT_FALSE(theScheduleSettings.CreateTask("", ""));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(TaskFile("QXRZada Task - QxRefusedNew")));

    // A good answer replaces the older task.
    theScheduleSettings.m_strJobName = "QxRefused";
    theScheduleSettings.m_tStart = good;
    EXPECT_TRUE(theScheduleSettings.CreateTask("", ""));
    // The switch set before the refused attempt is still on in the record, and now it arrives,
    // which shows that the task really was replaced and not merely left alone.
    EXPECT_EQ("-e -job \"QxRefused\" -showlogfile", ReadTask("QXRZada Task - QxRefused").parameters);
    CStringArray listed;
    theScheduleSettings.ListTasks(listed);
    EXPECT_EQ(1, listed.GetSize()) << "no temporary task stays";
}

TEST_F(ScheduledTasks, TheWrapperRefusesEmptyNamesAndKeepsAnExistingTaskWhenAsked)
{
    // Works on CScheduledTask directly, without the schedule record, so the program, name and
    // trigger can each be left out in turn. Each refused creation that has a usable name must also
    // leave no file.
    CScheduledTask task;
    task.SetProgram(kProgram);
    CScheduleTrigger trigger;
    trigger.SetKind(CScheduleTrigger::kOnce);
    trigger.SetStartTime(CTime(2005, 3, 2, 22, 0, 0));
    task.AddTrigger(trigger);

    EXPECT_EQ(E_FAIL, CreateScheduledTask(task, "", FALSE));
    EXPECT_EQ(E_FAIL, CreateScheduledTask(task, NULL, FALSE));
    CScheduledTask noProgram;
    noProgram.AddTrigger(trigger);
    EXPECT_EQ(E_FAIL, CreateScheduledTask(noProgram, "QXRZada Task - QxEmpty", FALSE));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(TaskFile("QXRZada Task - QxEmpty")));
    CScheduledTask noDate;
    noDate.SetProgram(kProgram);
    noDate.AddTrigger(CScheduleTrigger());  // all zeros: no begin date
    EXPECT_TRUE(FAILED(CreateScheduledTask(noDate, "QXRZada Task - QxNoDate", FALSE)));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(TaskFile("QXRZada Task - QxNoDate")));
    // An empty name is an error here, distinct from the answers 1 for a task that exists and 0 for
    // one that does not. Callers must not read the result as a plain yes or no.
    EXPECT_EQ(E_FAIL, ScheduledTaskExists(""));
    EXPECT_EQ(E_FAIL, DeleteScheduledTask(""));

    ASSERT_EQ(S_OK, CreateScheduledTask(task, "QXRZada Task - QxKeep", FALSE));
    const std::string before = qxtest::ReadFileBytes(TaskFile("QXRZada Task - QxKeep"));
    // Changed on purpose, so that an overwrite would alter the file. With the last argument TRUE,
    // an existing task makes the call fail with SCHED_E_TASK_EXISTS and the file keeps its bytes.
    task.SetArguments("-e -job \"Other\"");
    EXPECT_EQ(SCHED_E_TASK_EXISTS, CreateScheduledTask(task, "QXRZada Task - QxKeep", TRUE));
    EXPECT_EQ(before, qxtest::ReadFileBytes(TaskFile("QXRZada Task - QxKeep")));

    // The listed file name with its extension names the task.
    EXPECT_EQ(1, ScheduledTaskExists("QXRZada Task - QxKeep.JOB"));
    // The extension is accepted in either letter case, .JOB above and .job here, and both mean the
    // task without it. Names from ListTasks can therefore be passed straight back.
    EXPECT_TRUE(SUCCEEDED(DeleteScheduledTask("QXRZada Task - QxKeep.job")));
    EXPECT_EQ(0, ScheduledTaskExists("QXRZada Task - QxKeep"));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(TaskFile("QXRZada Task - QxKeep")));
}

// Wine's Task Scheduler service, like Windows', reads a task file for a
// moment after each change, opened for reading and shared for reading only.
// Deleting or replacing the task meanwhile waits until it lets go; a file
// that stays held fails the call and the task stays as it was.
TEST_F(ScheduledTasks, ATaskFileTheServiceIsReadingIsDeletedOrReplacedOnceItLetsGo)
{
    const char kName[] = "QXRZada Task - QxHeld";
    CScheduledTask task;
    task.SetProgram(kProgram);
    task.SetArguments("-e -job \"Old\"");
    CScheduleTrigger trigger;
    trigger.SetKind(CScheduleTrigger::kOnce);
    trigger.SetStartTime(CTime(2005, 3, 2, 22, 0, 0));
    task.AddTrigger(trigger);
    // A copy that differs only in its arguments, so Old or New in the parameters read back tells
    // which of the two tasks is in place.
    CScheduledTask successor = task;
    successor.SetArguments("-e -job \"New\"");

    // The system's sharing error wrapped as an HRESULT; a held file must come back as this code
    // and not as a general failure.
    const HRESULT kShared = HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
    struct Case
    {
        const char* name;
        // Whether the simulated reader closes the file while the call waits. When it does not, the
        // call has to give up by itself and return the sharing error.
        bool letsGo;
        std::function<HRESULT()> act;
        HRESULT result;
        const char* parametersAfter;  // NULL: no task
    };
    // The lambdas capture by reference and run only inside the loop below, while kName and
    // successor are still alive.
    const Case kCases[] = {
        {"delete, read to the end", true, [&] { return DeleteScheduledTask(kName); }, S_OK, NULL},
        {"delete, held", false, [&] { return DeleteScheduledTask(kName); }, kShared, "-e -job \"Old\""},
        {"replace, read to the end", true, [&] { return CreateScheduledTask(successor, kName, FALSE); }, S_OK,
         "-e -job \"New\""},
        {"replace, held", false, [&] { return CreateScheduledTask(successor, kName, FALSE); }, kShared,
         "-e -job \"Old\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Rows do not depend on each other: a task left by the previous row is removed first. The
        // result is ignored because there may be none.
        DeleteScheduledTask(kName);
        ASSERT_EQ(S_OK, CreateScheduledTask(task, kName, FALSE));
        const std::string before = qxtest::ReadFileBytes(TaskFile(kName));

        // Shared for reading only, so Windows rejects a delete, rename or write of the file while
        // this handle is open.
        HANDLE reading = ::CreateFileA(TaskFile(kName).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                       0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, reading);
        FakePlatform platform;
        // Runs whenever the code under test waits for the file, and so releases it in the middle
        // of the call without a second thread. Resetting the handle keeps a repeated wait, and the
        // cleanup after the call, from closing it twice.
        platform.onWaitForTaskFile = [&] {
            if (c.letsGo && reading != INVALID_HANDLE_VALUE) {
                ::CloseHandle(reading);
                reading = INVALID_HANDLE_VALUE;
            }
        };
        EXPECT_EQ(c.result, c.act());
        // In the held rows the handle is still open here. It has to be closed before the next row,
        // whose first delete would otherwise meet the same lock.
        if (reading != INVALID_HANDLE_VALUE)
            ::CloseHandle(reading);

        const qxtest::TaskReadBack after = ReadTask(kName);
        EXPECT_EQ(c.parametersAfter != NULL, after.found);
        if (c.parametersAfter != NULL) {
            EXPECT_EQ(c.parametersAfter, after.parameters);
        }
        // Any failure must leave the old file byte for byte, which is stricter than the comparison
        // of parameters above.
        if (c.result != S_OK) {
            EXPECT_EQ(before, qxtest::ReadFileBytes(TaskFile(kName)));
        }
    }
    DeleteScheduledTask(kName);
}

TEST_F(ScheduledTasks, AJobNameOutsideTheJobNameRuleGetsNoTask)
{
    // In turn: empty, a path that climbs out of the folder, a dot, a double quote that would end
    // the quoted -job argument early, and a name that is too long. Each is refused before any task
    // appears, as the empty listing below confirms.
    for (const char* job : {"", "..\\..\\evil", "a.b", "quote\"d", "0123456789012345678901234567890123456789012345678901234567890"}) {
        SCOPED_TRACE(job);
        theScheduleSettings.m_strJobName = job;
        EXPECT_FALSE(theScheduleSettings.CreateTask("", ""));
    }
    CStringArray listed;
    theScheduleSettings.ListTasks(listed);
    EXPECT_EQ(0, listed.GetSize());
}

TEST_F(ScheduledTasks, ListKeepsOnlyTheProgramsTasksInAnyLetterCase)
{
    // The first two carry the prefix in different letter case and must be listed. The last one
    // looks close but lacks the space before the hyphen, so it is left out like the unrelated
    // name.
    for (const char* name : {"qxrzada task - lower", "QXRZada Task - Upper", "Other task", "QXRZada Task-"}) {
        CScheduledTask task;
        task.SetProgram(kProgram);
        CScheduleTrigger trigger;
        trigger.SetKind(CScheduleTrigger::kDaily);
        trigger.SetInterval(1);
        trigger.SetStartTime(CTime(2005, 3, 2, 22, 0, 0));
        task.AddTrigger(trigger);
        ASSERT_EQ(S_OK, CreateScheduledTask(task, name, FALSE)) << name;
    }
    CStringArray listed;
    theScheduleSettings.ListTasks(listed);
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < listed.GetSize(); ++i)
        names.push_back(std::string(listed[i]));
    // The scheduler's listing order is not relied on. Sorting is by byte value, so the capital Q
    // comes before the small q in the expected list. Listed names carry the .job extension.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"QXRZada Task - Upper.job", "qxrzada task - lower.job"}), names);
}

// An account counts as local only if the part before the backslash equals the whole computer name,
// ignoring letter case. Everything else, including a name without a backslash or a failed lookup,
// counts as a domain account.
TEST(ScheduleAccount, DomainAccountTest)
{
    struct Case
    {
        const char* sam;
        BOOL ok;
        const char* computer;
        BOOL domain;
    } cases[] = {
        {"WORKSTATION\\alice", TRUE, "WORKSTATION", FALSE},
        {"workstation\\alice", TRUE, "WORKSTATION", FALSE},
        {"WORKSTATION2\\alice", TRUE, "WORKSTATION", TRUE},  // a longer name that begins with it
        {"WORK\\alice", TRUE, "WORKSTATION", TRUE},
        {"CORP\\alice", TRUE, "WORKSTATION", TRUE},
        {"alice", TRUE, "WORKSTATION", TRUE},
        {"WORKSTATION\\alice", FALSE, "WORKSTATION", TRUE},  // GetUserNameExA failed or is missing
    };
    FakePlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sam);
        platform.sam = c.sam;
        platform.samOk = c.ok;
        platform.computer = c.computer;
        EXPECT_EQ(c.domain, IsDomainAccount());
    }
}

// ChooseTaskAccount decides in memory what would be passed on: off NT nothing is set, even if the
// task has an account. On NT the task's own account wins, and without one the current user's name
// is used with no password.
TEST(ScheduleAccount, WhatReachesTheTaskScheduler)
{
    CScheduledTask plain;
    CScheduledTask given;
    given.SetAccount("CORP\\alice", "s3cret");
    struct Case
    {
        const CScheduledTask* task;
        BOOL nt;
        BOOL set;
        const char* account;
        const char* password;  // NULL: none
    } cases[] = {
        {&plain, TRUE, TRUE, "me", NULL},
        {&plain, FALSE, FALSE, "", NULL},
        {&given, TRUE, TRUE, "CORP\\alice", "s3cret"},
        {&given, FALSE, FALSE, "", NULL},
    };
    for (const Case& c : cases) {
        const TaskAccountInformation info = ChooseTaskAccount(*c.task, c.nt, "me");
        EXPECT_EQ(c.set, info.bSet);
        EXPECT_EQ(c.account, std::string(info.account));
        if (c.password == NULL)
            EXPECT_EQ(nullptr, info.pPassword);
        else
            EXPECT_EQ(c.password, std::string(*info.pPassword));
    }

    // The record gives the account only to a domain user of an NT system.
    FakePlatform platform;
    ::CoInitialize(NULL);
    // This test has no fixture, so it sets the program file itself; a task without a program is
    // refused.
    theGlobals.m_Registry.m_strProgramFile = kProgram;
    theScheduleSettings.SetDefaults();
    theScheduleSettings.m_nKind = 2;
    theScheduleSettings.m_strJobName = "QxAccount";
    platform.nt = FALSE;
    // An account and password are given, yet creation must still succeed on a system where they
    // are not used.
    EXPECT_TRUE(theScheduleSettings.CreateTask("CORP\\alice", "s3cret"));
    EXPECT_EQ(0u, ReadTask("QXRZada Task - QxAccount").flags) << "no interactive flags on Windows 9x";
    qxtest::DeleteProgramTasks();
    ::CoUninitialize();
}

TEST(ScheduleTrigger, Values)
{
    CScheduleTrigger t;
    EXPECT_EQ(0, t.GetKind());
    // Zero means every month, the same rule the monthly case with m_nMonths 0 relies on.
    t.SetMonths(0);
    EXPECT_EQ(0xFFF, t.m_wMonths);
    // Weekdays count from 1 for Sunday to 7 for Saturday, and day n sets bit n-1. So 1 and 7 give
    // 0x01 + 0x40 = 0x41, while 0 and 8 lie outside the range and are ignored.
    t.AddWeekday(0);
    t.AddWeekday(1);
    t.AddWeekday(7);
    t.AddWeekday(8);
    EXPECT_EQ(0x41, t.m_wWeekdays);
    // A recognisable value: when no start or end is set, the getters return FALSE and must leave
    // the caller's variable as it was.
    CTime out(1234);
    EXPECT_FALSE(t.GetStartTime(out));
    EXPECT_FALSE(t.GetEndTime(out));
    EXPECT_EQ(1234, out.GetTime());
    // Triggers work in whole minutes, so the 59 seconds are dropped, not rounded up: 22:10:59
    // reads back as 22:10:00.
    t.SetStartTime(CTime(2005, 3, 2, 22, 10, 59));
    EXPECT_EQ(0, t.m_stStart.wSecond);
    ASSERT_TRUE(t.GetStartTime(out));
    EXPECT_EQ(CTime(2005, 3, 2, 22, 10, 0), out);
    // Only the date of an end is kept; the time 7:08:09 is discarded and the hour reads 0.
    t.SetEndDate(CTime(2006, 4, 5, 7, 8, 9));
    EXPECT_EQ(0, t.m_stEnd.wHour);
    EXPECT_EQ(5, t.m_stEnd.wDay);
    // Both ends of the week, the first and the last bit of the day mask.
    EXPECT_EQ(TASK_SUNDAY, GetWeekdayBit(CTime(2004, 1, 4, 12, 0, 0)));
    EXPECT_EQ(TASK_SATURDAY, GetWeekdayBit(CTime(2004, 1, 10, 12, 0, 0)));
}

}  // namespace
