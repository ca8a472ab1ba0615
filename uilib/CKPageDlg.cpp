/*
 * Gives wizard pages do-nothing hooks and empty Enter and Esc handlers, so that a page overrides
 * only what it needs.
 */
#include "CKPageDlg.h"

BEGIN_MESSAGE_MAP(CKPageDlg, CKPageDlgBase)
END_MESSAGE_MAP()

CKPageDlg::CKPageDlg(UINT nIDTemplate, CWnd* pParent) : CKPageDlgBase(nIDTemplate, pParent), m_bFirstActivation(TRUE)
{
}

void CKPageDlg::OnSetActive()
{
}

BOOL CKPageDlg::OnKillActive(int, UINT)
{
    return TRUE;
}

void CKPageDlg::OnCreatePage()
{
}

void CKPageDlg::OnDestroyPage()
{
}

BOOL CKPageDlg::OnInitDialog()
{
    CKPageDlgBase::OnInitDialog();
    return TRUE;
}

void CKPageDlg::OnOK()
{
}

// CDialog's own handler would call EndDialog, which hides the page.
void CKPageDlg::OnCancel()
{
}

void CKPageDlg::DoDataExchange(CDataExchange* pDX)
{
    CKPageDlgBase::DoDataExchange(pDX);
}
