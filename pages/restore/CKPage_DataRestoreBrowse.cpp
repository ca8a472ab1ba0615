/*
 * Takes an archive path from the file dialog, the command line, the stub settings or the side bar
 * handler and brings it to OpenBackupFile, which resets the engine, clears the page, opens the
 * archive and enables Next once its information has been read. Activation empties the page and
 * initializes the engine before it tries an automatic source. The command line and stub paths are
 * file-level variables behind static methods, so they can be set before a page object exists.
 * Leaving for the home page closes the backup; leaving for another page keeps it open.
 */
#include "CKPage_DataRestoreBrowse.h"

#include <afxdlgs.h>

#include "CArchiveInfoReader.h"
#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CDlg_PleaseWait.h"
#include "CGlobals.h"
#include "CKPropertiesPages.h"
#include "CMemoryDC.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "CWizardHost.h"
#include "LaterDialogs.h"
#include "resource.h"

namespace {

const UINT kHomePage = 2001;
const UINT kDataViewPage = 2058;
const int kRestoreGroup = 2;  // side-bar group of the restore wizard
const int kPanelTitleOffset = 12;
const int kImageBrowse = 19;
const int kImageHelp = 13;
const char kHelpTopic[] = "help/Restore/abtrestore.htm";

// Engine results of opening an archive that the engine has already told the user about.
const int kWrongPassword = 12;
const int kNotThisVersion = 54;

CString g_commandLinePath;
CString g_stubIndexPath;
CString g_stubDataFolder;

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

// The first page that asks for an archive path gets it.
void OpenInPage(HWND hPage, const CString& path)
{
    // FromHandlePermanent finds only windows that already have a C++ object and makes no temporary
    // one. An unknown handle gives NULL, and the cast turns a page of another class into NULL too,
    // so both are ignored.
    CKPage_DataRestoreBrowse* pPage = dynamic_cast<CKPage_DataRestoreBrowse*>(CWnd::FromHandlePermanent(hPage));
    if (pPage != NULL)
        pPage->OpenBackupFile(path);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_DataRestoreBrowse, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_RB_BROWSE, &CKPage_DataRestoreBrowse::OnBrowse)
    ON_BN_CLICKED(IDC_RB_HELP, &CKPage_DataRestoreBrowse::OnHelp)
END_MESSAGE_MAP()

CKPage_DataRestoreBrowse::CKPage_DataRestoreBrowse()
    : CKPageFrame(IDD_RESTORE_BROWSE, KPageCaption::TopLevel, IDS_RB_TITLE, "CKPage_DataRestoreBrowse")
{
    // The side bar's restore panel opens archives on this page.
    SetOpenBackupHandler(OpenInPage);
}

CKPage_DataRestoreBrowse::~CKPage_DataRestoreBrowse()
{
}

void CKPage_DataRestoreBrowse::SetCommandLinePath(const CString& path)
{
    g_commandLinePath = path;
}

CString CKPage_DataRestoreBrowse::GetCommandLinePath()
{
    return g_commandLinePath;
}

void CKPage_DataRestoreBrowse::SetStubPaths(const CString& indexPath, const CString& dataFolder)
{
    g_stubIndexPath = indexPath;
    g_stubDataFolder = dataFolder;
}

void CKPage_DataRestoreBrowse::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RB_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_RB_BROWSE, m_btnBrowse);
    DDX_Text(pDX, IDC_RB_ARCHIVE_PATH, m_strArchivePath);
}

BOOL CKPage_DataRestoreBrowse::OnInitDialog()
{
    // The buttons are attached to their members through DoDataExchange while the base class
    // initializes, so styling and anchoring them has to come after this call.
    CKPageFrame::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnBrowse, kImageBrowse);
    theGlobals.StyleToolButton(&m_btnHelp, kImageHelp, (COLORREF)-1, GetPageBackground());

    m_SelectPanel.LoadTitle(IDS_RB_TITLE);
    m_JobPanel.LoadTitle(IDS_RB_JOB_TITLE);
    ApplyPanelColors();
    PlacePanels();

    for (UINT id : {IDC_RB_ARCHIVE_PATH, IDC_RB_JOB_NAME, IDC_RB_JOB_DATE, IDC_RB_JOB_TIME, IDC_RB_JOB_DESCRIPTION,
                    IDC_RB_SELECT_FRAME, IDC_RB_JOB_FRAME}) {
        if (CWnd* pControl = GetDlgItem(id))
            AddAnchor(pControl->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    }
    // With a single corner given, the buttons keep their size and move with the right edge, while
    // the controls anchored left and right above grow in width.
    AddAnchor(m_btnBrowse.m_hWnd, ANCHOR_TOP_RIGHT);
    AddAnchor(m_btnHelp.m_hWnd, ANCHOR_TOP_RIGHT);
    // The stub has no help.
    if (IsRestoreStubWizard())
        m_btnHelp.ShowWindow(SW_HIDE);
    return TRUE;
}

void CKPage_DataRestoreBrowse::ApplyPanelColors()
{
    for (CGradientBandPanel* pPanel : {&m_SelectPanel, &m_JobPanel}) {
        pPanel->SetColors(Slot(7), Slot(10), Slot(6), Slot(2));
        pPanel->SetGradientColors(Slot(11), Slot(12));
    }
}

void CKPage_DataRestoreBrowse::PlacePanels()
{
    // The panels are drawn by OnPaint and are not windows. Their rectangles are copied from the
    // frame controls, so they must be taken again whenever those controls move.
    m_SelectPanel.SetRectFromDlgItem(IDC_RB_SELECT_FRAME, this, FALSE, FALSE, kPanelTitleOffset);
    m_JobPanel.SetRectFromDlgItem(IDC_RB_JOB_FRAME, this, FALSE, FALSE, kPanelTitleOffset);
}

void CKPage_DataRestoreBrowse::OnPaint()
{
    CPaintDC dc(this);
    // mem is declared after dc and is therefore destroyed first, while the paint DC it was built
    // on is still valid.
    CMemoryDC mem(&dc);
    ClipChildren(&mem);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, GetPageBackground());
    m_pCaption->Draw(&mem);
    m_SelectPanel.Draw(&mem);
    m_JobPanel.Draw(&mem);
}

void CKPage_DataRestoreBrowse::OnSize(UINT nType, int cx, int cy)
{
    CKPageFrame::OnSize(nType, cx, cy);
    // Size messages can come before the dialog is initialized, when there are no frame controls to
    // measure. The base class handles the message first, so that PlacePanels sees the frames at
    // their new places.
    if (nType == SIZE_MINIMIZED || !m_bInitDone)
        return;
    PlacePanels();
}

void CKPage_DataRestoreBrowse::ClearInfo()
{
    for (UINT id : {IDC_RB_JOB_NAME, IDC_RB_JOB_DATE, IDC_RB_JOB_TIME, IDC_RB_JOB_DESCRIPTION})
        SetDlgItemText(id, "");
    // The path is the one text bound to a member, so it is emptied there and carried to its
    // control by UpdateData(FALSE).
    m_strArchivePath.Empty();
    UpdateData(FALSE);
}

void CKPage_DataRestoreBrowse::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    CWizardHost* pWizard = GetWizardHost();
    const BOOL bStub = IsRestoreStubWizard();
    if (pWizard != NULL && !bStub)
        pWizard->UpdateSideBarPage(kRestoreGroup, IDD_RESTORE_BROWSE);
    // In the stub, Previous is both disabled and pointed back at this page, so it does not lead to
    // the home page. Next stays disabled until OpenBackupFile succeeds in reading an archive.
    if (CKPropertiesPages* pHost = dynamic_cast<CKPropertiesPages*>(GetParent())) {
        pHost->SetBtnPrivousPage(bStub ? IDD_RESTORE_BROWSE : kHomePage);
        pHost->SetBtnNextPage(kDataViewPage);
        pHost->EnableNextButton(FALSE);
        if (bStub)
            pHost->EnablePreviousButton(FALSE);
    }
    ClearInfo();
    // On failure the page stays empty with Next disabled. A waiting command line path is kept in
    // that case, because it is taken only further down.
    if (theBackupManager.Initialize() != 0)
        return;
    if (bStub) {
        OpenStubArchive();
        return;
    }
    if (pWizard != NULL)
        pWizard->ResetPages(IDD_RESTORE_BROWSE);

    if (g_commandLinePath.IsEmpty())
        return;
    // Used once: a later visit starts empty.
    CString path = g_commandLinePath;
    // Emptied before the open, so a path that fails to open is not tried again on the next visit.
    g_commandLinePath.Empty();
    char longPath[MAX_PATH] = "";
    // The buffer holds 260 characters with the closing zero. A result of 0 means failure and one
    // of, say, 300 means the buffer was too small; in both cases the path stays as it was given.
    const DWORD n = GetLongPathNameCompat(path, longPath, sizeof(longPath));
    if (n > 0 && n < sizeof(longPath))
        path = longPath;
    OpenBackupFile(path);
}

void CKPage_DataRestoreBrowse::OpenStubArchive()
{
    // An index path that is set but does not exist is treated like an empty one and leads to the
    // folder search below.
    if (!g_stubIndexPath.IsEmpty() && PathExists(g_stubIndexPath)) {
        // The stub's own archive: when it cannot be opened the stub ends.
        if (!OpenBackupFile(g_stubIndexPath)) {
            // The close message is posted, not sent, so this activation returns before the main
            // window begins to close.
            if (CWnd* pMain = AfxGetMainWnd())
                pMain->PostMessage(WM_CLOSE);
        }
        return;
    }
    CStringArray found;
    theGlobals.ListFolder(found, g_stubDataFolder, "*.qxr", TRUE);
    // Exactly one match is opened. With none, or with two or more, the page stays empty and the
    // user has to browse; a failed open here does not end the stub.
    if (found.GetSize() == 1)
        OpenBackupFile(JoinFolder(g_stubDataFolder, found[0]));
}

BOOL CKPage_DataRestoreBrowse::OnKillActive(int nNewIndex, UINT nNewTemplateID)
{
    (void)nNewIndex;
    // The data view page fills its tree from the open backup, so only the way home closes it.
    if (nNewTemplateID == kHomePage)
        theBackupManager.R_CloseBackup();
    return TRUE;
}

void CKPage_DataRestoreBrowse::OnBrowse()
{
    CString product;
    product.LoadString(IDS_PRODUCT_NAME);
    CString filter;
    filter.Format("%s (*.qxr)|*.qxr||", (LPCSTR)product);
    CFileDialog dialog(TRUE, ".qxr", NULL, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                       AfxGetMainWnd());
    // The stub's dialog starts in its data folder.
    if (IsRestoreStubWizard() && !g_stubDataFolder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = g_stubDataFolder;
    // In the stub, lpstrInitialDir can point into the buffer of g_stubDataFolder, so that string
    // must not change until the dialog returns.
    if (dialog.DoModal() != IDOK)
        return;
    OpenBackupFile(dialog.GetPathName());
}

void CKPage_DataRestoreBrowse::OnHelp()
{
    theGlobals.ShowHelp(kHelpTopic);
}

// FALSE matters to OpenStubArchive, which closes the main window when the index archive gives it.
// The dialog, the command line, the folder search and the side bar handler ignore the result.
BOOL CKPage_DataRestoreBrowse::OpenBackupFile(CString path)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OpenBackupFile"));
    CWnd* pMain = AfxGetMainWnd();
    // The closing file dialog leaves no trace behind.
    if (pMain != NULL && pMain->GetSafeHwnd() != NULL)
        pMain->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    CBackupManager& engine = theBackupManager;
    engine.R_InitializeRestore();
    ClearInfo();
    // The archive shown before is closed now: Next waits for this one.
    CKPropertiesPages* pHost = dynamic_cast<CKPropertiesPages*>(GetParent());
    if (pHost != NULL)
        pHost->EnableNextButton(FALSE);

    CDlg_PleaseWait wait(pMain);
    // The open goes on even when the box cannot be created, which is why its handle is tested
    // before each DestroyWindow.
    if (wait.Create(IDD_PLEASE_WAIT, pMain)) {
        wait.SetMessage(IDS_LOADING_BACKUP);
        wait.CenterWindow(CWnd::GetDesktopWindow());
        wait.ShowWindow(SW_SHOW);
        // The box is painted at once, because the engine call below holds this thread and no
        // message loop runs here to deliver a paint message.
        wait.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    }

    const int code = engine.R_OpenFile(path);
    if (code == 0) {
        CArchiveInfoReader reader;
        reader.SetParentWnd(m_hWnd);
        if (reader.ReadArchiveInfo()) {
            if (pHost != NULL)
                pHost->EnableNextButton(TRUE);
            // The stub shows its own archive by name only.
            m_strArchivePath = IsRestoreStubWizard() && !g_stubIndexPath.IsEmpty() ? FileNamePart(path) : path;
            // When the stub found the archive in its data folder with no index path set, the whole
            // path is shown, as in the full program.
            UpdateData(FALSE);
        }
        if (wait.GetSafeHwnd() != NULL)
            wait.DestroyWindow();
        // A ZIP-password archive asks for its password only here, not when it
        // is opened: the stub, which has nothing else to restore, ends on Cancel.
        if (reader.PasswordCancelled() && IsRestoreStubWizard())
            return FALSE;
        return TRUE;
    }
    // Wrong or refused password and archives of another version: the
    // engine has already said so.
    if (code != kWrongPassword && code != kNotThisVersion)
        engine.ShowError(code);
    if (wait.GetSafeHwnd() != NULL)
        wait.DestroyWindow();
    return FALSE;
}
