// The progress of an engine operation that runs without the wizard: a
// status line, a bar and an Abort button. Shown modeless while the worker
// runs; the worker reaches it only through the engine's messages.
#pragma once
#include <afxwin.h>

#include "CKProgressCtrlXEX.h"

class CDlg_OperationProgress : public CDialog
{
public:
    explicit CDlg_OperationProgress(CWnd* pParent = NULL);

    CKProgressCtrlXEX m_ctlProgress;
    // TRUE while the bar shows the range of one sub-action.
    BOOL m_bSection;
    BOOL m_bAborting;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The dialog ends by Abort or by the worker's closing code only.
    void OnOK() override {}
    void OnCancel() override {}

    afx_msg LRESULT OnEngineProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEngineNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAbort();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnPaint();
    void CloseDialog();
    DECLARE_MESSAGE_MAP()
};
