/*
 * Ends the dialog with kSaveJob on a click of that button and leaves the other commands to
 * CDialog.
 */
#include "CDlg_RunNowOrSave.h"

#include "resource.h"

CDlg_RunNowOrSave::CDlg_RunNowOrSave(CWnd* pParent) : CDialog(IDD_RUN_NOW_OR_SAVE, pParent) {}

BOOL CDlg_RunNowOrSave::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kSaveJob && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(kSaveJob);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
