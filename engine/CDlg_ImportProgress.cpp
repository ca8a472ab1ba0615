/*
 * Does all its work inside OnInitDialog: it sets up the animated bar, pumps messages for m_dwPause
 * milliseconds so that the bar can move, then runs the import and ends the dialog.
 */
#include "CDlg_ImportProgress.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const int kSlotProgressFirst = 19;
const int kSlotProgressSecond = 20;
const UINT kAnimationPeriod = 55;

}  // namespace

CDlg_ImportProgress::CDlg_ImportProgress(CWnd* pParent) : CDialog(IDD_IMPORT_PROGRESS, pParent), m_dwPause(2000) {}

BOOL CDlg_ImportProgress::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowPos(NULL, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_ctlProgress.SubclassDlgItem(IDC_IMPORT_PROGRESS, this);
    m_ctlProgress.SetGradientColorsEx(3, theColors[kSlotProgressFirst], theColors[kSlotProgressSecond],
                                      theColors[kSlotProgressFirst]);
    m_ctlProgress.SendMessage(PBM_SETRANGE32, 0, 100);
    m_ctlProgress.SetPos(100);
    m_ctlProgress.SetShape(NULL);
    m_ctlProgress.SetTextFormat(NULL, PBS_TEXTMASK);
    m_ctlProgress.ModifyBarStyle(0, PBS_SNAKE);
    m_ctlProgress.SetTimer(GRADIENT_ANIMATION_TIMER, kAnimationPeriod, NULL);
    // The framework would show the dialog only after OnInitDialog returns, when the import is
    // already over, so it is shown and painted here.
    ShowWindow(SW_SHOW);
    RedrawWindow();

    UINT stop = 0;
    PumpMessagesFor(m_dwPause, &stop);
    {
        CWaitCursor wait;
        theBackupManager.QXR4_ImportData();
    }
    m_ctlProgress.KillTimer(GRADIENT_ANIMATION_TIMER);
    // DoModal returns IDOK without waiting for any input.
    EndDialog(IDOK);
    return TRUE;
}
