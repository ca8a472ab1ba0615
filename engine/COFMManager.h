// The link to the outside open-file product: finds its installation, runs its
// control program and keeps folders out of its driver's view. The product
// itself is not part of the program; only the replies listed here are relied
// on. Operations give FALSE on failure and show nothing.
#pragma once
#include <windows.h>
#include <afx.h>

class COFMManager
{
public:
    COFMManager();
    virtual ~COFMManager();
    COFMManager(const COFMManager&) = delete;
    COFMManager& operator=(const COFMManager&) = delete;

    // Looks for the driver's service key and the control program's folder.
    void Detect();
    BOOL IsInstalled();
    // TRUE when the driver's service reports that it runs.
    BOOL IsDriverRunning();
    // TRUE when the control program ran; *status 0 a snapshot is held, 1 none
    // is, 2 unknown.
    BOOL QueryStatus(int* status);
    // TRUE when the control program ran; its exit code is only logged.
    BOOL Sync();
    BOOL Unsyn();
    // Exclusions in the driver's group: the folder as "\" + its path below the
    // drive root, REG_DWORD 9. FALSE when the group cannot be opened or, for
    // the work folder, when nothing changed.
    BOOL AddFolderExclusion(const CString* folder);
    BOOL AddTempExclusion();

    // The value name that excludes a folder: "\" and the path below its root.
    static CString GetExclusionName(const CString& folder);

    CString m_strCtrlPath;
    BOOL m_bActive;
    BOOL m_bInstalled;
    CString m_strFolder;
    CString m_strServiceKey;

private:
    // Runs the control program with the arguments and waits for it; FALSE
    // when it cannot be started. *exitCode stays untouched when the system
    // gives none.
    BOOL RunControl(LPCSTR arguments, DWORD* exitCode);
};

extern COFMManager theOFMManager;
