// The fonts handler: the font files of the Windows fonts folder in a check
// list; the ticked ones are stored by file name (item type 25) and, on
// restore, written into this computer's fonts folder and installed there
// (loaded, entered in the system's font list, announced once at the end).
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include <functional>

#include "CDataBase.h"

class CCheckListCtrl;

class CDataFonts : public CDataBase
{
public:
    enum
    {
        kType = 25,
        kImage = 14,
        kNothingChecked = 6,
        kStopped = 9,
        kLoadFailed = 18,
        kNoFontsFolder = 31,
    };

    CDataFonts();

    int Initialize();
    void ClearAll();

    // 0, or 31 when the fonts folder is unknown.
    int FillBackupData(HWND hList);
    ULONGLONG GetFontFileSize(const CString& name);
    void SaveCheckState();
    // 1 when saved names were read (and ticked in the list), else 0.
    int LoadCheckState();
    // 0 done, 6 not ticked, 9 stopped, 1 the item list could not be written.
    int BuildSelectedItems();

    // 0 or the extraction's error; 18 (list left empty) for a damaged list.
    int FillRestoreList(HWND hList);
    int R_StartRestore();
    // After the engine wrote a font file: loads it and enters it in the
    // system's font list unless a value there names the file already. FALSE,
    // with an error line, when either fails.
    BOOL R_InstallFont(const CString& path);
    // Tells every window once that fonts came, when any did in this run.
    void R_EndRestore();
    // The font's full name from its name table; the file name without its
    // extension when the table cannot be read.
    static CString FontFullName(const CString& path);

    CCheckListCtrl* GetList() const;

    int m_nPageIndex;
    CString m_strFontsFolder;
    CStringList m_lstSavedNames;
    ULONGLONG m_ullTotalSize;
    BOOL m_bFontsInstalled;  // a font came in this run
    std::function<BOOL()> m_fnIsScriptDefinedJob;

private:
    CDataFonts(const CDataFonts&) = delete;
    CDataFonts& operator=(const CDataFonts&) = delete;

    void SetList(HWND hList);
    int AddFont(const CString& path);

    CCheckListCtrl* m_pList;
    HWND m_hList;
};
