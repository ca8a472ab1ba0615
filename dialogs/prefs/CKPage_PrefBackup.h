// Preferences, Backup Settings: the default backup folder, closing and
// restarting the mail programs around a backup, the backup log and the test
// after a backup.
#pragma once
#include "CKPage_PrefBase.h"
#include "CThemedFlatButton.h"

class CKPage_PrefBackup : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefBackup(CWnd* pParent = NULL);

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;
    // Proposes the default folder while the setting is empty.
    void OnSetActive() override;

    CString m_strLocation;
    int m_bAutoCloseOL;
    int m_bAutoOpenOL;
    int m_bAutoCloseOE;
    int m_bAutoOpenOE;
    int m_nOLCloseTime;
    int m_nOECloseTime;
    int m_bShowLog;
    int m_nVerifyBackupType;
    // The proposal OnSetActive put into the field; a field still showing it
    // leaves the setting empty, so it keeps following My Documents.
    CString m_strDefaultFolder;

protected:
    void LoadFromSettings();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    CThemedFlatButton m_btnBrowse;
};
