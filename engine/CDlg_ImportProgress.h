// Shown while the previous version's settings and jobs are taken over: a
// moving bar for a moment, then the import on this thread; it closes itself
// with IDOK when the import has returned.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

#include "CGradientProgressCtrl.h"

class CDlg_ImportProgress : public CDialog
{
public:
    explicit CDlg_ImportProgress(CWnd* pParent = NULL);

    DWORD m_dwPause;  // ms the bar moves before the import starts
    CGradientProgressCtrl m_ctlProgress;

protected:
    BOOL OnInitDialog() override;
};
