/*
 * Shows a value from 0 to 2 as three radio buttons and reads it back on OK; the caller sets
 * m_nReplace before DoModal.
 */
#include "CDlg_MyFoldersAdvancedSettings.h"

#include "AppResource.h"

namespace extractor {

namespace {

// The radios in the order of their values.
const UINT kRadios[] = {IDC_X_RADIO_FIRST, IDC_X_RADIO_MIDDLE, IDC_X_RADIO_SECOND};

}  // namespace

CDlg_MyFoldersAdvancedSettings::CDlg_MyFoldersAdvancedSettings(CWnd* pParent)
    : CDialog(IDD_X_FOLDERS_ADVANCED, pParent), m_nReplace(0)
{
}

BOOL CDlg_MyFoldersAdvancedSettings::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(kRadios[i], i == m_nReplace ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDlg_MyFoldersAdvancedSettings::OnOK()
{
    // The position in kRadios is the value, so the middle radio gives 1. With no radio checked,
    // m_nReplace stays as it was.
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(kRadios[i]) == BST_CHECKED)
            m_nReplace = i;
    EndDialog(IDOK);
}

}  // namespace extractor
