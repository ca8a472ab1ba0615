// Lets the user pick, in a shell folder tree, the folder that holds a missing
// archive file (or the folder that contains a given sub-folder).
#pragma once
#include <afxwin.h>

#include <memory>

class CShellTreeCtrl;

class CDlg_LocateFileBrowse : public CDialog
{
public:
    explicit CDlg_LocateFileBrowse(CWnd* pParent = NULL);
    ~CDlg_LocateFileBrowse() override;

    // strFolderName set: the user looks for the folder that holds an item of
    // that name. bNameOnly: the edit shows the file name alone.
    void SetFileToLocate(CString strPath, CString strFolderName, BOOL bNameOnly);

    CString m_strSelectedFolder;
    CString m_strLocatedPath;
    CString m_strDisplayName;
    CString m_strSearchName;
    CString m_strFolderName;
    std::unique_ptr<CShellTreeCtrl> m_pTree;  // lives while the window does

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDestroy();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    BOOL CreateShellTreeCtrl();
    DECLARE_MESSAGE_MAP()
};
