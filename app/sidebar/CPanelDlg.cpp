/*
 * Paints the common look of the side-bar panels and handles their way back to the home page.
 * Everything is drawn into a memory DC in a fixed order: background, separator lines, then the
 * derived panel's own content on top.
 */
#include "CPanelDlg.h"

#include "CColorScheme.h"
#include "CMemoryDC.h"
#include "CPenSelector.h"
#include "CQXRProApp.h"
#include "CWizardHost.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CPanelDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPanelDlg::CPanelDlg(UINT nIDTemplate) : CDialog(nIDTemplate, NULL), m_nTemplateId(nIDTemplate) {}

BOOL CPanelDlg::OnEraseBkgnd(CDC*)
{
    // Claims the erase without drawing, because OnPaint fills the whole client area; erasing here
    // as well would flicker.
    return TRUE;
}

void CPanelDlg::OnPaint()
{
    CPaintDC paint(this);
    CMemoryDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, theColors[28]);
    for (UINT id : m_separators) {
        CWnd* pControl = GetDlgItem(id);
        if (pControl == NULL)
            continue;
        CRect rc;
        pControl->GetWindowRect(&rc);
        ScreenToClient(&rc);
        dc.FillSolidRect(client.left, rc.top, client.Width(), 1, theColors[30]);
        // A colour of -1 means that there is no second line under the separator.
        if (theColors[31] != (COLORREF)-1)
            dc.FillSolidRect(client.left, rc.top + 1, client.Width(), 1, theColors[31]);
    }
    PaintContent(&dc);
}

void CPanelDlg::GoHome(UINT quietPage1, UINT quietPage2)
{
    CWizardHost* pHost = GetWizardHost();
    if (pHost == NULL)
        return;
    const UINT current = pHost->GetCurrentPageId();
    if (current != quietPage1 && current != quietPage2 &&
        AfxMessageBox(IDS_CONFIRM_HOME, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    pHost->GoToPage(2001);
}
