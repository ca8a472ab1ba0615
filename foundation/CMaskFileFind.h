// A folder walk that yields the dots entries, the sub-folders and the files
// whose names match a ";"-separated mask list. Used like CFileFind:
//   BOOL more = ff.FindFirst();
//   while (more) { more = ff.FindNextMatch(); ...handle the current entry... }
// Files that do not match are skipped before they become current, so the
// current entry is always one to handle.
#pragma once
#include <windows.h>

#include <afx.h>

class CMaskFileFind : public CFileFind
{
public:
    CMaskFileFind() : m_strMask("*.*") {}

    void SetMask(CString strMask);  // empty: "*.*"
    void SetFolder(CString strFolder) { m_strFolder = strFolder; }
    const CString& GetMask() const { return m_strMask; }
    const CString& GetFolder() const { return m_strFolder; }

    // Starts the walk over the folder; FALSE when there is nothing to yield.
    BOOL FindFirst();
    // Makes the next wanted entry current; FALSE when it is the last one.
    BOOL FindNextMatch();

protected:
    // Moves the entry waiting to become current past unwanted files; FALSE
    // when none is left.
    BOOL SkipUnwanted();

    CString m_strFolder;
    CString m_strMask;
    CString m_strPattern;
};
