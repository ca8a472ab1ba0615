// A progress bar that paints itself with CProgress: a gradient of any number
// of colours, its position or percentage as text in two colours, a snake
// block, a scrolling gradient and a clip shape, without flicker. Its window
// style carries the CProgress style bits. Timer 11 steps the bar, timer 12
// scrolls the gradient by the animation step; the owner starts them.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "CProgress.h"

#define GRADIENT_STEP_TIMER 11
#define GRADIENT_ANIMATION_TIMER 12

class CGradientProgressCtrl : public CProgressCtrl, public CProgress
{
    DECLARE_DYNAMIC(CGradientProgressCtrl)
public:
    CGradientProgressCtrl();
    ~CGradientProgressCtrl() override;

    DWORD GetBarStyle() const override;
    void ModifyBarStyle(DWORD dwRemove, DWORD dwAdd) override;
    void OnPosChanged(int nNewPos) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The window's forms, which repaint.
    using CProgressCtrl::OffsetPos;
    using CProgressCtrl::SetRange;
    using CProgressCtrl::SetStep;
    using CProgressCtrl::StepIt;
    // Through the window when there is one.
    int SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    void SetAnimationStep(int nStep) { m_nAnimationStep = nStep; }

    CToolTipCtrl m_ToolTip;  // created by a user that wants one
    CString m_strTipFormat;
    int m_nAnimationStep;

protected:
    void Repaint();
    void UpdateTip();

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetRange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetRange32(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetRange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetPosMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetPosMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeltaPos(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetStep(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStepIt(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetBarColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetBkColor(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetTextMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLengthMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetFontMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFontMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
