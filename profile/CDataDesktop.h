// The desktop handler: the files and folders of the user's desktop folder in
// a check-box tree below one root item; the ticked ones are stored with their
// path below the desktop folder (item type 27) and come back into the
// desktop folder of this computer or into another folder.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

#include "CDataBase.h"

class CItemsTreeWnd;

class CDataDesktop : public CDataBase
{
public:
    enum
    {
        kType = 27,
        kRootImage = 32,
        kNothingChecked = 6,
        kStopped = 9,
        kNoHiddenTree = 32,
    };

    CDataDesktop();
    ~CDataDesktop();

    int Initialize();
    void ClearAll();

    // The backup tree in the tree window; 0.
    int FillBackupData(HWND hTree, BOOL bListShortcuts);
    // Count and size of the ticked items (folders count, without size); 1.
    int GetSelectedSize(ULONGLONG& size, int& count);
    void SaveCheckState();
    // 0 done, 6 not ticked in the data view, 9 stopped, 32 no hidden tree,
    // 1 the item list could not be written.
    int BuildSelectedItems();

    // The restore tree of the archive's "Desktop.kdat"; FALSE (tree empty)
    // when it cannot be extracted or read.
    BOOL FillRestoreData(HWND hTree);
    int R_StartRestore();

    CItemsTreeWnd* GetTree() const;

    int m_nPageIndex;
    BOOL m_nRestoreTo;         // restore into m_strRestorePath
    CString m_strRestorePath;
    CString m_strDesktopFolder;
    CStringArray m_arrPaths;  // full path of every entry of the backup tree

private:
    CDataDesktop(const CDataDesktop&) = delete;
    CDataDesktop& operator=(const CDataDesktop&) = delete;

    void SetTree(HWND hTree);

    CItemsTreeWnd* m_pTree;
    HWND m_hTree;
};
