/*
 * Runs a restore from the last confirmation to the end display. Activating the page asks for
 * confirmation, resets the display and starts the engine with this window as the receiver of its
 * messages; a refusal or a failed start leads back to the items page. Notifications then set the
 * overall range, the texts and the end state, while progress messages move both bars. m_nFinished
 * links the two: it collects completed items so that the overall bar can add the current one on
 * top.
 */
#include "CKPage_StartRestore.h"

#include <shlwapi.h>

#include "AppResource.h"
#include "CBackupManager.h"
#include "CDlg_RestoreConfirmation.h"
#include "CKPage_DataViewRestore.h"
#include "CProgressNotifier.h"
#include "CProjectDataManager.h"
#include "CRestoreUtilityDlg.h"
#include "Globals.h"
#include "LegacyResource.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const int kAbortImage = 13;
// The mask holds the bits 2, 4, 16 and 1024.
const int kByteKinds = 0x416;  // kinds that count within one file
// Neither bit is in kByteKinds (0x220 & 0x416 is 0), so these kinds take their range from
// m_uTotalToDo but their position from m_nDone.
const int kItemSizeKinds = 32 | 512;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_StartRestore, CKPageDlg)
    ON_WM_PAINT()
    ON_MESSAGE(WM_RESTORE_PROGRESS, &CKPage_StartRestore::OnEngineProgress)
    ON_MESSAGE(WM_RESTORE_NOTIFY, &CKPage_StartRestore::OnEngineNotify)
    ON_BN_CLICKED(IDC_X_ABORT, &CKPage_StartRestore::OnAbort)
    ON_BN_CLICKED(IDC_X_VIEW_LOG, &CKPage_StartRestore::OnViewLog)
    ON_BN_CLICKED(IDC_X_QUIT, &CKPage_StartRestore::OnQuit)
END_MESSAGE_MAP()

CKPage_StartRestore::CKPage_StartRestore()
    : CKPageDlg(IDD_X_START_RESTORE), m_bByteMode(FALSE), m_nFinished(0), m_nItemTotal(0)
{
}

BOOL CKPage_StartRestore::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(kPageColor, TRUE);
    m_barCurrent.SubclassDlgItem(IDC_X_CURRENT, this);
    m_barOverall.SubclassDlgItem(IDC_X_OVERALL, this);
    m_barCurrent.SetTextFormat("%d%%", PBS_SHOW_PERCENT);
    m_barOverall.SetTextFormat("%d%%", PBS_SHOW_PERCENT);
    SubclassButton(m_btnAbort, this, IDC_X_ABORT, kAbortImage);
    SubclassButton(m_btnLog, this, IDC_X_VIEW_LOG);
    SubclassButton(m_btnQuit, this, IDC_X_QUIT);
    CreateBandPanel(m_Panel, this, IDC_X_STATS_PANEL, IDS_X_STATISTICS);
    return TRUE;
}

BOOL CKPage_StartRestore::Confirm()
{
    CDlg_RestoreConfirmation dlg(AfxGetMainWnd());
    return dlg.DoModal() == IDOK;
}

// Sends rather than posts, so the page host has handled the change before this returns; callers
// should do nothing more with the page afterwards.
void CKPage_StartRestore::BackToItems()
{
    CKPropertiesPages* pMain = GetMainPages();
    if (pMain != NULL)
        pMain->SendMessage(WM_KPAGES_GOTOPAGE, 0, IDD_X_ITEMS);
}

void CKPage_StartRestore::OnSetActive()
{
    EnableEndButtons(FALSE);
    m_btnAbort.EnableWindow(TRUE);
    // Asked before the log is created or the engine is called, so a refusal leaves nothing to
    // undo.
    if (!Confirm()) {
        BackToItems();
        return;
    }
    CWnd* pFile = GetDlgItem(IDC_X_RESTORE_FILE);
    if (pFile != NULL) {
        CString path = theProjectManager.GetBackupFile();
        CClientDC dc(pFile);
        CRect rc;
        pFile->GetClientRect(&rc);
        // The path is measured with the font selected in the DC, so the control's own font must be
        // in place or the shortened text would not match its width.
        CFont* pOld = dc.SelectObject(pFile->GetFont());
        char shown[MAX_PATH * 2] = "";
        lstrcpynA(shown, path, sizeof(shown));
        ::PathCompactPathA(dc.GetSafeHdc(), shown, rc.Width());
        dc.SelectObject(pOld);
        pFile->SetWindowText(shown);
    }
    SetDlgItemText(IDC_X_CURRENT_ITEM, "");
    SetDlgItemText(IDC_X_CURRENT_FILE, "");
    theBackupManager.R_CreateLog();
    m_barCurrent.ClearLongProgress();
    m_barOverall.ClearLongProgress();
    m_barCurrent.SetPos(0ULL);
    m_barOverall.SetPos(0ULL);
    // Both values outlive a run; a leftover m_nFinished would push the overall bar ahead on the
    // next one.
    m_bByteMode = FALSE;
    m_nFinished = 0;

    CKPage_DataViewRestore* pItems = GetItemsPage();
    // Must come before the start call, which is handed the same page's tree.
    if (pItems != NULL)
        pItems->PrepareCheckedPages();
    const int result = theBackupManager.R_StartRestore(GetSafeHwnd(), pItems != NULL ? pItems->GetTree() : NULL);
    // Zero means the run has started, and the engine's messages drive the page from here on.
    if (result == 0)
        return;
    // Nothing runs: back to the items with every choice kept.
    switch (result) {
    case 13:
        AfxMessageBox(IDS_X_NOTHING_TO_RESTORE, MB_OK | MB_ICONERROR);
        break;
    case 16:
    case 7:
        AfxMessageBox(IDS_X_RESTORE_CANCELED, MB_OK | MB_ICONERROR);
        break;
    case 10:
        break;  // the engine has shown why
    default:
        AfxMessageBox(IDS_X_MAIN_FILE_DAMAGED, MB_OK | MB_ICONERROR);
        break;
    }
    BackToItems();
}

void CKPage_StartRestore::EnableEndButtons(BOOL bEnable)
{
    m_btnLog.EnableWindow(bEnable);
    m_btnQuit.EnableWindow(bEnable);
}

// Turns the notifier's counters into bar positions. A missing notifier or one no longer running
// puts the current bar back to 0, so a message arriving late cannot bring old progress back.
LRESULT CKPage_StartRestore::OnEngineProgress(WPARAM wParam, LPARAM)
{
    CProgressNotifier* pNotifier = reinterpret_cast<CProgressNotifier*>(wParam);
    // Cleared ahead of every early return, so that no path leaves the message marked as pending.
    if (pNotifier != NULL)
        ::InterlockedExchange(&pNotifier->m_nProgressPending, 0);
    if (pNotifier == NULL || !pNotifier->m_RunningEvent.IsSet()) {
        m_barCurrent.SetPos(0ULL);
        return 0;
    }
    const int kind = pNotifier->m_iType;
    if (kind == 0)
        return 0;
    const BOOL byteKind = (kind & kByteKinds) != 0;
    // The range is set again when the notifier asks for it, or at the first byte kind after
    // another kind. Going back from bytes to items needs m_bRangeChanged, since the mode alone
    // does not trigger it.
    if (pNotifier->m_bRangeChanged || (byteKind && !m_bByteMode)) {
        m_bByteMode = byteKind;
        pNotifier->m_bRangeChanged = FALSE;
        m_nItemTotal = (kind & kItemSizeKinds) != 0 ? static_cast<DWORD>(pNotifier->m_uTotalToDo)
                                                    : pNotifier->m_nGrandTotal;
        m_barCurrent.ClearLongProgress();
        m_barCurrent.SetRange(0ULL, m_nItemTotal);
    }
    const ULONGLONG value = byteKind ? pNotifier->m_uTotalSoFar : pNotifier->m_nDone;
    m_barCurrent.SetPos(value);
    // With 300 from finished items and 50 in the current one, the overall bar stands at 350.
    m_barOverall.SetPos(value + m_nFinished);
    return 0;
}

void CKPage_StartRestore::Finished(UINT nText)
{
    EnableEndButtons(TRUE);
    m_btnAbort.EnableWindow(FALSE);
    m_barCurrent.ClearLongProgress();
    m_barOverall.ClearLongProgress();
    // The run's own ranges are replaced by 0 to 100, so both bars read 100% whatever the totals
    // were, also after a run with errors.
    m_barCurrent.SetRange(0ULL, 100ULL);
    m_barOverall.SetRange(0ULL, 100ULL);
    m_barCurrent.SetPos(100ULL);
    m_barOverall.SetPos(100ULL);
    SetDlgItemText(IDC_X_CURRENT_ITEM, "");
    SetDlgItemText(IDC_X_CURRENT_FILE, Res(nText));
}

LRESULT CKPage_StartRestore::OnEngineNotify(WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case kNotifyCaption:
    case kNotifyTarget: {
        // The message hands over ownership of the text: the sender must allocate it with new and
        // not touch it afterwards, as it is deleted here.
        CString* pText = reinterpret_cast<CString*>(lParam);
        if (pText != NULL) {
            SetDlgItemText(wParam == kNotifyCaption ? IDC_X_CURRENT_ITEM : IDC_X_CURRENT_FILE, *pText);
            delete pText;
        }
        break;
    }
    case kNotifyFinished:
        Finished(IDS_X_FINISHED_OK);
        break;
    case kNotifyStarted: {
        EnableEndButtons(FALSE);
        const ULONGLONG total = theBackupManager.GetRunTotal();
        m_barOverall.ClearLongProgress();
        // The overall range is the total of the whole run, in the same unit as the amounts added
        // by kNotifyItemDone.
        m_barOverall.SetRange(0ULL, total);
        m_nFinished = 0;
        SetDlgItemText(IDC_X_TOTAL_SIZE, theGlobals.FormatSize(static_cast<__int64>(total)));
        CString count;
        count.Format("%d %s", theBackupManager.GetRunItemCount(), static_cast<LPCSTR>(Res(IDS_X_ITEMS_UNIT)));
        SetDlgItemText(IDC_X_TOTAL_ITEMS, count);
        break;
    }
    case kNotifyItemDone:
        // lParam carries the finished item's share; the next progress message counts on from
        // there.
        m_nFinished += static_cast<ULONGLONG>(lParam);
        break;
    case kNotifyFinishedFailed:
        Finished(IDS_X_FINISHED_ERRORS_PAGE);
        break;
    case kNotifyDiscAborted:
        EndDisplay();
        break;
    default:
        break;
    }
    return 0;
}

void CKPage_StartRestore::EndDisplay()
{
    m_barCurrent.SetPosMin();
    m_barOverall.SetPosMin();
    EnableEndButtons(TRUE);
    m_btnAbort.EnableWindow(FALSE);
}

void CKPage_StartRestore::OnAbort()
{
    theBackupManager.Abort();
    EndDisplay();
}

void CKPage_StartRestore::OnViewLog()
{
    theProjectManager.ShowRestoreReport();
}

void CKPage_StartRestore::OnQuit()
{
    CWnd* pMain = AfxGetMainWnd();
    // Goes through the main window's OnClose, which asks first if a run is still active.
    if (pMain != NULL)
        pMain->SendMessage(WM_CLOSE);
}

void CKPage_StartRestore::OnPaint()
{
    CPaintDC dc(this);
    m_Panel.Draw(&dc);
    DrawPicture(dc, IDB_X_CORNER_PROGRESS, 0, 0);
}

}  // namespace extractor
