// Stands between the start page and an interactive backup: the engine
// collects the selection on its worker while the running totals show, the
// destination is checked for room and the discs or disks the backup needs
// are counted; then the user starts the backup (or a countdown does), or the
// dialog ends with the code of the page that can fix the problem.
#pragma once
#include <afxwin.h>

class CDlg_Verification : public CDialog
{
public:
    enum { IDD = 2040 };
    // Results besides IDOK and IDCANCEL: nothing to back up, no room.
    enum { kNoData = 5009, kNoSpace = 5011 };
    enum { kCollectTimer = 1, kCountdownTimer = 2, kStatusTimer = 3 };

    explicit CDlg_Verification(CWnd* pParent = NULL);

    // Media a backup spans, 0 when the count cannot be known. Discs: the
    // first holds firstCapacity, every further one the size its disc code
    // says (CD or DVD; *pFormatId gets the string to show the count with),
    // at most 101 in all. Disks: the estimate over the capacity, plus one.
    static int CountDiscs(ULONGLONG firstCapacity, int discCode, ULONGLONG estimate, UINT* pFormatId);
    static int CountDisks(ULONGLONG capacity, ULONGLONG estimate);

    // Period of the totals' refresh and of the countdown's tick (tests shorten it).
    UINT m_nTickMs;
    // The collection names every file it reads: the status line follows at
    // most this often (0: at once).
    UINT m_nStatusMs;

    CString m_strFreeSpace;   // 2075
    CString m_strItemCount;   // 2066
    CString m_strTotalSize;   // 2065
    CString m_strEstimate;    // 2067
    int m_nCountdown;         // seconds left before the automatic start

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override;

    afx_msg void OnStart();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnVerifyDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The engine's calls, one place each (tests put scripted ones in their place).
    virtual BOOL StartCollection();
    virtual int CheckDestinationSpace(ULONGLONG ullBytes);
    virtual ULONGLONG GetVolumeCapacity();

    // FALSE (after the message) when the free space of a folder or removable
    // destination cannot be read: a missing drive, share or disk.
    BOOL CheckDestinationReadable();
    void ShowTotals();
    void ShowMediaCount();
    void ShowCountdown();
    void ShowStatus(const CString& text);
    void FlushStatus();

    CString m_strWaitingStatus;
    CString m_strVerifying;  // loaded once: the collection waits for each status text
    BOOL m_bStatusWaiting;
    DWORD m_dwLastStatus;
};
