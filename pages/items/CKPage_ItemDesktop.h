// The desktop item pages. The backup page shows the desktop's files and
// folders as a check-box tree, with the option to leave shortcut files out;
// the restore page shows the archived desktop items and restores them to the
// desktop or to another folder.
#pragma once
#include "CKPageItem.h"

class CKPage_ItemDesktop : public CKPageItem
{
public:
    enum { kCategory = 3 };

    CKPage_ItemDesktop();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;

    afx_msg void OnNoShortcuts();
    DECLARE_MESSAGE_MAP()

    int m_nNoShortcuts = 0;
};

class CKPage_ItemDesktopRes : public CKPageItem
{
public:
    enum { kStartRestorePage = 2069 };

    CKPage_ItemDesktopRes();

    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;
    void ApplyRestoreOptions() override { OnRestoreTargetChanged(); }

    afx_msg void OnRestoreTargetChanged();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    int m_nRestoreTo = 0;
    CString m_strFolder;
    CImageButton m_btnBrowse;
};

// The pages' entries in the data views' tables.
void RegisterDesktopPages();
