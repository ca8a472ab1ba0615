/*
 * Shows the saved jobs in a list created at run time and carries out the button commands on the
 * selected one. The job work itself goes to theBackupManager; after a delete the list is filled
 * anew, while a rename changes just its row. m_pList is NULL when the list could not be created
 * and again after OnDestroy, so the methods that use it test it first. The Delete button has the
 * id that dialogs normally use for cancel, so OnCommand, PreTranslateMessage, OnCancel and OnClose
 * together keep closing and deleting apart.
 */
#include "CDlg_ManageJobs.h"

#include <afxcmn.h>
#include <shlobj.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDlg_RenameJob.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

// LVS_SHAREIMAGELISTS keeps the control from destroying the image list, which belongs to
// theGlobals. LVS_SINGLESEL matches the methods here, which work on one selected row.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;
const int kColumnWidth = 270;
const char kHelpTopic[] = "help/Backup/The%20Backup%20Job/managingjobs.htm";

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_ManageJobs, CDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_HELPINFO()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MANAGE_LIST, &CDlg_ManageJobs::OnItemChanged)
END_MESSAGE_MAP()

CDlg_ManageJobs::CDlg_ManageJobs(CWnd* pParent) : CDialog(IDD_MANAGE_JOBS, pParent), m_bJobsChanged(FALSE) {}

// Defined here and not in the header, because the unique_ptr needs the full CCheckListCtrl type to
// delete it and the header only declares the name.
CDlg_ManageJobs::~CDlg_ManageJobs() {}

BOOL CDlg_ManageJobs::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CreateJobList()) {
        FillJobList();
        EnableButtons();
    }
    return TRUE;
}

// Creates the list over the area of the control IDC_MANAGE_PLACE, whose screen rectangle is
// converted to the dialog's client coordinates. On failure m_pList goes back to NULL, which the
// other methods take as having no list.
BOOL CDlg_ManageJobs::CreateJobList()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_ManageJobs::CreateJobList");
    CRect rc;
    if (CWnd* pPlace = GetDlgItem(IDC_MANAGE_PLACE)) {
        pPlace->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    m_pList.reset(new CCheckListCtrl);
    if (!m_pList->Create(this, rc, kListStyle, IDC_MANAGE_LIST)) {
        m_pList.reset();
        return FALSE;
    }
    if (theGlobals.m_hImageList != NULL)
        m_pList->SetImageList(CImageList::FromHandle(theGlobals.m_hImageList), LVSIL_SMALL);
    CString column;
    column.LoadString(IDS_MANAGE_JOBS_COLUMN);
    m_pList->AddColumn(column, kColumnWidth);
    return TRUE;
}

void CDlg_ManageJobs::FillJobList()
{
    if (m_pList != NULL)
        theBackupManager.m_ProjectDataManager.FillJobFolderList(m_pList->m_hWnd);
}

void CDlg_ManageJobs::EnableButtons()
{
    if (m_pList == NULL)
        return;
    // Four buttons need a selected job, while Delete All needs only a row in the list.
    const BOOL bSelected = m_pList->GetSelectedItem() >= 0;
    for (UINT nID : {IDC_MANAGE_DELETE, IDC_MANAGE_RENAME, IDC_MANAGE_SHORTCUT, IDC_MANAGE_VIEW_LOG})
        GetDlgItem(nID)->EnableWindow(bSelected);
    GetDlgItem(IDC_MANAGE_DELETE_ALL)->EnableWindow(m_pList->GetItemCount() > 0);
}

// Returns an empty string when there is no list or no selection; the callers take that as nothing
// to do.
CString CDlg_ManageJobs::GetSelectedJob() const
{
    const int row = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    return row >= 0 ? m_pList->GetItemText(row, 0) : CString();
}

void CDlg_ManageJobs::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pView = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // The XOR leaves the state bits that changed. Going from 0 to selected and focused (3) gives
    // 3, which contains LVIS_SELECTED (2), so the buttons are updated; going from 2 to 3 gives 1,
    // only the focus, and is skipped.
    if ((pView->uChanged & LVIF_STATE) && ((pView->uNewState ^ pView->uOldState) & LVIS_SELECTED))
        EnableButtons();
    *pResult = 0;
}

BOOL CDlg_ManageJobs::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Button 2 is Delete here, never the dialog's cancel.
    if (HIWORD(wParam) == BN_CLICKED) {
        // These commands are handled before CDialog sees them, so id 2 never reaches the base
        // class as a cancel. Other ids, such as OK, go on to it.
        switch (LOWORD(wParam)) {
        case IDC_MANAGE_DELETE: OnDelete(); return TRUE;
        case IDC_MANAGE_DELETE_ALL: OnDeleteAll(); return TRUE;
        case IDC_MANAGE_SHORTCUT: OnShortcut(); return TRUE;
        case IDC_MANAGE_VIEW_LOG: OnViewLog(); return TRUE;
        case IDC_MANAGE_RENAME: OnRename(); return TRUE;
        case IDC_MANAGE_HELP: OnHelp(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlg_ManageJobs::PreTranslateMessage(MSG* pMsg)
{
    // Esc would come as command 2, which deletes here: it closes instead.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        // The command that Esc produces has a high word of 0, the same as BN_CLICKED, so OnCommand
        // could not tell it from a click on Delete. The key is therefore caught before it becomes
        // a command.
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlg_ManageJobs::OnOK()
{
    EndDialog(IDOK);
}

void CDlg_ManageJobs::OnCancel()
{
    // Only button 2 sends IDCANCEL (handled as Delete above).
}

// The default handling of WM_CLOSE sends IDCANCEL, which OnCommand would take as Delete, so the
// dialog ends here. IDOK is the result that leads the caller to look at m_bJobsChanged.
void CDlg_ManageJobs::OnClose()
{
    EndDialog(IDOK);
}

void CDlg_ManageJobs::OnDestroy()
{
    // The list window is destroyed while its C++ object still exists; only then is the object
    // released.
    if (m_pList != NULL && m_pList->m_hWnd != NULL)
        m_pList->DestroyWindow();
    m_pList.reset();
    CDialog::OnDestroy();
}

BOOL CDlg_ManageJobs::OnHelpInfo(HELPINFO*)
{
    OnHelp();
    return TRUE;
}

void CDlg_ManageJobs::OnHelp()
{
    theGlobals.ShowHelp(kHelpTopic);
}

void CDlg_ManageJobs::OnDelete()
{
    const CString name = GetSelectedJob();
    if (name.IsEmpty())
        return;
    theBackupManager.m_ProjectDataManager.DeleteJob(name);
    m_bJobsChanged = TRUE;
    // Refilling can change the selection, so the buttons are updated after it.
    FillJobList();
    EnableButtons();
}

void CDlg_ManageJobs::OnDeleteAll()
{
    if (m_pList == NULL || m_pList->GetItemCount() == 0)
        return;
    // No is the default button, so pressing Enter does not delete everything.
    if (AfxMessageBox(IDS_DELETE_ALL_JOBS, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CWaitCursor wait;
    // The names are gathered before the first job is deleted, so the loop works from its own copy
    // and does not depend on the rows.
    CStringArray names;
    for (int row = 0; row < m_pList->GetItemCount(); ++row)
        names.Add(m_pList->GetItemText(row, 0));
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        theBackupManager.m_ProjectDataManager.DeleteJob(names[i]);
    m_bJobsChanged = TRUE;
    FillJobList();
    EnableButtons();
}

void CDlg_ManageJobs::OnShortcut()
{
    const CString name = GetSelectedJob();
    if (!name.IsEmpty())
        theBackupManager.CreateJobShortCut(name, theGlobals.GetSpecialFolder(CSIDL_DESKTOPDIRECTORY));
}

void CDlg_ManageJobs::OnViewLog()
{
    const CString name = GetSelectedJob();
    if (!name.IsEmpty())
        theBackupManager.m_ProjectDataManager.ShowBackupLog(name);
}

void CDlg_ManageJobs::OnRename()
{
    const int row = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    if (row < 0)
        return;
    const CString oldName = m_pList->GetItemText(row, 0);
    CDlg_RenameJob rename(this);
    rename.m_csNewName = oldName;
    // An unchanged name ends here without calling RenameJob. The comparison heeds case, so "Work"
    // to "work" counts as a new name.
    if (rename.DoModal() != IDOK || rename.m_csNewName == oldName)
        return;
    if (!theBackupManager.m_ProjectDataManager.RenameJob(oldName, rename.m_csNewName)) {
        AfxMessageBox(IDS_RENAME_JOB_FAILED, MB_OK | MB_ICONSTOP);
        return;
    }
    // The row gets its new name only after RenameJob has succeeded. It stays in place, so neither
    // a refill nor an update of the buttons is needed.
    m_pList->SetItemText(rename.m_csNewName, row, 0);
    m_bJobsChanged = TRUE;
}
