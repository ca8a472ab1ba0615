// The restore utility's globals object, its debug output and its file and
// folder helpers.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include "CMRegistryData.h"

class CDC;
class CSAStatusLog;
class CWnd;

namespace extractor {

class CGlobals
{
public:
    CGlobals();
    ~CGlobals();
    CGlobals(const CGlobals&) = delete;
    CGlobals& operator=(const CGlobals&) = delete;

    enum SysColor {
        clrFace, clrShadow, clrHighlight, clrText, clrFrame, clrDarkShadow, clrLight, clrGrayText,
        clrSelection, clrSelectionText, clrHotTrack, kSysColorCount
    };

    CString GetProgramFilePath(CString name);
    CString GetSpecialFolder(int nCsidl);
    CString GetResourceURL(CString name);
    CString FormatSize(__int64 bytes);
    BOOL FindFiles(CString folder, CStringArray& out, CString mask, BOOL bFullPath);
    CString GetUniqueName(CString name, const CStringArray& used);
    CString CreateTempFolder(CString parent);
    CString GetUniqueFileName(CString path);
    CString GetNextNumberedFileName(CString path);
    DWORD GetFileSize(CString path);
    CString BrowseForFolder(CString title);
    CString LoadResourceText(CString module, CString name, CString type);
    CString GetTempFilePath(CString name);
    BOOL WriteTextFile(CString path, CString text);
    BOOL DeleteFolderContents(CString folder);
    int GetSysIconIndex(int kind);
    void DrawBitmap(UINT id, CDC* pDC, int x, int y);
    void OpenURL(CString url, BOOL bShell);

    COLORREF m_SysColors[kSysColorCount];
    HBRUSH m_hFaceBrush;  // the system's brush: never deleted
    BOOL m_bNT;
    BOOL m_bWin2000OrLater;
    BOOL m_bWin9x;
    CMRegistryData m_Registry;
};

extern CGlobals theGlobals;

// The utility's one diagnostic output, serialised by a named mutex across
// threads and processes. Lines longer than the buffer are cut.
BOOL DebugPrintf(const char* format, ...);
CSAStatusLog& GetDebugStatusLog();

// A damaged stream from the archive or the disc: a debug line and message
// 128, once per member name until ResetDamageReports.
void ReportDamagedMember(const CString& member);

// Writes text beside the file and moves it over the file only when whole;
// FALSE leaves the file as it was.
BOOL ReplaceFileText(const CString& path, const CString& text);
void ResetDamageReports();

// The window the engine's questions belong to: the program's main window,
// from the restore worker as from the main thread (a box without it could
// hide behind the main window while the run waits for it). NULL without one.
CWnd* GetPromptOwner();
// A message box of that window when a thread other than the window's asks;
// otherwise AfxMessageBox.
int PromptBox(LPCSTR text, UINT type);
int PromptBox(UINT nIDText, UINT type);

typedef FARPROC PFNSHGETFOLDERPATHA_ANY;
PFNSHGETFOLDERPATHA_ANY GetSHGetFolderPath();
DWORD GetLongPathNameCompat(LPCSTR shortPath, LPSTR longPath, DWORD size);

}  // namespace extractor
