// The web and mail links of a program definition, opened from the My
// Programs details page.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

#include "CHLinkCtrl.h"

class CDlg_ProgramLinks : public CDialog
{
public:
    explicit CDlg_ProgramLinks(CWnd* pParent = NULL);

    CString m_strText1;  // 2268
    CString m_strText2;  // 2269
    CString m_strText3;  // 2270
    CString m_strWeb;
    CString m_strMail;
    CHLinkCtrl m_ctlWeb;   // 2238
    CHLinkCtrl m_ctlMail;  // 2239

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
