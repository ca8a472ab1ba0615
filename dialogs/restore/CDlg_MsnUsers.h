// Chooses one of the MSN users that the MSN data handler knows. The result
// is IDOK with the chosen index (-1 when none was selected) or IDCANCEL.
#pragma once
#include <afxwin.h>

class CDataMSN;

class CDlg_MsnUsers : public CDialog
{
public:
    // NULL: the engine's MSN handler.
    explicit CDlg_MsnUsers(CWnd* pParent = NULL, CDataMSN* pHandler = NULL);

    int m_nSelected;  // out

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    CDataMSN* m_pHandler;
};
