// "Specify File Location" (template 300): the caller's text and a tree of
// folders and drives; OK answers the selected item's path.
#pragma once
#include <afxwin.h>

#include <memory>

#include "ui/UtilityControls.h"

namespace extractor {

class CDlg_LocateFileBrowse : public CDialog
{
public:
    explicit CDlg_LocateFileBrowse(CWnd* pParent = NULL);
    ~CDlg_LocateFileBrowse() override;

    CString m_strText;  // in
    CString m_strPath;  // out

    // NULL before the dialog is shown, after it closed, or when it failed.
    ui::CShellTreeCtrl* GetTree() const { return m_pTree.get(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateShellTree();

    std::unique_ptr<ui::CShellTreeCtrl> m_pTree;
};

}  // namespace extractor
