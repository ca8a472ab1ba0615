/*
 * Confirms and starts a restore, then turns the engine's window messages into texts, bar positions
 * and button states. OnSetActive clears the page, asks the question and calls BeginRestore; on
 * result 0 the page stays and later reports arrive in OnEngineNotify and OnEngineProgress.
 * Frequent updates go through SetRunText and SetBarPositions into a waiting store, which
 * RefreshSoon writes out at a limited rate. State changes are written directly, after the store
 * has been flushed or dropped, so that no late timer can overwrite them. RunEnded and OnAbort both
 * hand the buttons and the main menu back.
 */
#include "CKPage_StartRestore.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CDlg_RestoreConfirmation.h"
#include "CGlobals.h"
#include "CKPropertiesPages.h"
#include "CMemoryDC.h"
#include "CProgressNotifier.h"
#include "CTraceScope.h"
#include "CWaitCursorScope.h"
#include "CWizardHost.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

const UINT kPageHome = 2001, kPageRestoreDataView = 2058;
const UINT kExitCommand = 32774;
const int kImageAbort = 6;
const int kPanelTitleOffset = 12;
const int kRestoreGroup = 2;
const int kRunningSideBarView = 4;
const UINT kSoundRestoreComplete = 2, kSoundRestoreErrors = 3;

// R_StartRestore's results that do not start a worker.
const int kPreparationCancelled = 9;
const int kNothingToRestore = 26;

// The engine's status codes for this page.
enum {
    kNotifyStatusString = 13,
    kNotifyStatusId = 14,
    kNotifyItemPath = 15,
    kNotifyCategoryDone = 16,
    kNotifyRestoreDone = 17,
    kNotifyRestoreStart = 18,
    kNotifyCategoryRange = 19,
    kNotifyRange = 20,
};

const UINT_PTR kRefreshTimer = 1;
const COLORREF kProgressBackground = RGB(0xC8, 0xC8, 0xC8);

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

// An id without a string resource gives an empty text, since a failed load leaves the new CString
// as it was.
CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A text handed over by pointer: shown only when it can be read whole.
BOOL IsReadableText(LPARAM lParam)
{
    const char* p = reinterpret_cast<const char*>(lParam);
    return p != NULL && !::IsBadStringPtrA(p, 4096);
}

const UINT kValueTexts[] = {IDC_SR_FILE, IDC_SR_TOTAL_ITEMS, IDC_SR_TOTAL_SIZE, IDC_SR_CURRENT_ITEM,
                            IDC_SR_CURRENT_FILE};
// Abort is left out on purpose: it is usable while these are not, so each caller of EnableButtons
// sets it separately.
const UINT kNavigation[] = {IDC_SR_VIEW_LOG, IDC_SR_HOME, IDC_SR_QUIT};

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_StartRestore, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_SR_VIEW_LOG, &CKPage_StartRestore::OnViewLog)
    ON_BN_CLICKED(IDC_SR_HOME, &CKPage_StartRestore::OnZada)
    ON_BN_CLICKED(IDC_SR_QUIT, &CKPage_StartRestore::OnQuit)
    ON_BN_CLICKED(IDC_SR_ABORT, &CKPage_StartRestore::OnAbort)
    ON_MESSAGE(WM_COLORS_CHANGED, &CKPage_StartRestore::OnColorsChanged)
    ON_MESSAGE(WM_ENGINE_PROGRESS, &CKPage_StartRestore::OnEngineProgress)
    ON_MESSAGE(WM_ENGINE_NOTIFY, &CKPage_StartRestore::OnEngineNotify)
END_MESSAGE_MAP()

CKPage_StartRestore::CKPage_StartRestore()
    : CKPageFrame(IDD, KPageCaption::TopLevel, IDS_SR_TITLE, "CKPage_StartRestore"),
      m_ullFinished(0),
      m_bSubAction(FALSE),
      m_lLastResult(-1),
      m_nRefreshMs(250),
      m_bBarsWaiting(FALSE),
      m_ullItemWaiting(0),
      m_ullOverallWaiting(0),
      m_dwLastFlush(0),
      m_bFlushTimer(FALSE)
{
}

CKPage_StartRestore::~CKPage_StartRestore() = default;

// DDX_Control attaches the members to their controls at the first exchange; until then the bars
// and buttons have no window to work on.
void CKPage_StartRestore::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SR_ITEM_BAR, m_ItemProgress);
    DDX_Control(pDX, IDC_SR_OVERALL_BAR, m_OverallProgress);
    DDX_Control(pDX, IDC_SR_VIEW_LOG, m_btnViewLog);
    DDX_Control(pDX, IDC_SR_ABORT, m_btnAbort);
    DDX_Control(pDX, IDC_SR_HOME, m_btnZada);
    DDX_Control(pDX, IDC_SR_QUIT, m_btnQuit);
}

BOOL CKPage_StartRestore::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    m_Panel.SetRectFromDlgItem(IDC_SR_PANEL, this, FALSE, FALSE, kPanelTitleOffset);
    m_Panel.LoadTitle(IDS_SR_INFO_TITLE);
    ApplyPanelColors();

    for (CKProgressCtrlXEX* pBar : {&m_ItemProgress, &m_OverallProgress}) {
        pBar->SetRange(0, 100);
        pBar->SetPos(0);
        // Slot 22 may be unset, which reads as (COLORREF)-1; the second text colour then falls
        // back to slot 21 so that the percentage stays in a real colour.
        const COLORREF second = Slot(22);
        pBar->SetTextColor(Slot(21), second != (COLORREF)-1 ? second : Slot(21));
        COLORREF gradient[2] = {Slot(19), Slot(20)};
        pBar->SetGradientColors(gradient, 2);
        pBar->m_clrBackground = kProgressBackground;
        pBar->SetTextFormat("%d%%", 0x100);
    }
    theGlobals.StyleNavButton(&m_btnViewLog, -1);
    theGlobals.StyleNavButton(&m_btnZada, -1);
    theGlobals.StyleNavButton(&m_btnQuit, -1);
    theGlobals.StyleNavButton(&m_btnAbort, kImageAbort);

    const struct { UINT id; CSize tl, br; } anchors[] = {
        {IDC_SR_PANEL, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT},
        {IDC_SR_VIEW_LOG, ANCHOR_TOP_RIGHT, ANCHOR_NONE},
        {IDC_SR_HOME, ANCHOR_TOP_RIGHT, ANCHOR_NONE},
        {IDC_SR_QUIT, ANCHOR_TOP_RIGHT, ANCHOR_NONE},
        {IDC_SR_ITEM_BAR, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT},
        {IDC_SR_OVERALL_BAR, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT},
        {IDC_SR_ITEM_BAR_LABEL, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE},
        {IDC_SR_OVERALL_BAR_LABEL, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE},
        {IDC_SR_ABORT, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE},
        {IDC_SR_FILE, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
        {IDC_SR_TOTAL_ITEMS, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
        {IDC_SR_CURRENT_ITEM, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
        {IDC_SR_CURRENT_FILE, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
    };
    // A control that the template lacks is skipped, so the table may name more than the dialog
    // holds.
    for (const auto& a : anchors)
        if (CWnd* pControl = GetDlgItem(a.id))
            AddAnchor(pControl->m_hWnd, a.tl, a.br);
    // The stub has no start page to go back to.
    if (IsRestoreStubWizard())
        m_btnZada.ShowWindow(SW_HIDE);
    return TRUE;
}

void CKPage_StartRestore::ApplyPanelColors()
{
    m_Panel.SetColors(Slot(7), Slot(10), Slot(6), Slot(2));
    m_Panel.SetGradientColors(Slot(11), Slot(12));
}

// The background goes first because the caption and the panel are drawn over it. The locals are
// destroyed in reverse order, so the memory DC goes while the paint DC it was built on still
// exists.
void CKPage_StartRestore::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    ClipChildren(&mem);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, GetPageBackground());
    m_pCaption->Draw(&mem);
    m_Panel.Draw(&mem);
}

void CKPage_StartRestore::OnSize(UINT nType, int cx, int cy)
{
    CKPageFrame::OnSize(nType, cx, cy);
    // A size message can arrive before the dialog is set up, when there is no panel control to
    // measure. The base class has handled the resize by now, so the rectangle read below is the
    // current one.
    if (nType == SIZE_MINIMIZED || !m_bInitDone)
        return;
    m_Panel.SetRectFromDlgItem(IDC_SR_PANEL, this, FALSE, FALSE, kPanelTitleOffset);
}

LRESULT CKPage_StartRestore::OnColorsChanged(WPARAM wParam, LPARAM lParam)
{
    ApplyPanelColors();
    return CKPageFrame::OnColorsChanged(wParam, lParam);
}

void CKPage_StartRestore::EnableButtons(BOOL bEnable)
{
    for (UINT nID : kNavigation)
        EnableButton(nID, bEnable);
}

// Keeps one text per control, the newest. If three file names arrive within one interval, the
// first two are replaced in the map and only the third is ever shown.
void CKPage_StartRestore::SetRunText(UINT nID, const CString& text)
{
    m_mapWaitingTexts.SetAt(nID, text);
    RefreshSoon();
}

void CKPage_StartRestore::SetBarPositions(ULONGLONG ullItem, ULONGLONG ullOverall)
{
    m_ullItemWaiting = ullItem;
    m_ullOverallWaiting = ullOverall;
    m_bBarsWaiting = TRUE;
    RefreshSoon();
}

// With 250 ms and a last write at tick 1000, an update at 1100 only starts the timer, while one at
// 1260 is written at once and cancels it. The subtraction is unsigned, so it stays right when the
// tick count wraps to zero.
void CKPage_StartRestore::RefreshSoon()
{
    if (m_nRefreshMs == 0 || ::GetTickCount() - m_dwLastFlush >= m_nRefreshMs) {
        Refresh();
        return;
    }
    // The flag keeps one timer running; calling SetTimer again with the same id would restart its
    // interval at each update.
    if (!m_bFlushTimer) {
        m_bFlushTimer = TRUE;
        SetTimer(kRefreshTimer, m_nRefreshMs, NULL);
    }
}

// Writes all that waits and then empties the store through DropWaiting, which also stops the
// timer. The time is taken last, so the interval counts from the end of the writing.
void CKPage_StartRestore::Refresh()
{
    POSITION pos = m_mapWaitingTexts.GetStartPosition();
    while (pos != NULL) {
        UINT nID = 0;
        CString text;
        m_mapWaitingTexts.GetNextAssoc(pos, nID, text);
        SetDlgItemText(nID, text);
    }
    if (m_bBarsWaiting) {
        m_ItemProgress.SetPos(m_ullItemWaiting);
        m_OverallProgress.SetPos(m_ullOverallWaiting);
    }
    DropWaiting();
    m_dwLastFlush = ::GetTickCount();
}

// Forgets waiting values without showing them. Code that writes a final state calls this first;
// otherwise a pending timer would put an old file name or bar position over it.
void CKPage_StartRestore::DropWaiting()
{
    if (m_bFlushTimer) {
        KillTimer(kRefreshTimer);
        m_bFlushTimer = FALSE;
    }
    m_mapWaitingTexts.RemoveAll();
    m_bBarsWaiting = FALSE;
}

// The timer works as a one-shot: Refresh kills it, and the next update that comes too early starts
// it again.
void CKPage_StartRestore::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kRefreshTimer) {
        Refresh();
        return;
    }
    CKPageFrame::OnTimer(nIDEvent);
}

// Waiting values are dropped before the controls are blanked, so nothing from an earlier run can
// reappear on the cleared page. The result goes back to -1, meaning that no end notification has
// come yet.
void CKPage_StartRestore::ResetProgress()
{
    DropWaiting();
    for (UINT nID : kValueTexts)
        SetDlgItemText(nID, "");
    for (CKProgressCtrlXEX* pBar : {&m_ItemProgress, &m_OverallProgress}) {
        pBar->ClearLongProgress();
        pBar->SetRange(0, 100);
        pBar->SetPos(0);
    }
    m_ullFinished = 0;
    m_bSubAction = FALSE;
    m_lLastResult = -1;
}

void CKPage_StartRestore::ShowBackupPath()
{
    SetDlgItemText(IDC_SR_FILE, theBackupManager.m_ArchiveState.m_csArchivePath);
}

// Every answer but IDOK counts as a refusal, including the -1 that DoModal returns when the dialog
// cannot be created, so a failed dialog never starts a restore.
INT_PTR CKPage_StartRestore::AskConfirmation()
{
    CDlg_RestoreConfirmation dialog(this);
    return dialog.DoModal() == IDOK ? IDOK : IDCANCEL;
}

int CKPage_StartRestore::BeginRestore()
{
    // The report template is written first; its result tells nothing.
    theBackupManager.R_PreStartRestore();
    return theBackupManager.R_StartRestore(m_hWnd);
}

void CKPage_StartRestore::AbortEngine()
{
    theBackupManager.Abort();
}

// WholeCount reads its total through this; OnEngineProgress uses the notifier that its message
// carries instead.
CProgressNotifier& CKPage_StartRestore::Notifier()
{
    return theBackupManager.m_Notifier;
}

// The page starts with all its buttons off and is cleared before the question appears. Each path
// then ends in one of two ways: the engine is running and this page stays, or the wizard goes back
// to the restore data view.
void CKPage_StartRestore::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    EnableButtons(FALSE);
    EnableButton(IDC_SR_ABORT, FALSE);
    ResetProgress();
    ShowBackupPath();
    CWizardHost* pHost = GetWizardHost();
    if (pHost != NULL)
        pHost->UpdateSideBarPage(kRestoreGroup, IDD);

    if (AskConfirmation() != IDOK) {
        GoToPage(kPageRestoreDataView, FALSE);
        return;
    }

    // While the run is prepared only Quit and Abort can be pressed.
    EnableButtons(TRUE);
    EnableButton(IDC_SR_VIEW_LOG, FALSE);
    EnableButton(IDC_SR_HOME, FALSE);
    EnableButton(IDC_SR_ABORT, TRUE);
    SetDlgItemText(IDC_SR_CURRENT_ITEM, LoadText(IDS_PREPARING_DATA));
    int result;
    {
        // The inner block ends the wait cursor before any message box below can open.
        CWaitCursorScope wait;
        result = BeginRestore();
    }
    // From here the run is driven by messages: Abort stays enabled, and the start notification
    // turns the navigation buttons and the main menu off.
    if (result == 0) {
        if (pHost != NULL)
            pHost->UpdateSideBar(kRunningSideBarView, FALSE);
        return;
    }

    // No worker runs: nothing will report to this page, so it is given back
    // before the wizard returns to the restore selection.
    EnableButtons(TRUE);
    EnableButton(IDC_SR_ABORT, FALSE);
    SetDlgItemText(IDC_SR_CURRENT_ITEM, "");
    theBackupManager.EnableMainMenu(TRUE);
    // Having nothing to restore gets its own message, a cancelled preparation needs none because
    // the user chose it, and any other code is shown as an engine error.
    if (result == kNothingToRestore)
        AfxMessageBox(IDS_SR_NOTHING_SELECTED, MB_OK | MB_ICONERROR);
    else if (result != kPreparationCancelled)
        theBackupManager.ShowError(result);
    GoToPage(kPageRestoreDataView, FALSE);
}

// Writes what still waits and stops the timer, so no refresh is left pending on a page that is no
// longer active.
BOOL CKPage_StartRestore::OnKillActive(int, UINT)
{
    Refresh();
    return TRUE;
}

void CKPage_StartRestore::OnViewLog()
{
    theBackupManager.m_ProjectDataManager.ShowRestoreLog(CString());
}

void CKPage_StartRestore::OnZada()
{
    GoToPage(kPageHome, TRUE);
}

void CKPage_StartRestore::OnQuit()
{
    // The main window may destroy this page: nothing of it is touched after.
    theBackupManager.EnableMainMenu(TRUE);
    // The stub is closed by a posted message, which is handled after this handler has returned.
    // The full program gets its exit command by SendMessage, so that command runs inside this
    // call.
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && IsRestoreStubWizard())
        pMain->PostMessage(WM_CLOSE);
    else if (pMain != NULL)
        pMain->SendMessage(WM_COMMAND, kExitCommand, 0);
}

// Puts the page in its stopped state without waiting for an end notification. The waiting values
// are dropped before the bars go to their minimum, or the timer could move them again.
// m_lLastResult is not changed here.
void CKPage_StartRestore::OnAbort()
{
    {
        CWaitCursorScope wait;
        AbortEngine();
    }
    DropWaiting();
    m_ItemProgress.SetPosMin();
    m_OverallProgress.SetPosMin();
    theBackupManager.EnableMainMenu(TRUE);
    EnableButtons(TRUE);
    EnableButton(IDC_SR_ABORT, FALSE);
}

// The message carries only the low 32 bits of a size. For a total of 5,000,000,000 it brings
// 705,032,704; the low half of the notifier's total matches, so the full 5,000,000,000 is
// returned. If the halves differ, the total belongs to something else and the 32-bit count is used
// as it is.
ULONGLONG CKPage_StartRestore::WholeCount(LPARAM lParam)
{
    const DWORD low = static_cast<DWORD>(lParam);
    const ULONGLONG total = Notifier().m_ullRunTotal;
    return static_cast<DWORD>(total) == low ? total : low;
}

// Zero means success and any other result means errors. The closing texts and bar positions are
// written directly, past the rate limit, after the waiting ones are dropped, so the outcome shows
// at once and stays.
void CKPage_StartRestore::RunEnded(LPARAM result)
{
    DropWaiting();
    m_lLastResult = result;
    theBackupManager.EnableMainMenu(TRUE);
    EnableButtons(TRUE);
    EnableButton(IDC_SR_ABORT, FALSE);
    if (result == 0) {
        theBackupManager.PlayEventSound(kSoundRestoreComplete);
        SetDlgItemText(IDC_SR_CURRENT_FILE, LoadText(IDS_SR_COMPLETE));
        m_ItemProgress.SetPosMax();
        m_OverallProgress.SetPosMax();
    } else {
        theBackupManager.PlayEventSound(kSoundRestoreErrors);
        SetDlgItemText(IDC_SR_CURRENT_FILE, LoadText(IDS_SR_COMPLETE_ERRORS));
        m_ItemProgress.SetPosMin();
        m_OverallProgress.SetPosMin();
    }
    SetDlgItemText(IDC_SR_CURRENT_ITEM, "");
}

LRESULT CKPage_StartRestore::OnEngineNotify(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(wParam)) {
    case kNotifyStatusString: {
        // The sender allocated the text and leaves it to this page.
        CString* pText = reinterpret_cast<CString*>(lParam);
        if (pText != NULL) {
            // The map stores its own CString, so the sender's object can be deleted straight
            // after, even if the text is shown later.
            SetRunText(IDC_SR_CURRENT_ITEM, *pText);
            delete pText;
        }
        break;
    }
    case kNotifyStatusId:
        SetRunText(IDC_SR_CURRENT_ITEM, LoadText(static_cast<UINT>(lParam)));
        break;
    case kNotifyItemPath:
        if (IsReadableText(lParam))
            SetRunText(IDC_SR_CURRENT_FILE, reinterpret_cast<const char*>(lParam));
        break;
    case kNotifyCategoryDone:
        // Moves the base of the overall bar. After categories of 300 and 500 bytes it is 800, and
        // the next category's progress is added to that.
        m_ullFinished += WholeCount(lParam);
        break;
    case kNotifyRestoreDone:
        RunEnded(lParam);
        break;
    case kNotifyRestoreStart: {
        // Waiting values belong to the state before the start, so they are written out before the
        // ranges and totals change.
        Refresh();
        EnableButtons(FALSE);
        theBackupManager.EnableMainMenu(FALSE);
        const ULONGLONG total = theBackupManager.GetTotalSize();
        m_OverallProgress.SetRange(0, total);
        m_ullFinished = 0;
        SetDlgItemText(IDC_SR_TOTAL_SIZE, theGlobals.FormatSize(static_cast<__int64>(total)));
        CString text;
        text.Format("%d %s", theBackupManager.GetTotalFiles(), LoadText(IDS_ITEMS).GetString());
        SetDlgItemText(IDC_SR_TOTAL_ITEMS, text);
        break;
    }
    case kNotifyCategoryRange:
        // Flushed first, or a position left from the previous category would be written into the
        // new range after the bar was set to 0.
        Refresh();
        m_ItemProgress.SetRange(0, WholeCount(lParam));
        m_ItemProgress.SetPos(0);
        break;
    case kNotifyRange: {
        // Only the low 16 bits count, read as signed: 500 gives an upper bound of 500, while
        // 0xFFFF reads as -1 and gives 0.
        const short value = static_cast<short>(LOWORD(lParam));
        // A negative value gives an empty range, never a huge one.
        const ULONGLONG upper = value > 0 ? static_cast<ULONGLONG>(value) : 0;
        Refresh();
        m_ItemProgress.SetRange(0, upper);
        m_OverallProgress.SetRange(0, upper);
        break;
    }
    default:
        break;
    }
    return 0;
}

// Reports are ignored unless the notifier is marked as running and names an action. Positions go
// through the waiting store, but a new range is set at once.
LRESULT CKPage_StartRestore::OnEngineProgress(WPARAM wParam, LPARAM)
{
    CProgressNotifier* pNotifier = reinterpret_cast<CProgressNotifier*>(wParam);
    if (pNotifier == NULL || !pNotifier->m_evRunning.IsSet())
        return 0;
    const int kind = pNotifier->m_nActionKind;
    if (kind == 0)
        return 0;
    const BOOL bSubAction = (kind & CProgressNotifier::kSubActionMask) != 0;
    // The range is set when the notifier flags a change or when a sub-action begins. Clearing the
    // flag in the notifier keeps later reports from setting the same range again.
    if (pNotifier->m_bRangeChanged || (bSubAction && !m_bSubAction)) {
        m_bSubAction = bSubAction ? TRUE : FALSE;
        pNotifier->m_bRangeChanged = 0;
        const BOOL bOwnRange = kind == CProgressNotifier::kDelete || kind == CProgressNotifier::kRename;
        m_ItemProgress.SetRange(0, bOwnRange ? pNotifier->m_ullActionTotal : pNotifier->m_ullRunTotal);
    }
    const ULONGLONG position = bSubAction ? pNotifier->m_ullActionDone : pNotifier->m_ullRunDone;
    // The overall bar adds the finished categories to the current position: with 800 finished and
    // 50 done, the item bar gets 50 and the overall bar 850.
    SetBarPositions(position, m_ullFinished + position);
    return 0;
}
