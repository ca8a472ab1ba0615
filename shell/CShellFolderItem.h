// The record behind every folder item of a shell tree (and of the restore
// side's archived-folder tree). Its elements are the folder's file entries
// (CShellFileItem, in enumeration order), which the lazy tree counts as
// content.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <afx.h>

#include "CPidl.h"
#include "CShellFileItem.h"

class CObjectInfo;

class CShellFolderItem : public CObArray
{
public:
    CShellFolderItem() : m_pidl(NULL), m_bOwnsEntries(TRUE), m_bFilesListed(FALSE), m_pObjectInfo(NULL) {}
    ~CShellFolderItem() override
    {
        if (m_bOwnsEntries) {
            for (INT_PTR i = 0; i < GetSize(); ++i)
                delete GetFile(i);
        }
        RemoveAll();
        CPidl::Free(m_pidl);
    }
    CShellFolderItem(const CShellFolderItem&) = delete;
    CShellFolderItem& operator=(const CShellFolderItem&) = delete;

    CShellFileItem* GetFile(INT_PTR i) const { return static_cast<CShellFileItem*>(GetAt(i)); }
    void AddFile(CShellFileItem* pFile)
    {
        Add(pFile);
        m_bFilesListed = TRUE;
    }

    LPITEMIDLIST m_pidl;  // absolute, owned (shell allocator); NULL on the restore side
    BOOL m_bOwnsEntries;  // always TRUE: the record deletes its file entries
    CPidl m_pidlCopy;
    // Set when the first file entry was added; the restore side sets it on
    // every record it builds.
    BOOL m_bFilesListed;
    CObjectInfo* m_pObjectInfo;  // restore side: the stored folder, not owned; NULL for an intermediate one
};
