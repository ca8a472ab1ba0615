// The Windows settings handler: eleven groups of desktop and system settings,
// each one REGEDIT4 file (item types 49 to 59), some with the files they point
// to: the wallpaper image (48), cursors (60), sounds (61) and phone books
// (62, 63). On restore a check list names the groups the archive holds.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include <memory>

#include "CActiveDesktopLink.h"
#include "CDataBase.h"

class CCheckListCtrl;

class CDataWinSettings : public CDataBase
{
public:
    enum
    {
        kType = 47,
        kTypeWallpaper = 48,
        kTypeWallpaperReg = 59,
        kTypeCursorsReg = 52,
        kTypeDialupReg = 54,
        kTypeMultimediaReg = 57,
        kTypeCursor = 60,
        kTypeSound = 61,
        kTypeCommonPhoneBook = 62,
        kTypeUserPhoneBook = 63,
        kImage = 26,
        kNothingChecked = 6,
        kStopped = 9,
        kLoadFailed = 18,
    };

    CDataWinSettings();

    int Initialize();
    void ClearAll();

    // 0 done (also with no group chosen), 6 not ticked, 9 stopped, 1 the item
    // list could not be written.
    int BuildSelectedItems();
    // 0 or the extraction's error; 18 (list left empty) for a damaged list.
    int FillRestoreList(HWND hList);
    int R_StartRestore();

    BOOL IsActiveDesktopOn();
    // FALSE when the Active Desktop cannot be made, switched on, given the
    // image or told to apply it.
    BOOL SetWallpaper(const CString& path);
    // The wallpaper rule after the engine wrote the image: FALSE (with an
    // error line) when it could not be applied.
    BOOL R_ApplyWallpaper(const CString& path);

    // The keys a group's restored file may write, by its registry type.
    static void GetGroupKeys(int type, CStringArray& keys);
    // The Windows folder with below appended; empty when it is not known.
    static CString WindowsFolder(const char* below = NULL);
    // Where the phone books of the type (all users' or the user's) lie.
    static CString PhoneBookFolder(int type);
    // The existing picture the user's "Wallpaper" value names, or empty.
    static CString CurrentWallpaper();

    CCheckListCtrl* GetList() const;

    std::unique_ptr<CActiveDesktopLink> m_pDesktopLink;

private:
    CDataWinSettings(const CDataWinSettings&) = delete;
    CDataWinSettings& operator=(const CDataWinSettings&) = delete;

    int AddFolderFiles(const CString& folder, const CString& mask, int type, const CString& subFolder, BOOL bStop);

    CCheckListCtrl* m_pList;
    HWND m_hList;
};
