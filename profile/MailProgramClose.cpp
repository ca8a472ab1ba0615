/*
 * Takes a mail program through a fixed series of checks, each able to end the run: Open File
 * Manager active, no window, question declined. Only then does the countdown start, and only its
 * outcome is logged. SetMailCloseTick changes a file-wide value that the next countdown picks up.
 */
#include "MailProgramClose.h"

#include <afxwin.h>

#include "CBackupManager.h"
#include "CDlg_AutoClose.h"
#include "resource.h"

namespace {

UINT g_nTickMs = 1000;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

UINT SetMailCloseTick(UINT ms)
{
    const UINT previous = g_nTickMs;
    g_nTickMs = ms;
    return previous;
}

MailCloseResult CloseMailProgram(const CMailProgramClose& program, BOOL bUnattended, BOOL bOFMActive)
{
    if (bOFMActive)
        return kMailOFMActive;
    if (program.pfnFindWindow() == NULL)
        return kMailNotRunning;
    if (!program.bAutoClose && !bUnattended) {
        CWnd* pMain = AfxGetMainWnd();
        // Has no window handle, so without a main window the message box simply has no owner.
        CWnd noOwner;
        if ((pMain != NULL ? pMain : &noOwner)
                ->MessageBox(Text(program.nQuestion), Text(program.nCaption), MB_YESNO | MB_ICONWARNING) != IDYES)
            return kMailDeclined;
    }
    CDlg_AutoClose countdown;
    countdown.m_nClient = program.nClient;
    // Minutes become seconds: a setting of 2 gives 120.
    countdown.m_nTimeout = program.nCloseMinutes * 60;
    countdown.m_nTickMs = g_nTickMs;
    // Any result other than IDOK counts as still running.
    const BOOL closed = countdown.DoModal() == IDOK;
    const CString name = Text(program.nProgramName);
    if (closed)
        theBackupManager.AddLogText(name + " was closed", 0);
    else
        theBackupManager.AddLogText(name + " is still running", 1);
    return closed ? kMailClosed : kMailStillRunning;
}
