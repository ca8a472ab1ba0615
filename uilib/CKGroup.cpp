#include "CKGroup.h"

CKGroup::CKGroup() : m_clrBackground(GetSysColor(COLOR_BTNFACE)) {}

BEGIN_MESSAGE_MAP(CKGroup, CButton)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CKGroup::SetBackgroundColor(COLORREF clr)
{
    m_clrBackground = clr;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

BOOL CKGroup::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, m_clrBackground);
    // The frame and caption are painted again over the fill.
    Invalidate(FALSE);
    return TRUE;
}
