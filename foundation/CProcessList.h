// Lists the running processes and the modules each has loaded, finds the
// process that runs a program file and ends a process. The platform
// functions are bound at run time: on the NT family the process-status
// library and the system's performance data, elsewhere tool help. Where the
// performance data holds no process list (as under Wine), tool help stands in.
#pragma once
#include <windows.h>
#include <afx.h>
#include <tlhelp32.h>

class CProcessList
{
public:
    CProcessList();
    virtual ~CProcessList();
    CProcessList(const CProcessList&) = delete;
    CProcessList& operator=(const CProcessList&) = delete;

    // TRUE on the NT family only when the debug privilege could be enabled.
    BOOL Bind();
    // Chooses the tool-help lists whatever the platform.
    BOOL BindToolHelp();
    static BOOL EnablePrivilege(HANDLE hToken, LPCSTR name, BOOL bEnable);

    // Keys are process ids in decimal, values the process names.
    BOOL GetProcesses(CMapStringToString& processes);
    // Upper-case module paths in ascending order; process 0 is this process.
    BOOL GetModules(DWORD processId, CStringList& modules);
    // Puts the first process that has the file as a module into found.
    BOOL FindProcessesByPath(const char* path, CMapStringToString& processes, CMapStringToString& found);
    DWORD GetProcessIdByPath(const char* path, CMapStringToString& processes);
    CString GetProcessExePath(DWORD processId);
    BOOL TerminateProcessById(DWORD processId);

    // The index number written before a name in a performance counter name
    // list ("index\0name\0..."); 0 when the name is not there.
    static DWORD FindCounterIndex(const char* names, DWORD size, const char* name);
    // Reads the processes of a performance data block: the instances of the
    // object objectIndex, their ids from the counter idIndex. FALSE when the
    // data is not such a block or is damaged.
    static BOOL ParsePerfData(const BYTE* data, DWORD size, DWORD objectIndex, DWORD idIndex,
                              CMapStringToString& processes);
    // Tool help's file name of a process as listed: the extension is kept only
    // for .EXE and .DLL.
    static CString ProcessNameFromExeFile(const char* exeFile);

protected:
    typedef BOOL (CProcessList::*ProcessListRoutine)(CMapStringToString&);
    typedef BOOL (CProcessList::*ModuleListRoutine)(DWORD, CStringList&);
    typedef BOOL(WINAPI* PFN_EnumProcessModules)(HANDLE, HMODULE*, DWORD, LPDWORD);
    typedef DWORD(WINAPI* PFN_GetModuleFileNameExA)(HANDLE, HMODULE, LPSTR, DWORD);
    typedef HANDLE(WINAPI* PFN_CreateToolhelp32Snapshot)(DWORD, DWORD);
    typedef BOOL(WINAPI* PFN_Process32)(HANDLE, LPPROCESSENTRY32);
    typedef BOOL(WINAPI* PFN_Module32)(HANDLE, LPMODULEENTRY32);

    void Unbind();
    void BindToolHelpFunctions(HMODULE hKernel);
    BOOL GetProcessesPerfData(CMapStringToString& processes);
    BOOL GetProcessesToolHelp(CMapStringToString& processes);
    BOOL GetModulesPsapi(DWORD processId, CStringList& modules);
    BOOL GetModulesToolHelp(DWORD processId, CStringList& modules);
    static void InsertSorted(CStringList& list, const CString& item);

    ProcessListRoutine m_pfnGetProcesses;
    ModuleListRoutine m_pfnGetModules;
    HMODULE m_hLibrary;
    PFN_EnumProcessModules m_pfnEnumProcessModules;
    PFN_GetModuleFileNameExA m_pfnGetModuleFileNameExA;
    PFN_CreateToolhelp32Snapshot m_pfnCreateToolhelp32Snapshot;
    PFN_Process32 m_pfnProcess32First;
    PFN_Process32 m_pfnProcess32Next;
    PFN_Module32 m_pfnModule32First;
    PFN_Module32 m_pfnModule32Next;
};
