// Modeless dialog shown while files are uploaded: status and file lines, two
// bars, rate, time left and the tail of the transfer log.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "CEventEx.h"
#include "KelvaneFTP.h"

class KFTP_API CFTPUploadDlg : public CDialog
{
public:
    CFTPUploadDlg();

    BOOL Create(CWnd* pParent, CEventEx* pCancel);
    void SetStatus(const CString& csText);
    void SetFileStatus(const CString& csText);
    void SetPercentage(int nFilePercent, int nTotalPercent);
    void SetRate(const CString& csText);
    void SetTimeLeft(const CString& csText);
    // Shows the last kMaxLogShown characters, scrolled to the end.
    void SetLog(const CString& csLog);

    enum { kMaxLogShown = 8000 };
    CEventEx* m_pCancel;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};
