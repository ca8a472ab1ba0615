// The "Registry" data type: the registry keys chosen for the job, or the
// whole registry, backed up as .reg files of the registry editor; on restore
// the stored files are offered in a check-box list and the checked ones are
// extracted for import.
#pragma once
#include <windows.h>
#include <afx.h>

#include "CDataBase.h"

class CDataRegistry : public CDataBase
{
public:
    enum { kImageRegistry = 23 };

    CDataRegistry();
    ~CDataRegistry() override;

    int Initialize();  // 0
    void ClearAll();

    // The backup page's list: one row per key of the job's key list.
    int FillBackupData(HWND hList);  // 0
    // TRUE without a list; FALSE when the job names no key.
    BOOL RefreshList();

    // 0 done, 6 the category is not checked, 9 stopped.
    int BuildSelectedItems();
    // The restore list of the archive's stored files, all checked: 0, or the
    // engine's error code (the list is then left as it was).
    int FillRestoreList(HWND hList);
    // The checked rows' files become the restore list; 0.
    int R_StartRestore();

    int m_nPageIndex;  // -1 when unset
    HWND m_hList;
};
