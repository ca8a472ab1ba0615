// A modeless box with one line of text, put up around a short blocking
// operation and destroyed when it ends.
#pragma once
#include <afxwin.h>

class CDlg_PleaseWait : public CDialog
{
public:
    explicit CDlg_PleaseWait(CWnd* pParent = NULL);

    // Loads the resource string into the text line.
    void SetMessage(UINT nIDString);
};
