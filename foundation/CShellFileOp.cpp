/*
 * Builds the source and target path lists and a title, then hands them to SHFileOperationA.
 * AddFile writes into buffers that Grow enlarges; as realloc may move them, SyncRecord refreshes
 * the pointers in m_op after such changes and again in Run. The lists survive a run, so ClearList
 * is needed before paths for an unrelated operation are added.
 */
#include <windows.h>

#include "CShellFileOp.h"

#include <stdlib.h>
#include <string.h>

CShellFileOp::CShellFileOp()
    : m_nFromCapacity(0), m_nToCapacity(0), m_nFromLength(0), m_nToLength(0), m_op(), m_pszTo(NULL),
      m_pszFrom(NULL)
{
}

CShellFileOp::CShellFileOp(HWND hOwner, int nOperation, CString strFrom, CString strTo, FILEOP_FLAGS fFlags,
                           CString strTitle)
    : CShellFileOp()
{
    SetOwner(hOwner);
    AddFile(FALSE, strFrom);
    AddFile(TRUE, strTo);
    SetFlags(fFlags);
    SetTitle(strTitle);
    Run(static_cast<UINT>(nOperation));
}

CShellFileOp::~CShellFileOp()
{
    free(m_pszFrom);
    free(m_pszTo);
}

void CShellFileOp::SyncRecord()
{
    m_op.pFrom = m_pszFrom;
    m_op.pTo = m_pszTo;
    // The record only borrows this pointer from m_strTitle, so it has to be refreshed whenever the
    // title changes.
    m_op.lpszProgressTitle = m_strTitle.IsEmpty() ? NULL : m_strTitle.GetString();
}

void CShellFileOp::Grow(BOOL bTarget, int nSize)
{
    char*& list = bTarget ? m_pszTo : m_pszFrom;
    int& capacity = bTarget ? m_nToCapacity : m_nFromCapacity;
    if (nSize <= capacity)
        return;
    bool fresh = list == NULL;
    // The result goes into a separate pointer, so if memory runs out the old list is still held
    // and is freed by the destructor.
    char* p = static_cast<char*>(realloc(list, nSize));
    if (p == NULL)
        AfxThrowMemoryException();
    if (fresh)
        p[0] = 0;
    list = p;
    capacity = nSize;
    SyncRecord();
}

void CShellFileOp::AddFile(BOOL bTarget, CString strPath)
{
    int& length = bTarget ? m_nToLength : m_nFromLength;
    int nPath = strPath.GetLength();
    // Room for the path, its NUL and the list's closing NUL. Adding "a.txt" to an empty list asks
    // for 7 bytes and sets length to 6, so the next path starts on the closing NUL and overwrites
    // it.
    Grow(bTarget, length + nPath + 2);
    char* list = bTarget ? m_pszTo : m_pszFrom;
    memcpy(list + length, strPath.GetString(), nPath + 1);
    length += nPath + 1;
    list[length] = 0;
}

void CShellFileOp::ClearList(BOOL bTarget)
{
    if (bTarget) {
        free(m_pszTo);
        m_pszTo = NULL;
        m_nToCapacity = m_nToLength = 0;
    } else {
        free(m_pszFrom);
        m_pszFrom = NULL;
        m_nFromCapacity = m_nFromLength = 0;
    }
    SyncRecord();
}

void CShellFileOp::Reserve(BOOL bTarget, int nSize)
{
    Grow(bTarget, nSize + 1);
}

void CShellFileOp::SetTitle(CString strTitle)
{
    m_strTitle = strTitle;
    SyncRecord();
}

void CShellFileOp::SetTitle(UINT nStringID)
{
    CString text;
    text.LoadString(nStringID);
    SetTitle(text);
}

int CShellFileOp::Run(UINT wFunc)
{
    m_op.fAnyOperationsAborted = FALSE;
    m_op.wFunc = wFunc;
    SyncRecord();
    return SHFileOperationA(&m_op);
}
