// Asked when the main window closes. The check box is the setting that
// closes the program without asking from then on.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

class CDlg_ExitConfirm : public CDialog
{
public:
    explicit CDlg_ExitConfirm(CWnd* pParent = NULL);

    BOOL m_bDontAsk;  // the setting ShowExitConfirmDlg, copied in at construction

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
