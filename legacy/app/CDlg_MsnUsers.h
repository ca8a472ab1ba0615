// "MSN Users" (template 365): the MSN users of this computer; OK answers the
// selected one's index, -1 when none is selected.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_MsnUsers : public CDialog
{
public:
    explicit CDlg_MsnUsers(CWnd* pParent = NULL);
    int m_nSelected;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

}  // namespace extractor
