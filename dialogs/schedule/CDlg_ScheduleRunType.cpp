/*
 * Moves the run type and the shutdown switch between two members and their controls, and answers
 * help requests with the scheduling topic.
 */
#include "CDlg_ScheduleRunType.h"

#include "CDlg_ScheduleOptions.h"
#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_ScheduleRunType, CDialog)
    ON_MESSAGE(WM_HELP, &CDlg_ScheduleRunType::OnHelpMsg)
END_MESSAGE_MAP()

CDlg_ScheduleRunType::CDlg_ScheduleRunType(CWnd* pParent)
    : CDialog(IDD_SCHEDULE_RUN_TYPE, pParent), m_nType(0), m_bShutdown(FALSE)
{
}

void CDlg_ScheduleRunType::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Yields the position of the chosen button within its group, counted from 0.
    DDX_Radio(pDX, IDC_RUNTYPE_TYPE, m_nType);
    DDX_Check(pDX, IDC_RUNTYPE_SHUTDOWN, m_bShutdown);
}

LRESULT CDlg_ScheduleRunType::OnHelpMsg(WPARAM, LPARAM)
{
    theGlobals.ShowHelp(kSchedulingHelpTopic);
    return TRUE;
}
