// The scheduling wizard's answers: the saved job to run, the kind and time
// of the schedule, the options that become switches of the program's command
// line, and the texts of the task. Turns them into a Windows task, and lists
// and deletes the tasks that the program made (by their name prefix).
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CScheduleSettings
{
public:
    CScheduleSettings();

    void SetDefaults();
    // The registry form (no password is part of it); both always TRUE.
    BOOL Load();
    BOOL Save();
    CString BuildCommandLine();
    BOOL CreateTask(CString account, CString password);
    int TaskExists();
    BOOL DeleteTask(CString name);
    BOOL ListTasks(CStringArray& names);

    // The key under HKEY_CURRENT_USER of Load and Save.
    static CString GetRegistryKey();

    DWORD m_dwMode;
    int m_nKind;
    CTime m_tStart;
    int m_nInterval;
    WORD m_wWeeklyDays;
    int m_nMonths;
    int m_nMonthlyWeekday;
    int m_nWhichWeek;
    CString m_strProgram;
    CString m_strTaskName;
    CString m_strPrefix;
    CString m_strArguments;
    CString m_strWorkingFolder;
    CString m_strComment;
    CString m_strJobName;
    BOOL m_bOption1;  // do not run on batteries
    BOOL m_bOption2;  // show the log file after the run
    BOOL m_bOption3;  // verify the job before the run
    BOOL m_bOption4;  // carried to the task description only
    BOOL m_bOption5;  // let the unattended run end the program
    BOOL m_bUniqueNames;
    int m_nBackupType;  // 0 none, 1 to 3 the backup-type switch
    BOOL m_bShutdown;
    CString m_strCommandLine;
};

extern CScheduleSettings theScheduleSettings;
