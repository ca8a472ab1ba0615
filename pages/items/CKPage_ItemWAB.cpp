/*
 * Shows where the address book lies on this computer and opens it, and for an archive names the
 * stored file and opens an extracted copy. Neither page has anything to select, so FillSelection
 * just moves values from the data object into the fields. Both buttons of the backup page work on
 * the path it leaves in m_strPath, so it has to run before them. The restore page's one choice
 * lives in the program's settings and is written at each click.
 */
#include "CKPage_ItemWAB.h"

#include "CBackupManager.h"
#include "CDataWAB.h"
#include "CGlobals.h"
#include "COutsideActions.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

CDataWAB& Wab()
{
    return theBackupManager.m_DataWAB;
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemWAB, CKPageItem)
    ON_BN_CLICKED(IDC_WAB_OPEN, &CKPage_ItemWAB::OnOpen)
    ON_BN_CLICKED(IDC_WAB_FOLDER, &CKPage_ItemWAB::OnFolder)
END_MESSAGE_MAP()

CKPage_ItemWAB::CKPage_ItemWAB()
    : CKPageItem(IDD_ITEM_WAB, IDS_WAB_TITLE, "CKPage_ItemWAB", KItemSelection::None, 0, kCategory)
{
}

void CKPage_ItemWAB::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WAB_PATH, m_strPath);
    DDX_Control(pDX, IDC_WAB_OPEN, m_btnOpen);
    DDX_Control(pDX, IDC_WAB_FOLDER, m_btnFolder);
}

BOOL CKPage_ItemWAB::OnInitDialog()
{
    // The base call comes first, as the button members need their windows before they are styled
    // and anchored.
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnOpen, -1);
    theGlobals.StyleNavButton(&m_btnFolder, -1);
    AddAnchor(GetDlgItem(IDC_MAIL_TEXT1)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_WAB_PATH)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(m_btnOpen.m_hWnd, ANCHOR_TOP_RIGHT);
    AddAnchor(m_btnFolder.m_hWnd, ANCHOR_TOP_RIGHT);
    return TRUE;
}

void CKPage_ItemWAB::FillSelection()
{
    m_strPath = Wab().GetFilePath();
    UpdateData(FALSE);
}

void CKPage_ItemWAB::AddTotals(ULONGLONG& size, int& count)
{
    // The caller's running sums are handed on by address, so the data object works on them
    // directly.
    Wab().GetSelectedSize(&size, &count);
}

void CKPage_ItemWAB::OnOpen()
{
    // The address book file itself is opened, without parameters, whereas OnView names the program
    // and passes the file to it.
    GetOutsideActions().Execute(NULL, "open", m_strPath, NULL, SW_SHOWNORMAL);
}

void CKPage_ItemWAB::OnFolder()
{
    // Hands over the same path as OnOpen; no folder is cut out of it here.
    theGlobals.ExploreFolder(m_strPath);
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemWABRes, CKPageItem)
    ON_BN_CLICKED(IDC_WAB_VIEW, &CKPage_ItemWABRes::OnView)
    ON_BN_CLICKED(IDC_WAB_SAVE_BACKUP, &CKPage_ItemWABRes::OnSaveBackup)
END_MESSAGE_MAP()

CKPage_ItemWABRes::CKPage_ItemWABRes()
    : CKPageItem(IDD_ITEM_WAB_RES, IDS_WAB_TITLE, "CKPage_ItemWABRes", KItemSelection::None, 0, -1)
{
}

void CKPage_ItemWABRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WAB_BACKED_UP, m_strBackedUp);
    DDX_Check(pDX, IDC_WAB_SAVE_BACKUP, m_bSaveBackup);
    DDX_Control(pDX, IDC_WAB_VIEW, m_btnView);
}

BOOL CKPage_ItemWABRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnView, -1);
    AddAnchor(GetDlgItem(IDC_WAB_BACKED_UP)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_MAIL_TEXT2)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_WAB_SAVE_BACKUP)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(m_btnView.m_hWnd, ANCHOR_TOP_RIGHT);
    return TRUE;
}

void CKPage_ItemWABRes::FillSelection()
{
    // The restore data is filled before the stored file's name is asked for; keep this order.
    Wab().FillRestoreData();
    m_strBackedUp = Wab().GetBackedUpFileName();
    // The setting is a number, and anything but 0 ticks the box.
    m_bSaveBackup = theGlobals.m_Registry.WabSaveBackup != 0;
    UpdateData(FALSE);
}

void CKPage_ItemWABRes::OnView()
{
    const CString path = Wab().GetExtractedFile();
    // Without an extracted file the click does nothing.
    if (path.IsEmpty())
        return;
    // The program opens the copy, never the user's own address book.
    GetOutsideActions().Execute(NULL, "open", "wab", "\"" + path + "\"", SW_SHOWNORMAL);
}

void CKPage_ItemWABRes::OnSaveBackup()
{
    // Brings the new state of the box into m_bSaveBackup first; without it the setting would get
    // the value from before the click.
    UpdateData(TRUE);
    theGlobals.m_Registry.WabSaveBackup = m_bSaveBackup ? 1 : 0;
}

// Lets the page go in every case. The setting is not written here, because OnSaveBackup has done
// so at the click.
BOOL CKPage_ItemWABRes::OnKillActive(int, UINT)
{
    UpdateData(TRUE);
    return TRUE;
}

void RegisterWABPages()
{
    // Both entries are filed under CDataWAB::kType, not under the page's kCategory, which only
    // goes to the base class constructor. Each create call makes a new page.
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_WAB;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemWAB); };
    SetDataViewItemPage(CDataWAB::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_WAB_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemWABRes); };
    SetRestoreItemPage(CDataWAB::kType, restore);
}
