/*
 * Keeps the record lists that a data handler fills for a backup or a restore, and moves them to
 * and from a control file. On backup, AddFileItem has a file measured and counted into the
 * engine's totals, works out its archive path and appends a record; StoreItemList then writes the
 * list and names it to the engine. On restore, LoadStoredItemList extracts and reads the list
 * back, and FillTree rebuilds the tree from the records' paths. Tree items hold bare pointers to
 * the records, so the list must stay alive while its tree is in use.
 */
#include "CDataBase.h"

#include <afxcmn.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CFileInfo.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "SafeNames.h"

// A Windows file name cannot contain a bar, so this marker cannot be mistaken for a real name
// handed to AddFileItem.
const char CDataBase::kShellName[] = "|SHELL|";

namespace {

// Archive sub-folder of each item type, indexed by the code.
const char* const kTypeFolders[] = {
    "", "",                                                          // 0-1
    "Outlook", "OLProfile", "OLPST", "OLPersonal", "OLFileSettings",  // 2-6
    "OLForms", "OLStationery", "OLSig", "OLAccounts", "OLAccounts",   // 7-11
    "OLOptions", "OLCate", "Fav", "Wab", "OE", "OE", "OE",            // 12-18
    "OE\\Rules", "OE\\Sig", "OE\\Pref", "OE\\Block",                  // 19-22
    "OE\\Accounts", "OE\\Accounts", "Fonts", "IAccounts", "Desktop",  // 23-27
    "Eudora", "Eudora\\ad", "Eudora\\Set", "Eudora\\Sig",             // 28-31
    "Eudora\\Nick", "Eudora\\Filt", "Eudora\\Attach", "Eudora\\Spell",  // 32-35
    "Eudora\\Server", "Eudora\\Recip", "Eudora\\plug", "Eudora\\Graph",  // 36-39
    "Eudora\\History", "Eduora\\MBX",                                 // 40-41
    "", "Reg", "IE", "IE\\Cookies", "IE\\History",                    // 42-46
    "WinSet", "WinSet\\Desktop", "WinSet\\App", "WinSet\\Inter",      // 47-50
    "WinSet\\KB", "WinSet\\Mouse", "WinSet\\Mousepref", "WinSet\\Dialup",  // 51-54
    "WinSet\\Power", "WinSet\\console", "WinSet\\Media", "WinSet\\Adv",    // 55-58
    "WinSet\\Desktop", "WinSet\\Mouse\\Cursors", "WinSet\\Media\\Files",   // 59-61
    "WinSet\\Dialup", "WinSet\\Dialup", "WinSet\\MSN", "WinSet\\MSN",      // 62-65
    "MSN\\Set", "MSN\\Acc", "MSN\\Wab",                                    // 66-68
    "App\\", "App\\", "App\\", "App\\", "App\\", "App\\", "App\\",         // 69-75
    "",                                                                    // 76
    "", "", "", "", "", "", "",                                            // 77-83
    "MyDoc", "", "",                                                       // 84-86
};
// GetTypeFolder indexes the table by type code after checking against kTypeCount alone, so a new
// type needs a row at its own position as well as a higher count.
static_assert(sizeof(kTypeFolders) / sizeof(kTypeFolders[0]) == CDataBase::kTypeCount, "one folder per type");

const int kBackupIncremental = 1;
const int kBackupMirror = 2;
const int kCompressionZip = 1;
const int kItemGrowBy = 128;
const int kDataFileBuffer = 4096;
const int kDefaultRowImage = 43;
const int kStateUnchecked = 1;   // tree state image: an empty check box
const int kStateRowChecked = 2;  // list state image of a new row

void LogLine(int level, const CString& text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

// A tree control object over a window that may belong to another object.
class TreeOnHandle
{
public:
    // The handle is set directly rather than attached: Attach would enter this short-lived object
    // in MFC's permanent handle map, where the window's real owner may already stand.
    explicit TreeOnHandle(HWND hWnd) { m_tree.m_hWnd = hWnd; }
    // The handle must be gone before the member is destroyed, because the control's own destructor
    // would otherwise destroy the window it was lent.
    ~TreeOnHandle() { m_tree.m_hWnd = NULL; }
    CTreeCtrl* operator->() { return &m_tree; }
    CTreeCtrl* Get() { return &m_tree; }

private:
    CTreeCtrl m_tree;
};

// Component nIndex of a "|"-separated text; FALSE when there is none.
BOOL PathComponent(const CString& strPath, int nIndex, CString& strOut)
{
    // For "Mail|Work|In" and index 1, start moves to 5 and the text up to the next bar is "Work";
    // index 3 runs out of bars and gives FALSE. An empty path still has a component 0, the empty
    // text.
    int start = 0;
    for (int i = 0; i < nIndex; i++) {
        int bar = strPath.Find('|', start);
        if (bar < 0)
            return FALSE;
        start = bar + 1;
    }
    int end = strPath.Find('|', start);
    strOut = end < 0 ? strPath.Mid(start) : strPath.Mid(start, end - start);
    return TRUE;
}

// The whole path as a relative name: a network path loses its leading
// backslashes, a drive path its colons.
}  // namespace

CDataBase::CDataBase()
{
}

CString CDataBase::ShellRelativeName(const CString& strPath)
{
    // A path that starts with neither two backslashes nor a drive letter and colon comes back
    // unchanged; \\srv\docs\a.txt becomes srv\docs\a.txt.
    CString name = strPath;
    if (name.Left(2) == "\\\\")
        name.TrimLeft('\\');
    else if (name.GetLength() > 1 && name[1] == ':')
        name.Remove(':');
    return name;
}

int CDataBase::NewFileRecord(const CString& strPath, int nType, BOOL bSendStatus, CObjectInfo** ppObject,
                             const WIN32_FIND_DATAA* pFound)
{
    *ppObject = NULL;
    CFileInfo info;
    int result = AddFile(strPath, &info, bSendStatus, nType, pFound);
    // A missing file keeps its code 6, so the caller can pass over it; any other failure, such as
    // the 7 of a failed look at the file, turns into 9 and stops the run.
    if (result == 6)
        return 6;
    if (result != 0)
        return 9;
    CObjectInfo* pObject = new CObjectInfo;
    pObject->m_bDirectory = info.IsDirectory() ? 1 : 0;
    pObject->SetSourcePath(strPath);
    pObject->SetFileSize(pObject->m_bDirectory ? 0 : info.m_nSize, 0, 0);
    pObject->m_tLastWrite = info.m_tLastWrite;
    pObject->m_dwAttributes = info.m_dwAttributes;
    pObject->m_nItemType = nType;
    *ppObject = pObject;
    return 0;
}

CDataBase::~CDataBase()
{
    ClearAll();
}

int CDataBase::Initialize()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataBase::Initialize");
    return 0;
}

void CDataBase::ClearAll()
{
    // The array holds untyped pointers, so each must be cast back for its destructor to run. Tree
    // nodes may still carry these pointers as item data, so a tree in use should be emptied first.
    for (INT_PTR i = 0; i < m_arrTreeItemData.GetSize(); i++)
        delete static_cast<CTreeItemData*>(m_arrTreeItemData[i]);
    m_arrTreeItemData.RemoveAll();
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
}

void CDataBase::ResetItemList()
{
    m_arrItems.SetSize(0, kItemGrowBy);
}

int CDataBase::AddFile(CString strPath, CFileInfo* pInfo, BOOL bSendStatus, int nType,
                       const WIN32_FIND_DATAA* pFound)
{
    // A walk's listing has told what a look at the file would: a second
    // look at every file of a folder costs a directory search each.
    if (strPath.IsEmpty() || (pFound == NULL && ::GetFileAttributesA(strPath) == INVALID_FILE_ATTRIBUTES))
        return 6;
    pInfo->m_bFound = 0;
    pInfo->m_strPath = strPath;
    pInfo->m_nSize = 0;
    pInfo->m_dwAttributes = 0;
    pInfo->m_tCreation = pInfo->m_tLastAccess = pInfo->m_tLastWrite = 0;
    // With a listing entry at hand the disk is not asked again, not even whether the file still
    // exists.
    if (pFound != NULL)
        pInfo->SetFound(*pFound);
    else if (!pInfo->GetInfo())
        return 7;
    if (bSendStatus)
        theBackupManager.SendStatusText(strPath, nType);
    // Control files leave here with their info filled in but the totals untouched.
    if (nType == kTypeMainFile)
        return 0;
    const CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    // A changes-only run of a saved job may leave files whose archive bit
    // is clear out of the totals: they go into the list all the same.
    if ((job.m_nBackupType == kBackupIncremental || job.m_nBackupType == kBackupMirror) && job.m_dwLoadedJob &&
        theGlobals.m_Registry.IgnoreArchiveFlag && !(pInfo->m_dwAttributes & FILE_ATTRIBUTE_ARCHIVE))
        return 0;
    theBackupManager.m_ullVerifyBytes += pInfo->m_nSize;
    theBackupManager.m_nVerifyFiles++;
    // Only zip compression uses the estimated size; with any other setting the estimate grows by
    // the full file size.
    theBackupManager.m_ullVerifyEstimate +=
        job.GetCompressionType() == kCompressionZip ? pInfo->GetEstimatedCompressedSize() : pInfo->m_nSize;
    return 0;
}

int CDataBase::AddFileItem(CString strPath, int nType, HTREEITEM hTreeItem, CString strSubFolder, HWND hTree,
                           BOOL bSendStatus, CString strTreePath, const char* pszName, const char* pszExtra,
                           const WIN32_FIND_DATAA* pFound)
{
    CObjectInfo* pObject = NULL;
    int result = NewFileRecord(strPath, nType, bSendStatus, &pObject, pFound);
    if (result != 0)
        return result;

    CString archivePath;
    CString folder = GetTypeFolder(nType);
    // The separator is added only where the table entry lacks one: "Desktop" becomes "Desktop\",
    // while "App\" stays as it is. A type without a folder puts the file at the archive root.
    if (!folder.IsEmpty()) {
        archivePath = folder;
        if (folder[folder.GetLength() - 1] != '\\')
            archivePath += '\\';
    }
    if (!strSubFolder.IsEmpty())
        archivePath += strSubFolder + "\\";
    // A given name replaces the file name and may itself contain folders, so a handler can keep a
    // file's place below its source folder: type 27 with the name "Work\a.txt" gives
    // "Desktop\Work\a.txt".
    if (pszName == NULL)
        archivePath += FileNamePart(strPath);
    else if (strcmp(pszName, kShellName) == 0)
        archivePath += ShellRelativeName(strPath);
    else
        archivePath += pszName;
    pObject->SetArchivePath(archivePath);

    // A tree item wins over strTreePath. The path is copied as text, so the record does not depend
    // on the tree window afterwards.
    pObject->m_strTreePath = hTreeItem != NULL ? GetItemPath(hTree, hTreeItem) : strTreePath;
    if (pszExtra != NULL)
        pObject->m_strExtra = pszExtra;
    m_arrItems.Add(pObject);
    return 0;
}

int CDataBase::StoreItemList(const char* strName, int nType)
{
    // An empty list writes no control file and adds no entry to the archive's item tree, yet
    // counts as success.
    if (GetItemCount() == 0)
        return 0;
    // The entry in the item tree comes after the write, so a list that could not be written is not
    // announced.
    if (!SaveDataInitilizationFile(strName))
        return 1;
    theBackupManager.AddBackupTreeItem(strName, nType, CString());
    return 0;
}

BOOL CDataBase::SaveDataInitilizationFile(CString strName)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataBase::SaveDataInitilizationFile");
    if (theGlobals.m_Registry.EnableAdvLogging)
        LogLine(CLogger::LOG_INFO, "Data File:" + strName);
    CString folder = theGlobals.CreateTempFolder(theBackupManager.m_ProjectDataManager.GetWorkFolder());
    CFile file;
    CString path = folder + "\\" + FileNamePart(strName);
    if (folder.IsEmpty() || !file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        LogLine(CLogger::LOG_ERROR, "Failed To Create Data Inilization file");
        return FALSE;
    }
    try {
        // Closing the archive flushes its buffer and can throw just as Serialize can, so both
        // closes stay inside the try block.
        CArchive ar(&file, CArchive::store, kDataFileBuffer);
        m_arrItems.Serialize(ar);
        ar.Close();
        file.Close();
    } catch (CException* e) {
        // A list that did not reach the disk whole must not go into the
        // archive as if it had.
        e->Delete();
        // Abort closes the file without throwing; the handle has to be closed before the file can
        // be deleted.
        file.Abort();
        ::DeleteFileA(path);
        LogLine(CLogger::LOG_ERROR, "Failed To Create Data Inilization file");
        return FALSE;
    }
    return theBackupManager.m_DataMainFiles.AddMainFile(path, strName) == 0;
}

BOOL CDataBase::LoadDataInitilizationFile(CString strPath)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataBase::LoadDataInitilizationFile");
    // Emptied before the open, so that a file that will not open leaves no records of an earlier
    // list behind.
    m_arrItems.RemoveAll();
    LogLine(CLogger::LOG_INFO, "Load :" + strPath);
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite)) {
        LogLine(CLogger::LOG_ERROR, "Failed To load Data Inilization file");
        return FALSE;
    }
    CArchive ar(&file, CArchive::load, kDataFileBuffer);
    m_arrItems.Serialize(ar);
    ar.Close();
    file.Close();
    return TRUE;
}

int CDataBase::LoadStoredItemList(const CString& strName)
{
    m_arrItems.RemoveAll();
    CString path;
    // The extraction fills in path with the place of the extracted list; its error codes go to the
    // caller unchanged.
    const int result = theBackupManager.Zip_Extract(path, strName, CString());
    if (result != 0)
        return result;
    try {
        if (!LoadDataInitilizationFile(path))
            return kListUnopened;
    } catch (CException* e) {
        e->Delete();
        // Reading may fail halfway, after some records have been added; a partial list must not be
        // offered for a restore.
        m_arrItems.RemoveAll();
        theBackupManager.ShowError(kListDamaged);
        return kListDamaged;
    }
    return 0;
}

int CDataBase::FillTree(HWND hTree, HTREEITEM hParent, int nImage)
{
    TreeOnHandle tree(hTree);
    // Only a fill at the root clears the tree; with any other parent the records are added below
    // what is there.
    if (hParent == TVI_ROOT)
        tree->DeleteAllItems();
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); i++) {
        CObjectInfo* pObject = m_arrItems[i];
        // InsertPath would take an empty path as one component without text and add a blank item
        // for it.
        if (pObject->m_strTreePath.IsEmpty())
            continue;
        // Records with the same tree path share one item, and the last of them ends up as its
        // data. Items made only as parents keep data 0, so readers have to test for NULL.
        HTREEITEM hItem = InsertPath(tree.Get(), pObject->m_strTreePath, hParent, 0, nImage);
        if (hItem != NULL)
            tree->SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pObject));
    }
    return 0;
}

HTREEITEM CDataBase::InsertPath(CTreeCtrl* pTree, CString strPath, HTREEITEM hParent, int nIndex, int nImage)
{
    CString component;
    if (!PathComponent(strPath, nIndex, component))
        return NULL;
    // The root is not a real item, so its children are reached through the first root item and its
    // siblings.
    HTREEITEM hItem = hParent == TVI_ROOT || hParent == NULL ? pTree->GetRootItem() : pTree->GetChildItem(hParent);
    for (; hItem != NULL; hItem = pTree->GetNextSiblingItem(hItem)) {
        // Case is ignored, so "Mail|In" and "mail|Out" end up below one "Mail" item.
        if (pTree->GetItemText(hItem).CompareNoCase(component) == 0)
            break;
    }
    if (hItem == NULL) {
        hItem = pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE, component, nImage, nImage,
                                  INDEXTOSTATEIMAGEMASK(kStateUnchecked), TVIS_STATEIMAGEMASK, 0, hParent, TVI_LAST);
        if (hItem == NULL)
            return NULL;
    }
    // NULL from the deeper call means that the path has ended or that an insert failed; either way
    // this item is the deepest one there is. For "Mail|In" the call with index 2 gives NULL and
    // "In" is returned.
    HTREEITEM hDeeper = InsertPath(pTree, strPath, hItem, nIndex + 1, nImage);
    return hDeeper != NULL ? hDeeper : hItem;
}

CString CDataBase::GetItemPath(HWND hTree, HTREEITEM hItem)
{
    TreeOnHandle tree(hTree);
    CString path;
    for (; hItem != NULL; hItem = tree->GetParentItem(hItem)) {
        CString text = tree->GetItemText(hItem);
        // Each ancestor goes in front: "In" first, then "Mail|In". InsertPath splits the same form
        // again.
        path = path.IsEmpty() ? text : text + "|" + path;
    }
    return path;
}

ULONGLONG CDataBase::GetItemsSize()
{
    ULONGLONG total = 0;
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); i++)
        total += m_arrItems[i]->GetFileSize();
    return total;
}

ULONGLONG CDataBase::GetRestoreSize()
{
    ULONGLONG total = 0;
    for (INT_PTR i = 0; i < m_arrRestoreItems.GetSize(); i++)
        total += m_arrRestoreItems[i]->GetFileSize();
    return total;
}

CObjectInfo* CDataBase::FindItemByType(CObArray* pRecords, int nType)
{
    if (pRecords == NULL)
        return NULL;
    for (INT_PTR i = 0; i < pRecords->GetSize(); i++) {
        CObjectInfo* pObject = static_cast<CObjectInfo*>(pRecords->GetAt(i));
        if (pObject != NULL && (int)pObject->m_nItemType == nType)
            return pObject;
    }
    return NULL;
}

CWnd* CDataBase::WindowObjectOf(HWND hWnd)
{
    // The permanent lookup finds only objects that were attached to the window; FromHandle would
    // make a temporary one instead.
    return hWnd != NULL && ::IsWindow(hWnd) ? CWnd::FromHandlePermanent(hWnd) : NULL;
}

BOOL CDataBase::IsLiveWindowObject(const CWnd* pWnd, HWND hWnd)
{
    // Windows can give a dead window's handle to a new one, so the object behind the handle is
    // compared too. pWnd is not dereferenced, so the test works even after that object has been
    // deleted.
    return pWnd != NULL && ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == pWnd;
}

BOOL CDataBase::AddRestoreIntoFolder(const CObjectInfo& item, int nType, const CString& folder)
{
    // Only the last part of the stored source path is used: C:\Old\a.txt restored into D:\New goes
    // to D:\New\a.txt.
    const CString name = FileNamePart(item.m_strSourcePath);
    if (folder.IsEmpty() || !IsSafeRelativeName(name, FALSE)) {
        theBackupManager.AddLogText("Refused restore target of " + item.GetArchivePath(), 1);
        return FALSE;
    }
    // A copy is changed, so the loaded record keeps its own type and can be chosen again.
    CObjectInfo* pCopy = new CObjectInfo;
    pCopy->CopyFrom(item);
    pCopy->m_nItemType = nType;
    pCopy->SetRestorePath(folder + "\\" + name);
    m_arrRestoreItems.Add(pCopy);
    return TRUE;
}

int CDataBase::InsertListRow(HWND hList, CString strText, int nImage)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    // The current row count is the index just past the last row, which makes this an append.
    item.iItem = (int)::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0);
    item.pszText = const_cast<LPSTR>(strText.GetString());
    item.iImage = nImage == -1 ? kDefaultRowImage : nImage;
    item.state = INDEXTOSTATEIMAGEMASK(kStateRowChecked);
    item.stateMask = LVIS_STATEIMAGEMASK;
    // A check-box list keeps a record behind each of its rows.
    CCheckListCtrl* pList = dynamic_cast<CCheckListCtrl*>(CWnd::FromHandlePermanent(hList));
    if (pList != NULL) {
        item.mask |= LVIF_PARAM;
        return pList->InsertItem(&item);
    }
    return (int)::SendMessageA(hList, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

CString CDataBase::GetTypeFolder(int nType)
{
    // An unknown code gives the same empty text as a root type, so AddFileItem would store such a
    // file at the archive root.
    if (nType < 0 || nType >= kTypeCount)
        return CString();
    return kTypeFolders[nType];
}
