// A plain description of one Windows task (program, command line, folder,
// comment, run-as account, triggers and options) and the routines that turn
// it into a saved task of the Task Scheduler, test, delete and open tasks by
// name. Nothing is kept between calls: every routine makes its own Task
// Scheduler object and releases what it obtained before it returns. The
// caller has initialised COM on its thread.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <vector>

#include "CScheduleTrigger.h"

struct ITask;

class CScheduledTask
{
public:
    CScheduledTask();
    virtual ~CScheduledTask();

    void SetProgram(const char* lpszProgram) { m_strProgram = lpszProgram; }
    void SetArguments(const char* lpszArguments) { m_strArguments = lpszArguments; }
    void SetWorkingFolder(const char* lpszFolder) { m_strWorkingFolder = lpszFolder; }
    void SetComment(const char* lpszComment) { m_strComment = lpszComment; }
    CString GetProgram() const { return m_strProgram; }
    CString GetArguments() const { return m_strArguments; }
    CString GetWorkingFolder() const { return m_strWorkingFolder; }
    CString GetComment() const { return m_strComment; }

    // The task runs under this account; always TRUE.
    BOOL SetAccount(CString account, CString password);
    void SetBatteryOption(BOOL bSet) { m_bBatteryOption = bSet; }
    void SetExtraOption(BOOL bSet) { m_bExtraOption = bSet; }
    void AddTrigger(const CScheduleTrigger& trigger) { m_triggers.push_back(trigger); }
    // Clears strings, options and the account; the triggers stay.
    void Reset();

    CString m_strProgram;
    CString m_strArguments;
    CString m_strWorkingFolder;
    CString m_strComment;
    BOOL m_bExplicitAccount;
    CString m_strAccount;
    CString m_strPassword;
    std::vector<CScheduleTrigger> m_triggers;
    BOOL m_bBatteryOption;
    BOOL m_bExtraOption;  // carried along; the task does not use it
};

// ERROR_FILE_EXISTS as an HRESULT.
const HRESULT SCHED_E_TASK_EXISTS = (HRESULT)0x80070050L;

HRESULT CreateScheduledTask(const CScheduledTask& task, const char* name, BOOL bFailIfExists);
// 1 exists, 0 does not, E_FAIL for an empty name, or the failure of the
// Task Scheduler object. A trailing ".job" of the name is dropped.
int ScheduledTaskExists(const char* name);
HRESULT DeleteScheduledTask(const char* name);
// Shows Windows' own property sheet of the task, modally; FALSE when the task
// cannot be opened or the sheet cannot be shown.
BOOL EditScheduledTask(const char* name);
// TRUE when the logged-on user's account is not an account of this computer,
// so that a task must be given an account and a password.
BOOL IsDomainAccount();
WORD GetWeekdayBit(const CTime& time);

// What reaches ITask::SetAccountInformation. FALSE: no account is set (a
// Windows 9x system). Otherwise the explicit account and password of the
// description, or the current user without a password (pPassword NULL).
struct TaskAccountInformation
{
    BOOL bSet;
    CString account;
    const CString* pPassword;  // NULL: no password; else points into the description
};
TaskAccountInformation ChooseTaskAccount(const CScheduledTask& task, BOOL bNTFamily, const CString& currentUser);

// What the account test and the task creation ask of the system, replaceable
// for tests so that both account roads run anywhere.
class CSchedulerPlatform
{
public:
    virtual ~CSchedulerPlatform() {}
    // GetUserNameExA (NameSamCompatible) of Secur32.dll; FALSE when the
    // library, the function or the call fails.
    virtual BOOL GetSamCompatibleName(CString& name);
    virtual CString GetComputerName();
    virtual CString GetUserName();
    // The top bit of GetVersion clear.
    virtual BOOL IsNTFamily();
    // The Task Scheduler service reads a task file for a moment after every
    // change and lets others only read it meanwhile; a delete or a write of
    // the file is tried again after this pause.
    virtual void WaitForTaskFile();
};
// Returns the previous one; NULL brings back the real system.
CSchedulerPlatform* SetSchedulerPlatform(CSchedulerPlatform* pPlatform);
CSchedulerPlatform& GetSchedulerPlatform();

// Windows' own task property sheet (ITask::EditWorkItem), replaceable for
// tests, which record the call.
class CTaskPropertySheet
{
public:
    virtual ~CTaskPropertySheet() {}
    virtual HRESULT Show(ITask* pTask, const char* name);
};
CTaskPropertySheet* SetTaskPropertySheet(CTaskPropertySheet* pSheet);

// The Windows "Tasks" folder, without a trailing backslash.
CString GetTasksFolder();
