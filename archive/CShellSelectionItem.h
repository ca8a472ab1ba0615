// One checked or partly checked folder of the My Folders tree: its path and
// item-id list, its state, and the states of its files and sub-folders. A
// selection file is an object array of these. A file named "Shell.xsel" is
// read in the previous version's layout; any other name in the current one.
#pragma once
#include <windows.h>
#include <afx.h>

#include "CPidl.h"

class CShellSelectionItem : public CObject
{
    DECLARE_SERIAL(CShellSelectionItem)
public:
    CShellSelectionItem();
    CShellSelectionItem(CString path, int checkState);
    ~CShellSelectionItem() override;

    void Serialize(CArchive& ar) override;

    // A new record in the current layout made from one read in the old one:
    // old file names become file records in state 2, old sub-item lists are
    // dropped. The caller owns it.
    CShellSelectionItem* CreateConverted() const;

    // TRUE when the archive reads a file whose name selects the old layout.
    static BOOL IsOldLayoutArchive(CArchive& ar);

    CString m_strPath;
    CPidl m_pidl;
    DWORD m_nCheckState;
    DWORD m_bSubFoldersUnchecked;  // has sub-folders, none of them in state 1 or 3
    DWORD m_nFilesMode;
    CObArray m_arrFiles;           // CFileSelectionItem, owned
    CObArray m_arrSubFolders;      // CFileSelectionItem, owned
    DWORD m_nOldCheckState;        // old layout only
    CStringArray m_arrOldFiles;    // old layout only
    CObArray m_arrOldSubItems;     // CPidl, owned; old "V1" layout only

private:
    void SerializeOld(CArchive& ar);
};
