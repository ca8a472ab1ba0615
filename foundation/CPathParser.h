// Splits a path, optionally followed by command-line arguments, into drive,
// folder components, file name, extension and switches, and rebuilds any
// part on request. Nothing throws: missing parts are empty texts, questions
// answer FALSE, and file queries report whether the file could be read.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxtempl.h>

#include "CPathSwitch.h"

class CPathParser
{
public:
    CPathParser();
    CPathParser(const char* path, BOOL bFolderOnly = FALSE, BOOL bHasArguments = FALSE);
    explicit CPathParser(int source);
    CPathParser(const CPathParser& other);
    virtual ~CPathParser();

    CPathParser& operator=(const char* text);
    CPathParser& operator=(const CPathParser& other);

    // 0 the process's command line with its arguments, 1 the program file.
    void SetFromSource(int source);
    // With bFolderOnly the last component is a folder too; with bHasArguments
    // whatever follows the (possibly quoted) path is the argument text.
    void SetPath(const char* text, BOOL bFolderOnly = FALSE, BOOL bHasArguments = FALSE);

    BOOL HasDrive() const;
    BOOL IsRelative() const { return m_bRelative; }
    BOOL HasFileName() const;
    BOOL FileExists() const;
    BOOL FolderExists() const;

    CString GetPath(BOOL bWithArguments = FALSE, BOOL bInputText = FALSE);
    // Valid until the next call.
    LPCSTR GetFullPath();
    CString GetShortPath() const;
    CString GetLongPath() const;
    CString GetDrive() const { return m_strDrive; }
    CString GetDriveFolder() const { return m_strDrive + m_strFolder; }
    CString GetFileName() const { return m_strFileName; }
    CString GetExtensionName() const { return m_strExtension; }
    CString GetExtension() const;
    CString GetFileNameExt() const { return m_strFileName + GetExtension(); }

    int GetFolderCount();
    // -1 the whole folder, else one component.
    CString GetFolder(int index);
    // -1 the whole folder, else the drive and components 0 to depth.
    CString GetFolderPath(int depth);
    // bNameOnly takes the server of a UNC path instead of asking the volume.
    CString GetVolumeLabel(BOOL bNameOnly);
    CString GetAbsolutePath(const char* baseFolder) const;
    CString GetRelativePath(const char* fromFolder) const;

    int GetSwitchCount();
    // -1 the whole argument text, else the switch's name (bName) or value.
    CString GetArguments(int index = -1, BOOL bName = FALSE);
    int FindSwitch(const char* name);
    void SetSwitch(const char* name, const char* value);
    void RemoveSwitch(int index);
    void SetArguments(const char* text);

    // pSizeLowHigh receives two DWORDs: the low and the high part.
    BOOL GetFileSize(DWORD* pSizeLowHigh);
    // which: 0 creation, 1 last access, 2 last write.
    BOOL GetFileTime(CTime& out, int which);

    // Drive ("C:"), folder (with its final slash), name and extension (with
    // its dot), as the run-time library's split gives them.
    static void SplitPath(const char* path, CString& drive, CString& dir, CString& name, CString& ext);

protected:
    void Clear();
    // Drive, folder, file name and extension.
    CString RebuiltPath() const;
    void SplitFolders();
    void ParseSwitches();
    void AddSwitch(const CString& name, const CString& value);
    BOOL ReadFileInfo();
    // Removes every '/', '-' and blank; the sign removed becomes the switch's.
    static CString NormaliseSwitchName(const CString& name, char* pcSwitch);

    CString m_strInput;
    CString m_strDrive;
    CString m_strVolumeLabel;
    CStringArray m_arrFolders;
    CString m_strFolder;  // '/' turned into '\', ends with '\' when not empty
    CString m_strFileName;
    CString m_strExtension;  // without dots
    CString m_strArguments;
    CArray<CPathSwitch, const CPathSwitch&> m_arrSwitches;
    BOOL m_bRelative;
    BY_HANDLE_FILE_INFORMATION m_FileInfo;
    CString m_strFullPath;
};

// Adds '\' (or '/') unless the text is empty or already ends with either.
CString AddTrailingBackslash(CString text, BOOL bForwardSlash = FALSE);
// Removes one final '\' or '/'.
CString RemoveTrailingBackslash(CString text);
