/*
 * Shows the state of a connection test and passes the user's wish to stop to the worker through an
 * event. The event belongs to the caller and must outlive the dialog, which only sets and reads
 * it.
 */
#include "CFTPConnectingDlg.h"

#include "FTPModule.h"
#include "ftpres.h"

BEGIN_MESSAGE_MAP(CFTPConnectingDlg, CDialog)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CFTPConnectingDlg::CFTPConnectingDlg() : m_pCancel(NULL) {}

BOOL CFTPConnectingDlg::Create(CWnd* pParent, CEventEx* pCancel)
{
    // Stored before the window exists, so that a cancel finds the event from the first message on.
    m_pCancel = pCancel;
    return FTPCreateDialog(this, IDD_FTP_CONNECTING, pParent);
}

BOOL CFTPConnectingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bar.SubclassDlgItem(IDC_FTP_CHECK_BAR, this);
    m_bar.SetGradientColorsEx(3, RGB(0, 0, 128), RGB(166, 202, 240), RGB(0, 0, 128));
    m_bar.SendMessage(PBM_SETRANGE32, 0, 100);
    // The bar stays full: its running colours show activity, not a measured amount.
    m_bar.SetPos(100);
    m_bar.m_pbrBar = NULL;
    m_bar.m_pbrBk = NULL;
    m_bar.SetShape(NULL);
    m_bar.SetTextFormat("", 0);
    m_bar.ModifyBarStyle(PBS_SNAKE | PBS_RUBBER_BAR, 0);
    m_bar.SetAnimationStep(2);
    m_bar.SetTimer(GRADIENT_ANIMATION_TIMER, 55);
    return TRUE;
}

void CFTPConnectingDlg::SetStatus(const CString& csText)
{
    SetDlgItemText(IDC_FTP_CHECK_STATUS, csText);
}

// Cancel only asks the worker to stop; the engine closes the dialog.
void CFTPConnectingDlg::OnCancel()
{
    if (m_pCancel != NULL)
        m_pCancel->Set();
    CWnd* pButton = GetDlgItem(IDCANCEL);
    if (pButton != NULL)
        pButton->EnableWindow(FALSE);
}

void CFTPConnectingDlg::OnClose()
{
    // The close box acts as Cancel and leaves the window open; once the event is set, further
    // clicks do nothing.
    if (m_pCancel == NULL || !m_pCancel->IsSet())
        OnCancel();
}
