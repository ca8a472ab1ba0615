// The dialog base of pages and of several dialogs: paints its own background
// colour, colours its static controls, buttons and edit boxes, and keeps its
// anchored controls in place when it is resized. A colour of -1 means none.
#pragma once
#include <afxwin.h>

#include "CResizableAux.h"
#include "CResizableLayout.h"

class CKPageDlgBase : public CDialog, public CResizableLayout, public CResizableAux
{
public:
    explicit CKPageDlgBase(UINT nIDTemplate, CWnd* pParent = NULL);
    ~CKPageDlgBase() override;

    // -1 removes the brush (the system erases again) but keeps the last colour
    // for the static controls and buttons.
    void SetBackgroundColor(COLORREF clr, BOOL bRedraw = TRUE);
    // -1 leaves the text colour as it is.
    void SetTextColor(COLORREF clr, BOOL bRedraw = TRUE);
    // Off for pages that paint their whole client area themselves.
    void EnableEraseBackground(BOOL bEnable);

    BOOL OnInitDialog() override;
    CWnd* GetResizableWnd() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);

    CBrush m_brBackground;
    COLORREF m_clrBackground;
    COLORREF m_clrText;
    BOOL m_bInitDone;  // the layout is arranged on WM_SIZE only once set
    BOOL m_bEraseBackground;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void Redraw(BOOL bRedraw);
};
