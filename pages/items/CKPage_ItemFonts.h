// The fonts item pages: one row per font file in a check list with its size;
// both count the ticked rows, the backup page also publishes their size.
// "Select All" and "Clear All" update the count at once.
#pragma once
#include "CKPageItem.h"

class CKPage_ItemFonts : public CKPageItem
{
public:
    enum { kCategory = 5 };

    CKPage_ItemFonts();

protected:
    BOOL OnInitDialog() override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;
    BOOL TotalsFollowSelectAll() const override { return TRUE; }
    void AddListColumns(CCheckListCtrl& list) override;
};

class CKPage_ItemFontsRes : public CKPageItem
{
public:
    CKPage_ItemFontsRes();

protected:
    BOOL OnInitDialog() override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;
    void ApplyRestoreOptions() override { UpdateRestoreCount(); }
    void UpdateRestoreCount() override;
    BOOL TotalsFollowSelectAll() const override { return TRUE; }
    void AddListColumns(CCheckListCtrl& list) override;
};

// The pages' entries in the data views' tables.
void RegisterFontsPages();
