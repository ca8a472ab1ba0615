/*
 * Paints the home page and turns its five buttons into moves through the program. The backup,
 * restore, catalogue and saved-job handlers get a job or run ready, set the side bar view and then
 * ask the wizard host to open a page by number. Scheduling only runs a dialog. One table drives
 * both the styling of the buttons at start-up and the texts painted under them, so its rows must
 * match the controls of the template. Order matters in the handlers: whatever can fail or be
 * cancelled comes first, so that a refusal leaves the user on this page.
 */
#include "CKPage_Zada.h"

#include <memory>

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "CTraceScope.h"
#include "CWizardHost.h"
#include "LaterDialogs.h"
#include "resource.h"

namespace {

const UINT kJobPage = 2002;
const UINT kLoadedJobPage = 2243;
const UINT kChooseBackupPage = 2054;
const UINT kRestoreDataPage = 2058;
const UINT kTapeRestorePage = 2257;
const UINT kTapeRestoreCommand = 2284;
// The catalogue's answers: a run opened for restore, a run made to tape.
const int kCatalogueRestore = 2000;
const int kCatalogueTape = 5012;

const int kBandHeight = 168;
// The columns 531 to 563 of the band picture are the part repeated to the right of it. These
// numbers describe the bitmap itself and must change together with it.
const int kBandTileLeft = 531;
const int kBandTileWidth = 33;
const int kSummaryAll = 5;

enum SideBarView { kViewHome = 0, kViewBackup = 1, kViewRestore = 2 };

// One button: its control id, the pictures for its two states, its size in pixels and the string
// painted below it.
struct ButtonRow
{
    UINT id;
    UINT normal;
    UINT hot;
    int cx;
    int cy;
    UINT description;
};

// In the order their descriptions are drawn.
const ButtonRow kButtons[] = {
    {IDC_HOME_BACKUP, IDB_HOME_BACKUP, IDB_HOME_BACKUP_HOT, 231, 48, IDS_HOME_BACKUP_TEXT},
    {IDC_HOME_RESTORE, IDB_HOME_RESTORE, IDB_HOME_RESTORE_HOT, 231, 48, IDS_HOME_RESTORE_TEXT},
    {IDC_HOME_CATALOGUE, IDB_HOME_CATALOGUE, IDB_HOME_CATALOGUE_HOT, 230, 48, IDS_HOME_CATALOGUE_TEXT},
    {IDC_HOME_SAVED_JOBS, IDB_HOME_SAVED_JOBS, IDB_HOME_SAVED_JOBS_HOT, 231, 34, IDS_HOME_SAVED_JOBS_TEXT},
    {IDC_HOME_SCHEDULE, IDB_HOME_SCHEDULE, IDB_HOME_SCHEDULE_HOT, 231, 34, IDS_HOME_SCHEDULE_TEXT},
};

CWizardHost& Host()
{
    // The page lives only inside the main window (or a test's stand-in).
    static class NoHost : public CWizardHost
    {
        void GoToPage(UINT) override {}
        int UpdateSideBar(int, BOOL) override { return 0; }
        int UpdateSideBarPage(int, UINT) override { return 0; }
        UINT GetCurrentPageId() override { return 0; }
        void ResetPages(UINT) override {}
        CKPropertiesPages* GetWizardPages() override { return NULL; }
    } none;
    CWizardHost* pHost = GetWizardHost();
    return pHost != NULL ? *pHost : none;
}

UINT DefaultTrackMenu(HMENU hMenu, int x, int y, CWnd* pOwner)
{
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead
    // of posting WM_COMMAND to the owner.
    return static_cast<UINT>(
        ::TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, pOwner->GetSafeHwnd(), NULL));
}

CString LoadText(UINT id)
{
    // A string missing from the resources leaves the text empty, so the caller simply draws
    // nothing.
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

// OnSavedJobs calls this without a test, so a replacement must hold a callable: an empty
// std::function would throw.
std::function<UINT(HMENU, int, int, CWnd*)> CKPage_Zada::s_fnTrackMenu = DefaultTrackMenu;

BEGIN_MESSAGE_MAP(CKPage_Zada, CKPageFrame)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_HOME_BACKUP, &CKPage_Zada::OnBackup)
    ON_BN_CLICKED(IDC_HOME_RESTORE, &CKPage_Zada::OnRestore)
    ON_BN_CLICKED(IDC_HOME_CATALOGUE, &CKPage_Zada::OnCatalogue)
    ON_BN_CLICKED(IDC_HOME_SAVED_JOBS, &CKPage_Zada::OnSavedJobs)
    ON_BN_CLICKED(IDC_HOME_SCHEDULE, &CKPage_Zada::OnSchedule)
END_MESSAGE_MAP()

CKPage_Zada::CKPage_Zada()
    : CKPageFrame(IDD_HOME, KPageCaption::TopLevel, 0, "CKPage_Zada"), m_hBand(NULL)
{
    // Until start-up the holders keep their default face.
    m_fontDescription.SetFont(12, FW_NORMAL, FALSE, FALSE, "Arial");
    m_fontTitle.SetFont(26, FW_NORMAL, FALSE, FALSE, "Arial");
}

CKPage_Zada::~CKPage_Zada()
{
    // The page owns the bitmap: it was loaded without LR_SHARED, so nothing else frees it.
    if (m_hBand != NULL)
        ::DeleteObject(m_hBand);
}

void CKPage_Zada::DoDataExchange(CDataExchange* pDX)
{
    // Attaching the controls gives each button its CImageButton object. The cast in StyleButtons
    // is valid only after this exchange has run.
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HOME_BACKUP, m_btnBackup);
    DDX_Control(pDX, IDC_HOME_RESTORE, m_btnRestore);
    DDX_Control(pDX, IDC_HOME_CATALOGUE, m_btnCatalogue);
    DDX_Control(pDX, IDC_HOME_SCHEDULE, m_btnSchedule);
    DDX_Control(pDX, IDC_HOME_SAVED_JOBS, m_btnSavedJobs);
}

BOOL CKPage_Zada::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKPage_Zada::OnInitDialog");
    // Must come before StyleButtons, which needs the dialog's controls to be attached.
    CKPageFrame::OnInitDialog();
    LoadImages();
    StyleButtons();
    m_fontDescription.SetFont(12, FW_NORMAL, FALSE, FALSE, "Tahoma");
    m_fontTitle.SetFont(26, FW_NORMAL, FALSE, FALSE, "Tahoma");
    return TRUE;
}

void CKPage_Zada::LoadImages()
{
    // DeleteObject fails for a bitmap still selected into a device context. That is only logged,
    // and loading goes on.
    if (m_hBand != NULL && !::DeleteObject(m_hBand) && theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Failed to delete GDI Object,Locked Object");
    // With zero sizes and no LR_DEFAULTSIZE the picture keeps its own size, and
    // LR_CREATEDIBSECTION keeps its own colours instead of converting them to the display's. If
    // loading fails the handle is NULL and DrawBand leaves the band out.
    m_hBand = (HBITMAP)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_HOME_BAND), IMAGE_BITMAP, 0, 0,
                                    LR_CREATEDIBSECTION);
}

void CKPage_Zada::StyleButtons()
{
    // In high contrast the buttons keep their caption, frame and focus mark, and take only the
    // size and the cursor from this method.
    const BOOL highContrast = theColors.IsHighContrast();
    HCURSOR hHand = ::LoadCursorA(NULL, MAKEINTRESOURCEA(32649));  // IDC_HAND
    for (const ButtonRow& row : kButtons) {
        CImageButton* pButton = static_cast<CImageButton*>(GetDlgItem(row.id));
        if (pButton == NULL)
            continue;
        if (!highContrast) {
            // The picture is the whole button: no caption, frame or focus mark.
            pButton->SetWindowText("");
            pButton->m_nBorderStyle = 3;
            pButton->m_bDrawFocus = FALSE;
            pButton->SetImage(row.normal, row.hot);
        }
        // Position and tab order stay as the template has them; only the size is replaced, in
        // pixels rather than dialog units. DrawDescriptions later reads the resulting rectangles,
        // so the texts follow a change of size in the table.
        pButton->SetWindowPos(NULL, 0, 0, row.cx, row.cy, SWP_NOMOVE | SWP_NOZORDER);
        pButton->SetMouseCursor(hHand);
    }
}

void CKPage_Zada::OnPaint()
{
    // Constructing CPaintDC validates the update region; without it Windows would keep sending
    // WM_PAINT. It is declared before the memory DC so that it outlives it.
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    // Saved so that the clipping and other settings made below are undone before the memory DC is
    // destroyed.
    const int saved = mem.SaveDC();
    ClipChildren(&mem);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, GetPageBackground());
    DrawBand(&mem, rc);
    DrawDescriptions(&mem);
    mem.RestoreDC(saved);
}

// Draws one of two headers: in high contrast a plain frame with the name in system colours,
// otherwise the band picture, stretched to the window's width by tiling.
void CKPage_Zada::DrawBand(CDC* pDC, const CRect& rcClient)
{
    if (theColors.IsHighContrast()) {
        CFont* pOldFont = pDC->SelectObject(m_fontTitle.GetFont());
        CPen pen(PS_SOLID, 2, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        CBrush brush(::GetSysColor(COLOR_BTNFACE));
        CPen* pOldPen = pDC->SelectObject(&pen);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        pDC->Rectangle(&rcClient);
        // The old brush and pen go back before the local ones are destroyed, because GDI does not
        // delete an object that is still selected.
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
        // The text gets the lower half of the band, rows 84 to 168.
        CRect rcText(0, 84, rcClient.right, kBandHeight);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        pDC->DrawText(LoadText(IDS_CORNER_NAME), -1, &rcText, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
        pDC->SelectObject(pOldFont);
        return;
    }
    if (m_hBand == NULL)
        return;
    theGlobals.DrawBitmap(m_hBand, pDC, 0, 0);
    // Tiling starts where the picture's last strip ends, at 531 + 33 = 564. In a client area 1000
    // pixels wide, 436 pixels are left to fill.
    const int left = kBandTileLeft + kBandTileWidth;
    theGlobals.TileBitmapHorizontal(m_hBand, pDC, left, 0, rcClient.right - left, kBandTileLeft, 0, kBandTileWidth,
                                    kBandHeight);
}

// Places each text by its button's present rectangle instead of fixed coordinates, so a button
// that is moved takes its text along.
void CKPage_Zada::DrawDescriptions(CDC* pDC)
{
    CFont* pOldFont = pDC->SelectObject(m_fontDescription.GetFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(theColors[48]);
    for (const ButtonRow& row : kButtons) {
        CWnd* pButton = GetDlgItem(row.id);
        if (pButton == NULL)
            continue;
        CRect rc;
        pButton->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // Each text is indented 8 pixels and has 24 pixels of height below its button. For a
        // button spanning x = 20 to 251 it runs from 28 to 251, and wrapped lines beyond the 24
        // pixels are clipped.
        CRect rcText(rc.left + 8, rc.bottom, rc.right, rc.bottom + 24);
        pDC->DrawText(LoadText(row.description), -1, &rcText, DT_WORDBREAK);
    }
    pDC->SelectObject(pOldFont);
}

void CKPage_Zada::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKPage_Zada::OnSetActive");
    CWizardHost& host = Host();
    host.UpdateSideBar(kViewHome, FALSE);
    // The engine is initialised before the host resets its pages, so the pages are not reset over
    // the previous job's state.
    theBackupManager.Initialize();
    host.ResetPages(0);
}

void CKPage_Zada::OnBackup()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKPage_Zada::OnBackup");
    // A job that cannot be made has been reported by the engine.
    if (theBackupManager.InitializeBackup(FALSE, CString()) != 0)
        return;
    CWizardHost& host = Host();
    // Reached only with a job in place; after a failure neither the side bar nor the page has
    // moved.
    host.UpdateSideBar(kViewBackup, FALSE);
    host.GoToPage(kJobPage);
    theBackupManager.m_ProjectDataManager.UpdateSummary(kSummaryAll, NULL);
}

// Repeats the engine initialisation and page reset of OnSetActive, in the same order, before
// leaving for the restore wizard.
void CKPage_Zada::OnRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKPage_Zada::OnRestore");
    theBackupManager.Initialize();
    CWizardHost& host = Host();
    host.ResetPages(0);
    host.UpdateSideBar(kViewRestore, FALSE);
    host.GoToPage(kChooseBackupPage);
}

// Acts on the catalogue dialog's answer; other results leave the page as it is. Unlike OnRestore,
// it does not initialise the engine here, because the answer stands for a run the dialog has
// already opened.
void CKPage_Zada::OnCatalogue()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKPage_Zada::OnCatalogue");
    const int result = RunLaterDialog(LaterDialog::Catalogue);
    if (result != kCatalogueRestore && result != kCatalogueTape)
        return;
    CWizardHost& host = Host();
    host.ResetPages(0);
    host.UpdateSideBar(kViewRestore, FALSE);
    if (result == kCatalogueRestore) {
        host.GoToPage(kRestoreDataPage);
        return;
    }
    // No page of the host restores from tape: the request changes nothing
    // beyond the reset.
    host.GoToPage(kTapeRestorePage);
    CKPropertiesPages* pPages = host.GetWizardPages();
    // Both the page collection and the page's window may be absent; the command is then not sent.
    // SendMessage returns only after the page has handled it.
    HWND hTape = pPages != NULL ? pPages->GetPageDlgHandle(kTapeRestorePage) : NULL;
    if (hTape != NULL)
        ::SendMessageA(hTape, WM_COMMAND, kTapeRestoreCommand, 0);
}

void CKPage_Zada::OnSchedule()
{
    RunLaterDialog(LaterDialog::Scheduler);
}

// Offers the saved jobs in a popup menu at the cursor and opens the chosen one for editing. A menu
// id is the job's index plus ID_SAVED_JOB_FIRST, so the array must not change between filling the
// menu and reading the choice.
void CKPage_Zada::OnSavedJobs()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKPage_Zada::OnSavedJobs");
    CStringArray jobs;
    theGlobals.ListFolder(jobs, CProjectDataManager::GetJobFolderPath(CString(), TRUE), CString(), FALSE);
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    if (jobs.GetSize() == 0) {
        // A single greyed line tells the user the list is empty; being disabled, it cannot be
        // chosen.
        menu.AppendMenu(MF_STRING | MF_GRAYED, 0, LoadText(IDS_NO_JOBS_TO_EDIT));
    } else {
        for (INT_PTR i = 0; i < jobs.GetSize(); i++)
            menu.AppendMenu(MF_STRING, ID_SAVED_JOB_FIRST + static_cast<UINT>(i), jobs[i]);
    }
    CPoint pt;
    ::GetCursorPos(&pt);
    const UINT chosen = s_fnTrackMenu(menu.m_hMenu, pt.x, pt.y, this);
    menu.DestroyMenu();
    // The range check also catches 0 from a dismissed menu. With three jobs the offsets 0 to 2
    // pass; with none, nothing does.
    if (chosen < ID_SAVED_JOB_FIRST || chosen >= ID_SAVED_JOB_FIRST + static_cast<UINT>(jobs.GetSize()))
        return;
    const CString name = jobs[chosen - ID_SAVED_JOB_FIRST];

    // The job is read into a scratch record first: loading resets the live
    // job, and a damaged file must leave everything as it was.
    CProjectDataManager& manager = theBackupManager.m_ProjectDataManager;
    std::unique_ptr<CProjectData> scratch(new CProjectData);
    // The two calls report success in opposite ways: LoadJobByName with non-zero,
    // LoadPreviousProject with 0. The short circuit keeps the live job untouched unless the trial
    // read succeeded.
    if (!manager.LoadJobByName(scratch.get(), name) || manager.LoadPreviousProject(name) != 0) {
        AfxMessageBox(IDS_LOAD_JOB_FAILED, MB_OK);
        return;
    }
    // Set only after the load, since loading resets the live job.
    manager.m_dwLoadedJob = 1;
    CWizardHost& host = Host();
    host.UpdateSideBar(kViewBackup, FALSE);
    host.GoToPage(kLoadedJobPage);
    manager.UpdateSummary(kSummaryAll, m_hWnd);
}
