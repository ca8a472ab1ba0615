// A resizable dialog of its own kind (not the page layout): anchored controls,
// a size grip in the bottom-right corner, the initial size as the smallest
// one, and the window placement written to the application's profile when the
// dialog closes, if asked.
#pragma once
#include <afxwin.h>

#include "CResizableLayout.h"

class CResizableDialog : public CDialog
{
public:
    explicit CResizableDialog(UINT nIDTemplate, CWnd* pParent = NULL);
    ~CResizableDialog() override;

    virtual void ArrangeLayout();

    // sizeTypeBR ANCHOR_NONE: the control moves with its top-left anchor and
    // keeps its size.
    void AddAnchor(HWND hWnd, CSize sizeTypeTL, CSize sizeTypeBR = ANCHOR_NONE);
    // Takes the margins afresh after the program moved the control itself.
    void ReAddAnchor(HWND hWnd);

    void ShowSizeGrip(BOOL bShow) { m_bShowGrip = bShow; }
    void SetMinTrackSize(const CSize& size);
    void SetMaxTrackSize(const CSize& size);
    void SetMaximizedRect(const CRect& rc);
    // The placement is written on WM_DESTROY as "left,top,right,bottom,show,flags".
    void EnableSaveRestore(LPCSTR lpszSection, LPCSTR lpszEntry);

    BOOL OnInitDialog() override;

    int GetAnchorCount() const { return (int)m_arrLayout.GetSize(); }
    const LayoutInfo& GetAnchor(int nIndex) const { return m_arrLayout[nIndex]; }
    const CRect& GetGripRect() const { return m_rcGripRect; }

protected:
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    void UpdateGripRect();

    BOOL m_bShowGrip;
    BOOL m_bUseMaxTrack;
    BOOL m_bUseMinTrack;
    BOOL m_bUseMaxRect;
    BOOL m_bEnableSaveRestore;
    CString m_sSection;
    CString m_sEntry;
    BOOL m_bInitDone;
    CSize m_szGripSize;
    CRect m_rcGripRect;
    CSize m_szMinTrackSize;
    CSize m_szMaxTrackSize;
    CPoint m_ptMaxPos;
    CSize m_szMaxSize;
    CArray<LayoutInfo, const LayoutInfo&> m_arrLayout;
};
