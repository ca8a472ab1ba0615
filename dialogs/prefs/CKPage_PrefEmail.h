// Preferences, Email Notification Settings: the mail server, sender,
// recipients and subject of the report mails of unattended runs, a test mail
// with the texts as they stand, and the server login.
#pragma once
#include "CKPage_PrefBase.h"

class CKPage_PrefEmail : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefEmail(CWnd* pParent = NULL);

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;
    // Fills in the default sender and subject; a missing server, port or
    // recipient is shown, unchecks the switch and gives FALSE.
    BOOL ValidateFields();

    int m_bEnable;
    CString m_strServer;
    int m_nPort;
    CString m_strFrom;
    CString m_strTo;
    CString m_strSubject;
    int m_bAttach;

protected:
    void LoadFromSettings();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL Refuse(UINT nMessageID, int nFocusID);
    BOOL CheckTextLengths();
    afx_msg void OnEnable();
    afx_msg void OnTest();
    afx_msg void OnAuthentication();
    DECLARE_MESSAGE_MAP()
};
