// "My Folders Advanced Settings" (template 204): what happens to a file that
// is already on the computer: 0 keep it, 1 replace it when older, 2 replace.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_MyFoldersAdvancedSettings : public CDialog
{
public:
    explicit CDlg_MyFoldersAdvancedSettings(CWnd* pParent = NULL);
    int m_nReplace;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

}  // namespace extractor
