/*
 * Relays the archive's action events to the notifier after the base class has handled begin, total
 * and end. The notifier's answer to the progress calls goes back to the archive.
 */
#include "CNotifierZipCallback.h"

bool CNotifierZipCallback::OnProgress(ULONGLONG nBytes)
{
    return m_notifier.OnProgress(nBytes) != FALSE;
}

void CNotifierZipCallback::BeginAction(LPCTSTR lpszFileInZip, LPCTSTR lpszExternalFile)
{
    CZipActionCallback::BeginAction(lpszFileInZip, lpszExternalFile);
    // The archive sets the kind just before it begins an action.
    m_notifier.m_nActionKind = m_iType;
    m_notifier.BeginAction(lpszFileInZip, lpszExternalFile);
}

void CNotifierZipCallback::SetActionTotal(ULONGLONG nTotal)
{
    CZipActionCallback::SetActionTotal(nTotal);
    m_notifier.SetActionTotal(nTotal);
}

void CNotifierZipCallback::EndAction()
{
    CZipActionCallback::EndAction();
    m_notifier.EndAction();
}

bool CNotifierZipCallback::AddActionBytes(ULONGLONG nBytes)
{
    // Counted before the notifier is asked, so the total includes these bytes even when it answers
    // FALSE.
    m_uTotalSoFar += nBytes;
    return m_notifier.AddActionBytes(nBytes) != FALSE;
}
