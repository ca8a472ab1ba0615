// The desktop item pages. The backup page shows the desktop's files and
// folders as a check-box tree, with the option to leave shortcut files out;
// the restore page shows the archived desktop items and restores them to the
// desktop or to another folder.
#pragma once
#include "CKPageItemRestoreTo.h"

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

class CKPage_ItemDesktopRes : public CKPageItemRestoreTo
{
public:
    CKPage_ItemDesktopRes();

protected:
    void FillSelection() override;
    void StoreRestoreTarget(BOOL bElsewhere, const CString& folder) override;
};

// The pages' entries in the data views' tables.
void RegisterDesktopPages();
