// The base of every wizard page. The page host drives it: it creates the page
// on its first visit (OnCreatePage), activates it each time it becomes
// current (OnSetActive) and asks it before leaving it (OnKillActive). Enter
// and Esc never end a page; only the host leaves it.
#pragma once
#include "CKPageDlgBase.h"

class CKPageDlg : public CKPageDlgBase
{
public:
    explicit CKPageDlg(UINT nIDTemplate, CWnd* pParent = NULL);

    virtual void OnSetActive();
    // FALSE keeps the page current.
    virtual BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID);
    virtual void OnCreatePage();
    virtual void OnDestroyPage();

    BOOL OnInitDialog() override;

    // TRUE until the host has called OnSetActive once; the host clears it
    // after each call, so the first OnSetActive sees it set.
    BOOL m_bFirstActivation;

protected:
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};
