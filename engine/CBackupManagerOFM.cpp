// When the engine talks to Open File Manager: the start-up check and the
// snapshot around the reading of files.
#include "CBackupManager.h"

#include <afxwin.h>

#include "CDlg_PleaseWait.h"
#include "CGlobals.h"
#include "COFMManager.h"
#include "CTraceScope.h"
#include "CWaitCursorScope.h"
#include "resource.h"

namespace {

const int kNotifyStatusText = 2;

// RDW_UPDATENOW paints the text at once. The caller goes on with driver calls and a Sleep without
// running a message loop, so a merely invalidated box would stay blank. The box may not exist,
// since OFM_Start carries on when Create fails.
void ShowText(CDlg_PleaseWait& box, UINT id)
{
    if (box.GetSafeHwnd() == NULL)
        return;
    box.SetMessage(id);
    box.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
}

}  // namespace

void CBackupManager::OFM_Start()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::OFM_Start");
    if (!theOFMManager.IsInstalled() || !theOFMManager.IsDriverRunning())
        return;
    theOFMManager.m_bActive = TRUE;
    CWaitCursorScope wait;
    CDlg_PleaseWait box(AfxGetMainWnd());
    if (box.Create(IDD_PLEASE_WAIT, AfxGetMainWnd())) {
        box.CenterWindow(CWnd::GetDesktopWindow());
        box.ShowWindow(SW_SHOW);
        ShowText(box, IDS_OFM_GETTING_STATUS);
    }
    // Preset to a value other than 0, because only a reported 0 makes OFM_Start release a
    // snapshot.
    int status = 2;
    if (theOFMManager.QueryStatus(&status)) {
        ShowText(box, IDS_OFM_STATUS_OK);
        // A snapshot left over from a run that ended abnormally.
        if (status == 0)
            OFM_Unsync();
    } else {
        ShowText(box, IDS_OFM_UNSYNC_RETRY);
        OFM_Unsync();
        // From here on IsOFMActive answers FALSE, so OFM_Sync does nothing for the rest of the run
        // unless the flag is set again.
        theOFMManager.m_bActive = FALSE;
        ::Sleep(m_dwOFMRetryPause);
    }
    if (box.GetSafeHwnd() != NULL)
        box.DestroyWindow();
}

BOOL CBackupManager::IsOFMActive()
{
    return theOFMManager.IsInstalled() && theOFMManager.m_bActive && theGlobals.m_Registry.EnableOFM &&
           theOFMManager.IsDriverRunning();
}

// An inactive manager counts as success: nothing is announced or synced, and TRUE comes back.
BOOL CBackupManager::OFM_Sync()
{
    if (IsOFMActive()) {
        CWaitCursorScope wait;
        m_Notifier.SendNotify(kNotifyStatusText, IDS_OFM_PREPARING_SYNC);
        theOFMManager.Sync();
    }
    return TRUE;
}

// Tests neither m_bActive nor the EnableOFM setting, unlike OFM_Sync, so a snapshot can still be
// released after the option was switched off.
BOOL CBackupManager::OFM_Unsync()
{
    if (!theOFMManager.IsInstalled() || !theOFMManager.IsDriverRunning())
        return FALSE;
    CWaitCursorScope wait;
    m_Notifier.SendNotify(kNotifyStatusText, IDS_OFM_PREPARING_UNSYNC);
    return theOFMManager.Unsyn();
}
