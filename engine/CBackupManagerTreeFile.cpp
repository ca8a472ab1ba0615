// "treeobj.kdat": the categories an archive holds, written at backup time and
// read back into the restore tree.
#include "CBackupManager.h"

#include <afxcmn.h>

#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "resource.h"

namespace {

// Saves the list of backed-up categories into the archive and rebuilds the restore tree from it.
// Backup_SaveTreeFile serializes m_arrBackupTreeItems to a work file and registers that with the
// archive's main files. On restore, R_FillDataView extracts the file, has R_LoadTreeFile refill
// the same list, and turns each entry into a tree item through R_InsertTreeItem. Mail profiles and
// identities go under group items and carry objects made by R_GetMailTreeObject; the other known
// categories sit directly under the root and point at their list entries.
const char kTreeFileName[] = "treeobj.kdat";
const UINT kArchiveBufferSize = 4096;
const int kCannotSaveTree = 35;
const int kCannotLoadTree = 36;

// Images of the restore tree's image list.
const int kImageRoot = 29;
const int kImageOutlook = 3;
const int kImageOutlookExpress = 7;
const int kImageIdentity = 5;
const int kImageMyFolders = 19;
const int kImageMyPrograms = 11;

// The type numbers match those in the steps table of BuildSelectedItems: 2 and 16 are the groups,
// 3 and 17 the single profiles and identities below them.
const int kTypeOutlookGroup = 2;
const int kTypeOutlookProfile = 3;
const int kTypeOutlookExpressGroup = 16;
const int kTypeIdentity = 17;
const int kTypeMyFolders = 42;
const int kTypeMyPrograms = 69;

// Categories shown as one item under the root, with their image.
struct CategoryImage
{
    int type;
    int image;
};
// A category missing here gets no item in the restore tree, even when the archive holds it.
const CategoryImage kRootCategories[] = {
    {14, 10},  // favourites
    {15, 28},  // address book
    {25, 14},  // fonts
    {27, 32},  // desktop
    {28, 22},  // Eudora
    {43, 23},  // registry keys
    {44, 25},  // Internet Explorer settings
    {47, 26},  // Windows settings
    {64, 29},  // MSN
    {84, 41},  // My Documents
    {85, 45},  // media playlists
};

// Returns -1 for a type that is not in the table, which R_FillDataView takes as "leave it out";
// 14, for example, gives image 10.
int RootCategoryImage(int type)
{
    for (const CategoryImage& c : kRootCategories) {
        if (c.type == type)
            return c.image;
    }
    return -1;
}

CString ExceptionText(CException* e)
{
    char text[512] = "";
    if (!e->GetErrorMessage(text, sizeof(text)))
        return CString();
    return text;
}

}  // namespace

// Returns 0 or an error code; once the file is written, the result is that of AddMainFile.
int CBackupManager::Backup_SaveTreeFile()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Backup_SaveTreeFile");
    const CString path = m_ProjectDataManager.GetWorkFilePath(kTreeFileName);
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        scope.Log(CLogger::LOG_ERROR, "Faild to save tree selection file");
        return kCannotSaveTree;
    }
    try {
        CArchive ar(&file, CArchive::store, kArchiveBufferSize);
        m_arrBackupTreeItems.Serialize(ar);
        // Closing the archive flushes its buffer into the file, so it must come before the file is
        // closed. Both stay inside the try because a full disk may show up only here.
        ar.Close();
        file.Close();
    } catch (CException* e) {
        scope.Log(CLogger::LOG_ERROR, "Faild to save tree selection file");
        ShowMessage(ExceptionText(e));
        e->Delete();
        return kCannotSaveTree;
    }
    return m_DataMainFiles.AddMainFile(path, kTreeFileName);
}

// If the file cannot be opened, the list keeps its earlier content; after any later failure it is
// empty, so no half-read entries remain.
BOOL CBackupManager::R_LoadTreeFile(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    m_arrBackupTreeItems.RemoveAll();
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        m_arrBackupTreeItems.Serialize(ar);
        ar.Close();
        file.Close();
    } catch (CException* e) {
        ShowMessage(ExceptionText(e));
        e->Delete();
        m_arrBackupTreeItems.RemoveAll();
        return FALSE;
    }
    // Another class in the list means a file that is not ours.
    for (INT_PTR i = 0; i < m_arrBackupTreeItems.GetSize(); ++i) {
        CObject* pObject = m_arrBackupTreeItems[i];
        // R_FillDataView casts the entries with static_cast, which checks nothing, so a NULL or an
        // object of another class has to be refused here.
        if (pObject == NULL || !pObject->IsKindOf(RUNTIME_CLASS(CBackupTreeItem))) {
            m_arrBackupTreeItems.RemoveAll();
            return FALSE;
        }
    }
    return TRUE;
}

// Adds one item behind its siblings, so the tree keeps the order of the calls. The item's lParam
// points to a new CTreeItemData that carries data and type. Returns NULL when the control refuses
// the item.
HTREEITEM CBackupManager::R_InsertTreeItem(HWND hTree, HTREEITEM hParent, const CString& text, int image,
                                           UINT state, DWORD_PTR data, int type)
{
    CTreeItemData* pData = new CTreeItemData;
    pData->data = data;
    pData->type = type;
    TVINSERTSTRUCTA insert = {};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPSTR>(text.GetString());
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    // The macro shifts the image index into bits 12 to 15 of the state: index 1 becomes 0x1000.
    insert.item.state = INDEXTOSTATEIMAGEMASK(state);
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    insert.item.lParam = reinterpret_cast<LPARAM>(pData);
    HTREEITEM hItem = reinterpret_cast<HTREEITEM>(
        ::SendMessageA(hTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // Without an item nothing refers to the record, so it is freed here. Otherwise
    // m_arrTreeItemData keeps it, and it must live as long as the item does.
    if (hItem == NULL) {
        delete pData;
        return NULL;
    }
    m_arrTreeItemData.Add(pData);
    return hItem;
}

// Returns the object as a number for the tree record; 0 means there is none, and R_FillDataView
// then skips the entry.
DWORD_PTR CBackupManager::R_GetMailTreeObject(CBackupTreeItem* pItem)
{
    // The Outlook handler's AddProfile (3) and the Outlook Express handler's
    // AddIdentity (17) make these objects.
    if (pItem->m_nType == kTypeOutlookProfile)
        return R_AddOutlookProfile(pItem);
    if (pItem->m_nType == static_cast<DWORD>(kTypeIdentity))
        return R_AddArchivedIdentity(pItem);
    return 0;
}

// The list is extracted and loaded before the tree is touched, so a failure up to that point
// leaves the tree and m_pDataView as they were.
int CBackupManager::R_FillDataView(HWND hTree)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_FillDataView");
    CString extracted;
    const int code = Zip_Extract(extracted, kTreeFileName, CString(), TRUE);
    if (code != 0)
        return code;
    if (!R_LoadTreeFile(extracted)) {
        scope.Log(CLogger::LOG_ERROR, "Faild to load tree selection file");
        return kCannotLoadTree;
    }

    // Gives NULL when this thread has no permanent window object for the handle, or one of another
    // class.
    m_pDataView = dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree));
    R_ForgetArchivedProfiles();
    const UINT fixed = CItemsTreeWnd::CHECK_FIXED;
    const UINT unchecked = CItemsTreeWnd::CHECK_UNCHECKED;
    HTREEITEM hRoot = R_InsertTreeItem(hTree, TVI_ROOT, m_ArchiveState.m_csJobName, kImageRoot, fixed, 0, 0);
    if (hRoot == NULL)
        return 0;
    HTREEITEM hOutlook = NULL;
    HTREEITEM hOutlookExpress = NULL;
    for (INT_PTR i = 0; i < m_arrBackupTreeItems.GetSize(); ++i) {
        CBackupTreeItem* pItem = static_cast<CBackupTreeItem*>(m_arrBackupTreeItems[i]);
        const int type = static_cast<int>(pItem->m_nType);
        if (type == kTypeOutlookProfile || type == kTypeIdentity) {
            const DWORD_PTR object = R_GetMailTreeObject(pItem);
            if (object == 0)
                continue;
            const BOOL bProfile = type == kTypeOutlookProfile;
            // A reference, so that a group made below is remembered for later entries. With
            // entries of type 3, 3 and 14, the first makes the Outlook group, the second joins it,
            // and the third goes under the root. Without a usable profile no group appears.
            HTREEITEM& hGroup = bProfile ? hOutlook : hOutlookExpress;
            if (hGroup == NULL)
                hGroup = bProfile ? R_InsertTreeItem(hTree, hRoot, LoadText(IDS_TREE_OUTLOOK), kImageOutlook, fixed,
                                                     0, kTypeOutlookGroup)
                                  : R_InsertTreeItem(hTree, hRoot, LoadText(IDS_TREE_OUTLOOK_EXPRESS),
                                                     kImageOutlookExpress, fixed, 0, kTypeOutlookExpressGroup);
            if (hGroup != NULL)
                R_InsertTreeItem(hTree, hGroup, pItem->m_strDisplayName, bProfile ? kImageOutlook : kImageIdentity,
                                 unchecked, object, type);
            continue;
        }
        const int image = RootCategoryImage(type);
        // The item points at the list entry itself, so the entries of m_arrBackupTreeItems have to
        // outlive the tree's use of them.
        if (image >= 0)
            R_InsertTreeItem(hTree, hRoot, pItem->m_strDisplayName, image, unchecked,
                             reinterpret_cast<DWORD_PTR>(pItem), type);
    }
    // These two groups are added whatever the list holds, and get no children here.
    R_InsertTreeItem(hTree, hRoot, LoadText(IDS_TREE_MY_FOLDERS), kImageMyFolders, fixed, 0, kTypeMyFolders);
    R_InsertTreeItem(hTree, hRoot, LoadText(IDS_TREE_MY_PROGRAMS), kImageMyPrograms, fixed, 0, kTypeMyPrograms);

    // Expanding comes last because the control does not expand an item that has no children yet;
    // groups that were never made are skipped.
    for (HTREEITEM hItem : {hRoot, hOutlook, hOutlookExpress}) {
        if (hItem != NULL)
            ::SendMessageA(hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(hItem));
    }
    return 0;
}
