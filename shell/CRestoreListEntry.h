// The value behind every row of the restore list: the archived sub-folder's
// tree item or the file entry. The list owns it, not what it points at.
#pragma once
#include <afxcmn.h>

class CShellFileItem;

class CRestoreListEntry
{
public:
    enum Kind { KIND_FOLDER = 0, KIND_FILE = 1 };

    CRestoreListEntry(void* pTarget, int nKind) : m_pTarget(pTarget), m_nKind(nKind) {}

    HTREEITEM GetTreeItem() const { return m_nKind == KIND_FOLDER ? static_cast<HTREEITEM>(m_pTarget) : NULL; }
    CShellFileItem* GetFile() const
    {
        return m_nKind == KIND_FILE ? static_cast<CShellFileItem*>(m_pTarget) : NULL;
    }

    void* m_pTarget;
    int m_nKind;
};
