/*
 * Finds what Outlook keeps for the current user and drives the backup of its mail profiles.
 * Initialize empties the lists and calls ReadProfiles, which records the folders, the Office
 * version and the registry keys and adds one CDataOLProfile per subkey of the profiles key. The
 * profiles read these members through the shared manager, and FindPSTFiles fills the folder lists
 * on first use. BuildSelectedItems runs the profiles in turn; the counts, sizes and CollectItems
 * then draw on the items the profiles hold. AddProfile serves the restore side with profiles that
 * have a name but no key.
 */
#include "CDataOLManager.h"

#include <afxwin.h>
#include <shlobj.h>

#include <algorithm>

#include "CBackupManager.h"
#include "CDataOLProfile.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "COutsideActions.h"
#include "CRegistry.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const char kOfficeKey[] = "Software\\Microsoft\\Office";
const char kAccountManagerKey[] = "Software\\Microsoft\\Office\\Outlook\\OMI Account Manager";
const char kProfilesKeyNT[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
const char kProfilesKey9x[] = "Software\\Microsoft\\Windows Messaging Subsystem\\Profiles";
// What a run script names to take every profile.
const char kAllProfiles[] = "$$ALL$$";
const char kOutlookAppPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OUTLOOK.EXE";

// Looks below HKEY_CURRENT_USER only. A key that cannot be opened for reading counts as missing.
BOOL KeyExists(const CString& key)
{
    HKEY h = NULL;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return FALSE;
    ::RegCloseKey(h);
    return TRUE;
}

// TRUE for a directory only, not for a file of that name. An empty path is FALSE without asking
// the system.
BOOL FolderExists(const CString& path)
{
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// An unknown root has to stay empty: with the rest appended it would read "\Microsoft\Outlook", a
// path on the current drive.
CString SpecialFolderBelow(int csidl, const char* below)
{
    const CString root = theGlobals.GetSpecialFolder(csidl);
    return root.IsEmpty() ? CString() : root + below;
}

CString ExistingOrEmpty(const CString& folder)
{
    return FolderExists(folder) ? folder : CString();
}

}  // namespace

// Characters are replaced one for one, so "Work: A/B" becomes "Work_ A_B" and the length stays the
// same.
CString OLNameComponent(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return "_";
    CString out = name;
    for (int i = 0; i < out.GetLength(); ++i) {
        // Without the cast, bytes of 128 and above would be negative where char is signed, fall
        // below 32 and be replaced; accented letters would be lost.
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 32 || c == '\\' || c == '/' || c == ':')
            out.SetAt(i, '_');
    }
    return out;
}

// Refuses a bad name instead of altering it. "/" and ":" pass, since a key name may hold them,
// while "\" would split the name into a path of subkeys.
BOOL IsValidProfileKeyName(const CString& name)
{
    if (name.IsEmpty())
        return FALSE;
    for (int i = 0; i < name.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == '\\')
            return FALSE;
    }
    return TRUE;
}

// Version -1 means that no Office subkey has been read yet. The profiles treat it like the
// versions up to 10.
CDataOLManager::CDataOLManager() : m_bAvailable(0), m_nOfficeVersion(-1), m_bFilesListed(0)
{
}

CDataOLManager::~CDataOLManager()
{
    ClearAll();
    // ClearAll drops the profiles only, so the five file lists are freed here.
    for (CPtrArray* p : {&m_arrLocalFiles, &m_arrRoamingFiles, &m_arrFormsFiles, &m_arrSignatureFiles,
                         &m_arrStationeryFiles})
        FreeEntries(*p);
}

// A CPtrArray holds plain void pointers and deletes nothing itself. The cast to the real type is
// needed for the CString members of each entry to be destroyed.
void CDataOLManager::FreeEntries(CPtrArray& entries)
{
    for (INT_PTR i = 0; i < entries.GetSize(); ++i)
        delete static_cast<COLFileEntry*>(entries[i]);
    entries.RemoveAll();
}

CString CDataOLManager::RoamingFolderPath()
{
    return SpecialFolderBelow(CSIDL_APPDATA, "\\Microsoft\\Outlook");
}

CString CDataOLManager::LocalFolderPath()
{
    return SpecialFolderBelow(CSIDL_LOCAL_APPDATA, "\\Microsoft\\Outlook");
}

CString CDataOLManager::FormsFolderPath()
{
    return SpecialFolderBelow(CSIDL_LOCAL_APPDATA, "\\Microsoft\\FORMS");
}

CString CDataOLManager::SignaturesFolderPath()
{
    return SpecialFolderBelow(CSIDL_APPDATA, "\\Microsoft\\Signatures");
}

CString CDataOLManager::StationeryFolderPath()
{
    return SpecialFolderBelow(CSIDL_APPDATA, "\\Microsoft\\Stationery");
}

CString CDataOLManager::ProfilesKeyPath()
{
    return theGlobals.m_bWin9x ? kProfilesKey9x : kProfilesKeyNT;
}

// Version 11 gives "Software\Microsoft\Office\11.0\Outlook". A version outside 8 to 11, -1
// included, gives the Office key without a version part.
CString CDataOLManager::OutlookKeyPath(int version)
{
    CString key = kOfficeKey;
    if (version >= 8 && version <= 11) {
        CString part;
        part.Format("\\%d.0\\Outlook", version);
        key += part;
    }
    return key;
}

int CDataOLManager::Initialize()
{
    // This must come before ReadProfiles, which returns 0 at once while the list still holds a
    // profile.
    ClearAll();
    // A new job lists the Outlook folders afresh.
    for (CPtrArray* p : {&m_arrLocalFiles, &m_arrRoamingFiles, &m_arrFormsFiles, &m_arrSignatureFiles,
                         &m_arrStationeryFiles})
        FreeEntries(*p);
    // With the flag left set, FindPSTFiles would report success over the lists just emptied.
    m_bFilesListed = 0;
    m_bAvailable = 1;
    const int result = ReadProfiles();
    if (result != 0)
        m_bAvailable = 0;
    return result;
}

void CDataOLManager::ClearAll()
{
    m_arrProfiles.RemoveAll();
}

// An index out of range gives NULL. The manager keeps ownership of the profile returned.
CDataOLProfile* CDataOLManager::GetProfile(int index) const
{
    if (index < 0 || index >= GetProfileCount())
        return NULL;
    return static_cast<CDataOLProfile*>(m_arrProfiles[index]);
}

// The names are compared exactly, case included. With two profiles of one name the first added is
// found.
CDataOLProfile* CDataOLManager::FindProfile(const CString& name) const
{
    for (int i = 0; i < GetProfileCount(); ++i) {
        if (GetProfile(i)->m_strProfileName == name)
            return GetProfile(i);
    }
    return NULL;
}

int CDataOLManager::ReadProfiles()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataOLManager::ReadProfiles");
    if (GetProfileCount() > 0)
        return 0;
    // A folder that does not exist is stored as an empty string, which ListFolder later passes
    // over.
    m_strRoamingFolder = ExistingOrEmpty(RoamingFolderPath());
    m_strLocalFolder = ExistingOrEmpty(LocalFolderPath());
    m_strFormsFolder = ExistingOrEmpty(FormsFolderPath());
    m_strSignaturesFolder = ExistingOrEmpty(SignaturesFolderPath());
    m_strStationeryFolder = ExistingOrEmpty(StationeryFolderPath());

    // Without any Office subkey this whole part is skipped: the version keeps its earlier value
    // and the profiles are still read.
    CRegistry office(HKEY_CURRENT_USER);
    CStringArray versions;
    if (office.Open(HKEY_CURRENT_USER, kOfficeKey, KEY_READ))
        office.EnumKeys(&versions);
    if (versions.GetSize() > 0) {
        int version = 0;
        // The highest number wins. atoi turns "11.0" into 11 and a subkey such as "Common" into 0,
        // so "10.0", "11.0" and "Common" give 11.
        for (INT_PTR i = 0; i < versions.GetSize(); ++i)
            version = std::max(version, atoi(versions[i]));
        m_nOfficeVersion = version;
        // The folders and the version are already set at this point, but no profile is added, so
        // IsAvailable is FALSE afterwards.
        if (version < 8)
            return kNoOffice;
        const CString outlook = OutlookKeyPath(version);
        // These three keys stay empty when missing, and the profiles skip the export of an empty
        // key.
        m_strOptionsKey = KeyExists(outlook + "\\Options") ? outlook + "\\Options" : CString();
        m_strCategoriesKey = KeyExists(outlook + "\\Categories") ? outlook + "\\Categories" : CString();
        m_strAccountManagerKey = KeyExists(kAccountManagerKey) ? CString(kAccountManagerKey) : CString();
    }

    m_strProfilesKey = ProfilesKeyPath();
    CRegistry profiles(HKEY_CURRENT_USER);
    CStringArray names;
    if (profiles.Open(HKEY_CURRENT_USER, m_strProfilesKey, KEY_READ))
        profiles.EnumKeys(&names);
    // A missing profiles key leaves the names empty. That is still a result of 0, with IsAvailable
    // FALSE for want of profiles.
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CDataOLProfile* pProfile = new CDataOLProfile;
        pProfile->m_strProfileName = names[i];
        pProfile->m_strProfileKey = m_strProfilesKey + "\\" + names[i];
        pProfile->m_strAccountsSectionKey =
            pProfile->m_strProfileKey + "\\" + CDataOLProfile::kAccountsSection;
        m_arrProfiles.Add(pProfile);
    }
    return 0;
}

BOOL CDataOLManager::IsAvailable() const
{
    return m_bAvailable && GetProfileCount() > 0;
}

// Works only on a CItemsTreeWnd that has a permanent MFC object. Any other window, or an
// unavailable manager, leaves the tree untouched.
void CDataOLManager::FillDataView(HTREEITEM hParent, HWND hTree)
{
    if (!m_bAvailable || hTree == NULL)
        return;
    CItemsTreeWnd* pTree = dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree));
    if (pTree == NULL)
        return;
    for (int i = 0; i < GetProfileCount(); ++i) {
        CDataOLProfile* pProfile = GetProfile(i);
        // The tree item carries only a pointer to this record, so the record goes into the backup
        // manager's array and has to outlive the item. Its data is the profile itself, not a copy.
        CTreeItemData* pRecord = new CTreeItemData{reinterpret_cast<DWORD_PTR>(pProfile), kTypeProfile};
        theBackupManager.m_arrTreeItemData.Add(pRecord);
        HTREEITEM hItem = pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM,
                                            pProfile->m_strProfileName, kImageProfile, kImageProfile,
                                            INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED),
                                            TVIS_STATEIMAGEMASK, reinterpret_cast<LPARAM>(pRecord), hParent, TVI_LAST);
        if (hItem != NULL)
            pTree->SetCheckStringState(hItem, pProfile->m_strProfileKey);
    }
    pTree->Expand(hParent, TVE_EXPAND);
}

// Appends to the list without emptying it, so the callers make sure that it runs once for each
// fresh list.
void CDataOLManager::ListFolder(const CString& folder, CPtrArray& out, BOOL bLocal)
{
    if (!FolderExists(folder))
        return;
    CStringArray names;
    theGlobals.FindFiles(folder, names, "*.*", FALSE);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        const CString& name = names[i];
        // The extension runs from the last dot: "views.001" gives ".001" and is left out by the
        // ".0" test, while a name without a dot has no extension and is kept.
        const int dot = name.ReverseFind('.');
        const CString ext = dot >= 0 ? name.Mid(dot) : CString();
        // Backup copies this program left, numbered copies, and (locally)
        // personal folder files, which come with their profile.
        if (ext.CompareNoCase(".xbak") == 0 || ext.Left(2) == ".0" || (bLocal && ext.CompareNoCase(".pst") == 0))
            continue;
        COLFileEntry* pEntry = new COLFileEntry;
        pEntry->m_strName = name;
        pEntry->m_strPath = folder + "\\" + name;
        pEntry->m_nSize = theGlobals.GetFileSize(pEntry->m_strPath);
        out.Add(pEntry);
    }
}

// Each profile calls this before it fills its tree, but the folders are read by the first call
// only. The tree records of the profiles point straight at these entries, so the lists must stay
// while such a tree is in use.
BOOL CDataOLManager::FindPSTFiles()
{
    if (!m_bAvailable || GetProfileCount() == 0)
        return FALSE;
    if (m_bFilesListed)
        return TRUE;
    ListFolder(m_strLocalFolder, m_arrLocalFiles, TRUE);
    ListFolder(m_strRoamingFolder, m_arrRoamingFiles, FALSE);
    ListFolder(m_strFormsFolder, m_arrFormsFiles, FALSE);
    ListFolder(m_strSignaturesFolder, m_arrSignatureFiles, FALSE);
    ListFolder(m_strStationeryFolder, m_arrStationeryFiles, FALSE);
    m_bFilesListed = 1;
    return TRUE;
}

int CDataOLManager::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataOLManager::BuildSelectedItems");
    for (int i = 0; i < GetProfileCount(); ++i) {
        CDataOLProfile* pProfile = GetProfile(i);
        if (pProfile->m_strProfileKey.IsEmpty())
            continue;  // an archived profile
        // A profile that is not ticked is passed over. Any other result but 0 ends the run, and
        // the profiles after it are not built.
        const int result = pProfile->BuildSelectedItems();
        if (result != 0 && result != CDataOLProfile::kNotSelected)
            return result;
        if (pProfile->GetItemCount() > 0) {
            theBackupManager.AddLogString(IDS_OL_READING_PROFILES, 0);
            CString line;
            line.Format("%s %s", CBackupManager::LoadText(IDS_OL_PROFILE).GetString(),
                        pProfile->m_strProfileName.GetString());
            theBackupManager.AddLogText(line, 0);
            theBackupManager.AddCategoryTotals(pProfile->GetItemsSize(), pProfile->GetItemCount());
        }
    }
    // A profile the run script names that this machine lacks would be
    // missing from the backup without a word.
    CStringArray named;
    if (theBackupManager.m_fnScriptElements)
        theBackupManager.m_fnScriptElements(kTypeProfile, named);
    // The name that stands for every profile is matched without regard to case, and a name without
    // a match is only logged; the result stays 0.
    for (INT_PTR i = 0; i < named.GetSize(); ++i) {
        if (named[i].CompareNoCase(kAllProfiles) == 0 || FindProfile(named[i]) != NULL)
            continue;
        theBackupManager.AddLogText(CBackupManager::LoadText(IDS_TREE_OUTLOOK) + ": " + named[i] +
                                        ": the profile does not exist",
                                    1);
    }
    return 0;
}

int CDataOLManager::GetItemCount()
{
    int count = 0;
    for (int i = 0; i < GetProfileCount(); ++i)
        count += GetProfile(i)->GetItemCount();
    return count;
}

ULONGLONG CDataOLManager::GetItemsSize()
{
    ULONGLONG size = 0;
    for (int i = 0; i < GetProfileCount(); ++i)
        size += GetProfile(i)->GetItemsSize();
    return size;
}

// Hands out the profiles' own item pointers, not copies. They hold until a profile empties its
// list, as its next BuildSelectedItems does first.
int CDataOLManager::CollectItems(CObArray& out)
{
    for (int i = 0; i < GetProfileCount(); ++i) {
        CDataOLProfile* pProfile = GetProfile(i);
        for (INT_PTR j = 0; j < pProfile->m_arrItems.GetSize(); ++j)
            out.Add(pProfile->m_arrItems[j]);
    }
    return 1;
}

void CDataOLManager::SaveCheckState()
{
    for (int i = 0; i < GetProfileCount(); ++i)
        GetProfile(i)->SaveCheckState();
}

// The empty profile key marks it as archived, and BuildSelectedItems skips it for that. A name
// already in the list is added a second time.
CDataOLProfile* CDataOLManager::AddProfile(CString name)
{
    CDataOLProfile* pProfile = new CDataOLProfile;
    pProfile->m_strProfileName = name;
    m_arrProfiles.Add(pProfile);
    return pProfile;
}

void CDataOLManager::StartOutlook()
{
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOutlookAppPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return;
    char value[MAX_PATH] = "";
    // One byte is held back for the terminator, because a registry string may be stored without
    // one. A value that does not fit fails the query, and nothing is started.
    DWORD cb = sizeof(value) - 1;
    DWORD type = 0;
    const LONG read = ::RegQueryValueExA(hKey, NULL, NULL, &type, reinterpret_cast<BYTE*>(value), &cb);
    ::RegCloseKey(hKey);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return;
    value[std::min<DWORD>(cb, sizeof(value) - 1)] = 0;
    // Variables are expanded for both string types, so "%ProgramFiles%" works even in a plain
    // REG_SZ value.
    char expanded[MAX_PATH] = "";
    if (::ExpandEnvironmentStringsA(value, expanded, MAX_PATH) == 0 || expanded[0] == 0)
        return;
    GetOutsideActions().Execute(NULL, "open", expanded, NULL, SW_SHOWNORMAL);
}
