// The Eudora item pages: the Eudora data of this computer as a check-box
// tree, which the user can point at another mail folder by choosing its
// inbox; on the restore side a full restore or a restore of the ticked items.
#pragma once
#include "CKPageItem.h"

class CKPage_ItemEudora : public CKPageItem
{
public:
    enum { kCategory = 2 };

    CKPage_ItemEudora();

    // Rebuilds the tree from the folder of a chosen "in.mbx" (any name: only
    // its folder counts); the totals stay until the next check.
    void LocateInbox(const CString& path);

protected:
    BOOL OnInitDialog() override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;

    afx_msg void OnLocateInbox();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnLocate;
};

class CKPage_ItemEudoraRes : public CKPageItem
{
public:
    CKPage_ItemEudoraRes();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;
    void ApplyRestoreOptions() override { OnRestoreTypeChanged(); }

    afx_msg void OnRestoreTypeChanged();
    DECLARE_MESSAGE_MAP()

    int m_nRestoreType = 0;  // 0 the ticked items, 1 all
};

// The pages' entries in the data views' tables.
void RegisterEudoraPages();
