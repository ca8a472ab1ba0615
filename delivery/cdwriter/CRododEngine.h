// The only code that talks to the recording SDK (PRIMOSDK.dll): recorders,
// discs, disc images, writing, erasing, and the progress record sent to a
// window as WM_DISC_PROGRESS. Everything runs on the user-interface thread: a
// long operation is started, then messages are pumped while the progress
// window's timer 100 polls the SDK.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <afxtempl.h>
#include <afxmt.h>

#include <ctime>
#include <functional>

#include "CDiscUnitInfo.h"

const UINT WM_DISC_MEDIA_ARRIVED = 2025;
const UINT WM_DISC_MEDIA_REMOVED = 2026;
const UINT WM_DISC_PROGRESS = 2028;
// The progress window's timer that polls the SDK.
const UINT_PTR kDiscTimerId = 100;

struct CDiscProgressInfo
{
    DWORD dwTotal;
    DWORD dwCurrent;
    DWORD dwSpeed;         // the set speed, then the measured multiple of 1x
    DWORD dwUnit;
    DWORD dwStartTime;     // time_t
    DWORD dwMeasureTime;   // time_t of the last rate measurement, 0 none yet
    DWORD dwEstimate;      // estimated seconds in all, from the start
    DWORD dwMode;          // 0 writing, 2 at the end, 3 verifying
    DWORD dwPercent;       // 0-98
    DWORD dwRemaining;     // seconds
    DWORD dwMeasureSectors;
    DWORD dwMediumKind;
};

class CRododEngine
{
public:
    enum Operation { opWrite = 6, opErase = 11 };
    static const int kOpVerify = static_cast<int>(0x80000000);

    CRododEngine();
    virtual ~CRododEngine();

    void ResetState();
    // 0, or 55 when the SDK cannot be started.
    int Initialize();
    BOOL IsInitialized() const { return m_bInitialized; }
    DWORD GetHandle() const { return m_dwHandle; }
    BOOL Uninitialize();

    BOOL EnumerateUnits();
    int GetUnitCount() const { return m_nUnitCount; }
    int GetRecorderCount() const { return m_nRecorderCount; }
    INT_PTR GetRecorderListSize() const { return m_arrUnits.GetSize(); }
    const CDiscUnitInfo& GetRecorder(INT_PTR i) const { return *m_arrUnits[i]; }
    BOOL FindUnit(DWORD* pUnit, CDiscUnitInfo& out);

    BOOL GetDiscInfoEx(DWORD* pUnit, DWORD flags, DWORD* pMediumType, DWORD* pFormat, DWORD* pErasable,
                       DWORD* pSessions, DWORD* pUsed, DWORD* pFree);
    BOOL GetDiscInfo2(DWORD* pUnit, DWORD* pMediumType, DWORD* pMediumId, DWORD* pProtect, DWORD* pMediumKind);
    BOOL GetDiscInfo(DWORD* pUnit, DWORD* pMediumType, DWORD* pFormat, DWORD* pErasable, DWORD* pSessions,
                     DWORD* pUsed, DWORD* pFree);
    BOOL GetDiscSpace(DWORD* pUnit, ULONGLONG* pFree, ULONGLONG* pUsed, ULONGLONG* pCapacity);
    BOOL GetSpeedList(DWORD* pUnit, CDWordArray& speeds);

    BOOL NewImage(DWORD unit, CString& volumeLabel, DWORD session, DWORD flags, DWORD swap, CString& workPath);
    BOOL AddFile(CString& imagePath, CString& sourcePath);
    void SetSpeed(DWORD speed) { m_dwSpeed = speed; }
    void SetWriteFlags(DWORD flags) { m_dwWriteFlags = flags; }
    // The window must call UpdateProgress on its timer 100 while an
    // operation runs; without one the operation never ends.
    void SetWindow(HWND hWnd) { m_hWndProgress = hWnd; }
    HWND GetWindow() const { return m_hWndProgress; }

    BOOL WriteImage(DWORD unit, BOOL bVerify);
    BOOL EraseDisc(DWORD unit, BOOL bSecondMode);
    void UpdateProgress();
    void Abort();
    BOOL MoveMedium(DWORD unit, BOOL bEject, BOOL bUseAIN, BOOL* pReady);
    BOOL IsBusy() const { return m_bBusy; }

    CString GetLastErrorText() const { return m_csLastError; }
    CString* GetErrorText(CString* pOut, DWORD error, CString function);

    // The record of a poll with total > 0, and the estimate behind it.
    void UpdateProgressRecord(CDiscProgressInfo& record, DWORD current, DWORD total);
    // Seconds to write the sectors at the record's speed; -1 when the speed
    // is 0 (no estimate can be made).
    int EstimateSeconds(DWORD sectors) const;
    CDiscProgressInfo& GetProgressRecord() { return m_Progress; }

    // Periods, in milliseconds; tests shorten them.
    UINT m_nTimerPeriod = 1000;
    UINT m_nStartDelay = 1000;
    UINT m_nReadyPoll = 500;
    // The clock of the progress record (time_t seconds); tests set it.
    std::function<time_t()> m_fnNow;
    // The name the units are blocked under.
    CString m_csOwnerName = "QXRST";

private:
    void LockUnits(DWORD* pUnits, BOOL bLock);
    void ReleaseUnits(BOOL bEject);
    void StartProgress(BOOL bVerify);
    void WaitForCompletion();
    void SetDone();
    void SetCurrentUnit(DWORD unit);
    void SetError(DWORD error, const char* function);
    time_t Now() const { return m_fnNow ? m_fnNow() : time(NULL); }
    BOOL WaitUntilReady(DWORD unit, int tries);
    static void OnDeviceState(DWORD event, DWORD unit);

    CTypedPtrArray<CObArray, CDiscUnitInfo*> m_arrUnits;
    DWORD m_dwRelease = 0;
    BOOL m_bStreamFileSystem = FALSE;
    DWORD m_dwHandle = 0;
    BOOL m_bInitialized = FALSE;
    int m_nUnitCount = 0;
    int m_nRecorderCount = 0;
    CString m_csLastError;
    DWORD m_arrCurrentUnits[65];
    HWND m_hWndProgress = NULL;
    volatile BOOL m_bBusy = FALSE;
    int m_nOperation = 0;
    volatile BOOL m_bAbort = FALSE;
    DWORD m_dwSC = 0, m_dwSQ = 0;
    BOOL m_bDriveError = FALSE;
    int m_nExtraTicks = 0;
    BOOL m_bImageOpen = FALSE;
    CDiscProgressInfo m_Progress;
    DWORD m_dwSpeed = 0;
    DWORD m_dwWriteFlags = 0;
    DWORD m_dwWriteMethod = 0;
    DWORD m_dwLastRateSectorsPerSecond = 0;
    CRITICAL_SECTION m_cs;
    BOOL m_bLockCreated = FALSE;

    static CRododEngine* s_pInstance;
};
