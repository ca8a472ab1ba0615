// A caption painted on a page or dialog: a framed rectangle with a coloured
// band at its top and a title in the band. It is not a window: the owner keeps
// it as a member, places it in its client coordinates, gives it its colours
// before the first draw and lets it draw itself at the end of its WM_PAINT.
// The derived panels paint the band with a gradient or a bitmap.
#pragma once
#include <afxwin.h>

#include "CFontHolder.h"
#include "CImageButton.h"

class CCaptionPanel
{
public:
    enum { kHelpButtonSize = 20 };

    CCaptionPanel();
    virtual ~CCaptionPanel();
    CCaptionPanel(const CCaptionPanel&) = delete;
    CCaptionPanel& operator=(const CCaptionPanel&) = delete;

    virtual void Draw(CDC* pDC);
    virtual void DrawBody();
    virtual void DrawTitle();
    // The outer frame in the background colour and the line under the band.
    void DrawFrame();

    // bandFromHeight makes the band the whole panel height from now on.
    void SetRect(int left, int top, int right, int bottom, BOOL bandFromHeight);
    // The window rectangle of the parent's control, in the parent's client
    // coordinates; nothing changes when the control is missing.
    void SetRectFromDlgItem(UINT controlId, CWnd* pParent, BOOL bandFromHeight, BOOL setTitleRect,
                            int titleOffset);
    // From now on SetRect leaves the title where this puts it.
    void SetTitleRect(int left, int top, int right, int bottom);
    void SetColors(COLORREF text, COLORREF frame, COLORREF band, COLORREF background);
    void SetTitleFont(int height, int weight, BOOL italic, BOOL underline, CString face);
    void SetTitle(CString title) { m_strTitle = title; }
    void LoadTitle(UINT stringId);
    CString GetTitle() const { return m_strTitle; }
    void PlaceHelpButton();

    CDC* m_pDC;  // valid only while drawing
    COLORREF m_clrFrame;
    COLORREF m_clrBand;
    COLORREF m_clrText;
    COLORREF m_clrBackground;
    CRect m_rcOuter;
    CRect m_rcBand;
    CRect m_rcTitle;
    CFontHolder m_TitleFont;
    int m_nBandHeight;
    int m_nBorderWidth;
    CString m_strTitle;
    CImageButton m_btnHelp;  // has a window only when the owner attaches one
    BOOL m_bTitleRectFixed;
    // The frame is drawn with whatever brush the DC holds, not the
    // background colour (the restore utility's panels have none).
    BOOL m_bFrameKeepsBrush;

protected:
    BOOL HasHelpButton() const { return m_btnHelp.m_hWnd != NULL; }
    // The flat band of the high-contrast look: a highlight outline round the
    // band colour.
    void DrawFlatBand(const RECT& rc);
};
