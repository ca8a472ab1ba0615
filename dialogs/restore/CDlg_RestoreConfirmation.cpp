/*
 * Shows the confirmation template with CDialog's own button handling; a help request is swallowed
 * without effect.
 */
#include "CDlg_RestoreConfirmation.h"

#include "resource.h"

CDlg_RestoreConfirmation::CDlg_RestoreConfirmation(CWnd* pParent) : CDialog(IDD_RESTORE_CONFIRMATION, pParent)
{
}

BEGIN_MESSAGE_MAP(CDlg_RestoreConfirmation, CDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CDlg_RestoreConfirmation::OnHelpInfo(HELPINFO*)
{
    return TRUE;
}
