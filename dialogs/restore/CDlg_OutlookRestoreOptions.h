// Where an Outlook restore puts the mail: Outlook's default location or a
// folder of the user's, kept in the settings OLRestoreType,
// OLRestoreLocation and OLSaveSettings. A custom folder must exist.
#pragma once
#include <afxwin.h>

#include "CThemedFlatButton.h"

class CDlg_OutlookRestoreOptions : public CDialog
{
public:
    explicit CDlg_OutlookRestoreOptions(CWnd* pParent = NULL);

    BOOL m_bUseForAll;        // check 2168
    int m_nLocationChoice;    // 0 Outlook's default location, 1 custom
    CString m_strLocation;    // edit 2124

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnLocationChoice();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    CThemedFlatButton m_btnBrowse;
};
