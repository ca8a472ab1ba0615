#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <windows.h>

#include <cstdio>

#include "CDataBase.h"
#include "CRegKeyItem.h"

// Produces .reg files of registry keys: exports through the registry editor,
// the program's own REGEDIT4 writer, merged exports, and the rewrite of the
// editor's Unicode files as ANSI REGEDIT4. The base's lists stay unused.
class CDataRegFile : public CDataBase
{
public:
    explicit CDataRegFile(CString strFolder);
    CDataRegFile(CString strFileName, CString strKey, CString strFolder);

    // An empty folder means a new folder inside the run's work folder; when
    // that cannot be made, every export fails.
    int Initialize(CString strFolder);
    void SetFileName(CString strFileName) { m_strFileName = strFileName; }
    void SetKey(CString strKey) { m_strKey = strKey; }
    void SetKeyList(CObArray* pKeyList) { m_pKeyList = pKeyList; }
    CString GetFolder() const { return m_strFolder; }
    // Empty without a folder: a file is never written at a drive root.
    CString GetPath() const { return m_strFolder.IsEmpty() ? CString() : m_strFolder + "\\" + m_strFileName; }

    CString ExportUserKey();
    CString ExportKey(BOOL bUseRegedit, BOOL bConvert);
    CString WriteKeyValues(CString strKey, CStringArray* pValueNames);
    CString ExportKeyList(BOOL bConvert);

    // FALSE when the program does not start; *pExitCode gets its exit code.
    BOOL RunProgram(CString strCommandLine, DWORD* pExitCode = NULL);
    void ConvertToRegedit4(CString strPath);
    BOOL AppendRegFile(CString strTarget, CString strSource);

    void WriteListedValues(HKEY hRoot, CString strSubKey, FILE* pFile, CString strKeyName, CStringArray* pNames);
    void WriteAllValues(HKEY hRoot, CString strSubKey, FILE* pFile, CString strKeyName);
    static void FormatValue(DWORD dwType, const BYTE* pData, DWORD dwLength, CString& strText);
    // Rewrites the paths inside a .reg file as path macros; the program's
    // own macros only when a program folder is given.
    BOOL CollapseMacrosInFile(CString strPath, CString strProgramFolder);

    // "C:\Windows\regedit.exe" quoted, the way every export starts it.
    static CString RegeditCommand();

private:
    CString m_strFolder;
    CString m_strFileName;
    CString m_strKey;
    CObArray* m_pKeyList = nullptr;
};

BOOL ConvertUnicodeFile(CString strPath);
BOOL HKeyFromName(CString strKeyName, HKEY& hRoot, CString& strSubKey);
