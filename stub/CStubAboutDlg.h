// The stub's About box, from the main window's system menu; no code of its own.
#pragma once
#include <afxwin.h>

class CStubAboutDlg : public CDialog
{
public:
    enum { IDD = 100 };
    explicit CStubAboutDlg(CWnd* pParent = NULL) : CDialog(IDD, pParent) {}
};
