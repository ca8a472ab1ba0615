// The welcome screen: links to the feature overview, the how-to help, the
// two tutorials and the online demonstration, and the choice whether it
// shows at start-up (ShowWelcomeScreen, stored on OK only).
#pragma once
#include <afxwin.h>

#include "CImageButton.h"

class CDlg_Welcome : public CDialog
{
public:
    explicit CDlg_Welcome(CWnd* pParent = NULL);

    CImageButton m_btnRestoreTutorial;  // 2011
    CImageButton m_btnDemo;             // 2013
    CImageButton m_btnBackupTutorial;   // 2010
    CImageButton m_btnHowTo;            // 2009
    CImageButton m_btnFeatures;         // 2008
    int m_nShowAtStart;                 // 2024

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnPaint();
    afx_msg void OnFeatures();
    afx_msg void OnHowTo();
    afx_msg void OnBackupTutorial();
    afx_msg void OnRestoreTutorial();
    afx_msg void OnDemo();
    DECLARE_MESSAGE_MAP()

    void OpenTutorial(const char* fileName);
};
