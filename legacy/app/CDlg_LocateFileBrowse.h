// "Specify File Location" (template 300): the caller's text and a tree of
// folders and drives; OK answers the selected item's path.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_LocateFileBrowse : public CDialog
{
public:
    explicit CDlg_LocateFileBrowse(CWnd* pParent = NULL);

    CString m_strText;  // in
    CString m_strPath;  // out

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

}  // namespace extractor
