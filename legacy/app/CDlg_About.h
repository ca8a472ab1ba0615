// The About box (template 100): the utility's title and build text.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_About : public CDialog
{
public:
    explicit CDlg_About(CWnd* pParent = NULL);
};

}  // namespace extractor
