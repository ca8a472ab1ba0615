// The small icon button of the dialogs (folder-browse buttons beside path
// fields): an owner-drawn push button with an icon, a flat look that lights
// up while the mouse is over it, a check-box mode and a default-button frame.
// The template button becomes owner-drawn when it is subclassed.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

// Results of the setters.
#define FLATBTN_OK 0
#define FLATBTN_BADICON 1        // the icon's information could not be read
#define FLATBTN_BADPRESSSTYLE 6  // unknown pressed-offset style

class CFlatButton : public CButton
{
public:
    CFlatButton();
    ~CFlatButton() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void PaintBackground(CDC* pDC, RECT* pRect);
    virtual void PaintBorder(CDC* pDC, RECT* pRect);
    virtual void PaintIcon(CDC* pDC, BOOL bHasText, RECT* pItem, RECT* pCaption, BOOL bPressed, BOOL bDisabled);
    virtual void PaintBitmap(CDC* pDC, BOOL bHasText, RECT* pItem, RECT* pCaption, BOOL bPressed, BOOL bDisabled);
    virtual void PaintText(CDC* pDC, LPCSTR lpszText, RECT* pItem, RECT* pCaption, BOOL bPressed,
                           BOOL bDisabled);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Icons by id from the module that holds them; a second id of 0 means none,
    // -2 a grey copy of the first.
    DWORD SetIcon(int nIconIn, int nIconOut = 0);
    // The button owns the icons from now on.
    DWORD SetIcon(HICON hIconIn, HICON hIconOut = NULL);
    DWORD SetFlat(BOOL bFlat = TRUE, BOOL bRepaint = TRUE);
    // 0: (1, 1); 1: (0, 2).
    DWORD SetPressedOffset(BYTE byStyle, BOOL bRepaint = TRUE);
    DWORD SetChecked(BOOL bChecked, BOOL bRepaint = TRUE);  // check-box mode only
    BOOL IsChecked() const { return m_bChecked; }
    DWORD ResetColors(BOOL bRepaint = TRUE);
    DWORD SetLink(LPCSTR lpszLink);

    // A grey copy of the icon (luminance of each coloured pixel), same mask.
    static HICON MakeGrayIcon(HICON hIcon);

protected:
    void PreSubclassWindow() override;
    void FreeImages();
    void CancelHover();
    void Repaint(BOOL bRepaint);

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCancelMode();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSysColorChange();
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnClicked();
    DECLARE_MESSAGE_MAP()

    enum { kColorIn = 0, kColorOut = 1, kColorFocus = 2 };  // mouse over or pressed, normal, focused

    BOOL m_bShowDisabledBitmap;
    int m_nXMargin;
    int m_nYMargin;
    CPoint m_ptPressedOffset;
    BOOL m_bIsFlat;
    BOOL m_bMouseOnButton;
    BOOL m_bIsTransparent;
    BOOL m_bIsPressed;
    BOOL m_bIsFocused;
    BOOL m_bIsDisabled;
    BOOL m_bIsDefault;
    BOOL m_bIsCheckBox;
    BYTE m_byAlign;
    BOOL m_bDrawBorder;
    BOOL m_bDrawFlatFocus;
    COLORREF m_crColors[3][2];  // [state][0 face, 1 text]
    HWND m_hParentWndMenu;
    BOOL m_bMenuDisplayed;
    HMENU m_hMenu;
    HCURSOR m_hCursor;
    CToolTipCtrl m_ToolTip;
    CDC m_dcBk;
    CBitmap m_bmpBk;
    CBitmap* m_pbmpOldBk;
    BOOL m_bAlwaysTrack;
    BOOL m_bChecked;
    int m_nTypeStyle;
    DWORD m_dwToolTipStyle;
    char m_szURL[260];
    HICON m_hIconIn;
    int m_cxIconIn;
    int m_cyIconIn;
    HICON m_hIconOut;
    int m_cxIconOut;
    int m_cyIconOut;
    HBITMAP m_hBitmapIn;
    int m_cxBitmapIn;
    int m_cyBitmapIn;
    HBITMAP m_hMaskIn;
    HBITMAP m_hBitmapOut;
    int m_cxBitmapOut;
    int m_cyBitmapOut;
    HBITMAP m_hMaskOut;
    HWND m_hWndMenuNotify;
    UINT m_nMenuMessage;
    LPARAM m_lMenuParam;
};
