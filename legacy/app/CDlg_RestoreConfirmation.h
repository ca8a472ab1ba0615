// "Restore Confirmation" (template 205): Restore Now (IDOK) or Cancel.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_RestoreConfirmation : public CDialog
{
public:
    explicit CDlg_RestoreConfirmation(CWnd* pParent = NULL);
};

}  // namespace extractor
