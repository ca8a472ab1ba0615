#include "CBackupManager.h"
#include "CShellTreeCtrl.h"

CBackupManager theBackupManager;

namespace {

// A selection applied for an unattended run reports to the verification
// window and stops when it is stopped.
BOOL ReportApplyingSelection(const CString& status)
{
    theBackupManager.SendStatusText(status, 0);
    return !theBackupManager.m_evVerifyStop.IsSet();
}

const bool s_bApplyReportHooked = (CShellTreeCtrl::s_pfnApplyReport = &ReportApplyingSelection, true);

}  // namespace
