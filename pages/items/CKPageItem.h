// The shape every "My Profile" item page shares: a gradient caption along the
// top, at most one selection control (a check-box tree or list created over a
// placeholder at the first activation and filled by the type's data handler),
// the selection totals a backup page publishes, "Select All" and "Clear All",
// and the check notifications. A type's page names its control, its fill, its
// size rule and its options.
#pragma once
#include "CKPageFrame.h"

#include "CImageButton.h"
#include "CItemsTreeWnd.h"

class CCheckListCtrl;

enum class KItemSelection
{
    None,        // counts only, or nothing at all
    Tree,        // a check-box tree, id 5000
    List,        // a check-box list, id 5005
    CheckBoxes,  // check boxes of the template bound to dialog data
};

const UINT IDC_ITEM_TREE = 5000;
const UINT IDC_ITEM_LIST = 5005;
const UINT IDC_ITEM_SELECT_ALL = 2146;
const UINT IDC_ITEM_CLEAR_ALL = 2145;

class CKPageItem : public CKPageFrame
{
public:
    // nCategory is the selection category whose totals a backup page
    // publishes; -1 for none (restore pages and pages without totals).
    CKPageItem(UINT nIDTemplate, UINT nTitleID, const char* lpszClassName, KItemSelection selection,
               UINT nPlaceholderID, int nCategory);
    ~CKPageItem() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    CItemsTreeWnd* GetTree() { return m_tree.m_hWnd != NULL ? &m_tree : NULL; }
    CCheckListCtrl* GetList() { return m_pList; }
    // Sums the checked items by the type's rule and publishes the totals.
    void UpdateTotals();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The type's part: fill the created control through its handler, add up
    // what is checked, apply the restore options.
    virtual void FillSelection() {}
    virtual void AddTotals(ULONGLONG& size, int& count);
    virtual void ApplyRestoreOptions() {}
    virtual BOOL IsRestorePage() const { return FALSE; }
    // A restore page's own count of what is checked; it publishes nothing.
    virtual void UpdateRestoreCount() {}
    // The name a page's totals are kept under in its category (a profile's
    // pages one each); empty for the pages with one page per type.
    virtual CString TotalsName() const { return CString(); }
    // Most pages' totals stay as they were after "Select All" and "Clear All".
    virtual BOOL TotalsFollowSelectAll() const { return FALSE; }
    // The list's columns, added by CreateList.
    virtual void AddListColumns(CCheckListCtrl& list) { (void)list; }
    virtual DWORD ListStyle() const;

    // Create the selection control over its placeholder; FALSE when it could
    // not be made.
    virtual BOOL CreateTree();
    // The size texts under a selection: the bytes and their estimate in the
    // archive (0.6 of them, whole bytes), shown at once.
    void ShowSizeAndEstimate(ULONGLONG bytes, CString& size, CString& estimate);
    virtual BOOL CreateList();
    BOOL HasSelectionControl() const;

    afx_msg void OnSelectAll();
    afx_msg void OnClearAll();
    afx_msg void OnTreeCheckChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeRightCheck(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListCheckChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    KItemSelection m_selection;
    UINT m_nPlaceholderID;
    int m_nCategory;
    CItemsTreeWnd m_tree;
    CCheckListCtrl* m_pList;
    CImageButton m_btnSelectAll;
    CImageButton m_btnClearAll;
};
