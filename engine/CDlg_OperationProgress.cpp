/*
 * Shows the progress of an engine run, driven by messages. WM_ENGINE_PROGRESS carries a
 * CProgressNotifier from which the bar takes its range and position; WM_ENGINE_NOTIFY brings
 * status texts and the end of a restore. Both that end and an abort by the user go through
 * CloseDialog. m_bSection remembers whether the bar's range was last set for a sub-action, and
 * m_bAborting lets the wait cursor appear while the application is busy.
 */
#include "CDlg_OperationProgress.h"

#include "CBackupManager.h"
#include "CBusyCounter.h"
#include "CColorScheme.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

// Progress colours of the scheme: the gradient pair, the text on the bar and
// the text on the background (-1: the same as on the bar).
const int kSlotGradientStart = 19;
const int kSlotGradientEnd = 20;
const int kSlotTextOnBar = 21;
const int kSlotTextOnBackground = 22;
const COLORREF kBarBackground = RGB(200, 200, 200);

// Status codes of WM_ENGINE_NOTIFY this dialog shows.
const int kNotifyStatusString = 13;  // lParam: a CString* the receiver deletes
const int kNotifyStatusText = 15;    // lParam: a text of the sender
const int kNotifyRestoreDone = 17;

ULONGLONG RangeOf(const CProgressNotifier& n)
{
    // Kinds in kOwnRangeMask are measured against their own total, the others against the total of
    // the run.
    return (n.m_nActionKind & CProgressNotifier::kOwnRangeMask) ? n.m_ullActionTotal : n.m_ullRunTotal;
}

}  // namespace

CDlg_OperationProgress::CDlg_OperationProgress(CWnd* pParent)
    : CDialog(IDD_OPERATION_PROGRESS, pParent), m_bSection(FALSE), m_bAborting(FALSE)
{
}

BEGIN_MESSAGE_MAP(CDlg_OperationProgress, CDialog)
    ON_MESSAGE(WM_ENGINE_PROGRESS, &CDlg_OperationProgress::OnEngineProgress)
    ON_MESSAGE(WM_ENGINE_NOTIFY, &CDlg_OperationProgress::OnEngineNotify)
    ON_MESSAGE(WM_COLORS_CHANGED, &CDlg_OperationProgress::OnColorsChanged)
    ON_BN_CLICKED(IDC_OPERATION_ABORT, &CDlg_OperationProgress::OnAbort)
    ON_WM_SETCURSOR()
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CDlg_OperationProgress::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPERATION_PROGRESS, m_ctlProgress);
}

BOOL CDlg_OperationProgress::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_ctlProgress.ClearLongProgress();
    m_ctlProgress.SetRange(0, 100);
    m_ctlProgress.SetPos((ULONGLONG)0);
    const COLORREF gradient[] = {theColors[kSlotGradientStart], theColors[kSlotGradientEnd]};
    m_ctlProgress.SetGradientColors(gradient, 2);
    const COLORREF clrText = theColors[kSlotTextOnBar];
    const COLORREF clrOther = theColors[kSlotTextOnBackground];
    m_ctlProgress.SetTextColor(clrText, clrOther != (COLORREF)-1 ? clrOther : clrText);
    m_ctlProgress.SendMessage(PBM_SETBKCOLOR, 0, kBarBackground);
    m_ctlProgress.SetTextFormat("%d%%", PBS_SHOW_PERCENT);
    m_bSection = FALSE;
    m_bAborting = FALSE;
    return TRUE;
}

LRESULT CDlg_OperationProgress::OnEngineProgress(WPARAM wParam, LPARAM lParam)
{
    CProgressNotifier* pNotifier = reinterpret_cast<CProgressNotifier*>(wParam);
    if (pNotifier == NULL)
        return 0;
    CProgressNotifier& n = *pNotifier;
    // Only the low byte of lParam tells the outcome, and zero means success.
    if (!n.m_evRunning.IsSet()) {
        // The run has ended: fill the bar, or empty it when the run failed.
        if ((BYTE)lParam != 0) {
            m_ctlProgress.SetPos((ULONGLONG)0);
        } else {
            n.m_bRangeChanged = 0;
            m_ctlProgress.SetPos(RangeOf(n));
        }
        return 0;
    }
    const int nKind = n.m_nActionKind;
    // Without a current action there is nothing to measure, so the bar keeps its position.
    if (nKind == 0)
        return 0;
    const BOOL bSubAction = (nKind & CProgressNotifier::kSubActionMask) != 0;
    // The range is set when the notifier flags a change or when a sub-action starts; later
    // messages of the same section only move the bar. The second test does not catch the return
    // from a sub-action to the run's own counter: that switch needs m_bRangeChanged to be set.
    if (n.m_bRangeChanged || (bSubAction && !m_bSection)) {
        m_bSection = bSubAction;
        n.m_bRangeChanged = 0;
        m_ctlProgress.SetRange(0, RangeOf(n));
    }
    m_ctlProgress.SetPos(bSubAction ? n.m_ullActionDone : n.m_ullRunDone);
    return 0;
}

LRESULT CDlg_OperationProgress::OnEngineNotify(WPARAM wParam, LPARAM lParam)
{
    switch ((int)wParam) {
    case kNotifyStatusString: {
        // The string changes hands with the message.
        CString* pText = reinterpret_cast<CString*>(lParam);
        if (pText != NULL) {
            SetDlgItemText(IDC_OPERATION_STATUS, *pText);
            delete pText;
        }
        break;
    }
    case kNotifyStatusText: {
        LPCSTR pszText = reinterpret_cast<LPCSTR>(lParam);
        if (pszText != NULL && !::IsBadStringPtrA(pszText, (UINT_PTR)-1))
            SetDlgItemText(IDC_OPERATION_STATUS, pszText);
        break;
    }
    case kNotifyRestoreDone:
        CloseDialog();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CDlg_OperationProgress::OnColorsChanged(WPARAM, LPARAM)
{
    Invalidate(TRUE);
    return 0;
}

void CDlg_OperationProgress::OnAbort()
{
    // Disabled first, so that a second click cannot start the abort again.
    CWnd* pAbort = GetDlgItem(IDC_OPERATION_ABORT);
    if (pAbort != NULL)
        pAbort->EnableWindow(FALSE);
    m_bAborting = TRUE;

    CProgressNotifier& n = theBackupManager.m_Notifier;
    n.Finish(0, 1);
    n.m_pWnd = NULL;  // nothing more reaches this dialog
    m_ctlProgress.SetPosMin();
    // The window still exists while Abort runs and is destroyed only after it returns.
    theBackupManager.Abort();
    CloseDialog();
}

BOOL CDlg_OperationProgress::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // TRUE ends the cursor handling here; otherwise the default handling would put the arrow back.
    if (m_bAborting && IsAppBusy()) {
        ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CDlg_OperationProgress::OnPaint()
{
    // Nothing is drawn here, but the area must be marked valid, or Windows would keep sending
    // WM_PAINT. The controls are windows of their own and paint themselves.
    ValidateRect(NULL);
}

void CDlg_OperationProgress::CloseDialog()
{
    // The owner is looked up while the window still exists and enabled before it is destroyed.
    // With a disabled owner Windows could activate another application's window instead.
    HWND hOwner = m_hWnd != NULL ? ::GetWindow(m_hWnd, GW_OWNER) : NULL;
    if (hOwner != NULL)
        ::EnableWindow(hOwner, TRUE);
    DestroyWindow();
    // DoModal returns IDCANCEL for a finished restore as well as for an abort, so the result does
    // not tell them apart.
    EndModalLoop(IDCANCEL);
}
