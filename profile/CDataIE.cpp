/*
 * Saves and restores browser settings in two parts, registry keys and cookie files, told apart by
 * item type. On backup, two flags of the job pick the parts, and BuildSelectedItems stores the
 * list of what it gathered. On restore, FillRestoreList must run before R_StartRestore: it loads
 * the stored items and makes the rows whose value is the item type, and R_StartRestore then picks
 * the items whose type matches a ticked row. Both sides of the registry part, the export and
 * GetKeys, draw on the same key table.
 */
#include "CDataIE.h"

#include <afxwin.h>
#include <shlobj.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CGlobals.h"
#include "CObjectInfo.h"
#include "CRegKeyItemList.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "RegistryGroup.h"
#include "SafeNames.h"
#include "resource.h"

namespace {

const char kDataFileName[] = "iesettings.kdat";
const char kRegFileName[] = "iesettings.reg";
// GetCheck gives this value for a ticked row; AddRow inserts its rows with the same state number.
const int kChecked = 2;

struct KeyEntry
{
    const char* key;
    BOOL whole;  // with its sub-keys; FALSE: the key's own values
};

// A key marked FALSE brings just its own values, so each sub-key wanted below it needs an entry of
// its own: "Internet Explorer" is FALSE, while "Internet Explorer\Main" is listed separately as
// TRUE. A change here alters the exported file and the result of GetKeys together.
const KeyEntry kKeys[] = {
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Ftp", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Connection Wizard", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Desktop\\Components", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Download", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\International\\Scripts", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Media", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Security", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Settings", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\TypedURLs", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Java VM", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\MediaPlayer\\Radio\\Settings", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\RAS AutoDial\\Default", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoComplete", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Favorites\\Links", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Url History", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache\\Content", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\Cache\\Content", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\P3P\\History", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Webcheck", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\WinTrust\\Trust Providers\\Software Publishing",
     TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CLSID\\"
     "{871C5380-42A0-1069-A2EA-08002B30309D}\\ShellFolder",
     FALSE},
};

// Appends one ticked row and returns the index from InsertItem, which the caller needs to set the
// row's value to an item type.
int AddRow(CCheckListCtrl* pList, const CString& text, int image)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
    item.iItem = pList->GetItemCount();
    item.pszText = const_cast<LPSTR>(text.GetString());
    item.iImage = image;
    // The macro shifts the state number into bits 12 to 15, so 2 becomes 0x2000; the mask limits
    // the change to those bits.
    item.state = INDEXTOSTATEIMAGEMASK(2);
    item.stateMask = LVIS_STATEIMAGEMASK;
    return pList->InsertItem(&item);
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

CDataIE::CDataIE() : m_pList(NULL), m_hList(NULL)
{
    m_csDataFileName = kDataFileName;
}

int CDataIE::Initialize()
{
    // The class's own ClearAll hides the base version and has an empty body, so the base one has
    // to be called by its qualified name.
    ClearAll();
    CDataBase::ClearAll();
    return 0;
}

// Replaces whatever the array held. The names come without their "whole" flag, so a caller cannot
// tell from them whether sub-keys were exported too.
void CDataIE::GetKeys(CStringArray& keys)
{
    keys.RemoveAll();
    for (const KeyEntry& k : kKeys)
        keys.Add(k.key);
}

// The window can go away while this handler still holds its pointer, so callers get the list only
// while pointer and handle pass the check, else NULL.
CCheckListCtrl* CDataIE::GetList() const
{
    return IsLiveWindowObject(m_pList, m_hList) ? m_pList : NULL;
}

int CDataIE::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataIE::BuildSelectedItems");
    CDataBase::ClearAll();
    // The settings type also stands for the whole group in the tree: unticked, it leaves out the
    // cookies as well.
    if (!theBackupManager.IsTreeItemChecked(kTypeSettings, CString()))
        return kNothingChecked;
    ResetItemList();
    const CProjectData& job = theBackupManager.m_ProjectDataManager;
    if (job.m_bIESettings) {
        CRegKeyItemList keys;
        for (const KeyEntry& k : kKeys) {
            if (theBackupManager.m_evVerifyStop.IsSet())
                return kStopped;
            keys.Add(new CRegKeyItem(k.key, k.whole));
        }
        // Just a stop ends the method here. With another result the cookies are still collected.
        if (RegistryGroup::Add(*this, keys, kRegFileName, kTypeSettings, FALSE) == kStopped)
            return kStopped;
    }
    if (job.m_bIECookies) {
        const CString cookies = theGlobals.GetSpecialFolder(CSIDL_COOKIES);
        CStringArray files;
        std::vector<WIN32_FIND_DATAA> found;
        if (!cookies.IsEmpty())
            theGlobals.FindFiles(cookies, files, "*.*", TRUE, &found);
        // The two results of FindFiles are used in step: found[i] must describe files[i]. Sorting
        // or filtering one without the other would pair a cookie with another file's data.
        for (INT_PTR i = 0; i < files.GetSize(); ++i) {
            if (theBackupManager.m_evVerifyStop.IsSet())
                return kStopped;
            if (AddFileItem(files[i], kTypeCookie, NULL, CString(), NULL, TRUE, CString(), FileNamePart(files[i]),
                            NULL, &found[i]) == kStopped)
                return kStopped;
        }
    }
    // Reached even when both job flags are off, so a ticked group gets a stored list in that case
    // too.
    return StoreItemList(kDataFileName, kTypeSettings);
}

int CDataIE::FillRestoreList(HWND hList)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataIE::FillRestoreList");
    m_pList = dynamic_cast<CCheckListCtrl*>(WindowObjectOf(hList));
    m_hList = m_pList != NULL ? hList : NULL;
    if (m_pList != NULL)
        m_pList->DeleteAllItems();
    const int result = LoadStoredItemList(kDataFileName);
    // A list that could not be opened counts as nothing to restore and gives 0, with no rows;
    // other errors go back to the caller.
    if (result != 0)
        return result == kListUnopened ? 0 : result;
    if (m_pList == NULL)
        return 0;
    // One row stands for all items of its type: twenty cookie files still give a single row, and a
    // type without items gives none.
    if (FindItemByType(&m_arrItems, kTypeSettings) != NULL)
        m_pList->SetItemValue(AddRow(m_pList, LoadText(IDS_IE_ROW_SETTINGS), kImage), kTypeSettings);
    if (FindItemByType(&m_arrItems, kTypeCookie) != NULL)
        m_pList->SetItemValue(AddRow(m_pList, LoadText(IDS_IE_ROW_COOKIES), kImage), kTypeCookie);
    m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
    return 0;
}

int CDataIE::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataIE::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    if (GetList() == NULL)
        return 0;
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) != kChecked)
            continue;
        const int type = static_cast<int>(m_pList->GetItemValue(row));
        CString folder;
        if (type == kTypeSettings) {
            const CString work = theBackupManager.m_ProjectDataManager.GetWorkFolder();
            if (!work.IsEmpty())
                folder = theGlobals.CreateTempFolder(work);
        } else if (type == kTypeCookie) {
            // Cookies go to the cookies folder of this computer and user, whatever folder they
            // were saved from.
            folder = theGlobals.GetSpecialFolder(CSIDL_COOKIES);
        } else {
            continue;
        }
        // Brings both kinds of folder to one form without a closing backslash: "C:\Work\" becomes
        // "C:\Work".
        folder.TrimRight('\\');
        for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
            const CObjectInfo* pItem = m_arrItems[i];
            if (static_cast<int>(pItem->m_nItemType) != type)
                continue;
            AddRestoreIntoFolder(*pItem, type, folder);
        }
    }
    return 0;
}
