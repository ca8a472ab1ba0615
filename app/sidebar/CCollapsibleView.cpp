/*
 * Swaps the panel windows of the side bar to suit the requested view and keeps their buttons in
 * step with the current page. A view change destroys the old panel windows, builds the new ones
 * through one helper and tells the job data which window shows the summary. The panel objects live
 * as long as the side bar, but their windows come and go, so the page update and the window lookup
 * both allow for a panel without one.
 */
#include "CCollapsibleView.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CCollapsibleView, CCollapsiblePanelWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// Size of the corner picture's area in the parent's client coordinates; UpdateViews has it
// repainted.
const int kSideBarWidth = 170;
const int kCornerHeight = 48;

}  // namespace

CCollapsibleView::CCollapsibleView() : m_nCurrentView(-1), m_nRequestedView(-1) {}

CCollapsibleView::~CCollapsibleView() {}

int CCollapsibleView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CCollapsiblePanelWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    LoadIcons(IDI_PANEL_COLLAPSED, IDI_PANEL_EXPANDED);
    m_textFont.SetFont(13, FW_NORMAL, FALSE, FALSE, "Tahoma");
    SetMargins(6, 8);
    SetColors(theColors[32], theColors[33], theColors[34], theColors[35], theColors[36], theColors[37],
              theColors[38], theColors[39], theColors[40], theColors[41], theColors[42], theColors[43]);
    return 0;
}

void CCollapsibleView::AddViewPanel(CPanelDlg& panel, UINT captionId)
{
    // A panel that cannot be created is logged and left out; the rest of the view is still built.
    if (!panel.CreatePanel(this)) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Failed to create a side-bar panel");
        return;
    }
    CString caption;
    caption.LoadString(captionId);
    AddPanel(panel.m_hWnd, caption, -1, (COLORREF)-1);
}

void CCollapsibleView::UpdateViews(int view, BOOL force)
{
    CTraceScope scope(theGlobals.m_pLogger, "CCollapsibleView::UpdateViews");
    // Without force an unchanged view keeps its windows, and with them the state of their buttons.
    if (!force && view == m_nCurrentView)
        return;
    // The column lets go of the panels before their windows are destroyed, so that it keeps no
    // dead handles.
    RemoveAllPanels();
    CPanelDlg* const panels[] = {&m_Tools, &m_BackupSteps, &m_BackupSummary, &m_OnlineServices, &m_Restore};
    for (CPanelDlg* pPanel : panels) {
        if (pPanel->GetSafeHwnd() != NULL)
            pPanel->DestroyWindow();
    }
    // The summary window may just have been destroyed, so the job data must not keep its handle.
    // It gets the new one below if the view has that panel.
    theBackupManager.m_ProjectDataManager.SetSummaryWnd(NULL);
    // Set before the panels are built, while m_nCurrentView follows at the end. During the rebuild
    // GetView already answers with the new view, but GetPanelWnd still goes by the old one.
    m_nRequestedView = view;
    switch (view) {
    case 0:
        AddViewPanel(m_Tools, IDS_PANEL_TOOLS);
        AddViewPanel(m_OnlineServices, IDS_PANEL_ONLINE_SERVICES);
        break;
    case 1:
        AddViewPanel(m_BackupSteps, IDS_PANEL_BACKUP_STEPS);
        AddViewPanel(m_BackupSummary, IDS_PANEL_BACKUP_SUMMARY);
        break;
    case 2:
        AddViewPanel(m_Restore, IDS_PANEL_RESTORE);
        break;
    case 3:
        AddViewPanel(m_BackupSummary, IDS_PANEL_BACKUP_SUMMARY);
        break;
    default:
        break;
    }
    if ((view == 1 || view == 3) && m_BackupSummary.GetSafeHwnd() != NULL)
        theBackupManager.m_ProjectDataManager.SetSummaryWnd(m_BackupSummary.m_hWnd);
    RepositionPanels();
    UpdateScrollBar();
    m_nCurrentView = view;
    // The corner picture above the side bar follows the view.
    CWnd* pParent = GetParent();
    if (pParent != NULL) {
        CRect corner(0, 0, kSideBarWidth, kCornerHeight);
        pParent->RedrawWindow(&corner, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    }
}

void CCollapsibleView::UpdatePageState(int group, UINT pageId)
{
    CTraceScope scope(theGlobals.m_pLogger, "CCollapsibleView::UpdateViews");
    if (group == 1) {
        if (m_BackupSteps.GetSafeHwnd() == NULL)
            return;
        // On page 2002 saving and scheduling are switched off; on another page of the group, such
        // as 2243, they are on.
        const BOOL enable = pageId != 2002;
        m_BackupSteps.GetDlgItem(IDC_STEP_SAVE)->EnableWindow(enable);
        m_BackupSteps.GetDlgItem(IDC_STEP_SCHEDULE)->EnableWindow(enable);
        m_BackupSteps.HighlightStep(pageId);
    } else if (group == 2) {
        if (m_Restore.GetSafeHwnd() == NULL)
            return;
        // Restoring cannot start from the pages where the backup is still being chosen.
        m_Restore.GetDlgItem(IDC_RESTORE_START)->EnableWindow(pageId != 2054 && pageId != 2257);
    }
}

HWND CCollapsibleView::GetPanelWnd(UINT templateId)
{
    switch (templateId) {
    case IDD_PANEL_TOOLS:
        return m_nCurrentView == 0 ? m_Tools.GetSafeHwnd() : NULL;
    case IDD_PANEL_BACKUP_STEPS:
        return m_nCurrentView == 1 ? m_BackupSteps.GetSafeHwnd() : NULL;
    case IDD_PANEL_RESTORE:
        return m_nCurrentView == 2 ? m_Restore.GetSafeHwnd() : NULL;
    case IDD_PANEL_BACKUP_SUMMARY:
        // The summary belongs to views 1 and 3, so its window handle alone decides, without a test
        // of the view.
        return m_BackupSummary.GetSafeHwnd();
    default:
        return NULL;
    }
}
