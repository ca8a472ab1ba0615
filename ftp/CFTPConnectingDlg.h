// Modeless dialog shown while a connection test runs: a status line and a
// bar whose colours keep running.
#pragma once
#include <afxwin.h>

#include "CEventEx.h"
#include "CGradientProgressCtrl.h"
#include "KelvaneFTP.h"

class KFTP_API CFTPConnectingDlg : public CDialog
{
public:
    CFTPConnectingDlg();

    BOOL Create(CWnd* pParent, CEventEx* pCancel);
    void SetStatus(const CString& csText);

    CGradientProgressCtrl m_bar;
    CEventEx* m_pCancel;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};
