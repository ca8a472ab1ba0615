// The scheduling wizard: a modal dialog whose page host leads from the
// program's tasks through the job and the schedule to the run-as account.
// Opened for a given job it starts at the schedule.
#pragma once
#include <afxwin.h>

#include "CKPropertiesPages.h"

class CDlg_Scheduler : public CDialog
{
public:
    explicit CDlg_Scheduler(CWnd* pParent = NULL);
    ~CDlg_Scheduler() override;

    CKPropertiesPages* GetPages() { return m_Pages.m_hWnd != NULL ? &m_Pages : NULL; }

    CString m_strJobName;  // empty: the whole wizard

protected:
    BOOL OnInitDialog() override;
    BOOL CreatePages();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnHelpMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CKPropertiesPages m_Pages;
};

// Opens the wizard modally for the job named (or for none).
int RunSchedulerWizard(const CString& jobName);
