// Destination sub-page: an FTP server, with a test of the connection and the
// job's further FTP settings.
#pragma once
#include "CImageButton.h"
#include "CKPageDestination.h"

class CKPage_BType_FTP : public CKPageDestination
{
public:
    CKPage_BType_FTP();

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    // The host without an "ftp://" or "ftp:\" in front (any letter case).
    static CString StripHostPrefix(const CString& host);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTestConnection();
    afx_msg void OnAdvanced();
    DECLARE_MESSAGE_MAP()

    CString m_csHost;
    CString m_csPassword;
    int m_nPort;
    CString m_csUser;
    CImageButton m_btnTest;
    CImageButton m_btnAdvanced;
    // Left for another destination without handing the fields to the job.
    BOOL m_bKeepTyped;
};
