// The catalogue browser: every saved job with the catalogue copies its runs
// left in the job folder, and per run the stored files. From here a whole run
// is restored through the restore wizard (result 2000; 5012 for a tape job),
// chosen files are put into a folder, one file is run or viewed, and
// catalogue copies are deleted.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include <functional>
#include <memory>

#include "CCatalogItemData.h"
#include "CItemsTreeWnd.h"
#include "CQuickRestoreMgr.h"
#include "CResizableDialog.h"
#include "CSplitterBar.h"

class CCatalogNode;
class CCheckListCtrl;
class CDBManager;

class CDlg_Cataloging : public CResizableDialog
{
public:
    enum { kResultRestore = 2000, kResultTape = 5012 };

    explicit CDlg_Cataloging(CWnd* pParent = NULL);
    ~CDlg_Cataloging() override;

    BOOL CreateTree();
    BOOL CreateListCtrl();
    void FillTree();
    BOOL AddBackupRuns(HTREEITEM hJob, const CString& jobName);
    void AddRunCategories(HTREEITEM hRun, CDBManager* pCatalogue);
    void SetListColumns(int kind);
    void ShowRunProperties(CDBManager* pCatalogue);
    void AddFileRow(CCatalogNode* pNode);
    void UpdateStatus();
    static CString GetDataTypeText(int itemType);
    static int CALLBACK CompareRows(LPARAM lRow1, LPARAM lRow2, LPARAM lColumn);

    void DeleteJobFromCatalog(HTREEITEM hJob);
    void DeleteBackupRun(HTREEITEM hRun);
    void RestoreBackupRun(HTREEITEM hRun);
    // 0, or an engine code (15 volume not found, 18 catalogue not loaded,
    // 12 password wrong or not given).
    int OpenArchiveForEntry(const CString& archivePath, CCatalogNode* pNode, CDBManager* pCatalogue);
    void RestoreCheckedFiles(HTREEITEM hRun);
    void RestoreSelectedFile();
    // Extracts the selected file into a new folder of its own and opens it
    // (or shows it in the text editor).
    void OpenSelectedFile(BOOL bNotepad);

    CCatalogItemData* GetItemData(HTREEITEM hItem) const;
    // The run item of a tree item (itself, or the parent of a file list).
    HTREEITEM GetRunItem(HTREEITEM hItem) const;
    CCatalogNode* GetSelectedNode() const;

    CItemsTreeWnd m_tree;
    std::unique_ptr<CCheckListCtrl> m_pList;
    CSplitterBar m_splitter;
    CPtrArray m_arrItemData;  // CCatalogItemData*, owned
    CQuickRestoreMgr m_QuickRestore;
    // The archive of the run opened for the restore wizard.
    CString m_strResultPath;
    CString m_strFileCount;
    CString m_strTotalSize;
    ULONGLONG m_ullShownSize;
    BOOL m_bLoadedRunCatalogue;

    // TRUE when the main window shows its home page (no unsaved job to lose).
    std::function<BOOL()> m_fnIsHomePageShown;
    // Shows a context menu and returns the command chosen (0 for none).
    static std::function<UINT(CMenu* pMenu, CPoint pt, CWnd* pOwner)> s_fnTrackMenu;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnTreeRightClick(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListRightClick(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListDoubleClick(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnQuickRestoreDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CCatalogItemData* NewItemData(BYTE kind, CDBManager* pCatalogue, int owns);
    HTREEITEM InsertItem(HTREEITEM hParent, const CString& text, int image, CCatalogItemData* pData);
    void FreeItemData(CCatalogItemData* pData);
    // Removes a tree item and selects its next sibling, else its previous one.
    void RemoveItem(HTREEITEM hItem);
    int SelectedKind() const;
    BOOL IsTapeRun(HTREEITEM hRun) const;
    void ShowOpenResult(int code);
    void StartQuickRestore(const CString& folder);
    void ShowHelpTopic();
    void UpdateSplitterRange();
};
