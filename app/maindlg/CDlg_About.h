// The About box: the program's picture, icon and version, and links to the
// maker's web site and support page.
#pragma once
#include "CHLinkCtrl.h"
#include "CKPageDlgBase.h"

class CDlg_About : public CKPageDlgBase
{
public:
    CDlg_About();

    CHLinkCtrl m_linkWeb;
    CHLinkCtrl m_linkSupport;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
