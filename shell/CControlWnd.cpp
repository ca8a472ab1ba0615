/*
 * Creates the child from a class without a background brush, so OnPaint does all the filling, and
 * WS_CLIPCHILDREN keeps that fill off the hosted controls.
 */
#include "CControlWnd.h"

#include "CGlobals.h"
#include "CTraceScope.h"

BEGIN_MESSAGE_MAP(CControlWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CControlWnd::Create(CWnd* pParent, const RECT& rect, UINT nID)
{
    CTraceScope scope(theGlobals.m_pLogger, "CControlWnd::Create");
    LPCSTR lpszClass = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), NULL, NULL);
    CWnd::Create(lpszClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, pParent, nID);
    // The handle, null after a failed creation, serves as the result.
    return m_hWnd != NULL;
}

void CControlWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(0, 0, 0));
}

void CControlWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
}
