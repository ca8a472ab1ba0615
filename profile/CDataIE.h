// The Internet Explorer settings handler: the browser's registry settings as
// one REGEDIT4 file (item type 44) and the cookie files (type 45), each chosen
// in the job; on restore two rows of a check list say which come back.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include "CDataBase.h"

class CCheckListCtrl;

class CDataIE : public CDataBase
{
public:
    enum
    {
        kTypeSettings = 44,
        kTypeCookie = 45,
        kImage = 25,
        kNothingChecked = 6,
        kStopped = 9,
        kLoadFailed = 18,
    };

    CDataIE();

    int Initialize();
    void ClearAll() {}

    // 0 done, 6 not ticked, 9 stopped, 1 the item list could not be written.
    int BuildSelectedItems();
    // 0 or the extraction's error; 18 (list left empty) for a damaged list.
    int FillRestoreList(HWND hList);
    int R_StartRestore();

    // The keys the settings file is made of, as a restored file may write them.
    static void GetKeys(CStringArray& keys);

    CCheckListCtrl* GetList() const;

private:
    CDataIE(const CDataIE&) = delete;
    CDataIE& operator=(const CDataIE&) = delete;

    CCheckListCtrl* m_pList;
    HWND m_hList;
};
