// Preferences, Cataloging: whether runs keep catalogue copies and index them.
#pragma once
#include "CKPage_PrefBase.h"

class CKPage_PrefCataloging : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefCataloging(CWnd* pParent = NULL);

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;

    int m_bEnableCataloging;
    int m_bCataIndex;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
