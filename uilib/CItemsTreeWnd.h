// Tree control with tri-state check boxes. Every item carries one check state
// as its state-image index; ticking an item keeps its ancestors consistent,
// the parent is told of changes made by mouse or keyboard, and the marks are
// saved and loaded through per-item key strings.
#pragma once
#include <afxcmn.h>

#include <map>
#include <memory>
#include <vector>

#include "CCheckStateString.h"

// WM_NOTIFY codes (also passed as wParam) sent to the parent with an NMHDR
// {tree, 0, code}.
#define ITN_CHECKCHANGED 0x401   // left click on a box or the space key
#define ITN_RCHECKCHANGED 0x406  // right click on a box
// Sent to the parent: a right click on an item's icon or label (wParam the
// item, lParam its data), and the Delete key.
#define WM_ITEMSTREE_RCLICK (WM_USER + 3)
#define WM_ITEMSTREE_DELETEKEY (WM_USER + 5)

class CItemsTreeWnd : public CTreeCtrl
{
public:
    enum CheckState
    {
        CHECK_NONE = 0,            // no check box
        CHECK_UNCHECKED = 1,
        CHECK_CHECKED = 2,
        CHECK_PARTIAL = 3,         // unchecked, with checked items below
        CHECK_CHECKEDPARTIAL = 4,  // checked, with checked items below
        CHECK_FIXED = 5            // never changed by the tree
    };
    enum CheckType
    {
        CT_CHECK = 0,
        CT_UNCHECK = 1,
        CT_TOGGLE = 2,
        CT_REFRESH = 3  // recompute from the children
    };

    CItemsTreeWnd();
    ~CItemsTreeWnd() override;

    // Installs the check-box images (bitmap 2032) when check boxes are
    // enabled; call after the window exists.
    BOOL Intilize();
    void EnableCheckBoxs(BOOL bEnable) { m_bEnableCheckBoxes = bEnable; }
    void EnableRightClickCheckBox(BOOL bEnable) { m_bEnableRightClick = bEnable; }

    // Changes one item and walks its ancestors; children are left alone.
    // FALSE only for a NULL item.
    virtual BOOL CheckItem(HTREEITEM hItem, CheckType nType);
    // Makes every descendant follow the item's checked-ness.
    void CheckItemChildern(HTREEITEM hItem);
    void CheckAll();
    void UnCheckAll();

    BOOL IsItemChecked(HTREEITEM hItem) const;              // 2 or 4
    BOOL IsItemCheckedOrSubChecked(HTREEITEM hItem) const;  // 2, 3 or 4
    UINT GetItemCheckState(HTREEITEM hItem) const;          // 0 for NULL

    // Depth-first walks; NULL at the end.
    HTREEITEM GetNextItemEx(HTREEITEM hItem) const;
    HTREEITEM GetFirstCheckedItem() const;
    HTREEITEM GetNextCheckedItem(HTREEITEM hItem) const;

    void SendNotifyCheckChange();

    // Saved check marks: each keyed item is written as a CCheckStateString;
    // loading gives every item whose key is found its saved state. A file that
    // cannot be read or is damaged gives FALSE and changes nothing.
    void SetCheckStringState(HTREEITEM hItem, CString strKey);
    BOOL SaveCheckStateToFileEx(CString strPath);
    BOOL LoadCheckStateFromFile(CString strPath);

    void ExpandBranch(HTREEITEM hItem);
    // These also drop the deleted items' keys.
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);

    // The bitmap of the check-box images that Intilize installs.
    UINT m_nCheckImagesId;
    // The restore utility's older tree: a click on a fixed item's box is
    // still reported, a right click on a box is reported like one on the
    // label and never changes a mark, and when the last set child of an
    // ancestor goes, a checked ancestor stays checked (4 gives 2, 3 gives 1).
    BOOL m_bOlderCheckRules;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg BOOL OnDeleteItemNotify(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void SetItemCheckState(HTREEITEM hItem, UINT nState);
    void SendNotify(UINT nCode);
    virtual void UpdateParentsUnchecked(HTREEITEM hItem);
    void UpdateParentsChecked(HTREEITEM hItem);
    BOOL AllChildrenCheckedOrSubChecked(HTREEITEM hItem) const;
    void ForgetKeys(HTREEITEM hItem);
    void CollectKeyedStates(HTREEITEM hParent, std::vector<std::unique_ptr<CCheckStateString>>& records) const;
    void ApplyLoadedStates();
    void FreeLoadedStates();

    CImageList m_imgState;
    BOOL m_bEnableCheckBoxes;
    BOOL m_bEnableRightClick;
    std::map<HTREEITEM, CString> m_mapKeys;
    CObArray m_arrLoadedStates;  // CCheckStateString*, owned
};
