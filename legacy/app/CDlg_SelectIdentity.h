// "Select Identity" (template 189): this computer's Outlook Express
// identities; one that another identity page already restores into is
// refused.
#pragma once
#include <afxwin.h>

#include "UtilityClasses.h"

namespace extractor {

class CDlg_SelectIdentity : public CDialog
{
public:
    explicit CDlg_SelectIdentity(CWnd* pParent = NULL);
    int m_nSelected;  // out: index among this computer's identities

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnCreateIdentity();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CCheckListCtrl m_List;
};

}  // namespace extractor
