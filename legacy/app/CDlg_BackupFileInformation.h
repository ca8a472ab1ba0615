// "Backup File Information:" (template 377): the open backup's job name,
// date, time and description, read-only.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_BackupFileInformation : public CDialog
{
public:
    explicit CDlg_BackupFileInformation(CWnd* pParent = NULL);

protected:
    BOOL OnInitDialog() override;
};

}  // namespace extractor
