// Preferences, Advanced Settings: hidden folders, open files, the archive
// attribute, the My Folders selection, the countdown after the verification
// and the self-extracting backups with their largest size.
#pragma once
#include "CKPage_PrefBase.h"

class CKPage_PrefAdvanced : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefAdvanced(CWnd* pParent = NULL);

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;
    void OnSetActive() override;

    int m_bShowHiddenFolders;
    int m_bEnableOFM;
    int m_bIgnoreArchiveFlag;
    int m_nMyFoldersSelType;
    int m_bVeriTime;
    int m_nVeriTime;
    int m_bSFXEnable;
    CString m_strSFXSize;

    // A self-extracting backup holds at most 2 GiB.
    static const unsigned __int64 kMaxSFXSize = 2147483648ull;

protected:
    void LoadFromSettings();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void UpdateControls();
    DECLARE_MESSAGE_MAP()
};
