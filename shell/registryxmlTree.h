// Tree of the registry's keys below a "My Computer" item. A key's sub-keys
// are read when it is first expanded; until then a key that has any carries
// one "faked item" child so that it shows an expand button. Items hold no
// data: a key's path is made from the item texts. Keys that cannot be opened
// simply show nothing.
#pragma once
#include <afxcmn.h>
#include <afxcoll.h>

#include "CRegValueRecord.h"

class registryxmlTree : public CTreeCtrl
{
    DECLARE_DYNCREATE(registryxmlTree)
public:
    // Images of bitmap 2106.
    enum { kImageKey = 0, kImageOpenKey = 1, kImageString = 2, kImageBinary = 3, kImageComputer = 4 };

    registryxmlTree();
    ~registryxmlTree() override;

    // The texts of the item and its ancestors below the top item, joined with
    // "\"; empty texts are left out. "" for NULL and for the top item.
    CString GetItemKeyPath(HTREEITEM hItem);
    // Lists the sub-keys of the key at the path under the item.
    void ExpandKey(HTREEITEM hItem, CString keyPath);

    // The values of the open key as records the caller owns, sorted by name,
    // with a default-value record at the front when the key has none.
    static void ListValues(HKEY hKey, CPtrArray* pRecords);
    // The data as text by its type; reads no byte past size.
    static CString FormatValueData(DWORD type, const BYTE* data, DWORD size);
    static CString GetTypeName(DWORD type);
    // From the ANSI code page to UTF-8; the text unchanged when it cannot be
    // converted.
    static CString ToUtf8(CString text);

    static const char kPlaceholderText[];
    static const char kTopItemText[];

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    HTREEITEM InsertKeyItem(const char* name, HTREEITEM hParent, BOOL bPlaceholder);

    CImageList m_imageList;
    HTREEITEM m_hRightClicked;
    BOOL m_bRightClicked;
};
