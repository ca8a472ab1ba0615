// Erases a rewritable CD or DVD in a recorder the user picks, quickly or in
// full. The erase runs inside the recording engine's message pump, so the
// dialog keeps painting and its bar keeps moving meanwhile.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

#include "CGradientProgressCtrl.h"

class CDlg_EraseDisc : public CDialog
{
public:
    explicit CDlg_EraseDisc(CWnd* pParent = NULL);

    // Reads the chosen drive's disc: Erase is offered for a rewritable disc
    // only, and the status says why not otherwise.
    virtual void CheckSelectedDisc();

    int m_nEraseMode = 0;        // 0 quick (engine mode 1), 1 full (mode 2)
    int m_nSelectedUnit = -1;    // recorder index of a disc that can be erased
    BOOL m_bBusy = FALSE;

    // Period of the bar's moving gradient while erasing, in milliseconds.
    static UINT s_nAnimationPeriod;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnHelpInfoMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnEraseButton();
    afx_msg void OnSelChangeUnit();
    DECLARE_MESSAGE_MAP()

private:
    void EnableInputs(BOOL bEnable);
    void SetStatus(UINT stringId);

    CGradientProgressCtrl m_ctlProgress;
    BOOL m_bErased = FALSE;
};
