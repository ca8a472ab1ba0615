/*
 * Polls for the run lock, once in OnInitDialog, so that a free lock closes the dialog before a
 * timer exists, and then on each tick. Taking the lock is what leads to IDOK, and this process
 * still holds it after the dialog has closed.
 */
#include "CDlg_Relay.h"

#include "CGlobals.h"
#include "CInstanceSection.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_Relay, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_RELAY_HELP, &CDlg_Relay::OnHelp)
END_MESSAGE_MAP()

CDlg_Relay::CDlg_Relay(CWnd* pParent) : CDialog(IDD_RELAY, pParent), m_nTickMs(1000), m_nSeconds(0), m_dwStart(0)
{
}

BOOL CDlg_Relay::OtherInstanceEnded()
{
    // Not the instance counter: a crashed instance never lowers it.
    return GetInstanceSection().TryTakeRunLock();
}

BOOL CDlg_Relay::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_dwStart = ::GetTickCount();
    ShowSeconds();
    if (OtherInstanceEnded()) {
        EndDialog(IDOK);
        return TRUE;
    }
    SetTimer(kTimerId, m_nTickMs, NULL);
    return TRUE;
}

void CDlg_Relay::ShowSeconds()
{
    CString format, text;
    format.LoadString(IDS_RELAY_SECONDS);
    text.Format(format, m_nSeconds);
    SetDlgItemText(IDC_RELAY_SECONDS, text);
}

void CDlg_Relay::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Taken from the clock, not from counted ticks, so late timer messages lose no time. Unsigned
    // subtraction survives the wrap: from 0xFFFFFC18 to 0x3E8 is 2000 ms, 2 seconds.
    m_nSeconds = static_cast<int>((::GetTickCount() - m_dwStart) / 1000);
    ShowSeconds();
    if (OtherInstanceEnded()) {
        KillTimer(kTimerId);
        EndDialog(IDOK);
    }
}

void CDlg_Relay::OnHelp()
{
    theGlobals.ShowHelp("help/Backup/Scheduling%20Unattended%20Backups/relay.htm");
}
