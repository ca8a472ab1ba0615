// The My Documents item pages: the folder as a check-box tree on the backup
// side, and on the restore side the archived items with the choice of My
// Documents or another folder.
#pragma once
#include "CKPageItemRestoreTo.h"

class CKPage_ItemMyDocuments : public CKPageItem
{
public:
    enum { kCategory = 13 };

    CKPage_ItemMyDocuments();

protected:
    BOOL OnInitDialog() override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;
};

class CKPage_ItemMyDocumentsRes : public CKPageItemRestoreTo
{
public:
    CKPage_ItemMyDocumentsRes();

protected:
    void FillSelection() override;
    void StoreRestoreTarget(BOOL bElsewhere, const CString& folder) override;
};

// The pages' entries in the data views' tables.
void RegisterMyDocumentsPages();
