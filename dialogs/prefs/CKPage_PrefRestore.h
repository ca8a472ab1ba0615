// Preferences, Restore Settings: file attributes, what to do with existing
// files, the restore log, and the Outlook restore options.
#pragma once
#include "CKPage_PrefBase.h"

class CKPage_PrefRestore : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefRestore(CWnd* pParent = NULL);

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;

    int m_bAttrib;
    int m_nFileType;
    int m_bShowLog;

protected:
    void LoadFromSettings();
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnOutlookOptions();
    DECLARE_MESSAGE_MAP()
};
