// The My Documents item pages: the folder as a check-box tree on the backup
// side, and on the restore side the archived items with the choice of My
// Documents or another folder.
#pragma once
#include "CKPageItem.h"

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

class CKPage_ItemMyDocumentsRes : public CKPageItem
{
public:
    enum { kStartRestorePage = 2069 };

    CKPage_ItemMyDocumentsRes();

    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;
    void ApplyRestoreOptions() override { OnTargetChanged(); }

    afx_msg void OnTargetChanged();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    int m_nRestoreTo = 0;
    CString m_strFolder;
    CImageButton m_btnBrowse;
};

// The pages' entries in the data views' tables.
void RegisterMyDocumentsPages();
