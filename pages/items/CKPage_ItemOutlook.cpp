/*
 * Shows one Outlook profile per page, as a tree to pick from for backup or restore. A view creates
 * a page through the entries made in RegisterOutlookPages, then its bind step hands over the
 * profile and asks for the tree to be filled. If the tree does not exist yet, that request does
 * nothing and FillSelection does the work later; m_bFilled tells the two cases apart. The profile
 * object fills the tree and measures the selection, while the pages just borrow it. The restore
 * mode is kept in theBackupManager, so it outlives the page.
 */
#include "CKPage_ItemOutlook.h"

#include "CBackupManager.h"
#include "CCaptionPanel.h"
#include "CDataOLManager.h"
#include "CDataOLProfile.h"
#include "CDlg_OutlookRestoreOptions.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

const char kBackupHelp[] = "help/Backup/what%20to%20backup/My%20Profile/Outlook/items.htm";
const char kRestoreHelp[] = "help/Restore/My%20Profile/outlookres.htm";
const int kHelpImage = 13;
const int kTreeError = 33;

// "Microsoft Office Outlook - <profile>".
void AppendProfileName(CWnd* pPage, CCaptionPanel& caption, const CDataOLProfile* pProfile)
{
    if (pProfile == NULL)
        return;
    // The name is added to the title as it stands, so this should run once for a page: "Microsoft
    // Office Outlook" with a profile called Work becomes "Microsoft Office Outlook - Work".
    caption.SetTitle(caption.GetTitle() + " - " + pProfile->m_strProfileName);
    pPage->Invalidate();
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemOutlook, CKPageItem)
    ON_BN_CLICKED(IDC_OL_PAGE_HELP, &CKPage_ItemOutlook::OnHelpLink)
END_MESSAGE_MAP()

CKPage_ItemOutlook::CKPage_ItemOutlook()
    : CKPageItem(IDD_ITEM_OUTLOOK, IDS_PROGRAM_OUTLOOK, "CKPage_ItemOutlook", KItemSelection::Tree,
                 IDC_OL_PAGE_PLACE, kCategory),
      m_pProfile(NULL), m_bFilled(FALSE)
{
}

void CKPage_ItemOutlook::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OL_PAGE_SIZE, m_strSize);
    DDX_Text(pDX, IDC_OL_PAGE_ESTIMATE, m_strEstimate);
    DDX_Control(pDX, IDC_OL_PAGE_HELP, m_btnHelp);
}

BOOL CKPage_ItemOutlook::OnInitDialog()
{
    // The base class runs the data exchange, which attaches m_btnHelp and the other buttons;
    // styling or anchoring them earlier would work on controls without a window.
    CKPageItem::OnInitDialog();
    theGlobals.StyleToolButton(&m_btnHelp, kHelpImage);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    for (UINT nID : {static_cast<UINT>(IDC_OL_PAGE_HELP), static_cast<UINT>(IDC_OL_PAGE_SIZE_LABEL),
                     static_cast<UINT>(IDC_OL_PAGE_ESTIMATE_LABEL)})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    // Two anchors let the value fields grow with the page's width, while their labels above, with
    // one anchor, keep their size.
    for (UINT nID : {static_cast<UINT>(IDC_OL_PAGE_SIZE), static_cast<UINT>(IDC_OL_PAGE_ESTIMATE)})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_OL_PAGE_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    // Covers a profile set before the window existed; SetProfile could not touch the caption then.
    AppendProfileName(this, GetCaptionPanel(), m_pProfile);
    return TRUE;
}

// Keeps the pointer without taking ownership, so the profile must live as long as the page uses
// it. With no window yet the caption is left to OnInitDialog, which keeps the name from being
// added twice.
void CKPage_ItemOutlook::SetProfile(CDataOLProfile* pProfile)
{
    m_pProfile = pProfile;
    if (m_hWnd != NULL)
        AppendProfileName(this, GetCaptionPanel(), m_pProfile);
}

BOOL CKPage_ItemOutlook::FillProfileTree()
{
    // Returning here leaves m_bFilled FALSE, which is what makes FillSelection try again once
    // there is a tree. TRUE therefore does not mean that the tree was filled.
    if (m_pProfile == NULL || GetTree() == NULL)
        return TRUE;
    CWaitCursor wait;
    m_pProfile->FillBackupData(m_tree.m_hWnd);
    m_bFilled = TRUE;
    // Comes after the fill because the totals are read from the profile's selection.
    UpdateTotals();
    return TRUE;
}

void CKPage_ItemOutlook::FillSelection()
{
    // Skips a tree that bind has already filled. FillProfileTree itself does not test the flag, so
    // a direct call fills again.
    if (!m_bFilled && m_pProfile != NULL)
        FillProfileTree();
}

// Gives the same name as the selectionName entry in RegisterOutlookPages; change the two together,
// or the page and the view will use different names for one profile.
CString CKPage_ItemOutlook::TotalsName() const
{
    return m_pProfile != NULL ? m_pProfile->m_strProfileName : CString();
}

// Adds to the caller's sums instead of setting them. With 1000 bytes and 3 items passed in and 500
// bytes and 2 items ticked here, the caller gets 1500 and 5, while the page's own fields are
// worked out from the 500 alone.
void CKPage_ItemOutlook::AddTotals(ULONGLONG& size, int& count)
{
    if (m_pProfile == NULL)
        return;
    int checked = 0;
    const ULONGLONG bytes = m_pProfile->GetSelectedSize(&checked);
    size += bytes;
    count += checked;
    ShowSizeAndEstimate(bytes, m_strSize, m_strEstimate);
}

void CKPage_ItemOutlook::OnHelpLink()
{
    ShowHelpTopic(kBackupHelp);
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemOutlookRes, CKPageItem)
    ON_BN_CLICKED(IDC_OL_RES_CREATE, &CKPage_ItemOutlookRes::OnModeClicked)
    ON_BN_CLICKED(IDC_OL_RES_OVERWRITE, &CKPage_ItemOutlookRes::OnModeClicked)
    ON_BN_CLICKED(IDC_OL_RES_APPEND, &CKPage_ItemOutlookRes::OnModeClicked)
    ON_BN_CLICKED(IDC_OL_RES_ADVANCED, &CKPage_ItemOutlookRes::OnAdvanced)
    ON_BN_CLICKED(IDC_OL_PAGE_HELP, &CKPage_ItemOutlookRes::OnHelpLink)
END_MESSAGE_MAP()

CKPage_ItemOutlookRes::CKPage_ItemOutlookRes()
    : CKPageItem(IDD_ITEM_OUTLOOK_RES, IDS_PROGRAM_OUTLOOK, "CKPage_ItemOutlookRes", KItemSelection::Tree,
                 IDC_OL_PAGE_PLACE, -1),
      m_nRestoreMode(theBackupManager.m_nOutlookRestoreMode), m_pProfile(NULL), m_bFilled(FALSE)
{
}

void CKPage_ItemOutlookRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    // The member holds the zero-based place of the chosen button in the group that starts at
    // IDC_OL_RES_CREATE: 0 for that first button, -1 when none is chosen. Reordering the buttons
    // in the template changes what a stored mode means.
    DDX_Radio(pDX, IDC_OL_RES_CREATE, m_nRestoreMode);
    DDX_Control(pDX, IDC_OL_PAGE_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_OL_RES_ADVANCED, m_btnAdvanced);
}

BOOL CKPage_ItemOutlookRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnAdvanced, -1);
    theGlobals.StyleToolButton(&m_btnHelp, kHelpImage);
    for (CWnd* pWnd : {static_cast<CWnd*>(&m_btnSelectAll), static_cast<CWnd*>(&m_btnClearAll),
                       static_cast<CWnd*>(&m_btnAdvanced), static_cast<CWnd*>(&m_btnHelp)})
        AddAnchor(pWnd->m_hWnd, ANCHOR_BOTTOM_RIGHT);
    for (UINT nID : {static_cast<UINT>(IDC_OL_RES_CREATE), static_cast<UINT>(IDC_OL_RES_OVERWRITE),
                     static_cast<UINT>(IDC_OL_RES_APPEND), static_cast<UINT>(IDC_OL_RES_LABEL)})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_OL_PAGE_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AppendProfileName(this, GetCaptionPanel(), m_pProfile);
    return TRUE;
}

void CKPage_ItemOutlookRes::SetProfile(CDataOLProfile* pProfile)
{
    m_pProfile = pProfile;
    if (m_hWnd != NULL)
        AppendProfileName(this, GetCaptionPanel(), m_pProfile);
}

BOOL CKPage_ItemOutlookRes::FillProfileTree()
{
    if (m_pProfile == NULL || GetTree() == NULL)
        return TRUE;
    CWaitCursor wait;
    // Set before the fill, so a profile that fails to load reports its error once and
    // FillSelection does not try it again.
    m_bFilled = TRUE;
    if (!m_pProfile->FillRestoreData(m_tree.m_hWnd))
        theBackupManager.ShowError(kTreeError);
    return TRUE;
}

void CKPage_ItemOutlookRes::FillSelection()
{
    if (!m_bFilled && m_pProfile != NULL)
        FillProfileTree();
}

void CKPage_ItemOutlookRes::OnModeClicked()
{
    // The click changes the button but not m_nRestoreMode, so the exchange must run before the
    // copy. The constructor reads the manager's value, so a page created later starts with this
    // choice.
    UpdateData(TRUE);
    theBackupManager.m_nOutlookRestoreMode = m_nRestoreMode;
}

void CKPage_ItemOutlookRes::OnAdvanced()
{
    CDlg_OutlookRestoreOptions dialog(this);
    // The result is not looked at: whatever the dialog changes, it has to store by itself.
    dialog.DoModal();
}

void CKPage_ItemOutlookRes::OnHelpLink()
{
    ShowHelpTopic(kRestoreHelp);
}

void RegisterOutlookPages()
{
    // The Outlook item itself: the program's page when it is missing.
    DataViewItemPage group = {};
    // Runs when the view asks, not at registration, so the answer reflects the manager's state at
    // that moment.
    group.isAvailable = [] { return theBackupManager.m_DataOLManager.IsAvailable(); };
    SetDataViewItemPage(CDataOLManager::kTypeGroup, group);

    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_OUTLOOK;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemOutlook); };
    // The item's data is the profile pointer itself. The cast to the page class is unchecked and
    // holds because create in this same entry makes that class. SetProfile must precede the fill,
    // which does nothing without a profile.
    backup.bind = [](CKPageDlg* pPage, DWORD_PTR data) {
        CKPage_ItemOutlook* pOutlook = static_cast<CKPage_ItemOutlook*>(pPage);
        pOutlook->SetProfile(reinterpret_cast<CDataOLProfile*>(data));
        pOutlook->FillProfileTree();
    };
    // Works from the item's data alone, so the name can be had without a page having been created.
    backup.selectionName = [](DWORD_PTR data) {
        const CDataOLProfile* pProfile = reinterpret_cast<const CDataOLProfile*>(data);
        return pProfile != NULL ? pProfile->m_strProfileName : CString();
    };
    SetDataViewItemPage(CDataOLManager::kTypeProfile, backup);

    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_OUTLOOK_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemOutlookRes); };
    restore.bind = [](CKPageDlg* pPage, DWORD_PTR data) {
        CKPage_ItemOutlookRes* pOutlook = static_cast<CKPage_ItemOutlookRes*>(pPage);
        pOutlook->SetProfile(reinterpret_cast<CDataOLProfile*>(data));
        pOutlook->FillProfileTree();
    };
    restore.check = RestoreCheck::OnlyOne;
    SetRestoreItemPage(CDataOLManager::kTypeProfile, restore);
}
