/*
 * Runs the main window: a side bar on the left and a page host beside it, whose pages come from a
 * table of factories. OnInitDialog builds the side bar, then the pages, restores the saved
 * placement, prepares the backup manager, and last either opens the restore road or shows the
 * start-up messages. GoToPage and ResetPages both rely on the list of pages that CreateKPages
 * really inserted. OnClose decides whether the dialog may end; OnDestroy clears the run's data and
 * saves the placement while the window handle is still valid.
 */
#include "CQXRProDlg.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CDlg_About.h"
#include "CGlobals.h"
#include "CInstanceSection.h"
#include "CKPageDlg.h"
#include "CKPage_DataRestoreBrowse.h"
#include "CLogger.h"
#include "CDlg_DontShowAgain.h"
#include "COFMManager.h"
#include "CTraceScope.h"
#include "LaterDialogs.h"
#include "WizardPages.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CQXRProDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_HELPINFO()
    ON_MESSAGE(WM_USER + 121, &CQXRProDlg::OnLinkCommand)
END_MESSAGE_MAP()

namespace {

// Height of the picture strip above the side bar. CreateControlWnd, OnSize and OnPaint share it
// and must agree, or the bar covers the picture or leaves a gap.
const int kCornerHeight = 48;
const UINT kSideBarId = 100;
const UINT kPagesId = 0xFFFF;

// The host's order; constructors come with the parts that build the pages.
CQXRProDlg::PageRow g_pageTable[CQXRProDlg::kPageCount] = {
    {2001, 4, NewHomePage},       {2002, 2, NewJobPage},        {2174, 2, NewMediaTypePage},
    {2022, 2, NewDataViewPage},   {2031, 2, NewMyFoldersPage},  {2186, 2, NewMyProgramsPage},
    {2033, 2, NewSettingsPage},   {2243, 2, NewLoadedJobPage},  {2039, 4, NewStartBackupPage},
    {2054, 2, NewRestoreBrowsePage}, {2058, 2, NewRestoreDataViewPage}, {2056, 2, NewRestoreFoldersPage},
    {2225, 2, NewRestoreProgramsPage},              {2069, 4, NewStartRestorePage},
};

// The order in which ResetPages looks at the pages; the home page stays.
const UINT kResetOrder[] = {2002, 2243, 2174, 2022, 2031, 2033, 2039, 2054, 2058, 2056, 2186, 2069, 2225};

// NULL means either an unknown id or a row without a factory; ResetPages skips the page in both
// cases.
CQXRProDlg::PageFactory FactoryOf(UINT templateId)
{
    for (const CQXRProDlg::PageRow& row : g_pageTable) {
        if (row.templateId == templateId)
            return row.create;
    }
    return NULL;
}

void LogError(const char* text)
{
    // The program may run without a log, so a missing logger drops the text.
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, text);
}

BOOL IsKeyDownByState(int virtualKey)
{
    // The high bit says that the key is down. The low bit is the toggle state of keys such as Caps
    // Lock and must not count.
    return (::GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

// Held in a variable so that another function can stand in for the real keyboard.
std::function<BOOL(int)> CQXRProDlg::s_fnIsKeyDown = IsKeyDownByState;

const CQXRProDlg::PageRow* CQXRProDlg::GetPageTable()
{
    return g_pageTable;
}

// Swaps the factory of one row and returns the former one, so that the caller can put it back. It
// affects pages built afterwards, not those already in the host. NULL is returned for an unknown
// id, but also for a row that had no factory.
CQXRProDlg::PageFactory CQXRProDlg::SetPageFactory(UINT templateId, PageFactory create)
{
    for (PageRow& row : g_pageTable) {
        if (row.templateId == templateId) {
            PageFactory previous = row.create;
            row.create = create;
            return previous;
        }
    }
    return NULL;
}

CQXRProDlg::CQXRProDlg(const CString& restorePath, CWnd* pParent)
    : CDialog(IDD_QXRPRO_DIALOG, pParent),
      m_hIcon(NULL),
      m_nMinTrackWidth(720),
      m_nMinTrackHeight(540),
      m_nSideBarWidth(170),
      m_hFooterBitmap(NULL),
      m_strRestorePath(restorePath),
      m_nInserted(0)
{
    HINSTANCE hResources = AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_MAINFRAME), (LPCSTR)RT_GROUP_ICON);
    m_hIcon = ::LoadIconA(hResources, MAKEINTRESOURCEA(IDR_MAINFRAME));
}

CQXRProDlg::~CQXRProDlg() {}

// The base class is not called, so Enter does not close the main window. Closing goes through
// OnClose, which calls EndDialog itself.
void CQXRProDlg::OnOK()
{
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProDlg::OnOK");
}

// Likewise for Escape: calling the base here would end the dialog without the questions that
// OnClose asks.
void CQXRProDlg::OnCancel()
{
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProDlg::OnCancel");
}

BOOL CQXRProDlg::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProDlg::OnInitDialog");
    CDialog::OnInitDialog();

    CString about;
    about.LoadString(IDS_ABOUT_MENU);
    // FALSE asks for this window's own copy of the system menu, which may be changed.
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != NULL && !about.IsEmpty()) {
        pSysMenu->AppendMenu(MF_SEPARATOR);
        pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    GetInstanceSection().SetMainWnd(m_hWnd);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The full-screen client area excludes the caption and the taskbar, so an 800 x 600 screen
    // fails this test and the window keeps the size of its template.
    if (::GetSystemMetrics(SM_CXFULLSCREEN) >= 800 && ::GetSystemMetrics(SM_CYFULLSCREEN) >= 600)
        SetWindowPos(NULL, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();

    BCMenu::SetMenuDrawMode(BCMenu::DrawModeXP);
    BCMenu::SetSelectDisableMode(1);
    if (m_Menu.LoadMenu(IDR_MAIN_MENU)) {
        // The dialogs other parts bring stay greyed until they are there.
        static const struct { UINT id; LaterDialog dialog; } kLater[] = {
            {ID_CMD_TEST, LaterDialog::Test},           {ID_CMD_CATALOGUE, LaterDialog::Catalogue},
            {ID_CMD_SCHEDULE, LaterDialog::Scheduler},  {ID_CMD_PREFERENCES, LaterDialog::Preferences},
            {ID_CMD_WELCOME, LaterDialog::Welcome},     {ID_CMD_EXTRACT_EXE, LaterDialog::ExtractFromExe},
            {ID_CMD_MANAGE_JOBS, LaterDialog::ManageJobs}, {ID_CMD_UNINSTALL, LaterDialog::Uninstall},
            {ID_CMD_ERASE_DISC, LaterDialog::EraseDisc},
        };
        for (const auto& item : kLater) {
            if (!IsLaterDialogAvailable(item.dialog))
                m_Menu.EnableMenuItem(item.id, MF_BYCOMMAND | MF_GRAYED);
        }
        SetMenu(&m_Menu);
    }

    // The side bar comes before the pages because CreateKPages may already call UpdateSideBar,
    // which does nothing without the bar's window.
    if (!CreateControlWnd()) {
        LogError("Failed to create control window");
        AfxMessageBox("Failed to create control window", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    if (!CreateKPages()) {
        AfxMessageBox("Failed to create KPages Properites Page", MB_OK | MB_ICONERROR);
        return FALSE;
    }

    WINDOWPLACEMENT placement = {sizeof(placement)};
    if (theGlobals.m_Registry.LoadWindowPlacement(&placement)) {
        placement.length = sizeof(placement);
        // A window saved while minimized must not come back as an icon: SW_SHOWMINIMIZED becomes
        // SW_SHOWNORMAL, and only the maximized state is kept. Both children exist by now, so
        // OnSize can fit them to the restored size.
        placement.showCmd = placement.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        SetWindowPlacement(&placement);
    }
    // Paints at once, as the start-up work below runs before the message loop gets to a paint
    // message.
    RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);

    theBackupManager.m_bUnattendedRun = FALSE;
    theBackupManager.m_KRSEngine.Reset();
    theBackupManager.InitializeOnStartup();

    // The path is tested again because it may have vanished since the road was chosen; then the
    // start goes on like a plain one. On the restore road the start-up messages are left out.
    if (!m_strRestorePath.IsEmpty() && ::GetFileAttributesA(m_strRestorePath) != INVALID_FILE_ATTRIBUTES) {
        // The whole path, however long: the shared buffer may hold it cut short.
        CKPage_DataRestoreBrowse::SetCommandLinePath(m_strRestorePath);
        RunCommand(ID_CMD_RESTORE);
    }
    else
        ShowStartupMessages();
    return TRUE;
}

void CQXRProDlg::ShowStartupMessages()
{
    if (theGlobals.m_Registry.ShowWelcomeScreen)
        RunLaterDialog(LaterDialog::Welcome);
    // The notice is for a driver that is installed but not running; a machine without it gets no
    // message.
    if (theGlobals.m_Registry.ShowOFMDlg && theOFMManager.IsInstalled() && !theOFMManager.IsDriverRunning()) {
        CDlg_DontShowAgain dialog(this);
        dialog.m_strMessage.LoadString(IDS_OFM_NOT_RUNNING);
        // Only OK stores the tick box. After Cancel the setting stays as it was and the notice
        // comes again at the next start.
        if (dialog.DoModal() == IDOK)
            theGlobals.m_Registry.ShowOFMDlg = dialog.m_bDontShow ? 0 : 1;
    }
}

BOOL CQXRProDlg::CreateControlWnd()
{
    CRect client;
    GetClientRect(&client);
    // With a client area of 800 x 560 the bar covers x 0 to 170 and y 48 to 560, leaving the
    // corner above it to OnPaint.
    CRect rc(client.left, client.top + kCornerHeight, client.left + m_nSideBarWidth, client.bottom);
    LPCSTR className = AfxRegisterWndClass(0, ::LoadCursorA(NULL, MAKEINTRESOURCEA(32512)));
    if (!m_SideBar.Create(className, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this, kSideBarId))
        return FALSE;
    m_SideBar.SetStyle(CCollapsiblePanelWnd::StyleNoScrollBar);
    return TRUE;
}

BOOL CQXRProDlg::CreateKPages()
{
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProDlg::CreateKPages");
    CRect client;
    GetClientRect(&client);
    // The page host takes the full height: x 170 to 800 and y 0 to 560 in the same example.
    CRect rc(client.left + m_nSideBarWidth, client.top, client.right, client.bottom);
    HINSTANCE hResources = AfxGetResourceHandle();
    HBITMAP hPrevious = ::LoadBitmapA(hResources, MAKEINTRESOURCEA(IDB_PAGES_PREVIOUS));
    if (hPrevious != NULL) {
        m_Pages.SetPreviousImage(hPrevious);
        ::DeleteObject(hPrevious);
        // The next image is tried only after the previous one has loaded, so the two buttons never
        // get a next image alone.
        HBITMAP hNext = ::LoadBitmapA(hResources, MAKEINTRESOURCEA(IDB_PAGES_NEXT));
        if (hNext != NULL) {
            m_Pages.SetNextImage(hNext);
            ::DeleteObject(hNext);
        }
    }
    CString next, previous;
    next.LoadString(IDS_KPAGES_NEXT);
    previous.LoadString(IDS_KPAGES_PREVIOUS);
    m_Pages.SetTextNext(next);
    m_Pages.SetTextPrevious(previous);
    m_Pages.SetBtnColors(theColors[50], theColors[51]);
    if (!m_Pages.Create(this, rc, 6, kPagesId)) {
        LogError("Failed To Create KProperities");
        return FALSE;
    }
    // The host owns the footer from here on and deletes it with its window.
    m_hFooterBitmap = ::LoadBitmapA(hResources, MAKEINTRESOURCEA(IDB_PAGES_FOOTER));
    m_Pages.SetFooterImage(m_hFooterBitmap, TRUE);
    // The bar in the light face of its buttons (slot 49 is the red of error texts).
    m_Pages.SetControlColorBg(theColors[51]);
    m_Pages.SetControlVisible(FALSE);
    m_nInserted = 0;
    // A row without a factory, or whose factory returns NULL, is left out. The ids that went in
    // are noted in table order, and IsInserted answers from that list.
    for (const PageRow& row : g_pageTable) {
        CKPageDlg* pPage = row.create != NULL ? row.create() : NULL;
        if (pPage == NULL)
            continue;
        m_Pages.InsertPage(row.templateId, pPage, row.flags, FALSE);
        m_insertedPages[m_nInserted++] = row.templateId;
    }
    // With no page inserted there is nothing to select.
    if (m_nInserted > 0)
        m_Pages.SetPage(0);
    m_Pages.ReCalcLayout();
    // The home page switches the side bar itself; without it the home view
    // is shown here.
    if (!IsInserted(kHomePage))
        UpdateSideBar(0, FALSE);
    return TRUE;
}

// The list is filled once by CreateKPages. ResetPages replaces pages under the same id, so it
// needs no update there.
BOOL CQXRProDlg::IsInserted(UINT pageId) const
{
    for (int i = 0; i < m_nInserted; i++) {
        if (m_insertedPages[i] == pageId)
            return TRUE;
    }
    return FALSE;
}

void CQXRProDlg::GoToPage(UINT pageId)
{
    if (m_Pages.GetSafeHwnd() == NULL)
        return;
    // A page that is not there, after ResetPages took the current one: the
    // page area must not stay empty.
    if (!IsInserted(pageId)) {
        // Home is substituted only when no live page is showing. If the current page still has its
        // window, the unknown id goes to the host unchanged.
        const UINT current = m_Pages.GetCurrentPageDlg();
        if (current == 0 || m_Pages.GetPageDlgHandle(current) == NULL)
            pageId = kHomePage;
    }
    // Sent, not posted: the host has handled the request when GoToPage returns.
    m_Pages.SendMessage(WM_KPAGES_GOTOPAGE, 0, (LPARAM)pageId);
}

// The result is 0 in either case and tells the caller nothing about whether the bar was there.
int CQXRProDlg::UpdateSideBar(int view, BOOL force)
{
    if (m_SideBar.GetSafeHwnd() == NULL)
        return 0;
    m_SideBar.UpdateViews(view, force);
    return 0;
}

int CQXRProDlg::UpdateSideBarPage(int group, UINT pageId)
{
    if (m_SideBar.GetSafeHwnd() == NULL)
        return 0;
    m_SideBar.UpdatePageState(group, pageId);
    return 0;
}

CKPropertiesPages* CQXRProDlg::GetWizardPages()
{
    return m_Pages.GetSafeHwnd() != NULL ? &m_Pages : NULL;
}

UINT CQXRProDlg::GetCurrentPageId()
{
    return m_Pages.GetSafeHwnd() != NULL ? m_Pages.GetCurrentPageDlg() : 0;
}

// Replaces used pages with new objects from their factories, so that they open without the former
// run's input. keepId spares one page; 0 matches no page id, so it spares none.
void CQXRProDlg::ResetPages(UINT keepId)
{
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProDlg::ResetPages");
    if (m_Pages.GetSafeHwnd() == NULL)
        return;
    for (UINT id : kResetOrder) {
        PageFactory create = FactoryOf(id);
        // A page that was never created has no window and nothing to forget, so it stays as it is.
        if (id == keepId || create == NULL || !IsInserted(id) || !m_Pages.IsCreated(id))
            continue;
        m_Pages.DestroyPage(id, create());
    }
}

void CQXRProDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of a system command itself, so they are masked off before
    // comparing. IDM_ABOUTBOX must therefore have those bits clear.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX)
        ShowAboutBox();
    else
        CDialog::OnSysCommand(nID, lParam);
}

void CQXRProDlg::ShowAboutBox()
{
    CDlg_About about;
    about.DoModal();
}

HCURSOR CQXRProDlg::OnQueryDragIcon()
{
    return (HCURSOR)m_hIcon;
}

BOOL CQXRProDlg::OnHelpInfo(HELPINFO*)
{
    // TRUE reports the help key as handled, so no default help processing follows.
    return TRUE;
}

void CQXRProDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, (WPARAM)dc.m_hDC, 0);
        CRect rc;
        GetClientRect(&rc);
        // Centres the icon, with the 1 rounding an odd remainder up: a 41-pixel area and a
        // 32-pixel icon give (41 - 32 + 1) / 2 = 5.
        const int x = (rc.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rc.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
        return;
    }
    {
        // The inner block ends this paint DC before the base class handler runs, so the two
        // BeginPaint calls do not nest.
        CPaintDC dc(this);
        // In high contrast the corner is drawn as a framed box with the name in system colours,
        // instead of a picture whose colours would ignore the user's scheme.
        if (theColors.IsHighContrast()) {
            CRect corner(0, 0, m_nSideBarWidth, kCornerHeight);
            CPen pen(PS_SOLID, 2, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            CPen* pOldPen = dc.SelectObject(&pen);
            CBrush brush(::GetSysColor(COLOR_BTNFACE));
            CBrush* pOldBrush = dc.SelectObject(&brush);
            dc.Rectangle(&corner);
            // The old brush and pen go back first, because a GDI object still selected into a DC
            // cannot be deleted when its local variable ends.
            dc.SelectObject(pOldBrush);
            dc.SelectObject(pOldPen);
            CString name;
            name.LoadString(IDS_CORNER_NAME);
            CRect text(0, 10, m_nSideBarWidth, kCornerHeight);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
            dc.DrawText(name, -1, &text, DT_CENTER | DT_SINGLELINE);
        } else {
            // View 0 is the home view and has its own corner; the other views share the wizard
            // picture.
            theGlobals.DrawBitmap(m_SideBar.GetView() == 0 ? IDB_CORNER_HOME : IDB_CORNER_WIZARD, &dc, 0, 0);
        }
    }
    CDialog::OnPaint();
}

void CQXRProDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Size messages also arrive while the dialog is being created, before the children exist,
    // hence both handle checks. For 800 x 560 the pages get 630 x 560 and the side bar 170 x 512;
    // their positions do not change.
    if (m_Pages.GetSafeHwnd() != NULL)
        m_Pages.SetWindowPos(NULL, 0, 0, cx - m_nSideBarWidth, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_SideBar.GetSafeHwnd() != NULL)
        m_SideBar.SetWindowPos(NULL, 0, 0, m_nSideBarWidth, cy - kCornerHeight,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQXRProDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // These limits are set in the constructor, since Windows may ask for them while the window is
    // still being created.
    lpMMI->ptMinTrackSize.x = m_nMinTrackWidth;
    lpMMI->ptMinTrackSize.y = m_nMinTrackHeight;
}

void CQXRProDlg::OnSysColorChange()
{
    CDialog::OnSysColorChange();
    // The colours are loaded before the notice goes out, so that its receivers read the new
    // values.
    theColors.LoadColors();
    CColorScheme::NotifyColorsChanged(m_hWnd);
}

void CQXRProDlg::OnClose()
{
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProDlg::OnClose");
    // A non-zero m_dwPasswordExit ends the dialog at once, without any question and without the
    // stopping steps below.
    if (theBackupManager.m_dwPasswordExit) {
        EndDialog(IDOK);
        return;
    }
    if (theBackupManager.m_Notifier.m_evRunning.IsSet()) {
        // Any answer but Yes leaves the task running and the window open.
        if (AfxMessageBox(IDS_TASK_IN_PROGRESS, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        CWaitCursor wait;
        theBackupManager.m_Notifier.Finish(1, 1);
        theBackupManager.Abort();
    }
    theBackupManager.m_DataShellFolders.StopSizeThread();
    // A non-zero ShowExitConfirmDlg closes without asking; the question comes only when it is 0
    // and no shutdown is due after the run.
    if (theGlobals.m_Registry.ShowExitConfirmDlg != 0 ||
        theBackupManager.m_ProjectDataManager.m_bShutdownAfterRun) {
        EndDialog(IDOK);
        return;
    }
    int answer;
    if (IsLaterDialogAvailable(LaterDialog::ExitConfirm))
        answer = RunLaterDialog(LaterDialog::ExitConfirm);
    else
        answer = AfxMessageBox(IDS_MAIN_EXIT_CONFIRM, MB_OKCANCEL | MB_ICONQUESTION);
    // The dialog and the message box both report consent as IDOK; any other answer keeps the
    // window open.
    if (answer == IDOK)
        EndDialog(IDOK);
}

void CQXRProDlg::OnDestroy()
{
    CTraceScope scope(theGlobals.m_pLogger, "CQXRProDlg::OnDestroy");
    CDialog::OnDestroy();
    theBackupManager.ClearAll();
    // Child windows are destroyed after their parent's WM_DESTROY, so the page host still has its
    // window here and can swap its pages. 0 resets every created page that kResetOrder names and
    // that has a factory.
    ResetPages(0);
    WINDOWPLACEMENT placement = {sizeof(placement)};
    if (GetWindowPlacement(&placement))
        theGlobals.m_Registry.SaveWindowPlacement(&placement);
    // The page host owns the footer and deletes it with its own window.
    m_hFooterBitmap = NULL;
    // Withdraws the handle published in OnInitDialog, so that other instances do not find a window
    // that is gone.
    GetInstanceSection().SetMainWnd(NULL);
}
