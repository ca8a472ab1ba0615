// The My Folders handler: the files and folders ticked in the shell tree of
// the My Folders page, or named by a run script, become records that keep
// each file's full path (item type 42). The job's file-filter rules and the
// automatic exclusions decide which files are taken. While the page is shown
// a worker thread counts the selection; on the restore side the handler
// builds the restore tree of an archive and the restore list of its ticks.
//
// Results follow the handlers' rule: 0 done, 9 stopped by the user, any other
// code lets the engine go on with the next handler.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcmn.h>
#include <afxtempl.h>

#include <functional>

#include "CDataBase.h"
#include "CDataShellItem.h"
#include "CEventEx.h"

class CFileFiltersObj;
class CItemsTreeWnd;
class CObjectInfo;
class CShellFolderItem;
class CWinThread;

class CDataShellFolders : public CDataBase
{
public:
    enum
    {
        kItemType = 42,          // My Folders files and folders
        kSizeSlot = 7,           // the engine's size slot of My Folders
        kSummaryItem = 4,        // the job summary's My Folders line
        kReportIntervalMs = 1000,
        kNoHiddenTree = 32,      // engine error: the hidden tree failed to appear
    };

    CDataShellFolders();
    ~CDataShellFolders() override;

    int Initialize();
    void ClearAll();

    // The page's shell tree, or on the restore side the restore tree; any
    // window of a check-box tree object (NULL forgets it).
    void SetShellTree(HWND hTree);
    CItemsTreeWnd* GetShellTree() const { return m_pShellTree; }

    // The job's "ShellV2.xsel".
    void SaveCheckState();
    BOOL LoadCheckState();

    // Run-script items; the path's macros are expanded. Both return 1.
    int S_AddFolder(CString path, BOOL bRecurse);
    int S_AddFile(CString path);

    int BuildSelectedItems();
    int BuildSelectedItems_Array();
    // One file or folder: 0 added or filtered out, 6 missing, 9 stop.
    int AddShellItem(CString path, const WIN32_FIND_DATAA* pFound = NULL);
    // The files of a folder (and with bRecurse its sub-folders): 0 or 9.
    int AddFolderFiles(const char* folder, BOOL bRecurse);
    // TRUE when the file is to be backed up.
    BOOL IsFiltered(CString path);

    // 0 started (or no tree), 5 the thread failed to start.
    int StartSizeThread();
    // Stops a running count and waits for it, keeping this thread's messages
    // flowing (the worker talks to the tree and the summary panel).
    void StopSizeThread();
    BOOL IsSizeThreadRunning() const { return m_evSizeRunning.IsSet(); }
    ULONGLONG GetCountedSize() const { return m_ullCountedSize; }
    DWORD GetCountedFiles() const { return m_dwCountedFiles; }

    // The restore tree of the archive's "Myfolders.kdat".
    BOOL FillRestoreData();
    virtual int FillTreeEx(HWND hTree, HTREEITEM hParent);
    virtual HTREEITEM InsertPathEx(HWND hTree, CObjectInfo* pObject, CString path, HTREEITEM hParent, int index);
    // The restore list of the ticked items: 0 done, 9 cancelled.
    int R_StartRestore();

    // The restore tree's path: backslash-separated, without leading and
    // trailing backslashes.
    static CString GetShellTreePath(const CString& path);

    // Asked at the start of a backup: TRUE when a run script names the data
    // itself (the run-script engine sets it); unset means FALSE.
    std::function<BOOL()> m_fnIsScriptDefinedJob;

    CItemsTreeWnd* m_pShellTree;
    CEventEx m_evSizeStop;
    CEventEx m_evSizeRunning;
    volatile ULONGLONG m_ullCountedSize;
    volatile DWORD m_dwCountedFiles;
    DWORD m_dwLastReport;
    DWORD m_dwReportInterval;  // ms between two progress reports
    CWinThread* m_pSizeThread;
    CTypedPtrArray<CObArray, CDataShellItem*> m_arrScriptItems;  // owned
    CString m_csFilterKey;
    CString m_csFilterFolder;
    DWORD m_dwFilterAutoExclude;
    CString m_csFilterAutoMask;
    CMapStringToPtr m_mapPath;  // folder path -> HTREEITEM, while a restore tree is built

private:
    CDataShellFolders(const CDataShellFolders&) = delete;
    CDataShellFolders& operator=(const CDataShellFolders&) = delete;

    // 2, 3 or 4 for tree items; 2 or 4 for file entries.
    static BOOL IsTicked(UINT state) { return state >= 2 && state <= 4; }
    static BOOL IsFileTicked(int state) { return state == 2 || state == 4; }
    void ClearFilterCache();
    void DeleteScriptItems();
    // Folder path of a shell-tree item's record; empty without one.
    static CString GetRecordPath(const CShellFolderItem* pRecord);
    static BOOL HasFileList(const CShellFolderItem* pRecord);
    int WalkSelectedItems();
    // Makes the engine's hidden shell tree the shell tree, with the job's
    // saved selection applied: 0, or the backup step's result.
    int UseHiddenTree();
    void DestroyHiddenTree();

    static UINT SizeThreadProc(LPVOID pParam);
    // FALSE when stopped.
    BOOL CountSelection();
    BOOL CountFolder(const CString& folder);
    void CountFile(const CString& path, ULONGLONG size);
    void ReportSize();

    int AddRestoreCopy(CObjectInfo* pObject, int mode, const CString& newFolder);

    // The hidden tree made for an unattended run, destroyed at its end.
    BOOL m_bHiddenTree;
};
