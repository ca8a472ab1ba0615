/*
 * Shows upload progress in a modeless dialog and turns Cancel and the close box into a request to
 * stop. Create keeps the caller's event before the window exists, the setters write straight into
 * the controls, and OnCancel sets the event without destroying the window. The dialog does not own
 * the event, which must stay valid as long as the user can cancel or close.
 */
#include "CFTPUploadDlg.h"

#include "FTPModule.h"
#include "ftpres.h"

BEGIN_MESSAGE_MAP(CFTPUploadDlg, CDialog)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CFTPUploadDlg::CFTPUploadDlg() : m_pCancel(NULL) {}

BOOL CFTPUploadDlg::Create(CWnd* pParent, CEventEx* pCancel)
{
    m_pCancel = pCancel;
    return FTPCreateDialog(this, IDD_FTP_UPLOAD, pParent);
}

BOOL CFTPUploadDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Both bars run from 0 to 100, so SetPercentage can pass its percentages through unscaled.
    for (int id : {IDC_FTP_FILE_BAR, IDC_FTP_TOTAL_BAR}) {
        SendDlgItemMessage(id, PBM_SETRANGE32, 0, 100);
        SendDlgItemMessage(id, PBM_SETPOS, 0);
    }
    return TRUE;
}

void CFTPUploadDlg::SetStatus(const CString& csText)
{
    SetDlgItemText(IDC_FTP_STATUS, csText);
}

void CFTPUploadDlg::SetFileStatus(const CString& csText)
{
    SetDlgItemText(IDC_FTP_FILE, csText);
}

void CFTPUploadDlg::SetPercentage(int nFilePercent, int nTotalPercent)
{
    SendDlgItemMessage(IDC_FTP_FILE_BAR, PBM_SETPOS, nFilePercent);
    SendDlgItemMessage(IDC_FTP_TOTAL_BAR, PBM_SETPOS, nTotalPercent);
}

void CFTPUploadDlg::SetRate(const CString& csText)
{
    SetDlgItemText(IDC_FTP_RATE, csText);
}

void CFTPUploadDlg::SetTimeLeft(const CString& csText)
{
    SetDlgItemText(IDC_FTP_TIME_LEFT, csText);
}

void CFTPUploadDlg::SetLog(const CString& csLog)
{
    CString shown = csLog.GetLength() > kMaxLogShown ? csLog.Right(kMaxLogShown) : csLog;
    SetDlgItemText(IDC_FTP_LOG, shown);
    LRESULT lines = SendDlgItemMessage(IDC_FTP_LOG, EM_GETLINECOUNT);
    // Scrolling by the full line count overshoots, but an edit control stops at its last line, so
    // the newest text shows.
    SendDlgItemMessage(IDC_FTP_LOG, EM_LINESCROLL, 0, lines);
}

// Cancel only asks the worker to stop; the engine closes the dialog.
void CFTPUploadDlg::OnCancel()
{
    if (m_pCancel != NULL)
        m_pCancel->Set();
    CWnd* pButton = GetDlgItem(IDCANCEL);
    if (pButton != NULL)
        pButton->EnableWindow(FALSE);
}

void CFTPUploadDlg::OnClose()
{
    // Once a stop has been requested, further closes are swallowed and the window stays up.
    if (m_pCancel == NULL || !m_pCancel->IsSet())
        OnCancel();
}
