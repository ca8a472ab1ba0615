#include "CKPage_ItemDesktop.h"

#include "CBackupManager.h"
#include "CDataDesktop.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

const int kBrowseImage = 19;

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
    UpdateData(TRUE);
    theBackupManager.m_ProjectDataManager.m_bDesktopListShortcuts = m_nNoShortcuts == 0;
    // The tree is rebuilt with the job's saved ticks; the totals wait for the
    // next tick.
    Desktop().FillBackupData(m_tree.m_hWnd, m_nNoShortcuts == 0);
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemDesktopRes, CKPageItem)
    ON_BN_CLICKED(IDC_DESK_TO_DESKTOP, &CKPage_ItemDesktopRes::OnRestoreTargetChanged)
    ON_BN_CLICKED(IDC_DESK_TO_OTHER, &CKPage_ItemDesktopRes::OnRestoreTargetChanged)
    ON_BN_CLICKED(IDC_DESK_BROWSE, &CKPage_ItemDesktopRes::OnBrowse)
END_MESSAGE_MAP()

CKPage_ItemDesktopRes::CKPage_ItemDesktopRes()
    : CKPageItem(IDD_ITEM_DESKTOP_RES, IDS_DESK_TITLE, "CKPage_ItemDesktopRes", KItemSelection::Tree, IDC_DESK_PLACE,
                 -1)
{
}

void CKPage_ItemDesktopRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_DESK_TO_DESKTOP, m_nRestoreTo);
    DDX_Text(pDX, IDC_DESK_FOLDER, m_strFolder);
    DDX_Control(pDX, IDC_DESK_BROWSE, m_btnBrowse);
}

BOOL CKPage_ItemDesktopRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnBrowse, kBrowseImage);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnBrowse.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_FOLDER)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_TO_DESKTOP)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_DESK_TO_OTHER)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

void CKPage_ItemDesktopRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    Desktop().FillRestoreData(m_tree.m_hWnd);
}

void CKPage_ItemDesktopRes::OnRestoreTargetChanged()
{
    UpdateData(TRUE);
    const BOOL bOther = m_nRestoreTo == 1;
    GetDlgItem(IDC_DESK_FOLDER)->EnableWindow(bOther);
    m_btnBrowse.EnableWindow(bOther);
    Desktop().m_nRestoreTo = m_nRestoreTo;
    Desktop().m_strRestorePath = m_strFolder;
}

void CKPage_ItemDesktopRes::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder(CString());
    if (folder.IsEmpty())
        return;
    m_strFolder = folder;
    UpdateData(FALSE);
    OnRestoreTargetChanged();
}

BOOL CKPage_ItemDesktopRes::OnKillActive(int, UINT nNewTemplateID)
{
    if (nNewTemplateID != kStartRestorePage)
        return TRUE;
    OnRestoreTargetChanged();
    if (m_nRestoreTo == 1 && m_strFolder.IsEmpty()) {
        AfxMessageBox(IDS_INVALID_PATH, MB_OK);
        return FALSE;
    }
    return TRUE;
}

void RegisterDesktopPages()
{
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
