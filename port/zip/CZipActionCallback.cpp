/*
 * Keeps the running count of one archive action. BeginAction zeroes both totals, so SetActionTotal
 * has to follow it; AddActionBytes adds a step before OnProgress runs, whose answer it returns.
 */
#include "CZipActionCallback.h"

CZipActionCallback::CZipActionCallback() : m_iType(0), m_uTotalToDo(0), m_uTotalSoFar(0)
{
}

CZipActionCallback::~CZipActionCallback()
{
}

void CZipActionCallback::BeginAction(LPCTSTR lpszFileInZip, LPCTSTR lpszExternalFile)
{
    m_szFileInZip = lpszFileInZip;
    m_szExternalFile = lpszExternalFile;
    m_uTotalToDo = 0;
    m_uTotalSoFar = 0;
}

void CZipActionCallback::SetActionTotal(ULONGLONG nTotal)
{
    m_uTotalToDo = nTotal;
}

void CZipActionCallback::EndAction()
{
}

bool CZipActionCallback::AddActionBytes(ULONGLONG nBytes)
{
    m_uTotalSoFar += nBytes;
    return OnProgress(nBytes);
}
