// Asks for the name of a new Outlook Express identity and creates it. The
// name must not be empty nor that of an existing identity.
#pragma once
#include <afxwin.h>

class CDataOEManager;

class CDlg_CreateIdentity : public CDialog
{
public:
    // NULL: the engine's identity handler.
    explicit CDlg_CreateIdentity(CWnd* pParent = NULL, CDataOEManager* pManager = NULL);

    CString m_strName;  // edit 1000
    CString m_strId;    // out: the new identity's GUID

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    DECLARE_MESSAGE_MAP()

    CDataOEManager* m_pManager;
};
