// The MSN item pages: the current MSN user's parts in a check list with the
// size of the ticked ones and an estimate of their size in the archive, and
// a button to switch to another MSN user of this computer; on the restore
// side a full restore (the default) or a restore of the ticked parts.
#pragma once
#include "CKPageItem.h"

class CKPage_ItemMSN : public CKPageItem
{
public:
    enum { kCategory = 10 };
    // What the page does not measure, one file each.
    static const ULONGLONG kSettingsEstimate = 1298;
    static const ULONGLONG kAccountsEstimate = 1639;
    static const ULONGLONG kAddressBookEstimate = 702491;

    CKPage_ItemMSN();

    // Makes that user current and shows its parts; -1 changes nothing.
    void ChooseUser(int index);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;
    void AddListColumns(CCheckListCtrl& list) override;

    afx_msg void OnUsers();
    DECLARE_MESSAGE_MAP()

    CString m_strSignIn;
    CString m_strSize;
    CString m_strEstimate;
    CImageButton m_btnUsers;
};

class CKPage_ItemMSNRes : public CKPageItem
{
public:
    CKPage_ItemMSNRes();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;
    void ApplyRestoreOptions() override { OnRestoreTypeChanged(); }
    void AddListColumns(CCheckListCtrl& list) override;
    DWORD ListStyle() const override;

    afx_msg void OnRestoreTypeChanged();
    DECLARE_MESSAGE_MAP()

    int m_nRestoreType = 1;  // 0 the ticked parts, 1 all
};

// The archive estimate of the page: the size times 0.6, whole bytes.
ULONGLONG MsnArchiveEstimate(ULONGLONG size);

void RegisterMSNPages();
