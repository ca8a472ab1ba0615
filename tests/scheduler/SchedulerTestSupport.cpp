/*
 * Reads scheduled tasks back over COM and deletes those the tests made. ReadTask activates a task
 * by name and copies its texts, flags and first trigger into a TaskReadBack, releasing each
 * interface before it returns. The calling thread must have initialised COM; otherwise the
 * scheduler object cannot be created and found stays false.
 */
#include "SchedulerTestSupport.h"

#include <afx.h>
#include <afxcoll.h>
#include <gtest/gtest.h>

#include "CGlobals.h"

namespace qxtest {

namespace {

// Takes ownership of text, which the Task Scheduler allocated, and frees it once converted; NULL
// gives an empty string.
std::string Narrow(LPWSTR text)
{
    if (text == NULL)
        return std::string();
    char buffer[2048] = "";
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof(buffer), NULL, NULL);
    ::CoTaskMemFree(text);
    return buffer;
}

std::wstring Wide(const char* text)
{
    wchar_t buffer[1024] = L"";
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, 1024);
    return buffer;
}

}  // namespace

TaskReadBack ReadTask(const char* name)
{
    TaskReadBack out;
    ITaskScheduler* pScheduler = NULL;
    if (FAILED(::CoCreateInstance(CLSID_CTaskScheduler, NULL, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                                  reinterpret_cast<void**>(&pScheduler))))
        return out;
    ITask* pTask = NULL;
    if (SUCCEEDED(pScheduler->Activate(Wide(name).c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&pTask)))) {
        // Set on activation alone: a getter that fails below leaves its own field at the default.
        out.found = true;
        LPWSTR text = NULL;
        if (SUCCEEDED(pTask->GetApplicationName(&text)))
            out.application = Narrow(text);
        text = NULL;
        if (SUCCEEDED(pTask->GetParameters(&text)))
            out.parameters = Narrow(text);
        text = NULL;
        if (SUCCEEDED(pTask->GetWorkingDirectory(&text)))
            out.workingFolder = Narrow(text);
        text = NULL;
        if (SUCCEEDED(pTask->GetComment(&text)))
            out.comment = Narrow(text);
        pTask->GetFlags(&out.flags);
        pTask->GetTriggerCount(&out.triggerCount);
        ITaskTrigger* pTrigger = NULL;
        if (out.triggerCount > 0 && SUCCEEDED(pTask->GetTrigger(0, &pTrigger))) {
            // GetTrigger requires the caller to fill in the structure's size first.
            out.trigger.cbTriggerSize = sizeof(TASK_TRIGGER);
            pTrigger->GetTrigger(&out.trigger);
            pTrigger->Release();
        }
        pTask->Release();
    }
    pScheduler->Release();
    return out;
}

std::string TaskFile(const char* name)
{
    return std::string(GetTasksFolder()) + "\\" + name + ".job";
}

void DeleteProgramTasks()
{
    CStringArray files;
    theGlobals.FindFiles(GetTasksFolder(), files, "*.job", FALSE);
    // The prefix is exactly 15 characters, so Left(15) compares all of it, in either case.
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        // Through the wrapper, which waits while the service reads the file.
        if (files[i].Left(15).CompareNoCase("QXRZada Task - ") == 0) {
            EXPECT_TRUE(SUCCEEDED(DeleteScheduledTask(files[i]))) << files[i].GetString();
        }
    }
}

}  // namespace qxtest
