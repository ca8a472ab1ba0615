// The restore page (template 175): the final confirmation, the engine's run
// with its two progress bars and texts, then the log and Quit. The button
// bar is hidden here; the page moves the wizard back to the items page when
// the run does not start.
#pragma once
#include "UtilityClasses.h"

namespace extractor {

class CKPage_StartRestore : public CKPageDlg
{
public:
    CKPage_StartRestore();

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    void EnableEndButtons(BOOL bEnable);

    // The confirmation's answer; tests replace it.
    virtual BOOL Confirm();

protected:
    afx_msg void OnPaint();
    afx_msg LRESULT OnEngineProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEngineNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAbort();
    afx_msg void OnViewLog();
    afx_msg void OnQuit();
    DECLARE_MESSAGE_MAP()

    // Both bars at 0, Abort off, the log and Quit on.
    void EndDisplay();
    void BackToItems();
    void Finished(UINT nText);

    CKProgressCtrlXEX m_barCurrent;
    CKProgressCtrlXEX m_barOverall;
    CImageButton m_btnAbort;
    CImageButton m_btnLog;
    CImageButton m_btnQuit;
    CGradientBandPanel m_Panel;
    BOOL m_bByteMode;
    ULONGLONG m_nFinished;
    DWORD m_nItemTotal;
};

}  // namespace extractor
