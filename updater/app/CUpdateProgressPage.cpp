/*
 * Starts the update when the page becomes active and shows how it goes. OnSetActive hands the
 * page's window to theUpdateManager.Run; status and progress messages sent to that window change
 * the text and the bar. When Run returns, the outcome is shown and the dialog is told through
 * m_bFinished and the Cancel button that it may close. The abort event is shared with the dialog,
 * whose OnCancel sets it.
 */
#include "CUpdateProgressPage.h"

#include "CCheckListCtrl.h"
#include "CHttpEngine.h"
#include "CUpdateColors.h"
#include "CUpdateDlg.h"
#include "CUpdateManager.h"
#include "UpdateHelpers.h"
#include "UpdateResource.h"

namespace {

const int kProductColumnWidth = 240;
const COLORREF kBarBackground = 0xC8C8C8;
const UINT_PTR kLongestStatus = 1024;
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED;

CString Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// The engine's text, or NULL when the pointer shows no readable string.
const char* StatusText(LPARAM lParam)
{
    const char* p = reinterpret_cast<const char*>(lParam);
    if (p == NULL || IsBadStringPtrA(p, kLongestStatus))
        return NULL;
    return p;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUpdateProgressPage, CKPageDlg)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_HTTP_STATUS_HOST, &CUpdateProgressPage::OnStatusWithHost)
    ON_MESSAGE(WM_HTTP_STATUS, &CUpdateProgressPage::OnStatus)
    ON_MESSAGE(WM_HTTP_PROGRESS, &CUpdateProgressPage::OnProgress)
    ON_MESSAGE(WM_HTTP_RESET, &CUpdateProgressPage::OnResetProgress)
END_MESSAGE_MAP()

CUpdateProgressPage::CUpdateProgressPage() : CKPageDlg(IDD_UPDATE_PROGRESS) {}

CUpdateProgressPage::~CUpdateProgressPage() {}

BOOL CUpdateProgressPage::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(theUpdateColors.Get(CUpdateColors::kPageBack));
    m_progress.SubclassDlgItem(IDC_UPDATE_PROGRESS, this);
    // The range makes positions percentages, which is what the "%d%%" text shows and what
    // OnProgress passes on unchanged.
    m_progress.SetRange(0, 100, 1);
    m_progress.SetPos(0);
    COLORREF onBack = theUpdateColors.Get(CUpdateColors::kTextOnBack);
    COLORREF onBar = theUpdateColors.Get(CUpdateColors::kTextOnBar);
    m_progress.SetTextColor(onBar, onBack == (COLORREF)-1 ? onBar : onBack);
    const COLORREF gradient[] = {theUpdateColors.Get(CUpdateColors::kGradientStart),
                                 theUpdateColors.Get(CUpdateColors::kGradientEnd)};
    m_progress.SetGradientColors(gradient, 2);
    m_progress.SendMessage(PBM_SETBKCOLOR, 0, kBarBackground);
    m_progress.SetTextFormat("%d%%", PBS_SHOW_PERCENT);

    CRect rc;
    GetDlgItem(IDC_LIST_AREA)->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The list is created in code over the area of a marker control, and its settings are made
    // before the window exists.
    m_pList.reset(new CCheckListCtrl);
    m_pList->m_bSortEnabled = FALSE;
    m_pList->m_bNumberedRows = TRUE;
    m_pList->m_bShowEmptyText = FALSE;
    if (m_pList->Create(this, rc, kListStyle, IDC_PRODUCT_LIST)) {
        m_pList->AddColumn(Text(IDS_PRODUCT), kProductColumnWidth);
        // The manager gets a bare pointer; m_pList stays the owner and OnDestroy frees the list.
        theUpdateManager.FillProductList(m_pList.get());
    }
    return TRUE;
}

void CUpdateProgressPage::SetStatus(const CString& text)
{
    SetDlgItemText(IDC_UPDATE_STATUS, text);
}

void CUpdateProgressPage::OnSetActive()
{
    // The cast holds because InitInstance makes the update dialog the main window.
    CUpdateDlg* pDlg = static_cast<CUpdateDlg*>(AfxGetMainWnd());
    CEventEx& abort = theUpdateManager.GetAbortEvent();
    // Cleared before the run, so an abort left from earlier does not count against this one.
    abort.Reset();
    if (theUpdateManager.Run(m_hWnd)) {
        // A needed restart comes before the other messages. Without one, the presence of downloads
        // decides between "updated" and "up to date".
        if (g_bRestartNeeded) {
            AfxMessageBox(IDS_RESTART);
        } else if (theUpdateManager.HasDownloads()) {
            SetStatus(Text(IDS_UPDATED));
            AfxMessageBox(IDS_UPDATED);
        } else {
            SetStatus(Text(IDS_UP_TO_DATE));
            AfxMessageBox(IDS_UP_TO_DATE);
        }
        if (pDlg != NULL) {
            // The order matters: WM_CLOSE ends in OnCancel, which returns at once while the button
            // is disabled and would treat an unfinished run as one to abort.
            pDlg->m_bFinished = TRUE;
            pDlg->GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
            pDlg->SendMessage(WM_CLOSE);
        }
        return;
    }
    // After a failure or an abort the dialog stays open, so that the status can be read; the
    // button now closes it.
    if (pDlg != NULL)
        pDlg->SetDlgItemText(IDCANCEL, Text(IDS_CLOSE));
    m_progress.SetPos(0);
    // A user who aborted gets only the status line; any other failure shows the manager's result
    // text and a message box.
    if (abort.IsSet()) {
        SetStatus(Text(IDS_ABORTED));
    } else {
        SetStatus(theUpdateManager.GetResultText());
        AfxMessageBox(IDS_UPDATE_FAILED);
        // Files left for the next start still need it.
        if (g_bRestartNeeded)
            AfxMessageBox(IDS_RESTART);
    }
    // Reset only here, after the branch above has used it to tell an abort from a failure.
    abort.Reset();
    if (pDlg != NULL) {
        pDlg->m_bFinished = TRUE;
        // Needed after an abort, for which OnCancel disabled the button; without it the dialog
        // could not be closed.
        pDlg->GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
    }
}

LRESULT CUpdateProgressPage::OnStatusWithHost(WPARAM, LPARAM lParam)
{
    // Texts that may name a host are cut at the first digit before they are shown; OnStatus shows
    // its texts whole.
    if (const char* p = StatusText(lParam))
        SetStatus(RewriteStatusText(p));
    return 0;
}

LRESULT CUpdateProgressPage::OnStatus(WPARAM, LPARAM lParam)
{
    if (const char* p = StatusText(lParam))
        SetStatus(p);
    return 0;
}

LRESULT CUpdateProgressPage::OnProgress(WPARAM, LPARAM lParam)
{
    m_progress.SetPos(static_cast<int>(lParam));
    return 0;
}

LRESULT CUpdateProgressPage::OnResetProgress(WPARAM, LPARAM)
{
    m_progress.SetRange(0, 100, 1);
    return 0;
}

void CUpdateProgressPage::OnDestroy()
{
    // The window is destroyed while the list object still exists, and the object is freed
    // afterwards; the other way round the window would lose its handlers first.
    if (m_pList && m_pList->GetSafeHwnd() != NULL)
        m_pList->DestroyWindow();
    m_pList.reset();
    CKPageDlg::OnDestroy();
}
