// The owner-drawn push button of the UI library: a caption and an image (a
// bitmap, an icon or an image of an image list) with their own looks for the
// normal, hot, pressed and disabled states, four border styles, face and text
// colours, a cursor of its own and a tooltip. It paints off-screen through a
// CMemoryDC. Colour members hold -1 while they are not set.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

class CImageButton : public CButton
{
    DECLARE_DYNAMIC(CImageButton)
public:
    CImageButton();
    ~CImageButton() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    virtual void FreeImages();
    // The size that fits caption and image; unless bCalcOnly the button
    // takes it (position, z-order and activation unchanged).
    virtual CSize FitToContent(BOOL bCalcOnly = FALSE);
    virtual void PaintBackground(CDC* pDC, CRect& rc, UINT nState);
    // Draws the frames and shrinks rc to the area inside them.
    virtual void PaintBorder(CDC* pDC, CRect& rc, UINT nState);
    virtual void PaintFocusRect(CDC* pDC, CRect rc);
    virtual void PaintFace(CDC* pDC, CRect& rc, UINT nState);
    virtual void PaintText(CDC* pDC, CRect& rc, const CString& strText, UINT nFormat, UINT nState);
    virtual BOOL MakeGrayBitmap();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    void SetImage(HBITMAP hBitmap, BOOL bAutoDestroy = TRUE, HBITMAP hBitmapHot = NULL);
    void SetImage(UINT nBitmapID, UINT nBitmapHotID = 0);
    void SetImage(HICON hIcon, BOOL bAutoDestroy = TRUE, HICON hIconHot = NULL);
    void SetImageList(HIMAGELIST hList);
    // NULL for a state list keeps the list given for that state before.
    void SetImageList(int nImage, HIMAGELIST hList, HIMAGELIST hHot = NULL, HIMAGELIST hPressed = NULL,
                      HIMAGELIST hDisabled = NULL);
    void SetImagelistOrder(int nNormal, int nPressed, int nDisabled, int nHot);
    void SetFaceColor(COLORREF clr);
    void SetFaceColorHot(COLORREF clr);
    // A face colour of -1 keeps the one set before.
    void SetDisableColors(COLORREF clrText, COLORREF clrFace);
    void SetHorzMargin(int n) { m_nHorzMargin = n; }
    void SetVertMargin(int n) { m_nVertMargin = n; }
    void SetVerticalMargin(int n) { m_nVertPadding = n; }
    void SetMouseCursor(HCURSOR hCursor) { m_hCursor = hCursor; }
    void SetMouseCursorHand();
    // NULL switches the tooltip off.
    void SetTooltip(LPCTSTR lpszText);
    void MoveButton(LPCRECT lpRect);

    int m_nBorderStyle;  // 0 3D, 1 flat (border while hot or pressed), 2 semi-flat, 3 none
    int m_nTextAlign;    // 0 left, 1 right, 2 centred
    int m_nImagePos;     // 0 left of the caption, 1 right, 2 and 3 above
    BOOL m_bTransparent;
    BOOL m_bDrawFocus;
    BOOL m_bGrayDisabled;
    BOOL m_bShowText;
    BOOL m_bAutoTooltip;
    int m_nPressOffsetX;
    int m_nPressOffsetY;
    COLORREF m_clrText;
    COLORREF m_clrTextHot;
    BOOL m_bUnderlineHot;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PreSubclassWindow() override;

    BOOL IsDisabled(UINT nState) const { return (nState & ODS_DISABLED) && m_bGrayDisabled; }
    void RedrawNow();
    void ReleaseMouse();
    HFONT GetDrawFont() const;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnSetFontMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFontMsg(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    COLORREF m_clrFace;
    COLORREF m_clrFaceHot;
    COLORREF m_clrFaceDisabled;
    COLORREF m_clrTextDisabled;
    HFONT m_hFont;
    HCURSOR m_hCursor;
    int m_nHorzMargin;
    int m_nVertMargin;
    int m_nVertPadding;
    int m_cxImage;
    int m_cyImage;
    HICON m_hIcon;
    HICON m_hIconHot;
    HBITMAP m_hBitmap;
    HBITMAP m_hBitmapHot;
    HBITMAP m_hBitmapDisabled;
    BOOL m_bAutoDestroy;
    BOOL m_bImageList;
    HIMAGELIST m_hImageList;
    HIMAGELIST m_hImageListHot;
    HIMAGELIST m_hImageListPressed;
    HIMAGELIST m_hImageListDisabled;
    BOOL m_bOwnImageList;
    int m_nImageIndex;  // -1: chosen by state
    int m_nIndexNormal;
    int m_nIndexHot;
    int m_nIndexPressed;
    int m_nIndexDisabled;
    CToolTipCtrl m_ToolTip;
    BOOL m_bCheckTooltip;
    BOOL m_bPushed;
    BOOL m_bHot;
    BOOL m_bClickedInside;
    BOOL m_bCaptured;
    BOOL m_bPointerInside;
};
