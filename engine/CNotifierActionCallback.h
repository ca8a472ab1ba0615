// Hands the archive layer's action callbacks to the engine's notifier, which
// keeps the counters the run's window reads.
#pragma once
#include "CProgressNotifier.h"
#include "CZipActionCallback.h"

class CNotifierActionCallback : public CZipActionCallback
{
public:
    explicit CNotifierActionCallback(CProgressNotifier* pNotifier) : m_pNotifier(pNotifier) {}

    bool OnProgress(ULONGLONG nBytes) override;
    void BeginAction(LPCTSTR lpszFileInZip, LPCTSTR lpszExternalFile) override;
    void SetActionTotal(ULONGLONG nTotal) override;
    void EndAction() override;
    bool AddActionBytes(ULONGLONG nBytes) override;

private:
    CProgressNotifier* m_pNotifier;
};
