/*
 * Fills the list with four fixed picture names when the dialog opens and selects index 0; closing
 * is left to CDialog's own handling.
 */
#include "CDlg_ImageChoice.h"

#include "resource.h"

CDlg_ImageChoice::CDlg_ImageChoice() : CDialog(IDD_IMAGE_CHOICE, NULL) {}

BOOL CDlg_ImageChoice::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const char* const kImages[] = {"Start page corner", "Wizard corner", "Page footer", "About box"};
    for (const char* name : kImages)
        SendDlgItemMessage(IDC_IMAGE_CHOICE_LIST, LB_ADDSTRING, 0, (LPARAM)name);
    SendDlgItemMessage(IDC_IMAGE_CHOICE_LIST, LB_SETCURSEL, 0, 0);
    return TRUE;
}
