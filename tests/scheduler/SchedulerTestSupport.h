// What the scheduler tests share: reading a task back through the Task
// Scheduler's own interfaces, removing the tasks a test made, and a system
// whose account answers a test gives.
#pragma once
#include <windows.h>
#include <mstask.h>

#include <functional>
#include <string>
#include <vector>

#include "CScheduledTask.h"

namespace qxtest {

struct TaskReadBack
{
    bool found = false;
    std::string application, parameters, workingFolder, comment;
    DWORD flags = 0;
    WORD triggerCount = 0;
    TASK_TRIGGER trigger = {};
};

// Activate, then every field the program sets.
TaskReadBack ReadTask(const char* name);
std::string TaskFile(const char* name);  // path of the task's ".job" file
// Deletes every task whose name begins with the program's prefix.
void DeleteProgramTasks();

class FakePlatform : public CSchedulerPlatform
{
public:
    FakePlatform() : m_pPrevious(SetSchedulerPlatform(this)) {}
    ~FakePlatform() override { SetSchedulerPlatform(m_pPrevious); }
    BOOL GetSamCompatibleName(CString& name) override
    {
        name = sam;
        return samOk;
    }
    CString GetComputerName() override { return computer; }
    CString GetUserName() override { return CSchedulerPlatform::GetUserName(); }
    BOOL IsNTFamily() override { return nt; }
    // The pause before a task file is tried again; the real one unless set.
    void WaitForTaskFile() override
    {
        if (onWaitForTaskFile)
            onWaitForTaskFile();
        else
            CSchedulerPlatform::WaitForTaskFile();
    }
    std::function<void()> onWaitForTaskFile;
    // A domain account unless the test says otherwise.
    CString sam = "CORP\\alice";
    BOOL samOk = TRUE;
    CString computer = "WORKSTATION";
    BOOL nt = TRUE;

private:
    CSchedulerPlatform* m_pPrevious;
};

class RecordedSheet : public CTaskPropertySheet
{
public:
    RecordedSheet() : m_pPrevious(SetTaskPropertySheet(this)) {}
    ~RecordedSheet() override { SetTaskPropertySheet(m_pPrevious); }
    HRESULT Show(ITask*, const char* name) override
    {
        shown.push_back(name);
        return S_OK;
    }
    std::vector<std::string> shown;

private:
    CTaskPropertySheet* m_pPrevious;
};

}  // namespace qxtest
