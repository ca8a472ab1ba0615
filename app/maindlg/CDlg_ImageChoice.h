// The image choice of Ctrl+A: a modal dialog that lists the program's
// pictures; choosing one changes nothing else yet.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

class CDlg_ImageChoice : public CDialog
{
public:
    CDlg_ImageChoice();

protected:
    BOOL OnInitDialog() override;
};
