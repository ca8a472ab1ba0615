/*
 * Backs up and restores a mail program's settings files and mailboxes. FillBackupData settles on
 * the mail folder, collects the settings files into one list per group and builds a check-box tree
 * of groups and mailboxes; BuildSelectedItems turns the ticked nodes into stored records, making a
 * hidden tree when no page shows one. For a restore, FillRestoreData shows the archive's list and
 * R_StartRestore copies the ticked records with targets in this computer's data folder. The nodes
 * point at records owned by the group and mailbox arrays, so the tree must be emptied or dropped
 * before those are freed.
 */
#include "CDataEudora.h"

#include <afxwin.h>
#include <shlobj.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CIniFile.h"
#include "CItemsTreeWnd.h"
#include "CObjectInfo.h"
#include "CRegistry.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "UserFolderTree.h"
#include "resource.h"

namespace {

const char kDataFile[] = "eduora.xdat";
const char kSelectionFile[] = "Eudora.xsel";
// Type of the two root nodes and of the mail folder nodes.
const int kRootData = 1;

// The groups in their order: the node's text, the listed files (a folder's
// plain files or whole tree after them).
struct Group
{
    UINT textId;
    const char* files[3];
    const char* plainFolder;  // its files, neither hidden, system nor folders
    const char* treeFolder;   // every file below it
};

// A row's position decides its item type, kFirstGroup plus the index, and that type is stored in
// the archive. Moving a row would therefore change what existing archives mean.
const Group kGroups[CDataEudora::kGroupCount] = {
    {IDS_EUDORA_ADDRESS_BOOK, {"nndbase.txt", "nndbase.toc", NULL}, NULL, NULL},
    {IDS_EUDORA_SETTINGS, {"eudora.ini", NULL, NULL}, NULL, NULL},
    {IDS_EUDORA_SIGNATURES, {"signatur.alt", "signatur.pce", NULL}, "Sigs", NULL},
    {IDS_EUDORA_NICKNAMES, {"nndbase.txt", NULL, NULL}, "Nickname", NULL},
    {IDS_EUDORA_FILTERS, {"filters.pce", NULL, NULL}, "Filters", NULL},
    {IDS_EUDORA_ATTACHMENTS, {NULL, NULL, NULL}, "attach", NULL},
    {IDS_EUDORA_SPELLING, {"usuggest.tlx", "uignore.tlx", "uchange.tlx"}, NULL, NULL},
    {IDS_EUDORA_SERVER_INDEX, {"lmos.dat", NULL, NULL}, NULL, NULL},
    {IDS_EUDORA_RECIPIENTS, {"rcpdbase.txt", NULL, NULL}, NULL, NULL},
    {IDS_EUDORA_PLUGINS, {NULL, NULL, NULL}, NULL, "plugins"},
    {IDS_EUDORA_GRAPHICS, {NULL, NULL, NULL}, NULL, "Embedded"},
    {IDS_EUDORA_HISTORY, {"History.lst", NULL, NULL}, NULL, NULL},
};

BOOL IsFile(const CString& path)
{
    // A folder that happens to bear the file's name does not count.
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL EndsWithNoCase(const CString& text, const char* tail)
{
    const int n = lstrlenA(tail);
    return text.GetLength() >= n && text.Right(n).CompareNoCase(tail) == 0;
}

}  // namespace

const char CDataEudora::kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Eudora.exe";

CDataEudora::CDataEudora() : m_pTree(NULL), m_hTree(NULL), m_bRestoreAll(FALSE)
{
    m_csDataFileName = kDataFile;
}

CDataEudora::~CDataEudora()
{
    // The base destructor frees only its own arrays and knows nothing of these records.
    FreeRecords();
}

int CDataEudora::Initialize()
{
    // The local ClearAll hides the base one, which alone frees the node data, so both are needed.
    // A data folder already found is kept.
    ClearAll();
    CDataBase::ClearAll();
    return 0;
}

void CDataEudora::ClearAll()
{
    // The tree is let go first, because its mailbox nodes point at the records freed next.
    SetTree(NULL);
    FreeRecords();
}

void CDataEudora::FreeRecords()
{
    for (CPtrArray& list : m_arrGroups) {
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            delete static_cast<CProfileFileRecord*>(list[i]);
        list.RemoveAll();
    }
    for (INT_PTR i = 0; i < m_arrMailboxes.GetSize(); ++i)
        delete static_cast<CProfileFileRecord*>(m_arrMailboxes[i]);
    m_arrMailboxes.RemoveAll();
}

void CDataEudora::SetTree(HWND hTree)
{
    // A window that is not a CItemsTreeWnd gives NULL, and then the handle is not kept either, so
    // both members are set or neither is.
    m_pTree = dynamic_cast<CItemsTreeWnd*>(WindowObjectOf(hTree));
    m_hTree = m_pTree != NULL ? hTree : NULL;
}

CItemsTreeWnd* CDataEudora::GetTree() const
{
    // The page may have closed its window since SetTree, so the pair is checked again at each use.
    return IsLiveWindowObject(m_pTree, m_hTree) ? m_pTree : NULL;
}

CString CDataEudora::GetDataFolder()
{
    // Only a folder that was found is remembered; after a failure the next call searches again.
    if (!m_strDataFolder.IsEmpty())
        return m_strDataFolder;
    // Read access is enough: users without administrator rights cannot open
    // the key for writing, and Eudora is there all the same.
    CRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.Open(HKEY_LOCAL_MACHINE, kAppPathsKey, KEY_READ))
        return CString();
    CString program;
    if (!reg.Read("Path", program))
        program.Empty();
    reg.Close();
    m_strProgramFolder = program;
    m_strProgramFolder.TrimRight('\\');
    if (m_strProgramFolder.IsEmpty())
        return CString();
    CIniFile ini;
    ini.SetPath(m_strProgramFolder + "\\deudora.ini");
    if (!ini.ReadFile())
        return CString();
    // An explicit DataFolder wins. The application data folder is tried only when that is empty
    // and UseAppData is 1; otherwise the result stays empty, which callers treat as not found.
    CString folder = ini.GetValue("Settings", "DataFolder");
    if (folder.IsEmpty() && ini.GetValueI("Settings", "UseAppData") == 1) {
        CString appData = theGlobals.GetSpecialFolder(CSIDL_APPDATA);
        appData.TrimRight('\\');
        if (!appData.IsEmpty())
            folder = appData + "\\Qualcomm\\Eudora";
    }
    folder.TrimRight('\\');
    m_strDataFolder = folder;
    return m_strDataFolder;
}

int CDataEudora::FillBackupData(HWND hTree, CString folder)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataEudora::FillBackupData");
    SetTree(hTree);
    // The nodes go before the node data and the file records they point at, which the next steps
    // free.
    if (m_pTree != NULL)
        m_pTree->DeleteAllItems();
    CDataBase::ClearAll();

    CString treeFolder = folder;
    if (!folder.IsEmpty()) {
        // The caller may name the inbox file instead of its folder: D:\Mail\in.mbx stands for
        // D:\Mail.
        if (EndsWithNoCase(treeFolder, "in.mbx"))
            treeFolder = FolderPart(treeFolder);
    } else {
        const CString stored = theGlobals.m_Registry.EudorasStorePath;
        // The remembered folder counts only while it still holds an inbox; otherwise the mail
        // program's own settings are asked.
        treeFolder = !stored.IsEmpty() && IsFile(stored + "\\in.mbx") ? stored : GetDataFolder();
    }
    treeFolder.TrimRight('\\');
    CollectSettingsFiles(treeFolder);
    // Without a tree the settings files are still collected, so GetTypeSize can answer.
    if (m_pTree == NULL)
        return 0;
    BuildTree();
    const BOOL bScript = theBackupManager.m_fnIsScriptDefinedJob && theBackupManager.m_fnIsScriptDefinedJob();
    // Saved ticks are applied only to the default folder of an ordinary job; with a given folder
    // or a scripted job, everything stays ticked as BuildTree left it.
    if (folder.IsEmpty() && !bScript)
        LoadCheckState();
    return 0;
}

void CDataEudora::CollectSettingsFiles(CString folder)
{
    FreeRecords();
    m_strTreeFolder = folder;
    // Remembered for the next FillBackupData without a folder; an empty folder clears the earlier
    // one.
    theGlobals.m_Registry.EudorasStorePath = folder;
    if (folder.IsEmpty())
        return;
    for (int g = 0; g < kGroupCount; ++g) {
        const Group& group = kGroups[g];
        CPtrArray& list = m_arrGroups[g];
        CStringArray paths;
        for (const char* file : group.files) {
            if (file != NULL)
                paths.Add(folder + "\\" + file);
        }
        // The address book's index belongs to it only beside the book.
        if (g == 0 && !IsFile(folder + "\\nndbase.txt"))
            paths.RemoveAll();
        AddFiles(paths, list);
        if (group.plainFolder != NULL)
            AddFolderFiles(folder + "\\" + group.plainFolder, list, "*.*");
        if (group.treeFolder != NULL)
            AddFolderTree(folder + "\\" + group.treeFolder, list, "*.*");
    }
}

void CDataEudora::AddFiles(CStringArray& paths, CPtrArray& list)
{
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        // The names in the table are only candidates, and those not present are passed over
        // without a message.
        if (IsFile(paths[i]))
            AddFileRecord(paths[i], list);
    }
}

void CDataEudora::AddFolderFiles(CString folder, CPtrArray& list, CString mask)
{
    CStringArray files;
    theGlobals.FindFiles(folder, files, mask, TRUE);
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        AddFileRecord(files[i], list);
}

void CDataEudora::AddFolderTree(CString folder, CPtrArray& list, CString mask)
{
    WIN32_FIND_DATAA found;
    // The mask filters folder names too, so a narrower one would also keep the walk out of
    // subfolders. The *.* passed in matches every name.
    HANDLE hFind = ::FindFirstFileA(folder + "\\" + mask, &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const CString path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            AddFolderTree(path, list, mask);
        else
            AddFileRecord(path, list);
    } while (::FindNextFileA(hFind, &found));
    ::FindClose(hFind);
}

CProfileFileRecord* CDataEudora::AddFileRecord(CString path, CPtrArray& list)
{
    CProfileFileRecord* pRecord = new CProfileFileRecord;
    pRecord->m_strFullPath = path;
    pRecord->m_strFileName = FileNamePart(path);
    const __int64 size = theGlobals.GetFileSize(path);
    // A size that could not be read comes back as no positive number and counts as 0 rather than
    // as a huge unsigned value.
    pRecord->m_ullSize = size > 0 ? static_cast<ULONGLONG>(size) : 0;
    list.Add(pRecord);
    return pRecord;
}

HTREEITEM CDataEudora::InsertNode(HTREEITEM hParent, const CString& text, DWORD_PTR data, int type,
                                  const CString& key)
{
    CTreeItemData* pData = new CTreeItemData{data, type};
    // The array owns the node data even if the insert below fails; the base ClearAll frees it.
    m_arrTreeItemData.Add(pData);
    HTREEITEM hItem = m_pTree->InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, text, 0, 0,
                                          INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK,
                                          reinterpret_cast<LPARAM>(pData), hParent, TVI_LAST);
    if (hItem != NULL)
        m_pTree->SetCheckStringState(hItem, key);
    return hItem;
}

void CDataEudora::BuildTree()
{
    const CString systemText = CBackupManager::LoadText(IDS_EUDORA_SYSTEM_ROOT);
    HTREEITEM hSystem = InsertNode(TVI_ROOT, systemText, 0, kRootData, systemText);
    if (hSystem == NULL)
        return;
    for (int g = 0; g < kGroupCount; ++g) {
        // A group without files gets no node, so it cannot be ticked.
        if (m_arrGroups[g].IsEmpty())
            continue;
        const CString text = CBackupManager::LoadText(kGroups[g].textId);
        InsertNode(hSystem, text, 0, kFirstGroup + g, text);
    }
    const CString mailText = CBackupManager::LoadText(IDS_EUDORA_MAILBOX_ROOT);
    HTREEITEM hMail = InsertNode(TVI_ROOT, mailText, 0, kRootData, mailText);
    if (hMail != NULL && !m_strTreeFolder.IsEmpty())
        AddMailboxes(hMail, m_strTreeFolder);
    // Ticking waits until all nodes exist, so that the children are covered as well. The roots
    // were inserted unchecked, so one toggle ticks them.
    for (HTREEITEM hRoot : {hSystem, hMail}) {
        if (hRoot == NULL)
            continue;
        m_pTree->Expand(hRoot, TVE_EXPAND);
        m_pTree->CheckItem(hRoot, CItemsTreeWnd::CT_TOGGLE);
        m_pTree->CheckItemChildern(hRoot);
    }
    m_pTree->EnsureVisible(hSystem);
}

void CDataEudora::AddMailboxes(HTREEITEM hParent, CString folder)
{
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(folder + "\\*.*", &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const BOOL bFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The ending must fit the kind of entry: a plain file ending in .fol or a folder ending in
        // .mbx is skipped.
        const BOOL bMailFolder = bFolder && EndsWithNoCase(name, ".fol");
        const BOOL bMailbox = !bFolder && EndsWithNoCase(name, ".mbx");
        if (!bMailFolder && !bMailbox)
            continue;
        const CString path = folder + "\\" + name;
        CProfileFileRecord* pRecord = AddFileRecord(path, m_arrMailboxes);
        // Both endings have four characters, so In.mbx is shown as "In". The key keeps the full
        // name, which tells Work.mbx from Work.fol although both are shown as "Work".
        HTREEITEM hItem = InsertNode(hParent, name.Left(name.GetLength() - 4), reinterpret_cast<DWORD_PTR>(pRecord),
                                     bMailFolder ? kRootData : kTypeMailbox, name);
        if (bMailFolder && hItem != NULL)
            AddMailboxes(hItem, path);
    } while (::FindNextFileA(hFind, &found));
    ::FindClose(hFind);
}

void CDataEudora::SaveCheckState()
{
    // An empty tree is not saved, so it cannot overwrite an earlier selection.
    if (GetTree() == NULL || m_pTree->GetRootItem() == NULL)
        return;
    const CString path = theBackupManager.m_ProjectDataManager.GetJobFilePath(kSelectionFile, TRUE);
    if (!m_pTree->SaveCheckStateToFileEx(path))
        theBackupManager.AddLogText("Failed to save selections " + path, 2);
}

BOOL CDataEudora::LoadCheckState()
{
    if (GetTree() == NULL)
        return FALSE;
    const CString path = theBackupManager.m_ProjectDataManager.GetJobFilePath(kSelectionFile, FALSE);
    if (m_pTree->LoadCheckStateFromFile(path))
        return TRUE;
    // The tree keeps its marks: a damaged file says nothing of the choice.
    if (IsFile(path))
        theBackupManager.AddLogText(CString("Ignored the damaged selection file ") + kSelectionFile, 2);
    return FALSE;
}

ULONGLONG CDataEudora::GetTypeSize(int type, int& count)
{
    count = 0;
    if (type < kFirstGroup || type > kLastGroup)
        return 0;
    // List 0 belongs to kFirstGroup, so subtracting it gives the index. Mailboxes are not in these
    // lists, and their type is not answered here.
    const CPtrArray& list = m_arrGroups[type - kFirstGroup];
    ULONGLONG size = 0;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        size += static_cast<const CProfileFileRecord*>(list[i])->m_ullSize;
    count = static_cast<int>(list.GetSize());
    return size;
}

int CDataEudora::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataEudora::BuildSelectedItems");
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
    CBackupManager& engine = theBackupManager;
    const BOOL bScript = engine.m_fnIsScriptDefinedJob && engine.m_fnIsScriptDefinedJob();
    const CString scriptFolder = engine.m_KRSEngine.m_strEudoraUser;
    if (engine.m_bUnattendedRun && bScript && scriptFolder.IsEmpty())
        return kNothingToDo;
    // The word "default", in any case, asks for the usual folder. An empty name also gives TRUE
    // here, but FillBackupData then gets an empty folder and picks the usual one itself.
    const BOOL bScriptFolder = bScript && scriptFolder.CompareNoCase("default") != 0;
    if (engine.m_bUnattendedRun && bScriptFolder) {
        CString folder = scriptFolder;
        if (EndsWithNoCase(folder, "in.mbx"))
            folder = FolderPart(folder);
        const DWORD attributes = ::GetFileAttributesA(folder);
        if (folder.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            // The script asked for mail that is not there: the run fails.
            engine.AddLogText(CBackupManager::LoadText(IDS_READING_EUDORA) + ": " + scriptFolder +
                                  ": the mail folder was not found",
                              1);
            return kNothingToDo;
        }
    }
    if (!engine.IsTreeItemChecked(kType, CString()))
        return kNothingToDo;

    CItemsTreeWnd* pHiddenTree = NULL;
    // Without a live page, for example in an unattended run, a hidden window takes the tree's
    // place, so that one walk over ticked nodes serves both cases.
    if (GetTree() == NULL) {
        HWND hTree = engine.Backup_CreateHiddenTempTree();
        pHiddenTree = hTree != NULL ? dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree)) : NULL;
        if (pHiddenTree == NULL) {
            engine.ShowError(kNoHiddenTree);
            return kNoHiddenTree;
        }
        // This also makes the hidden tree the current one, on which the walk below relies.
        FillBackupData(hTree, bScriptFolder ? scriptFolder : CString());
    }

    ResetItemList();
    BOOL bStopped = FALSE;
    auto add = [&](const CProfileFileRecord* pRecord, int type, HTREEITEM hItem) {
        const CString& path = pRecord->m_strFullPath;
        if (path.IsEmpty())
            return;
        // Only paths below the tree folder can be made relative. With D:\Mail, 7 characters long,
        // a path needs more than 8 to have a name after the backslash.
        if (path.GetLength() <= m_strTreeFolder.GetLength() + 1 ||
            path.Left(m_strTreeFolder.GetLength()).CompareNoCase(m_strTreeFolder) != 0)
            return;
        // D:\Mail\Sigs\a.txt becomes Sigs\a.txt, which AddFileItem puts after the type's folder;
        // the tree folder itself goes along as the record's extra text.
        const CString relative = path.Mid(m_strTreeFolder.GetLength() + 1);
        if (AddFileItem(path, type, hItem, CString(), m_hTree, TRUE, CString(), relative, m_strTreeFolder) == kStopped)
            bStopped = TRUE;
    };
    // A group node stands for its whole list of files, a mailbox node for the one record in its
    // data. Roots and mail folders add nothing themselves; the mailboxes in them have nodes of
    // their own.
    for (HTREEITEM hItem = m_pTree->GetFirstCheckedItem(); hItem != NULL && !bStopped;
         hItem = m_pTree->GetNextCheckedItem(hItem)) {
        if (engine.m_evVerifyStop.IsSet()) {
            bStopped = TRUE;
            break;
        }
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_pTree->GetItemData(hItem));
        if (pData == NULL)
            continue;
        const int type = pData->type;
        if (type >= kFirstGroup && type <= kLastGroup) {
            const CPtrArray& list = m_arrGroups[type - kFirstGroup];
            for (INT_PTR i = 0; i < list.GetSize() && !bStopped; ++i) {
                // The stop event is tested for each file as well, since a single group can hold a
                // large folder tree.
                if (engine.m_evVerifyStop.IsSet())
                    bStopped = TRUE;
                else
                    add(static_cast<const CProfileFileRecord*>(list[i]), type, hItem);
            }
        } else if (type == kTypeMailbox && pData->data != 0) {
            add(reinterpret_cast<const CProfileFileRecord*>(pData->data), type, hItem);
        }
    }
    // A stopped run writes no list, so a partial collection does not reach the archive.
    int result = bStopped ? kStopped : StoreItemList(kDataFile, kType);

    if (pHiddenTree != NULL) {
        // The hidden tree has to last until here, because AddFileItem reads the node paths from
        // it. Afterwards SetTree drops the pointer to the deleted object.
        pHiddenTree->DestroyWindow();
        delete pHiddenTree;
        SetTree(NULL);
    }
    return result;
}

BOOL CDataEudora::FillRestoreData(HWND hTree)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataEudora::FillRestoreData");
    // The flag is reset here, so a caller that wants everything restored has to set it after this
    // call.
    m_bRestoreAll = FALSE;
    SetTree(hTree);
    return UserFolderTree::FillRestoreTree(*this, m_pTree, kDataFile);
}

int CDataEudora::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataEudora::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    // The target is the folder found on this computer, not the one the files were backed up from.
    const CString dataFolder = GetDataFolder();
    if (GetTree() == NULL)
        return 0;
    for (HTREEITEM hItem = m_pTree->GetRootItem(); hItem != NULL; hItem = m_pTree->GetNextItemEx(hItem)) {
        const CObjectInfo* pItem = reinterpret_cast<const CObjectInfo*>(m_pTree->GetItemData(hItem));
        // Nodes that only serve as parents have no record behind them.
        if (pItem == NULL || !(m_bRestoreAll || m_pTree->IsItemChecked(hItem)))
            continue;
        const int type = static_cast<int>(pItem->m_nItemType);
        if (type >= kFirstGroup && type <= kLastGroup)
            R_RestoreGroup(type, dataFolder);
        else if (type == kTypeMailbox)
            AddRestoreEntry(*pItem, dataFolder);
    }
    return 0;
}

void CDataEudora::R_RestoreGroup(int type, CString dataFolder)
{
    // All files of a group were stored with the tree path of their one group node, so the node
    // cannot name them all; the item list is searched for the type instead.
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
        if (static_cast<int>(m_arrItems[i]->m_nItemType) == type)
            AddRestoreEntry(*m_arrItems[i], dataFolder);
    }
}

void CDataEudora::AddRestoreEntry(const CObjectInfo& item, const CString& dataFolder)
{
    // Each record is refused with its own log line, so the log names every file that was left out.
    if (dataFolder.IsEmpty()) {
        theBackupManager.AddLogText("Eudora's data folder was not found on this computer: " + item.GetArchivePath() +
                                        " is not restored",
                                    1);
        return;
    }
    CObjectInfo* pCopy = UserFolderTree::RestoreCopy(item, static_cast<int>(item.m_nItemType), dataFolder);
    // When no copy could be made, the record is left out and the restore goes on with the others.
    if (pCopy != NULL)
        m_arrRestoreItems.Add(pCopy);
}
