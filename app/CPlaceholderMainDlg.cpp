/*
 * Shows a notice in place of the main window, adds the restore path when there is one, and
 * publishes its window handle in the shared section.
 */
#include "CPlaceholderMainDlg.h"

#include "CInstanceSection.h"
#include "resource.h"

CPlaceholderMainDlg::CPlaceholderMainDlg(CString restorePath, CWnd* pParent)
    : CDialog(IDD_PLACEHOLDER_MAIN, pParent), m_strRestorePath(restorePath)
{
}

BOOL CPlaceholderMainDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString text = "This is a placeholder: the main window of Quillmoor is not part of this build yet. "
                   "Unattended backups run from a run script or the -e -job switches.";
    if (!m_strRestorePath.IsEmpty())
        text += "\r\nArchive to restore: " + m_strRestorePath;
    SetDlgItemText(IDC_PLACEHOLDER_TEXT, text);
    // Published once the window exists; this class does not take the handle back itself.
    GetInstanceSection().SetMainWnd(m_hWnd);
    return TRUE;
}
