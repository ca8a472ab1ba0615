/*
 * Lets the user include the Internet Explorer settings and cookies in the backup job, and lists
 * the archived ones for a restore. The two check box members mirror two flags of the shared job:
 * FillSelection copies the flags to the boxes, OnOptionChanged copies the boxes back. AddTotals
 * works from the members, so they must be up to date before the totals are counted.
 */
#include "CKPage_ItemIESettings.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CDataIE.h"
#include "CGlobals.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {


// Returned by reference, so an assignment through it changes the job itself.
CProjectData& Job()
{
    return theBackupManager.m_ProjectDataManager;
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemIESettings, CKPageItem)
    ON_BN_CLICKED(IDC_IE_SETTINGS, &CKPage_ItemIESettings::OnOptionChanged)
    ON_BN_CLICKED(IDC_IE_COOKIES, &CKPage_ItemIESettings::OnOptionChanged)
END_MESSAGE_MAP()

CKPage_ItemIESettings::CKPage_ItemIESettings()
    : CKPageItem(IDD_ITEM_IE, IDS_IE_TITLE, "CKPage_ItemIESettings", KItemSelection::CheckBoxes, 0, kCategory),
      m_nSettings(Job().m_bIESettings ? 1 : 0),
      m_nCookies(Job().m_bIECookies ? 1 : 0)
{
}

void CKPage_ItemIESettings::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_IE_SETTINGS, m_nSettings);
    DDX_Check(pDX, IDC_IE_COOKIES, m_nCookies);
}

void CKPage_ItemIESettings::FillSelection()
{
    // The job may have changed since the page was made.
    m_nSettings = Job().m_bIESettings ? 1 : 0;
    m_nCookies = Job().m_bIECookies ? 1 : 0;
    UpdateData(FALSE);
}

void CKPage_ItemIESettings::OnOptionChanged()
{
    // The order matters: the boxes are read into the members first, then the job and the totals
    // take their values from the members.
    UpdateData(TRUE);
    Job().m_bIESettings = m_nSettings != 0;
    Job().m_bIECookies = m_nCookies != 0;
    UpdateTotals();
}

void CKPage_ItemIESettings::AddTotals(ULONGLONG& size, int& count)
{
    // The settings are exported only when the backup runs: a fixed estimate.
    if (m_nSettings != 0) {
        // With the settings ticked and 20 cookie files of 5000 bytes together, the page adds 1089
        // + 5000 = 6089 bytes and 1 + 20 = 21 files.
        size += kSettingsBytes;
        count += 1;
    }
    if (m_nCookies != 0) {
        const CString cookies = theGlobals.GetSpecialFolder(CSIDL_COOKIES);
        // Stays 0 when there is no cookies folder, so that case adds neither size nor files.
        int files = 0;
        if (!cookies.IsEmpty())
            size += static_cast<ULONGLONG>(theGlobals.GetFolderSize(cookies, &files));
        count += files;
    }
}

// Restore page.

CKPage_ItemIESettingsRes::CKPage_ItemIESettingsRes()
    : CKPageItemListRes(IDD_ITEM_IE_RES, IDS_IE_TITLE, "CKPage_ItemIESettingsRes", IDS_IE_RESTORE_COLUMN)
{
}

// Supplies only the rows; the column title went to the base class in the constructor.
void CKPage_ItemIESettingsRes::FillList(HWND hList)
{
    theBackupManager.m_DataIE.FillRestoreList(hList);
}

void RegisterIESettingsPages()
{
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_IE;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemIESettings); };
    SetDataViewItemPage(CDataIE::kTypeSettings, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_IE_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemIESettingsRes); };
    SetRestoreItemPage(CDataIE::kTypeSettings, restore);
}
