/*
 * Shows the backup manager's auto-exclude rules in a list and edits that shared array directly,
 * with no copy of its own. Adding or removing a rule changes the array, calls UseList to put the
 * change into effect and rebuilds the rows with FillList. Each row carries the array index of its
 * rule, which OnRemove reads back, so the rows must be rebuilt after a change to the array. The
 * enable switch travels separately, through DDX and the settings.
 */
#include "CKPage_PrefAutoExclude.h"

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDlg_AutoExcludeEntry.h"
#include "CGlobals.h"
#include "resource.h"

namespace {

// LVS_SHAREIMAGELISTS keeps the control from destroying the image list, which belongs to
// theGlobals, when the page closes.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER;
const int kPatternWidth = 170;
const int kDescriptionWidth = 120;
const int kRuleImage = 50;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_PrefAutoExclude, CKPage_PrefBase)
    ON_BN_CLICKED(IDC_PREF_AUTOEX_ADD, &CKPage_PrefAutoExclude::OnAdd)
    ON_BN_CLICKED(IDC_PREF_AUTOEX_REMOVE, &CKPage_PrefAutoExclude::OnRemove)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PREF_AUTOEX_LIST, &CKPage_PrefAutoExclude::OnItemChanged)
END_MESSAGE_MAP()

CKPage_PrefAutoExclude::CKPage_PrefAutoExclude(CWnd* pParent)
    : CKPage_PrefBase(IDD_PREF_AUTOEXCLUDE, IDS_PREF_AUTOEXCLUDE, pParent),
      m_bAutoExclude(theGlobals.m_Registry.AutoExclude)
{
}

// Defined here because the header only forward-declares CCheckListCtrl, and unique_ptr needs the
// complete type to delete the list.
CKPage_PrefAutoExclude::~CKPage_PrefAutoExclude()
{
}

void CKPage_PrefAutoExclude::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PREF_AUTOEX_ENABLE, m_bAutoExclude);
}

BOOL CKPage_PrefAutoExclude::OnInitDialog()
{
    CKPage_PrefBase::OnInitDialog();
    if (CreateList())
        FillList();
    return TRUE;
}

BOOL CKPage_PrefAutoExclude::CreateList()
{
    CWnd* pPlace = GetDlgItem(IDC_PREF_AUTOEX_PLACE);
    if (pPlace == NULL)
        return FALSE;
    CRect rc;
    pPlace->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // Held locally until the list is fully set up: an early return frees it and leaves m_pList
    // empty, which the other methods test for. Notifications sent while the columns are being
    // added also find m_pList empty and are ignored.
    std::unique_ptr<CCheckListCtrl> pList(new CCheckListCtrl);
    if (!pList->Create(this, rc, kListStyle, IDC_PREF_AUTOEX_LIST))
        return FALSE;
    if (theGlobals.m_hImageList != NULL)
        pList->SetImageList(CImageList::FromHandle(theGlobals.m_hImageList), LVSIL_SMALL);
    CString column;
    column.LoadString(IDS_PREF_AUTOEX_PATTERN);
    pList->AddColumn(column, kPatternWidth);
    column.LoadString(IDS_PREF_AUTOEX_DESCR);
    pList->AddColumn(column, kDescriptionWidth);
    m_pList = std::move(pList);
    return TRUE;
}

void CKPage_PrefAutoExclude::FillList()
{
    if (!m_pList)
        return;
    m_pList->DeleteAllItems();
    const CAutoExcludeArray& rules = theBackupManager.m_arrAutoExclude;
    for (INT_PTR i = 0; i < rules.GetSize(); ++i) {
        const CAutoExcludeObj* pRule = rules.GetEntry(i);
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = m_pList->GetItemCount();
        item.pszText = const_cast<LPSTR>(pRule->m_csPattern.GetString());
        item.iImage = kRuleImage;
        const int row = m_pList->InsertItem(&item);
        // A failed insertion skips the row but not the index. If the second of three rules fails,
        // the two rows carry the values 0 and 2, so each still points to its own rule.
        if (row < 0)
            continue;
        m_pList->SetItemText(pRule->m_csDescription, row, 1);
        m_pList->SetItemValue(row, static_cast<DWORD_PTR>(i));
    }
}

void CKPage_PrefAutoExclude::UpdateButtons()
{
    // Brings m_bAutoExclude up to date with the check box first. Add depends on that switch alone,
    // while Remove also needs a selected row.
    UpdateData(TRUE);
    const BOOL on = m_bAutoExclude != 0;
    EnableControl(IDC_PREF_AUTOEX_ADD, on);
    EnableControl(IDC_PREF_AUTOEX_REMOVE, on && m_pList && m_pList->GetSelectedItem() >= 0);
}

void CKPage_PrefAutoExclude::UseList()
{
    theBackupManager.ApplyAutoExclude();
}

void CKPage_PrefAutoExclude::OnAdd()
{
    CDlg_AutoExcludeEntry dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    theBackupManager.m_arrAutoExclude.Add(new CAutoExcludeObj(dialog.m_csPattern, dialog.m_csDescription));
    UseList();
    FillList();
    UpdateButtons();
    if (m_pList && m_pList->GetItemCount() > 0) {
        // The new rule stands at the end of the array, so its row is the last: with five rows, row
        // 4 is selected and scrolled into view.
        const int last = m_pList->GetItemCount() - 1;
        m_pList->SelectItem(last);
        m_pList->EnsureVisible(last, FALSE);
    }
}

void CKPage_PrefAutoExclude::OnRemove()
{
    const int row = m_pList ? m_pList->GetSelectedItem() : -1;
    if (row < 0)
        return;
    if (AfxMessageBox(IDS_PREF_AUTOEX_REMOVE_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CAutoExcludeArray& rules = theBackupManager.m_arrAutoExclude;
    const INT_PTR index = static_cast<INT_PTR>(m_pList->GetItemValue(row));
    // The stored index is checked against the current array before it is used to remove a rule.
    if (index >= 0 && index < rules.GetSize()) {
        rules.RemoveAt(index);
        UseList();
    }
    m_pList->DeleteItem(row);
    FillList();
    UpdateButtons();
}

void CKPage_PrefAutoExclude::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pChange = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Reacts only when a row gains the selection; the row losing it sends its own notification,
    // which is passed over.
    if (m_pList && pChange->iItem >= 0 && pChange->iItem < m_pList->GetItemCount() &&
        (pChange->uNewState & LVIS_SELECTED) != 0)
        UpdateButtons();
    *pResult = 0;
}

BOOL CKPage_PrefAutoExclude::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    // The file comes before the switch: if it cannot be written, the AutoExclude setting keeps its
    // old value and the dialog stays open.
    if (!theBackupManager.SaveAutoExclude()) {
        CString message;
        message.Format(IDS_PREF_AUTOEX_SAVE_FAILED, CBackupManager::GetAutoExcludeFilePath().GetString());
        AfxMessageBox(message, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    theGlobals.m_Registry.AutoExclude = m_bAutoExclude;
    return TRUE;
}

BOOL CKPage_PrefAutoExclude::RestoreDefaults()
{
    theGlobals.m_Registry.SetAutoExcludeDefaults();
    // Read back from the settings so that the check box shows the very default that was just
    // stored.
    m_bAutoExclude = theGlobals.m_Registry.AutoExclude;
    UpdateData(FALSE);
    return TRUE;
}
