// taskjob <job name> <output folder> <source folder>
//   Saves a job that backs up the source folder, schedules it through the
//   schedule record as the wizard's finish does (the program beside this
//   one), and prints what the Task Scheduler holds for the task: the
//   application, the parameters and the working folder, one a line.
// taskjob --delete <job name>
//   Deletes the job's task.
#include <afxwin.h>
#include <mstask.h>

#include <stdio.h>
#include <string.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CScheduleSettings.h"
#include "CScheduledTask.h"
#include "DriverJob.h"

namespace {

void Print(LPWSTR text)
{
    char buffer[2048] = "";
    if (text != NULL) {
        ::WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof(buffer), NULL, NULL);
        ::CoTaskMemFree(text);
    }
    printf("%s\n", buffer);
}

int SaveJob(const char* name, const char* output, const char* source)
{
    DriverJob saved(name, output);
    return saved.job.SaveJob() && saved.SelectFolder(source) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    ::CoInitialize(NULL);
    if (argc == 3 && strcmp(argv[1], "--delete") == 0)
        return SUCCEEDED(DeleteScheduledTask(CString("QXRZada Task - ") + argv[2])) ? 0 : 1;
    if (argc < 4) {
        fprintf(stderr, "usage: taskjob <job> <output> <source> | --delete <job>\n");
        return 2;
    }
    theGlobals.m_Registry.LoadMainRegistry();
    if (SaveJob(argv[1], argv[2], argv[3]) != 0) {
        fprintf(stderr, "the job was not saved\n");
        return 1;
    }
    // The wizard runs inside the program: the task starts the program.
    char self[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, self, MAX_PATH);
    CString folder(self);
    folder = folder.Left(folder.ReverseFind('\\'));
    theGlobals.m_Registry.m_strProgramFile = folder + "\\QXRST.exe";
    theGlobals.m_Registry.m_strProgramFolder = folder;

    theScheduleSettings.SetDefaults();
    theScheduleSettings.m_nKind = 2;
    theScheduleSettings.m_strJobName = argv[1];
    theScheduleSettings.m_bUniqueNames = FALSE;
    if (!theScheduleSettings.CreateTask("", "")) {
        fprintf(stderr, "the task was not created\n");
        return 1;
    }

    ITaskScheduler* pScheduler = NULL;
    ITask* pTask = NULL;
    wchar_t name[512] = L"";
    ::MultiByteToWideChar(CP_ACP, 0, theScheduleSettings.m_strTaskName, -1, name, 512);
    if (FAILED(::CoCreateInstance(CLSID_CTaskScheduler, NULL, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                                  reinterpret_cast<void**>(&pScheduler))) ||
        FAILED(pScheduler->Activate(name, IID_ITask, reinterpret_cast<IUnknown**>(&pTask)))) {
        fprintf(stderr, "the task cannot be read back\n");
        return 1;
    }
    LPWSTR text = NULL;
    pTask->GetApplicationName(&text);
    Print(text);
    text = NULL;
    pTask->GetParameters(&text);
    Print(text);
    text = NULL;
    pTask->GetWorkingDirectory(&text);
    Print(text);
    pTask->Release();
    pScheduler->Release();
    return 0;
}
