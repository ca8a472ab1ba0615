/*
 * Holds one global set of schedule answers and turns it into a Windows task. Load and Save carry
 * only the mode, the job name and the five options through the registry; the other answers live in
 * memory. CreateTask needs the job name, kind and start time in place, then derives the task's
 * name and command line, fills a description with one trigger and hands it to the Task Scheduler
 * routines. The name prefix ties the tasks to the program, because ListTasks finds them by it.
 */
#include "CScheduleSettings.h"

#include "CGlobals.h"
#include "CProjectDataManager.h"
#include "CRegistry.h"
#include "CScheduledTask.h"

CScheduleSettings theScheduleSettings;

namespace {

const char kPrefix[] = "QXRZada Task - ";

}  // namespace

CScheduleSettings::CScheduleSettings() : m_nKind(0), m_wWeeklyDays(0)
{
    SetDefaults();
}

// Leaves m_nKind and m_wWeeklyDays as they are; only the constructor clears them, so a later call
// keeps the chosen kind.
void CScheduleSettings::SetDefaults()
{
    m_dwMode = 0;
    m_tStart = CTime(2004, 1, 1, 1, 0, 0);
    m_nInterval = 1;
    // One bit for each of the twelve months.
    m_nMonths = 0xFFF;
    // Counted as in GetWeekdayBit, 0x20 is day 6, Friday; with week 1 below, the default is the
    // first Friday of the month.
    m_nMonthlyWeekday = 0x20;
    m_nWhichWeek = 1;
    m_strProgram.Empty();
    m_strTaskName.Empty();
    m_strPrefix = kPrefix;
    m_strArguments.Empty();
    m_strWorkingFolder.Empty();
    m_strComment.Empty();
    m_strJobName.Empty();
    m_bOption1 = FALSE;
    m_bOption2 = FALSE;
    m_bOption3 = TRUE;
    m_bOption4 = FALSE;
    m_bOption5 = TRUE;
    m_bUniqueNames = TRUE;
    m_nBackupType = 0;
    m_bShutdown = FALSE;
}

CString CScheduleSettings::GetRegistryKey()
{
    // A sibling of the program's settings key.
    CString key = theGlobals.m_Registry.GetMainKeyPath();
    // A main key of "A\B\C" gives "A\B\Schedule"; a path without a backslash gives just
    // "Schedule".
    const int slash = key.ReverseFind('\\');
    return (slash >= 0 ? key.Left(slash + 1) : CString()) + "Schedule";
}

BOOL CScheduleSettings::Load()
{
    CRegistry reg(HKEY_CURRENT_USER);
    // When the key cannot be opened, the members keep their present values.
    if (!reg.Open(HKEY_CURRENT_USER, GetRegistryKey(), KEY_ALL_ACCESS))
        return TRUE;
    DWORD value = 0;
    // Values are read one by one, so a missing one leaves its member unchanged.
    if (reg.Read("SC_BMode", value))
        m_dwMode = value;
    CString text;
    if (reg.Read("SC_JOB", text))
        m_strJobName = text;
    // The two arrays run in parallel: entry i of one belongs to entry i of the other, and the
    // names must match those in Save.
    BOOL* const options[] = {&m_bOption1, &m_bOption2, &m_bOption3, &m_bOption4, &m_bOption5};
    const char* const names[] = {"SC_A1", "SC_A2", "SC_A3", "SC_A4", "SC_A5"};
    for (int i = 0; i < 5; ++i) {
        if (reg.Read(names[i], value))
            *options[i] = value != 0 ? TRUE : FALSE;
    }
    reg.Close();
    return TRUE;
}

BOOL CScheduleSettings::Save()
{
    CRegistry reg(HKEY_CURRENT_USER);
    const CString key = GetRegistryKey();
    // The key is created only after a first open fails; if the second open fails too, nothing is
    // written.
    if (!reg.Open(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS)) {
        reg.CreateKey(HKEY_CURRENT_USER, key);
        if (!reg.Open(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS))
            return TRUE;
    }
    reg.Write("SC_BMode", static_cast<int>(m_dwMode));
    reg.Write("SC_JOB", static_cast<LPCSTR>(m_strJobName));
    reg.Write("SC_A1", m_bOption1);
    reg.Write("SC_A2", m_bOption2);
    reg.Write("SC_A3", m_bOption3);
    reg.Write("SC_A4", m_bOption4);
    reg.Write("SC_A5", m_bOption5);
    reg.Close();
    return TRUE;
}

CString CScheduleSettings::BuildCommandLine()
{
    // The quotes keep a job name with spaces in one argument. With the defaults, job "Photos",
    // m_bOption2 set and backup type 2, the result is: -e -job "Photos" -showlogfile -bt2.
    CString line = "-e -job \"" + m_strJobName + "\"";
    if (m_bOption2)
        line += " -showlogfile";
    // Options 3 and 5 work in reverse: they are on by default and add a switch only when turned
    // off.
    if (!m_bOption3)
        line += " -novalidate";
    if (!m_bOption5)
        line += " -noexit";
    if (m_nBackupType >= 1 && m_nBackupType <= 3) {
        CString type;
        type.Format(" -bt%d", m_nBackupType);
        line += type;
    }
    if (m_bShutdown)
        line += " -shutdown";
    m_strCommandLine = line;
    return line;
}

BOOL CScheduleSettings::CreateTask(CString account, CString password)
{
    CScheduledTask task;
    CScheduleTrigger trigger;
    // The job name goes into the task's name and its command line: only a
    // name the job page would accept may get there.
    if (CProjectDataManager::CheckJobName(m_strJobName) != 0 || m_strJobName.Find('"') >= 0)
        return FALSE;
    // TaskExists later asks for this same name, so it must hold the final form, including a change
    // made below.
    m_strTaskName = m_strPrefix + m_strJobName;
    if (m_bUniqueNames) {
        const CString path = GetTasksFolder() + "\\" + m_strTaskName + ".job";
        const CString unique = theGlobals.GetUniqueFileName(path);
        if (unique != path) {
            // Takes the bare name back out of the path: the folder goes, then the last four
            // characters. This relies on the unique path still ending in ".job".
            CString file = unique.Mid(unique.ReverseFind('\\') + 1);
            m_strTaskName = file.Left(file.GetLength() - 4);
        }
    }

    m_strProgram = theGlobals.m_Registry.m_strProgramFile;
    m_strWorkingFolder = theGlobals.m_Registry.m_strProgramFolder;
    m_strArguments = BuildCommandLine();
    task.SetProgram(m_strProgram);
    task.SetArguments(m_strArguments);
    task.SetWorkingFolder(m_strWorkingFolder);
    task.SetComment(m_strComment);
    task.SetExtraOption(m_bOption4);
    task.SetBatteryOption(m_bOption1);

    // Bits above the twelve months are cut off; if nothing remains, SetMonths turns the 0 into
    // every month.
    const WORD months = static_cast<WORD>(m_nMonths & 0xFFF);
    trigger.SetKind(m_nKind);
    // Each kind passes on only the fields that it uses. A weekly trigger without days is completed
    // later, in FillTrigger, from the start date.
    switch (m_nKind) {
    case CScheduleTrigger::kOnce:
        trigger.SetStartTime(m_tStart);
        break;
    case CScheduleTrigger::kDaily:
        trigger.SetStartTime(m_tStart);
        trigger.SetInterval(static_cast<WORD>(m_nInterval));
        break;
    case CScheduleTrigger::kWeekly:
        trigger.SetStartTime(m_tStart);
        trigger.SetInterval(static_cast<WORD>(m_nInterval));
        trigger.SetWeekdays(m_wWeeklyDays);
        break;
    case CScheduleTrigger::kMonthlyDate:
        trigger.SetStartTime(m_tStart);
        trigger.SetMonths(months);
        break;
    case CScheduleTrigger::kMonthlyDow:
        trigger.SetStartTime(m_tStart);
        trigger.SetMonths(months);
        trigger.SetWeekdays(static_cast<WORD>(m_nMonthlyWeekday));
        trigger.SetWhichWeek(static_cast<WORD>(m_nWhichWeek));
        break;
    case CScheduleTrigger::kAtLogon: {
        // The Task Scheduler refuses a begin date of zeros: the log-on
        // trigger carries the start's date.
        SYSTEMTIME st;
        memset(&st, 0, sizeof(st));
        st.wYear = static_cast<WORD>(m_tStart.GetYear());
        st.wMonth = static_cast<WORD>(m_tStart.GetMonth());
        st.wDay = static_cast<WORD>(m_tStart.GetDay());
        trigger.SetStartTime(st);
        break;
    }
    default:
        break;
    }

    // Without this call the description has no explicit account, and ChooseTaskAccount falls back
    // to the current user without a password.
    if (GetSchedulerPlatform().IsNTFamily() && IsDomainAccount())
        task.SetAccount(account, password);
    task.AddTrigger(trigger);
    // FALSE lets an existing task of the same name be replaced, which matters when m_bUniqueNames
    // is off.
    return CreateScheduledTask(task, m_strTaskName, FALSE) == S_OK;
}

int CScheduleSettings::TaskExists()
{
    // Compare the result with 1: an empty name or a scheduler failure gives a nonzero error code,
    // not 0.
    return ScheduledTaskExists(m_strTaskName);
}

BOOL CScheduleSettings::DeleteTask(CString name)
{
    return SUCCEEDED(DeleteScheduledTask(name)) ? TRUE : FALSE;
}

BOOL CScheduleSettings::ListTasks(CStringArray& names)
{
    names.RemoveAll();
    CStringArray files;
    if (!theGlobals.FindFiles(GetTasksFolder(), files, "*.job", FALSE) || files.GetSize() == 0)
        return TRUE;
    const int n = m_strPrefix.GetLength();
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        // The names are added as found, with ".job"; DeleteTask accepts them in that form.
        if (files[i].GetLength() >= n && files[i].Left(n).CompareNoCase(m_strPrefix) == 0)
            names.Add(files[i]);
    }
    return TRUE;
}
