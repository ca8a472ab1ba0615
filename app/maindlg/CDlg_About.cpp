/*
 * Draws the About box over a picture and fills in its version and two links. DoDataExchange ties
 * the link members to their controls, OnInitDialog sets colours and targets, and OnPaint paints
 * the whole background.
 */
#include "CDlg_About.h"

#include "CColorScheme.h"
#include "CGlobals.h"
#include "CMemoryDC.h"
#include "SideBarPanels.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_About, CKPageDlgBase)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CDlg_About::CDlg_About() : CKPageDlgBase(IDD_ABOUTBOX, NULL) {}

void CDlg_About::DoDataExchange(CDataExchange* pDX)
{
    CKPageDlgBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_WEB_LINK, m_linkWeb);
    DDX_Control(pDX, IDC_ABOUT_SUPPORT_LINK, m_linkSupport);
}

BOOL CDlg_About::OnInitDialog()
{
    CKPageDlgBase::OnInitDialog();
    SetBackgroundColor(theColors[2], TRUE);
    SetTextColor(theColors[3], TRUE);
    // OnPaint fills the whole client area, so a separate erase would only add flicker.
    EnableEraseBackground(FALSE);
    // Needs the control bound by DoDataExchange first.
    m_linkWeb.SetHyperLink(kMakerWebSite);
    m_linkSupport.SetHyperLink(kMakerSupportPage);
    SetDlgItemText(IDC_ABOUT_VERSION, "Version " QX_VERSION_TEXT);
    return TRUE;
}

void CDlg_About::OnPaint()
{
    CPaintDC paint(this);
    CMemoryDC dc(&paint);
    ClipChildren(&dc);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, theColors[2]);
    theGlobals.DrawBitmap(IDB_ABOUT, &dc, 0, 0);
}
