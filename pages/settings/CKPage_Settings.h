// The backup wizard's settings step: backup type, compression and its level,
// security with the archive password, the rollback option and the report
// mail. The page keeps these controls consistent with each other and with
// the job's medium; on the way to the start page it asks whether to run the
// job now or only save it.
#pragma once
#include <afxwin.h>

#include "CImageButton.h"
#include "CKPageFrame.h"
#include "CStaticTitle.h"

class CKPage_Settings : public CKPageFrame
{
public:
    enum { kTitleCount = 5 };
    // The job summary's line for these settings.
    enum { kSummaryItem = 3 };

    CKPage_Settings();

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    // Dialog data: radio indexes (-1 before the first exchange or with no
    // button checked) and the check boxes.
    int m_nBackupType;
    int m_nCompression;
    int m_nSecurity;
    BOOL m_bRollback;
    BOOL m_bMailReport;
    int m_nReportCondition;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Brings the controls in line with each other, the job's medium and
    // the mail setting.
    void ApplyDependencies();
    // Previous goes back to the data page the user came from, Next to the
    // start page (the host forgets both once it has moved).
    void ArmButtons();
    // Saves the job; the home page follows only a successful save.
    void SaveJobAndGoHome();

    afx_msg void OnDependencyClicked(UINT nID);
    afx_msg void OnTipCompression();
    afx_msg void OnTipRollback();
    afx_msg void OnPreferences();
    afx_msg void OnAdvanced();
    afx_msg void OnAesHelp();
    DECLARE_MESSAGE_MAP()

    CStaticTitle m_titles[kTitleCount];
    CImageButton m_btnTipCompression;
    CImageButton m_btnTipRollback;
    CImageButton m_btnAesHelp;
    CImageButton m_btnAdvanced;
    CImageButton m_btnPreferences;
};
