/*
 * Turns a month mask into twelve check boxes and back. The caller sets the mask before showing the
 * dialog and reads it after IDOK; cancelling leaves it as it was.
 */
#include "CDlg_MonthlyOptions.h"

#include "CBackupManager.h"
#include "resource.h"

namespace {

const int kMonthControls[12] = {IDC_MONTH_JANUARY, IDC_MONTH_FEBRUARY, IDC_MONTH_MARCH,     IDC_MONTH_APRIL,
                                IDC_MONTH_MAY,     IDC_MONTH_JUNE,     IDC_MONTH_JULY,      IDC_MONTH_AUGUST,
                                IDC_MONTH_SEPTEMBER, IDC_MONTH_OCTOBER, IDC_MONTH_NOVEMBER, IDC_MONTH_DECEMBER};

}  // namespace

CDlg_MonthlyOptions::CDlg_MonthlyOptions(CWnd* pParent) : CDialog(IDD_MONTHLY_OPTIONS, pParent), m_dwMonths(0)
{
    for (BOOL& month : m_bMonth)
        month = TRUE;
}

void CDlg_MonthlyOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 12; ++i)
        DDX_Check(pDX, kMonthControls[i], m_bMonth[i]);
}

BOOL CDlg_MonthlyOptions::OnInitDialog()
{
    // Must run before the base class call, whose data exchange copies these flags into the check
    // boxes.
    for (int i = 0; i < 12; ++i)
        m_bMonth[i] = (m_dwMonths >> i) & 1 ? TRUE : FALSE;
    CDialog::OnInitDialog();
    return TRUE;
}

void CDlg_MonthlyOptions::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    DWORD months = 0;
    // Index i is bit i: January and March alone give 1 | 4 = 5.
    for (int i = 0; i < 12; ++i) {
        if (m_bMonth[i])
            months |= 1UL << i;
    }
    // The dialog stays open and the old mask is kept.
    if (months == 0) {
        theBackupManager.ShowMessage(IDS_SCHED_NO_MONTHS);
        return;
    }
    m_dwMonths = months;
    EndDialog(IDOK);
}
