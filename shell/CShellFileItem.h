// One file of a listed folder of a shell tree (or of an archived folder on
// the restore side). Files are identified by their path, compared without
// regard to case.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <time.h>

#include <afx.h>

#include "CPidl.h"

class CObjectInfo;

class CShellFileItem : public CObject
{
public:
    CShellFileItem()
        : m_hFolderItem(NULL), m_nCheckState(1), m_nIcon(-1), m_nSize(0), m_tModified(0), m_ftLastWrite(),
          m_pObjectInfo(NULL)
    {
    }

    HTREEITEM m_hFolderItem;   // the tree item of the containing folder
    CString m_strDisplayName;  // the shell's in-folder display name
    CString m_strPath;         // full path
    int m_nCheckState;         // 1 or 2 once stored (the tree's check-state codes)
    int m_nIcon;               // system small-icon index
    CPidl m_pidl;              // absolute item-id list; empty on the restore side
    __int64 m_nSize;
    time_t m_tModified;
    CString m_strTypeName;
    FILETIME m_ftLastWrite;      // restore side: the stored file's last-write time
    CObjectInfo* m_pObjectInfo;  // restore side: the stored record, not owned
};
