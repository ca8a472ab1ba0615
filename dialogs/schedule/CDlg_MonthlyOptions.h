// The months of a monthly scheduled backup: one check box per month over a
// month mask (bit 0 January to bit 11 December). An empty choice is refused.
#pragma once
#include <afxwin.h>

class CDlg_MonthlyOptions : public CDialog
{
public:
    explicit CDlg_MonthlyOptions(CWnd* pParent = NULL);

    DWORD m_dwMonths;  // only bits 0 to 11 are used

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    BOOL m_bMonth[12];
};
