// The value behind every row of the shell list: what the row stands for.
// The list owns it; the tree item or file entry it points at belongs to the
// tree.
#pragma once
#include <afxcmn.h>

#include "CPidl.h"

class CShellFileItem;

class CShellListEntry
{
public:
    enum Kind { KIND_FOLDER = 0, KIND_FILE = 1 };

    CShellListEntry(void* pTarget, int nKind, LPCITEMIDLIST pidl, ULONGLONG nSize)
        : m_pTarget(pTarget), m_nKind(nKind), m_nSize(nSize)
    {
        m_Pidl.m_pidl = CPidl::Copy(pidl);
    }
    CShellListEntry(const CShellListEntry&) = delete;
    CShellListEntry& operator=(const CShellListEntry&) = delete;

    HTREEITEM GetTreeItem() const { return m_nKind == KIND_FOLDER ? static_cast<HTREEITEM>(m_pTarget) : NULL; }
    CShellFileItem* GetFile() const
    {
        return m_nKind == KIND_FILE ? static_cast<CShellFileItem*>(m_pTarget) : NULL;
    }

    void* m_pTarget;    // the sub-folder's tree item or the file entry
    int m_nKind;
    CPidl m_Pidl;       // copy of the target's absolute item-id list
    ULONGLONG m_nSize;  // whole file size; 0 for a sub-folder
};
