/*
 * Runs a wizard of two pages in one dialog. OnInitDialog creates the page host and shows the
 * welcome page; Next switches to the progress page, which runs the update when it becomes active.
 * Closing and cancelling both end in OnCancel, which either closes the dialog or asks a running
 * update to stop. The progress page takes part in this: it sets m_bFinished and enables the Cancel
 * button again when the run is over.
 */
#include "CUpdateDlg.h"

#include "CUpdateManager.h"
#include "CUpdateProgressPage.h"
#include "CUpdateWelcomePage.h"
#include "UpdateResource.h"

namespace {

const UINT kHostFlags = KPAGES_NEXT | KPAGES_PREVIOUS;
const UINT kHostId = 0xFFFF;
const COLORREF kBarColor = 0xC8C8C8;
const DWORD kStopDelayMs = 1000;  // a running download gets this long to see the abort

class CAboutDlg : public CDialog
{
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};

}  // namespace

BEGIN_MESSAGE_MAP(CUpdateDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_NEXT_BUTTON, &CUpdateDlg::OnNext)
END_MESSAGE_MAP()

CUpdateDlg::CUpdateDlg(CWnd* pParent) : CDialog(IDD_UPDATE_DIALOG, pParent), m_bFinished(FALSE)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

BOOL CUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strAbout;
    strAbout.LoadString(IDS_ABOUTBOX);
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != NULL && !strAbout.IsEmpty()) {
        pSysMenu->AppendMenu(MF_SEPARATOR);
        pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAbout);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CRect rcArea;
    // The control only marks the place; its screen rectangle must be converted because the host is
    // positioned in client coordinates.
    GetDlgItem(IDC_PAGE_AREA)->GetWindowRect(&rcArea);
    ScreenToClient(&rcArea);
    CString strNext, strPrevious;
    strNext.LoadString(IDS_NEXT);
    strPrevious.LoadString(IDS_PREVIOUS);
    m_pages.SetTextNext(strNext);
    m_pages.SetTextPrevious(strPrevious);
    if (!m_pages.Create(this, rcArea, kHostFlags, kHostId))
        return TRUE;
    m_pages.SetControlColorBg(kBarColor);
    m_pages.SetControlVisible(FALSE);
    m_pages.InsertPage(IDD_UPDATE_WELCOME, new CUpdateWelcomePage, KPAGE_HIDEBAR, FALSE);
    m_pages.InsertPage(IDD_UPDATE_PROGRESS, new CUpdateProgressPage, KPAGE_HIDEBAR, FALSE);
    // Pages are numbered in the order of insertion: 0 is the welcome page, and OnNext relies on 1
    // being the progress page.
    m_pages.SetPage(0);
    m_pages.ReCalcLayout();
    return TRUE;
}

void CUpdateDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of the command itself, so they are masked off before
    // comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CUpdateDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rc;
    GetClientRect(&rc);
    // Centres the icon, rounding up: a client width of 37 and an icon of 32 give (37 - 32 + 1) / 2
    // = 3.
    int x = (rc.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rc.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CUpdateDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CUpdateDlg::OnNext()
{
    // Disabled first, so a second click cannot start another run while messages are handled during
    // the update.
    GetDlgItem(IDC_NEXT_BUTTON)->EnableWindow(FALSE);
    m_pages.SetPage(1);  // the progress page runs the update
}

void CUpdateDlg::OnClose()
{
    OnCancel();
}

// May run nested inside the update run (its waits pump messages): it only
// sets events.
void CUpdateDlg::OnCancel()
{
    CWnd* pCancel = GetDlgItem(IDCANCEL);
    // A disabled button means that an abort is already under way; further attempts to close do
    // nothing until the progress page enables it again.
    if (pCancel != NULL && !pCancel->IsWindowEnabled())
        return;
    if (m_bFinished || m_pages.GetCurrentPageDlg() == IDD_UPDATE_WELCOME) {
        EndDialog(IDCANCEL);
        return;
    }
    if (pCancel != NULL)
        pCancel->EnableWindow(FALSE);
    // The run has not ended yet. Until it has, the disabled button keeps the dialog open; once the
    // page enables it, this flag lets the next Cancel close the dialog.
    m_bFinished = TRUE;
    theUpdateManager.GetAbortEvent().Set();
    if (theUpdateManager.IsDownloadRunning()) {
        Sleep(kStopDelayMs);
        // The event gives the download the chance to end by itself; only one still running after
        // the delay is stopped.
        if (theUpdateManager.IsDownloadRunning())
            theUpdateManager.StopDownload();
    }
}
