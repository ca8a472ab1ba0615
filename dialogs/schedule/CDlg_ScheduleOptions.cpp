/*
 * Edits five flags of the shared schedule record through a copy. The constructor copies them in,
 * the data exchange moves them between copy and check boxes, and OnOK writes them back, so
 * cancelling leaves the record untouched.
 */
#include "CDlg_ScheduleOptions.h"

#include "CGlobals.h"
#include "CScheduleSettings.h"
#include "resource.h"

// The extern declaration in the header gives this const external linkage, which the other wizard
// sources need to link to it.
const char kSchedulingHelpTopic[] = "help/Backup/Scheduling%20Unattended%20Backups/scheduling.htm";

namespace {

// The order must match RecordOption: position i ties a check box to its flag.
const int kOptionControls[5] = {IDC_SCHEDOPT_BATTERY, IDC_SCHEDOPT_SHOW_LOG, IDC_SCHEDOPT_VERIFY, IDC_SCHEDOPT_EXTRA,
                                IDC_SCHEDOPT_EXIT};

// Returns the address, so one lookup serves both reading and writing; i must be 0 to 4.
BOOL* RecordOption(int i)
{
    BOOL* const options[5] = {&theScheduleSettings.m_bOption1, &theScheduleSettings.m_bOption2,
                              &theScheduleSettings.m_bOption3, &theScheduleSettings.m_bOption4,
                              &theScheduleSettings.m_bOption5};
    return options[i];
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_ScheduleOptions, CDialog)
    ON_MESSAGE(WM_HELP, &CDlg_ScheduleOptions::OnHelpMsg)
END_MESSAGE_MAP()

CDlg_ScheduleOptions::CDlg_ScheduleOptions(CWnd* pParent) : CDialog(IDD_SCHEDULE_OPTIONS, pParent)
{
    for (int i = 0; i < 5; ++i)
        m_bOption[i] = *RecordOption(i);
}

void CDlg_ScheduleOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 5; ++i)
        DDX_Check(pDX, kOptionControls[i], m_bOption[i]);
}

void CDlg_ScheduleOptions::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    for (int i = 0; i < 5; ++i)
        *RecordOption(i) = m_bOption[i];
    CDialog::OnOK();
}

LRESULT CDlg_ScheduleOptions::OnHelpMsg(WPARAM, LPARAM)
{
    theGlobals.ShowHelp(kSchedulingHelpTopic);
    return TRUE;
}
