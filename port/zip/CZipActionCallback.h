// Progress of the archive's actions. The archive sets the kind, then calls
// BeginAction, SetActionTotal, AddActionBytes for every step (a FALSE answer
// stops the action) and EndAction.
#pragma once
#include <afx.h>

class CZipActionCallback
{
public:
    CZipActionCallback();
    virtual ~CZipActionCallback();

    // The step's bytes; FALSE makes the archive abort the action.
    virtual bool OnProgress(ULONGLONG nBytes) = 0;
    virtual void BeginAction(LPCTSTR lpszFileInZip, LPCTSTR lpszExternalFile);
    virtual void SetActionTotal(ULONGLONG nTotal);
    virtual void EndAction();
    // Counts the bytes as done and reports them through OnProgress.
    virtual bool AddActionBytes(ULONGLONG nBytes);

    CString m_szFileInZip;
    int m_iType;  // a CZipArchive::CallbackType bit
    CString m_szExternalFile;
    ULONGLONG m_uTotalToDo;
    ULONGLONG m_uTotalSoFar;
};
