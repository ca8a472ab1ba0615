// Asks which folder a new file filtering rule is for: every folder, the
// folder the caller is on, or one the user names. OK refuses a named folder
// that does not exist.
#pragma once
#include <afxwin.h>

#include "CThemedFlatButton.h"

class CDlg_AddFilterRule : public CDialog
{
public:
    enum Choice
    {
        kAllFolders = 0,
        kCurrentFolder = 1,
        kChosenFolder = 2,
    };

    explicit CDlg_AddFilterRule(CWnd* pParent = NULL);

    CString m_csCurrentFolder;  // set by the caller; control 2105
    CString m_csChosenFolder;   // control 2106
    int m_nChoice;              // radio group from 2104

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnBrowse();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

    CThemedFlatButton m_btnBrowse;
};
