/*
 * Creates, tests, deletes and edits Windows tasks through the Task Scheduler's COM interfaces.
 * CreateScheduledTask keeps the bytes of an older task of the same name, deletes it and lets
 * BuildTask set and save the new one; if that fails, the old file is written back. Deleting,
 * saving and restoring go through UnlessShared, which tries again while the task file is in use.
 * Questions to the system and the property sheet pass through two replaceable objects, with the
 * real ones as fallback.
 */
#include "CScheduledTask.h"

#include <initguid.h>
#include <mstask.h>
#include <objbase.h>
#include <string.h>

#include <string>

namespace {

// Converts ANSI text to the UTF-16 that the COM interfaces take; NULL, empty text or a failed
// conversion gives an empty string.
std::wstring Wide(const char* text)
{
    if (text == NULL || *text == '\0')
        return std::wstring();
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    // A length of -1 makes the count include the terminating zero: "abc" gives 4, so the string is
    // cut back to 3 characters.
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Wipes a wide copy of a password before its memory is given back.
void Wipe(std::wstring& text)
{
    // SecureZeroMemory is used because a plain memset before a release may be optimised away. It
    // counts bytes, hence the multiplication.
    if (!text.empty())
        ::SecureZeroMemory(&text[0], text.size() * sizeof(wchar_t));
    text.clear();
}

// Owns one COM reference and gives it back at the end of the scope, which is why the early returns
// in the functions below need no cleanup. Copying is deleted because two owners would release the
// same reference twice.
template <class T>
class ComPtr
{
public:
    ComPtr() : m_p(NULL) {}
    ~ComPtr() { Release(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    void Release()
    {
        if (m_p != NULL)
            m_p->Release();
        m_p = NULL;
    }
    // Meant for output arguments only: taking the address first drops the object held, so the
    // callee's new pointer cannot leak the old one.
    T** operator&() { Release(); return &m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }

private:
    T* m_p;
};

// A sharing violation on a task file passes once the service has read it.
// Bounded: a file that some other program keeps open fails the call.
const int kSharedFileTries = 50;

// Runs the operation at least once and at most 50 times. With the real platform's pause of 100 ms,
// the 49 waits add up to about 4.9 seconds. Success or any other error returns at once.
template <class Operation>
HRESULT UnlessShared(Operation operation)
{
    // The comparison is with the HRESULT form, so an operation that gets a plain Win32 error must
    // convert it before returning.
    const HRESULT kShared = HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
    HRESULT hr = operation();
    for (int tries = 1; hr == kShared && tries < kSharedFileTries; ++tries) {
        GetSchedulerPlatform().WaitForTaskFile();
        hr = operation();
    }
    return hr;
}

HRESULT DeleteTask(ITaskScheduler* pScheduler, const CString& name)
{
    // Converted once, outside the lambda, so that the pointer stays valid over all tries.
    const std::wstring wide = Wide(name);
    return UnlessShared([&] { return pScheduler->Delete(wide.c_str()); });
}

HRESULT CreateScheduler(ComPtr<ITaskScheduler>& scheduler)
{
    return ::CoCreateInstance(CLSID_CTaskScheduler, NULL, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                              reinterpret_cast<void**>(&scheduler));
}

// The Task Scheduler refuses names with a dot: the ".job" of a listed file
// name is not part of the task's name.
CString TaskNameOf(const char* name)
{
    // "Photos.JOB" becomes "Photos", as case does not matter; ".job" alone becomes empty, which
    // the callers refuse.
    CString text(name != NULL ? name : "");
    const int length = text.GetLength();
    if (length >= 4 && text.Right(4).CompareNoCase(".job") == 0)
        text = text.Left(length - 4);
    return text;
}

CString TaskFilePath(const CString& name)
{
    // Expects a name without ".job", since the ending is added here.
    return GetTasksFolder() + "\\" + name + ".job";
}

BOOL FileExists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL ReadWholeFile(const CString& path, std::string& bytes)
{
    HANDLE hFile = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    bytes.clear();
    char buffer[4096];
    DWORD read = 0;
    BOOL ok = TRUE;
    // At the end of the file ReadFile succeeds with 0 bytes, which ends the loop with ok TRUE; a
    // real error ends it with ok FALSE, and the bytes read so far must not be used.
    while ((ok = ::ReadFile(hFile, buffer, sizeof(buffer), &read, NULL)) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(hFile);
    return ok;
}

BOOL WriteWholeFile(const CString& path, const std::string& bytes)
{
    // Share mode 0 makes the open fail with a sharing violation while someone else has the file
    // open, which is the error UnlessShared waits out.
    HANDLE hFile = ::CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    // A short write counts as a failure too.
    const BOOL ok = ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, NULL) &&
                    written == bytes.size();
    ::CloseHandle(hFile);
    return ok;
}

void FillTrigger(const CScheduleTrigger& source, TASK_TRIGGER& t)
{
    // Fields that a kind does not set must reach the scheduler as zeros.
    memset(&t, 0, sizeof(t));
    t.cbTriggerSize = sizeof(TASK_TRIGGER);
    t.wBeginYear = source.m_stStart.wYear;
    t.wBeginMonth = source.m_stStart.wMonth;
    t.wBeginDay = source.m_stStart.wDay;
    t.wStartHour = source.m_stStart.wHour;
    t.wStartMinute = source.m_stStart.wMinute;
    // The end date counts only together with the flag; year 0 leaves both out.
    if (source.m_stEnd.wYear != 0) {
        t.wEndYear = source.m_stEnd.wYear;
        t.wEndMonth = source.m_stEnd.wMonth;
        t.wEndDay = source.m_stEnd.wDay;
        t.rgFlags |= TASK_TRIGGER_FLAG_HAS_END_DATE;
    }
    switch (source.m_nKind) {
    case CScheduleTrigger::kDaily:
        t.TriggerType = TASK_TIME_TRIGGER_DAILY;
        t.Type.Daily.DaysInterval = source.m_wInterval;
        break;
    case CScheduleTrigger::kWeekly: {
        t.TriggerType = TASK_TIME_TRIGGER_WEEKLY;
        t.Type.Weekly.WeeksInterval = source.m_wInterval;
        WORD days = source.m_wWeekdays;
        CTime start;
        // A weekly trigger needs at least one day, so an empty mask takes the weekday of the
        // start. For 1 January 2004, a Thursday, that is 16.
        if (days == 0 && source.GetStartTime(start))
            days = GetWeekdayBit(start);
        t.Type.Weekly.rgfDaysOfTheWeek = days;
        break;
    }
    case CScheduleTrigger::kMonthlyDate:
        t.TriggerType = TASK_TIME_TRIGGER_MONTHLYDATE;
        // The scheduler wants a mask of days, not a number: day 15 becomes 1 << 14, or 0x4000. The
        // range test keeps the shift valid.
        if (source.m_stStart.wDay >= 1 && source.m_stStart.wDay <= 31)
            t.Type.MonthlyDate.rgfDays = 1UL << (source.m_stStart.wDay - 1);
        t.Type.MonthlyDate.rgfMonths = source.m_wMonths;
        break;
    case CScheduleTrigger::kMonthlyDow:
        t.TriggerType = TASK_TIME_TRIGGER_MONTHLYDOW;
        t.Type.MonthlyDOW.wWhichWeek = source.m_wWhichWeek;
        t.Type.MonthlyDOW.rgfDaysOfTheWeek = source.m_wWeekdays;
        t.Type.MonthlyDOW.rgfMonths = source.m_wMonths;
        break;
    case CScheduleTrigger::kAtLogon:
        t.TriggerType = TASK_EVENT_TRIGGER_AT_LOGON;
        break;
    // kOnce and unknown kinds both end here.
    default:
        t.TriggerType = TASK_TIME_TRIGGER_ONCE;
        break;
    }
}

// Builds and saves the task under the given name; the caller removes what a
// failure leaves behind.
HRESULT BuildTask(ITaskScheduler* pScheduler, const CScheduledTask& task, const CString& name)
{
    const std::wstring wideName = Wide(name);
    ComPtr<IUnknown> item;
    // The new item exists only in memory until IPersistFile::Save is called further down.
    HRESULT hr = pScheduler->NewWorkItem(wideName.c_str(), CLSID_CTask, IID_ITask, reinterpret_cast<IUnknown**>(&item));
    if (FAILED(hr))
        return hr;
    ComPtr<ITask> pTask;
    hr = item->QueryInterface(IID_ITask, reinterpret_cast<void**>(&pTask));
    if (FAILED(hr))
        return hr;

    // The program is always set, while empty texts are skipped. Each temporary wide string lives
    // until its call has returned, so its c_str() stays valid.
    hr = pTask->SetApplicationName(Wide(task.m_strProgram).c_str());
    if (SUCCEEDED(hr) && !task.m_strArguments.IsEmpty())
        hr = pTask->SetParameters(Wide(task.m_strArguments).c_str());
    if (SUCCEEDED(hr) && !task.m_strWorkingFolder.IsEmpty())
        hr = pTask->SetWorkingDirectory(Wide(task.m_strWorkingFolder).c_str());
    if (SUCCEEDED(hr) && !task.m_strComment.IsEmpty())
        hr = pTask->SetComment(Wide(task.m_strComment).c_str());
    if (FAILED(hr))
        return hr;

    CSchedulerPlatform& platform = GetSchedulerPlatform();
    const BOOL bNT = platform.IsNTFamily();
    DWORD flags = task.m_bBatteryOption ? (TASK_FLAG_DONT_START_IF_ON_BATTERIES | TASK_FLAG_KILL_IF_GOING_ON_BATTERIES) : 0;
    // Running only while the user is logged on is what lets the scheduler accept an account
    // without a password, so these flags are needed for the current-user case below.
    if (bNT)
        flags |= TASK_FLAG_INTERACTIVE | TASK_FLAG_RUN_ONLY_IF_LOGGED_ON;
    hr = pTask->SetFlags(flags);
    if (FAILED(hr))
        return hr;

    const TaskAccountInformation account = ChooseTaskAccount(task, bNT, bNT ? platform.GetUserName() : CString());
    if (account.bSet) {
        const std::wstring wideAccount = Wide(account.account);
        std::wstring widePassword = account.pPassword != NULL ? Wide(*account.pPassword) : std::wstring();
        // NULL and an empty string differ here: NULL means that no password is given, while an
        // empty string is itself a password. The test is therefore on the pointer, not on the
        // length.
        hr = pTask->SetAccountInformation(wideAccount.c_str(), account.pPassword != NULL ? widePassword.c_str() : NULL);
        // Stands before the failure test so that both ways out pass through it.
        Wipe(widePassword);
        if (FAILED(hr))
            return hr;
    }

    for (const CScheduleTrigger& source : task.m_triggers) {
        WORD index = 0;
        ComPtr<ITaskTrigger> trigger;
        hr = pTask->CreateTrigger(&index, &trigger);
        if (FAILED(hr))
            return hr;
        TASK_TRIGGER data;
        FillTrigger(source, data);
        // A refused trigger would leave the scheduler's own default in the
        // task while the creation reported success.
        hr = trigger->SetTrigger(&data);
        if (FAILED(hr))
            return hr;
        ComPtr<IPersistFile> file;
        hr = pTask->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (FAILED(hr))
            return hr;
        // NULL saves under the item's current file name. As the save follows each trigger, a
        // failure at a later trigger can leave a file on disk, which CreateScheduledTask then
        // removes.
        hr = UnlessShared([&] { return file->Save(NULL, FALSE); });
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

CSchedulerPlatform g_realPlatform;
// NULL selects the real object defined next to it; the same holds for g_pSheet.
CSchedulerPlatform* g_pPlatform = NULL;
CTaskPropertySheet g_realSheet;
CTaskPropertySheet* g_pSheet = NULL;

}  // namespace

CScheduledTask::CScheduledTask()
{
    Reset();
}

CScheduledTask::~CScheduledTask()
{
    m_strPassword.Empty();
}

BOOL CScheduledTask::SetAccount(CString account, CString password)
{
    m_strAccount = account;
    m_strPassword = password;
    // This flag, not the content of the strings, makes ChooseTaskAccount use the account, so even
    // empty strings count as explicit.
    m_bExplicitAccount = TRUE;
    return TRUE;
}

void CScheduledTask::Reset()
{
    m_strProgram.Empty();
    m_strArguments.Empty();
    m_strWorkingFolder.Empty();
    m_strComment.Empty();
    m_strAccount.Empty();
    m_strPassword.Empty();
    m_bExplicitAccount = FALSE;
    m_bBatteryOption = FALSE;
    m_bExtraOption = FALSE;
}

// Asks nothing of the system, so its result depends on the arguments alone. The result may point
// at the password inside task, so task must outlive it.
TaskAccountInformation ChooseTaskAccount(const CScheduledTask& task, BOOL bNTFamily, const CString& currentUser)
{
    TaskAccountInformation info;
    info.bSet = FALSE;
    info.pPassword = NULL;
    if (!bNTFamily)
        return info;
    info.bSet = TRUE;
    if (task.m_bExplicitAccount) {
        info.account = task.m_strAccount;
        info.pPassword = &task.m_strPassword;
    } else {
        info.account = currentUser;
    }
    return info;
}

CString GetTasksFolder()
{
    char folder[MAX_PATH] = "";
    ::GetWindowsDirectoryA(folder, MAX_PATH);
    CString path(folder);
    // Windows returns a trailing backslash only when it is installed in a root folder: "C:\" and
    // "C:\WINDOWS" become "C:\Tasks" and "C:\WINDOWS\Tasks".
    if (!path.IsEmpty() && path[path.GetLength() - 1] == '\\')
        path = path.Left(path.GetLength() - 1);
    return path + "\\Tasks";
}

HRESULT CreateScheduledTask(const CScheduledTask& task, const char* name, BOOL bFailIfExists)
{
    // The name is used as given: unlike in the routines below, a trailing ".job" is not removed
    // here.
    if (name == NULL || *name == '\0' || task.m_strProgram.IsEmpty())
        return E_FAIL;
    ComPtr<ITaskScheduler> scheduler;
    HRESULT hr = CreateScheduler(scheduler);
    if (FAILED(hr))
        return hr;

    const CString taskName(name);
    const CString path = TaskFilePath(taskName);
    BOOL bReplacing = FALSE;
    {
        // The inner block releases the opened task before its file is read and deleted.
        ComPtr<ITask> existing;
        if (SUCCEEDED(scheduler->Activate(Wide(name).c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&existing)))) {
            if (bFailIfExists)
                return SCHED_E_TASK_EXISTS;
            bReplacing = TRUE;
        }
    }

    // An older task of the name comes back byte for byte when its successor
    // cannot be made.
    std::string older;
    if (bReplacing) {
        // Read before the delete: if the old file cannot be read, the call stops while the old
        // task is still in place.
        if (!ReadWholeFile(path, older))
            return HRESULT_FROM_WIN32(::GetLastError());
        hr = DeleteTask(scheduler.Get(), taskName);
        if (FAILED(hr))
            return hr;
    }

    hr = BuildTask(scheduler.Get(), task, taskName);
    if (FAILED(hr)) {
        // A failed creation leaves no half-made task behind.
        if (FileExists(path) && FAILED(DeleteTask(scheduler.Get(), taskName)))
            ::DeleteFileA(path);
        // The outcome of the restore is not reported; the caller gets the error of the failed
        // build, which hr still holds.
        if (bReplacing)
            UnlessShared([&] {
                // Converted to an HRESULT so that UnlessShared can recognise a sharing violation
                // and try again.
                return WriteWholeFile(path, older) ? S_OK : HRESULT_FROM_WIN32(::GetLastError());
            });
        return hr;
    }
    return S_OK;
}

int ScheduledTaskExists(const char* name)
{
    const CString taskName = TaskNameOf(name);
    if (taskName.IsEmpty())
        return E_FAIL;
    ComPtr<ITaskScheduler> scheduler;
    HRESULT hr = CreateScheduler(scheduler);
    if (FAILED(hr))
        return hr;
    ComPtr<ITask> task;
    // Existence means that the scheduler can open the task; any failure to open it gives 0.
    return SUCCEEDED(scheduler->Activate(Wide(taskName).c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&task))) ? 1 : 0;
}

HRESULT DeleteScheduledTask(const char* name)
{
    // Dropping ".job" lets callers pass the file names that a listing of the Tasks folder yields.
    const CString taskName = TaskNameOf(name);
    if (taskName.IsEmpty())
        return E_FAIL;
    ComPtr<ITaskScheduler> scheduler;
    HRESULT hr = CreateScheduler(scheduler);
    if (FAILED(hr))
        return hr;
    return DeleteTask(scheduler.Get(), taskName);
}

BOOL EditScheduledTask(const char* name)
{
    const CString taskName = TaskNameOf(name);
    ComPtr<ITaskScheduler> scheduler;
    if (taskName.IsEmpty() || FAILED(CreateScheduler(scheduler)))
        return FALSE;
    ComPtr<ITask> task;
    if (FAILED(scheduler->Activate(Wide(taskName).c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&task))))
        return FALSE;
    // The sheet is picked at each call, so a replacement takes effect at once.
    CTaskPropertySheet* pSheet = g_pSheet != NULL ? g_pSheet : &g_realSheet;
    return SUCCEEDED(pSheet->Show(task.Get(), taskName)) ? TRUE : FALSE;
}

BOOL IsDomainAccount()
{
    CSchedulerPlatform& platform = GetSchedulerPlatform();
    CString account;
    // An account that cannot be found out, or that has no backslash, counts as a domain account,
    // so the caller supplies a password rather than leaving it out.
    if (!platform.GetSamCompatibleName(account))
        return TRUE;
    const int slash = account.Find('\\');
    if (slash < 0)
        return TRUE;
    const CString computer = platform.GetComputerName();
    return account.Left(slash).CompareNoCase(computer) == 0 ? FALSE : TRUE;
}

WORD GetWeekdayBit(const CTime& time)
{
    static const WORD kBits[] = {1, 2, 4, 8, 16, 32, 64};
    const int day = time.GetDayOfWeek();  // 1 = Sunday
    // Sunday, day 1, gives 1 and Saturday, day 7, gives 64, the same bits that AddWeekday sets and
    // the Task Scheduler expects.
    return day >= 1 && day <= 7 ? kBits[day - 1] : 0;
}

BOOL CSchedulerPlatform::GetSamCompatibleName(CString& name)
{
    // The function is looked up at run time, so a system without it gives FALSE instead of keeping
    // the program from starting.
    typedef BOOLEAN(WINAPI * PFNGETUSERNAMEEXA)(int, LPSTR, PULONG);
    HMODULE hSecur = ::LoadLibraryA("Secur32.dll");
    if (hSecur == NULL)
        return FALSE;
    BOOL ok = FALSE;
    PFNGETUSERNAMEEXA pfn = reinterpret_cast<PFNGETUSERNAMEEXA>(
        reinterpret_cast<void*>(::GetProcAddress(hSecur, "GetUserNameExA")));
    if (pfn != NULL) {
        char buffer[1024] = "";
        ULONG size = sizeof(buffer);
        const int kNameSamCompatible = 2;
        if (pfn(kNameSamCompatible, buffer, &size)) {
            name = buffer;
            ok = TRUE;
        }
    }
    ::FreeLibrary(hSecur);
    return ok;
}

CString CSchedulerPlatform::GetComputerName()
{
    char buffer[1024] = "";
    DWORD size = sizeof(buffer);
    // An empty result matches no domain part, so IsDomainAccount then answers TRUE.
    if (!::GetComputerNameA(buffer, &size))
        return CString();
    return CString(buffer);
}

CString CSchedulerPlatform::GetUserName()
{
    char buffer[1024] = "";
    DWORD size = sizeof(buffer);
    if (!::GetUserNameA(buffer, &size))
        return CString();
    return CString(buffer);
}

BOOL CSchedulerPlatform::IsNTFamily()
{
    // Windows 9x sets the top bit of the version; the NT family leaves it clear.
    return (::GetVersion() & 0x80000000UL) == 0 ? TRUE : FALSE;
}

void CSchedulerPlatform::WaitForTaskFile()
{
    ::Sleep(100);
}

// The object is not owned: the caller keeps it alive while it is set, and can pass the returned
// pointer back to restore the earlier state.
CSchedulerPlatform* SetSchedulerPlatform(CSchedulerPlatform* pPlatform)
{
    CSchedulerPlatform* previous = g_pPlatform;
    g_pPlatform = pPlatform;
    return previous;
}

CSchedulerPlatform& GetSchedulerPlatform()
{
    return g_pPlatform != NULL ? *g_pPlatform : g_realPlatform;
}

HRESULT CTaskPropertySheet::Show(ITask* pTask, const char*)
{
    // No parent window is given, and the name is left unused here; it serves replacements that
    // record the call.
    return pTask->EditWorkItem(NULL, 0);
}

// Ownership and restoring work as in SetSchedulerPlatform.
CTaskPropertySheet* SetTaskPropertySheet(CTaskPropertySheet* pSheet)
{
    CTaskPropertySheet* previous = g_pSheet;
    g_pSheet = pSheet;
    return previous;
}
