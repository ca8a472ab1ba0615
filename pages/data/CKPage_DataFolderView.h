// The backup wizard's "My Folders" page: a shell tree of the desktop with
// tri-state check boxes, the selected folder's sub-folders and files in a
// check-box list beside it, and a splitter between the two. The ticks live
// in the tree; the My Folders handler loads the job's saved selection into
// it and recounts the selected size after every change. The list's context
// menu adds extensions to the job's filter rules.
#pragma once
#include "CKPageFrame.h"

#include <memory>

#include "CImageButton.h"
#include "CSplitterBar.h"

class CFileFiltersObj;
class CFolderTreeCtrl;
class CShellListCtrl;
class CMenu;

class CKPage_DataFolderView : public CKPageFrame
{
public:
    enum
    {
        kPageId = 2031,
        kMyProfilePageId = 2022,
        kMinTreeWidth = 100,  // the splitter's least distance from the left
        kMinListWidth = 200,  // what the list keeps when the page narrows
        kMaxRuleItems = 401,  // entries of each extension command range
    };

    CKPage_DataFolderView();
    ~CKPage_DataFolderView() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    CFolderTreeCtrl* GetTree() const { return m_pTree.get(); }
    CShellListCtrl* GetList() const { return m_pList.get(); }
    CSplitterBar& GetSplitter() { return m_splitter; }

    // The list's context menu for a row, as it is about to be shown.
    void PrepareListMenu(CMenu& popup, int nRow);
    void ResizePanes(int nDelta);

    // The extension of a displayed file name, from its last dot ("" when it
    // has none: the shell hides the known ones).
    static CString ExtensionOf(const CString& displayName);
    // Adds "*<extension>" to a rule's mask; FALSE when it changed nothing.
    static BOOL AddExtensionToMask(CString& mask, const CString& extension, BOOL bInclude);
    // Where the saved splitter position may stand: not left of the template's
    // place, and leaving the list its room.
    static int ClampSplitterPosition(int x, int nTemplateX, int nClientRight);

protected:
    BOOL OnInitDialog() override;
    BOOL LoadImages();
    BOOL CreateShellTreeCtrl();
    BOOL CreateShellListCtrl();
    void DestroyPanes();
    void PlaceSplitterFromSettings();
    void LoadSelection();
    // The rule of the job's filter map at position i of its iteration order.
    CFileFiltersObj* RuleAt(int nIndex, CString* pFolder = NULL) const;
    void AddExtension(int nRule, BOOL bInclude);
    // The selected row's path: the file, or the folder (a file's own folder
    // with bFolderOfFile). "" without a row.
    CString SelectedRowPath(BOOL bFolderOfFile, BOOL* pIsFile = NULL) const;
    void CheckRowsOfKind(int nKind, int nOp);
    void StartSizeCount();

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMyProfile();
    afx_msg void OnMyPrograms();
    afx_msg void OnFilters();
    afx_msg void OnSelectAll();
    afx_msg void OnClearAll();
    afx_msg void OnTreeCheckChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChangedTreeShell(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListCheckChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSplitterMoved(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnListDblClk(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListContextMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnRunFile();
    afx_msg void OnOpenFolder();
    afx_msg void OnExploreFolder();
    afx_msg void OnProperties();
    afx_msg void OnSelectFilesOnly();
    afx_msg void OnSelectFoldersOnly();
    afx_msg void OnInverseSelection();
    afx_msg void OnIncludeExtension(UINT nID);
    afx_msg void OnExcludeExtension(UINT nID);
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnFilters;
    CImageButton m_btnClearAll;
    CImageButton m_btnSelectAll;
    CSplitterBar m_splitter;
    CImageButton m_btnMyProfile;
    CImageButton m_btnMyPrograms;
    HBITMAP m_hBand;
    // Made on the first activation, NULL until then.
    std::unique_ptr<CFolderTreeCtrl> m_pTree;
    std::unique_ptr<CShellListCtrl> m_pList;
    int m_nSplitterTemplateX;
};
