// The My Documents handler: the user's My Documents folder as a check-box
// tree (one item per folder and file, under the folder's whole name); the
// ticked items are stored with their path below the folder (item type 84)
// and come back below the My Documents folder of this computer or below
// another folder.
#pragma once
#include "CDataUserFolder.h"

class CDataMyDoc : public CDataUserFolder
{
public:
    enum
    {
        kType = 84,
        kRootImage = 41,
    };

    CDataMyDoc();

    int Initialize();
    void ClearAll();

    // The backup tree, with the job's saved choice; 0.
    int FillBackupData(HWND hTree);

    BOOL m_bRestoreElsewhere;
    CString m_strOtherLocation;
    CString m_strMyDocFolder;

protected:
    const CString& Folder() const override { return m_strMyDocFolder; }
    int FillHiddenTree(HWND hTree) override { return FillBackupData(hTree); }
    CString RestoreRoot() const override;
};
