/*
 * Copies the values the caller sets before DoModal into the dialog's controls; the size is
 * ready-made text, while the message count is converted from an int.
 */
#include "CDlg_FileInformation.h"

#include "resource.h"

CDlg_FileInformation::CDlg_FileInformation(CWnd* pParent) : CDialog(IDD_FILE_INFORMATION, pParent), m_nMessages(0)
{
}

void CDlg_FileInformation::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FI_FOLDER_NAME, m_strFolderName);
    DDX_Text(pDX, IDC_FI_FILE_NAME, m_strFileName);
    DDX_Text(pDX, IDC_FI_FILE_PATH, m_strFilePath);
    DDX_Text(pDX, IDC_FI_FILE_SIZE, m_strFileSize);
    DDX_Text(pDX, IDC_FI_MESSAGES, m_nMessages);
}
