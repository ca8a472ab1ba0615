// Closing a mail program before its data is backed up or restored, shared by
// the mail handlers. The program is found by its main window; unless the
// auto-close setting is on or the run is unattended the user is asked first,
// then the auto-close countdown asks the window to close every tick until it
// is gone or the time limit has passed. The countdown is no question: an
// unattended run shows it too and it ends by itself. Its outcome is a line of
// the run report.
#pragma once
#include <afx.h>

struct CMailProgramClose
{
    int nClient;           // CDlg_AutoClose::kOutlookExpress or kOutlook
    UINT nProgramName;     // the program's name in the report lines
    UINT nQuestion;        // Yes/No question asked unless bAutoClose or unattended
    UINT nCaption;         // its caption
    BOOL bAutoClose;       // the AutoCloseOE / AutoCloseOL setting
    int nCloseMinutes;     // the OECloseTime / OLCloseTime setting
    HWND (*pfnFindWindow)();
};

enum MailCloseResult
{
    kMailNotRunning,    // no window: nothing asked
    kMailOFMActive,     // open files are copied by the Open File Manager: left running
    kMailClosed,        // the countdown saw the window go
    kMailDeclined,      // the user did not answer Yes
    kMailStillRunning,  // time limit, Cancel or the countdown closed: the program still runs
};

MailCloseResult CloseMailProgram(const CMailProgramClose& program, BOOL bUnattended, BOOL bOFMActive);

// The handlers' BOOL: TRUE when the program's data may be used now.
inline BOOL MailProgramMayGoOn(MailCloseResult result)
{
    return result != kMailDeclined && result != kMailStillRunning;
}

// One second of the countdown in milliseconds (1000); tests shorten it.
// Returns the previous value.
UINT SetMailCloseTick(UINT ms);
