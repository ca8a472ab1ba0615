// Takes the backup archive out of a self-extracting backup program and
// writes it beside the program, under a free name.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

#include "CKProgressCtrlX.h"
#include "CSfxArchive.h"

class CDlg_ExtractFromExe : public CDialog
{
public:
    explicit CDlg_ExtractFromExe(CWnd* pParent = NULL);

    CString m_strProgram;  // 2288
    CString m_strStatus;   // 2100
    CString m_strOutput;   // 2289, the file actually written
    CSfxArchive m_Sfx;
    CKProgressCtrlX m_Progress;

    // The extraction of m_strProgram; the SFX_* outcome. Shows the outcome
    // in a box and in the fields.
    int Extract();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    afx_msg void OnExtract();
    void ShowOutcome(UINT nIDText, int nArg, int nPos);
    static void OnProgress(DWORD dwDoneLow, DWORD dwDoneHigh, LPVOID pContext);
    DECLARE_MESSAGE_MAP()
};
