/*
 * Carries the two texts between members and edit fields through DDX; CDialog's own OnOK reads them
 * back, and nothing here looks at their content.
 */
#include "CDlg_AutoExcludeEntry.h"

#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_AutoExcludeEntry, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDlg_AutoExcludeEntry::CDlg_AutoExcludeEntry(CWnd* pParent) : CDialog(IDD_AUTOEXCLUDE_ENTRY, pParent)
{
}

void CDlg_AutoExcludeEntry::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AUTOEX_PATTERN, m_csPattern);
    DDX_Text(pDX, IDC_AUTOEX_DESCRIPTION, m_csDescription);
}

BOOL CDlg_AutoExcludeEntry::OnHelpInfo(HELPINFO*)
{
    theGlobals.ShowHelp(CString());
    return TRUE;
}
