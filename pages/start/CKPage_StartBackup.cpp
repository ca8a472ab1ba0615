/*
 * Runs the job from the last check to the closing actions. OnSetActive clears the display, shows
 * the verification dialog and, when it returns IDOK, calls StartRun, which hands the engine this
 * page's window. From then on the engine's messages drive the page: OnProgress moves the bar,
 * while OnNotify counts files and turns each final code into a call of EndOfRun. EndOfRun may
 * start a test or the self-extracting step, whose own final codes lead back to it; otherwise
 * PostRunActions closes the run. The counters, volume sizes and elapsed time are shared by these
 * methods and start from zero in ResetDisplay.
 */
#include "CKPage_StartBackup.h"

#include <shlwapi.h>

#include "CBackupManager.h"
#include "CBusyCounter.h"
#include "CColorScheme.h"
#include "CDlg_Verification.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "CTraceScope.h"
#include "CWaitCursorScope.h"
#include "CWizardHost.h"
#include "EngineMessages.h"
#include "FileFunctions.h"
#include "LaterDialogs.h"
#include "resource.h"

namespace {

const UINT kPageSettings = 2033, kPageDataView = 2022, kPageMediaType = 2174, kPageHome = 2001;
const UINT kExitCommand = 32774;
const int kImageAbort = 6, kImageLog = 13;
const int kPanelTitleOffset = 12;
const COLORREF kProgressBackground = RGB(0xC8, 0xC8, 0xC8);
const char kBackupVerTag[] = "<!--$BackupVer$-->";

// Progress kinds of the engine's notifier.
const int kKindSubActions = 0x416;
const int kKindUpdating = 0x2;
const int kKindDeleting = 0x30;
const int kKindPosition = 0x47;

const int kSecurityAES = 2;

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Texts handed over by pointer: only a string that can be read whole is shown.
BOOL IsReadableText(LPARAM lParam)
{
    const char* p = reinterpret_cast<const char*>(lParam);
    return p != NULL && !::IsBadStringPtrA(p, 4096);
}

// These two kinds measure the bar against the current action's total; the other kinds use the
// total of the whole run.
BOOL HasOwnRange(int kind)
{
    return kind == CProgressNotifier::kDelete || kind == CProgressNotifier::kRename;
}

CProjectDataManager& Job()
{
    return theBackupManager.m_ProjectDataManager;
}

BOOL JobCompresses()
{
    return Job().GetCompressionType() == 1;
}

// Media the engine verifies while writing: no test afterwards.
BOOL IsVerifiedWhileWriting(int media)
{
    return media == CProjectData::MEDIA_TAPE || media == CProjectData::MEDIA_FTP;
}

const UINT kNavigation[] = {IDC_SB_VIEW_LOG, IDC_SB_TEST, IDC_SB_HOME, IDC_SB_EXIT};

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_StartBackup, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_BN_CLICKED(IDC_SB_ABORT, &CKPage_StartBackup::OnAbort)
    ON_BN_CLICKED(IDC_SB_VIEW_LOG, &CKPage_StartBackup::OnViewLog)
    ON_BN_CLICKED(IDC_SB_LOG_ICON, &CKPage_StartBackup::OnViewLog)
    ON_BN_CLICKED(IDC_SB_EXIT, &CKPage_StartBackup::OnExit)
    ON_BN_CLICKED(IDC_SB_HOME, &CKPage_StartBackup::OnHome)
    ON_BN_CLICKED(IDC_SB_TEST, &CKPage_StartBackup::OnTest)
    ON_MESSAGE(WM_COLORS_CHANGED, &CKPage_StartBackup::OnColorsChanged)
    ON_MESSAGE(WM_ENGINE_PROGRESS, &CKPage_StartBackup::OnProgress)
    ON_MESSAGE(WM_ENGINE_NOTIFY, &CKPage_StartBackup::OnNotify)
END_MESSAGE_MAP()

CKPage_StartBackup::CKPage_StartBackup()
    : CKPageFrame(IDD, KPageCaption::TopLevel, IDS_SB_TITLE, "CKPage_StartBackup"),
      m_nTickMs(1000),
      m_nRefreshMs(100),
      m_nNewFiles(0),
      m_nSameFiles(0),
      m_nMissingFiles(0),
      m_nUpdatedFiles(0),
      m_nSkippedFiles(0),
      m_nFilesProcessed(0),
      m_nFilesTotal(0),
      m_bRangeTaken(0),
      m_ullClosedVolumes(0),
      m_ullOpenVolume(0),
      m_nElapsed(0),
      m_bShutdown(FALSE),
      m_dwLastFlush(0),
      m_bFlushTimer(FALSE)
{
}

CKPage_StartBackup::~CKPage_StartBackup() = default;

void CKPage_StartBackup::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SB_PROGRESS, m_Progress);
    DDX_Control(pDX, IDC_SB_VIEW_LOG, m_btnViewLog);
    DDX_Control(pDX, IDC_SB_TEST, m_btnTest);
    DDX_Control(pDX, IDC_SB_HOME, m_btnHome);
    DDX_Control(pDX, IDC_SB_EXIT, m_btnExit);
    DDX_Control(pDX, IDC_SB_ABORT, m_btnAbort);
    DDX_Control(pDX, IDC_SB_LOG_ICON, m_btnLogIcon);
    DDX_Control(pDX, IDC_SB_LABEL_A, m_lblJob);
    DDX_Control(pDX, IDC_SB_LABEL_B, m_lblDestination);
    DDX_Control(pDX, IDC_SB_SKIPPED, m_lblSkipped);
    DDX_Control(pDX, IDC_SB_SKIPPED_LABEL, m_lblSkippedCaption);
    DDX_Check(pDX, IDC_SB_SHUTDOWN, m_bShutdown);
}

// A negative nImage leaves the button without an image. A tool button takes the page background as
// its face, so it blends in, and returns before the text and face colors of the ordinary buttons
// are set.
void CKPage_StartBackup::StyleButton(CImageButton& button, int nImage, BOOL bTool)
{
    if (nImage >= 0)
        button.SetImageList(nImage, theGlobals.m_hImageList);
    button.SetVertMargin(0);
    button.SetVerticalMargin(2);
    button.m_bDrawFocus = 1;
    button.SetMouseCursorHand();
    button.SetHorzMargin(4);
    if (bTool) {
        button.m_nBorderStyle = 3;
        button.SetFaceColor(GetPageBackground());
        button.SetFaceColorHot(GetPageBackground());
        return;
    }
    button.m_nBorderStyle = 2;
    button.m_clrText = Slot(58);
    button.m_clrTextHot = Slot(59);
    button.SetFaceColorHot(Slot(60));
    button.SetFaceColor(Slot(61));
}

BOOL CKPage_StartBackup::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    m_Panel.SetRectFromDlgItem(IDC_SB_PANEL, this, FALSE, FALSE, kPanelTitleOffset);
    m_Panel.LoadTitle(IDS_SB_TITLE);
    ApplyPanelColors();
    // Loaded once here because OnNotify needs them for file after file during a run.
    m_strAdding = LoadText(IDS_MON_ADDING);
    m_strAddingEncrypting = LoadText(IDS_MON_ADDING_ENCRYPTING);
    m_strUpdating = LoadText(IDS_MON_UPDATING);
    m_strVerifying = LoadText(IDS_VERIFYING);
    m_strOf = LoadText(IDS_SB_OF);

    m_Progress.SetRange(0, 100);
    m_Progress.SetPos(0);
    // A scheme may leave slot 22 at -1; the first text color then serves for both.
    COLORREF second = Slot(22);
    m_Progress.SetTextColor(Slot(21), second != (COLORREF)-1 ? second : Slot(21));
    COLORREF gradient[2] = {Slot(19), Slot(20)};
    m_Progress.SetGradientColors(gradient, 2);
    m_Progress.m_clrBackground = kProgressBackground;
    m_Progress.SetTextFormat("%d%%", 0x100);

    StyleButton(m_btnViewLog, -1, FALSE);
    StyleButton(m_btnTest, -1, FALSE);
    StyleButton(m_btnHome, -1, FALSE);
    StyleButton(m_btnExit, -1, FALSE);
    StyleButton(m_btnAbort, kImageAbort, FALSE);
    StyleButton(m_btnLogIcon, kImageLog, TRUE);

    const struct { UINT id; CSize tl, br; } anchors[] = {
        {IDC_SB_PANEL, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT},
        {IDC_SB_VIEW_LOG, ANCHOR_TOP_RIGHT, ANCHOR_NONE},
        {IDC_SB_TEST, ANCHOR_TOP_RIGHT, ANCHOR_NONE},
        {IDC_SB_HOME, ANCHOR_TOP_RIGHT, ANCHOR_NONE},
        {IDC_SB_EXIT, ANCHOR_TOP_RIGHT, ANCHOR_NONE},
        {IDC_SB_PROGRESS, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT},
        {IDC_SB_SHUTDOWN, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE},
        {IDC_SB_ABORT, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE},
        {IDC_SB_JOB_NAME, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
        {IDC_SB_DESTINATION, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
        {IDC_SB_MEDIA, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
        {IDC_SB_STATUS, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
    };
    for (const auto& a : anchors)
        if (CWnd* pControl = GetDlgItem(a.id))
            AddAnchor(pControl->m_hWnd, a.tl, a.br);
    return TRUE;
}

void CKPage_StartBackup::ApplyPanelColors()
{
    m_Panel.SetColors(Slot(7), Slot(10), Slot(6), Slot(2));
    m_Panel.SetGradientColors(Slot(11), Slot(12));
}

void CKPage_StartBackup::OnPaint()
{
    CPaintDC dc(this);
    // Declared after dc, so it is destroyed before the paint DC it was built on. The background
    // must be filled first, as the caption and the panel are drawn over it.
    CMemoryDC mem(&dc);
    ClipChildren(&mem);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, GetPageBackground());
    m_pCaption->Draw(&mem);
    m_Panel.Draw(&mem);
}

void CKPage_StartBackup::OnSize(UINT nType, int cx, int cy)
{
    CKPageFrame::OnSize(nType, cx, cy);
    // Sizing can come before the controls exist, so the panel is measured only after
    // initialisation.
    if (nType == SIZE_MINIMIZED || !m_bInitDone)
        return;
    m_Panel.SetRectFromDlgItem(IDC_SB_PANEL, this, FALSE, FALSE, kPanelTitleOffset);
    // The destination is compacted to the control's new width.
    CWnd* pJobName = GetDlgItem(IDC_SB_JOB_NAME);
    // An empty job name means that ResetDisplay has cleared the page and no run is shown yet, so
    // there is nothing to lay out again.
    if (pJobName != NULL && pJobName->GetWindowTextLength() > 0)
        ShowJobInformation();
}

LRESULT CKPage_StartBackup::OnColorsChanged(WPARAM wParam, LPARAM lParam)
{
    ApplyPanelColors();
    return CKPageFrame::OnColorsChanged(wParam, lParam);
}

void CKPage_StartBackup::SetStatusText(const CString& text)
{
    SetRunText(IDC_SB_STATUS, text);
}

// Limits how often the controls are repainted while the engine reports many files. The map keeps
// one text per control, so a newer text replaces one still waiting. If 100 ms have passed since
// the last flush, all texts are shown at once; otherwise a timer shows them later, even if no
// further text arrives. An m_nRefreshMs of 0 turns the delay off.
void CKPage_StartBackup::SetRunText(UINT nID, const CString& text)
{
    m_mapWaitingTexts.SetAt(nID, text);
    const DWORD now = ::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms, so the text waits.
    if (m_nRefreshMs == 0 || now - m_dwLastFlush >= m_nRefreshMs) {
        FlushTexts();
        return;
    }
    if (!m_bFlushTimer) {
        m_bFlushTimer = TRUE;
        SetTimer(kRefreshTimer, m_nRefreshMs, NULL);
    }
}

// Stops the timer first, so that one flush serves all waiting texts and the next delayed text can
// set a new timer. A tick already in the queue finds an empty map and changes nothing.
void CKPage_StartBackup::FlushTexts()
{
    if (m_bFlushTimer) {
        KillTimer(kRefreshTimer);
        m_bFlushTimer = FALSE;
    }
    m_dwLastFlush = ::GetTickCount();
    POSITION pos = m_mapWaitingTexts.GetStartPosition();
    while (pos != NULL) {
        UINT nID = 0;
        CString text;
        m_mapWaitingTexts.GetNextAssoc(pos, nID, text);
        SetDlgItemText(nID, text);
    }
    m_mapWaitingTexts.RemoveAll();
}

void CKPage_StartBackup::SetStatus(UINT stringId)
{
    SetStatusText(LoadText(stringId));
}

void CKPage_StartBackup::SetCount(UINT nID, int value)
{
    CString text;
    text.Format("%d", value);
    SetRunText(nID, text);
}

void CKPage_StartBackup::EnableNavigation(BOOL bEnable)
{
    for (UINT nID : kNavigation)
        EnableButton(nID, bEnable);
}

void CKPage_StartBackup::ResetDisplay()
{
    const UINT cleared[] = {IDC_SB_JOB_NAME, IDC_SB_DESTINATION, IDC_SB_MEDIA, IDC_SB_STATUS, IDC_SB_BYTES,
                            IDC_SB_NEW,      IDC_SB_UPDATED,     IDC_SB_SAME,  IDC_SB_MISSING, IDC_SB_FILES,
                            IDC_SB_COMPRESSED};
    // Texts still waiting from an earlier run would otherwise be written over the cleared controls
    // by the next flush.
    m_mapWaitingTexts.RemoveAll();
    for (UINT nID : cleared)
        SetDlgItemText(nID, "");
    SetDlgItemText(IDC_SB_ELAPSED, "00:00:00");
    SetDlgItemText(IDC_SB_SKIPPED, "0");
    GetDlgItem(IDC_SB_LOG_ICON)->ShowWindow(SW_HIDE);
    // A run with skipped files left its marks.
    m_lblSkipped.m_crText = CLabelColors::kColorDefault;
    m_lblSkippedCaption.m_crText = CLabelColors::kColorDefault;
    m_lblSkipped.Invalidate();
    m_lblSkippedCaption.Invalidate();
    m_Progress.ClearLongProgress();
    m_nNewFiles = m_nSameFiles = m_nMissingFiles = m_nUpdatedFiles = m_nSkippedFiles = 0;
    m_nFilesProcessed = m_nFilesTotal = 0;
    m_ullClosedVolumes = m_ullOpenVolume = 0;
    m_bRangeTaken = 0;
    m_nElapsed = 0;
    m_arrOutcomes.RemoveAll();

    const int show = JobCompresses() ? SW_SHOW : SW_HIDE;
    GetDlgItem(IDC_SB_COMPRESSED_LABEL)->ShowWindow(show);
    GetDlgItem(IDC_SB_COMPRESSED)->ShowWindow(show);
    // The job's option sets the starting state of the box, which is visible only when the option
    // is on. The user can still clear it during the run; PostRunActions reads it again.
    m_bShutdown = Job().m_bShutdownAfterRun ? TRUE : FALSE;
    CWnd* pShutdown = GetDlgItem(IDC_SB_SHUTDOWN);
    pShutdown->ShowWindow(m_bShutdown ? SW_SHOW : SW_HIDE);
    CheckDlgButton(IDC_SB_SHUTDOWN, m_bShutdown ? BST_CHECKED : BST_UNCHECKED);
}

void CKPage_StartBackup::ShowJobInformation()
{
    CProjectDataManager& job = Job();
    SetDlgItemText(IDC_SB_JOB_NAME, job.GetJobName());
    CString destination;
    switch (job.GetMediaType()) {
    case CProjectData::MEDIA_FTP:
        destination = job.m_csFTPHost;
        break;
    case CProjectData::MEDIA_TAPE:
        destination = job.m_csTapePath;
        break;
    default:
        destination = job.GetJobOutputFilePath();
        break;
    }
    ::PathSetDlgItemPathA(m_hWnd, IDC_SB_DESTINATION, destination);
    SetDlgItemText(IDC_SB_MEDIA, job.GetMediaTypeText());
}

// The buttons are disabled and the display is reset before the forced redraw, so that the cleared
// page is already painted when the modal verification dialog opens over it. Every result but IDOK
// resets the job's run state and leads to another page: the data view, the media type or, for a
// cancel, the settings.
void CKPage_StartBackup::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    CWizardHost* pHost = GetWizardHost();
    if (pHost != NULL)
        pHost->UpdateSideBarPage(1, IDD);
    CProjectDataManager& job = Job();
    job.UpdateSummary(5, m_hWnd);
    EnableNavigation(FALSE);
    EnableButton(IDC_SB_ABORT, FALSE);
    ResetDisplay();
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    CDlg_Verification verification(this);
    const int result = static_cast<int>(verification.DoModal());
    if (result != IDOK) {
        // Only a dialog that said start starts the run; one that could not
        // even be shown counts as cancelled.
        UINT target = kPageSettings;
        const char* name = "IDCANCEL";
        if (result == CDlg_Verification::kNoData) {
            target = kPageDataView;
            name = "ID_NODATATOBACKUP";
        } else if (result == CDlg_Verification::kNoSpace) {
            target = kPageMediaType;
            name = "ID_NOENOUGH_SPACE";
        }
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_INFO, CString("Verification dialog returned = ") + name);
        job.ResetRunState();
        GoToPage(target, FALSE);
        return;
    }
    if (pHost != NULL)
        pHost->UpdateSideBar(3, 0);
    ShowJobInformation();
    StartRun();
}

// Enabling all four navigation buttons and then disabling three leaves only Exit usable during the
// backup. Abort is enabled only after BeginBackup has returned 0, since before that there is no
// worker to stop.
void CKPage_StartBackup::StartRun()
{
    theBackupManager.EnableMainMenu(FALSE);
    EnableNavigation(TRUE);
    EnableButton(IDC_SB_VIEW_LOG, FALSE);
    EnableButton(IDC_SB_TEST, FALSE);
    EnableButton(IDC_SB_HOME, FALSE);
    theBackupManager.Backup_SaveSelections();
    m_nElapsed = 0;
    if (BeginBackup() != 0) {
        // No worker runs: the run is over before it began.
        SetStatus(IDS_MON_BACKUP_INCOMPLETE);
        EndOfRun(kBackupIncomplete);
        return;
    }
    EnableButton(IDC_SB_ABORT, TRUE);
    SetTimer(kElapsedTimer, m_nTickMs, NULL);
}

BOOL CKPage_StartBackup::OnKillActive(int, UINT)
{
    // Neither timer should run on behind another page: the clock is stopped here, and FlushTexts
    // ends the refresh timer after showing what was waiting.
    KillTimer(kElapsedTimer);
    FlushTexts();
    return TRUE;
}

void CKPage_StartBackup::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kRefreshTimer) {
        FlushTexts();
        return;
    }
    if (nIDEvent != kElapsedTimer) {
        CKPageFrame::OnTimer(nIDEvent);
        return;
    }
    // Counts ticks of m_nTickMs, which is one second. At 3725 the text is 01:02:05.
    m_nElapsed++;
    CString text;
    text.Format("%.2d:%.2d:%.2d", m_nElapsed / 3600, (m_nElapsed / 60) % 60, m_nElapsed % 60);
    SetDlgItemText(IDC_SB_ELAPSED, text);
}

BOOL CKPage_StartBackup::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (IsAppBusy()) {
        ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        return TRUE;
    }
    return CKPageFrame::OnSetCursor(pWnd, nHitTest, message);
}

// Reads the engine's notifier, whose address comes in wParam. A null notifier or an action kind of
// 0 changes nothing.
LRESULT CKPage_StartBackup::OnProgress(WPARAM wParam, LPARAM)
{
    CProgressNotifier* pNotifier = reinterpret_cast<CProgressNotifier*>(wParam);
    if (pNotifier == NULL)
        return 0;
    const int kind = pNotifier->m_nActionKind;
    if (kind == 0)
        return 0;
    // Only the first range change is taken; later ones wait until OnNotify code 5 or ResetDisplay
    // clears m_bRangeTaken. Otherwise the bar could change its scale in the middle of a run.
    if (pNotifier->m_bRangeChanged && !m_bRangeTaken) {
        m_bRangeTaken = 1;
        pNotifier->m_bRangeChanged = 0;
        m_Progress.SetRange(0, HasOwnRange(kind) ? pNotifier->m_ullActionTotal : pNotifier->m_ullRunTotal);
    }
    // The masks overlap, so the order of the tests matters: a kind with bit 0x2 is an update
    // although kKindPosition holds that bit too. Kind 0x4 passes the first two tests and matches
    // 0x416, so the bar follows the action's progress; kind 0x1 does not match 0x416 and follows
    // the run's.
    if (kind & kKindUpdating) {
        SetStatus(IDS_MON_UPDATING_BACKUP);
    } else if (kind & kKindDeleting) {
        SetStatus(IDS_MON_DELETING);
    } else if (kind & kKindPosition) {
        m_Progress.SetPos((kind & kKindSubActions) ? pNotifier->m_ullActionDone : pNotifier->m_ullRunDone);
        CString number;
        number.Format("%I64u", m_Progress.GetPos_Total());
        SetRunText(IDC_SB_BYTES, FormatNumberLocale(number, 0));
        if (JobCompresses() && Job().GetMediaType() != CProjectData::MEDIA_TAPE) {
            // A closed archive reads 0: the last size seen of it still counts.
            if (const ULONGLONG open = GetOpenVolumeSize())
                m_ullOpenVolume = open;
            // If volumes of 600 bytes are closed and the open one was last seen at 50, this shows
            // 650. OnNotify code 12 then moves the 50 into the closed sum and sets the open size
            // to 0, so no volume is counted twice.
            number.Format("%I64u", m_ullClosedVolumes + m_ullOpenVolume);
            SetRunText(IDC_SB_COMPRESSED, FormatNumberLocale(number, 0));
        }
    }
    return 0;
}

// The meaning of lParam depends on the code in wParam: a text pointer, a string id, a count, a
// result or a position. The codes that end a stage (6, 25, 26, 29 and 30) stop the clock and set
// the status before they call EndOfRun, whose flush then shows that status without delay.
LRESULT CKPage_StartBackup::OnNotify(WPARAM wParam, LPARAM lParam)
{
    CString text;
    switch (static_cast<int>(wParam)) {
    case 0:
        // The file is counted even when its name cannot be read; only the status line is left as
        // it was.
        SetCount(IDC_SB_NEW, ++m_nNewFiles);
        if (IsReadableText(lParam)) {
            const CString& verb = Job().m_nSecurity == kSecurityAES ? m_strAddingEncrypting : m_strAdding;
            text.Format("%s %s", verb.GetString(), reinterpret_cast<const char*>(lParam));
            SetStatusText(text);
        }
        break;
    case 1:
        if (IsReadableText(lParam))
            SetStatusText(reinterpret_cast<const char*>(lParam));
        break;
    case 2:
        SetStatus(static_cast<UINT>(lParam));
        break;
    case 3:
        SetCount(IDC_SB_SAME, ++m_nSameFiles);
        break;
    case 4:
        m_nFilesProcessed = static_cast<int>(lParam);
        // After code 5 has brought a total of 250, an lParam of 3 shows 3 and 250 with the loaded
        // word between them.
        text.Format("%d %s %d", m_nFilesProcessed, m_strOf.GetString(), m_nFilesTotal);
        SetRunText(IDC_SB_FILES, text);
        break;
    case 5:
        SetStatus(IDS_MON_PREPARING);
        // A new stage may bring its own range, so OnProgress is allowed to take one again.
        m_bRangeTaken = 0;
        m_nFilesTotal = static_cast<int>(lParam);
        break;
    case 6:
        KillTimer(kElapsedTimer);
        if (lParam == 0) {
            theBackupManager.PlayEventSound(0);
            SetStatus(IDS_MON_BACKUP_COMPLETE);
            EndOfRun(kBackupComplete);
        } else {
            theBackupManager.PlayEventSound(1);
            SetStatus(IDS_MON_BACKUP_INCOMPLETE);
            EndOfRun(kBackupIncomplete);
        }
        break;
    case 9:
        SetCount(IDC_SB_MISSING, ++m_nMissingFiles);
        break;
    case 10:
        SetCount(IDC_SB_SKIPPED, ++m_nSkippedFiles);
        break;
    case 11:
        if (IsReadableText(lParam)) {
            text.Format("%s %s", m_strUpdating.GetString(), reinterpret_cast<const char*>(lParam));
            SetStatusText(text);
        }
        SetCount(IDC_SB_UPDATED, ++m_nUpdatedFiles);
        break;
    case 12:
        m_ullClosedVolumes += m_ullOpenVolume;
        m_ullOpenVolume = 0;
        m_Progress.SetLastSection(m_Progress.GetPos_Total());
        break;
    case 21: {
        // Takes the range from the notifier whatever m_bRangeTaken says, and clears the change
        // flag so that OnProgress does not take the same range a second time.
        CProgressNotifier& notifier = theBackupManager.m_Notifier;
        if (notifier.m_bRangeChanged)
            notifier.m_bRangeChanged = 0;
        const int kind = notifier.m_nActionKind;
        m_Progress.SetRange(0, HasOwnRange(kind) ? notifier.m_ullActionTotal : notifier.m_ullRunTotal);
        m_Progress.SetPos(0);
        break;
    }
    case 22:
        if (IsReadableText(lParam)) {
            text.Format("%s %s", m_strVerifying.GetString(), reinterpret_cast<const char*>(lParam));
            SetStatusText(text);
        }
        break;
    case 23:
        theBackupManager.PlayEventSound(6);
        // The strings returned by LoadText are temporaries, but they live until the Format call is
        // finished, so their pointers stay valid.
        text.Format("%s %s%s", LoadText(IDS_VERIFY_TESTED).GetString(),
                    IsReadableText(lParam) ? reinterpret_cast<const char*>(lParam) : "",
                    LoadText(IDS_VERIFY_FAILED).GetString());
        SetStatusText(text);
        theBackupManager.AddLogText(text, 1);
        // A failed test is added to the skipped files. That is what makes ErrorMarks show its
        // color and the log icon once the test has ended.
        SetCount(IDC_SB_SKIPPED, ++m_nSkippedFiles);
        break;
    case 25:
        KillTimer(kElapsedTimer);
        theBackupManager.PlayEventSound(5);
        SetStatus(IDS_VERIFY_COMPLETE_MSG);
        EndOfRun(kTestPassed);
        break;
    case 26:
        KillTimer(kElapsedTimer);
        theBackupManager.PlayEventSound(6);
        SetStatus(IDS_VERIFY_ERRORS_MSG);
        EndOfRun(kTestFailed);
        break;
    case 27:
        m_Progress.SetPosMax();
        break;
    case 28:
        m_Progress.SetPos(static_cast<ULONGLONG>(lParam));
        // Paints the bar at once instead of waiting for the next WM_PAINT.
        m_Progress.UpdateWindow();
        break;
    case 29:
        KillTimer(kElapsedTimer);
        SetStatus(IDS_SFX_DONE);
        EndOfRun(kSFXBuilt);
        break;
    case 30:
        KillTimer(kElapsedTimer);
        SetStatus(IDS_SFX_FAILED);
        EndOfRun(kSFXFailed);
        break;
    default:
        break;
    }
    return 0;
}

// Enables all four navigation buttons, Test included. Callers for which a test makes no sense must
// therefore disable IDC_SB_TEST after this call, not before it.
void CKPage_StartBackup::ButtonsBack()
{
    theBackupManager.EnableMainMenu(TRUE);
    EnableNavigation(TRUE);
    EnableButton(IDC_SB_ABORT, FALSE);
}

// Marks a run that skipped files or failed tests; with a count of zero the look set by
// ResetDisplay stays.
void CKPage_StartBackup::ErrorMarks()
{
    if (m_nSkippedFiles <= 0)
        return;
    m_lblSkipped.m_crText = Slot(49);
    m_lblSkippedCaption.m_crText = Slot(49);
    m_lblSkipped.Invalidate();
    m_lblSkippedCaption.Invalidate();
    GetDlgItem(IDC_SB_LOG_ICON)->ShowWindow(SW_SHOW);
}

void CKPage_StartBackup::WriteSummary()
{
    const struct { UINT id; int value; } lines[] = {
        {IDS_MON_FILES_PROCESSED, m_nFilesProcessed}, {IDS_MON_NEW_FILES, m_nNewFiles},
        {IDS_MON_SAME_FILES, m_nSameFiles},           {IDS_MON_MISSING_FILES, m_nMissingFiles},
        {IDS_MON_UPDATED_FILES, m_nUpdatedFiles},     {IDS_MON_SKIPPED_FILES, m_nSkippedFiles},
    };
    for (const auto& line : lines) {
        CString text;
        // The resource string is itself the format, so each of the six needs exactly one integer
        // placeholder.
        text.Format(LoadText(line.id), line.value);
        theBackupManager.AddLogText(text, 0);
    }
}

void CKPage_StartBackup::WriteReport()
{
    Job().WriteBackupLog(theBackupManager.m_HtmlReport.GetText());
}

// Takes the end of each stage and decides what follows. A complete backup goes on to a test, to
// the self-extracting step or straight to the closing actions; a passed test can still lead to the
// self-extracting step. Where another stage starts, the method returns and is called again with
// that stage's outcome. PostRunActions is the last step on its paths, because it may exit the
// program and destroy the page.
void CKPage_StartBackup::EndOfRun(int outcome)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("EndOfRun"));
    FlushTexts();
    m_arrOutcomes.Add(static_cast<DWORD>(outcome));
    KillTimer(kElapsedTimer);
    CProjectDataManager& job = Job();
    switch (outcome) {
    case kBackupComplete: {
        m_Progress.SetPosMax();
        ButtonsBack();
        WriteSummary();
        ErrorMarks();
        // Tape and FTP jobs leave the switch here and so skip the test question and the
        // self-extracting step.
        if (IsVerifiedWhileWriting(job.GetMediaType()))
            break;
        BOOL bTest = FALSE;
        // With 0 the test starts unasked, with 1 the user may be asked, and any other value means
        // no test.
        switch (theGlobals.m_Registry.VerifyBackupType) {
        case 0:
            bTest = TRUE;
            break;
        case 1:
            // Whoever leaves the computer to shut down is not asked.
            bTest = (job.m_bShutdownAfterRun && m_bShutdown) ||
                    RunLaterDialog(LaterDialog::VerifyAfterBackup) == IDOK;
            break;
        default:
            break;
        }
        if (bTest) {
            // Saved now because this call returns without PostRunActions, which writes the report
            // again when the test is over.
            WriteReport();
            // A test that cannot start ends as a test that found errors.
            if (!StartTest())
                EndOfRun(kTestFailed);
            return;
        }
        theBackupManager.m_HtmlReport.SetInsertTag(kBackupVerTag);
        theBackupManager.AddLogString(IDS_MON_USER_DECLINED, 0);
        if (SelfExtractingStep()) {
            WriteReport();
            return;
        }
        break;
    }
    case kBackupIncomplete:
        m_Progress.SetPosMin();
        ButtonsBack();
        // After ButtonsBack, which has just enabled it: an incomplete backup is not offered for
        // testing.
        EnableButton(IDC_SB_TEST, FALSE);
        WriteSummary();
        ErrorMarks();
        PostRunActions(TRUE, 0, 0);
        return;
    case kTestPassed:
        m_Progress.SetPosMax();
        ButtonsBack();
        if (SelfExtractingStep()) {
            WriteReport();
            return;
        }
        PostRunActions(FALSE, 1, 1);
        return;
    case kTestFailed:
        // The archive did not pass: a failed run, so nothing old is purged.
        m_Progress.SetPosMin();
        ButtonsBack();
        EnableButton(IDC_SB_TEST, FALSE);
        ErrorMarks();
        PostRunActions(TRUE, 1, 2);
        return;
    case kSFXBuilt:
        m_Progress.SetPosMax();
        ButtonsBack();
        PostRunActions(FALSE, 1, 1);
        return;
    case kSFXFailed:
        m_Progress.SetPosMin();
        ButtonsBack();
        EnableButton(IDC_SB_TEST, FALSE);
        ErrorMarks();
        PostRunActions(TRUE, 1, 1);
        return;
    default:
        return;
    }
    // A complete backup that is not tested now.
    PostRunActions(FALSE, 1, 0);
}

// Serves both the Test button and EndOfRun. TRUE means that nothing more is to be done by the
// caller: either the test is running, or a message has told the user that this medium takes none.
// FALSE means that the engine refused; the clock is then stopped and the buttons are back, and
// EndOfRun treats it as a failed test.
BOOL CKPage_StartBackup::StartTest()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("StartTest"));
    CProjectDataManager& job = Job();
    const int media = job.GetMediaType();
    if (IsVerifiedWhileWriting(media)) {
        theBackupManager.ShowMessage(media == CProjectData::MEDIA_TAPE ? IDS_SB_TAPE_NO_TEST : IDS_SB_FTP_NO_TEST);
        return TRUE;
    }
    theBackupManager.EnableMainMenu(FALSE);
    m_Progress.ClearLongProgress();
    // The elapsed time goes on from the backup's.
    SetTimer(kElapsedTimer, m_nTickMs, NULL);
    EnableNavigation(FALSE);
    EnableButton(IDC_SB_ABORT, TRUE);
    // A job that compresses passes TRUE, telling the engine that the path names a file.
    if (BeginTest(job.GetJobOutputFilePath(), JobCompresses()) == 0)
        return TRUE;
    // The engine has said why.
    KillTimer(kElapsedTimer);
    ButtonsBack();
    return FALSE;
}

// Returns TRUE when RunSFXStep accepts the step; the caller then saves the report and leaves
// without the closing actions. For a build, the buttons and the bar are prepared before the step
// starts, with the size from GetSFXStep as the range. If the build does not start, ButtonsBack
// undoes the locking and the caller goes on to PostRunActions.
BOOL CKPage_StartBackup::SelfExtractingStep()
{
    ULONGLONG ullSize = 0;
    const int step = GetSFXStep(&ullSize);
    if (step == CBackupManager::kSFXBuild) {
        EnableNavigation(FALSE);
        theBackupManager.EnableMainMenu(FALSE);
        SetStatus(IDS_SFX_STEP);
        m_Progress.ClearLongProgress();
        m_Progress.SetRange(0, ullSize);
        m_Progress.SetPos(0);
    }
    if (RunSFXStep(step))
        return TRUE;
    if (step == CBackupManager::kSFXBuild)
        ButtonsBack();
    return FALSE;
}

// Closes a run once, after its last stage. The failed flag decides about the purge; the two status
// values are only passed on to the mail. Callers must not use the page afterwards, since
// ExitProgram may have destroyed it.
void CKPage_StartBackup::PostRunActions(BOOL failed, int backupStatus, int verifyStatus)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("PostRunActions"));
    CProjectDataManager& job = Job();
    // Old runs go only when this one can take their place.
    if (!failed && job.m_bTimeStamp && job.m_nPurgeMode != 0)
        job.PurgeBackedupFiles();
    SendReportMail(failed, backupStatus, verifyStatus);
    // The report holds what the purge and the mail added.
    WriteReport();
    if (theGlobals.m_Registry.ShowLog)
        job.ShowBackupLog(CString());
    // Outlook, closed for the backup, is started again when it was backed up.
    if (theGlobals.m_Registry.AutoOpenOL && theBackupManager.m_DataOLManager.GetItemCount() > 0)
        theBackupManager.m_DataOLManager.StartOutlook();
    // Outlook Express, closed for the backup, opens again when it gave items.
    if (theGlobals.m_Registry.AutoOpenOE && theBackupManager.m_DataOEManager.GetItemCount() > 0)
        theBackupManager.m_DataOEManager.StartOutlookExpress();

    if (job.m_bShutdownAfterRun) {
        // Reads the check box as it stands now, so a user who cleared it during the run keeps the
        // computer on.
        UpdateData(TRUE);
        if (!m_bShutdown)
            return;
        theBackupManager.ShutdownComputer();
        const CKRSEngine& script = theBackupManager.m_KRSEngine;
        if (job.m_bExitAfterRun || !script.m_bExecute || !script.m_bExitAfterRun)
            ExitProgram();
        return;
    }
    if (job.m_bExitAfterRun)
        ExitProgram();
}

// SendMessage returns only after the main window has handled the exit command. The menu, disabled
// since StartRun, is enabled before that.
void CKPage_StartBackup::ExitProgram()
{
    // The main window may destroy this page: nothing of it is touched after.
    theBackupManager.EnableMainMenu(TRUE);
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_COMMAND, kExitCommand, 0);
}

void CKPage_StartBackup::OnTest()
{
    StartTest();
}

// Stops the engine and returns the page to a usable state without calling EndOfRun, so no summary,
// purge or mail starts from here. The wait object lives only in the inner block and is gone before
// the texts and buttons change. Test is disabled last, as EnableNavigation has just enabled it.
void CKPage_StartBackup::OnAbort()
{
    {
        CWaitCursorScope wait;
        KillTimer(kElapsedTimer);
        AbortEngine();
    }
    FlushTexts();
    theBackupManager.EnableMainMenu(TRUE);
    EnableNavigation(TRUE);
    EnableButton(IDC_SB_ABORT, FALSE);
    EnableButton(IDC_SB_TEST, FALSE);
}

void CKPage_StartBackup::OnViewLog()
{
    // Brings the saved log up to date before it is shown.
    WriteReport();
    Job().ShowBackupLog(CString());
}

void CKPage_StartBackup::OnHome()
{
    GoToPage(kPageHome, TRUE);
}

void CKPage_StartBackup::OnExit()
{
    ExitProgram();
}

// Zero means that the backup has started; StartRun takes any other value as a run that ended
// incomplete.
int CKPage_StartBackup::BeginBackup()
{
    return theBackupManager.StartBackup(m_hWnd);
}

int CKPage_StartBackup::BeginTest(const CString& archivePath, BOOL bPathNamesFile)
{
    return theBackupManager.StartTest(m_hWnd, archivePath, bPathNamesFile, FALSE);
}

int CKPage_StartBackup::GetSFXStep(ULONGLONG* pSize)
{
    return theBackupManager.GetSFXStep(pSize);
}

BOOL CKPage_StartBackup::RunSFXStep(int step)
{
    return theBackupManager.RunSFXStep(step, m_hWnd);
}

BOOL CKPage_StartBackup::SendReportMail(BOOL failed, int backupStatus, int verifyStatus)
{
    return theBackupManager.SendReportMail(failed, backupStatus, verifyStatus);
}

void CKPage_StartBackup::AbortEngine()
{
    theBackupManager.Abort();
}

// OnProgress relies on 0 for an archive that is closed, and then keeps the last size it saw.
ULONGLONG CKPage_StartBackup::GetOpenVolumeSize()
{
    return theBackupManager.m_ZipArchive.GetWrittenSize();
}
