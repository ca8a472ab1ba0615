// "Restore File Location Error" (template 176): the original place of a
// stored folder is missing; OK, enabled once another location was chosen,
// answers it; "Cancel Restore" stops the restore.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_RestoreDestinationError : public CDialog
{
public:
    explicit CDlg_RestoreDestinationError(CWnd* pParent = NULL);

    CString m_strOriginal;   // in
    CString m_strDrive;      // in
    CString m_strAlternate;  // out

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnChoose();
    DECLARE_MESSAGE_MAP()
};

}  // namespace extractor
