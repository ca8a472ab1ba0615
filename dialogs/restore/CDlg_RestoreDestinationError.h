// Asks for another folder when the drive or share a restored file came from
// is not there. OK stays disabled until a folder was chosen.
#pragma once
#include <afxwin.h>

class CDlg_RestoreDestinationError : public CDialog
{
public:
    explicit CDlg_RestoreDestinationError(CWnd* pParent = NULL);

    CString m_csNewLocation;   // out: the folder chosen instead
    CString m_csOriginalPath;  // in
    CString m_csDrive;         // in: the missing root

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSelectNewLocation();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()
};
