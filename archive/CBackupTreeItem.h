// One data category held by an archive: its ".kdat" member, a display name
// and the category's item type. The engine's list of these is the archive
// member "treeobj.kdat".
#pragma once
#include <windows.h>
#include <afx.h>

class CBackupTreeItem : public CObject
{
    DECLARE_SERIAL(CBackupTreeItem)
public:
    CBackupTreeItem();
    // An empty display name shows the main tree's text for the category.
    CBackupTreeItem(const CString& dataFileName, const CString& displayName, int type);

    void Serialize(CArchive& ar) override;

    CString m_strDataFileName;
    CString m_strDisplayName;
    DWORD m_nType;
    DWORD m_hTreeItem;  // run time only; 0 after every store or load
};
