// "Specify File Location" (template 333): the engine's request for a missing
// volume. OK without Browse answers the folder the caller asked about, so
// the engine looks there again; Browse answers the folder or file picked.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_InsertDisk : public CDialog
{
public:
    explicit CDlg_InsertDisk(CWnd* pParent = NULL);

    CString m_strPrompt;  // in
    CString m_strPath;    // in: the folder asked about; out: the answer

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};

}  // namespace extractor
