// Page 129: the programs that will be checked.
#pragma once
#include <memory>

#include "CKPageDlg.h"

class CCheckListCtrl;

class CUpdateWelcomePage : public CKPageDlg
{
public:
    CUpdateWelcomePage();
    ~CUpdateWelcomePage() override;

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    BOOL OnKillActive(int, UINT) override { return TRUE; }

    // Created in OnInitDialog and released in OnDestroy, so null outside that span; a non-null
    // pointer does not prove the list window exists.
    std::unique_ptr<CCheckListCtrl> m_pList;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
