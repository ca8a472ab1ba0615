// The application-wide environment: settings, trace logger, resource-module
// paths, platform flags and OS texts, drive lists, the shared button image
// list and fonts, and the file, folder, size and name operations every part of
// the program uses. One instance, theGlobals, lives for the whole run; its
// members are set on the user-interface thread at start-up and only read after.
#pragma once
#include <windows.h>
#include <afx.h>
#include <commctrl.h>
#include <time.h>

#include <vector>

#include "CDriveLists.h"
#include "CFontHolder.h"
#include "CMRegistryData.h"
#include "CThemeHelper.h"

class CDC;
class CMenu;
class CLogger;
class CImageButton;

class CGlobals
{
public:
    CGlobals();
    virtual ~CGlobals();
    CGlobals(const CGlobals&) = delete;
    CGlobals& operator=(const CGlobals&) = delete;

    // Construction and resources.
    void InitHelpFile();
    void DetectOS();
    void LoadResources();
    void FreeResources();
    // Creates the trace log in logFolder (the user's "Brannock\QXRZada\logs"
    // when empty) from the logging settings and writes its header. FALSE when
    // the file cannot be created: the program then runs without a log.
    BOOL StartLog(CString logFolder = CString());

    // Folders and modules; "" when a special folder cannot be had.
    CString GetSpecialFolder(int nCsidl);
    CString GetProgramFilePath(CString name);
    CString GetSharedFolder(CString sub);
    CString GetCacheFolder(CString sub);
    CString GetDataFolder(CString sub);

    // Help, web and shell.
    void ShowHelp(CString topic);
    void OpenURL(CString url, BOOL bShell);
    void ExploreFolder(CString path);
    CString BrowseForFolder(CString title);
    // Kind 0: a drive ("C:\" without a path); kind 1: a folder (the program
    // folder without a path); -2 for any other kind.
    int GetSysIconIndex(int kind, CString path = CString());

    // Drawing and menus.
    void DrawBitmap(UINT id, CDC* pDC, int x, int y);
    void DrawBitmap(HBITMAP hBitmap, CDC* pDC, int x, int y);
    void DrawBitmapPart(HBITMAP hBitmap, CDC* pDC, int x, int y, int srcX, int srcY, int cx, int cy);
    void TileBitmapHorizontal(HBITMAP hBitmap, CDC* pDC, int x, int y, int width, int srcX, int srcY, int cx,
                              int cy);
    void TileBitmapVertical(HBITMAP hBitmap, CDC* pDC, int x, int y, int height, int srcX, int srcY, int cx,
                            int cy);
    void DisableMenuItems(CMenu* pMenu);
    void EnableMenuItems(CMenu* pMenu);

    // Looks of the owner-drawn buttons of pages and panels: nImage indexes
    // m_hImageList, colours are slots of theColors unless given (-1 = slot).
    void StyleLinkButton(CImageButton* pButton, int nImage, COLORREF clrText = (COLORREF)-1,
                         COLORREF clrFace = (COLORREF)-1);
    void StylePanelButton(CImageButton* pButton, int nImage);
    void StylePanelButton2(CImageButton* pButton, int nImage);
    void StylePanelButton3(CImageButton* pButton, int nImage);
    void StyleNavButton(CImageButton* pButton, int nImage);  // nImage < 0: no image
    void StyleToolButton(CImageButton* pButton, int nImage, COLORREF clrText = (COLORREF)-1,
                         COLORREF clrFace = (COLORREF)-1);

    // Sizes and numbers.
    CString FormatSize(__int64 bytes);
    unsigned __int64 ParseSize(CString text);
    int GetHashTableSize(int count, BYTE extraPercent);

    // Names.
    BOOL IsValidFileName(CString name);
    CString GetUniqueFileName(CString path);
    CString GetUniqueName(CString name, const CStringArray& used);
    BOOL FindInArray(const CStringArray& array, CString text, int* pIndex);
    CString CreateGuidString(BOOL bBare);

    // Folders and files.
    // A new folder that this call made inside parent (the system's temporary
    // folder when empty), never one that was there; empty on failure.
    CString CreateTempFolder(CString parent);
    CString GetTempFilePath(CString name, CString ext);
    BOOL ListFolder(CStringArray& out, CString folder, CString mask, BOOL bFiles);
    // With pFound, each file's listing entry beside its name.
    BOOL FindFiles(CString folder, CStringArray& out, CString mask, BOOL bFullPath,
                   std::vector<WIN32_FIND_DATAA>* pFound = NULL);
    void DeleteFolderFiles(CString folder);
    // Leaves the current directory alone and removes a linked sub-folder
    // (junction or symbolic link) without entering it; a top folder that is
    // itself linked is refused (FALSE).
    BOOL DeleteFolderContents(const CString& folder, BOOL bForce, BOOL bRecurse);
    __int64 GetFolderSize(const CString& folder, int* pCount);
    __int64 GetFileSize(const CString& path);
    __int64 GetFileSizeAndTime(const CString& path, time_t* pModified);
    BOOL GetFindData(const CString& path, WIN32_FIND_DATAA* pData);
    // Both write a temporary file beside the target and move it over the old
    // one, which stays as it was when anything fails.
    BOOL WriteFileData(const CString& path, const void* data, UINT size);
    BOOL WriteTextFile(const CString& path, const CString& text);
    CString LoadResourceText(CString module, CString name, CString type);
    __int64 GetDiskFreeSpace(CString path, BOOL bTotal);
    BOOL SupportsNamedStreams(const CString& path);

    CMRegistryData m_Registry;
    CLogger* m_pLogger;
    CString m_strResourceModule;
    CString m_strPagesModule;
    BOOL m_bNT4OrOlder;
    BOOL m_bNT;
    BOOL m_bWin2000OrLater;
    BOOL m_bWin9x;
    BOOL m_bWinME;
    BOOL m_bWinXP;
    BOOL m_bWinServer2003;
    BOOL m_bWinXPOrLater;
    BOOL m_bServerEdition;
    CString m_strEmulatedOS;
    CString m_strUnderlyingOS;
    BOOL m_bVerboseLog;
    HIMAGELIST m_hImageList;
    CDriveLists m_Drives;
    CThemeHelper m_ThemeHelper;
    CFontHolder m_fontNormal;
    CFontHolder m_fontLarge;
    CString m_strHelpFile;
    // A copy of the special-folder library to load where the system has none
    // (set by the restore stub).
    CString m_strLibraryFallbackPath;
};

extern CGlobals theGlobals;

typedef HRESULT(WINAPI* PFNSHGETFOLDERPATHA)(HWND, int, HANDLE, DWORD, LPSTR);
// SHGetFolderPathA of SHFolder.dll, loaded once; NULL when missing.
PFNSHGETFOLDERPATHA GetSHGetFolderPath();
// Replaces the function that GetSHGetFolderPath hands out (NULL: look it up
// again); returns the previous one. For tests.
PFNSHGETFOLDERPATHA SetSHGetFolderPath(PFNSHGETFOLDERPATHA pfn);

// Lets tests show CGlobals::DeleteFolderContents an entry or its top folder
// with other attributes (a linked folder, which not every file system can make); the hook
// gets the entry's path and attributes and returns the attributes to use.
// Returns the previous hook.
typedef DWORD (*PFNFOLDERENTRYHOOK)(const CString& path, DWORD attributes);
PFNFOLDERENTRYHOOK SetFolderEntryHook(PFNFOLDERENTRYHOOK pfn);

// 0 on failure, non-zero otherwise.
DWORD GetLongPathNameCompat(const char* shortPath, char* longPath, DWORD size);
