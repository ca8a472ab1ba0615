// KScript's main window: pick a definition source, choose whether the output
// name must be new, compile, and read the outcome.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

#include "CScriptCompiler.h"

class CScriptCompilerDlg : public CDialog
{
public:
    explicit CScriptCompilerDlg(CWnd* pParent = NULL);

    CString m_csSourcePath;
    CString m_csResult;
    CString m_csOutputPath;
    BOOL m_bUnique;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnBrowse();
    afx_msg void OnCompile();
    afx_msg void OnHelp();

    void ShowResult(int code, CString report);

    HICON m_hIcon;
    CScriptCompiler m_Compiler;

    DECLARE_MESSAGE_MAP()
};
