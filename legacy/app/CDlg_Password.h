// "Enter Your Password" (template 155): the typed text stays in the object
// for the caller, which compares it.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_Password : public CDialog
{
public:
    explicit CDlg_Password(CWnd* pParent = NULL);
    CString m_strPassword;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

}  // namespace extractor
