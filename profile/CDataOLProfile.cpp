/*
 * Backs up and restores one Outlook mail profile: its personal folder files, the shared Outlook
 * files and its registry settings. For a backup, FillBackupData builds a tree of tickable items
 * and BuildSelectedItems turns the ticked ones into archive items, along with a list of them. For
 * a restore, FillRestoreData loads that list into a tree and R_StartRestore gives each ticked item
 * a target path in m_arrRestoreItems. R_CreateProfile_Reg has to run last, once those files are on
 * disk, since it imports the accounts file and registers the personal folder files. Both
 * directions use a hidden tree when no page shows the profile.
 */
#include "CDataOLProfile.h"

#include <afxwin.h>
#include <shlwapi.h>

#include <string>

#include "CBackupManager.h"
#include "CDataOLManager.h"
#include "CDataRegFile.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "CPrfFile.h"
#include "CRegistry.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "OLProfileRegFile.h"
#include "SafeNames.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CDataOLProfile, CObject)

const char CDataOLProfile::kAccountsSection[] = "9375CFF0413111d3B88A00104B2A6676";
// ReadPSTPaths reads the name of the profile's settings files from this section.
const char CDataOLProfile::kProfileSection[] = "3517490d76624c419a828607e2a54604";
// R_CreateProfile_Reg creates this section in a new profile and writes kServiceMarker into it.
const char CDataOLProfile::kServiceSection[] = "8503020000000000c000000000000046";

namespace {

// Added to the display name of the default store at backup and searched for at restore. Both sides
// must use the very same spelling, or a default store in an existing archive is no longer
// recognised.
const char kDefaultMark[] = "|Deafult";
// This file holds the accounts section of the one profile; OLAccounts.reg below holds the account
// manager key that the profiles share.
const char kProfileAccountsFile[] = "OLAccountsP.reg";
const char kAccountsFile[] = "OLAccounts.reg";
const char kOptionsFile[] = "OLOptions.reg";
const char kCategoriesFile[] = "OLCate.reg";
// The one value directly in the accounts section that a restore leaves in place.
const char kNextAccountId[] = "NextAccountID";
const BYTE kServiceMarker[16] = {0x55, 0x44, 0xA5, 0xD2, 0x39, 0x38, 0x9B, 0x44,
                                 0x99, 0x1A, 0xC2, 0xCF, 0xA4, 0x0F, 0xCD, 0xC5};
const int kTreeImage = 3;

CDataOLManager& Manager()
{
    return theBackupManager.m_DataOLManager;
}

void Trace(int level, const CString& text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

// A byte value holding UTF-16 text, as ANSI: to its first NUL, an odd last
// byte ignored, at most MAX_PATH characters.
BOOL ReadUnicodeValue(CRegistry& key, LPCSTR name, CString& text)
{
    CByteArray data;
    if (!key.Read(name, data))
        return FALSE;
    std::wstring wide;
    // Each pair of bytes is one character, low byte first: 0x41 0x00 gives 0x0041, "A". The test
    // on i + 1 drops an odd last byte, so five bytes give at most two characters.
    for (INT_PTR i = 0; i + 1 < data.GetSize(); i += 2) {
        const wchar_t c = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
        if (c == 0)
            break;
        wide += c;
    }
    // The extra zeroed byte leaves room for the terminator. A failed conversion gives 0 and so an
    // empty text, still with TRUE, which is why ReadPSTPaths tests the text as well.
    char buffer[MAX_PATH + 1] = "";
    const int n = wide.empty() ? 0
                               : ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                                       buffer, MAX_PATH, NULL, NULL);
    buffer[n > 0 ? n : 0] = 0;
    text = buffer;
    return TRUE;
}

BOOL ReadStringValue(CRegistry& key, LPCSTR name, CString& text)
{
    return key.Read(name, text);
}

// The dot must come after the last backslash: "C:\mail.old\list" has no extension,
// "C:\mail.old\list.srs" has ".srs". With neither character both searches give -1 and the result
// is empty.
CString Extension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot > path.ReverseFind('\\') ? path.Mid(dot) : CString();
}

// Cuts at the last dot only, so "Work.old.srs" gives "Work.old". It expects a bare file name, as a
// dot in a folder name would be cut at too.
CString StemOf(const CString& name)
{
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Left(dot) : name;
}

// A name from an archive, fit for a log line.
CString Printable(CString text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 32)
            text.SetAt(i, '?');
    }
    return text;
}

// Removes the characters where Printable replaces them. The result goes into a profile description
// file, where a line break inside a name would end its entry early.
CString WithoutControlChars(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 32)
            out += text[i];
    }
    return out;
}

// Accepts a drive path such as "D:\Mail" and a network path such as "\\server\share". "D:Mail" and
// "\Mail" are refused, because they depend on the current drive or folder.
BOOL IsAbsolutePath(const CString& path)
{
    if (path.GetLength() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\')
        return TRUE;
    return path.GetLength() > 2 && path.Left(2) == "\\\\" && path[2] != '\\';
}

}  // namespace

CDataOLProfile::CDataOLProfile() : m_nSpare(-1), m_pTree(NULL), m_hTree(NULL), m_bPSTRestored(0)
{
}

CDataOLProfile::~CDataOLProfile()
{
    m_nSpare = -1;
    ClearPSTFiles();
}

// The three lists are filled together by ReadPSTPaths and have to be emptied together. Tree
// records point at the entries, so the tree items must be gone before this runs.
void CDataOLProfile::ClearPSTFiles()
{
    CDataOLManager::FreeEntries(m_arrPSTFiles);
    m_lstPSTPaths.RemoveAll();
    m_arrMissingPST.RemoveAll();
}

// A profile "Work/Home" gives "ol.Work_Home.xdat". The name serves both for the saved ticks of the
// job and for the item list put into the archive.
CString CDataOLProfile::GetDataFileName() const
{
    return "ol." + OLNameComponent(m_strProfileName) + ".xdat";
}

// Object and handle are set as a pair, and both become NULL when the window is not a
// CItemsTreeWnd. NULL detaches the profile from its tree.
void CDataOLProfile::SetTree(HWND hTree)
{
    m_pTree = dynamic_cast<CItemsTreeWnd*>(WindowObjectOf(hTree));
    m_hTree = m_pTree != NULL ? hTree : NULL;
}

// The page may have closed its window since SetTree, so the pair is tested on each call. Code that
// did not set the tree itself should ask here and not use m_pTree.
CItemsTreeWnd* CDataOLProfile::GetTree() const
{
    return IsLiveWindowObject(m_pTree, m_hTree) ? m_pTree : NULL;
}

BOOL CDataOLProfile::ReadPSTPaths()
{
    CDataOLManager& manager = Manager();
    // This call also makes the manager list the Outlook folders, which FillBackupData relies on.
    if (!manager.FindPSTFiles())
        return FALSE;
    CRegistry section(HKEY_CURRENT_USER);
    if (section.Open(HKEY_CURRENT_USER, m_strProfileKey + "\\" + kProfileSection, KEY_READ)) {
        CString name;
        // The Unicode value takes precedence. When it exists but is empty or unreadable, the ANSI
        // one is not tried and the name stays as it was.
        if (section.VerifyValue("001f6000")) {
            if (ReadUnicodeValue(section, "001f6000", name) && !name.IsEmpty())
                m_strSettingsName = name;
        } else if (section.VerifyValue("001e6000") && ReadStringValue(section, "001e6000", name)) {
            m_strSettingsName = name;
        }
    }

    m_strAccountsSectionKey = m_strProfileKey + "\\" + kAccountsSection;
    CStringArray accounts;
    CRegistry accountsKey(HKEY_CURRENT_USER);
    if (accountsKey.Open(HKEY_CURRENT_USER, m_strAccountsSectionKey, KEY_READ))
        accountsKey.EnumKeys(&accounts);
    // Emptied even when the accounts section could not be opened, so a second call never doubles
    // the entries.
    ClearPSTFiles();
    const int version = manager.m_nOfficeVersion;
    for (INT_PTR i = 0; i < accounts.GetSize(); ++i) {
        const CString accountKey = m_strAccountsSectionKey + "\\" + accounts[i];
        CRegistry account(HKEY_CURRENT_USER);
        // An account that cannot be opened, or that holds no path value, is passed over without a
        // message.
        if (!account.Open(HKEY_CURRENT_USER, accountKey, KEY_READ))
            continue;
        CString path;
        // Version 11 keeps the path as UTF-16. A file that is gone gets no tree item here; its
        // path is kept aside for BuildSelectedItems to report.
        if (version == 11) {
            if (!account.VerifyValue("001f6700") || !ReadUnicodeValue(account, "001f6700", path) || path.IsEmpty())
                continue;
            if (!PathExists(path)) {
                m_arrMissingPST.Add(path);
                continue;
            }
        } else if (version <= 10) {
            if (!account.VerifyValue("001e6700") || !ReadStringValue(account, "001e6700", path) || path.IsEmpty())
                continue;
        } else {
            continue;
        }
        m_lstPSTPaths.AddTail(path);
        COLFileEntry* pEntry = new COLFileEntry;
        pEntry->m_strName = FileNamePart(path);
        pEntry->m_strPath = path;
        // A negative size is taken as 0, as GetSelectedSize adds it up as an unsigned number.
        const __int64 size = PathExists(path) ? theGlobals.GetFileSize(path) : 0;
        pEntry->m_nSize = size > 0 ? size : 0;
        pEntry->m_strAccountKey = accountKey;
        m_arrPSTFiles.Add(pEntry);
    }
    return TRUE;
}

// FALSE when the account cannot be opened or the version is 12 or later. TRUE does not promise a
// name: it may be empty or consist of the default mark alone.
BOOL CDataOLProfile::GetPSTDisplayName(CString accountKey, CString& name)
{
    CRegistry account(HKEY_CURRENT_USER);
    if (!account.Open(HKEY_CURRENT_USER, accountKey, KEY_READ))
        return FALSE;
    const int version = Manager().m_nOfficeVersion;
    if (version >= 12)
        return FALSE;
    // The mark is appended further down, so text the caller left in the string has to go first.
    name.Empty();
    if (version == 11) {
        if (account.VerifyValue("001f3001"))
            ReadUnicodeValue(account, "001f3001", name);
    } else if (account.VerifyValue("001e3001")) {
        ReadStringValue(account, "001e3001", name);
    }
    CByteArray data;
    // A first byte other than 0 marks the default store: "Personal Folders" becomes "Personal
    // Folders|Deafult".
    if (account.VerifyValue("00033009") && account.Read("00033009", data) && data.GetSize() > 0 && data[0] != 0)
        name += kDefaultMark;
    return TRUE;
}

// Uses m_pTree without a test, so SetTree must have succeeded before. The record is stored in
// m_arrTreeItemData before the tree gets its address, and it has to stay there as long as the
// item.
HTREEITEM CDataOLProfile::InsertItem(const CString& text, HTREEITEM hParent, DWORD_PTR data, int type,
                                     const CString& checkString)
{
    CTreeItemData* pRecord = new CTreeItemData{data, type};
    m_arrTreeItemData.Add(pRecord);
    HTREEITEM hItem = m_pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM, text,
                                          kTreeImage, kTreeImage, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED),
                                          TVIS_STATEIMAGEMASK, reinterpret_cast<LPARAM>(pRecord), hParent, TVI_LAST);
    if (hItem != NULL)
        m_pTree->SetCheckStringState(hItem, checkString);
    return hItem;
}

// The records point at the entries themselves, so the list must outlive the tree items.
void CDataOLProfile::AddFileChildren(HTREEITEM hParent, const CPtrArray& entries, int type, BOOL bSkipPST)
{
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        COLFileEntry* pEntry = static_cast<COLFileEntry*>(entries[i]);
        // The manager leaves out local files by the extension ".pst" only. A personal folder file
        // with another extension would appear in both branches without this comparison of full
        // paths.
        if (bSkipPST) {
            BOOL bListed = FALSE;
            for (POSITION pos = m_lstPSTPaths.GetHeadPosition(); pos != NULL && !bListed;)
                bListed = m_lstPSTPaths.GetNext(pos).CompareNoCase(pEntry->m_strPath) == 0;
            if (bListed)
                continue;
        }
        InsertItem(pEntry->m_strName, hParent, reinterpret_cast<DWORD_PTR>(pEntry), type, pEntry->m_strPath);
    }
}

BOOL CDataOLProfile::FillBackupData(HWND hTree)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataOLProfile::FillBackupData");
    SetTree(hTree);
    if (m_pTree == NULL)
        return TRUE;
    // The items go first, because they point at the records and entries that the next two calls
    // clear.
    m_pTree->DeleteAllItems();
    CDataBase::ClearAll();
    ClearPSTFiles();
    // Its result is not needed: when it fails, the lists stay as they are and the branches are
    // still made.
    ReadPSTPaths();
    CDataOLManager& manager = Manager();
    // A branch has no data behind it, only a type, and its own text serves as its check string.
    auto branch = [this](UINT textId, HTREEITEM hParent, int type) {
        const CString text = CBackupManager::LoadText(textId);
        return InsertItem(text, hParent, 0, type, text);
    };

    HTREEITEM hData = branch(IDS_OL_DATA, TVI_ROOT, kTypeBranch);
    HTREEITEM hPST = branch(IDS_OL_PST_FILES, hData, kTypeBranch);
    AddFileChildren(hPST, m_arrPSTFiles, kTypePST, FALSE);
    AddFileChildren(branch(IDS_OL_PERSONAL_FILES, hData, kTypeBranch), manager.m_arrLocalFiles, kTypeLocal, TRUE);
    AddFileChildren(branch(IDS_OL_SETTINGS_FILES, hData, kTypeBranch), manager.m_arrRoamingFiles, kTypeRoaming,
                    FALSE);
    // The signature, stationery and forms branches appear only when there are files for them; the
    // three above are made even when empty.
    if (manager.m_arrSignatureFiles.GetSize() > 0)
        AddFileChildren(branch(IDS_OL_SIGNATURES, hData, kTypeBranch), manager.m_arrSignatureFiles,
                        kTypeSignatures, FALSE);
    if (manager.m_arrStationeryFiles.GetSize() > 0)
        AddFileChildren(branch(IDS_OL_STATIONERY, hData, kTypeBranch), manager.m_arrStationeryFiles,
                        kTypeStationery, FALSE);
    if (manager.m_arrFormsFiles.GetSize() > 0)
        AddFileChildren(branch(IDS_OL_FORMS, hData, kTypeBranch), manager.m_arrFormsFiles, kTypeForms, FALSE);

    HTREEITEM hSettings = branch(IDS_OL_SETTINGS, TVI_ROOT, kTypeBranch);
    // These three have no file yet. Their type alone tells BuildSelectedItems which key to export.
    branch(IDS_OL_ACCOUNTS, hSettings, kTypeAccounts);
    branch(IDS_OL_OPTIONS, hSettings, kTypeOptions);
    branch(IDS_OL_CATEGORIES, hSettings, kTypeCategories);

    for (HTREEITEM hItem : {hData, hSettings}) {
        m_pTree->Expand(hItem, TVE_EXPAND);
        // The items were inserted unticked, so the toggle ticks the root, and its children follow.
        m_pTree->CheckItem(hItem, CItemsTreeWnd::CT_TOGGLE);
        m_pTree->CheckItemChildern(hItem);
    }

    m_csDataFileName = GetDataFileName();
    // The saved ticks must be loaded last: they are applied to a complete tree in which everything
    // is ticked by default.
    const CString stateFile = theBackupManager.m_ProjectDataManager.GetJobFilePath(m_csDataFileName, FALSE);
    if (PathExists(stateFile) && !m_pTree->LoadCheckStateFromFile(stateFile))
        Trace(CLogger::LOG_ERROR, "Ignored the damaged selection file " + stateFile);
    return TRUE;
}

// Counts each ticked item, branches included, while only files and settings add to the size.
// Without a live tree both are 0. It expects the records of the backup tree, not those of a
// restore.
ULONGLONG CDataOLProfile::GetSelectedSize(int* pCount)
{
    int count = 0;
    ULONGLONG size = 0;
    CItemsTreeWnd* pTree = GetTree();
    if (pTree != NULL) {
        for (HTREEITEM hItem = pTree->GetFirstCheckedItem(); hItem != NULL; hItem = pTree->GetNextCheckedItem(hItem)) {
            ++count;
            const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(pTree->GetItemData(hItem));
            if (pData == NULL)
                continue;
            switch (pData->type) {
            case kTypePST:
            case kTypeLocal:
            case kTypeRoaming:
            case kTypeForms:
            case kTypeStationery:
            case kTypeSignatures: {
                const COLFileEntry* pEntry = reinterpret_cast<const COLFileEntry*>(pData->data);
                // A file deleted since the tree was filled adds nothing to the size.
                if (pEntry != NULL && PathExists(pEntry->m_strPath))
                    size += static_cast<ULONGLONG>(pEntry->m_nSize);
                break;
            }
            case kTypeAccounts:
            case kTypeOptions:
            case kTypeCategories:
                // The export is made only during the backup, so a fixed estimate stands in for its
                // size.
                size += kExportEstimate;
                break;
            default:
                break;
            }
        }
    }
    if (pCount != NULL)
        *pCount = count;
    return size;
}

int CDataOLProfile::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataOLProfile::BuildSelectedItems");
    // Cleared before the tick is tested, so a profile that is no longer ticked leaves no items of
    // an earlier run in the manager's totals.
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
    CBackupManager& engine = theBackupManager;
    if (!engine.IsTreeItemChecked(CDataOLManager::kTypeProfile, m_strProfileName))
        return kNotSelected;
    // Outlook keeps its personal folder files open while it runs, so this comes before any file is
    // added.
    if (!CloseOutlook(engine.m_bUnattendedRun)) {
        Trace(CLogger::LOG_ERROR, "Failed to close Outlook");
        engine.ShowMessage(IDS_OL_CLOSE_FAILED_BACKUP);
        return kStopped;
    }

    CItemsTreeWnd* pHiddenTree = NULL;
    // No page was opened for this profile, as in an unattended run. The hidden tree is filled in
    // the same way, so the saved ticks or the defaults apply.
    if (GetTree() == NULL) {
        HWND hTree = engine.Backup_CreateHiddenTempTree();
        pHiddenTree = hTree != NULL ? dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree)) : NULL;
        if (pHiddenTree == NULL) {
            engine.ShowError(kNoHiddenTree);
            return kNoHiddenTree;
        }
        FillBackupData(hTree);
    }
    ResetItemList();

    CDataOLManager& manager = Manager();
    const CString subFolder = OLNameComponent(m_strProfileName);
    const HWND hTree = m_pTree->m_hWnd;
    int result = 0;
    BOOL bPSTBranchTicked = FALSE;
    auto addFile = [&](const CString& path, int type, HTREEITEM hItem, const char* pszExtra) {
        return AddFileItem(path, type, hItem, subFolder, hTree, TRUE, CString(), NULL, pszExtra);
    };
    // Writes the key to a file and adds that file as an item. A failed export gives 0, so the loop
    // goes on without it.
    auto exportKey = [&](const char* fileName, const CString& key, int type, HTREEITEM hItem) {
        CDataRegFile reg(fileName, key, CString());
        const CString path = reg.ExportUserKey();
        if (path.IsEmpty())
            return 0;
        // Stored as REGEDIT4 text, whatever the editor wrote.
        reg.ConvertToRegedit4(path);
        return addFile(path, type, hItem, NULL);
    };

    // The stop event is tested before each item, and a stop reported by an added file ends the
    // loop too.
    for (HTREEITEM hItem = m_pTree->GetFirstCheckedItem(); hItem != NULL && result == 0;
         hItem = m_pTree->GetNextCheckedItem(hItem)) {
        if (engine.m_evVerifyStop.IsSet()) {
            result = kStopped;
            break;
        }
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_pTree->GetItemData(hItem));
        if (pData == NULL)
            continue;
        // The branches share one type, so this one is told apart by its text. It matters because a
        // missing file has no item of its own in the tree that could be ticked.
        if (pData->type == kTypeBranch && m_pTree->GetItemText(hItem) == CBackupManager::LoadText(IDS_OL_PST_FILES))
            bPSTBranchTicked = TRUE;
        // Relies on the order of the type values: those that can be backed up lie between kTypePST
        // and kTypeCategories.
        if (pData->type < kTypePST || pData->type > kTypeCategories)
            continue;
        const COLFileEntry* pEntry = reinterpret_cast<const COLFileEntry*>(pData->data);
        int added = 0;
        switch (pData->type) {
        case kTypePST: {
            if (pEntry == NULL || pEntry->m_strPath.IsEmpty())
                break;
            bPSTBranchTicked = TRUE;
            CString display;
            const BOOL bNamed = GetPSTDisplayName(pEntry->m_strAccountKey, display);
            // The display name travels with the item as extra text, and R_CreateProfile_Reg reads
            // it back from there.
            added = addFile(pEntry->m_strPath, pData->type, hItem, bNamed ? display.GetString() : NULL);
            // Code 6 is logged as a missing file and reset, and the backup goes on with the next
            // item.
            if (added == 6) {
                engine.AddLogText("Outlook profile " + m_strProfileName + ": the personal folder file " +
                                      pEntry->m_strPath + " is missing",
                                  1);
                added = 0;
            }
            break;
        }
        case kTypeRoaming:
            if (pEntry == NULL || pEntry->m_strPath.IsEmpty())
                break;
            // A settings file of another profile stays out.
            if (!m_strSettingsName.IsEmpty() && Extension(pEntry->m_strName).CompareNoCase(".srs") == 0 &&
                StemOf(pEntry->m_strName).CompareNoCase(m_strSettingsName) != 0)
                break;
            added = addFile(pEntry->m_strPath, pData->type, hItem, NULL);
            break;
        case kTypeLocal:
        case kTypeForms:
        case kTypeStationery:
        case kTypeSignatures:
            if (pEntry != NULL && !pEntry->m_strPath.IsEmpty())
                added = addFile(pEntry->m_strPath, pData->type, hItem, NULL);
            break;
        case kTypeAccounts:
            // One tick can give two files. They get different types, so that a restore can pick
            // the profile's own accounts and leave the shared ones. After a stop in the first
            // export the second is not begun.
            if (UserKeyExists(m_strAccountsSectionKey))
                added = exportKey(kProfileAccountsFile, m_strAccountsSectionKey, kTypeProfileAccounts, hItem);
            if (added != kStopped && !manager.m_strAccountManagerKey.IsEmpty())
                added = exportKey(kAccountsFile, manager.m_strAccountManagerKey, kTypeAccounts, hItem);
            break;
        case kTypeOptions:
            if (!manager.m_strOptionsKey.IsEmpty())
                added = exportKey(kOptionsFile, manager.m_strOptionsKey, kTypeOptions, hItem);
            break;
        case kTypeCategories:
            if (!manager.m_strCategoriesKey.IsEmpty())
                added = exportKey(kCategoriesFile, manager.m_strCategoriesKey, kTypeCategories, hItem);
            break;
        default:
            break;
        }
        if (added == kStopped)
            result = kStopped;
    }

    // A personal folder file the profile names but that is gone would be
    // missing from the backup without a word.
    if (result == 0 && bPSTBranchTicked) {
        // Said only when the branch or one of its files was ticked, so a user who left these files
        // out gets no warning.
        for (INT_PTR i = 0; i < m_arrMissingPST.GetSize(); ++i)
            engine.AddLogText("Outlook profile " + m_strProfileName + ": the personal folder file " +
                                  m_arrMissingPST[i] + " is missing",
                              1);
    }
    // The list is written after the loop because it must name the items added there.
    // FillRestoreData needs it to show the profile, so a failure here makes the result 1.
    if (result == 0 && GetItemCount() > 0) {
        m_csDataFileName = GetDataFileName();
        if (SaveDataInitilizationFile(m_csDataFileName)) {
            engine.AddBackupTreeItem(m_csDataFileName, CDataOLManager::kTypeProfile, m_strProfileName);
        } else {
            engine.AddLogText("Outlook profile " + m_strProfileName + ": its item list could not be written", 1);
            result = 1;
        }
    }

    // The window must be destroyed before its object is deleted, and the profile must forget both.
    // The collected items stay in m_arrItems for the manager.
    if (pHiddenTree != NULL) {
        pHiddenTree->DestroyWindow();
        delete pHiddenTree;
        SetTree(NULL);
    }
    return result;
}

void CDataOLProfile::SaveCheckState()
{
    // Without a live tree nothing is written, so the ticks saved earlier stay in force.
    CItemsTreeWnd* pTree = GetTree();
    if (pTree == NULL)
        return;
    m_csDataFileName = GetDataFileName();
    const CString path = theBackupManager.m_ProjectDataManager.GetJobFilePath(m_csDataFileName, TRUE);
    if (!pTree->SaveCheckStateToFileEx(path))
        Trace(CLogger::LOG_ERROR, "Failed to save selections " + path);
}

BOOL CDataOLProfile::FillRestoreData(HWND hTree)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataOLProfile::FillRestoreData");
    SetTree(hTree);
    if (m_pTree == NULL)
        return FALSE;
    m_pTree->DeleteAllItems();
    CDataBase::ClearAll();
    ClearPSTFiles();
    CString path;
    // Extracts the list that BuildSelectedItems wrote and gets its location in path. 0 means
    // success.
    if (theBackupManager.Zip_Extract(path, m_strDataFileName, CString()) != 0)
        return FALSE;
    try {
        if (!LoadDataInitilizationFile(path))
            return FALSE;
    } catch (CException* e) {
        // MFC exceptions are caught by pointer and have to be freed with Delete. The half-read
        // items are dropped so that none of them can be restored.
        e->Delete();
        m_arrItems.RemoveAll();
        theBackupManager.AddLogText("The item list " + m_strDataFileName + " of the archive is damaged", 1);
        return FALSE;
    }
    FillTree(m_pTree->m_hWnd, TVI_ROOT, kTreeImage);
    // The tree can have several roots; each is ticked with its children, so everything is restored
    // unless the user unticks it.
    for (HTREEITEM hRoot = m_pTree->GetRootItem(); hRoot != NULL; hRoot = m_pTree->GetNextSiblingItem(hRoot)) {
        m_pTree->Expand(hRoot, TVE_EXPAND);
        m_pTree->CheckItem(hRoot, CItemsTreeWnd::CT_CHECK);
        m_pTree->CheckItemChildern(hRoot);
    }
    return TRUE;
}

// Only the file name of the source path is used, so an item stored from "D:\Mail\archive.pst" with
// the folder "C:\Out" goes to "C:\Out\archive.pst". A name that is not a plain relative one is
// refused, which keeps the target inside the folder. FALSE means that nothing was added.
BOOL CDataOLProfile::AddRestoreEntry(const CObjectInfo& item, const CString& folder, BOOL bUnique)
{
    CBackupManager& engine = theBackupManager;
    const CString name = FileNamePart(item.m_strSourcePath);
    if (folder.IsEmpty() || !IsSafeRelativeName(name, FALSE)) {
        engine.AddLogText("Refused restore target of " + item.GetArchivePath(), 1);
        return FALSE;
    }
    if (CreateFolder(folder) != 0) {
        engine.AddLogText("Could not create the folder " + folder + " for " + item.GetArchivePath(), 1);
        return FALSE;
    }
    const CString path = bUnique ? theGlobals.GetUniqueFileName(folder + "\\" + name) : folder + "\\" + name;
    // The restore path is set on a copy, so the item read from the archive keeps its own data.
    CObjectInfo* pCopy = new CObjectInfo;
    pCopy->CopyFrom(item);
    // A personal folder file beside one of its name is written under the
    // free name of its restore path (the engine takes that name for type 4).
    pCopy->SetRestorePath(path);
    m_arrRestoreItems.Add(pCopy);
    return TRUE;
}

// Only prepares the restore: it chooses the targets and fills m_arrRestoreItems, but registers
// nothing with Outlook. A profile whose list cannot be read is logged and gives 0 with no entries.
int CDataOLProfile::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataOLProfile::R_StartRestore");
    CBackupManager& engine = theBackupManager;
    if (!CloseOutlook(engine.m_bUnattendedRun)) {
        Trace(CLogger::LOG_ERROR, "Failed to close Outlook");
        engine.ShowMessage(IDS_OL_CLOSE_FAILED_RESTORE);
        return kStopped;
    }
    // All three are read by R_CreateProfile_Reg, so nothing of an earlier restore may remain in
    // them.
    m_arrRestoreItems.RemoveAll();
    m_strAccountsFile.Empty();
    m_bPSTRestored = 0;
    // A profile ticked without its page shown restores all it holds, from
    // a hidden tree filled as the page would be.
    CItemsTreeWnd* pHiddenTree = NULL;
    if (GetTree() == NULL) {
        HWND hTree = engine.Backup_CreateHiddenTempTree();
        pHiddenTree = hTree != NULL ? dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree)) : NULL;
        if (pHiddenTree == NULL || !FillRestoreData(hTree)) {
            engine.AddLogText("Outlook profile " + m_strProfileName + ": its items could not be read", 1);
            if (pHiddenTree != NULL) {
                pHiddenTree->DestroyWindow();
                delete pHiddenTree;
            }
            SetTree(NULL);
            return 0;
        }
    }
    CItemsTreeWnd* pTree = GetTree();

    const CMRegistryData& settings = theGlobals.m_Registry;
    // The settings files go to a folder of this restore: one an earlier
    // restore left would be kept instead of the archive's.
    const CString work = theGlobals.CreateTempFolder(engine.m_ProjectDataManager.GetWorkFolder());
    for (HTREEITEM hItem = pTree->GetFirstCheckedItem(); hItem != NULL; hItem = pTree->GetNextCheckedItem(hItem)) {
        // The item data of this tree is the CObjectInfo itself, not a CTreeItemData as in the
        // backup tree. Items without one, or without a file name, have nothing to restore.
        const CObjectInfo* pItem = reinterpret_cast<const CObjectInfo*>(pTree->GetItemData(hItem));
        if (pItem == NULL || FileNamePart(pItem->m_strSourcePath).IsEmpty())
            continue;
        const int type = static_cast<int>(pItem->m_nItemType);
        CString folder;
        BOOL bUnique = FALSE;
        switch (type) {
        case kTypePST:
            // Type 0 means Outlook's own local folder; any other type needs a full path in the
            // settings, or the file is logged and left out.
            if (settings.OLRestoreType == 0) {
                folder = CDataOLManager::LocalFolderPath();
            } else if (IsAbsolutePath(settings.OLRestoreLocation)) {
                folder = settings.OLRestoreLocation;
                // AddRestoreEntry puts a backslash between folder and name, so "D:\Mail\" is cut
                // to "D:\Mail".
                folder.TrimRight('\\');
            } else {
                engine.AddLogText("Not restored: " + pItem->GetArchivePath() +
                                      ": the Outlook restore location is not a full path",
                                  1);
                continue;
            }
            // In modes 0 and 1 an existing file is left alone and the restored one gets a free
            // name; otherwise it keeps its own name.
            bUnique = engine.m_nOutlookRestoreMode == 0 || engine.m_nOutlookRestoreMode == 1;
            break;
        case kTypeLocal:
            folder = CDataOLManager::LocalFolderPath();
            break;
        case kTypeRoaming:
            folder = CDataOLManager::RoamingFolderPath();
            break;
        case kTypeForms:
            folder = CDataOLManager::FormsFolderPath();
            break;
        case kTypeStationery:
            folder = CDataOLManager::StationeryFolderPath();
            break;
        case kTypeSignatures:
            folder = CDataOLManager::SignaturesFolderPath();
            break;
        case kTypeProfileAccounts:
        case kTypeAccounts: {
            // The profile's own accounts; Outlook's account manager key
            // belongs to every profile and stays as it is.
            const CObjectInfo* pAccounts = FindItemByType(&m_arrItems, kTypeProfileAccounts);
            // Either account item leads here, so the test for an empty path keeps the file from
            // being added twice. The entry just added is the last one, and its path is where the
            // import will look for it.
            if (pAccounts != NULL && m_strAccountsFile.IsEmpty() && !FileNamePart(pAccounts->m_strSourcePath).IsEmpty() &&
                AddRestoreEntry(*pAccounts, work, FALSE))
                m_strAccountsFile = m_arrRestoreItems[m_arrRestoreItems.GetSize() - 1]->m_strRestorePath;
            continue;
        }
        case kTypeOptions:
        case kTypeCategories:
            // These are registry files, so they go to the work folder and not among Outlook's
            // files.
            folder = work;
            break;
        default:
            continue;
        }
        // Set once a personal folder file is entered for restore, not once it is written.
        // R_CreateProfile_Reg therefore looks on the disk as well.
        if (AddRestoreEntry(*pItem, folder, bUnique) && type == kTypePST)
            m_bPSTRestored = 1;
    }
    // The restore entries are copies, so they survive the end of the tree.
    if (pHiddenTree != NULL) {
        pHiddenTree->DestroyWindow();
        delete pHiddenTree;
        SetTree(NULL);
    }
    return 0;
}

// When the profile exists, mode 0 makes a new one beside it, mode 1 replaces it and mode 2 adds to
// it. FALSE may leave keys created before the failure.
BOOL CDataOLProfile::R_CreateProfile_Reg(int restoreMode)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataOLProfile::R_CreateProfile_Reg");
    CBackupManager& engine = theBackupManager;
    // The name comes from the archive and becomes part of a key path. A backslash in it would
    // point at another key, which mode 1 would then delete.
    if (!IsValidProfileKeyName(m_strProfileName)) {
        engine.AddLogText("Outlook profile \"" + Printable(m_strProfileName) + "\" of " + m_strDataFileName +
                              " not restored: the name cannot name a profile",
                          1);
        return FALSE;
    }
    const CString profilesKey = CDataOLManager::ProfilesKeyPath();
    CString key = profilesKey + "\\" + m_strProfileName;
    CString newName = m_strProfileName;
    if (UserKeyExists(key)) {
        if (restoreMode == 1) {
            // Removes the key with all its subkeys, so the old accounts do not mix with the
            // restored ones.
            if (::SHDeleteKeyA(HKEY_CURRENT_USER, key) != ERROR_SUCCESS) {
                Trace(CLogger::LOG_ERROR, "Failed to delete Outlook profile key: " + key);
                return FALSE;
            }
        } else if (restoreMode == 0) {
            // Takes the first free number: for "Work" it tries "Work(1)", then "Work(2)". The key
            // and the new name must change together, as both are used below.
            for (int n = 1;; ++n) {
                newName.Format("%s(%d)", m_strProfileName.GetString(), n);
                if (!UserKeyExists(profilesKey + "\\" + newName))
                    break;
            }
            key = profilesKey + "\\" + newName;
        }
    }
    Trace(CLogger::LOG_INFO, "Outlook Profile Name:" + newName);

    // Mode 2 keeps the profile as it is, so no section or marker is written.
    if (restoreMode != 2) {
        CRegistry profile(HKEY_CURRENT_USER);
        CRegistry service(HKEY_CURRENT_USER);
        if (!profile.CreateKey(HKEY_CURRENT_USER, key) ||
            !service.CreateKey(HKEY_CURRENT_USER, key + "\\" + kServiceSection))
            return FALSE;
        BYTE marker[sizeof(kServiceMarker)];
        memcpy(marker, kServiceMarker, sizeof(marker));
        if (!service.Write("0102300b", marker, sizeof(marker)))
            return FALSE;
    }

    if (!m_strAccountsFile.IsEmpty() && PathExists(m_strAccountsFile)) {
        // The registry file names the old profile in its keys. Without the renaming, its import
        // would change the existing profile and leave the new one without accounts.
        if (restoreMode != 2 && newName != m_strProfileName &&
            !RenameProfileInRegFile(m_strAccountsFile, profilesKey, m_strProfileName, newName)) {
            engine.AddLogText("Failed to give the accounts of Outlook profile " + m_strProfileName + " the name " +
                                  newName,
                              1);
            return FALSE;
        }
        CStringArray keys;
        keys.Add("HKEY_CURRENT_USER\\" + key);
        engine.RunRegistryFile(m_strAccountsFile, keys);
        CRegistry accounts(HKEY_CURRENT_USER);
        if (accounts.Open(HKEY_CURRENT_USER, key + "\\" + kAccountsSection, KEY_READ | KEY_WRITE)) {
            CStringArray values;
            accounts.EnumValues(&values);
            // Deletes the values directly in the accounts section except NextAccountID; the
            // account entries are subkeys and stay. The names were collected first, so deleting
            // does not disturb the enumeration.
            for (INT_PTR i = 0; i < values.GetSize(); ++i) {
                if (values[i].CompareNoCase(kNextAccountId) != 0)
                    accounts.DeleteValue(values[i]);
            }
        }
    }

    // Only files that are now on disk are handed to Outlook.
    CObArray files;
    for (INT_PTR i = 0; i < m_arrRestoreItems.GetSize(); ++i) {
        CObjectInfo* pItem = m_arrRestoreItems[i];
        if (static_cast<int>(pItem->m_nItemType) == kTypePST && PathExists(pItem->m_strRestorePath))
            files.Add(pItem);
    }
    // Without a personal folder file the profile is complete with its keys and accounts, and no
    // import file is needed.
    if (!m_bPSTRestored || files.GetSize() == 0)
        return TRUE;

    CPrfFile prf;
    if (!prf.Create(theGlobals.m_strResourceModule, "PROFILE_TEMP", "Text"))
        return FALSE;
    // Each step runs only if the one before it succeeded, and the loop below stops at the first
    // failure.
    BOOL bWritten = prf.SetProfileName(newName) && prf.SetModifyDefaultProfile(restoreMode);
    for (INT_PTR i = 0; i < files.GetSize() && bWritten; ++i) {
        const CObjectInfo* pItem = static_cast<const CObjectInfo*>(files[i]);
        CString display = WithoutControlChars(pItem->m_strExtra);
        // Cuts the mark off again: "Personal Folders|Deafult" gives the name "Personal Folders"
        // and makes this store the default. Without the mark the text is used whole.
        const int mark = display.Find(kDefaultMark);
        const BOOL bDefault = mark >= 0;
        if (bDefault)
            display = display.Left(mark);
        const CString section = prf.AddService(pItem->m_strRestorePath, display);
        // An empty section name means that the service could not be added. Otherwise it tells
        // SetDefaultStore which store is meant.
        bWritten = !section.IsEmpty() && (!bDefault || prf.SetDefaultStore(section));
        Trace(CLogger::LOG_INFO, "Add PST File:" + pItem->m_strRestorePath);
    }
    // A partly written file must not be imported, so it is deleted.
    if (!bWritten) {
        ::DeleteFileA(prf.GetPath());
        return FALSE;
    }
    if (!prf.RegisterImport()) {
        Trace(CLogger::LOG_ERROR, "Failed to Update Outlook Registry Keys");
        return FALSE;
    }
    return TRUE;
}
