/*
 * Exports registry keys to .reg files for a backup and offers the stored files for restore.
 * BuildSelectedItems lets a CDataRegFile write each file, records it through AddFileItem and saves
 * the records in the data file. FillRestoreList extracts and loads that data file and makes a row
 * for each record, with a pointer to the record as the row's value. R_StartRestore later reads the
 * checks and pointers back from the window, so the records in m_arrItems must outlive the rows.
 * m_hList is whichever list was filled last, for backup or restore.
 */
#include "CDataRegistry.h"

#include <commctrl.h>

#include <vector>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataRegFile.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const int kTypeRegistry = 43;
const char kDataFileName[] = "regsitry.kdat";
const int kChecked = 2;          // check state of a ticked row
const int kStateImageBox = 2;    // state image of a row with an empty box
const int kLoadFailed = 18;      // engine error: a stored list cannot be read

// Finds the C++ object already attached to the window. A plain list view gives NULL, and the row
// helpers then fall back to raw list-view messages.
CCheckListCtrl* CheckList(HWND hList)
{
    return dynamic_cast<CCheckListCtrl*>(CWnd::FromHandlePermanent(hList));
}

int RowCount(HWND hList)
{
    return (int)::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0);
}

// Appends a row; in a check-box list the value goes behind the row's texts.
int AddRow(HWND hList, const CString& text, UINT state, DWORD_PTR value)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = RowCount(hList);
    item.pszText = const_cast<LPSTR>(text.GetString());
    item.iImage = CDataRegistry::kImageRegistry;
    if (state != 0) {
        item.mask |= LVIF_STATE;
        item.state = state;
        item.stateMask = LVIS_STATEIMAGEMASK;
    }
    if (CCheckListCtrl* pList = CheckList(hList)) {
        int row = pList->InsertItem(&item);
        if (row >= 0)
            pList->SetItemValue(row, value);
        return row;
    }
    item.lParam = (LPARAM)value;
    return (int)::SendMessageA(hList, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Reads the value from the same place where AddRow put it. If the message fails, lParam is still 0
// from the initialisation, which R_StartRestore sees as NULL and skips.
DWORD_PTR RowValue(HWND hList, int row)
{
    if (CCheckListCtrl* pList = CheckList(hList))
        return pList->GetItemValue(row);
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ::SendMessageA(hList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return (DWORD_PTR)item.lParam;
}

// The check state of the six-state lists: the state image less one.
int RowCheck(HWND hList, int row)
{
    UINT state = (UINT)::SendMessageA(hList, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK);
    // The state image index sits in bits 12 to 15: image 3 arrives as 0x3000, and 3 - 1 gives 2,
    // which is kChecked. A row without a state image gives -1.
    return (int)(state >> 12) - 1;
}

void CheckAllRows(HWND hList)
{
    if (CCheckListCtrl* pList = CheckList(hList)) {
        pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
        return;
    }
    LVITEMA item = {};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // A check state is one below its image, so kChecked + 1 selects image 3; the row index -1 in
    // the message applies it to all rows at once.
    item.state = INDEXTOSTATEIMAGEMASK(kChecked + 1);
    ::SendMessageA(hList, LVM_SETITEMSTATE, (WPARAM)-1, reinterpret_cast<LPARAM>(&item));
}

// A restored file keeps to the folder it is restored into.
bool IsBareFileName(const CString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." && name.FindOneOf("/:") < 0;
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

CDataRegistry::CDataRegistry() : m_nPageIndex(-1), m_hList(NULL)
{
    m_csDataFileName = kDataFileName;
}

CDataRegistry::~CDataRegistry()
{
}

int CDataRegistry::Initialize()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataRegistry::Initialize");
    m_nPageIndex = -1;
    // The qualified call is needed: this class's own ClearAll only resets the page index.
    CDataBase::ClearAll();
    return 0;
}

void CDataRegistry::ClearAll()
{
    m_nPageIndex = -1;
}

int CDataRegistry::FillBackupData(HWND hList)
{
    // RefreshList works on m_hList, so the handle is stored first; it only appends, so the old
    // rows are deleted before the call.
    m_hList = hList;
    ::SendMessageA(hList, LVM_DELETEALLITEMS, 0, 0);
    RefreshList();
    return 0;
}

BOOL CDataRegistry::RefreshList()
{
    if (m_hList == NULL)
        return TRUE;
    const CStringList& keys = theBackupManager.m_ProjectDataManager.m_listRegistryKeys;
    if (keys.IsEmpty())
        return FALSE;
    for (POSITION pos = keys.GetHeadPosition(); pos != NULL;)
        AddRow(m_hList, keys.GetNext(pos), 0, 0);
    return TRUE;
}

int CDataRegistry::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataRegistry::BuildSelectedItems");
    CDataBase::ClearAll();
    if (!theBackupManager.IsTreeItemChecked(kTypeRegistry, CString()))
        return 6;
    theBackupManager.SendStatusText(LoadText(IDS_REGISTRY_EXPORTING), kTypeRegistry);
    ResetItemList();

    // Each export: the key (empty for the whole registry), its tree path and
    // its file name.
    struct Export
    {
        CString key;
        CString treePath;
        CString fileName;
    };
    std::vector<Export> exports;
    const CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    if (job.m_bWholeRegistry) {
        exports.push_back({CString(), LoadText(IDS_REGISTRY_ENTIRE), "allreg.reg"});
    } else {
        // The counter follows the list order and keeps the names distinct: the third key goes to
        // regfile3.reg.
        int n = 1;
        for (POSITION pos = job.m_listRegistryKeys.GetHeadPosition(); pos != NULL; n++) {
            CString key = job.m_listRegistryKeys.GetNext(pos);
            CString name;
            name.Format("regfile%d.reg", n);
            exports.push_back({key, key, name});
        }
    }
    for (const Export& e : exports) {
        // A stop between two exports returns before the data file is saved.
        if (theBackupManager.m_evVerifyStop.IsSet())
            return 9;
        CDataRegFile reg(e.fileName, e.key, CString());
        CString path = reg.ExportKey(TRUE, FALSE);
        int result = AddFileItem(path, kTypeRegistry, NULL, CString(), NULL, FALSE, e.treePath, NULL, NULL);
        // 9 means stopped and ends the run; another error costs only this key, is logged, and the
        // loop goes on.
        if (result == 9)
            return 9;
        if (result != 0)
            theBackupManager.AddLogText("Failed to export registry key " + e.treePath, 1);
    }
    // Without a single item no data file is written. A failed save is only logged, and the method
    // still returns 0.
    if (GetItemCount() > 0) {
        if (SaveDataInitilizationFile(kDataFileName))
            theBackupManager.AddBackupTreeItem(kDataFileName, kTypeRegistry, CString());
        else
            theBackupManager.AddLogText(CString("Failed to save ") + kDataFileName, 1);
    }
    return 0;
}

int CDataRegistry::FillRestoreList(HWND hList)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataRegistry::FillRestoreList");
    CString path;
    int result = theBackupManager.Zip_Extract(path, kDataFileName, CString());
    if (result != 0)
        return result;
    // The old rows go before the load, because their values may point at records of the previous
    // one.
    m_hList = hList;
    ::SendMessageA(hList, LVM_DELETEALLITEMS, 0, 0);
    try {
        if (!LoadDataInitilizationFile(path))
            return 0;
    } catch (CException* e) {
        // The page that asked cannot take an exception through its window
        // procedure: the damaged list is reported and shown empty.
        e->Delete();
        m_arrItems.RemoveAll();
        theBackupManager.AddLogText(CString("Failed to read ") + kDataFileName, 1);
        return kLoadFailed;
    }
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); i++) {
        CObjectInfo* pObject = m_arrItems[i];
        // Rows start with image 2, the empty box, which RowCheck reads as 1; CheckAllRows then
        // moves them to 2.
        AddRow(hList, pObject->m_strTreePath, INDEXTOSTATEIMAGEMASK(kStateImageBox),
               reinterpret_cast<DWORD_PTR>(pObject));
    }
    CheckAllRows(hList);
    return 0;
}

int CDataRegistry::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataRegistry::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    const int rows = m_hList != NULL ? RowCount(m_hList) : 0;
    if (rows == 0)
        return 0;
    const CString work = theBackupManager.m_ProjectDataManager.GetWorkFolder();
    const CString folder = work.IsEmpty() ? CString() : theGlobals.CreateTempFolder(work);
    if (folder.IsEmpty()) {
        // Without it the files would land at the root of the current drive.
        theBackupManager.AddLogText("Failed to create a work folder for the registry files", 1);
        return 0;
    }
    for (int row = 0; row < rows; row++) {
        if (RowCheck(m_hList, row) != kChecked)
            continue;
        const CObjectInfo* pObject = reinterpret_cast<const CObjectInfo*>(RowValue(m_hList, row));
        if (pObject == NULL)
            continue;
        // The folder in the stored path belongs to the backup run; only the name is kept and
        // joined to the new work folder below.
        CString name = FileNamePart(pObject->m_strSourcePath);
        if (!IsBareFileName(name)) {
            theBackupManager.AddLogText("Refused to restore " + pObject->m_strSourcePath, 1);
            continue;
        }
        // The copy takes the restore path, so the record behind the row stays unchanged and a
        // second call starts from the same data.
        CObjectInfo* pCopy = new CObjectInfo;
        pCopy->CopyFrom(*pObject);
        // What is done with the file afterwards follows this list, not a type
        // that the stored record claims.
        pCopy->m_nItemType = kTypeRegistry;
        pCopy->SetRestorePath(folder + "\\" + name);
        m_arrRestoreItems.Add(pCopy);
    }
    return 0;
}
