// A column of panels, each a child dialog under a rounded, shaded caption.
// Clicking a caption folds its panel up or down in a short animation that
// halves the distance to the target height on every tick. The window tells
// its parent through WM_COMMAND (its id, its handle): code 1 when a fold
// starts, code 2 when a panel's fold has ended.
#pragma once
#include <afxwin.h>

#include <vector>

#include "CFontHolder.h"

class CCollapsiblePanelWnd : public CWnd
{
public:
    enum {
        StyleNoScrollBar = 0x80,
        NotifyFoldStarted = 1,
        NotifyFoldEnded = 2,
        AnimationTimer = 22,
        AnimationTick = 50,
    };
    // The twelve appearance values, in the order SetColors takes them.
    enum {
        AppBackground, AppText, AppTextDisabled, AppTextHot, AppCaptionTop, AppCaptionBottom,
        AppDisabledTop, AppDisabledBottom, AppHotTop, AppHotBottom, AppFrame, AppCornerRadius,
        AppCount
    };

    CCollapsiblePanelWnd();
    ~CCollapsiblePanelWnd() override;

    int SetStyle(int style);
    int GetStyle() const { return m_nStyle; }
    // -1 when the caption cannot be copied.
    int AddPanel(HWND hPanel, LPCSTR caption, int image, COLORREF textColour);
    // The panel windows stay as they are.
    void RemoveAllPanels();
    int GetPanelCount() const { return static_cast<int>(m_panels.size()); }
    BOOL IsPanelExpanded(int index) const;
    BOOL ExpandPanel(int index, BOOL expand, BOOL animate);
    void LoadIcons(UINT collapsedIconId, UINT expandedIconId);
    void SetMargins(int horizontal, int vertical);
    void SetColors(DWORD background, DWORD text, DWORD textDisabled, DWORD textHot, DWORD captionTop,
                   DWORD captionBottom, DWORD disabledTop, DWORD disabledBottom, DWORD hotTop, DWORD hotBottom,
                   DWORD frame, DWORD cornerRadius);
    // The panel's body, or with its caption; empty for an index out of range.
    CRect GetPanelRect(int index, BOOL withCaption);
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    HWND GetPanelWindow(int index) const;
    DWORD GetAppearance(int which) const { return m_appearance[which]; }

    int m_nAnimationTime;  // ms a fold takes
    CFontHolder m_textFont;

protected:
    struct Panel
    {
        HWND hWnd;
        int image;
        BYTE expanded;
        char* caption;
        COLORREF textColour;
        COLORREF captionTop;
        COLORREF captionBottom;
        HBITMAP hCaptionBitmap;
        int width;
        int fullHeight;
        DWORD animationEnd;
        int currentHeight;
    };

    void RecalcMetrics();
    void RepositionPanels();
    void UpdateScrollBar();
    void Notify(int code);
    void FreeCaptionBitmaps();
    void DrawCaption(CDC* pDC, Panel& panel, const CRect& area);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    std::vector<Panel*> m_panels;
    int m_nSelected;
    HFONT m_hCaptionFont;
    HFONT m_hFont;  // the window's font (WM_SETFONT)
    int m_nStyle;
    DWORD m_appearance[AppCount];
    HICON m_hExpandedIcon;
    HICON m_hCollapsedIcon;
    BOOL m_bIconsOwned;
    int m_nHorzMargin;
    int m_nVertMargin;
    int m_nGap;
    int m_nCaptionHeight;
    int m_nHeaderHeight;
    WORD m_nClientWidth;
    WORD m_nClientHeight;
};
