/*
 * Shows three texts and two links that the caller sets before DoModal. Texts go through data
 * exchange, while OnInitDialog gives the links their targets.
 */
#include "CDlg_ProgramLinks.h"

#include "resource.h"

CDlg_ProgramLinks::CDlg_ProgramLinks(CWnd* pParent) : CDialog(IDD_PROGRAM_LINKS, pParent) {}

void CDlg_ProgramLinks::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LINKS_TEXT1, m_strText1);
    DDX_Text(pDX, IDC_LINKS_TEXT2, m_strText2);
    DDX_Text(pDX, IDC_LINKS_TEXT3, m_strText3);
    DDX_Control(pDX, IDC_LINKS_WEB, m_ctlWeb);
    DDX_Control(pDX, IDC_LINKS_MAIL, m_ctlMail);
}

BOOL CDlg_ProgramLinks::OnInitDialog()
{
    // The data exchange in here attaches the link controls to their windows, so it must come
    // before they are used.
    CDialog::OnInitDialog();
    // An empty address leaves its link as the template has it.
    if (!m_strWeb.IsEmpty()) {
        m_ctlWeb.SetHyperLink(m_strWeb);
        m_ctlWeb.SetWindowText(m_strWeb);
    }
    if (!m_strMail.IsEmpty()) {
        m_ctlMail.SetHyperLink("mailto:" + m_strMail);
        m_ctlMail.SetWindowText(m_strMail);
    }
    return TRUE;
}
