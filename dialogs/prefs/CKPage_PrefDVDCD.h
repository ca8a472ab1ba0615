// Preferences, DVD/CD Settings: seven switches of the disc writing.
#pragma once
#include "CKPage_PrefBase.h"

class CKPage_PrefDVDCD : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefDVDCD(CWnd* pParent = NULL);

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;

    enum { kSwitchCount = 7 };
    int m_bSwitch[kSwitchCount];

protected:
    void LoadFromSettings();
    void DoDataExchange(CDataExchange* pDX) override;
};
