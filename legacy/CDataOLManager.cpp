/*
 * Finds Outlook's folders, version and profiles, gives each checked backup record a target path,
 * and points a profile at a restored personal folder file. Initialize must have found Outlook
 * before FillRestoreData loads the records. FillRestoreTree then shows them and remembers the
 * tree, which R_StartRestore walks to build the restore list. SetProfilePSTPath relies on the
 * version, the profiles key and the profile names that LocateOutlook collected.
 */
#include "CDataOLManager.h"

#include <shlobj.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "CItemsTreeWnd.h"
#include "CProjectDataManager.h"
#include "CRegistry.h"
#include "FileFunctions.h"
#include "Globals.h"

namespace extractor {

namespace {

const char kOffice[] = "Software\\Microsoft\\Office";
const char kProfilesNT[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
const char kProfiles9x[] = "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles";
// Provider-section values of a personal folder file: the path as ANSI text
// (Office 10 and older) or as UTF-16 (Office 11), and the entry id that
// Outlook rebuilds from the path when it is gone.
const char kPstPathAnsi[] = "001e6700";
const char kPstPathWide[] = "001f6700";
const char kPstEntryId[] = "01020fff";
const char kDefaultPst[] = "Outlook.pst";

BOOL IsFolder(const CString& path)
{
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A key that exists but may not be read counts as missing, since the test is an open with read
// access.
BOOL KeyExists(const CString& key)
{
    HKEY h = NULL;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return FALSE;
    ::RegCloseKey(h);
    return TRUE;
}

// The names of the key's sub-keys; none when it cannot be opened.
void SubKeys(const CString& key, CStringArray& out)
{
    out.RemoveAll();
    CRegistry reg(HKEY_CURRENT_USER);
    if (reg.Open(HKEY_CURRENT_USER, key, KEY_READ))
        reg.EnumKeys(&out);
}

}  // namespace

CDataOLManager::CDataOLManager() : m_bAvailable(0), m_nOfficeVersion(0), m_pTree(NULL)
{
    m_strListName = "Outlook.kdat";
}

int CDataOLManager::Initialize()
{
    CDataBase::Initialize();
    m_bAvailable = LocateOutlook() == 0 ? 1 : 0;
    return m_bAvailable ? 0 : 1;
}

// Version, key names and profiles are emptied first, so an early return leaves none of them over
// from a former call. The checks then run in order: folders, version, profiles.
int CDataOLManager::LocateOutlook()
{
    m_nOfficeVersion = 0;
    m_strOptionsKey.Empty();
    m_strCategoriesKey.Empty();
    m_strAccountsKey.Empty();
    m_Profiles.RemoveAll();
    m_strRoamingFolder = theGlobals.GetSpecialFolder(CSIDL_APPDATA) + "\\Microsoft\\Outlook";
    // This folder and the local one below must exist already, as the sign of an installed Outlook.
    // The folders for forms, signatures and stationery are created when needed.
    if (!IsFolder(m_strRoamingFolder))
        return 1;
    m_strLocalFolder = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Microsoft\\Outlook";
    if (!IsFolder(m_strLocalFolder))
        return 1;
    m_strForms = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Microsoft\\FORMS";
    m_strSignatures = theGlobals.GetSpecialFolder(CSIDL_APPDATA) + "\\Microsoft\\Signatures";
    m_strStationery = theGlobals.GetSpecialFolder(CSIDL_APPDATA) + "\\Microsoft\\Stationery";
    CreateFolder(m_strForms);
    CreateFolder(m_strSignatures);
    CreateFolder(m_strStationery);

    CStringArray versions;
    SubKeys(kOffice, versions);
    // Names without leading digits count 0 and cannot win. The comparison is by number, so "11.0"
    // beats "9.0", which would come out last as text.
    for (INT_PTR i = 0; i < versions.GetSize(); ++i)
        m_nOfficeVersion = std::max(m_nOfficeVersion, atoi(versions[i]));
    if (versions.GetSize() == 0 || m_nOfficeVersion < 8)
        return 1;
    CString office = kOffice;
    // Up to version 11 the settings are looked up below the numbered key: 11 gives
    // "Software\Microsoft\Office\11.0\Outlook\Options".
    if (m_nOfficeVersion <= 11) {
        CString version;
        version.Format("\\%d.0\\Outlook", m_nOfficeVersion);
        office += version;
    }
    m_strOptionsKey = office + "\\Options";
    m_strCategoriesKey = office + "\\Categories";
    // An optional key that cannot be opened leaves an empty name and does not make the search
    // fail; the same holds for categories and accounts.
    if (!KeyExists(m_strOptionsKey))
        m_strOptionsKey.Empty();
    if (!KeyExists(m_strCategoriesKey))
        m_strCategoriesKey.Empty();
    m_strAccountsKey = "Software\\Microsoft\\Office\\Outlook\\OMI Account Manager";
    if (!KeyExists(m_strAccountsKey))
        m_strAccountsKey.Empty();

    m_strProfilesKey = theGlobals.m_bNT ? kProfilesNT : kProfiles9x;
    SubKeys(m_strProfilesKey, m_Profiles);
    return m_Profiles.GetSize() > 0 ? 0 : 1;
}

int CDataOLManager::FillRestoreData()
{
    if (!m_bAvailable)
        return 1;
    ClearAll();
    return LoadList();
}

int CDataOLManager::FillRestoreTree(CItemsTreeWnd* pTree)
{
    // Remembered before any check: a NULL tree makes R_StartRestore return 0 with an empty restore
    // list.
    m_pTree = pTree;
    if (pTree == NULL)
        return 0;
    pTree->DeleteAllItems();
    if (m_nMode != 1)
        return 0;
    FillTree(pTree->GetSafeHwnd(), TVI_ROOT);
    for (HTREEITEM root = pTree->GetRootItem(); root != NULL; root = pTree->GetNextSiblingItem(root)) {
        pTree->Expand(root, TVE_EXPAND);
        pTree->CheckItem(root, CItemsTreeWnd::CT_TOGGLE);
        pTree->CheckItemChildern(root);
    }
    return 0;
}

int CDataOLManager::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    if (m_pTree == NULL)
        return 0;
    const CString work = theProjectManager.GetWorkFolder();
    const CString local = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    const CString roaming = theGlobals.GetSpecialFolder(CSIDL_APPDATA);
    // Only the file name of the stored path is used, so the directory it had on the old computer
    // has no say in where it goes. The entry keeps the record's own type.
    auto add = [this](const CAddInfo& record, const CString& folder) {
        AddRestoreEntry(record, TargetBelow(folder, FileNamePart(record.m_strPath)), record.m_nType);
    };
    for (HTREEITEM item = m_pTree->GetRootItem(); item != NULL; item = m_pTree->GetNextItemEx(item)) {
        if (!m_pTree->IsItemChecked(item))
            continue;
        // The item data must be a record pointer or zero; rows with zero carry no file and are
        // passed over.
        const CAddInfo* pRecord = reinterpret_cast<const CAddInfo*>(m_pTree->GetItemData(item));
        if (pRecord == NULL)
            continue;
        const CString name = FileNamePart(pRecord->m_strPath);
        if (name.IsEmpty())
            continue;
        CString folder;
        switch (pRecord->m_nType) {
        case 5: folder = local + "\\Microsoft\\Outlook"; break;
        case 6: folder = roaming + "\\Microsoft\\Outlook"; break;
        case 7: folder = local + "\\Microsoft\\FORMS"; break;
        case 8: folder = roaming + "\\Microsoft\\Stationery"; break;
        case 9: folder = roaming + "\\Microsoft\\Signatures"; break;
        case 26:
            // A type 26 record takes the first type 77 record that has a file name along with it,
            // whether or not that one has a checked row. It is queued ahead of the type 26 record,
            // and both go to the work folder.
            for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
                const CAddInfo& profile = *static_cast<const CAddInfo*>(m_ItemList.GetAt(i));
                if (profile.m_nType == 77 && !FileNamePart(profile.m_strPath).IsEmpty()) {
                    add(profile, work);
                    break;
                }
            }
            folder = work;
            break;
        case 27: case 28:
            folder = work;
            break;
        case 50:
            // A file called Outlook.pst, in any letter case, goes into Outlook's own local folder.
            // Any other name goes to the chosen folder, which is created here since it may not
            // exist yet.
            if (name.CompareNoCase(kDefaultPst) == 0) {
                folder = local + "\\Microsoft\\Outlook";
            } else {
                // The folder chosen on the Outlook page, else the usual one.
                folder = theProjectManager.m_strPstDestination;
                if (folder.IsEmpty())
                    folder = theGlobals.GetSpecialFolder(CSIDL_PERSONAL) + "\\My Restored Files\\PST";
                CreateFolder(folder);
            }
            break;
        // An unlisted type leaves folder empty, and the record is still handed to add.
        default:
            break;
        }
        add(*pRecord, folder);
    }
    return 0;
}

void CDataOLManager::SetProfilePSTPath(CString profile, CString pstPath)
{
    if (profile.IsEmpty() || pstPath.IsEmpty())
        return;
    const CString profileKey = m_strProfilesKey + "\\" + profile;
    CStringArray sections;
    SubKeys(profileKey, sections);
    BOOL changed = FALSE;
    for (INT_PTR i = 0; i < sections.GetSize() && !changed; ++i) {
        CRegistry reg(HKEY_CURRENT_USER);
        // Full access is needed because the section is both written and stripped of a value. A
        // section that refuses it is passed over.
        if (!reg.Open(HKEY_CURRENT_USER, profileKey + "\\" + sections[i], KEY_ALL_ACCESS))
            continue;
        if (m_nOfficeVersion <= 10) {
            // The path is written only where the value is present already, so sections that do not
            // describe a personal folder file stay as they are. The entry id goes with the old
            // path, hence its removal together with the change.
            if (reg.VerifyValue(kPstPathAnsi)) {
                reg.Write(kPstPathAnsi, pstPath);
                reg.DeleteValue(kPstEntryId);
                changed = TRUE;
            }
        } else if (m_nOfficeVersion == 11) {
            if (reg.VerifyValue(kPstPathWide)) {
                // The first call only measures. With -1 as source length the terminator is
                // counted, so "C:\a.pst" needs 9 characters. When the conversion fails n is 0 and
                // the buffer still holds one zero, which keeps it a valid empty string.
                const int n = ::MultiByteToWideChar(CP_ACP, 0, pstPath, -1, NULL, 0);
                std::vector<wchar_t> wide(n > 0 ? n : 1);
                ::MultiByteToWideChar(CP_ACP, 0, pstPath, -1, wide.data(), n);
                reg.WriteWideBinary(kPstPathWide, wide.data());
            }
        }
    }
    if (!changed)
        return;
    // A profile that shared the file keeps its old data under a new name.
    const CString kept = pstPath + ".xbak";
    // Looks for other profiles that name the same file. For "D:\Mail\Outlook.pst" the kept data is
    // "D:\Mail\Outlook.pst.xbak"; it gets an unused name, and the other profile is pointed at
    // that.
    for (INT_PTR p = 0; p < m_Profiles.GetSize(); ++p) {
        if (m_Profiles[p].CompareNoCase(profile) == 0)
            continue;
        const CString otherKey = m_strProfilesKey + "\\" + m_Profiles[p];
        SubKeys(otherKey, sections);
        for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
            CRegistry reg(HKEY_CURRENT_USER);
            CString value;
            if (!reg.Open(HKEY_CURRENT_USER, otherKey + "\\" + sections[i], KEY_ALL_ACCESS) ||
                !reg.Read(kPstPathAnsi, value) || value.CompareNoCase(pstPath) != 0)
                continue;
            // Without a kept copy there is nothing to switch to, and the profile goes on using the
            // shared path.
            if (::GetFileAttributesA(kept) == INVALID_FILE_ATTRIBUTES)
                continue;
            const CString renamed = theGlobals.GetUniqueFileName(pstPath);
            // The registry is changed only after the rename has worked; the other way round, a
            // failed rename would leave the profile naming a file that does not exist.
            if (RenameFile(kept, renamed)) {
                reg.Write(kPstPathAnsi, renamed);
                reg.DeleteValue(kPstEntryId);
                break;
            }
        }
    }
}

}  // namespace extractor
