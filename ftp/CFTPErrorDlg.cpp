/*
 * Shows an upload error and returns IDOK for a retry or IDCANCEL to give up. DoModal creates the
 * window and runs its own modal loop, which ends when a button, the close box or the timer calls
 * OnOK or OnCancel. SetCountdown must be called before DoModal, because the timer is started while
 * the dialog is being set up.
 */
#include "CFTPErrorDlg.h"

#include "FTPModule.h"
#include "ftpres.h"

namespace {
const UINT_PTR kCountdownTimer = 1;
}

BEGIN_MESSAGE_MAP(CFTPErrorDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CFTPErrorDlg::CFTPErrorDlg() : m_nCountdown(5), m_bCountdown(FALSE), m_nRemaining(0), m_nTickMs(1000)
{
    m_lpszTemplateName = MAKEINTRESOURCEA(IDD_FTP_ERROR);
}

void CFTPErrorDlg::SetCountdown(BOOL bOn, int nSeconds)
{
    m_bCountdown = bOn;
    m_nCountdown = nSeconds;
}

INT_PTR CFTPErrorDlg::DoModal()
{
    // Any answer but AFX_PROMPT_SHOW is returned without creating a window.
    if (!m_bCountdown) {
        AFX_PROMPT prompt = {AFX_PROMPT::dialog, NULL, "CFTPErrorDlg", m_csMessage, 0, 0, IDD_FTP_ERROR};
        int nAnswer = AfxPrompt(prompt);
        if (nAnswer != AFX_PROMPT_SHOW)
            return nAnswer;
    }
    if (!FTPCreateDialog(this, IDD_FTP_ERROR, NULL))
        return -1;
    m_nModalResult = IDCANCEL;
    m_nFlags |= WF_CONTINUEMODAL;
    ShowWindow(SW_SHOW);
    RunModalLoop(0);
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    DestroyWindow();
    return m_nModalResult;
}

BOOL CFTPErrorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_FTP_ERROR_TEXT, m_csMessage);
    HICON hIcon = ::LoadIconA(FTPModule(), MAKEINTRESOURCEA(IDI_FTP));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    if (m_bCountdown) {
        m_nRemaining = m_nCountdown;
        SetTimer(kCountdownTimer, m_nTickMs);
    }
    CenterWindow();
    return TRUE;
}

void CFTPErrorDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kCountdownTimer)
        return;
    // With 5 the button shows 4, 3, 2 and 1, and the fifth tick retries.
    if (m_nRemaining <= 1) {
        OnOK();
        return;
    }
    m_nRemaining--;
    CString seconds;
    seconds.Format("%d sec", m_nRemaining);
    SetDlgItemText(IDOK, FTPFormat(163, seconds));
}

void CFTPErrorDlg::OnOK()
{
    // The timer is stopped first, so no later tick can end the loop again.
    KillTimer(kCountdownTimer);
    EndModalLoop(IDOK);
}

void CFTPErrorDlg::OnCancel()
{
    KillTimer(kCountdownTimer);
    EndModalLoop(IDCANCEL);
}

void CFTPErrorDlg::OnClose()
{
    OnCancel();
}
