// Page 132: runs the update as soon as it is shown and reports the outcome.
#pragma once
#include <memory>

#include "CKPageDlg.h"
#include "CKProgressCtrlX.h"

class CCheckListCtrl;

class CUpdateProgressPage : public CKPageDlg
{
public:
    CUpdateProgressPage();
    // Keep the body in a source file that includes the full CCheckListCtrl class: unique_ptr
    // cannot delete a type that is only forward-declared, so an inline body here would not
    // compile.
    ~CUpdateProgressPage() override;

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    // Gives the same answer whatever the arguments or the state of the update.
    BOOL OnKillActive(int, UINT) override { return TRUE; }

    CKProgressCtrlX m_progress;
    std::unique_ptr<CCheckListCtrl> m_pList;

protected:
    void SetStatus(const CString& text);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnStatusWithHost(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStatus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnResetProgress(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
