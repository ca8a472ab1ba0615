// "Restore Identity Wizard" (template 190): two HTML pages of the program's
// resources whose buttons are KEVENT links; the dialog ends with IDOK (the
// target may be overwritten), kSynchronise (merge through a new identity) or
// IDCANCEL.
#pragma once
#include <afxwin.h>

#include "CHtmlCtrl.h"

namespace extractor {

class CDlg_RestoreIdentityWizard : public CDialog
{
public:
    enum { kSynchronise = 1098 };
    explicit CDlg_RestoreIdentityWizard(CWnd* pParent = NULL);

    // Acts on a link's command ("KE_..." in any case); FALSE for other links.
    BOOL OnCommandLink(const CString& link);

protected:
    BOOL OnInitDialog() override;
    afx_msg LRESULT OnAppCommand(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CHtmlCtrl* m_pHtml;  // deletes itself with its window
};

}  // namespace extractor
