// Shows what the caller filled in about an Outlook Express mail-folder file.
#pragma once
#include <afxwin.h>

class CDlg_FileInformation : public CDialog
{
public:
    explicit CDlg_FileInformation(CWnd* pParent = NULL);

    CString m_strFolderName;
    CString m_strFileName;
    CString m_strFilePath;
    CString m_strFileSize;  // already formatted
    int m_nMessages;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
