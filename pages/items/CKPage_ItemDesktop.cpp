/*
 * Ties the desktop backup and restore pages to the one CDataDesktop handler held by the backup
 * manager. The handler fills the trees and adds up the selection, while the pages pass on the
 * user's options. The shortcut option is kept in the project data, so it outlasts the page, and
 * RegisterDesktopPages gives the data views the means to create both pages.
 */
#include "CKPage_ItemDesktop.h"

#include "CBackupManager.h"
#include "CDataDesktop.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

CDataDesktop& Desktop()
{
    return theBackupManager.m_DataDesktop;
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemDesktop, CKPageItem)
    ON_BN_CLICKED(IDC_DESK_NOSHORTCUTS, &CKPage_ItemDesktop::OnNoShortcuts)
END_MESSAGE_MAP()

CKPage_ItemDesktop::CKPage_ItemDesktop()
    : CKPageItem(IDD_ITEM_DESKTOP, IDS_DESK_TITLE, "CKPage_ItemDesktop", KItemSelection::Tree, IDC_DESK_PLACE,
                 kCategory)
{
}

void CKPage_ItemDesktop::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DESK_NOSHORTCUTS, m_nNoShortcuts);
}

BOOL CKPage_ItemDesktop::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_NOSHORTCUTS)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

void CKPage_ItemDesktop::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    // The job stores "list shortcuts" and the check box says the opposite. A stored TRUE therefore
    // gives 0, an empty box, and the fill below receives TRUE again.
    m_nNoShortcuts = theBackupManager.m_ProjectDataManager.m_bDesktopListShortcuts ? 0 : 1;
    UpdateData(FALSE);
    Desktop().FillBackupData(m_tree.m_hWnd, m_nNoShortcuts == 0);
}

void CKPage_ItemDesktop::AddTotals(ULONGLONG& size, int& count)
{
    Desktop().GetSelectedSize(size, count);
}

void CKPage_ItemDesktop::OnNoShortcuts()
{
    // Must come first: the flag and the refill both depend on the value just read from the box.
    UpdateData(TRUE);
    theBackupManager.m_ProjectDataManager.m_bDesktopListShortcuts = m_nNoShortcuts == 0;
    // The tree is rebuilt with the job's saved ticks; the totals wait for the
    // next tick.
    Desktop().FillBackupData(m_tree.m_hWnd, m_nNoShortcuts == 0);
}

// Restore page.

CKPage_ItemDesktopRes::CKPage_ItemDesktopRes()
    : CKPageItemRestoreTo(IDD_ITEM_DESKTOP_RES, IDS_DESK_TITLE, "CKPage_ItemDesktopRes")
{
}

void CKPage_ItemDesktopRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    Desktop().FillRestoreData(m_tree.m_hWnd);
}

void CKPage_ItemDesktopRes::StoreRestoreTarget(BOOL bElsewhere, const CString& folder)
{
    // The folder is stored even when the data goes back to the desktop, so m_nRestoreTo decides
    // whether the path counts.
    Desktop().m_nRestoreTo = bElsewhere ? 1 : 0;
    Desktop().m_strRestorePath = folder;
}

// Registers a template id and a factory for each page under the desktop type. Each call of a
// factory allocates a new page, which its caller receives as a plain pointer.
void RegisterDesktopPages()
{
    // The empty braces clear the members not set here, so no availability test is registered,
    // unlike for the Eudora page.
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_DESKTOP;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemDesktop); };
    SetDataViewItemPage(CDataDesktop::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_DESKTOP_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemDesktopRes); };
    restore.check = RestoreCheck::AskPage;
    SetRestoreItemPage(CDataDesktop::kType, restore);
}
