/*
 * Builds the main window and the page host that fills it, and gives the pages a way to reach that
 * host. Start-up goes from the system menu and icons through the project manager to CreateKPages,
 * which inserts the wizard's pages in order and shows the first. Pages find the host through
 * g_pMain, which is set in OnInitDialog and cleared in OnClose, and move the wizard by sending or
 * posting it a template number.
 */
#include "CRestoreUtilityDlg.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "CDlg_About.h"
#include "CKPage_DataFolderViewRes.h"
#include "CKPage_DataRestoreBrowse.h"
#include "CKPage_DataViewRestore.h"
#include "CKPage_MyProgramsRes.h"
#include "CKPage_StartRestore.h"
#include "CProjectDataManager.h"
#include "Globals.h"

namespace extractor {

namespace {

const UINT kHostFlags = KPAGES_NEXT | KPAGES_PREVIOUS;  // no third button
const UINT kHostId = 0xFFFF;
const COLORREF kButtonFace = RGB(97, 112, 148);
const COLORREF kButtonFaceHot = RGB(247, 247, 219);
const COLORREF kBarColor = RGB(200, 200, 200);

CRestoreUtilityDlg* g_pMain = NULL;

}  // namespace

CKPropertiesPages* GetMainPages()
{
    return g_pMain != NULL ? &g_pMain->GetPages() : NULL;
}

// Posting lets the calling handler finish before the page changes; without a main window the
// request is dropped.
void PostGoToPage(UINT nTemplate)
{
    CKPropertiesPages* pPages = GetMainPages();
    if (pPages != NULL)
        pPages->PostMessage(WM_KPAGES_GOTOPAGE, 0, nTemplate);
}

BEGIN_MESSAGE_MAP(CRestoreUtilityDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CRestoreUtilityDlg::CRestoreUtilityDlg(CWnd* pParent) : CDialog(IDD_X_MAIN, pParent)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDI_X_MAIN);
}

BOOL CRestoreUtilityDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set before the pages are made, so that GetMainPages already works while they are being set
    // up.
    g_pMain = this;
    CString about;
    about.LoadString(IDS_X_ABOUT_MENU);
    // FALSE returns this window's own copy of the system menu, which may be changed; TRUE would
    // reset it.
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != NULL && !about.IsEmpty()) {
        pSysMenu->AppendMenu(MF_SEPARATOR);
        pSysMenu->AppendMenu(MF_STRING, IDM_X_ABOUT, about);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    theProjectManager.InitializeOnStartup();
    if (!CreateKPages()) {
        AfxMessageBox("Fail to KPages Properites Page");
        return FALSE;
    }
    return TRUE;
}

BOOL CRestoreUtilityDlg::CreateKPages()
{
    CRect rc;
    GetClientRect(&rc);
    CString next, previous;
    next.LoadString(IDS_X_NEXT);
    previous.LoadString(IDS_X_PREVIOUS);
    m_Pages.SetTextNext(next);
    m_Pages.SetTextPrevious(previous);
    m_Pages.SetBtnColors(kButtonFace, kButtonFaceHot);
    // Pages are not activated as they are inserted; SetPage(0) below picks the first once all are
    // in place.
    m_Pages.SetActivateOnInsert(FALSE);
    m_Pages.SetReactivateCurrent(TRUE);
    m_Pages.SetHideFirstHandle(TRUE);
    if (!m_Pages.Create(this, rc, kHostFlags, kHostId)) {
        DebugPrintf("Fail To Create KProperities");
        return FALSE;
    }
    m_Pages.SetControlColorBg(kBarColor);
    m_Pages.SetControlVisible(FALSE);
    m_Pages.InsertPage(IDD_X_SELECT_BACKUP, new CKPage_DataRestoreBrowse, KPAGE_SHOWBAR, TRUE);
    m_Pages.InsertPage(IDD_X_ITEMS, new CKPage_DataViewRestore, KPAGE_SHOWBAR, TRUE);
    m_Pages.InsertPage(IDD_X_FOLDERS, new CKPage_DataFolderViewRes, KPAGE_SHOWBAR, TRUE);
    m_Pages.InsertPage(IDD_X_PROGRAMS, new CKPage_MyProgramsRes, KPAGE_SHOWBAR, TRUE);
    // The restore page hides the button bar, so while it is shown the bar's Next and Previous
    // cannot be used to leave it.
    m_Pages.InsertPage(IDD_X_START_RESTORE, new CKPage_StartRestore, KPAGE_HIDEBAR, TRUE);
    m_Pages.SetPage(0);
    return TRUE;
}

void CRestoreUtilityDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of a system command for itself, so they are masked off before
    // the comparison.
    const UINT command = nID & 0xFFF0;
    if (command >= IDM_X_ABOUT && command <= 31) {
        CDlg_About about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CRestoreUtilityDlg::OnPaint()
{
    // This test comes before the CPaintDC, because creating one validates the update region and
    // would leave the base handler nothing to paint.
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect rc;
    GetClientRect(&rc);
    // Centres the icon, with the +1 rounding up: a width of 37 and an icon of 32 give (37 - 32 +
    // 1) / 2 = 3.
    const int x = (rc.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rc.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CRestoreUtilityDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

// Replaces the default close handling, which would end in the empty OnCancel and leave the window
// open.
void CRestoreUtilityDlg::OnClose()
{
    if (theBackupManager.IsRunning()) {
        if (AfxMessageBox(IDS_X_TASK_RUNNING, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        theBackupManager.Abort();
    }
    // From here GetMainPages returns NULL, so go-to requests made during the shutdown do nothing.
    g_pMain = NULL;
    EndDialog(IDOK);
}

}  // namespace extractor
