// The check-mark rules of the folder trees whose items carry CShellFolderItem
// records: the shell tree of the backup side and the archived-folder tree of
// the restore side. An item's state is its state-image index (the six states
// of the check-box tree); a file entry keeps its own. Programmatic: nothing
// here notifies the parent. A fixed item (5) never changes.
#pragma once
#include <afxcmn.h>

#include "CShellFolderItem.h"

class CShellCheckStates
{
public:
    enum
    {
        kNone = 0,
        kUnchecked = 1,
        kChecked = 2,
        kPartial = 3,         // unchecked, with checked contents
        kCheckedPartial = 4,  // checked, with unchecked contents
        kFixed = 5
    };
    enum Op
    {
        kOpCheck = 0,
        kOpUncheck = 1,
        kOpToggle = 2,
        kOpRecompute = 3
    };

    // bRestoreSide: the archived-folder tree's stricter "all files checked"
    // test (only 2 and 4 count, and a folder with the child flag needs a
    // checked first child).
    CShellCheckStates(CTreeCtrl& tree, BOOL bRestoreSide) : m_tree(tree), m_bRestoreSide(bRestoreSide) {}

    int GetState(HTREEITEM hItem) const;
    void SetState(HTREEITEM hItem, int nState);  // a fixed item keeps its state
    static BOOL IsChecked(int nState) { return nState == kChecked || nState == kCheckedPartial; }
    BOOL IsItemChecked(HTREEITEM hItem) const { return IsChecked(GetState(hItem)); }
    BOOL HasChildFlag(HTREEITEM hItem) const;
    CShellFolderItem* GetRecord(HTREEITEM hItem) const;

    // op 0 check, 1 uncheck, 2 toggle, 3 recompute; only the item itself.
    // FALSE for a missing item.
    BOOL CheckItem(HTREEITEM hItem, int nOp);
    int ComputeItemState(HTREEITEM hItem) const;
    // The subtree follows the item's checked-ness, file entries included; the
    // item is then recomputed.
    void PropagateCheckToChildren(HTREEITEM hItem);
    // Recomputes every ancestor, from the parent up.
    void UpdateParentStates(HTREEITEM hItem);
    // nState 0: the item's own state. Direct children only, no files.
    void SetChildStates(HTREEITEM hItem, int nState);
    // nState 0: 2 when the item is checked, else 1. Then recomputes the item.
    void SetFileStates(HTREEITEM hItem, int nState);

private:
    BOOL AllFilesChecked(HTREEITEM hItem, const CShellFolderItem* pRecord) const;
    static BOOL AnyFileChecked(const CShellFolderItem* pRecord);

    CTreeCtrl& m_tree;
    BOOL m_bRestoreSide;
};
