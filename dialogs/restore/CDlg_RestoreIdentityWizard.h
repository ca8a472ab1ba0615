// Asks, in two HTML pages, whether the Outlook Express identity chosen as
// target already holds data. The pages answer with application commands:
// IDOK restores into the chosen identity, kNewIdentity into a new default
// identity (after showing how to import the messages), IDCANCEL stops.
#pragma once
#include <afxwin.h>

#include "CHtmlCtrl.h"

class CDlg_RestoreIdentityWizard : public CDialog
{
public:
    enum { kNewIdentity = 5010 };

    explicit CDlg_RestoreIdentityWizard(CWnd* pParent = NULL);

    // The page shown last ("" when the view could not be made).
    CString m_strPage;

protected:
    BOOL OnInitDialog() override;
    void ShowPage(const char* page);
    afx_msg LRESULT OnPageCommand(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

    CHtmlCtrl m_Html;
    BOOL m_bHtmlCreated;
};
