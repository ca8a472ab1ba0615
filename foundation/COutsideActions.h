// Actions that leave the program: starting Explorer or another program,
// showing HTML Help, opening a browser, the shell's folder browser, sounds,
// ending another process, reloading the cursors and switching the computer
// off. Tests
// install their own object that records the calls instead of making them.
#pragma once
#include <windows.h>
#include <afx.h>

class COutsideActions
{
public:
    virtual ~COutsideActions() {}
    virtual void Execute(HWND hWnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, int nShow);
    // HtmlHelp's HH_DISPLAY_TOPIC of a "file.chm::/topic" path.
    virtual void DisplayHelpTopic(HWND hWndCaller, LPCSTR path);
    // Opens a web or mail address with its default handler: the shell's
    // Internet shortcut first, ShellExecute when that fails.
    virtual BOOL OpenLink(HWND hWndParent, LPCSTR url);
    // A new browser window, maximised; failures are swallowed.
    virtual void NavigateBrowser(LPCSTR url);
    // The chosen folder's path, or "" when none was chosen.
    virtual CString BrowseForFolder(HWND hWndOwner, LPCSTR title, UINT flags);
    // Starts playing a sound file and returns at once; failures are ignored.
    virtual void PlaySoundFile(LPCSTR path);
    // Opens the process with full access and terminates it.
    virtual BOOL EndProcess(DWORD processId, UINT exitCode);
    // ExitWindowsEx.
    virtual BOOL ExitSystem(UINT flags, DWORD reason);
    // Has the system load the cursors of the user's scheme again and tells
    // the running programs.
    virtual BOOL ReloadCursors();
};

// Returns the previous actions; NULL brings back the real ones.
COutsideActions* SetOutsideActions(COutsideActions* pActions);
COutsideActions& GetOutsideActions();
