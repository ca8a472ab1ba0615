// The My Documents handler: the user's My Documents folder as a check-box
// tree (one item per folder and file, under the folder's whole name); the
// ticked items are stored with their path below the folder (item type 84)
// and come back below the My Documents folder of this computer or below
// another folder.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

#include "CDataBase.h"

class CItemsTreeWnd;

class CDataMyDoc : public CDataBase
{
public:
    enum
    {
        kType = 84,
        kRootImage = 41,
        kNothingChecked = 6,
        kStopped = 9,
        kNoHiddenTree = 32,
    };

    CDataMyDoc();
    ~CDataMyDoc();

    int Initialize();
    void ClearAll();

    // The backup tree, with the job's saved choice; 0.
    int FillBackupData(HWND hTree);
    // 1; count and size of the ticked items (folders without size).
    int GetSelectedSize(ULONGLONG& size, int& count);
    void SaveCheckState();
    // 0 done, 6 not ticked in the data view, 9 stopped, 32 no hidden tree,
    // 1 the item list could not be written.
    int BuildSelectedItems();

    BOOL FillRestoreData(HWND hTree);
    int R_StartRestore();

    CItemsTreeWnd* GetTree() const;

    BOOL m_bRestoreElsewhere;
    CString m_strOtherLocation;
    CString m_strMyDocFolder;
    CStringArray m_arrPaths;

private:
    CDataMyDoc(const CDataMyDoc&) = delete;
    CDataMyDoc& operator=(const CDataMyDoc&) = delete;

    void SetTree(HWND hTree);

    CItemsTreeWnd* m_pTree;
    HWND m_hTree;
};
