// The Windows settings item pages. The backup page's eleven check boxes are
// the job's settings groups; it estimates their size without exporting
// anything. The restore page lists the groups the archive holds.
#pragma once
#include "CKPageItemListRes.h"

class CKPage_ItemWinSettings : public CKPageItem
{
public:
    enum { kCategory = 12, kGroups = 11 };

    CKPage_ItemWinSettings();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;

    void OnOptionChanged();
    afx_msg void OnOptionClicked(UINT nID);
    DECLARE_MESSAGE_MAP()

    // In the job's order of the groups.
    int m_nGroups[kGroups] = {};
};

class CKPage_ItemWinSettingsRes : public CKPageItemListRes
{
public:
    CKPage_ItemWinSettingsRes();

protected:
    void FillList(HWND hList) override;
};

// The pages' entries in the data views' tables.
void RegisterWinSettingsPages();
