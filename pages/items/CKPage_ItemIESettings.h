// The Internet Explorer settings item pages. The backup page's two check
// boxes are job options (the settings, the cookies) and estimate their size;
// the restore page lists what the archive holds for the browser.
#pragma once
#include "CKPageItemListRes.h"

class CKPage_ItemIESettings : public CKPageItem
{
public:
    enum { kCategory = 11, kSettingsBytes = 1089 };

    CKPage_ItemIESettings();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;

    afx_msg void OnOptionChanged();
    DECLARE_MESSAGE_MAP()

    int m_nSettings = 0;
    int m_nCookies = 0;
};

class CKPage_ItemIESettingsRes : public CKPageItemListRes
{
public:
    CKPage_ItemIESettingsRes();

protected:
    void FillList(HWND hList) override;
};

// The pages' entries in the data views' tables.
void RegisterIESettingsPages();
