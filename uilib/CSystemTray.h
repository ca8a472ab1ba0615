// One icon in the taskbar's notification area: add, hide, show and remove
// it, change its icon and tip, show balloon texts, animate it through a list
// of icons, and turn mouse clicks on it into menu commands for a target
// window. The icon comes back by itself when the taskbar is re-created.
//
// The shell's messages reach the object through its own hidden popup window
// (or through the parent given at creation, which then forwards the callback
// message to OnTrayNotification).
#pragma once
#include <afxwin.h>
#include <afxtime.h>
#include <shellapi.h>

#include <vector>

class CSystemTray : public CWnd
{
    DECLARE_DYNCREATE(CSystemTray)
public:
    enum { kTipLength = 128, kBalloonLength = 256, kBalloonTitleLength = 64 };
    enum { kAnimationTimer = 4567 };

    CSystemTray();
    ~CSystemTray() override;

    // FALSE on a shell without notification icons or when the window cannot
    // be made. nTimeout is in seconds.
    BOOL Create(CWnd* pParent, UINT uCallbackMessage, LPCSTR szTip, HICON hIcon, UINT uID,
                BOOL bHidden = FALSE, LPCSTR szBalloonTip = NULL, LPCSTR szBalloonTitle = NULL,
                DWORD dwBalloonIcon = NIIF_NONE, UINT uBalloonTimeout = 10);

    BOOL IsEnabled() const { return m_bShellOK && m_bEnabled; }
    BOOL IsVisible() const { return IsEnabled() && !m_bIconHidden && !m_bIconRemoved; }

    BOOL AddIcon();
    BOOL RemoveIcon();
    // The hidden state where the shell knows it; older shells lose the icon.
    BOOL HideIcon();
    BOOL ShowIcon();
    BOOL MoveToRight();
    BOOL SetIconFocus();

    BOOL SetIcon(HICON hIcon);
    BOOL SetIcon(LPCSTR lpszIconName);
    BOOL SetIcon(UINT nIDResource) { return SetIcon(MAKEINTRESOURCEA(nIDResource)); }
    BOOL SetStandardIcon(LPCSTR lpIconName);
    HICON GetIcon() const { return m_IconData.hIcon; }

    BOOL SetTooltipText(LPCSTR pszTip);
    BOOL SetTooltipText(UINT nID);
    CString GetTooltipText() const { return m_IconData.szTip; }

    BOOL ShowBalloon(LPCSTR szText, LPCSTR szTitle = NULL, DWORD dwIcon = NIIF_NONE, UINT uTimeout = 10);

    // The list of icons an animation steps through.
    BOOL SetIconList(UINT uFirstIconID, UINT uLastIconID);
    BOOL SetIconList(const HICON* pHIconList, UINT nNumIcons);
    void RemoveIconList();
    // nSeconds 0: until StopAnimation.
    BOOL Animate(UINT nDelayMilliSeconds, int nNumSeconds = 0);
    BOOL StepAnimation();
    BOOL StopAnimation();
    BOOL IsAnimating() const { return m_nAnimTimer != 0; }

    void SetTargetWnd(CWnd* pTargetWnd) { m_pCommandWnd = pTargetWnd; }
    CWnd* GetTargetWnd() const;
    BOOL SetCallbackMessage(UINT uCallbackMessage);
    UINT GetCallbackMessage() const { return m_IconData.uCallbackMessage; }
    BOOL SetMenuDefaultItem(UINT uItem, BOOL bByPos);
    void GetMenuDefaultItem(UINT& uItem, BOOL& bByPos) const
    {
        uItem = m_nMenuDefault;
        bByPos = m_bMenuDefaultByPos;
    }

    // The callback message's handler: TRUE when it acted on it.
    virtual LRESULT OnTrayNotification(WPARAM uID, LPARAM lEvent);
    // Called with the icon's menu before it is shown.
    virtual void CustomizeMenu(CMenu*) {}

    // Animates a window into the notification area and back.
    static void MinimiseToTray(CWnd* pWnd, BOOL bForceAnimation = FALSE);
    static void MaximiseFromTray(CWnd* pWnd, BOOL bForceAnimation = FALSE);
    static void GetTrayWndRect(LPRECT lprect);

    NOTIFYICONDATAA m_IconData;
    BOOL m_bShellOK;
    BOOL m_bEnabled;
    BOOL m_bIconHidden;
    BOOL m_bIconRemoved;
    BOOL m_bReAddPending;
    BOOL m_bBalloonSupport;
    std::vector<HICON> m_arrAnimIcons;
    UINT_PTR m_nAnimTimer;
    int m_nAnimIndex;
    COleDateTime m_AnimStart;
    int m_nAnimSeconds;
    HICON m_hSavedIcon;
    UINT m_nMenuDefault;
    BOOL m_bMenuDefaultByPos;
    CWnd* m_pCommandWnd;

protected:
    BOOL Notify(DWORD dwMessage);
    void OnTaskbarCreated();
    static HWND GetHiddenParent();

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()
};
