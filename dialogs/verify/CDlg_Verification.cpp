/*
 * Totals the selected files before a backup and decides whether it may start. OnInitDialog checks
 * that the destination can be read and starts the collection, whose worker reports through
 * OnStatusText and finally OnVerifyDone, while a timer refreshes the totals. OnVerifyDone checks
 * the space, shows the number of discs or disks and enables Start, by click or countdown. The
 * caller learns the outcome from the EndDialog code: IDOK, IDCANCEL, kNoSpace or kNoData.
 * Cancelling waits for the worker to stop before the dialog ends.
 */
#include "CDlg_Verification.h"

#include <shlwapi.h>

#include "CBackupManager.h"
#include "CBusyCounter.h"
#include "CGlobals.h"
#include "CKException.h"
#include "CWaitCursorScope.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

// Disc codes of the recording engine.
const int kCDCodes[] = {0x202, 0x203, 0x212, 0x213};
const int kDVDCodes[] = {0x204, 0x205, 0x206, 0x207, 0x209, 0x210, 0x214};
// These two sizes are assumed for each disc after the first; the first one counts with its own
// capacity.
const ULONGLONG kCDBytes = 629145600ULL;    // 600 MiB
const ULONGLONG kDVDBytes = 4928307200ULL;  // 4700 MiB
const int kMaxFurtherDiscs = 100;

// Items whose texts are names rather than sentences.
BOOL IsNamedItemType(int type)
{
    return type == 25 || type == 27 || type == 42;
}

template <size_t N>
BOOL IsOneOf(int code, const int (&codes)[N])
{
    for (int c : codes)
        if (c == code)
            return TRUE;
    return FALSE;
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString FormatCount(UINT formatId, int n)
{
    CString text;
    text.Format(LoadText(formatId), n);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Verification, CDialog)
    ON_BN_CLICKED(IDC_VER_START, &CDlg_Verification::OnStart)
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_ENGINE_STATUSTEXT, &CDlg_Verification::OnStatusText)
    ON_MESSAGE(WM_ENGINE_VERIFYDONE, &CDlg_Verification::OnVerifyDone)
END_MESSAGE_MAP()

CDlg_Verification::CDlg_Verification(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_nTickMs(1000),
      m_nStatusMs(100),
      m_nCountdown(0),
      m_bStatusWaiting(FALSE),
      m_dwLastStatus(0)
{
}

// Adds discs until their sum reaches the estimate. With a first CD of 300 MiB and an estimate of
// 1000 MiB the sum goes 300, 900, 1500, so the result is 3. A result of 0 means that the disc code
// or the first capacity is unknown; for an unknown code *pFormatId keeps the caller's value.
int CDlg_Verification::CountDiscs(ULONGLONG firstCapacity, int discCode, ULONGLONG estimate, UINT* pFormatId)
{
    ULONGLONG further;
    if (IsOneOf(discCode, kCDCodes)) {
        further = kCDBytes;
        *pFormatId = IDS_VER_CDS;
    } else if (IsOneOf(discCode, kDVDCodes)) {
        further = kDVDBytes;
        *pFormatId = IDS_VER_DVDS;
    } else {
        return 0;
    }
    if (firstCapacity == 0)
        return 0;
    int n = 1;
    ULONGLONG sum = firstCapacity;
    // The limit counts the discs after the first, so n ends at 101 at most, however large the
    // estimate is.
    while (sum < estimate && n <= kMaxFurtherDiscs) {
        sum += further;
        n++;
    }
    return n;
}

int CDlg_Verification::CountDisks(ULONGLONG capacity, ULONGLONG estimate)
{
    if (capacity == 0)
        return 0;
    // The division drops the remainder and the 1 makes up for it: 2500 bytes on disks of 1000 give
    // 2 + 1 = 3.
    return static_cast<int>(estimate / capacity + 1);
}

void CDlg_Verification::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VER_FREE_SPACE, m_strFreeSpace);
    DDX_Text(pDX, IDC_VER_ITEM_COUNT, m_strItemCount);
    DDX_Text(pDX, IDC_VER_TOTAL_SIZE, m_strTotalSize);
    DDX_Text(pDX, IDC_VER_ESTIMATE, m_strEstimate);
}

BOOL CDlg_Verification::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_strVerifying = LoadText(IDS_VERIFYING_ITEM);
    const int media = theBackupManager.m_ProjectDataManager.GetMediaType();
    // The same two media for which ShowMediaCount writes a number; for others the field and its
    // label stay hidden.
    const BOOL bCounted = media == CProjectData::MEDIA_REMOVABLE || media == CProjectData::MEDIA_DVDCD;
    GetDlgItem(IDC_VER_DISKS)->ShowWindow(bCounted ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_VER_DISKS_LABEL)->ShowWindow(bCounted ? SW_SHOW : SW_HIDE);

    // The page behind is painted before the long work starts.
    CWnd* pMain = AfxGetMainWnd();
    CenterWindow(pMain);
    // A modal dialog normally appears only after OnInitDialog has returned, which would be too
    // late for the painting below.
    ShowWindow(SW_SHOW);
    if (pMain != NULL && pMain->GetSafeHwnd() != NULL)
        pMain->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    theBackupManager.m_DataShellFolders.StopSizeThread();
    theBackupManager.m_ProjectDataManager.SetVerificationWnd(m_hWnd);

    if (!CheckDestinationReadable()) {
        // EndDialog only marks the dialog as finished, so the function must return here to keep
        // the collection from starting.
        EndDialog(kNoSpace);
        return TRUE;
    }
    if (!StartCollection()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Reads the control texts into the members, including the free space field that
    // StartCollection was given. UpdateData(FALSE) in OnVerifyDone writes all four back and would
    // otherwise put an old text there.
    UpdateData(TRUE);
    SetTimer(kCollectTimer, m_nTickMs, NULL);
    return TRUE;
}

BOOL CDlg_Verification::CheckDestinationReadable()
{
    const CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    CString path;
    switch (job.GetMediaType()) {
    case CProjectData::MEDIA_LOCALLAN:
        path = job.m_csLocalLanPath;
        break;
    case CProjectData::MEDIA_REMOVABLE:
        path = job.m_csRemovableDrive;
        break;
    // Other media have no path to ask about here and pass.
    default:
        return TRUE;
    }
    // A full volume reads as 0 bytes free and is the space check's to
    // refuse; only a volume that cannot be asked at all stops here.
    char root[MAX_PATH] = "";
    // PathStripToRootA shortens the buffer in place, so it works on a copy: "D:\Backups\Daily"
    // becomes "D:\".
    lstrcpynA(root, path, MAX_PATH);
    ::PathStripToRootA(root);
    ULARGE_INTEGER avail, total, free;
    if (root[0] != 0 && ::GetDiskFreeSpaceExA(root, &avail, &total, &free))
        return TRUE;
    theBackupManager.ShowMessage(LoadErrorString(3) + "\n" + path);
    return FALSE;
}

BOOL CDlg_Verification::StartCollection()
{
    return theBackupManager.VerifySelectedItems_Start(this, IDC_VER_FREE_SPACE);
}

int CDlg_Verification::CheckDestinationSpace(ULONGLONG ullBytes)
{
    return theBackupManager.CheckDestinationSpace(ullBytes);
}

ULONGLONG CDlg_Verification::GetVolumeCapacity()
{
    return theBackupManager.GetVolumeCapacity();
}

// Fills only the member strings. OnTimer and OnVerifyDone each bring them to the screen in their
// own way.
void CDlg_Verification::ShowTotals()
{
    const CBackupManager& engine = theBackupManager;
    m_strTotalSize = theGlobals.FormatSize(static_cast<__int64>(engine.m_ullVerifyBytes));
    m_strEstimate = theGlobals.FormatSize(static_cast<__int64>(engine.m_ullVerifyEstimate));
    m_strItemCount.Format("%d %s", engine.m_nVerifyFiles, LoadText(IDS_ITEMS).GetString());
}

void CDlg_Verification::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kCollectTimer) {
        // The worker adds to the totals meanwhile: a figure may lag by a file.
        ShowTotals();
        SetDlgItemText(IDC_VER_TOTAL_SIZE, m_strTotalSize);
        SetDlgItemText(IDC_VER_ESTIMATE, m_strEstimate);
        SetDlgItemText(IDC_VER_ITEM_COUNT, m_strItemCount);
        return;
    }
    if (nIDEvent == kStatusTimer) {
        FlushStatus();
        return;
    }
    if (nIDEvent == kCountdownTimer) {
        // A countdown of 3 shows 3 at once, then 2 and 1 on the next ticks; the third tick reaches
        // 0 and starts.
        if (--m_nCountdown <= 0) {
            OnStart();
            return;
        }
        ShowCountdown();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

LRESULT CDlg_Verification::OnStatusText(WPARAM wParam, LPARAM lParam)
{
    // The message hands over a global memory block, which this handler must free. The text is
    // copied into a CString before that.
    HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
    if (hText == NULL)
        return 0;
    const char* p = static_cast<const char*>(::GlobalLock(hText));
    CString text = p != NULL ? p : "";
    ::GlobalUnlock(hText);
    ::GlobalFree(hText);
    if (IsNamedItemType(static_cast<int>(wParam)))
        text = m_strVerifying + " " + text;
    ShowStatus(text);
    return 0;
}

// Limits how often the status line is redrawn. With m_nStatusMs at 100 and the last output at tick
// 1000, a text at 1030 starts the timer and one at 1060 merely replaces it, so only the later one
// is shown. With 0, every text appears at once.
void CDlg_Verification::ShowStatus(const CString& text)
{
    m_strWaitingStatus = text;
    const DWORD now = ::GetTickCount();
    // Unsigned subtraction gives the right distance even when GetTickCount wraps around to 0.
    if (m_nStatusMs == 0 || now - m_dwLastStatus >= m_nStatusMs) {
        FlushStatus();
        return;
    }
    // A running timer is not set again, since a steady stream of texts would otherwise keep
    // putting it off.
    if (!m_bStatusWaiting) {
        m_bStatusWaiting = TRUE;
        SetTimer(kStatusTimer, m_nStatusMs, NULL);
    }
}

void CDlg_Verification::FlushStatus()
{
    if (m_bStatusWaiting) {
        KillTimer(kStatusTimer);
        m_bStatusWaiting = FALSE;
    }
    // Taken at each output, whether from the timer or directly, so the next interval counts from
    // what the user last saw.
    m_dwLastStatus = ::GetTickCount();
    SetDlgItemText(IDC_VER_STATUS, m_strWaitingStatus);
}

LRESULT CDlg_Verification::OnVerifyDone(WPARAM wParam, LPARAM)
{
    CWaitCursorScope wait;
    // Stopped for every outcome, so no later tick touches the totals.
    KillTimer(kCollectTimer);
    // A collection that failed or was stopped leaves the dialog waiting for
    // Cancel; the report already says why.
    if (wParam != 0)
        return 0;

    CBackupManager& engine = theBackupManager;
    const CProjectDataManager& job = engine.m_ProjectDataManager;
    if (engine.m_nVerifyFiles == 0) {
        // Files that are all unchanged since the last run of a saved job are
        // not the same as nothing selected.
        const BOOL bChangesOnly = job.m_nBackupType == 1 || job.m_nBackupType == 2;
        // "No changes" is said only for a loaded job of these two backup types, in an attended run
        // with IgnoreArchiveFlag set and at least one file in GetTotalFiles. Otherwise the message
        // is that there is no data.
        const BOOL bUnchanged = bChangesOnly && job.m_dwLoadedJob != 0 && !engine.m_bUnattendedRun &&
                                theGlobals.m_Registry.IgnoreArchiveFlag != 0 && engine.GetTotalFiles() >= 1;
        engine.ShowMessage(bUnchanged ? IDS_VER_NO_CHANGES : IDS_VER_NO_DATA);
        EndDialog(kNoData);
        return 0;
    }

    // Must come before UpdateData and the log lines, which both use the strings it builds; the
    // last timer tick may have left them behind the final totals.
    ShowTotals();
    m_strWaitingStatus = LoadText(IDS_VER_COMPLETE);
    // Called directly to pass over the rate limit, so the completion text shows at once.
    FlushStatus();
    UpdateData(FALSE);
    CString line;
    line.Format("%s %s", LoadText(IDS_MON_TOTAL_ITEMS).GetString(), m_strItemCount.GetString());
    engine.AddLogText(line, 0);
    line.Format("%s %s", LoadText(IDS_MON_TOTAL_SIZE).GetString(), m_strTotalSize.GetString());
    engine.AddLogText(line, 0);
    engine.AddLogText(CString(), 0);

    if (CheckDestinationSpace(engine.m_ullVerifyBytes) != 0) {
        engine.ShowError(53);
        EndDialog(kNoSpace);
        return 0;
    }
    ShowMediaCount();

    CWnd* pStart = GetDlgItem(IDC_VER_START);
    // Enabled before it gets the focus, which a disabled window cannot take.
    pStart->EnableWindow(TRUE);
    GotoDlgCtrl(pStart);
    // The default button moves from Cancel to Start. The styles change the look, and SetDefID
    // makes Enter press Start.
    SendDlgItemMessage(IDCANCEL, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendDlgItemMessage(IDC_VER_START, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetDefID(IDC_VER_START);

    const CMRegistryData& settings = theGlobals.m_Registry;
    if (settings.BVeriTime) {
        // No waiting time means that the backup starts without a click or countdown.
        if (settings.IVeriTime <= 0) {
            EndDialog(IDOK);
            return 0;
        }
        m_nCountdown = settings.IVeriTime;
        // Shown now because the first tick comes only after m_nTickMs.
        ShowCountdown();
        SetTimer(kCountdownTimer, m_nTickMs, NULL);
    }
    return 0;
}

void CDlg_Verification::ShowMediaCount()
{
    const CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    const ULONGLONG estimate = theBackupManager.m_ullVerifyEstimate;
    int n = 0;
    UINT formatId = IDS_VER_DISKS;
    switch (job.GetMediaType()) {
    case CProjectData::MEDIA_DVDCD: {
        // The first disc counts with the size stored in the job if a space type is set there,
        // otherwise with the capacity of the volume.
        const ULONGLONG first = job.m_nDiscSpaceType != 0 ? job.m_ullDiscVolumeSize : GetVolumeCapacity();
        n = CountDiscs(first, job.GetDiscMediaCode(), estimate, &formatId);
        break;
    }
    case CProjectData::MEDIA_REMOVABLE:
        n = CountDisks(GetVolumeCapacity(), estimate);
        break;
    default:
        return;
    }
    // A count of 0 stands for an unknown capacity or disc code, so a text replaces the number.
    SetDlgItemText(IDC_VER_DISKS, n == 0 ? LoadText(IDS_BACKUP_UNAVAILABLE) : FormatCount(formatId, n));
}

void CDlg_Verification::ShowCountdown()
{
    CString number, caption;
    number.Format("%d", m_nCountdown);
    AfxFormatString1(caption, IDS_VER_STARTING_IN, number);
    SetDlgItemText(IDC_VER_START, caption);
}

void CDlg_Verification::OnStart()
{
    // Reached by a click as well as by the end of the countdown; a click must stop the ticks still
    // to come.
    KillTimer(kCountdownTimer);
    EndDialog(IDOK);
}

void CDlg_Verification::OnCancel()
{
    // Both timers stop before the wait, which lets messages through: a countdown tick arriving
    // then could call OnStart and end the dialog with IDOK.
    KillTimer(kCollectTimer);
    KillTimer(kCountdownTimer);
    {
        CWaitCursorScope wait;
        // Messages still flow during the wait, and a second click on Cancel would enter this
        // handler again.
        GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
        // The worker notices the stop, its handlers return, and it clears the
        // running event; the wait keeps this thread's messages flowing.
        theBackupManager.m_evVerifyStop.Set();
        theBackupManager.m_evVerifyRunning.WaitUntilReset(INFINITE);
    }
    // Only after the wait, so the window is still there for whatever the worker sends while it
    // stops.
    EndDialog(IDCANCEL);
}

BOOL CDlg_Verification::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Windows asks for the cursor on mouse movement, and the default handling would replace the
    // hourglass. TRUE ends the handling here.
    if (IsAppBusy()) {
        ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}
