/*
 * Main window of the restore stub: a dialog whose client area is filled by a page control with the
 * restore wizard's pages. OnInitDialog fixes the window's size, has CreatePages build the control
 * to fit, and only then shows the window; OnSize keeps the two in step afterwards. The remaining
 * methods let other code switch pages, ask for the current one or reach the control. They test its
 * window handle first, since the control has no window before CreatePages or after destruction.
 */
#include "CRestoreStubDlg.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CKPage_DataFolderViewRes.h"
#include "CKPage_DataRestoreBrowse.h"
#include "CKPage_DataViewRestore.h"
#include "CKPage_ItemDesktop.h"
#include "CKPage_ItemFavorites.h"
#include "CKPage_ItemFonts.h"
#include "CKPage_ItemMediaPlaylist.h"
#include "CKPage_ItemMyDocuments.h"
#include "CKPage_ItemRegistry.h"
#include "CKPage_MyProgramsRes.h"
#include "CKPage_StartRestore.h"
#include "CStubAboutDlg.h"
#include "StubFolders.h"
#include "resource.h"

namespace {

const UINT kPagesId = 0xFFFF;
const int kWidth = 640;
const int kHeight = 480;
const UINT kShownBar = 2;
const UINT kHiddenBar = 4;

}  // namespace

BEGIN_MESSAGE_MAP(CRestoreStubDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_DESTROY()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CRestoreStubDlg::CRestoreStubDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(NULL), m_hSmallIcon(NULL), m_hFooterBitmap(NULL)
{
    // Zero sizes with LR_DEFAULTSIZE give the system's large icon size. Neither icon is loaded as
    // shared, so this object owns both.
    m_hIcon = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON,
                                              0, 0, LR_DEFAULTSIZE));
    m_hSmallIcon = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME),
                                                   IMAGE_ICON, 16, 16, 0));
}

// Windows does not free icons set with SetIcon, so they are released here, once the modal dialog's
// window is gone.
CRestoreStubDlg::~CRestoreStubDlg()
{
    if (m_hIcon != NULL)
        ::DestroyIcon(m_hIcon);
    if (m_hSmallIcon != NULL)
        ::DestroyIcon(m_hSmallIcon);
}

BOOL CRestoreStubDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString about;
    about.LoadString(IDS_ABOUT_MENU);
    CMenu* pSystem = GetSystemMenu(FALSE);
    // Without the menu text no About entry is added, rather than a blank one.
    if (pSystem != NULL && !about.IsEmpty()) {
        pSystem->AppendMenu(MF_SEPARATOR);
        pSystem->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hSmallIcon, FALSE);
    // Must come before CreatePages, which takes the control's size from the client area.
    SetWindowPos(NULL, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow(CWnd::GetDesktopWindow());
    CreatePages();
    ShowWindow(SW_SHOW);
    return TRUE;
}

// FALSE only when the page control's window cannot be made; no page is registered or inserted
// then.
BOOL CRestoreStubDlg::CreatePages()
{
    CRect rc;
    GetClientRect(&rc);
    HINSTANCE hResources = AfxGetResourceHandle();
    HBITMAP hPrevious = ::LoadBitmapA(hResources, MAKEINTRESOURCEA(IDB_PAGES_PREVIOUS));
    if (hPrevious != NULL) {
        m_Pages.SetPreviousImage(hPrevious);
        ::DeleteObject(hPrevious);
    }
    HBITMAP hNext = ::LoadBitmapA(hResources, MAKEINTRESOURCEA(IDB_PAGES_NEXT));
    if (hNext != NULL) {
        m_Pages.SetNextImage(hNext);
        ::DeleteObject(hNext);
    }
    CString next, previous;
    next.LoadString(IDS_KPAGES_NEXT);
    previous.LoadString(IDS_KPAGES_PREVIOUS);
    m_Pages.SetTextNext(next);
    m_Pages.SetTextPrevious(previous);
    m_Pages.SetBtnColors(theColors[50], theColors[51]);
    if (!m_Pages.Create(this, rc, 6, kPagesId))
        return FALSE;
    m_hFooterBitmap = ::LoadBitmapA(hResources, MAKEINTRESOURCEA(IDB_PAGES_FOOTER));
    m_Pages.SetFooterImage(m_hFooterBitmap, TRUE);
    m_Pages.SetControlColorBg(theColors[51]);
    m_Pages.SetControlVisible(FALSE);

    // The item restore pages of the profile view, as in the main program.
    RegisterMediaPlaylistPages();
    RegisterFavoritesPages();
    RegisterDesktopPages();
    RegisterMyDocumentsPages();
    RegisterFontsPages();
    RegisterRegistryPages();
    // The pages are allocated here and handed to the control; this class keeps no pointer to them
    // and deletes none.
    m_Pages.InsertPage(CKPage_DataRestoreBrowse::IDD, new CKPage_DataRestoreBrowse, kShownBar, FALSE);
    m_Pages.InsertPage(CKPage_DataViewRestore::kPageId, new CKPage_DataViewRestore, kShownBar, FALSE);
    m_Pages.InsertPage(CKPage_DataFolderViewRes::kPageId, new CKPage_DataFolderViewRes, kShownBar, FALSE);
    m_Pages.InsertPage(CKPage_MyProgramsRes::kPageId, new CKPage_MyProgramsRes, kShownBar, FALSE);
    // The only page inserted with kHiddenBar.
    m_Pages.InsertPage(CKPage_StartRestore::IDD, new CKPage_StartRestore, kHiddenBar, FALSE);
    m_Pages.SetPage(0);
    m_Pages.ReCalcLayout();
    return TRUE;
}

void CRestoreStubDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the dialog is being created, before the control has a window. A
    // minimised window reports no usable size, so the control keeps its last one.
    if (nType != SIZE_MINIMIZED && m_Pages.GetSafeHwnd() != NULL)
        m_Pages.SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRestoreStubDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of the command itself, so they are masked off; IDM_ABOUTBOX
    // must have them clear to match.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CStubAboutDlg about(this);
        about.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CRestoreStubDlg::OnPaint()
{
    // The base class makes its own paint DC, so none may be opened before this call: it would use
    // up the update region.
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    CRect rect;
    // The icon is centred by hand, rounding up: a 32 pixel icon in a 37 pixel area starts at (37 -
    // 32 + 1) / 2 = 3.
    GetClientRect(&rect);
    ::DrawIcon(dc.GetSafeHdc(), (rect.Width() - cxIcon + 1) / 2, (rect.Height() - cyIcon + 1) / 2, m_hIcon);
}

// Shown as the cursor while the minimised window is dragged.
HCURSOR CRestoreStubDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CRestoreStubDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // Runs while the page windows still exist, because Windows destroys child windows after their
    // parent has received WM_DESTROY. Page code that runs later finds the backup manager already
    // cleared.
    theBackupManager.ClearAll();
}

// Sent, not posted, so the control has handled the request on return. Without a control window the
// request is dropped.
void CRestoreStubDlg::GoToPage(UINT pageId)
{
    if (m_Pages.GetSafeHwnd() != NULL)
        m_Pages.SendMessage(WM_KPAGES_GOTOPAGE, 0, (LPARAM)pageId);
}

int CRestoreStubDlg::UpdateSideBar(int, BOOL)
{
    return 0;
}

int CRestoreStubDlg::UpdateSideBarPage(int, UINT pageId)
{
    // No side bar. The run page tells of itself before the run starts: the
    // run's log and View Log then name the archive's job.
    if (pageId == CKPage_StartRestore::IDD)
        NameStubJobAfterArchive();
    return 0;
}

// 0 stands for no page control window.
UINT CRestoreStubDlg::GetCurrentPageId()
{
    return m_Pages.GetSafeHwnd() != NULL ? m_Pages.GetCurrentPageDlg() : 0;
}

void CRestoreStubDlg::ResetPages(UINT)
{
    // The stub reaches its first page only once: nothing to rebuild.
}

// NULL while the control has no window, so callers must test it. The pointer is to a member and is
// valid no longer than this dialog.
CKPropertiesPages* CRestoreStubDlg::GetWizardPages()
{
    return m_Pages.GetSafeHwnd() != NULL ? &m_Pages : NULL;
}
