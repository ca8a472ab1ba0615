// The shell's file operation (copy, move, delete, rename with its own
// progress and confirmations) over source and target lists that grow as
// paths are added. Each list is NUL-separated and ends with one more NUL.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <afx.h>

class CShellFileOp
{
public:
    CShellFileOp();
    // Runs the operation at once: 1 move, 2 copy, 3 delete, 4 rename.
    CShellFileOp(HWND hOwner, int nOperation, CString strFrom, CString strTo, FILEOP_FLAGS fFlags,
                 CString strTitle);
    virtual ~CShellFileOp();
    CShellFileOp(const CShellFileOp&) = delete;
    CShellFileOp& operator=(const CShellFileOp&) = delete;

    void AddFile(BOOL bTarget, CString strPath);
    void ClearList(BOOL bTarget);
    // Grows the list to nSize + 1 bytes.
    void Reserve(BOOL bTarget, int nSize);

    void SetTitle(CString strTitle);  // empty: no title
    void SetTitle(UINT nStringID);
    void SetOwner(HWND hOwner) { m_op.hwnd = hOwner; }
    void SetFlags(FILEOP_FLAGS fFlags) { m_op.fFlags = fFlags; }
    FILEOP_FLAGS GetFlags() const { return m_op.fFlags; }
    BOOL AnyOperationsAborted() const { return m_op.fAnyOperationsAborted; }

    // SHFileOperation's result: 0 on success.
    int Copy() { return Run(FO_COPY); }
    int Move() { return Run(FO_MOVE); }
    int Delete() { return Run(FO_DELETE); }
    int Rename() { return Run(FO_RENAME); }

    // The list as it is handed to the shell (NULL when empty).
    const char* GetList(BOOL bTarget) const { return bTarget ? m_pszTo : m_pszFrom; }

protected:
    int Run(UINT wFunc);
    void Grow(BOOL bTarget, int nSize);
    void SyncRecord();

    int m_nFromCapacity;
    int m_nToCapacity;
    int m_nFromLength;  // bytes up to and including the last path's NUL
    int m_nToLength;
    SHFILEOPSTRUCTA m_op;
    char* m_pszTo;
    char* m_pszFrom;
    CString m_strTitle;
};
