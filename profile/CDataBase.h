// The base of every data handler and of the engine: the handler's list of
// stored-object records for a backup and a second list for a restore, the
// run totals of the files it adds, its ".kdat" control file, and the restore
// tree built from the records' tree paths.
//
// Results of the handler steps: 0 done, 9 the run was stopped (the engine
// stops), any other value lets the engine go on with the next handler.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

#include "CObjectInfoArray.h"

class CFileInfo;
class CObjectInfo;
class CTreeCtrl;
class CWnd;

class CDataBase
{
public:
    // Item types with a meaning of their own to the base.
    enum
    {
        kTypeCount = 87,      // codes 0 to 86
        kTypeMainFile = 76,   // the archive's control files: never counted
        kListUnopened = -1,   // LoadStoredItemList: the extracted list would not open
        kListDamaged = 18,    // LoadStoredItemList: the engine's error for a damaged list
    };
    // The name that asks AddFileItem for the whole path as a relative name.
    static const char kShellName[];

    CDataBase();
    virtual ~CDataBase();

    // The restore tree of the item list; always 0.
    virtual int FillTree(HWND hTree, HTREEITEM hParent, int nImage);
    // Inserts component nIndex and the rest of a "|"-separated path below
    // hParent, reusing children of the same text; the deepest item, or NULL
    // when no component is left.
    virtual HTREEITEM InsertPath(CTreeCtrl* pTree, CString strPath, HTREEITEM hParent, int nIndex, int nImage);

    int Initialize();  // 0
    // Frees the tree-item records and empties both lists.
    void ClearAll();
    // Length 0 with a growth step of 128; deletes nothing.
    void ResetItemList();

    // 0 added (or stat'ed but not counted), 6 empty or missing path, 7 stat
    // failed.
    int AddFile(CString strPath, CFileInfo* pInfo, BOOL bSendStatus, int nType,
                const WIN32_FIND_DATAA* pFound = NULL);
    // 0 added, 6 empty or missing path (go on), 9 unreadable (stop the run).
    // pFound is the file's entry of a listing just made, which spares a
    // look at the file.
    int AddFileItem(CString strPath, int nType, HTREEITEM hTreeItem, CString strSubFolder, HWND hTree,
                    BOOL bSendStatus, CString strTreePath, const char* pszName, const char* pszExtra,
                    const WIN32_FIND_DATAA* pFound = NULL);

    // Writes the item list as a control file stored at the archive root
    // under strName.
    BOOL SaveDataInitilizationFile(CString strName);
    // A collection's end: a list with items is written under strName and
    // named in the archive's item tree as a list of nType. 0 done (or nothing
    // collected), 1 the list could not be written.
    int StoreItemList(const char* strName, int nType);
    // Replaces the item list with a ".kdat" file's records. A damaged file
    // throws the archive exception to the caller.
    BOOL LoadDataInitilizationFile(CString strPath);
    // The restore side's start: the archive's item list strName extracted and
    // loaded. 0 loaded, the extraction's error, kListUnopened, or
    // kListDamaged (reported, the list left empty): a damaged list never
    // throws into the page that asked.
    int LoadStoredItemList(const CString& strName);

    // The item's text and its ancestors', root first, joined with "|".
    static CString GetItemPath(HWND hTree, HTREEITEM hItem);

    ULONGLONG GetItemsSize();
    ULONGLONG GetRestoreSize();
    int GetItemCount() const { return (int)m_arrItems.GetSize(); }
    int GetRestoreCount() const { return (int)m_arrRestoreItems.GetSize(); }

    static CObjectInfo* FindItemByType(CObArray* pRecords, int nType);
    // Appends a row with a check box (state image 2); image -1 means 43.
    static int InsertListRow(HWND hList, CString strText, int nImage);
    // The archive sub-folder of an item type; empty for the archive root.
    static CString GetTypeFolder(int nType);
    // A full path as a relative name: a network path loses its leading
    // backslashes, a drive path its colons (C:\a.txt -> C\a.txt).
    static CString ShellRelativeName(const CString& strPath);

    CString m_csDataFileName;          // the handler's ".kdat" name
    CPtrArray m_arrTreeItemData;       // CTreeItemData*, owned
    CObjectInfoArray m_arrItems;       // the backup's records, or the archive's
    CObjectInfoArray m_arrRestoreItems;  // the records chosen for a restore

protected:
    // The page's list or tree a handler fills is kept with its window handle.
    // The object of ours whose window hWnd is; NULL when it is none (or dead).
    static CWnd* WindowObjectOf(HWND hWnd);
    // TRUE while hWnd is still pWnd's window (FALSE for a NULL pWnd).
    static BOOL IsLiveWindowObject(const CWnd* pWnd, HWND hWnd);
    // Adds a copy of item, as type nType, to the restore records with
    // folder\<its file name> as target. A name that could leave the folder, or
    // no folder, is refused with a line in the run log (FALSE).
    BOOL AddRestoreIntoFolder(const CObjectInfo& item, int nType, const CString& folder);
    // Stats a file into the run totals (AddFile) and makes its record: type,
    // source path, directory flag, size (0 for a folder), last-write time and
    // attributes. 0 with *ppObject set (the caller owns it), 6 empty or
    // missing path, 9 unreadable.
    int NewFileRecord(const CString& strPath, int nType, BOOL bSendStatus, CObjectInfo** ppObject,
                      const WIN32_FIND_DATAA* pFound = NULL);

private:
    CDataBase(const CDataBase&) = delete;
    CDataBase& operator=(const CDataBase&) = delete;
};
