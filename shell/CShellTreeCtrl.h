// Check-box tree of the Windows shell namespace (desktop, My Computer,
// drives, folders). Each folder item carries a CShellFolderItem record (its
// absolute item-id list and, when files are shown, its file entries) owned
// by the item; children are enumerated on first expansion. The tree also
// turns its check marks into selection records, saves and loads them, and
// applies a loaded selection again.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <functional>

#include "CLazyTreeCtrl.h"
#include "CShellCheckStates.h"
#include "CShellFolderItem.h"

class CShellSelectionItem;

class CShellTreeCtrl : public CLazyTreeCtrl
{
public:
    CShellTreeCtrl();
    ~CShellTreeCtrl() override;

    // Set-up, in this order after Create.
    void InitializeControl();
    // pidlRoot NULL: the desktop.
    void RefreshShellRoot(LPCITEMIDLIST pidlRoot, BOOL bShowFiles, BOOL bShowHidden);

    // Queries. Item-id lists returned without "new" belong to the tree.
    LPCITEMIDLIST GetItemPidl(HTREEITEM hItem) const;
    LPCITEMIDLIST GetCaretPidl() const;
    CString GetSelectedPath() const;  // "" without caret item or file-system path
    // A new list (shell allocator, the caller frees it); NULL when the path
    // does not exist.
    LPITEMIDLIST PathToPidl(CString path) const;
    // The deepest item matching the list's leading ids, NULL when not even
    // the first matches; with bExpand, empty folders on the way are filled.
    HTREEITEM FindItemByPidl(LPCITEMIDLIST pidl, BOOL bExpand, BOOL* pPopulated);
    BOOL SelectItemByPidl(LPCITEMIDLIST pidl, HTREEITEM* phFound);
    // Fills an empty item at once; TRUE when it did.
    BOOL EnsureItemPopulated(HTREEITEM hItem);
    CShellFolderItem* GetItemRecord(HTREEITEM hItem) const;
    CString GetItemPath(HTREEITEM hItem) const;

    // Check marks; nothing here notifies the parent.
    BOOL CheckItem(HTREEITEM hItem, CheckType nType) override;
    int ComputeItemState(HTREEITEM hItem) const { return m_checks.ComputeItemState(hItem); }
    void PropagateCheckToChildren(HTREEITEM hItem) { m_checks.PropagateCheckToChildren(hItem); }
    void UpdateParentStates(HTREEITEM hItem) { m_checks.UpdateParentStates(hItem); }
    void SetChildStates(HTREEITEM hItem, int nState) { m_checks.SetChildStates(hItem, nState); }
    void SetFileStates(HTREEITEM hItem, int nState) { m_checks.SetFileStates(hItem, nState); }
    void FreeItemData(HTREEITEM hItem);

    // Selections. Save builds its own records from the check marks; load
    // replaces the held selection only when a file was read whole (a missing
    // or damaged file leaves it as it was); apply uses the held one.
    void BuildSelectionItems(CObArray& items);  // CShellSelectionItem, owned by the caller
    BOOL SaveSelections(CString path);
    BOOL LoadSelections(CString path);
    BOOL ApplySelections(BOOL bReport);
    int GetSelectionCount() const { return (int)m_arrSelections.GetSize(); }
    void ClearSelections();

    BOOL PopulateItem(HTREEITEM hItem) override;
    BOOL OnItemPopulated(HTREEITEM hItem) override;

    // Opens the file-filter rules dialog for a folder (Add Rule). Filled in by
    // the dialogs once they exist; without it the command does nothing.
    static std::function<void(CWnd* pOwner, const CString& folder)> s_fnAddRuleDialog;
    // Told each folder's status text while a selection is applied with
    // bReport; FALSE stops the apply. The backup engine sets it; a plain
    // pointer, so that it is set before any static constructor runs.
    typedef BOOL (*ApplyReportHook)(const CString& status);
    static ApplyReportHook s_pfnApplyReport;

    BOOL m_bShowFiles;
    BOOL m_bShowHidden;
    // The context menu (its first popup), and whether its items are greyed
    // for an item without a file-system path.
    UINT m_nMenuId;
    BOOL m_bDisableMenuWithoutPath;
    LPITEMIDLIST m_pidlRoot;  // owned; NULL = the desktop
    IMalloc* m_pMalloc;
    IShellFolder* m_pDesktopFolder;
    CObArray m_arrSelections;  // CShellSelectionItem, owned

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg BOOL OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();
    afx_msg void OnOpen();
    afx_msg void OnExplore();
    afx_msg void OnProperties();
    afx_msg void OnAddRule();
    afx_msg void OnSelectionCommand();
    DECLARE_MESSAGE_MAP()

    void ApplySelectionItem(HTREEITEM hItem, CShellSelectionItem* pItem);
    void ApplyListedFileStates(HTREEITEM hItem, CShellSelectionItem* pItem);
    HTREEITEM FindItem(LPCITEMIDLIST pidl, BOOL bExpand, BOOL* pPopulated, BOOL* pExact);
    int ComputeChildFlag(IShellFolder* pFolder, LPCITEMIDLIST pidlChild, ULONG attributes, const CString& path) const;
    void FreeAllItemData(HTREEITEM hParent);

    CShellCheckStates m_checks;
};
