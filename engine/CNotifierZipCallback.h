// Hands the archive layer's action progress to the engine's notifier, so the
// windows that follow a run see the action kind, its names and its bytes, and
// a stop request aborts the action.
#pragma once
#include "CProgressNotifier.h"
#include "CZipActionCallback.h"

class CNotifierZipCallback : public CZipActionCallback
{
public:
    explicit CNotifierZipCallback(CProgressNotifier& notifier) : m_notifier(notifier) {}

    bool OnProgress(ULONGLONG nBytes) override;
    void BeginAction(LPCTSTR lpszFileInZip, LPCTSTR lpszExternalFile) override;
    void SetActionTotal(ULONGLONG nTotal) override;
    void EndAction() override;
    bool AddActionBytes(ULONGLONG nBytes) override;

private:
    CProgressNotifier& m_notifier;
};
