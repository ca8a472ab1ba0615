// The favourites handler: every Internet shortcut (".url") below the user's
// favourites folder, stored with its sub-folder path (item type 14) and put
// back, all of them, below the favourites folder of this computer.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include <vector>

#include "CDataBase.h"

class CDataFav : public CDataBase
{
public:
    enum
    {
        kType = 14,
        kNothingChecked = 6,
        kStopped = 9,
        kLoadFailed = 18,
    };

    CDataFav();

    int Initialize();
    void ClearAll();

    // Counts the favourites into the counters (adding to them); 1.
    int FillBackupData();
    int GetFileCount() const { return m_nFileCount; }
    DWORD GetTotalSize() const { return m_dwTotalSize; }
    // The favourites below folder, counted or listed (with their listing
    // entries when pFound is given).
    void FindFavorites(CString folder, BOOL bCount, CStringArray* pPaths,
                       std::vector<WIN32_FIND_DATAA>* pFound = NULL);
    // 0 done, 6 not ticked, 9 stopped, 1 the item list could not be written.
    int BuildSelectedItems();

    // Loads the archive's "favorites.kdat"; 0 or the engine error (18 for a
    // damaged list, which leaves the list empty).
    int FillRestoreData();
    int R_StartRestore();

    DWORD m_dwTotalSize;
    CString m_strFavFolder;
    int m_nFileCount;

private:
    CDataFav(const CDataFav&) = delete;
    CDataFav& operator=(const CDataFav&) = delete;
};
