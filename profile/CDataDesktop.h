// The desktop handler: the files and folders of the user's desktop folder in
// a check-box tree below one root item; the ticked ones are stored with their
// path below the desktop folder (item type 27) and come back into the
// desktop folder of this computer or into another folder.
#pragma once
#include "CDataUserFolder.h"

class CDataDesktop : public CDataUserFolder
{
public:
    enum
    {
        kType = 27,
        kRootImage = 32,
    };

    CDataDesktop();

    int Initialize();
    void ClearAll();

    // The backup tree in the tree window; 0.
    int FillBackupData(HWND hTree, BOOL bListShortcuts);

    int m_nPageIndex;
    BOOL m_nRestoreTo;         // restore into m_strRestorePath
    CString m_strRestorePath;
    CString m_strDesktopFolder;

protected:
    const CString& Folder() const override { return m_strDesktopFolder; }
    int FillHiddenTree(HWND hTree) override;
    CString RestoreRoot() const override;
};
