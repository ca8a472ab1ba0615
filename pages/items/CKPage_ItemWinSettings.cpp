/*
 * Lets the user tick groups of Windows settings for the backup and adds up what they will take,
 * and lists the groups stored in an archive. One index joins a row of the option table, an element
 * of m_nGroups and a flag of the job. A click reads the boxes into m_nGroups, copies them to the
 * job and renews the totals. Groups made of files are measured on disk at that moment, the others
 * count with a fixed estimate.
 */
#include "CKPage_ItemWinSettings.h"

#include <shlobj.h>

#include <set>
#include <string>

#include "CBackupManager.h"
#include "CDataWinSettings.h"
#include "CGlobals.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {


// What a group adds beyond its fixed estimate.
enum class Extra
{
    None,
    Wallpaper,
    Cursors,
    Media,
    PhoneBooks,
};

// A row's position is also the group's index in m_nGroups and in the job, so moving or inserting a
// row would tie a check box to another group.
struct Option
{
    UINT controlId;
    ULONGLONG bytes;  // the export's estimate; 0 for the groups measured on disk
    Extra extra;
};

// In the job's order of the groups.
const Option kOptions[CKPage_ItemWinSettings::kGroups] = {
    {IDC_WS_ADVANCED, 1089, Extra::None},
    {IDC_WS_APPEARANCE, 2318, Extra::None},
    {IDC_WS_CONSOLE, 713, Extra::None},
    {IDC_WS_DIALUP, 0, Extra::PhoneBooks},
    {IDC_WS_INTERNATIONAL, 1759, Extra::None},
    {IDC_WS_KEYBOARD, 1274, Extra::None},
    {IDC_WS_CURSORS, 0, Extra::Cursors},
    {IDC_WS_MOUSE_PREFS, 1274, Extra::None},
    {IDC_WS_MULTIMEDIA, 0, Extra::Media},
    {IDC_WS_POWER, 1274, Extra::None},
    {IDC_WS_WALLPAPER, 3491, Extra::Wallpaper},
};

CProjectData& Job()
{
    // The manager is used through its CProjectData part, which holds the group flags.
    return theBackupManager.m_ProjectDataManager;
}

void AddFolder(const CString& folder, ULONGLONG& size, int& count)
{
    // An empty path stands for a folder that is not known and leaves the sums as they are.
    if (folder.IsEmpty())
        return;
    int files = 0;
    size += static_cast<ULONGLONG>(theGlobals.GetFolderSize(folder, &files));
    count += files;
}

void AddPhoneBooks(ULONGLONG& size, int& count)
{
    // Windows 2000 and later keep them in two places, 95, 98 and ME in one,
    // other systems nowhere known.
    CStringArray folders;
    if (theGlobals.m_bWin9x) {
        folders.Add(CDataWinSettings::WindowsFolder());
    } else if (theGlobals.m_bWin2000OrLater) {
        for (int type : {CDataWinSettings::kTypeCommonPhoneBook, CDataWinSettings::kTypeUserPhoneBook}) {
            const CString folder = CDataWinSettings::PhoneBookFolder(type);
            if (!folder.IsEmpty())
                folders.Add(folder);
        }
    }
    // Both folders may be one: each phone book counts once.
    std::set<std::string> seen;
    for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
        CStringArray files;
        theGlobals.FindFiles(folders[i], files, "*.pbk", TRUE);
        for (INT_PTR j = 0; j < files.GetSize(); ++j) {
            // The lower-case path serves only for comparing: "C:\WINDOWS\A.PBK" and
            // "c:\windows\a.pbk" give one key, so the second insert reports false and the file is
            // skipped. The size is read with the path as found.
            CString key = files[j];
            key.MakeLower();
            if (!seen.insert(key.GetString()).second)
                continue;
            size += static_cast<ULONGLONG>(theGlobals.GetFileSize(files[j]));
            count += 1;
        }
    }
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemWinSettings, CKPageItem)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_WS_INTERNATIONAL, IDC_WS_APPEARANCE, &CKPage_ItemWinSettings::OnOptionClicked)
END_MESSAGE_MAP()

CKPage_ItemWinSettings::CKPage_ItemWinSettings()
    : CKPageItem(IDD_ITEM_WINSET, IDS_WINSET_TITLE, "CKPage_ItemWinSettings", KItemSelection::CheckBoxes, 0,
                 kCategory)
{
    // Gives the array defined values before the first data exchange writes it to the boxes;
    // FillSelection loads it again from the job.
    for (int i = 0; i < kGroups; ++i)
        m_nGroups[i] = Job().m_bWinSettingsGroups[i] ? 1 : 0;
}

void CKPage_ItemWinSettings::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    // DDX_Check works on int values, which is why the page keeps an array of its own and converts
    // from and to the job's flags.
    for (int i = 0; i < kGroups; ++i)
        DDX_Check(pDX, kOptions[i].controlId, m_nGroups[i]);
}

void CKPage_ItemWinSettings::FillSelection()
{
    for (int i = 0; i < kGroups; ++i)
        m_nGroups[i] = Job().m_bWinSettingsGroups[i] ? 1 : 0;
    // Only shows the values. The job is not written and no totals are renewed here.
    UpdateData(FALSE);
}

// One handler serves the whole range of ids. Which box was clicked does not matter, since all of
// them are read again.
void CKPage_ItemWinSettings::OnOptionClicked(UINT)
{
    OnOptionChanged();
}

// The order counts: boxes into m_nGroups, m_nGroups into the job, then the totals, which AddTotals
// takes from m_nGroups.
void CKPage_ItemWinSettings::OnOptionChanged()
{
    UpdateData(TRUE);
    for (int i = 0; i < kGroups; ++i)
        Job().m_bWinSettingsGroups[i] = m_nGroups[i] != 0;
    UpdateTotals();
}

void CKPage_ItemWinSettings::AddTotals(ULONGLONG& size, int& count)
{
    for (int i = 0; i < kGroups; ++i) {
        if (m_nGroups[i] == 0)
            continue;
        const Option& option = kOptions[i];
        // An estimate counts as one item, and an extra comes on top of it. With keyboard and
        // wallpaper ticked and an image of 100000 bytes, size grows by 1274 + 3491 + 100000 =
        // 104765 and count by 3.
        if (option.bytes != 0) {
            size += option.bytes;
            count += 1;
        }
        switch (option.extra) {
        case Extra::Wallpaper: {
            const CString image = CDataWinSettings::CurrentWallpaper();
            // With no wallpaper set, the group counts with its estimate alone.
            if (!image.IsEmpty()) {
                size += static_cast<ULONGLONG>(theGlobals.GetFileSize(image));
                count += 1;
            }
            break;
        }
        case Extra::Cursors:
            // This group has no estimate, so it adds just the folder's bytes and its number of
            // files.
            AddFolder(CDataWinSettings::WindowsFolder("\\Cursors"), size, count);
            break;
        case Extra::Media:
            AddFolder(CDataWinSettings::WindowsFolder("\\Media"), size, count);
            break;
        case Extra::PhoneBooks:
            AddPhoneBooks(size, count);
            break;
        case Extra::None:
            break;
        }
    }
}

// Restore page.

CKPage_ItemWinSettingsRes::CKPage_ItemWinSettingsRes()
    : CKPageItemListRes(IDD_ITEM_WINSET_RES, IDS_WINSET_TITLE, "CKPage_ItemWinSettingsRes", IDS_WINSET_RESTORE_COLUMN)
{
}

void CKPage_ItemWinSettingsRes::FillList(HWND hList)
{
    // The base class supplies the list and its single column; the rows come from the data object.
    theBackupManager.m_DataWinSettings.FillRestoreList(hList);
}

void RegisterWinSettingsPages()
{
    // Zeroed first, so a field not set here is zero or null. The type number comes from the data
    // class and is the same for both directions.
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_WINSET;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemWinSettings); };
    SetDataViewItemPage(CDataWinSettings::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_WINSET_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemWinSettingsRes); };
    SetRestoreItemPage(CDataWinSettings::kType, restore);
}
