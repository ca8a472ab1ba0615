// Asked on the way to the start page: run the job now (IDOK), only save it
// (kSaveJob) or stay on the settings page (IDCANCEL).
#pragma once
#include <afxwin.h>

class CDlg_RunNowOrSave : public CDialog
{
public:
    enum { kSaveJob = 3 };
    explicit CDlg_RunNowOrSave(CWnd* pParent = NULL);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
