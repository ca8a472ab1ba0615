/*
 * Shows the parts of the current MSN user for backup and restore and estimates what the ticked
 * ones will take. CDataMSN holds the current user and fills the list; each row carries a type
 * value, by which AddTotals decides whether to ask for a measured size or to use a fixed one.
 * Changing the user refills the same list and recounts. On the restore side the radio buttons
 * decide between everything and the ticked rows, and the choice goes straight to the handler.
 */
#include "CKPage_ItemMSN.h"

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataMSN.h"
#include "CDlg_MsnUsers.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

const int kChecked = 2;
const int kColumnWidth = 350;
// These two row types are matched against the values in the list, next to the ones CDataMSN names
// itself. A row whose value differs would fall into the default case of AddTotals and not be
// counted.
const int kTypeAccounts = 67;
const int kTypeAddressBook = 68;

CDataMSN& Msn()
{
    return theBackupManager.m_DataMSN;
}

}  // namespace

// The cast cuts the fraction off and does not round: 1298 * 0.6 = 778.8 gives 778. A float holds
// about seven digits, so large sizes come out approximate, which is enough for an estimate.
ULONGLONG MsnArchiveEstimate(ULONGLONG size)
{
    return static_cast<ULONGLONG>(static_cast<float>(size) * 0.6f);
}

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemMSN, CKPageItem)
    ON_BN_CLICKED(IDC_MSN_USERS_BUTTON, &CKPage_ItemMSN::OnUsers)
END_MESSAGE_MAP()

CKPage_ItemMSN::CKPage_ItemMSN()
    : CKPageItem(IDD_ITEM_MSN, IDS_PROGRAM_MSN, "CKPage_ItemMSN", KItemSelection::List, IDC_MAIL_PLACE_LIST,
                 kCategory)
{
}

void CKPage_ItemMSN::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MSN_SIGN_IN, m_strSignIn);
    DDX_Text(pDX, IDC_MSN_SIZE, m_strSize);
    DDX_Text(pDX, IDC_MSN_ESTIMATE, m_strEstimate);
    DDX_Control(pDX, IDC_MSN_USERS_BUTTON, m_btnUsers);
}

BOOL CKPage_ItemMSN::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    // The button has its window only after the base OnInitDialog has run the data exchange.
    theGlobals.StyleNavButton(&m_btnUsers, -1);
    AddAnchor(GetDlgItem(IDC_MAIL_PLACE_LIST)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnUsers.m_hWnd, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_MSN_SIGN_IN)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_MAIL_TEXT1)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_MAIL_TEXT2)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_MSN_SIZE)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_MSN_ESTIMATE)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

void CKPage_ItemMSN::AddListColumns(CCheckListCtrl& list)
{
    list.AddColumn(CBackupManager::LoadText(IDS_MSN_COLUMN), kColumnWidth);
}

void CKPage_ItemMSN::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    CWaitCursor wait;
    Msn().FillBackupData(m_pList->m_hWnd);
}

void CKPage_ItemMSN::AddTotals(ULONGLONG& size, int& count)
{
    // Read again at every count, so the name shown follows a change of user without extra code in
    // ChooseUser.
    m_strSignIn = Msn().GetSignInName(-1);
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) != kChecked)
            continue;
        // The row's value, not its position or text, tells which part it is, so the order of the
        // rows does not matter.
        switch (static_cast<int>(m_pList->GetItemValue(row))) {
        case CDataMSN::kTypeMail:
            // Mail is the one part with measured numbers, and it may add many files; the other
            // parts add a constant and one file each.
            size += Msn().GetSelectedSize();
            count += Msn().GetSelectedCount();
            break;
        case CDataMSN::kTypeSettings:
            size += kSettingsEstimate;
            ++count;
            break;
        case kTypeAccounts:
            size += kAccountsEstimate;
            ++count;
            break;
        case kTypeAddressBook:
            size += kAddressBookEstimate;
            ++count;
            break;
        // A ticked row of another type adds nothing.
        default:
            break;
        }
    }
    // Uses the sum as it stands after the loop, including what the caller passed in. With the
    // settings and the address book ticked and a start of 0, it is 1298 + 702491 = 703789 bytes,
    // and the estimate is 422273.
    m_strSize = theGlobals.FormatSize(static_cast<__int64>(size));
    m_strEstimate = theGlobals.FormatSize(static_cast<__int64>(MsnArchiveEstimate(size)));
    UpdateData(FALSE);
}

void CKPage_ItemMSN::OnUsers()
{
    CDlg_MsnUsers dialog(this);
    // Cancelling leaves the user, the rows and the ticks as they are.
    if (dialog.DoModal() != IDOK)
        return;
    ChooseUser(dialog.m_nSelected);
}

void CKPage_ItemMSN::ChooseUser(int index)
{
    if (index < 0 || m_pList == NULL)
        return;
    // The user is switched before the list is filled, so that the fill works for the new user; the
    // totals come last because they read the new rows.
    Msn().SetCurrentUser(index);
    Msn().FillBackupData(m_pList->m_hWnd);
    UpdateTotals();
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemMSNRes, CKPageItem)
    ON_BN_CLICKED(IDC_MAIL_RESTORE_SOME, &CKPage_ItemMSNRes::OnRestoreTypeChanged)
    ON_BN_CLICKED(IDC_MAIL_RESTORE_ALL, &CKPage_ItemMSNRes::OnRestoreTypeChanged)
END_MESSAGE_MAP()

CKPage_ItemMSNRes::CKPage_ItemMSNRes()
    : CKPageItem(IDD_ITEM_MSN_RES, IDS_PROGRAM_MSN, "CKPage_ItemMSNRes", KItemSelection::List, IDC_MAIL_PLACE_LIST,
                 -1)
{
}

void CKPage_ItemMSNRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    // DDX_Radio numbers the buttons of the group from the one named here, so this must be the
    // group's first button and the "all" button the second, giving 0 and 1.
    DDX_Radio(pDX, IDC_MAIL_RESTORE_SOME, m_nRestoreType);
}

BOOL CKPage_ItemMSNRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    AddAnchor(GetDlgItem(IDC_MAIL_PLACE_LIST)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_MAIL_RESTORE_GROUP)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_MAIL_RESTORE_LABEL)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    return TRUE;
}

// Clears just the visible bit of the base style; OnRestoreTypeChanged shows the list later if
// needed.
DWORD CKPage_ItemMSNRes::ListStyle() const
{
    // Shown only for a restore of the ticked parts.
    return CKPageItem::ListStyle() & ~WS_VISIBLE;
}

void CKPage_ItemMSNRes::AddListColumns(CCheckListCtrl& list)
{
    list.AddColumn(CBackupManager::LoadText(IDS_MSN_COLUMN), kColumnWidth);
}

void CKPage_ItemMSNRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    Msn().FillRestoreData(m_pList->m_hWnd);
}

// Runs on a click and also from ApplyRestoreOptions, so the list, the label and the handler agree
// with the radio buttons from the start.
void CKPage_ItemMSNRes::OnRestoreTypeChanged()
{
    UpdateData(TRUE);
    const BOOL bAll = m_nRestoreType == 1;
    // The radio buttons may report before the list has been made; the label and the handler are
    // still updated then.
    if (m_pList != NULL)
        m_pList->ShowWindow(bAll ? SW_HIDE : SW_SHOW);
    SetDlgItemText(IDC_MAIL_RESTORE_LABEL, CBackupManager::LoadText(bAll ? IDS_MSN_RESTORE_ALL : IDS_MSN_RESTORE_SOME));
    Msn().SetRestoreAll(bAll);
}

void RegisterMSNPages()
{
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_MSN;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemMSN); };
    // Only the backup entry has this test. The lambda captures nothing and asks the handler each
    // time it is called.
    backup.isAvailable = [] { return Msn().IsAvailable(); };
    SetDataViewItemPage(CDataMSN::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_MSN_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemMSNRes); };
    SetRestoreItemPage(CDataMSN::kType, restore);
}
