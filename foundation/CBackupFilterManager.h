// Path macros: the machine's special folders, its computer and user name and a
// chosen program's folder and file stand as "$$P_...$$" placeholders in what
// goes into an archive (collapse), and become the local values again on
// restore (expand), in single texts and inside whole files.
//
// Collapsing matches without regard to case and splices the macro into the
// text, so the rest keeps its case. The computer and user names are replaced
// only as whole path components. One set of program paths serves the whole
// process: a SetAppPath call and the rewrites that depend on it belong together.
#pragma once
#include <windows.h>
#include <afx.h>
#include <string>

class CTraceScope;

class CBackupFilterManager {
public:
    CBackupFilterManager();
    virtual ~CBackupFilterManager() {}

    // Without bNameMacros the computer and user names stay out of the table
    // (the update program expands only folders).
    void BuildMacroTable(BOOL bNameMacros = TRUE);

    // Empties the table and its 8.3 lists.
    void ClearMacroTable();
    // Appends one table entry (upper-cased) and, for a folder with an 8.3 form of
    // its own, that form.
    void AddMacro(const CString& strMacro, const CString& strPath);

    void SetAppPath(CString strProgramFolder, CString strProgramFile);

    // TRUE when anything was replaced.
    BOOL ExpandMacros(CString& strText, BOOL bAppMacros, BOOL bDoubleBackslash);
    // TRUE when anything was replaced, and for an empty text.
    BOOL CollapseMacros(CString& strText, BOOL bAppMacros, BOOL bDoubleBackslash);

    // The same inside a file: text files line by line (a UTF-16 file with its
    // mark stays UTF-16), other files string by string among their bytes. A
    // file is rewritten only when something was replaced, and keeps its line
    // ends, times and attributes. FALSE when a text file cannot be read or the
    // rewritten file cannot take the old one's place; a file that cannot be
    // opened as bytes is left alone (TRUE).
    BOOL FilterFile(CString& strPath, BOOL bAppMacros, BOOL bDoubleBackslash);
    BOOL FilterFile_Reverse(CString& strPath, BOOL bAppMacros, BOOL bDoubleBackslash);

    static BOOL IsTextFileType(CString strPath);

    CStringArray m_arrMacros;
    CStringArray m_arrPaths;
    CStringArray m_arrShortPaths;
    CStringArray m_arrShortPathMacros;
    CString m_strAppPath;
    CString m_strAppPathExe;
    CString m_strAppPathShort;
    CString m_strAppPathExeShort;

private:
    BOOL RewriteFile(CTraceScope& scope, const CString& strPath, BOOL bExpand, BOOL bAppMacros,
                     BOOL bDoubleBackslash);
    BOOL RewriteTextFile(CTraceScope& scope, const CString& strPath, BOOL bExpand, BOOL bAppMacros,
                         BOOL bDoubleBackslash);
    BOOL RewriteBinaryFile(CTraceScope& scope, const CString& strPath, BOOL bExpand, BOOL bAppMacros,
                           BOOL bDoubleBackslash);
};

extern CBackupFilterManager theFilterManager;
