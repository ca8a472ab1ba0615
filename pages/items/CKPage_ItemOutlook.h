// The Outlook item pages: one backup page per MAPI profile of this computer
// and one restore page per archived profile, each bound to its profile and
// showing the profile's check-box tree. The backup page shows the size of
// what is ticked and its estimate under the tree; the restore pages share
// the choice of what happens to a profile of the same name.
#pragma once
#include "CKPageItem.h"

class CDataOLProfile;

class CKPage_ItemOutlook : public CKPageItem
{
public:
    enum { kCategory = 0 };

    CKPage_ItemOutlook();

    void SetProfile(CDataOLProfile* pProfile);
    BOOL FillProfileTree();
    CDataOLProfile* GetProfile() const { return m_pProfile; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;
    CString TotalsName() const override;
    BOOL TotalsFollowSelectAll() const override { return TRUE; }

    afx_msg void OnHelpLink();
    DECLARE_MESSAGE_MAP()

    CString m_strSize;
    CString m_strEstimate;
    CImageButton m_btnHelp;
    CDataOLProfile* m_pProfile;
    BOOL m_bFilled;
};

class CKPage_ItemOutlookRes : public CKPageItem
{
public:
    CKPage_ItemOutlookRes();

    void SetProfile(CDataOLProfile* pProfile);
    BOOL FillProfileTree();
    CDataOLProfile* GetProfile() const { return m_pProfile; }
    int GetRestoreMode() const { return m_nRestoreMode; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;

    afx_msg void OnModeClicked();
    afx_msg void OnAdvanced();
    afx_msg void OnHelpLink();
    DECLARE_MESSAGE_MAP()

    int m_nRestoreMode;
    CImageButton m_btnHelp;
    CImageButton m_btnAdvanced;
    CDataOLProfile* m_pProfile;
    BOOL m_bFilled;
};

// The pages' entries in the data views' tables.
void RegisterOutlookPages();
