/*
 * Drives one unattended backup run from a modal dialog. OnInitDialog prepares the backup manager,
 * parses the command text and starts the countdown or the verification; from then on the end of a
 * stage comes back as a window message. OnVerifyDone starts the backup, OnNotify turns the
 * engine's end codes into outcomes, and EndOfRun picks the next stage or goes to PostRunActions.
 * m_nState is 0 while Abort has work to stop and 1 when the same button only closes the window.
 * OnVerifyDone and EndOfRun check m_bEnded first, so a result that arrives after the dialog was
 * ended starts nothing.
 */
#include "CBackupMonitorDlg.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CInstanceSection.h"
#include "CKRSEngine.h"
#include "CMemoryDC.h"
#include "CTraceScope.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

// WM_APP + 1: the range from WM_APP is left to applications, so neither the system nor a common
// control sends this number.
const UINT kTrayCallback = 0x8001;
const int kImageLog = 53, kImageHelp = 13, kImageAbort = 6;
const int kBandHeight = 27;
const COLORREF kProgressBackground = RGB(0xC8, 0xC8, 0xC8);
const char kHelpTopic[] = "help/Backup/Scheduling%20Unattended%20Backups/monitor.htm";
const char kBackupVerTag[] = "<!--$BackupVer$-->";

// Progress kinds of the engine's notifier.
const int kKindSubActions = 0x416;
// Compared as whole values in HasOwnRange, unlike the masks around them: for these two the bar
// runs to the action's total instead of the run's.
const int kKindOwnRange1 = 0x20, kKindOwnRange2 = 0x200;
// This bit is also part of kKindSubActions and kKindPosition, so OnProgress has to test it before
// the position mask.
const int kKindUpdating = 0x2;
const int kKindDeleting = 0x30;
// A mask of the bits 0x40, 0x4, 0x2 and 0x1; one of them is enough to move the bar.
const int kKindPosition = 0x47;

// Media types the engine verifies while writing.
const int kMediaFTP = 2, kMediaTape = 4;
const int kSecurityAES = 2;

// A missing string resource gives an empty text, not a failure.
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

// Equality, not a bit test: 0x30 contains 0x20 but counts against the run's total.
BOOL HasOwnRange(int kind)
{
    return kind == kKindOwnRange1 || kind == kKindOwnRange2;
}

// Unattended: a prompt becomes an error line of the run report and takes its
// cancel path.
void LogPrompt(const AFX_PROMPT& prompt, void*)
{
    CString text;
    if (prompt.kind == AFX_PROMPT::messageBox)
        text = prompt.lpszText;
    else
        text.Format("Dialog %u was not shown in the unattended run", prompt.nIDTemplate);
    theBackupManager.AddLogText(text, 1);
}

// Lives at file level because the handler stays installed from OnInitDialog to OnDestroy, long
// after the installing call has returned.
CCancelAllPrompts g_UnattendedPrompts(LogPrompt);

}  // namespace

BEGIN_MESSAGE_MAP(CBackupMonitorDlg, CKPageDlgBase)
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_MONITOR_ABORT, &CBackupMonitorDlg::OnAbort)
    ON_BN_CLICKED(IDC_MONITOR_LOG, &CBackupMonitorDlg::OnLog)
    ON_BN_CLICKED(IDC_MONITOR_HELP, &CBackupMonitorDlg::OnHelp)
    ON_WM_TIMER()
    ON_WM_ACTIVATEAPP()
    ON_MESSAGE(kTrayCallback, &CBackupMonitorDlg::OnTrayNotification)
    ON_MESSAGE(WM_COLORS_CHANGED, &CBackupMonitorDlg::OnColorsChanged)
    ON_MESSAGE(WM_ENGINE_STATUSTEXT, &CBackupMonitorDlg::OnStatusText)
    ON_MESSAGE(WM_ENGINE_PROGRESS, &CBackupMonitorDlg::OnProgress)
    ON_MESSAGE(WM_ENGINE_NOTIFY, &CBackupMonitorDlg::OnNotify)
    ON_MESSAGE(WM_ENGINE_VERIFYDONE, &CBackupMonitorDlg::OnVerifyDone)
END_MESSAGE_MAP()

CBackupMonitorDlg::CBackupMonitorDlg(CWnd* pParent)
    : CKPageDlgBase(IDD, pParent),
      m_hIcon(NULL),
      m_nState(0),
      m_nCountdown(10),
      m_bStarted(FALSE),
      m_bRangeTaken(0),
      m_nNewFiles(0),
      m_nSameFiles(0),
      m_nMissingFiles(0),
      m_nUpdatedFiles(0),
      m_nSkippedFiles(0),
      m_nFilesProcessed(0),
      m_nFilesTotal(0),
      m_nTickMs(1000),
      m_nLogWaitMs(1000),
      m_nExitCode(1),
      m_bEnded(FALSE),
      m_bAborting(FALSE),
      m_bAborted(FALSE),
      m_pOldPrompts(NULL)
{
    // Read in the constructor so that a caller can put a longer text in its place before DoModal;
    // the shared buffer cuts what does not fit.
    m_strCommandText = GetInstanceSection().GetCommandLine();
}

CBackupMonitorDlg::~CBackupMonitorDlg() = default;

CKRSEngine& CBackupMonitorDlg::ScriptEngine()
{
    return theBackupManager.m_KRSEngine;
}

void CBackupMonitorDlg::DoDataExchange(CDataExchange* pDX)
{
    CKPageDlgBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MONITOR_LOG, m_btnLog);
    DDX_Control(pDX, IDC_MONITOR_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_MONITOR_ABORT, m_btnAbort);
    DDX_Control(pDX, IDC_MONITOR_PROGRESS, m_Progress);
}

void CBackupMonitorDlg::StyleButton(CImageButton& button, int nImage)
{
    button.SetImageList(nImage, theGlobals.m_hImageList);
    button.SetVertMargin(0);
    button.SetVerticalMargin(2);
    button.m_nBorderStyle = 2;
    button.m_bDrawFocus = 1;
    button.m_clrText = theColors[58];
    button.m_clrTextHot = theColors[59];
    button.SetFaceColorHot(theColors[60]);
    button.SetFaceColor(theColors[61]);
    button.SetMouseCursorHand();
    button.SetHorzMargin(4);
}

// Each early return below has already called EndRunDialog and leaves m_nExitCode at the
// constructor's 1, so a run that never got going reports failure. The prompt handler goes in
// before anything that could open a message box, the base class's own initialisation included.
BOOL CBackupMonitorDlg::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupMonitorDlg::OnInitDialog");
    // Nothing of an unattended run waits for an answer.
    m_pOldPrompts = AfxSetPromptHandler(&g_UnattendedPrompts);

    CKPageDlgBase::OnInitDialog();
    SetBackgroundColor(theColors[2], TRUE);
    SetTextColor(theColors[3], TRUE);
    // OnPaint fills the whole client area itself; erasing it first would only make the window
    // flicker.
    EnableEraseBackground(FALSE);

    m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // Publishes the window in the shared section, where other instances can read it; OnDestroy
    // takes it back.
    GetInstanceSection().SetMainWnd(m_hWnd);

    m_Progress.SetRange(0, 100);
    m_Progress.SetPos(0);
    COLORREF second = theColors[22];
    // A second text colour of -1 means none is set, and the first one serves for both parts.
    m_Progress.SetTextColor(theColors[21], second != (COLORREF)-1 ? second : theColors[21]);
    COLORREF gradient[2] = {theColors[19], theColors[20]};
    m_Progress.SetGradientColors(gradient, 2);
    m_Progress.m_clrBackground = kProgressBackground;
    m_Progress.SetTextFormat("%d%%", 0x100);

    SetStatusText(CString());
    m_Progress.ClearLongProgress();
    m_bRangeTaken = 0;
    m_nNewFiles = m_nSameFiles = m_nMissingFiles = m_nUpdatedFiles = m_nSkippedFiles = 0;
    m_nFilesProcessed = m_nFilesTotal = 0;

    CenterWindow(CWnd::GetDesktopWindow());
    StyleButton(m_btnLog, kImageLog);
    StyleButton(m_btnHelp, kImageHelp);
    StyleButton(m_btnAbort, kImageAbort);

    // Both calls return 0 on success, and the second is not tried when the first fails.
    if (theBackupManager.Initialize() != 0 || theBackupManager.InitializeBackup(FALSE, CString()) != 0) {
        AfxMessageBox("Error in InitializeBackup, Fatel Error", MB_OK | MB_ICONERROR);
        EndRunDialog(IDOK);
        return TRUE;
    }

    SetStatus(IDS_MON_PARSING, TRUE, TRUE);
    CKRSEngine& script = ScriptEngine();
    script.SetCommandLine(m_strCommandText);
    CString message;
    // The dialog is not visible yet and its message loop has not begun, so it is shown and painted
    // by force before the parser's message is put in the status line.
    if (script.ParseCommandline(message) != 0) {
        ShowWindow(SW_SHOW);
        RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
        SetStatusText(message);
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
        EndRunDialog(IDOK);
        return TRUE;
    }

    GetDlgItem(IDC_MONITOR_ABORT)->EnableWindow(TRUE);
    // Minimised rather than hidden: the run keeps its taskbar button, and the flash points to it.
    if (script.m_bHideMonitor) {
        ShowWindow(SW_MINIMIZE);
        ::FlashWindow(m_hWnd, TRUE);
    }

    StartEngine();
    theBackupManager.m_bUnattendedRun = TRUE;

    // Negative starts at once, 0 keeps the constructor's ten ticks, and a positive value replaces
    // them. m_bStarted has to be set before the verification starts, since OnAbort takes an unset
    // flag for a countdown that can simply be dropped.
    if (script.m_nTimeToBackup < 0) {
        m_bStarted = TRUE;
        StartVerification();
    } else {
        if (script.m_nTimeToBackup > 0)
            m_nCountdown = script.m_nTimeToBackup;
        // Shown before the first tick, or the window would stay on the parsing text for a whole
        // period.
        ShowCountdown();
        SetTimer(kCountdownTimer, m_nTickMs, NULL);
    }
    return TRUE;
}

void CBackupMonitorDlg::SetStatusText(const CString& text)
{
    SetDlgItemText(IDC_MONITOR_STATUS, text);
}

// Builds the line in a fixed order: the text, then the dots, then the please-wait text.
void CBackupMonitorDlg::SetStatus(UINT stringId, BOOL bEllipsis, BOOL bPleaseWait)
{
    CString text = LoadText(stringId);
    if (bEllipsis)
        text += "...";
    if (bPleaseWait)
        text += LoadText(IDS_MON_PLEASE_WAIT);
    SetStatusText(text);
}

void CBackupMonitorDlg::SetAbortText(UINT stringId)
{
    SetDlgItemText(IDC_MONITOR_ABORT, LoadText(stringId));
}

// The one way out of the dialog. EndDialog only asks the modal loop to finish, so messages can
// still arrive afterwards; the flag is set first for the handlers that check it. nResult is
// separate from m_nExitCode, which is left as it is.
void CBackupMonitorDlg::EndRunDialog(int nResult)
{
    m_bEnded = TRUE;
    KillTimer(kCountdownTimer);
    EndDialog(nResult);
}

void CBackupMonitorDlg::ShowCountdown()
{
    CString number;
    number.Format("%d", m_nCountdown);
    CString text, caption;
    AfxFormatString1(text, IDS_MON_STARTING_IN, number);
    AfxFormatString1(caption, IDS_MON_CAPTION_COUNTDOWN, number);
    SetStatusText(text);
    SetWindowText(caption);
}

// Counts down and starts the run on the tick that finds 1 or less, so 0 is never shown. With 3:
// the window opens on 3, the first tick shows 2, the second shows 1 and the third starts the
// verification, three periods in all.
void CBackupMonitorDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kCountdownTimer) {
        CKPageDlgBase::OnTimer(nIDEvent);
        return;
    }
    if (m_nCountdown <= 1) {
        // Killed before the verification starts; another tick would find the counter still at 1
        // and start it a second time.
        KillTimer(kCountdownTimer);
        m_bStarted = TRUE;
        SetWindowText(LoadText(IDS_MON_CAPTION));
        StartVerification();
        return;
    }
    m_nCountdown--;
    ShowCountdown();
}

// Returns while the worker collects the selection; its end arrives in OnVerifyDone. Only a worker
// that could not be started is dealt with here.
void CBackupMonitorDlg::StartVerification()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupMonitorDlg::StartVerification");
    SetStatus(IDS_MON_VERIFYING_DATA, TRUE, FALSE);
    SetAbortText(IDS_MON_ABORT);
    if (BeginVerifyWorker())
        return;
    EndUnverifiedRun();
}

// Reached when the verify worker cannot start and when it reports a failure. It bypasses EndOfRun,
// so no file summary is written, but it leaves the dialog in the same finished state.
void CBackupMonitorDlg::EndUnverifiedRun()
{
    // Nothing was collected: the run ends as failed, with its report and the
    // post-run actions, and the window closes.
    theBackupManager.m_ProjectDataManager.ResetRunState();
    AfxMessageBox("Failed to verify", MB_OK | MB_ICONERROR);
    m_nState = 1;
    // 0 is none of the outcome codes and so marks a run that ended before the backup.
    m_arrOutcomes.Add(0);
    SetAbortText(IDS_MON_CLOSE);
    GetDlgItem(IDC_MONITOR_LOG)->EnableWindow(TRUE);
    PostRunActions(1, 0, 0);
    // PostRunActions may have closed the dialog already, for a shutdown or an exit after the run;
    // otherwise it is closed here in any case.
    if (!m_bEnded)
        EndRunDialog(IDOK);
}

// wParam is 0 when the selection was collected. The totals go to the report first, then the
// destination is checked against the total size, and only then does the backup worker start.
LRESULT CBackupMonitorDlg::OnVerifyDone(WPARAM wParam, LPARAM)
{
    // After Abort (even while it still waits for the worker) nothing starts.
    if (m_bEnded || m_bAborting || m_bAborted)
        return 0;
    if (wParam != 0) {
        EndUnverifiedRun();
        return 0;
    }
    CString line, size;
    line.Format("%s %d %s", LoadText(IDS_MON_TOTAL_ITEMS).GetString(), theBackupManager.GetTotalFiles(),
                LoadText(IDS_ITEMS).GetString());
    theBackupManager.AddLogText(line, 0);
    size = theGlobals.FormatSize(static_cast<__int64>(theBackupManager.GetTotalSize()));
    line.Format("%s %s", LoadText(IDS_MON_TOTAL_SIZE).GetString(), size.GetString());
    theBackupManager.AddLogText(line, 0);
    theBackupManager.AddLogText(CString(), 0);

    // A failed space check closes the dialog with its own result and does not pass through
    // EndOfRun: no summary, no post-run actions, and the exit code stays 1.
    if (theBackupManager.CheckDestinationSpace(theBackupManager.GetTotalSize()) != 0) {
        theBackupManager.ShowError(53);
        EndRunDialog(5011);
        return 0;
    }
    SetStatus(IDS_MON_STARTING_BACKUP, TRUE, FALSE);
    if (BeginBackupWorker() != 0) {
        // The engine said why in the report; the run failed before it began.
        EndOfRun(kBackupIncomplete);
    }
    return 0;
}

// The sender hands over a movable global block with the text, and this handler owns it from here
// on. The text is copied into a CString before the block is unlocked and freed, so nothing below
// touches the block.
LRESULT CBackupMonitorDlg::OnStatusText(WPARAM wParam, LPARAM lParam)
{
    HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
    if (hText == NULL)
        return 0;
    const char* p = static_cast<const char*>(::GlobalLock(hText));
    CString text = p != NULL ? p : "";
    ::GlobalUnlock(hText);
    ::GlobalFree(hText);
    int type = static_cast<int>(wParam);
    // For these types the text names an item being verified, so the verifying word goes in front
    // of it.
    if (type == 25 || type == 27 || type == 42)
        text = LoadText(IDS_VERIFYING_ITEM) + " " + text;
    SetStatusText(text);
    return 0;
}

// wParam points to the engine's notifier, which is read in place and not freed here. While its
// running event is set the message moves the bar or changes the status; once it is reset, the
// message settles the bar at one of its ends.
LRESULT CBackupMonitorDlg::OnProgress(WPARAM wParam, LPARAM lParam)
{
    CProgressNotifier* pNotifier = reinterpret_cast<CProgressNotifier*>(wParam);
    if (pNotifier == NULL)
        return 0;
    const int kind = pNotifier->m_nActionKind;
    if (pNotifier->m_evRunning.IsSet()) {
        if (kind == 0)
            return 0;
        // m_bRangeChanged asks for a new range and is cleared once that is applied. After a kind
        // with a sub-action bit has set the range, m_bRangeTaken blocks later changes, so the
        // scale does not jump while sub-actions follow one another.
        if (pNotifier->m_bRangeChanged && !m_bRangeTaken) {
            if (kind & kKindSubActions)
                m_bRangeTaken = 1;
            pNotifier->m_bRangeChanged = 0;
            m_Progress.SetRange(0, HasOwnRange(kind) ? pNotifier->m_ullActionTotal : pNotifier->m_ullRunTotal);
        }
        // The order decides, as the masks overlap. Kind 0x2 matches the position mask too but
        // stops at the updating text; 0x10 gives the deleting text. Kind 0x4 reaches the last
        // branch and, being in kKindSubActions, shows the action's own count, while 0x1 or 0x40
        // shows the run's.
        if (kind & kKindUpdating)
            SetStatus(IDS_MON_UPDATING_BACKUP, FALSE, FALSE);
        else if (kind & kKindDeleting)
            SetStatus(IDS_MON_DELETING, FALSE, FALSE);
        else if (kind & kKindPosition)
            m_Progress.SetPos((kind & kKindSubActions) ? pNotifier->m_ullActionDone : pNotifier->m_ullRunDone);
        return 0;
    }
    // Non-zero empties the bar; zero fills it to the total that fits the kind, even if the last
    // position message fell short of it.
    if (lParam != 0) {
        m_Progress.SetPos(0);
    } else {
        pNotifier->m_bRangeChanged = 0;
        m_Progress.SetPos(HasOwnRange(kind) ? pNotifier->m_ullActionTotal : pNotifier->m_ullRunTotal);
    }
    return 0;
}

// wParam is the engine's code, and the meaning of lParam depends on it: a text pointer, a string
// id, a count, a position or a result. Texts are checked with IsReadableText before they are used,
// while the counters advance whether or not the text can be shown. Codes not listed are ignored.
LRESULT CBackupMonitorDlg::OnNotify(WPARAM wParam, LPARAM lParam)
{
    CString text;
    switch (static_cast<int>(wParam)) {
    case 0:
        m_nNewFiles++;
        if (IsReadableText(lParam)) {
            UINT verb = theBackupManager.m_ProjectDataManager.m_nSecurity == kSecurityAES ? IDS_MON_ADDING_ENCRYPTING
                                                                                          : IDS_MON_ADDING;
            text.Format("%s %s", LoadText(verb).GetString(), reinterpret_cast<const char*>(lParam));
            SetStatusText(text);
        }
        break;
    case 1:
        if (IsReadableText(lParam))
            SetStatusText(reinterpret_cast<const char*>(lParam));
        break;
    case 2:
        SetStatusText(LoadText(static_cast<UINT>(lParam)));
        break;
    case 3:
        m_nSameFiles++;
        break;
    case 4:
        m_nFilesProcessed = static_cast<int>(lParam);
        break;
    case 5:
        SetStatus(IDS_MON_PREPARING, FALSE, FALSE);
        m_nFilesTotal = static_cast<int>(lParam);
        break;
    case 6:
        // One engine code carries both results: lParam 0 becomes kBackupComplete, anything else
        // kBackupIncomplete. The status is set before EndOfRun, which may start the next stage and
        // put its own text there.
        if (lParam == 0) {
            theBackupManager.PlayEventSound(0);
            SetStatus(IDS_MON_BACKUP_COMPLETE, FALSE, FALSE);
            EndOfRun(kBackupComplete);
        } else {
            theBackupManager.PlayEventSound(1);
            SetStatus(IDS_MON_BACKUP_INCOMPLETE, FALSE, FALSE);
            EndOfRun(kBackupIncomplete);
        }
        break;
    case 9:
        m_nMissingFiles++;
        break;
    case 10:
        m_nSkippedFiles++;
        text.Format("%d", m_nSkippedFiles);
        SetDlgItemText(IDC_MONITOR_SKIPPED, text);
        break;
    case 11:
        if (IsReadableText(lParam)) {
            text.Format("%s %s", LoadText(IDS_MON_UPDATING).GetString(), reinterpret_cast<const char*>(lParam));
            SetStatusText(text);
        }
        m_nUpdatedFiles++;
        break;
    case 12:
        m_Progress.SetLastSection(m_Progress.GetPos_Total());
        break;
    case 22:
        if (IsReadableText(lParam)) {
            text.Format("%s %s", LoadText(IDS_VERIFYING).GetString(), reinterpret_cast<const char*>(lParam));
            SetStatusText(text);
        }
        break;
    case 23:
        text.Format("%s %s%s", LoadText(IDS_VERIFY_TESTED).GetString(),
                    IsReadableText(lParam) ? reinterpret_cast<const char*>(lParam) : "",
                    LoadText(IDS_VERIFY_FAILED).GetString());
        SetStatusText(text);
        theBackupManager.AddLogText(text, 1);
        break;
    case 25:
        theBackupManager.PlayEventSound(5);
        SetStatus(IDS_VERIFY_COMPLETE_MSG, FALSE, FALSE);
        EndOfRun(kTestPassed);
        break;
    case 26:
        theBackupManager.PlayEventSound(6);
        SetStatus(IDS_VERIFY_ERRORS_MSG, FALSE, FALSE);
        EndOfRun(kTestFailed);
        break;
    case 28:
        m_Progress.SetPos(static_cast<ULONGLONG>(lParam));
        // Painted at once, without waiting for the queue to run empty and deliver WM_PAINT.
        m_Progress.UpdateWindow();
        break;
    case 29:
        SetStatus(IDS_SFX_DONE, FALSE, FALSE);
        EndOfRun(kSFXBuilt);
        break;
    case 30:
        SetStatus(IDS_SFX_FAILED, FALSE, FALSE);
        EndOfRun(kSFXFailed);
        break;
    default:
        break;
    }
    return 0;
}

// Each string resource is itself the format and must hold exactly one integer placeholder for its
// counter.
void CBackupMonitorDlg::WriteSummary()
{
    const struct { UINT id; int value; } lines[] = {
        {IDS_MON_FILES_PROCESSED, m_nFilesProcessed}, {IDS_MON_NEW_FILES, m_nNewFiles},
        {IDS_MON_SAME_FILES, m_nSameFiles},           {IDS_MON_MISSING_FILES, m_nMissingFiles},
        {IDS_MON_UPDATED_FILES, m_nUpdatedFiles},     {IDS_MON_SKIPPED_FILES, m_nSkippedFiles},
    };
    for (const auto& line : lines) {
        CString text;
        text.Format(LoadText(line.id), line.value);
        theBackupManager.AddLogText(text, 0);
    }
}

// Follows a complete backup when the script asks for verification. The result comes back through
// OnNotify as kTestPassed or kTestFailed; a test that cannot start is reported as failed straight
// away, from inside the EndOfRun call that asked for it.
void CBackupMonitorDlg::StartTest()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupMonitorDlg::StartTest");
    m_Progress.ClearLongProgress();
    // EndOfRun has just set this to 1; back at 0, the button stops the test instead of closing the
    // window.
    m_nState = 0;
    SetAbortText(IDS_MON_ABORT);
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    if (BeginTestWorker(job.GetJobOutputFilePath(), job.GetCompressionType()) != 0)
        EndOfRun(kTestFailed);
}

// Asks the manager which step is due and passes it on. Only a build gets the bar, the status and
// an abortable state; its end arrives later as kSFXBuilt or kSFXFailed. On FALSE the caller must
// finish the run itself.
BOOL CBackupMonitorDlg::SelfExtractingStep()
{
    ULONGLONG ullSize = 0;
    int step = GetSFXStep(&ullSize);
    if (step == CBackupManager::kSFXBuild) {
        m_Progress.ClearLongProgress();
        m_Progress.SetRange(0, ullSize);
        SetStatus(IDS_SFX_STEP, FALSE, FALSE);
        m_nState = 0;
    }
    return RunSFXStep(step);
}

void CBackupMonitorDlg::StartEngine()
{
    theBackupManager.InitializeOnStartup();
}

// TRUE means started here, while the backup and test starters below return 0 for success; an
// override has to keep each convention.
BOOL CBackupMonitorDlg::BeginVerifyWorker()
{
    return theBackupManager.VerifySelectedItems_Start(this, -1);
}

int CBackupMonitorDlg::BeginBackupWorker()
{
    return theBackupManager.StartBackup(m_hWnd);
}

int CBackupMonitorDlg::BeginTestWorker(const CString& archivePath, BOOL bPathNamesFile)
{
    return theBackupManager.StartTest(m_hWnd, archivePath, bPathNamesFile, FALSE);
}

int CBackupMonitorDlg::GetSFXStep(ULONGLONG* pSize)
{
    return theBackupManager.GetSFXStep(pSize);
}

BOOL CBackupMonitorDlg::RunSFXStep(int step)
{
    return theBackupManager.RunSFXStep(step, m_hWnd);
}

// Decides what follows a finished stage. With verification asked for and a medium other than tape
// or FTP, a good run goes from kBackupComplete to StartTest, then from kTestPassed to the
// self-extracting step, then from kSFXBuilt to PostRunActions. Each return after a started stage
// leaves the rest to that stage's own end message, so PostRunActions must not run before it.
void CBackupMonitorDlg::EndOfRun(int outcome)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupMonitorDlg::EndOfRun");
    if (m_bEnded)
        return;
    m_arrOutcomes.Add(static_cast<DWORD>(outcome));
    // Finished for now: the button closes and the log can be opened. A further stage sets the
    // state back to 0.
    m_nState = 1;
    SetAbortText(IDS_MON_CLOSE);
    GetDlgItem(IDC_MONITOR_LOG)->EnableWindow(TRUE);

    CKRSEngine& script = ScriptEngine();
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    switch (outcome) {
    case kBackupComplete: {
        m_Progress.SetPosMax();
        WriteSummary();
        const int media = job.GetMediaType();
        // Tape and FTP were already checked during the writing, so a separate test pass is left
        // out for them.
        const BOOL verifiedWhileWriting = media == kMediaTape || media == kMediaFTP;
        if (script.IsVerify() && !verifiedWhileWriting) {
            StartTest();
            return;
        }
        theBackupManager.m_HtmlReport.SetInsertTag(kBackupVerTag);
        theBackupManager.AddLogString(script.IsVerify() ? IDS_VERIFY_DONE_OK : IDS_MON_USER_DECLINED, 0);
        if (SelfExtractingStep())
            return;
        PostRunActions(0, 1, 0);
        return;
    }
    case kBackupIncomplete:
        m_Progress.SetPosMin();
        WriteSummary();
        PostRunActions(1, 0, 0);
        return;
    case kTestPassed:
        m_Progress.SetPosMax();
        if (SelfExtractingStep())
            return;
        PostRunActions(0, 1, 1);
        return;
    case kTestFailed:
        m_Progress.SetPosMin();
        // The archive was written, so backupStatus is 1 although the run failed; it is 0 only
        // where the backup itself did not finish.
        PostRunActions(1, 1, 2);
        return;
    case kSFXBuilt:
        m_Progress.SetPosMax();
        PostRunActions(0, 1, 1);
        return;
    case kSFXFailed:
        m_Progress.SetPosMin();
        PostRunActions(1, 1, 1);
        return;
    default:
        return;
    }
}

// Closes the books of a run in a fixed order: exit code, purge, mail programs, report, mail, log
// window, then shutdown or exit. The first argument is only a lower bound for failure, as the
// report's own flag can still turn a good outcome into a failed run.
void CBackupMonitorDlg::PostRunActions(int failed, int backupStatus, int verifyStatus)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupMonitorDlg::PostRunActions");
    // A line of the report that says error fails the run, whatever the
    // outcome was.
    const BOOL bFailed = failed != 0 || theBackupManager.m_bRunFailed;
    // The only place where the exit code can become 0; a run that never gets here keeps the 1 it
    // began with.
    m_nExitCode = bFailed ? 1 : 0;

    CKRSEngine& script = ScriptEngine();
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    // Old runs go only when this one can take their place.
    if (!bFailed && job.m_bTimeStamp && job.m_nPurgeMode != 0)
        job.PurgeBackedupFiles();
    if (theGlobals.m_Registry.AutoOpenOE)
        theBackupManager.AddLogText("Outlook Express is not started again: not available in this build", 2);
    if (theGlobals.m_Registry.AutoOpenOL)
        theBackupManager.m_DataOLManager.StartOutlook();

    // The report holds every line of the run, the post-run actions' too; the
    // mail may add some, so it is written again after it.
    const INT_PTR nLines = theBackupManager.m_arrRunReport.GetSize();
    job.WriteBackupLog(theBackupManager.m_HtmlReport.GetText());
    BOOL bMailed = m_fnSendReportMail ? m_fnSendReportMail(bFailed, backupStatus, verifyStatus)
                                      : theBackupManager.SendReportMail(bFailed, backupStatus, verifyStatus);
    // More lines than before the mail means the mail step reported something, so the file on disk
    // is out of date.
    if (theBackupManager.m_arrRunReport.GetSize() != nLines)
        job.WriteBackupLog(theBackupManager.m_HtmlReport.GetText());
    // The log also opens when the mail failed, even if the script did not ask for it.
    if (script.IsShowLogFile() || !bMailed) {
        // Posted, so the click is handled by the loop below. That loop gives the log time to open
        // before a shutdown or an exit ends the dialog.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_MONITOR_LOG, BN_CLICKED), 0);
        DWORD until = ::GetTickCount() + m_nLogWaitMs;
        MSG msg;
        // The signed difference survives the wrap of the tick count: with until at 0x100 and the
        // clock at 0xFFFFFF00 it is 0x200, so 512 ms are left.
        while (static_cast<int>(until - ::GetTickCount()) > 0) {
            while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            ::Sleep(20);
        }
    }
    // Shutdown closes the dialog by itself, whatever the exit setting says.
    if (script.IsShutdownComputer()) {
        theBackupManager.ShutdownComputer();
        EndRunDialog(IDOK);
        return;
    }
    if (script.IsExitAfterRun())
        EndRunDialog(IDOK);
}

// One button with three meanings: during the countdown it drops the run, during a stage it stops
// the workers and leaves the window open for the log, and after the end it closes the window.
void CBackupMonitorDlg::OnAbort()
{
    if (!m_bStarted) {
        KillTimer(kCountdownTimer);
        EndRunDialog(IDCANCEL);
        return;
    }
    if (m_bAborting)
        return;  // the wait below runs the message loop: a second click lands here
    if (m_nState == 0) {
        m_bAborting = TRUE;
        SetStatus(IDS_MON_ABORTING, TRUE, TRUE);
        StopWorkers();
        SetAbortText(IDS_MON_CLOSE);
        GetDlgItem(IDC_MONITOR_LOG)->EnableWindow(TRUE);
        SetStatus(IDS_MON_ABORTED, TRUE, TRUE);
        m_nState = 1;
        // Set after the wait, because messages handled during it may have gone through
        // PostRunActions and changed the code.
        m_nExitCode = 1;
        // Raised before m_bAborting is dropped, so there is no moment at which OnVerifyDone would
        // find both flags clear.
        m_bAborted = TRUE;
        m_bAborting = FALSE;
        return;
    }
    EndRunDialog(IDCANCEL);
}

// The verification has its own event; the other engine stages show in the notifier's.
BOOL CBackupMonitorDlg::IsWorkerRunning() const
{
    return theBackupManager.m_evVerifyRunning.IsSet() || theBackupManager.m_Notifier.m_evRunning.IsSet();
}

void CBackupMonitorDlg::StopWorkers()
{
    // The waits run the message loop: what the workers post meanwhile is
    // handled, and must start nothing new.
    CWaitCursor wait;
    // The stop request has to come before the wait, which has no time limit and ends only when the
    // worker resets its running event.
    if (theBackupManager.m_evVerifyRunning.IsSet()) {
        theBackupManager.m_evVerifyStop.Set();
        theBackupManager.m_evVerifyRunning.WaitUntilReset(INFINITE);
    }
    theBackupManager.Abort();
}

// OnOK is overridden as empty as well, so neither Enter nor Esc can end a run by accident.
void CBackupMonitorDlg::OnCancel()
{
    // Esc asks for help, as the help button does.
    OnHelp();
}

// Unlike Abort, this ends the dialog in the same call, so running workers are stopped and waited
// for first.
void CBackupMonitorDlg::OnClose()
{
    KillTimer(kCountdownTimer);
    if (m_bAborting)
        return;  // Abort is waiting for the workers; it ends the run itself
    if (IsWorkerRunning()) {
        if (AfxMessageBox(IDS_TASK_IN_PROGRESS, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The program ends with the window: its workers end first, and the
        // work folder goes only after them.
        m_bAborting = TRUE;
        StopWorkers();
        m_bAborting = FALSE;
        m_bAborted = TRUE;
        m_nExitCode = 1;
    }
    // IDOK even when the countdown or a stage was cut short: the exit code, still 1 then, tells
    // the failure.
    EndRunDialog(IDOK);
}

void CBackupMonitorDlg::OnLog()
{
    theBackupManager.m_ProjectDataManager.ShowBackupLog(CString());
}

void CBackupMonitorDlg::OnHelp()
{
    theGlobals.ShowHelp(kHelpTopic);
}

void CBackupMonitorDlg::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    CKPageDlgBase::OnActivateApp(bActive, dwThreadID);
}

LRESULT CBackupMonitorDlg::OnTrayNotification(WPARAM wParam, LPARAM lParam)
{
    return m_Tray.OnTrayNotification(wParam, lParam);
}

LRESULT CBackupMonitorDlg::OnColorsChanged(WPARAM, LPARAM)
{
    Invalidate(TRUE);
    return 0;
}

void CBackupMonitorDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Declared after the paint DC and so destroyed before it; the memory DC still has a valid
    // target at its end.
    CMemoryDC mem(&dc);
    mem.FillSolidRect(&rc, theColors[25]);
    HBITMAP hBand = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_MONITOR_BAND), IMAGE_BITMAP, 0, 0, 0));
    if (hBand != NULL) {
        // The band sits on the bottom edge: in a client area 300 high it starts at 273.
        theGlobals.DrawBitmap(hBand, &mem, 0, rc.bottom - kBandHeight);
        ::DeleteObject(hBand);
    }
}

// Undoes what OnInitDialog set up outside the window: the published handle and the prompt handler.
void CBackupMonitorDlg::OnDestroy()
{
    KillTimer(kCountdownTimer);
    CKPageDlgBase::OnDestroy();
    // Cleared so that no other instance reads the handle of a destroyed window.
    GetInstanceSection().SetMainWnd(NULL);
    if (m_hIcon != NULL) {
        ::DestroyIcon(m_hIcon);
        m_hIcon = NULL;
    }
    // Gives prompts back to the handler that was active before the dialog, so later message boxes
    // are no longer logged as part of this run.
    AfxSetPromptHandler(m_pOldPrompts);
    m_pOldPrompts = NULL;
}
