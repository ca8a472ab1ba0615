/*
 * Backs up and restores one Outlook Express identity. For an identity of this computer,
 * ReadIdentityData comes first, since it sets the store folder and registry paths the rest relies
 * on. On backup, FillBackupData lists mail folders and registry parts in a checkbox tree, and
 * BuildSelectedItems turns the ticked rows into archive items, exporting registry keys to .reg
 * files on the way. On restore, FillRestoreData rebuilds the tree from the archived item list,
 * SetTargetIdentity picks the destination and R_StartRestore queues the ticked items. Both sides
 * share m_pTree, but its rows carry CTreeItemData on backup and CObjectInfo on restore.
 */
#include "CDataOEIdentity.h"

#include <afxwin.h>
#include <afxcmn.h>

#include <stdlib.h>

#include "CBackupManager.h"
#include "CDataRegFile.h"
#include "CDlg_AutoClose.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "MailProgramClose.h"
#include "SafeNames.h"
#include "resource.h"

namespace {

const char kIdentities[] = "Identities";
const char kOESoftware[] = "\\Software\\Microsoft\\Outlook Express";
const char kAccountManager[] = "Software\\Microsoft\\Internet Account Manager";
const char kFoldersFile[] = "Folders.dbx";
// Result codes. The manager's backup loop goes on to the next identity after 0 or kNotSelected and
// ends at once on the others BuildSelectedItems can return, kStopped and kNoTempTree.
const int kStopped = 9;
const int kNotSelected = 6;
const int kNoTempTree = 32;
const int kLoadFailed = 18;
const int kNoTarget = 1;

void Trace(const CString& text, int level = CLogger::LOG_INFO)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Replaces environment variables in a path. The count returned by Windows includes the terminating
// zero, so a result of up to 259 characters fits; a longer one gives an empty string instead of a
// truncated path.
CString Expand(const CString& text)
{
    char expanded[MAX_PATH + 1] = "";
    const DWORD n = ::ExpandEnvironmentStringsA(text, expanded, MAX_PATH);
    return n == 0 || n > MAX_PATH ? CString() : CString(expanded);
}

// Accepts a drive path with its backslash, such as "C:\Mail", or a path starting with two
// backslashes. "C:Mail" is refused because it depends on the drive's current folder.
BOOL IsAbsolutePath(const CString& path)
{
    return path.GetLength() >= 3 && ((isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                                      path[2] == '\\') ||
                                     (path[0] == '\\' && path[1] == '\\'));
}

// Looks below HKEY_CURRENT_USER only. A key that exists but cannot be opened for reading counts as
// missing.
BOOL KeyExists(const CString& key)
{
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    ::RegCloseKey(hKey);
    return TRUE;
}

// Estimated archive bytes of one ticked item.
ULONGLONG EstimatedSize(int type, const CDbx5FolderEntry* pEntry)
{
    // The constants are added without looking at the registry, so a part whose key is missing
    // still counts. A 10,000-byte folder file gives 11,416; a branch row falls to the default and
    // gives 0.
    switch (type) {
    case CDataOEIdentity::kTypeFolder: {
        // A folder can be listed in Folders.dbx while its own file is gone. It counts as 0 here,
        // and BuildSelectedItems leaves it out by the same test.
        if (pEntry == NULL || pEntry->m_strFullPath.IsEmpty() || !PathExists(pEntry->m_strFullPath))
            return 0;
        return static_cast<ULONGLONG>(pEntry->m_nFileSize) + 1416;
    }
    case CDataOEIdentity::kTypeAccounts:
        return 1416;
    case CDataOEIdentity::kTypeRules:
        return 1312;
    case CDataOEIdentity::kTypeSignatures:
        return 1181;
    case CDataOEIdentity::kTypePreferences:
        return 1166;
    case CDataOEIdentity::kTypeBlockSenders:
        return 1123;
    default:
        return 0;
    }
}

}  // namespace

// Asks for the size first, then for the data. Types other than REG_SZ and REG_EXPAND_SZ give an
// empty string, so a caller cannot tell a wrong type from a missing value.
CString ReadRegistryString(HKEY hRoot, CString key, CString value)
{
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(hRoot, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return CString();
    DWORD type = 0;
    DWORD size = 0;
    CString result;
    if (::RegQueryValueExA(hKey, value, NULL, &type, NULL, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        // The registry may hold a string without its terminating zero. The extra zeroed byte ends
        // it anyway: "abc" stored as 3 bytes is read into a buffer of 4.
        std::string buffer(size + 1, '\0');
        if (::RegQueryValueExA(hKey, value, NULL, &type, reinterpret_cast<BYTE*>(&buffer[0]), &size) ==
            ERROR_SUCCESS)
            result = buffer.c_str();
    }
    ::RegCloseKey(hKey);
    return result;
}

// Bundles the user's settings and the window finder for the close routine shared by the mail
// programs, then reduces its result to whether the caller may continue.
BOOL CloseOutlookExpress(BOOL bUnattended)
{
    const CMRegistryData& settings = theGlobals.m_Registry;
    CMailProgramClose program = {CDlg_AutoClose::kOutlookExpress,
                                 IDS_TREE_OUTLOOK_EXPRESS,
                                 IDS_OE_CLOSE_QUESTION,
                                 IDS_MAIL_CLOSE_CAPTION,
                                 settings.AutoCloseOE,
                                 settings.OECloseTime,
                                 &CDlg_AutoClose::FindOutlookExpressWindow};
    return MailProgramMayGoOn(CloseMailProgram(program, bUnattended, theBackupManager.IsOFMActive()));
}

CDataOEIdentity::CDataOEIdentity(const CString& name, const CString& id)
    : m_strId(id), m_strName(name), m_bTaken(FALSE), m_pTarget(NULL), m_nVersion(0), m_pTree(NULL)
{
    m_csDataFileName = ItemListName();
}

// Writes to the target, so the target must outlive this object. The manager keeps to this by
// deleting the archived identities before this computer's own.
CDataOEIdentity::~CDataOEIdentity()
{
    if (m_pTarget != NULL)
        m_pTarget->m_bTaken = FALSE;
}

// Makes the user name usable as a single folder name in the archive: "Home/Work" becomes
// "Home_Work".
CString CDataOEIdentity::ArchiveFolderName() const
{
    CString name = m_strName;
    for (int i = 0; i < name.GetLength(); ++i) {
        // The cast matters where char is signed: an accented letter would be negative, compare
        // below 32 and be replaced like a control character.
        const char c = name[i];
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32)
            name.SetAt(i, '_');
    }
    // An empty name would add no folder level, and "." or ".." would point at the same or the
    // parent folder.
    if (name.IsEmpty() || name == "." || name == "..")
        name = "_";
    return name;
}

// Fills the version, store folder and key paths in one pass. On FALSE some members may already be
// set, so the caller must discard the object, as the manager does.
BOOL CDataOEIdentity::ReadIdentityData()
{
    CWaitCursor wait;
    if (m_strId.IsEmpty())
        return FALSE;
    const CString base = CString(kIdentities) + "\\" + m_strId + kOESoftware;
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, base, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    CString versionKey;
    int version = 0;
    BOOL found = FALSE;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof(name);
        if (::RegEnumKeyExA(hKey, i, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        // Picks the subkey with the highest leading number: "5.0" reads as 5, and a name without
        // digits as 0. With "4.0" and "5.0" present, 5 wins; between equal numbers the first one
        // enumerated stays.
        const int number = atoi(name);
        if (!found || number > version) {
            version = number;
            versionKey = name;
            found = TRUE;
        }
    }
    ::RegCloseKey(hKey);
    if (!found)
        return FALSE;
    CString line;
    line.Format("Outlook Express Version is :%d", version);
    Trace(line);
    if (version <= 4) {
        Trace("Support only Outlook Express 5.0 and higher");
        return FALSE;
    }
    m_nVersion = version;
    // Uses the subkey's name as found, not the parsed number: version 5 alone would lose the ".0"
    // of "5.0" and name a different key.
    m_strOEKey = base + "\\" + versionKey;
    if (!KeyExists(m_strOEKey))
        return FALSE;
    // The value may be stored with environment variables, which ReadRegistryString leaves as they
    // are. The trailing backslash is cut so that file names can be appended with one; a bare "C:\"
    // becomes "C:" and fails the test below.
    m_strStoreRoot = Expand(ReadRegistryString(HKEY_CURRENT_USER, m_strOEKey, "Store Root"));
    m_strStoreRoot.TrimRight('\\');
    // No folder list of a drive root or of the current folder is ever used.
    if (m_strStoreRoot.IsEmpty() || !IsAbsolutePath(m_strStoreRoot) || m_strStoreRoot.GetLength() < 4) {
        Trace("Outlook Express identity " + m_strName + " has no usable store folder", CLogger::LOG_WARNING);
        return FALSE;
    }
    m_strFoldersFile = m_strStoreRoot + "\\" + kFoldersFile;
    m_strRulesKey = m_strOEKey + "\\Rules";
    m_strBlockSendersKey = m_strOEKey + "\\Block Senders";
    m_strPreferencesKey = m_strOEKey + "\\Mail";
    m_strSignaturesKey = m_strOEKey + "\\signatures";
    // Accounts live in two places: one key shared by the whole Windows user, and one below this
    // identity. The backup exports both.
    m_strAccountsKey = kAccountManager;
    m_strIdentityAccountsKey = CString(kIdentities) + "\\" + m_strId + "\\" + kAccountManager;
    Trace("OE Folders.dbx path:" + m_strFoldersFile);
    Trace("OE Rules Reg Keys  : " + m_strRulesKey);
    Trace("OE BlockSenders Reg Keys  : " + m_strBlockSendersKey);
    Trace("OE Preferences Reg Keys: " + m_strPreferencesKey);
    Trace("OE Signatures Reg Keys: " + m_strSignaturesKey);
    Trace("Outlook Accounts Reg Keys: " + m_strAccountsKey);
    Trace("Outlook Accounts Reg Keys: " + m_strIdentityAccountsKey);
    return TRUE;
}

CItemsTreeWnd* CDataOEIdentity::TreeOf(HWND hTree) const
{
    if (hTree == NULL || !::IsWindow(hTree))
        return NULL;
    return dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree));
}

// Rebuilds the tree from the folder list and the registry parts. It is used both for the visible
// page and for the hidden tree BuildSelectedItems makes when no page is open.
BOOL CDataOEIdentity::FillBackupData(HWND hTree)
{
    m_pTree = TreeOf(hTree);
    if (m_pTree == NULL)
        return FALSE;
    // Rows go first, so that none is left holding a pointer to data from an earlier fill.
    m_pTree->DeleteAllItems();
    m_Reader.Clear();
    CDataBase::ClearAll();
    m_Reader.SetPaths(m_strFoldersFile, m_strStoreRoot, &m_arrTreeItemData);
    if (!m_Reader.ReadFolders(m_pTree, TVI_ROOT, 1)) {
        Trace("Failed to build Identity Tree:" + m_strName, CLogger::LOG_ERROR);
        Trace("Identity GUID" + m_strId, CLogger::LOG_ERROR);
        return FALSE;
    }
    // Adds an unchecked row for something that is not a mail folder. Its data field is 0 because
    // it has no folder entry; the type alone tells BuildSelectedItems what to export.
    // m_arrTreeItemData keeps the object the row points to.
    auto insert = [this](HTREEITEM hParent, UINT textId, int type) {
        CTreeItemData* pData = new CTreeItemData{0, type};
        m_arrTreeItemData.Add(pData);
        const CString text = Text(textId);
        HTREEITEM hItem = m_pTree->InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, text, 0, 0,
                                              INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED),
                                              TVIS_STATEIMAGEMASK, reinterpret_cast<LPARAM>(pData), hParent, TVI_LAST);
        m_pTree->SetCheckStringState(hItem, text);
        return hItem;
    };
    HTREEITEM hData = insert(TVI_ROOT, IDS_OE_DATA, kTypeBranch);
    insert(hData, IDS_OE_ACCOUNTS, kTypeAccounts);
    insert(hData, IDS_OE_RULES, kTypeRules);
    insert(hData, IDS_OE_BLOCK_SENDERS, kTypeBlockSenders);
    insert(hData, IDS_OE_PREFERENCES, kTypePreferences);
    insert(hData, IDS_OE_SIGNATURES, kTypeSignatures);
    m_pTree->Expand(hData, TVE_EXPAND);
    m_pTree->CheckItem(hData, CItemsTreeWnd::CT_TOGGLE);
    m_pTree->CheckItemChildern(hData);
    m_csDataFileName = ItemListName();
    // The saved selection is applied last, when the rows it refers to exist and the default ticks
    // of the data branch are already set.
    m_pTree->LoadCheckStateFromFile(theBackupManager.m_ProjectDataManager.GetJobFilePath(m_csDataFileName, FALSE));
    return TRUE;
}

// Adds up estimates for the ticked rows of the backup tree; without a live tree both results are
// 0. The count includes rows whose estimate is 0, such as a folder with a missing file. Not for a
// restore tree, whose rows hold another type.
ULONGLONG CDataOEIdentity::GetSelectedSize(int* pCount)
{
    ULONGLONG bytes = 0;
    int count = 0;
    if (m_pTree != NULL && ::IsWindow(m_pTree->m_hWnd)) {
        for (HTREEITEM h = m_pTree->GetFirstCheckedItem(); h != NULL; h = m_pTree->GetNextCheckedItem(h)) {
            const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_pTree->GetItemData(h));
            if (pData == NULL)
                continue;
            count++;
            bytes += EstimatedSize(pData->type, reinterpret_cast<const CDbx5FolderEntry*>(pData->data));
        }
    }
    if (pCount != NULL)
        *pCount = count;
    return bytes;
}

// Exports one key to a .reg file and adds that file as an item in the identity's archive folder. A
// missing key or a failed export returns 0, so the backup continues; otherwise AddFileItem's
// result is passed on, which lets the caller notice a stop. m_pTree must be live.
int CDataOEIdentity::AddRegistryPart(const CString& fileName, const CString& key, int type, HTREEITEM hItem)
{
    // A key that is not there has nothing to store; one that is there but
    // gave no file would be missing from the backup.
    if (!KeyExists(key))
        return 0;
    CDataRegFile export_(fileName, key, CString());
    const CString path = export_.ExportUserKey();
    if (path.IsEmpty()) {
        theBackupManager.AddLogText("Failed to export the registry key HKEY_CURRENT_USER\\" + key, 1);
        return 0;
    }
    return AddFileItem(path, type, hItem, ArchiveFolderName(), m_pTree->m_hWnd, TRUE, CString(), NULL, NULL);
}

// Builds the list of files to archive from the ticked rows. The order is: check the main tree,
// close Outlook Express, make sure a filled tree exists, add the items, then add the folder list
// and save the item list.
int CDataOEIdentity::BuildSelectedItems()
{
    // Old items are dropped before the tick test, so an identity unticked since the last run
    // reports no items to the manager.
    ResetItemList();
    m_arrRestoreItems.RemoveAll();
    if (!theBackupManager.IsTreeItemChecked(kTypeIdentity, m_strName))
        return kNotSelected;
    if (!CloseOutlookExpress(theBackupManager.m_bUnattendedRun)) {
        Trace("Failed to close Outlook Express ", CLogger::LOG_ERROR);
        theBackupManager.ShowMessage(IDS_OE_CLOSE_FAILED_BACKUP);
        return kStopped;
    }
    CItemsTreeWnd* pTempTree = NULL;
    // Without an open page, as in an unattended run, a hidden tree is filled instead, and the
    // job's saved check state decides what is ticked.
    if (m_pTree == NULL || !::IsWindow(m_pTree->m_hWnd)) {
        HWND hTree = theBackupManager.Backup_CreateHiddenTempTree();
        pTempTree = TreeOf(hTree);
        if (pTempTree == NULL) {
            theBackupManager.ShowError(kNoTempTree);
            return kNoTempTree;
        }
        // Returns 0 rather than an error, so one unreadable identity does not keep the manager
        // from backing up the others. The hidden tree is removed and m_pTree reset, since it
        // pointed at that tree.
        if (!FillBackupData(hTree)) {
            Trace("Failed to fill Outlook Identity data", CLogger::LOG_ERROR);
            pTempTree->DestroyWindow();
            delete pTempTree;
            m_pTree = NULL;
            return 0;
        }
    }
    ResetItemList();
    const CString subFolder = ArchiveFolderName();
    const HWND hTree = m_pTree->m_hWnd;
    int result = 0;
    for (HTREEITEM h = m_pTree->GetFirstCheckedItem(); h != NULL; h = m_pTree->GetNextCheckedItem(h)) {
        if (theBackupManager.m_evVerifyStop.IsSet()) {
            result = kStopped;
            break;
        }
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_pTree->GetItemData(h));
        if (pData == NULL)
            continue;
        int added = 0;
        switch (pData->type) {
        case kTypeFolder: {
            const CDbx5FolderEntry* pEntry = reinterpret_cast<const CDbx5FolderEntry*>(pData->data);
            if (pEntry != NULL && !pEntry->m_strFullPath.IsEmpty() && PathExists(pEntry->m_strFullPath))
                added = AddFileItem(pEntry->m_strFullPath, kTypeFolder, h, subFolder, hTree, TRUE, CString(), NULL,
                                    NULL);
            break;
        }
        case kTypeRules:
            added = AddRegistryPart("OERules.reg", m_strRulesKey, kTypeRules, h);
            break;
        case kTypeSignatures:
            added = AddRegistryPart("OESig.reg", m_strSignaturesKey, kTypeSignatures, h);
            break;
        case kTypePreferences:
            added = AddRegistryPart("OEPref.reg", m_strPreferencesKey, kTypePreferences, h);
            break;
        case kTypeBlockSenders:
            added = AddRegistryPart("OEBSenders.reg", m_strBlockSendersKey, kTypeBlockSenders, h);
            break;
        // One row covers both account keys. The second gets its own file name and type so that a
        // restore can tell them apart, and it is skipped when the first ended in a stop.
        case kTypeAccounts:
            added = AddRegistryPart("OEAccounts.reg", m_strAccountsKey, kTypeAccounts, h);
            if (added != kStopped)
                added = AddRegistryPart("OEAccounts1.reg", m_strIdentityAccountsKey, kTypeIdentityAccounts, h);
            break;
        default:
            break;
        }
        if (added == kStopped) {
            result = kStopped;
            break;
        }
    }
    // Any item, even a lone registry part, brings Folders.dbx along, since the mail files are
    // listed through it. It has no row of its own, hence the NULL item and window.
    if (result == 0 && GetItemCount() > 0) {
        if (AddFileItem(m_strFoldersFile, kTypeFolder, NULL, subFolder, NULL, TRUE, CString(), NULL, NULL) ==
            kStopped) {
            result = kStopped;
        } else {
            m_csDataFileName = ItemListName();
            // The item list is written after the last item so that it is complete. A restore reads
            // it back through FillRestoreData; if it cannot be saved, the failure is logged and
            // the result stays 0.
            if (SaveDataInitilizationFile(m_csDataFileName))
                theBackupManager.AddBackupTreeItem(m_csDataFileName, kTypeIdentity, m_strName);
            else
                theBackupManager.AddLogText("Failed to save " + m_csDataFileName, 1);
        }
    }
    if (pTempTree != NULL) {
        pTempTree->DestroyWindow();
        delete pTempTree;
        m_pTree = NULL;
    }
    return result;
}

// Without a live tree nothing is written, so a selection saved earlier for the job stays as it
// was.
void CDataOEIdentity::SaveCheckState()
{
    if (m_pTree == NULL || !::IsWindow(m_pTree->m_hWnd))
        return;
    m_csDataFileName = ItemListName();
    const CString path = theBackupManager.m_ProjectDataManager.GetJobFilePath(m_csDataFileName, TRUE);
    if (!m_pTree->SaveCheckStateToFileEx(path))
        Trace("Failed to save selections " + path, CLogger::LOG_WARNING);
}

// Shows what the archive holds for this identity. It extracts the item list, whose name the
// constructor derived from the id, loads the items and builds the rows from them. FALSE means
// there is no usable list.
BOOL CDataOEIdentity::FillRestoreData(HWND hTree)
{
    m_pTree = TreeOf(hTree);
    if (m_pTree == NULL)
        return FALSE;
    m_pTree->DeleteAllItems();
    CDataBase::ClearAll();
    CString path;
    if (theBackupManager.Zip_Extract(path, m_csDataFileName, CString()) != 0)
        return FALSE;
    try {
        if (!LoadDataInitilizationFile(path))
            return FALSE;
    } catch (CException* e) {
        // A damaged list can throw halfway through loading. The items read so far are dropped so
        // that no partial list is offered for restore.
        e->Delete();
        m_arrItems.RemoveAll();
        theBackupManager.ShowError(kLoadFailed);
        return FALSE;
    }
    FillTree(hTree, TVI_ROOT, -1);
    // Everything starts ticked: each top-level row is checked first, then its state is carried
    // down to its children.
    for (HTREEITEM h = m_pTree->GetRootItem(); h != NULL; h = m_pTree->GetNextSiblingItem(h)) {
        m_pTree->Expand(h, TVE_EXPAND);
        m_pTree->CheckItem(h, CItemsTreeWnd::CT_CHECK);
        m_pTree->CheckItemChildern(h);
    }
    return TRUE;
}

// The old target is released before the new one is marked, so choosing the same one again leaves
// it taken. NULL only releases the current target.
int CDataOEIdentity::SetTargetIdentity(CDataOEIdentity* pIdentity)
{
    if (m_pTarget != NULL && m_pTarget != pIdentity)
        m_pTarget->m_bTaken = FALSE;
    m_pTarget = pIdentity;
    if (m_pTarget != NULL)
        m_pTarget->m_bTaken = TRUE;
    return 1;
}

// Queues the ticked items with their destinations; it copies no mail itself. Mail folders go to
// the target's store folder and registry files to temporary folders. The missing-target test comes
// first, so Outlook Express is not closed for nothing.
int CDataOEIdentity::R_StartRestore()
{
    m_arrRestoreItems.RemoveAll();
    if (m_pTarget == NULL) {
        theBackupManager.AddLogText("Outlook Express identity " + m_strName +
                                        ": no identity of this computer was chosen to restore it to",
                                    1);
        return kNoTarget;
    }
    if (!CloseOutlookExpress(FALSE)) {
        Trace("Failed to close Outlook Express ", CLogger::LOG_ERROR);
        theBackupManager.ShowMessage(IDS_OE_CLOSE_FAILED_RESTORE);
        return kStopped;
    }
    CString line;
    theBackupManager.AddLogText("", 0);
    theBackupManager.AddLogString(IDS_OE_PREPARING, 0);
    line.Format("%s %s", Text(IDS_OE_IDENTITY_NAME).GetString(), m_strName.GetString());
    theBackupManager.AddLogText(line, 0);
    line.Format("%s %s", Text(IDS_OE_BACKUP_GUID).GetString(), m_strId.GetString());
    theBackupManager.AddLogText(line, 0);
    line.Format("%s %s", Text(IDS_OE_RESTORE_GUID).GetString(), m_pTarget->m_strId.GetString());
    theBackupManager.AddLogText(line, 0);

    const CString work = theBackupManager.m_ProjectDataManager.GetWorkFolder();
    // Each call makes another folder below the work folder, so registry files queued one after
    // another do not share one.
    auto tempFolder = [&work]() { return work.IsEmpty() ? CString() : theGlobals.CreateTempFolder(work); };
    // Only a bare name goes below a destination folder.
    auto add = [this](const CObjectInfo& item, int type, CString folder) {
        folder.TrimRight('\\');
        AddRestoreIntoFolder(item, type, folder);
    };
    // Searches from the end, so if a file name occurs more than once the item added last is used.
    // Only the name part is compared, ignoring case.
    auto findLast = [this](const char* fileName) -> const CObjectInfo* {
        for (INT_PTR i = m_arrItems.GetSize() - 1; i >= 0; --i) {
            if (FileNamePart(m_arrItems[i]->m_strSourcePath).CompareNoCase(fileName) == 0)
                return m_arrItems[i];
        }
        return NULL;
    };
    int folders = 0;
    if (m_pTree != NULL && ::IsWindow(m_pTree->m_hWnd)) {
        for (HTREEITEM h = m_pTree->GetFirstCheckedItem(); h != NULL; h = m_pTree->GetNextCheckedItem(h)) {
            const CObjectInfo* pItem = reinterpret_cast<const CObjectInfo*>(m_pTree->GetItemData(h));
            if (pItem == NULL || FileNamePart(pItem->m_strSourcePath).IsEmpty())
                continue;
            const int type = static_cast<int>(pItem->m_nItemType);
            if (type == kTypeFolder) {
                // The folder list comes once, after the folders.
                if (FileNamePart(pItem->m_strSourcePath).CompareNoCase(kFoldersFile) == 0)
                    continue;
                add(*pItem, type, m_pTarget->m_strStoreRoot);
                // Types 19 to 23 are the rules, signatures, preferences, blocked senders and
                // shared accounts. The range test depends on their enum values staying
                // consecutive, with the identity's own accounts (24) just outside it.
                folders++;
            } else if (type >= kTypeRules && type <= kTypeAccounts) {
                add(*pItem, type, tempFolder());
            } else if (type == kTypeIdentityAccounts) {
                // Ticking the identity's own accounts also queues the shared account file, and
                // queues it first.
                if (const CObjectInfo* pAccounts = findLast("OEAccounts.reg"))
                    add(*pAccounts, static_cast<int>(pAccounts->m_nItemType), tempFolder());
                add(*pItem, type, tempFolder());
            }
        }
    }
    // The target's folder list is replaced only when at least one mail folder is restored. With
    // registry parts alone, the target keeps the list that matches its own mail files.
    if (folders > 0) {
        if (const CObjectInfo* pList = findLast(kFoldersFile))
            add(*pList, kTypeFolder, m_pTarget->m_strStoreRoot);
    }
    return 0;
}
