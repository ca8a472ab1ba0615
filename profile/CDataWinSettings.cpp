/*
 * Saves chosen groups of Windows settings as registry files, together with the picture, cursors,
 * sounds and phone books belonging to some of them, and queues them again for a restore. Groups()
 * ties a job flag, a row text, an item type and a slice of kKeys together. The item type links the
 * stages: BuildSelectedItems stores it, FillRestoreList makes a row of each group type it finds,
 * and R_StartRestore picks the items whose type a ticked row carries. FillRestoreList must come
 * first, since nothing is queued without a live list. The wallpaper is applied in a separate step,
 * R_ApplyWallpaper.
 */
#include "CDataWinSettings.h"

#include <afxwin.h>
#include <shlobj.h>

#include <string>
#include <vector>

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

const char kDataFileName[] = "winsettings.kdat";
const char kPhoneBooks[] = "\\Microsoft\\Network\\Connections\\Pbk";
// The check value that selects a row for the restore; AddRow gives new rows the state image of the
// same number.
const int kChecked = 2;

struct KeyEntry
{
    const char* key;
    // Handed to CRegKeyItem along with the key. Each key for which Groups() lists single values
    // has FALSE here.
    BOOL whole;
};

// Stands in kKeys three times, at 0, 6 and 11, because the wallpaper, appearance and keyboard
// groups each take other values of it and every group needs its keys side by side.
const char kDesktopKey[] = "HKEY_CURRENT_USER\\Control Panel\\Desktop";

// The keys of every group, each group a slice in this order.
const KeyEntry kKeys[] = {
    {kDesktopKey, FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Desktop\\General", FALSE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", FALSE},
    {"HKEY_CURRENT_USER\\Control Panel\\Appearance", TRUE},
    {"HKEY_CURRENT_USER\\Control Panel\\Colors", TRUE},
    {"HKEY_CURRENT_USER\\Control Panel\\Current", FALSE},
    {kDesktopKey, FALSE},
    {"HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\LastTheme", TRUE},
    {"HKEY_CURRENT_USER\\Control Panel\\International", TRUE},
    {kDesktopKey, FALSE},
    {"HKEY_CURRENT_USER\\Control Panel\\Keyboard", TRUE},
    {"HKEY_CURRENT_USER\\Control Panel\\Input Method", TRUE},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes", TRUE},
    {"HKEY_CURRENT_USER\\Control Panel\\Mouse", TRUE},
    {"HKEY_CURRENT_USER\\Control Panel\\Microsoft Input Devices\\Mouse", TRUE},
    {"HKEY_CURRENT_USER\\RemoteAccess", TRUE},
    {"HKEY_CURRENT_USER\\Control Panel\\PowerCfg", TRUE},
    {"HKEY_CURRENT_USER\\Console", TRUE},
    {"HKEY_CURRENT_USER\\AppEvents\\Schemes", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", TRUE},
    {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Streams\\Desktop", TRUE},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", TRUE},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\BrowseNewProcess", TRUE},
};

// Named values of a key of a group: {key index, names}.
struct ValueNames
{
    // Counts from the start of kKeys, not from the start of the group's slice: appearance begins
    // at 3 but names values for key 6.
    int key;
    std::vector<const char*> names;
};

struct Group
{
    int flag;  // index into the job's group flags
    UINT rowText;
    const char* fileName;
    int type;
    // The slice runs from firstKey to firstKey + keyCount - 1, so the keyboard's 11 and 3 mean
    // keys 11 to 13. A key inserted into kKeys shifts firstKey and ValueNames::key of all groups
    // behind it.
    int firstKey, keyCount;
    std::vector<ValueNames> values;
};

const std::vector<Group>& Groups()
{
    // The slices follow each other without a gap from 0 to 24, and no type occurs twice, which
    // GroupOfType relies on because it returns the first match.
    static const std::vector<Group> groups = {
        {10, IDS_WINSET_WALLPAPER, "WallPapers.reg", 59, 0, 3,
         {{0, {"Wallpaper", "Pattern", "TileWallpaper", "WallpaperStyle"}},
          {2, {"Wallpaper", "Pattern", "TileWallpaper", "WallpaperStyle", "ShellState"}}}},
        {1, IDS_WINSET_APPEARANCE, "Appearance.reg", 49, 3, 7,
         {{6, {"UserPreferencesMask", "FontSmoothing", "DragFullWindows"}}}},
        {4, IDS_WINSET_INTERNATIONAL, "International.reg", 50, 10, 1, {}},
        {5, IDS_WINSET_KEYBOARD, "kb.reg", 51, 11, 3, {{11, {"CaretWidth", "CursorBlinkRate"}}}},
        {6, IDS_WINSET_CURSORS, "MouseCur.reg", 52, 14, 1, {}},
        {7, IDS_WINSET_MOUSE_PREFS, "MousePref.reg", 53, 15, 2, {}},
        {3, IDS_WINSET_DIALUP, "dialup.reg", 54, 17, 1, {}},
        {9, IDS_WINSET_POWER, "power.reg", 55, 18, 1, {}},
        {2, IDS_WINSET_CONSOLE, "console.reg", 56, 19, 1, {}},
        {8, IDS_WINSET_MULTIMEDIA, "multimedia.reg", 57, 20, 1, {}},
        {0, IDS_WINSET_ADVANCED, "advanced.reg", 58, 21, 4, {}},
    };
    return groups;
}

// NULL also for the types of the accompanying files (48 and 60 to 63). That keeps them from
// getting rows of their own in the restore list.
const Group* GroupOfType(int type)
{
    for (const Group& g : Groups()) {
        if (g.type == type)
            return &g;
    }
    return NULL;
}

int AddRow(CCheckListCtrl* pList, const CString& text, int image)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
    item.iItem = pList->GetItemCount();
    // LVITEMA wants a non-const pointer, although inserting only reads the text.
    item.pszText = const_cast<LPSTR>(text.GetString());
    item.iImage = image;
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

// The image a "Wallpaper" value names, environment variables expanded; empty
// when it names no existing file.
CString WallpaperOf(HKEY hRoot, const char* subKey)
{
    char value[MAX_PATH] = "";
    DWORD size = sizeof(value) - 1;
    // RegGetValueA refuses RRF_RT_REG_EXPAND_SZ unless RRF_NOEXPAND is given, so the variables are
    // expanded below, for both kinds of value alike. A value too long for the buffer fails here
    // and counts as no picture.
    if (::RegGetValueA(hRoot, subKey, "Wallpaper", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, NULL, value,
                       &size) != ERROR_SUCCESS)
        return CString();
    char expanded[MAX_PATH] = "";
    const DWORD n = ::ExpandEnvironmentStringsA(value, expanded, MAX_PATH);
    if (n == 0 || n > MAX_PATH)
        return CString();
    const CString path = expanded;
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? path : CString();
}

}  // namespace

CString CDataWinSettings::WindowsFolder(const char* below)
{
    CString folder = theGlobals.GetSpecialFolder(CSIDL_WINDOWS);
    // below brings its own leading backslash: "C:\WINDOWS\" becomes "C:\WINDOWS" and then
    // "C:\WINDOWS\Cursors". An unknown folder stays empty, as "\Cursors" alone would point into
    // the root of the current drive.
    folder.TrimRight('\\');
    if (below != NULL && !folder.IsEmpty())
        folder += below;
    return folder;
}

CString CDataWinSettings::PhoneBookFolder(int type)
{
    // Both phone book types lead to the same folder here, which is why BuildSelectedItems asks for
    // the user's own books only from Windows 2000 on.
    if (theGlobals.m_bWin9x)
        return WindowsFolder();
    const CString base = theGlobals.GetSpecialFolder(type == kTypeCommonPhoneBook ? CSIDL_COMMON_APPDATA
                                                                                  : CSIDL_APPDATA);
    return base.IsEmpty() ? CString() : base + kPhoneBooks;
}

CString CDataWinSettings::CurrentWallpaper()
{
    return WallpaperOf(HKEY_CURRENT_USER, "Control Panel\\Desktop");
}

CDataWinSettings::CDataWinSettings() : m_pDesktopLink(new CActiveDesktopLink), m_pList(NULL), m_hList(NULL)
{
    m_csDataFileName = kDataFileName;
}

int CDataWinSettings::Initialize()
{
    ClearAll();
    CDataBase::ClearAll();
    return 0;
}

void CDataWinSettings::ClearAll()
{
    m_pList = NULL;
    m_hList = NULL;
}

CCheckListCtrl* CDataWinSettings::GetList() const
{
    // The window can be gone while this object lives on, so the pointer is handed out only after a
    // check together with its handle.
    return IsLiveWindowObject(m_pList, m_hList) ? m_pList : NULL;
}

void CDataWinSettings::GetGroupKeys(int type, CStringArray& keys)
{
    // Emptied before the lookup, so an unknown type yields no keys instead of those left from an
    // earlier call.
    keys.RemoveAll();
    const Group* pGroup = GroupOfType(type);
    for (int i = 0; pGroup != NULL && i < pGroup->keyCount; ++i)
        keys.Add(kKeys[pGroup->firstKey + i].key);
}

int CDataWinSettings::AddFolderFiles(const CString& folder, const CString& mask, int type, const CString& subFolder,
                                     BOOL bStop)
{
    if (folder.IsEmpty())
        return 0;
    CStringArray files;
    std::vector<WIN32_FIND_DATAA> found;
    // found runs parallel to files: found[i] holds the directory data of files[i], and both are
    // passed on together.
    theGlobals.FindFiles(folder, files, mask, TRUE, &found);
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        // bStop set to FALSE skips only this test before each file; a stop reported by AddFileItem
        // still ends the loop. Any other failure of a single file is passed over and the next one
        // is tried.
        if (bStop && theBackupManager.m_evVerifyStop.IsSet())
            return kStopped;
        if (AddFileItem(files[i], type, NULL, subFolder, NULL, TRUE, CString(), NULL, NULL, &found[i]) == kStopped)
            return kStopped;
    }
    return 0;
}

int CDataWinSettings::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataWinSettings::BuildSelectedItems");
    CDataBase::ClearAll();
    if (!theBackupManager.IsTreeItemChecked(kType, CString()))
        return kNothingChecked;
    ResetItemList();
    const CProjectData& job = theBackupManager.m_ProjectDataManager;
    for (const Group& g : Groups()) {
        // The flags are not in the order of the groups: wallpaper comes first here but has flag
        // 10.
        if (!job.m_bWinSettingsGroups[g.flag])
            continue;
        if (theBackupManager.m_evVerifyStop.IsSet())
            return kStopped;
        CRegKeyItemList keys;
        for (int i = 0; i < g.keyCount; ++i) {
            CRegKeyItem* pItem = new CRegKeyItem(kKeys[g.firstKey + i].key, kKeys[g.firstKey + i].whole);
            for (const ValueNames& v : g.values) {
                // For the keyboard group i = 0 gives 11, which matches, so the desktop key gets
                // CaretWidth and CursorBlinkRate; keys 12 and 13 match nothing and go in without
                // names.
                if (v.key == g.firstKey + i) {
                    for (const char* name : v.names)
                        pItem->m_arValueNames.Add(name);
                }
            }
            keys.Add(pItem);
        }
        CString path;
        // Only a stop ends the run. After any other result the cursors, sounds and phone books of
        // the group are still tried, while the wallpaper picture depends on path having been
        // filled in.
        if (RegistryGroup::Add(*this, keys, g.fileName, g.type, TRUE, &path) == kStopped)
            return kStopped;
        int result = 0;
        switch (g.type) {
        case kTypeWallpaperReg:
            if (!path.IsEmpty()) {
                // The second key is asked only when the first names no existing file, so at most
                // one picture is stored.
                CString image = CurrentWallpaper();
                if (image.IsEmpty())
                    image = WallpaperOf(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Desktop\\General");
                if (!image.IsEmpty() &&
                    AddFileItem(image, kTypeWallpaper, NULL, "DSFiles", NULL, TRUE, CString(), NULL, NULL) == kStopped)
                    result = kStopped;
            }
            break;
        case kTypeCursorsReg:
            result = AddFolderFiles(WindowsFolder("\\Cursors"), "*.*", kTypeCursor, CString(), TRUE);
            break;
        case kTypeMultimediaReg:
            result = AddFolderFiles(WindowsFolder("\\Media"), "*.*", kTypeSound, CString(), TRUE);
            break;
        case kTypeDialupReg:
            result = AddFolderFiles(PhoneBookFolder(kTypeCommonPhoneBook), "*.pbk", kTypeCommonPhoneBook,
                                    "dialup\\common", FALSE);
            if (result == 0 && theGlobals.m_bWin2000OrLater)
                result = AddFolderFiles(PhoneBookFolder(kTypeUserPhoneBook), "*.pbk", kTypeUserPhoneBook,
                                        "dialup\\app", FALSE);
            break;
        }
        if (result == kStopped)
            return kStopped;
    }
    return StoreItemList(kDataFileName, kType);
}

int CDataWinSettings::FillRestoreList(HWND hList)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataWinSettings::FillRestoreList");
    // A window of another class gives NULL here. The item list is still loaded then, but there are
    // no rows and R_StartRestore will queue nothing.
    m_pList = dynamic_cast<CCheckListCtrl*>(WindowObjectOf(hList));
    m_hList = m_pList != NULL ? hList : NULL;
    if (m_pList != NULL)
        m_pList->DeleteAllItems();
    const int result = LoadStoredItemList(kDataFileName);
    // A list that could not be opened is no error for the caller: the result is 0 and the control
    // stays empty.
    if (result != 0)
        return result == kListUnopened ? 0 : result;
    if (m_pList == NULL)
        return 0;
    BOOL seen[kTypeCount] = {};
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
        const int type = static_cast<int>(m_arrItems[i]->m_nItemType);
        const Group* pGroup = GroupOfType(type);
        // The group lookup comes before seen[type], so a number from the archive that is no group
        // type never serves as an index. Several items of one type share a single row.
        if (pGroup == NULL || seen[type])
            continue;
        seen[type] = TRUE;
        // The row keeps the item type as its value, and R_StartRestore goes by that value; the
        // text is for display only.
        m_pList->SetItemValue(AddRow(m_pList, LoadText(pGroup->rowText), kImage), type);
    }
    m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
    return 0;
}

int CDataWinSettings::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataWinSettings::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    // The loop below uses m_pList directly, which needs this check that the control still exists.
    if (GetList() == NULL)
        return 0;
    auto add = [this](const CObjectInfo& item, const CString& folder) {
        AddRestoreIntoFolder(item, static_cast<int>(item.m_nItemType), folder);
    };
    auto addAll = [this, &add](int type, const CString& folder) {
        for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
            if (static_cast<int>(m_arrItems[i]->m_nItemType) == type)
                add(*m_arrItems[i], folder);
        }
    };
    const CString work = theBackupManager.m_ProjectDataManager.GetWorkFolder();
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) != kChecked)
            continue;
        const int type = static_cast<int>(m_pList->GetItemValue(row));
        if (GroupOfType(type) == NULL)
            continue;
        for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
            if (static_cast<int>(m_arrItems[i]->m_nItemType) != type)
                continue;
            // The registry file does not go back to a place recorded in the archive: each one is
            // sent to a temporary folder requested for it below the work folder. Without a work
            // folder the destination stays empty.
            CString folder = work.IsEmpty() ? CString() : theGlobals.CreateTempFolder(work);
            folder.TrimRight('\\');
            add(*m_arrItems[i], folder);
        }
        // The group's files, each restored as the record it was stored with.
        switch (type) {
        case kTypeCursorsReg:
            // The destinations come from the same functions as during the backup, but are worked
            // out on this computer, so a Windows folder with another name is no obstacle.
            addAll(kTypeCursor, WindowsFolder("\\Cursors"));
            break;
        case kTypeMultimediaReg:
            addAll(kTypeSound, WindowsFolder("\\Media"));
            break;
        case kTypeDialupReg:
            addAll(kTypeCommonPhoneBook, PhoneBookFolder(kTypeCommonPhoneBook));
            addAll(kTypeUserPhoneBook, PhoneBookFolder(kTypeUserPhoneBook));
            break;
        case kTypeWallpaperReg: {
            // One lookup is enough, since a backup stores at most one picture. It goes into the
            // Windows folder wherever it lay before.
            const CObjectInfo* pImage = FindItemByType(&m_arrItems, kTypeWallpaper);
            if (pImage != NULL)
                add(*pImage, WindowsFolder());
            break;
        }
        }
    }
    return 0;
}

BOOL CDataWinSettings::IsActiveDesktopOn()
{
    return m_pDesktopLink->IsDesktopHtml();
}

BOOL CDataWinSettings::SetWallpaper(const CString& path)
{
    CActiveDesktopLink& link = *m_pDesktopLink;
    if (FAILED(link.Open()))
        return FALSE;
    // The HTML desktop has to be on before the picture is set; when it is off and cannot be
    // switched on, the picture is not tried.
    BOOL bOk = link.IsDesktopHtml() || SUCCEEDED(link.EnableActiveDesktop());
    if (bOk) {
        std::wstring wide(path.GetLength() + 1, L'\0');
        // With -1 as the length the closing null is converted too. A byte never yields more than
        // one wide character, so GetLength() + 1 places are enough.
        const int n = ::MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], static_cast<int>(wide.size()));
        // An empty path reaches the link as NULL, not as an empty string; n is 1 in that case, so
        // the test before it still passes. ApplyChanges runs only once the picture was accepted.
        bOk = n > 0 && SUCCEEDED(link.SetWallpaper(path.IsEmpty() ? NULL : wide.c_str())) &&
              SUCCEEDED(link.ApplyChanges());
    }
    // Every way that follows a successful Open passes through here, failures included.
    link.Close();
    return bOk;
}

BOOL CDataWinSettings::R_ApplyWallpaper(const CString& path)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataWinSettings::R_ApplyWallpaper");
    BOOL bOk = TRUE;
    // Without a dot ReverseFind gives -1 and Mid starts at 0, so the whole path is compared.
    CString extension = path.Mid(path.ReverseFind('.') + 1);
    // The registry way is for a plain desktop and a bitmap, or any format from Windows XP on. With
    // the Active Desktop off, "a.jpg" on Windows 2000 goes through SetWallpaper, while "a.BMP" is
    // written below.
    if (IsActiveDesktopOn() || !(extension.CompareNoCase("bmp") == 0 || theGlobals.m_bWinXPOrLater)) {
        bOk = SetWallpaper(path);
    } else {
        // Registry data, not .reg text: the path as it is.
        const DWORD size = path.GetLength() + 1;
        bOk = ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", REG_SZ, path.GetString(),
                                size) == ERROR_SUCCESS;
        const char kGeneral[] = "Software\\Microsoft\\Internet Explorer\\Desktop\\General";
        // With no output buffers this call only asks whether the value exists. A missing one is
        // not created; an existing one has to follow, because CurrentWallpaper's fallback in the
        // backup reads it.
        if (bOk && ::RegGetValueA(HKEY_CURRENT_USER, kGeneral, "Wallpaper", RRF_RT_ANY, NULL, NULL, NULL) ==
                       ERROR_SUCCESS)
            bOk = ::RegSetKeyValueA(HKEY_CURRENT_USER, kGeneral, "Wallpaper", REG_SZ, path.GetString(), size) ==
                  ERROR_SUCCESS;
        // The desktop is told last, when the registry already names the new picture. For the same
        // reason the flags ask for the broadcast alone and not for another write to the profile.
        if (bOk)
            bOk = ::SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.GetString()),
                                          SPIF_SENDCHANGE);
    }
    if (!bOk)
        theBackupManager.AddLogText("Failed to set the wallpaper " + path, 1);
    return bOk;
}
