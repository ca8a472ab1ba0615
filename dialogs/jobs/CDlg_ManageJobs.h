// The saved jobs in a list, with delete, delete all, rename, a desktop
// shortcut and the last run's log for the selected one. m_bJobsChanged tells
// the caller after IDOK whether it must refill its own job list.
#pragma once
#include <afxwin.h>

#include <memory>

class CCheckListCtrl;

class CDlg_ManageJobs : public CDialog
{
public:
    explicit CDlg_ManageJobs(CWnd* pParent = NULL);
    ~CDlg_ManageJobs() override;

    BOOL m_bJobsChanged;
    // NULL when it could not be made.
    CCheckListCtrl* GetJobList() const { return m_pList.get(); }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL CreateJobList();
    void FillJobList();
    void EnableButtons();
    CString GetSelectedJob() const;

    void OnDelete();
    void OnDeleteAll();
    void OnShortcut();
    void OnViewLog();
    void OnRename();
    void OnHelp();

    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CCheckListCtrl> m_pList;
};
