// The restore wizard's "My Folders" page: the archived folder tree and the
// selected folder's sub-folders and files, both with check boxes and a
// splitter between them, and below them where restored files go (their
// original place, another folder, or one folder for all). The ticks are the
// restore selection the engine's files handler reads. The list's menu puts
// single files or the ticked ones into a folder at once, or extracts a file
// to a temporary folder to run it or show it in Notepad.
#pragma once
#include "CKPageFrame.h"

#include <memory>
#include <vector>

#include "CImageButton.h"
#include "CSplitterBar.h"

class CMenu;
class CObjectInfo;
class CRestoreShellListCtrl;
class CRestoreShellTreeCtrl;
class QuickRestoreSession;

class CKPage_DataFolderViewRes : public CKPageFrame
{
public:
    enum
    {
        kPageId = 2056,
        kNextPageId = 2069,
        kPreviousPageId = 2054,
        kMyProfilePageId = 2058,
        kMyProgramsPageId = 2225,
        kSplitterStart = 220,  // where the splitter stands after the first activation
        kMinTreeWidth = 100,
        kMinListWidth = 200,
        kPreferencesRestorePage = 4,
    };
    // Restore-to choices, in the order of the combo's items.
    enum { kOriginal = 0, kAlternate = 1, kSingleFolder = 2 };

    CKPage_DataFolderViewRes();
    ~CKPage_DataFolderViewRes() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    CRestoreShellTreeCtrl* GetTree() const { return m_pTree.get(); }
    CRestoreShellListCtrl* GetList() const { return m_pList.get(); }
    CSplitterBar& GetSplitter() { return m_splitter; }

    // The list's context menu as it is about to be shown, and one of its
    // commands carried out.
    void PrepareListMenu(CMenu& popup);
    void RunListCommand(UINT nCommand);
    void ShowAlternateControls();
    void MoveSplitter(int nDelta);

    // A drive path ("C:\...") or a UNC path ("\\server\share..."): a folder
    // that does not depend on the current drive or folder.
    static BOOL IsFullPath(const CString& path);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL LoadImages();
    BOOL CreateRestoreTree();
    BOOL CreateRestoreList();
    void DestroyPanes();
    // The archived file of a list row; NULL for a folder row or no row.
    CObjectInfo* RowFile(int nRow) const;
    // Puts the files into the folder through the quick restore; FALSE when
    // none was started.
    BOOL QuickRestore(const std::vector<CObjectInfo*>& files, const CString& folder);
    // Extracts the selected file into a new temporary folder and waits for
    // it; the extracted file's path, "" when there is none.
    CString ExtractSelectedFile();

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMyProfile();
    afx_msg void OnMyPrograms();
    afx_msg void OnRestoreToChanged();
    afx_msg void OnBrowse();
    afx_msg void OnRestoreOptions();
    afx_msg void OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeCheckChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListCheckChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSplitterMoved(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnListDblClk(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnListContextMenu(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnOptions;
    int m_nRestoreTo;
    CString m_strAlternate;
    CImageButton m_btnBrowse;
    CSplitterBar m_splitter;
    HBITMAP m_hBand;
    CImageButton m_btnMyProfile;
    CImageButton m_btnMyPrograms;
    // Made on the first activation, NULL until then.
    std::unique_ptr<CRestoreShellTreeCtrl> m_pTree;
    std::unique_ptr<CRestoreShellListCtrl> m_pList;
    // Made on the first quick restore; it outlives its worker.
    std::unique_ptr<QuickRestoreSession> m_pQuickRestore;
};
