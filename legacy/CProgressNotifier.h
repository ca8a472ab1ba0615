// Progress and notifications of the restore run, posted to the progress
// page; also the zip library's action callback during the run.
#pragma once
#include <afx.h>

#include "CEventEx.h"
#include "CZipActionCallback.h"

namespace extractor {

enum {
    WM_RESTORE_PROGRESS = WM_USER + 101,
    WM_RESTORE_NOTIFY = WM_USER + 105,
};

// Notification codes of WM_RESTORE_NOTIFY. The texts of 4 and 5 are heap
// CStrings made for that message; the receiver deletes them.
enum {
    kNotifyCaption = 4,
    kNotifyTarget = 5,
    kNotifyFinished = 6,
    kNotifyStarted = 7,
    kNotifyItemDone = 8,
    kNotifyFinishedFailed = 9,
    kNotifyDiscAborted = 26,
};

class CBackupManager;

class CProgressNotifier : public CZipActionCallback
{
public:
    CProgressNotifier();

    void Reset(DWORD total);
    void SetRunning();
    void Finish(BYTE code);
    void PostProgress();
    void PostNotify(UINT code, LPARAM value);
    void PostText(UINT code, const CString& text);
    BOOL AddProgress(DWORD bytes);

    void Init(LPCTSTR member, LPCTSTR target) { BeginAction(member, target); }
    void SetTotal(ULONGLONG total) { SetActionTotal(total); }
    bool Callback(int bytes) { return AddProgress(static_cast<DWORD>(bytes)) != FALSE; }
    void CallbackEnd();
    void Step(DWORD bytes);

    bool OnProgress(ULONGLONG nBytes) override;
    void EndAction() override { CallbackEnd(); }

    BYTE m_bRangeChanged;
    DWORD m_nDone;
    DWORD m_nGrandTotal;
    CBackupManager* m_pEngine;
    CEventEx m_RunningEvent;
    CEventEx m_StopEvent;
    HWND m_hWnd;
    // 1 while a progress message waits in the page's queue: one at a time, so
    // the page's own messages (a click on Abort, the close box) are not
    // queued behind thousands of them.
    volatile LONG m_nProgressPending;

private:
    enum { kUncountedKinds = 0x416 };
};

}  // namespace extractor
