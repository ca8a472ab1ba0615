/*
 * Implements the panels of the side bar: tools, online services, backup steps, job summary and
 * restore. Their buttons do little themselves: they send menu commands to the main window, ask the
 * wizard host for another page, or open a dialog or web page. The job data in theBackupManager is
 * the shared state: the steps save it and choose pages by it, and the summary shows it. The
 * summary keeps its own copies of the texts, which an update message refreshes and painting only
 * reads.
 */
#include "SideBarPanels.h"

#include <afxdlgs.h>

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CKPropertiesPages.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CQXRProApp.h"
#include "CWizardHost.h"
#include "CTraceScope.h"
#include "LaterDialogs.h"
#include "resource.h"

const char kMakerWebSite[] = "http://www.brannock.example";
const char kMakerSupportPage[] = "http://www.brannock.example/support";

namespace {

const UINT kHomePage = 2001;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Sent with a zero high word and no control handle, which is the form CQXRProDlg::OnCommand
// accepts as a menu command. The call returns after the command has run, including any dialog it
// opens.
void SendToMainDlg(UINT command)
{
    CWnd* pMain = GetMainDlg();
    if (pMain != NULL && pMain->GetSafeHwnd() != NULL)
        pMain->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void GoTo(UINT pageId)
{
    if (CWizardHost* pHost = GetWizardHost())
        pHost->GoToPage(pageId);
}

// The checked button of a page's radio group as an index; -1 when none is
// (the text functions then give the job's own value).
int RadioIndex(HWND hPage, int first, int last)
{
    // The ids of the group must be consecutive and in the order of the values: if the third button
    // is checked, the result is 2. A NULL page skips the loop and gives -1.
    for (int id = first; hPage != NULL && id <= last; ++id) {
        if (::IsDlgButtonChecked(hPage, id) == BST_CHECKED)
            return id - first;
    }
    return -1;
}

UINT DefaultTrackMenu(HMENU hMenu, int x, int y, CWnd* pOwner)
{
    // TPM_RETURNCMD makes the call return the chosen id instead of posting a WM_COMMAND; it is 0
    // when the menu is dismissed.
    return static_cast<UINT>(
        ::TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, pOwner->GetSafeHwnd(), NULL));
}

}  // namespace

// Zero from SaveSelections means success. The error message is shown here, so a caller only has to
// stop on FALSE.
BOOL SaveCurrentJob()
{
    if (theBackupManager.SaveSelections() != 0) {
        AfxMessageBox(IDS_JOB_NOT_SAVED, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

// ---- Tools ---------------------------------------------------------------

std::function<UINT(HMENU, int, int, CWnd*)> CPanelDlg_Tools::s_fnTrackMenu = DefaultTrackMenu;

BEGIN_MESSAGE_MAP(CPanelDlg_Tools, CPanelDlg)
    ON_BN_CLICKED(IDC_TOOLS_PREFERENCES, &CPanelDlg_Tools::OnPreferences)
    ON_BN_CLICKED(IDC_TOOLS_TEST, &CPanelDlg_Tools::OnTest)
    ON_BN_CLICKED(IDC_TOOLS_UPDATE, &CPanelDlg_Tools::OnUpdate)
    ON_BN_CLICKED(IDC_TOOLS_SAVED_JOBS, &CPanelDlg_Tools::OnSavedJobs)
    ON_BN_CLICKED(IDC_TOOLS_TUTORIAL, &CPanelDlg_Tools::OnTutorial)
    ON_MESSAGE(WM_HELP, &CPanelDlg_Tools::OnHelpMessage)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CPanelDlg_Tools::CPanelDlg_Tools() : CPanelDlg(IDD_PANEL_TOOLS) {}

void CPanelDlg_Tools::DoDataExchange(CDataExchange* pDX)
{
    CPanelDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOOLS_PREFERENCES, m_btnPreferences);
    DDX_Control(pDX, IDC_TOOLS_TEST, m_btnTest);
    DDX_Control(pDX, IDC_TOOLS_UPDATE, m_btnUpdate);
    DDX_Control(pDX, IDC_TOOLS_SAVED_JOBS, m_btnSavedJobs);
    DDX_Control(pDX, IDC_TOOLS_TUTORIAL, m_btnTutorial);
}

BOOL CPanelDlg_Tools::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the button objects to their controls.
    // Styling them has to wait until then.
    CPanelDlg::OnInitDialog();
    theGlobals.StylePanelButton(&m_btnPreferences, 42);
    theGlobals.StylePanelButton(&m_btnTest, 43);
    theGlobals.StylePanelButton(&m_btnUpdate, 56);
    theGlobals.StylePanelButton(&m_btnSavedJobs, 54);
    theGlobals.StylePanelButton(&m_btnTutorial, 57);
    return TRUE;
}

void CPanelDlg_Tools::OnPreferences()
{
    SendToMainDlg(ID_CMD_PREFERENCES);
}

void CPanelDlg_Tools::OnTest()
{
    SendToMainDlg(ID_CMD_TEST);
}

void CPanelDlg_Tools::OnUpdate()
{
    GetOutsideActions().Execute(NULL, "open", theGlobals.GetSharedFolder("KelvaneUpdateA.exe"), NULL,
                                SW_SHOWNORMAL);
}

void CPanelDlg_Tools::OnTutorial()
{
    theGlobals.OpenURL(theGlobals.GetProgramFilePath("Tutorials\\t_QXR_backup.html"), FALSE);
}

// Offers the saved jobs in a popup menu, loads the chosen one and moves to the start page of the
// backup wizard. Dismissing the menu or a failed load leaves the page and the side bar as they
// are.
void CPanelDlg_Tools::OnSavedJobs()
{
    CTraceScope scope(theGlobals.m_pLogger, "CPanelDlg_Tools::OnSavedJobs");
    CRect rc;
    m_btnSavedJobs.GetWindowRect(&rc);
    CStringArray jobs;
    theGlobals.ListFolder(jobs, CProjectDataManager::GetJobFolderPath(CString(), TRUE), CString(), FALSE);
    CMenu menu;
    menu.CreatePopupMenu();
    if (jobs.GetSize() == 0) {
        // A single greyed line stands in for the empty list; it has the id 0 and cannot be chosen.
        menu.AppendMenu(MF_STRING | MF_GRAYED, 0, LoadText(IDS_NO_SAVED_JOBS));
    } else {
        // The menu id carries the index into jobs, and the subtraction below turns it back.
        for (INT_PTR i = 0; i < jobs.GetSize(); i++)
            menu.AppendMenu(MF_STRING, ID_SAVED_JOB_FIRST + i, jobs[i]);
    }
    // GetWindowRect gave screen coordinates, as the menu needs; it opens at the button's top right
    // corner.
    const UINT chosen = s_fnTrackMenu(menu.m_hMenu, rc.right, rc.top, this);
    menu.DestroyMenu();
    // Keeps the index inside the list: with three jobs only ID_SAVED_JOB_FIRST to
    // ID_SAVED_JOB_FIRST + 2 pass.
    if (chosen < ID_SAVED_JOB_FIRST || chosen >= ID_SAVED_JOB_FIRST + static_cast<UINT>(jobs.GetSize()))
        return;
    const CString name = jobs[chosen - ID_SAVED_JOB_FIRST];
    if (theBackupManager.m_ProjectDataManager.LoadPreviousProject(name) != 0) {
        AfxMessageBox(IDS_LOAD_JOB_FAILED, MB_OK);
        return;
    }
    // Set only after a successful load. From now on the job step and Ctrl+1 lead to page 2243
    // instead of 2002.
    theBackupManager.m_ProjectDataManager.m_dwLoadedJob = 1;
    if (CWizardHost* pHost = GetWizardHost()) {
        // When CCollapsibleView changes to view 1 it destroys the window of this very panel, so
        // nothing after this call may use the panel's controls.
        pHost->UpdateSideBar(1, FALSE);
        pHost->GoToPage(2039);
    }
}

// ---- Online Services ------------------------------------------------------

BEGIN_MESSAGE_MAP(CPanelDlg_OnlineServices, CPanelDlg)
END_MESSAGE_MAP()

CPanelDlg_OnlineServices::CPanelDlg_OnlineServices() : CPanelDlg(IDD_PANEL_ONLINE_SERVICES)
{
    // CPanelDlg::OnPaint draws a line across the panel at the top edge of each control listed
    // here.
    m_separators = {IDC_PANEL_SEPARATOR_1};
}

void CPanelDlg_OnlineServices::DoDataExchange(CDataExchange* pDX)
{
    CPanelDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ONLINE_HOME, m_btnHome);
    DDX_Control(pDX, IDC_ONLINE_STORE, m_btnStore);
    DDX_Control(pDX, IDC_ONLINE_COMMUNITY, m_btnCommunity);
    DDX_Control(pDX, IDC_ONLINE_LOGIN, m_btnLogin);
    DDX_Control(pDX, IDC_ONLINE_SUPPORT, m_btnSupport);
}

BOOL CPanelDlg_OnlineServices::OnInitDialog()
{
    CPanelDlg::OnInitDialog();
    theGlobals.StylePanelButton(&m_btnHome, 44);
    theGlobals.StylePanelButton(&m_btnStore, 44);
    theGlobals.StylePanelButton(&m_btnCommunity, 5);
    theGlobals.StylePanelButton(&m_btnLogin, 21);
    theGlobals.StylePanelButton(&m_btnSupport, 13);
    return TRUE;
}

// Looks the clicked button up in a table instead of having a handler for each. The path is
// appended to the site's address, so the empty path of the home button opens the address alone.
// Ids that are not in the table go on to the base class.
BOOL CPanelDlg_OnlineServices::OnCommand(WPARAM wParam, LPARAM lParam)
{
    static const struct { UINT id; const char* path; } kPages[] = {
        {IDC_ONLINE_HOME, ""},
        {IDC_ONLINE_STORE, "/store.html"},
        {IDC_ONLINE_COMMUNITY, "/community.html"},
        {IDC_ONLINE_LOGIN, "/asp/Community/login.asp"},
        {IDC_ONLINE_SUPPORT, "/support"},
    };
    if (HIWORD(wParam) == BN_CLICKED) {
        for (const auto& page : kPages) {
            if (LOWORD(wParam) == page.id) {
                theGlobals.OpenURL(CString(kMakerWebSite) + page.path, FALSE);
                return TRUE;
            }
        }
    }
    return CPanelDlg::OnCommand(wParam, lParam);
}

// ---- Backup Steps --------------------------------------------------------

namespace {

struct StepButton
{
    UINT id;
    // Image for a step that is not the current one; OnInitDialog starts every button with it.
    int image;
    int currentImage;  // -1: never highlighted
    UINT tooltip;
};

// Each id must belong to a CImageButton that DoDataExchange attaches, because OnInitDialog and
// HighlightStep cast the result of GetDlgItem without a check. A new step button needs an entry
// there as well as here.
const StepButton kSteps[] = {
    {IDC_STEP_JOB_INFO, 33, 58, IDS_STEP_JOB_INFO},   {IDC_STEP_MEDIA_TYPE, 34, 59, IDS_STEP_MEDIA_TYPE},
    {IDC_STEP_WHAT, 35, 60, IDS_STEP_WHAT},           {IDC_STEP_SETTINGS, 36, 61, IDS_STEP_SETTINGS},
    {IDC_STEP_START, 38, -1, IDS_STEP_START},         {IDC_STEP_SCHEDULE, 4, -1, IDS_STEP_SCHEDULE},
    {IDC_STEP_SAVE, 46, -1, IDS_STEP_SAVE},           {IDC_PANEL_HOME, 49, -1, IDS_STEP_HOME},
};

}  // namespace

BEGIN_MESSAGE_MAP(CPanelDlg_BackupSteps, CPanelDlg)
    ON_BN_CLICKED(IDC_STEP_JOB_INFO, &CPanelDlg_BackupSteps::OnJobInfo)
    ON_BN_CLICKED(IDC_STEP_MEDIA_TYPE, &CPanelDlg_BackupSteps::OnMediaType)
    ON_BN_CLICKED(IDC_STEP_WHAT, &CPanelDlg_BackupSteps::OnWhat)
    ON_BN_CLICKED(IDC_STEP_SETTINGS, &CPanelDlg_BackupSteps::OnSettings)
    ON_BN_CLICKED(IDC_STEP_START, &CPanelDlg_BackupSteps::OnStart)
    ON_BN_CLICKED(IDC_STEP_SCHEDULE, &CPanelDlg_BackupSteps::OnSchedule)
    ON_BN_CLICKED(IDC_STEP_SAVE, &CPanelDlg_BackupSteps::OnSave)
    ON_BN_CLICKED(IDC_PANEL_HOME, &CPanelDlg_BackupSteps::OnHome)
END_MESSAGE_MAP()

CPanelDlg_BackupSteps::CPanelDlg_BackupSteps() : CPanelDlg(IDD_PANEL_BACKUP_STEPS)
{
    m_separators = {IDC_PANEL_SEPARATOR_2, IDC_PANEL_SEPARATOR_1};
}

void CPanelDlg_BackupSteps::DoDataExchange(CDataExchange* pDX)
{
    CPanelDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STEP_JOB_INFO, m_btnJobInfo);
    DDX_Control(pDX, IDC_STEP_MEDIA_TYPE, m_btnMediaType);
    DDX_Control(pDX, IDC_STEP_WHAT, m_btnWhat);
    DDX_Control(pDX, IDC_STEP_SETTINGS, m_btnSettings);
    DDX_Control(pDX, IDC_STEP_START, m_btnStart);
    DDX_Control(pDX, IDC_STEP_SCHEDULE, m_btnSchedule);
    DDX_Control(pDX, IDC_STEP_SAVE, m_btnSave);
    DDX_Control(pDX, IDC_PANEL_HOME, m_btnHome);
}

BOOL CPanelDlg_BackupSteps::OnInitDialog()
{
    CPanelDlg::OnInitDialog();
    for (const StepButton& step : kSteps) {
        CImageButton* pButton = static_cast<CImageButton*>(GetDlgItem(step.id));
        theGlobals.StylePanelButton(pButton, step.image);
        pButton->SetTooltip(LoadText(step.tooltip));
    }
    return TRUE;
}

// Several pages can belong to one step: 2022, 2031 and 2186 all give the button for what to back
// up. The 0 for other pages matches no button, so nothing is highlighted.
UINT CPanelDlg_BackupSteps::StepButtonOf(UINT pageId)
{
    switch (pageId) {
    case 2002:
    case 2243:
        return IDC_STEP_JOB_INFO;
    case 2174:
        return IDC_STEP_MEDIA_TYPE;
    case 2022:
    case 2031:
    case 2186:
        return IDC_STEP_WHAT;
    case 2033:
        return IDC_STEP_SETTINGS;
    default:
        return 0;
    }
}

void CPanelDlg_BackupSteps::HighlightStep(UINT pageId)
{
    // For page 2174 the media type button gets image 59 and text colour 44, while job info, what
    // and settings go back to images 33, 35 and 36 with colour 29. Page 2039 belongs to no step
    // and resets all four.
    const UINT current = StepButtonOf(pageId);
    for (const StepButton& step : kSteps) {
        // Start, schedule, save and home keep the image and colours they got when the panel was
        // created.
        if (step.currentImage < 0)
            continue;
        CImageButton* pButton = static_cast<CImageButton*>(GetDlgItem(step.id));
        const BOOL isCurrent = step.id == current;
        pButton->SetImageList(isCurrent ? step.currentImage : step.image, theGlobals.m_hImageList);
        // Both colours are set, so that the text does not change under the mouse.
        pButton->m_clrText = pButton->m_clrTextHot = theColors[isCurrent ? 44 : 29];
        pButton->Invalidate();
    }
}

void CPanelDlg_BackupSteps::OnJobInfo()
{
    GoTo(theBackupManager.m_ProjectDataManager.m_dwLoadedJob ? 2243 : 2002);
}

void CPanelDlg_BackupSteps::OnMediaType()
{
    GoTo(2174);
}

void CPanelDlg_BackupSteps::OnWhat()
{
    // Returns to the data page noted in the backup manager if it is 2031 or 2186; any other value,
    // including an unset one, leads to 2022.
    const int page = theBackupManager.m_nCurrentDataPage;
    GoTo(page == 2031 || page == 2186 ? static_cast<UINT>(page) : 2022);
}

void CPanelDlg_BackupSteps::OnSettings()
{
    GoTo(2033);
}

void CPanelDlg_BackupSteps::OnStart()
{
    GoTo(2039);
}

void CPanelDlg_BackupSteps::OnSchedule()
{
    // The scheduler works from the job's name, so an unsaved job must not get that far.
    // SaveCurrentJob has already told the user why nothing opens.
    if (!SaveCurrentJob())
        return;
    RunLaterDialog(LaterDialog::Scheduler, theBackupManager.m_ProjectDataManager.GetJobName());
}

void CPanelDlg_BackupSteps::OnSave()
{
    CTraceScope scope(theGlobals.m_pLogger, "CPanelDlg_BackupSteps::OnSave");
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    // A non-zero result ends the command before anything is saved, and no message is shown here.
    if (job.UpdateWndData_Leave(TRUE) != 0)
        return;
    if (!SaveCurrentJob())
        return;
    // The shortcut refers to the job by name, so it is made only after the save has succeeded.
    if (job.m_bDesktopShortcut)
        theBackupManager.CreateJobShortCut(job.GetJobName(), theGlobals.GetSpecialFolder(0x10 /* the desktop folder */));
    AfxMessageBox(IDS_JOB_SAVED, MB_OK);
}

void CPanelDlg_BackupSteps::OnHome()
{
    // The two job pages lead home without the question.
    GoHome(2002, 2243);
}

// ---- Backup Summary ------------------------------------------------------

CPanelDlg_BackupSummary::CPanelDlg_BackupSummary() : CPanelDlg(IDD_PANEL_BACKUP_SUMMARY) {}

BOOL CPanelDlg_BackupSummary::OnInitDialog()
{
    CPanelDlg::OnInitDialog();
    m_fontNormal.SetFont(8, FW_NORMAL, FALSE, FALSE, "MS Sans Serif");
    m_fontBold.SetFont(8, FW_BOLD, FALSE, FALSE, "MS Sans Serif");
    return TRUE;
}

// Catches the update message before the message map sees it, as its number comes from a call
// rather than a constant. wParam says which item changed and lParam which page window to read it
// from.
BOOL CPanelDlg_BackupSummary::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == CJobSummarySink::UpdateMessage()) {
        *pResult = Update(static_cast<int>(wParam), (HWND)lParam);
        return TRUE;
    }
    return CPanelDlg::OnWndMsg(message, wParam, lParam, pResult);
}

// A size or count of zero is shown as the "none" text rather than as a number.
void CPanelDlg_BackupSummary::SetSizeAndCount()
{
    const ULONGLONG size = theBackupManager.GetSelectedSize();
    m_strTotalSize = size != 0 ? theGlobals.FormatSize(static_cast<__int64>(size)) : LoadText(IDS_SUM_NONE);
    const int count = theBackupManager.GetSelectedCount();
    if (count != 0)
        m_strItemCount.Format("%d", count);
    else
        m_strItemCount = LoadText(IDS_SUM_NONE);
}

// Refreshes the texts for one item and asks for a repaint. Items 0, 1 and 3 read the controls of
// the page in hSource, so the summary can follow entries while they are being made. Item 4 takes
// the size and count from the backup manager, and item 5 reloads everything from the job. Other
// numbers change no item.
int CPanelDlg_BackupSummary::Update(int item, HWND hSource)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    switch (item) {
    case 0: {
        // Starts empty, so that a NULL source clears the name. At most 255 characters are taken,
        // plus the terminating zero.
        char text[256] = "";
        if (hSource != NULL)
            ::GetDlgItemTextA(hSource, 1000, text, sizeof(text));
        m_strJobName = text;
        break;
    }
    case 1:
        m_strMediaType = job.GetMediaTypeText(RadioIndex(hSource, IDC_MEDIA_LOCALLAN, IDC_MEDIA_TAPE));
        break;
    case 3:
        m_strBackupType = job.GetBackupTypeText(RadioIndex(hSource, IDC_SETTINGS_NORMAL, IDC_SETTINGS_MIRROR));
        m_strCompression = LoadText(::IsDlgButtonChecked(hSource, IDC_SETTINGS_COMPRESS) == BST_CHECKED
                                        ? IDS_SUM_COMPRESSION
                                        : IDS_SUM_NO_COMPRESSION);
        m_strSecurity = job.GetSecurityText(RadioIndex(hSource, IDC_SETTINGS_NO_SECURITY, IDC_SETTINGS_AES));
        break;
    case 4:
        SetSizeAndCount();
        break;
    // No page is involved here: the index -1 makes the text functions answer with the job's own
    // values.
    case 5:
        m_strJobName = job.GetJobName();
        m_strMediaType = job.GetMediaTypeText(-1);
        m_strBackupType = job.GetBackupTypeText(-1);
        m_strSecurity = job.GetSecurityText(-1);
        m_strCompression = LoadText(job.GetCompressionType() == 0 ? IDS_SUM_NO_COMPRESSION : IDS_SUM_COMPRESSION);
        SetSizeAndCount();
        break;
    default:
        break;
    }
    // Only these two texts get a substitute when empty; an empty job name or security text is
    // painted as it is.
    if (m_strBackupType.IsEmpty())
        m_strBackupType = LoadText(IDS_SUM_NONE);
    if (m_strMediaType.IsEmpty())
        m_strMediaType = LoadText(IDS_SUM_NONE);
    // The texts are stored even while the panel has no window, and are then painted once it has
    // one. No erase is asked for, because OnPaint fills the background itself.
    if (m_hWnd != NULL)
        Invalidate(FALSE);
    return 0;
}

void CPanelDlg_BackupSummary::PaintContent(CDC* pDC)
{
    // Restoring this state at the end also takes the member fonts out of the DC, along with the
    // text colour and background mode.
    const int saved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(theColors[29]);
    CRect client;
    GetClientRect(&client);
    // Rows are 15 pixels apart and 14 high, starting 10 from the top: row 2 runs from 40 to 54.
    // Each one ends 4 pixels before the right edge.
    auto row = [&](int r, int x) { return CRect(x, 15 * r + 10, client.Width() - 4, 15 * r + 24); };
    auto single = [&](int r, int x, CFontHolder& font, const CString& text) {
        CRect rc = row(r, x);
        pDC->SelectObject(font.GetFont());
        pDC->DrawText(text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    };
    // Draws a bold label and its value in the normal font on one row.
    auto labelled = [&](int r, int x, UINT label, const CString& value) {
        CRect rc = row(r, x);
        const CString text = LoadText(label);
        pDC->SelectObject(m_fontBold.GetFont());
        // Must be measured while the bold font is selected. A label at x = 2 that is 60 pixels
        // wide puts the start of the value at 62.
        CSize size = pDC->GetTextExtent(text);
        pDC->DrawText(text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        rc.left += size.cx;
        pDC->SelectObject(m_fontNormal.GetFont());
        pDC->DrawText(value, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    };
    single(0, 2, m_fontBold, LoadText(IDS_SUM_JOB_NAME));
    single(1, 6, m_fontNormal, m_strJobName);
    labelled(2, 2, IDS_SUM_MEDIA_TYPE, m_strMediaType);
    labelled(3, 2, IDS_LOG_BACKUP_TYPE, m_strBackupType);
    labelled(4, 2, IDS_LOG_COMPRESSION_TYPE, m_strCompression);
    single(5, 2, m_fontBold, LoadText(IDS_LOG_SECURITY_TYPE));
    single(6, 6, m_fontNormal, m_strSecurity);
    single(7, 2, m_fontBold, LoadText(IDS_SUM_SELECTED_DATA));
    labelled(8, 6, IDS_SUM_ESTIMATED_SIZE, m_strTotalSize);
    labelled(9, 6, IDS_SUM_ESTIMATED_ITEMS, m_strItemCount);
    pDC->RestoreDC(saved);
}

// ---- Restore -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPanelDlg_Restore, CPanelDlg)
    ON_BN_CLICKED(IDC_RESTORE_START, &CPanelDlg_Restore::OnStartRestore)
    ON_BN_CLICKED(IDC_RESTORE_OPEN, &CPanelDlg_Restore::OnOpenBackup)
    ON_BN_CLICKED(IDC_PANEL_HOME, &CPanelDlg_Restore::OnHome)
END_MESSAGE_MAP()

CPanelDlg_Restore::CPanelDlg_Restore() : CPanelDlg(IDD_PANEL_RESTORE)
{
    m_separators = {IDC_PANEL_SEPARATOR_2};
}

void CPanelDlg_Restore::DoDataExchange(CDataExchange* pDX)
{
    CPanelDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RESTORE_START, m_btnStart);
    DDX_Control(pDX, IDC_RESTORE_OPEN, m_btnOpen);
    DDX_Control(pDX, IDC_PANEL_HOME, m_btnHome);
}

BOOL CPanelDlg_Restore::OnInitDialog()
{
    CPanelDlg::OnInitDialog();
    theGlobals.StylePanelButton(&m_btnStart, 38);
    theGlobals.StylePanelButton(&m_btnOpen, 51);
    theGlobals.StylePanelButton(&m_btnHome, 49);
    return TRUE;
}

void CPanelDlg_Restore::OnStartRestore()
{
    GoTo(2069);
}

void CPanelDlg_Restore::OnHome()
{
    // The pages where a backup is chosen lead home without the question.
    GoHome(2054, 2257);
}

// Lets the user pick a backup file and hands its path to the choose-backup page, switching to that
// page first if needed. Cancel in the file dialog or in the question leaves the current page
// alone.
void CPanelDlg_Restore::OnOpenBackup()
{
    CWizardHost* pHost = GetWizardHost();
    if (pHost == NULL)
        return;
    const UINT current = pHost->GetCurrentPageId();
    // The host has no page 2257: the open-backup page is the choose-backup page.
    if (current == 2257) {
        pHost->GoToPage(2054);
        return;
    }
    CString filter;
    // The file dialog expects pairs of description and pattern divided by bars, with two bars at
    // the end. The cast is needed because Format takes its arguments untyped; the temporary string
    // lives until the call is over.
    filter.Format("%s (*.qxr)|*.qxr||", (LPCSTR)LoadText(IDS_PRODUCT_NAME));
    CFileDialog dialog(TRUE, ".qxr", NULL, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                       GetMainDlg());
    if (dialog.DoModal() != IDOK)
        return;
    // The question comes only after a file has been chosen, and not at all on page 2054, where no
    // switch is needed.
    if (current != 2054) {
        if (AfxMessageBox(IDS_CONFIRM_OPEN_BACKUP, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        pHost->GoToPage(2054);
    }
    // Runs after the switch, so that the choose-backup page is the current one when it receives
    // the path.
    OpenBackupInChoosePage(dialog.GetPathName());
}
