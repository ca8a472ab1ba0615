// The update program's main dialog: a picture, the page host with the
// welcome and progress pages, Next and Cancel.
#pragma once
#include <afxwin.h>

#include "CKPropertiesPages.h"

class CUpdateDlg : public CDialog
{
public:
    explicit CUpdateDlg(CWnd* pParent = NULL);

    // Set when the run ended: Cancel then closes the dialog.
    BOOL m_bFinished;
    CKPropertiesPages m_pages;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnNext();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

    HICON m_hIcon;
};
