/*
 * Passes the archive's callbacks on to the notifier and returns its BOOL answers as bool, so the
 * notifier decides whether the archive goes on. BeginAction and SetActionTotal let the base class
 * do its part first.
 */
#include "CNotifierActionCallback.h"

bool CNotifierActionCallback::OnProgress(ULONGLONG nBytes)
{
    return m_pNotifier->OnProgress(nBytes) != FALSE;
}

void CNotifierActionCallback::BeginAction(LPCTSTR lpszFileInZip, LPCTSTR lpszExternalFile)
{
    CZipActionCallback::BeginAction(lpszFileInZip, lpszExternalFile);
    // The test runs under a kind of its own that the archive must not replace.
    if (m_pNotifier->m_nActionKind <= CProgressNotifier::kReplace)
        m_pNotifier->m_nActionKind = m_iType;
    m_pNotifier->BeginAction(lpszFileInZip, lpszExternalFile);
}

void CNotifierActionCallback::SetActionTotal(ULONGLONG nTotal)
{
    CZipActionCallback::SetActionTotal(nTotal);
    m_pNotifier->SetActionTotal(nTotal);
}

void CNotifierActionCallback::EndAction()
{
    m_pNotifier->EndAction();
}

bool CNotifierActionCallback::AddActionBytes(ULONGLONG nBytes)
{
    // The running total is updated here because this override does not call the base method.
    m_uTotalSoFar += nBytes;
    return m_pNotifier->AddActionBytes(nBytes) != FALSE;
}
