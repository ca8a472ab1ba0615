/*
 * Keeps the MSN users found in the registry, one of them current, and turns that user's mail files
 * and registry key into backup items, or stored items into restore targets. Initialize reads the
 * users before FillBackupData can show rows. A row's value is an item type, which
 * BuildSelectedItems passes to BuildUserItems and R_StartRestore compares with the stored items.
 * For a restore, FillRestoreData has to come first, because it loads the items and makes the rows.
 * The current user's index decides whose data is saved, and the size and count totals belong to
 * that user.
 */
#include "CDataMSN.h"

#include <afxwin.h>
#include <shlobj.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CGlobals.h"
#include "CDataRegFile.h"
#include "CObjectInfo.h"
#include "CRegistry.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "SafeNames.h"
#include "resource.h"

// Pairs with DECLARE_DYNCREATE in the class and needs its default constructor.
IMPLEMENT_DYNCREATE(CDataMSNItem, CObject)

namespace {

const char kDataFile[] = "msn.kdat";
const char kSelectionFile[] = "msn.xsel";
// Starts with a backslash because it is appended directly to a user's key name.
const char kStoreRootKey[] = "\\MSMail\\Software\\Microsoft\\MSMail\\1.0";
const UINT kArchiveBufferSize = 4096;
const int kChecked = 2;
// Differs from kChecked, so a row in this state is passed over wherever ticked rows are gathered.
const int kDisabledState = 6;
const int kLoadFailed = 18;

// Gives the folder without a closing backslash, or an empty string when Windows names no local
// application data folder. Callers test for the empty string.
CString DataFolder()
{
    CString folder = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    folder.TrimRight('\\');
    return folder.IsEmpty() ? CString() : folder + "\\Microsoft\\MSN\\db";
}

// The prefix must already be in lower case, since just the file name is lowered here. With prefix
// "name-host-com", "Name-Host-Com1.SDF" matches. The length test drops a file called merely
// ".sdf", and an empty prefix accepts every other .sdf name.
BOOL IsMailFile(const CString& name, const CString& prefix)
{
    CString lower = name;
    lower.MakeLower();
    return lower.GetLength() > 4 && lower.Right(4) == ".sdf" && lower.Left(prefix.GetLength()) == prefix;
}

}  // namespace

const char CDataMSN::kUsersKey[] = "Software\\Microsoft\\MSN6\\Users";
const char CDataMSN::kSettingsFile[] = "MSNSettings.reg";

CDataMSN::CDataMSN()
    : m_bAvailable(FALSE),
      m_nCurrentUser(0),
      m_pList(NULL),
      m_hList(NULL),
      m_ullSelectedSize(0),
      m_nSelectedCount(0),
      m_bRestoreAll(TRUE)
{
    m_csDataFileName = kDataFile;
}

CDataMSN::~CDataMSN()
{
    ClearAll();
}

// Users are read after the clearing, and availability follows from that reading. The first user
// becomes the current one.
int CDataMSN::Initialize()
{
    ClearAll();
    CDataBase::ClearAll();
    m_bAvailable = ReadUsers() == 0;
    m_nCurrentUser = 0;
    m_bRestoreAll = TRUE;
    return 0;
}

// CObArray holds plain pointers and does not delete them, so the users are freed here before the
// array is emptied. The current index is left as it was; User gives NULL for it while the array is
// empty.
void CDataMSN::ClearAll()
{
    for (INT_PTR i = 0; i < m_arrUsers.GetSize(); ++i)
        delete m_arrUsers[i];
    m_arrUsers.RemoveAll();
    SetList(NULL);
}

// Frees the earlier users first, so it can be called again without listing anyone twice. The
// sub-key names under the users key are the sign-in names.
int CDataMSN::ReadUsers()
{
    for (INT_PTR i = 0; i < m_arrUsers.GetSize(); ++i)
        delete m_arrUsers[i];
    m_arrUsers.RemoveAll();
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, kUsersKey, KEY_READ))
        return kNotAvailable;
    CStringArray names;
    reg.EnumKeys(&names);
    reg.Close();
    if (names.IsEmpty())
        return kNotAvailable;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CString guid;
        CRegistry user(HKEY_CURRENT_USER);
        if (user.Open(HKEY_CURRENT_USER, CString(kUsersKey) + "\\" + names[i], KEY_READ)) {
            // A user whose key has no readable GUID is still added, with an empty one.
            if (!user.Read("GUID", guid))
                guid.Empty();
            user.Close();
        }
        AddUser(names[i], guid);
    }
    m_nCurrentUser = 0;
    return 0;
}

// The array takes ownership of the new object; ClearAll or the next ReadUsers deletes it.
void CDataMSN::AddUser(const CString& signInName, const CString& guid)
{
    CDataMSNItem* pUser = new CDataMSNItem;
    pUser->m_strSignInName = signInName;
    pUser->m_strGUID = guid;
    pUser->m_strDataFolder = DataFolder();
    m_arrUsers.Add(pUser);
    m_bAvailable = TRUE;
}

// Every lookup by index goes through here. The range test comes after -1 is replaced, because
// SetCurrentUser stores its index unchecked: with two users, a current index of 2 gives NULL.
CDataMSNItem* CDataMSN::User(int index) const
{
    if (index == -1)
        index = m_nCurrentUser;
    if (index < 0 || index >= GetUserCount())
        return NULL;
    return static_cast<CDataMSNItem*>(m_arrUsers[index]);
}

// The totals were counted for the previous user, so they go back to zero until FillBackupData
// counts again.
void CDataMSN::SetCurrentUser(int index)
{
    m_nCurrentUser = index;
    m_ullSelectedSize = 0;
    m_nSelectedCount = 0;
}

CString CDataMSN::GetSignInName(int index) const
{
    const CDataMSNItem* pUser = User(index);
    return pUser != NULL ? pUser->m_strSignInName : CString();
}

CString CDataMSN::GetUserGUID(int index) const
{
    const CDataMSNItem* pUser = User(index);
    return pUser != NULL ? pUser->m_strGUID : CString();
}

// Lower case is part of the result because IsMailFile compares it with lowered file names.
CString CDataMSN::MailPrefix(const CString& signInName)
{
    CString prefix = signInName;
    prefix.Replace('@', '-');
    prefix.Replace('.', '-');
    prefix.MakeLower();
    return prefix;
}

// The handle is kept only along with a list object of the right class, so the two members are set
// or cleared as a pair.
void CDataMSN::SetList(HWND hList)
{
    m_pList = dynamic_cast<CCheckListCtrl*>(WindowObjectOf(hList));
    m_hList = m_pList != NULL ? hList : NULL;
}

CCheckListCtrl* CDataMSN::GetList() const
{
    return IsLiveWindowObject(m_pList, m_hList) ? m_pList : NULL;
}

// Returns the row index, or -1 without a live list. The value is the item type that later decides
// what a ticked row saves or restores.
int CDataMSN::AddListRow(CString text, int value)
{
    if (GetList() == NULL)
        return -1;
    const int row = InsertListRow(m_hList, text, kRowImage);
    if (row >= 0)
        m_pList->SetItemValue(row, static_cast<DWORD_PTR>(value));
    return row;
}

int CDataMSN::FillBackupData(HWND hList)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMSN::FillBackupData");
    SetList(hList);
    if (m_pList != NULL)
        m_pList->DeleteAllItems();
    // CountMailFiles adds to what it is given, so the totals must start at zero or a second fill
    // would count the files twice.
    m_ullSelectedSize = 0;
    m_nSelectedCount = 0;
    if (!m_bAvailable)
        return kNotAvailable;
    if (m_pList == NULL)
        return 0;
    const CDataMSNItem* pUser = User(-1);
    if (pUser != NULL && !pUser->m_strDataFolder.IsEmpty()) {
        AddListRow(CBackupManager::LoadText(IDS_MSN_ROW_MAIL), kTypeMail);
        AddListRow(CBackupManager::LoadText(IDS_MSN_ROW_SETTINGS), kTypeSettings);
        m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
        CountMailFiles(m_ullSelectedSize, m_nSelectedCount, MailPrefix(pUser->m_strSignInName),
                       pUser->m_strDataFolder);
        if (!LoadCheckState())
            m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
    } else {
        // Without a user or data folder, one row explains that there is nothing to save. Its state
        // is not the ticked one and its value 0 is no item type, so no item comes from it.
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
        item.iItem = m_pList->GetItemCount();
        const CString text = CBackupManager::LoadText(IDS_MSN_NO_USER_DATA);
        item.pszText = const_cast<LPSTR>(text.GetString());
        item.iImage = kRowImage;
        item.state = INDEXTOSTATEIMAGEMASK(kDisabledState);
        item.stateMask = LVIS_STATEIMAGEMASK;
        const int row = m_pList->InsertItem(&item);
        if (row >= 0)
            m_pList->SetItemValue(row, 0);
    }
    return 0;
}

// Appends to paths without emptying it. TRUE means that the search worked, even if no file had the
// prefix; FALSE means an empty folder name or a failed search.
BOOL CDataMSN::FindMailFiles(CString folder, CStringArray& paths, CString prefix, BOOL bFullPaths)
{
    CStringArray files;
    if (folder.IsEmpty() || !theGlobals.FindFiles(folder, files, "*.sdf", FALSE))
        return FALSE;
    prefix.MakeLower();
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        if (IsMailFile(files[i], prefix))
            paths.Add(bFullPaths ? folder + "\\" + files[i] : files[i]);
    }
    return TRUE;
}

BOOL CDataMSN::CountMailFiles(ULONGLONG& size, int& count, CString prefix, CString folder)
{
    CStringArray paths;
    if (!FindMailFiles(folder, paths, prefix, TRUE))
        return FALSE;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        const __int64 bytes = theGlobals.GetFileSize(paths[i]);
        // A file whose size is not positive adds no bytes but still counts: sizes 100, -1 and 50
        // give 150 bytes and 3 files.
        size += bytes > 0 ? static_cast<ULONGLONG>(bytes) : 0;
        ++count;
    }
    return TRUE;
}

int CDataMSN::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMSN::BuildSelectedItems");
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
    CBackupManager& engine = theBackupManager;
    // The callback is tested before it is called, and its answer matters only in an unattended
    // run.
    if (engine.m_bUnattendedRun && engine.m_fnIsScriptDefinedJob && engine.m_fnIsScriptDefinedJob()) {
        const CString name = engine.m_KRSEngine.m_strMsnUser;
        if (name.IsEmpty())
            return kNothingToDo;
        // "Default" keeps the user who is current already; another name is looked up without
        // regard to case, and the first match becomes current.
        if (name.CompareNoCase("Default") != 0) {
            int found = -1;
            for (int i = 0; i < GetUserCount() && found < 0; ++i) {
                if (GetSignInName(i).CompareNoCase(name) == 0)
                    found = i;
            }
            if (found < 0) {
                CString line;
                AfxFormatString1(line, IDS_MSN_USER_NOT_FOUND, name);
                engine.AddLogText("", 0);
                // The script asked for data that is not here: the run fails.
                engine.AddLogText(line, 1);
                engine.AddLogText("", 0);
                return kNothingToDo;
            }
            SetCurrentUser(found);
        }
    }
    ResetItemList();
    if (!engine.IsTreeItemChecked(kType, CString()))
        return kNothingToDo;
    // With a live list its ticked rows decide; without one, as when no page was opened, both parts
    // are saved.
    if (GetList() != NULL) {
        for (int row = 0; row < m_pList->GetItemCount(); ++row) {
            if (engine.m_evVerifyStop.IsSet())
                return kStopped;
            if (m_pList->GetCheck(row) == kChecked &&
                BuildUserItems(static_cast<int>(m_pList->GetItemValue(row))) == kStopped)
                return kStopped;
        }
    } else {
        if (BuildUserItems(kTypeMail) == kStopped || BuildUserItems(kTypeSettings) == kStopped)
            return kStopped;
    }
    // Catches a stop that came after the last row, so that a stopped run does not go on to store
    // its item list.
    if (engine.m_evVerifyStop.IsSet())
        return kStopped;
    return StoreItemList(kDataFile, kType);
}

// Adds the current user's items for one row value. A value that is neither mail nor settings adds
// nothing and gives 0, as does a missing user.
int CDataMSN::BuildUserItems(int rowValue)
{
    const CDataMSNItem* pUser = User(-1);
    if (pUser == NULL)
        return 0;
    CBackupManager& engine = theBackupManager;
    if (rowValue == kTypeMail) {
        CStringArray paths;
        FindMailFiles(pUser->m_strDataFolder, paths, MailPrefix(pUser->m_strSignInName), TRUE);
        for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
            if (engine.m_evVerifyStop.IsSet())
                return kStopped;
            if (AddFileItem(paths[i], kTypeMail, NULL, CString(), NULL, TRUE, CString(), FileNamePart(paths[i]),
                            NULL) == kStopped)
                return kStopped;
        }
        return 0;
    }
    if (rowValue == kTypeSettings) {
        const CString key = "HKEY_CURRENT_USER\\" + CString(kUsersKey) + "\\" + pUser->m_strSignInName;
        CDataRegFile reg(kSettingsFile, key, CString());
        const CString path = reg.ExportKey(TRUE, FALSE);
        // A failed export is logged and gives 0, so the mail files and the rest of the run are not
        // held up by it.
        if (path.IsEmpty() || !PathExists(path)) {
            engine.AddLogText("Failed to export the MSN settings of " + pUser->m_strSignInName, 1);
            return 0;
        }
        return AddFileItem(path, kTypeSettings, NULL, CString(), NULL, TRUE,
                           pUser->m_strSignInName + "|" + pUser->m_strGUID, NULL, NULL);
    }
    return 0;
}

void CDataMSN::SaveCheckState()
{
    // Without rows there is no choice to record, so a selection file saved earlier stays as it is.
    if (GetList() == NULL || m_pList->GetItemCount() == 0)
        return;
    CStringList names;
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) == kChecked)
            names.AddTail(m_pList->GetItemText(row, 0));
    }
    const CString path = theBackupManager.m_ProjectDataManager.GetJobFilePath(kSelectionFile, TRUE);
    if (!StoreFileReplacing(path, [&names](CArchive& ar) { names.Serialize(ar); }))
        theBackupManager.AddLogText("Failed to save selections " + path, 2);
}

// FALSE means that no saved choice could be read, either because the file did not open or because
// it was damaged. TRUE is returned even without a list to apply the names to.
BOOL CDataMSN::LoadCheckState()
{
    CFile file;
    if (!file.Open(theBackupManager.m_ProjectDataManager.GetJobFilePath(kSelectionFile, FALSE),
                   CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    CStringList names;
    // MFC throws its exceptions as pointers, so the handler has to free the one it catches with
    // Delete.
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        names.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // A damaged file says nothing of the user's choice: all rows stay.
        e->Delete();
        theBackupManager.AddLogText(CString("Ignored the damaged selection file ") + kSelectionFile, 2);
        return FALSE;
    }
    if (GetList() == NULL)
        return TRUE;
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) == kChecked)
            continue;
        const CString text = m_pList->GetItemText(row, 0);
        if (names.Find(text) != NULL)
            m_pList->SetCheck(row, CCheckListCtrl::CHECK_OP_CHECK);
    }
    return TRUE;
}

// Returns TRUE or FALSE, not the numeric codes FillBackupData uses. Without a list the items are
// still loaded and the result is TRUE.
int CDataMSN::FillRestoreData(HWND hList)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMSN::FillRestoreData");
    SetList(hList);
    if (m_pList != NULL)
        m_pList->DeleteAllItems();
    m_arrItems.RemoveAll();
    CString path;
    if (theBackupManager.Zip_Extract(path, kDataFile, CString()) != 0)
        return FALSE;
    try {
        if (!LoadDataInitilizationFile(path))
            return FALSE;
    } catch (CException* e) {
        e->Delete();
        // Loading may have broken off halfway, so items read up to then are dropped and no partial
        // list can be restored.
        m_arrItems.RemoveAll();
        theBackupManager.ShowError(kLoadFailed);
        return FALSE;
    }
    if (m_pList == NULL)
        return TRUE;
    if (FindItemByType(&m_arrItems, kTypeMail) != NULL)
        AddListRow(CBackupManager::LoadText(IDS_MSN_ROW_MAIL), kTypeMail);
    if (FindItemByType(&m_arrItems, kTypeSettings) != NULL)
        AddListRow(CBackupManager::LoadText(IDS_MSN_ROW_SETTINGS), kTypeSettings);
    m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
    return TRUE;
}

// Rebuilds the restore list from the ticked rows, so a second call does not add items twice.
// Without a live list nothing is added.
int CDataMSN::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMSN::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    if (GetList() == NULL)
        return 0;
    // Must come before the loop, which reads the ticks: with restore-all set, rows the user
    // unticked come back as well.
    if (m_bRestoreAll)
        m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
    CBackupManager& engine = theBackupManager;
    const CString mailFolder = DataFolder();
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) != kChecked)
            continue;
        const int type = static_cast<int>(m_pList->GetItemValue(row));
        if (type != kTypeMail && type != kTypeSettings)
            continue;
        for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
            const CObjectInfo& item = *m_arrItems[i];
            if (static_cast<int>(item.m_nItemType) != type)
                continue;
            // Only the file name of the stored path is used, as the old folder may not exist here.
            // The name is checked because it is joined to the target folder; a refused one is
            // logged and the other items go on.
            const CString name = FileNamePart(item.m_strSourcePath);
            if (!IsSafeRelativeName(name, FALSE)) {
                engine.AddLogText("Refused restore target of " + item.GetArchivePath(), 1);
                continue;
            }
            // Mail files share this computer's data folder, while each settings item gets a
            // temporary folder created for it.
            CString folder = type == kTypeMail ? mailFolder
                                               : theGlobals.CreateTempFolder(
                                                     engine.m_ProjectDataManager.GetWorkFolder());
            if (folder.IsEmpty()) {
                engine.AddLogText("No folder to restore " + item.GetArchivePath() + " into", 1);
                continue;
            }
            // A copy receives the restore path, so the loaded item stays unchanged and can serve
            // another restore.
            CObjectInfo* pCopy = new CObjectInfo;
            pCopy->CopyFrom(item);
            pCopy->m_nItemType = type;
            pCopy->SetRestorePath(folder + "\\" + name);
            m_arrRestoreItems.Add(pCopy);
        }
    }
    return 0;
}

// An index outside the list gives an empty name, which the called method turns down without
// touching the registry.
void CDataMSN::R_ResetStoreRoot(int index)
{
    R_ResetStoreRootOf(GetSignInName(index));
}

BOOL CDataMSN::R_ResetStoreRootOf(const CString& signInName)
{
    // The name becomes one level of the key path. A backslash in it would lead to a deeper key,
    // and an empty name would leave out the user's level.
    if (signInName.IsEmpty() || signInName.Find('\\') >= 0)
        return FALSE;
    const CString key = CString(kUsersKey) + "\\" + signInName + kStoreRootKey;
    CRegistry reg(HKEY_CURRENT_USER);
    if (reg.Open(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS)) {
        reg.DeleteValue("Store Root");
        reg.Close();
    }
    // TRUE says that the name was usable, not that a value was deleted; a key that cannot be
    // opened gives TRUE too.
    return TRUE;
}
