/*
 * Prompts for a medium and decides when the answer is good enough to close. The caller fills the
 * members first; BuildPrompt turns them into caption, text and icon, both for the window and for
 * the report line of an unattended run. OK closes once CheckedPath exists or is empty, while
 * Browse hands the search to CDlg_LocateFileBrowse and closes with the path found there. After
 * IDOK a path in m_strLocatedPath is the one chosen through Browse; m_strFilePath is left as the
 * caller set it.
 */
#include "CDlg_InsertDisk.h"

#include <afxwin.h>

#include "CBackupManager.h"
#include "CDlg_LocateFileBrowse.h"
#include "resource.h"

CDlg_InsertDisk::CDlg_InsertDisk(CWnd* pParent)
    : CDialog(IDD_INSERT_DISK, pParent),
      m_bShowBrowse(FALSE),
      m_bCompletePath(TRUE),
      m_bLabelling(FALSE),
      m_nMediaType(0),
      m_nDiskNumber(0)
{
}

BEGIN_MESSAGE_MAP(CDlg_InsertDisk, CDialog)
    ON_BN_CLICKED(IDC_INSERT_BROWSE, &CDlg_InsertDisk::OnBrowse)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

void CDlg_InsertDisk::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INSERT_ICON, m_ctlImage);
}

BOOL CDlg_InsertDisk::BuildPrompt(CString& strCaption, CString& strText, UINT& nIDIcon) const
{
    UINT nCaption, nLabelled, nToLabel, nNumbered, nWithFile;
    switch (m_nMediaType) {
    case kRemovable:
        nCaption = IDS_INSERT_DISK_CAPTION;
        nIDIcon = IDI_INSERT_DISK;
        nLabelled = IDS_INSERT_DISK_LABELED;
        nToLabel = IDS_LABEL_A_DISK;
        nNumbered = IDS_INSERT_DISK_NUMBER;
        nWithFile = IDS_INSERT_DISK_WITH_FILE;
        break;
    case kDisc:
        nCaption = IDS_INSERT_DISC_CAPTION;
        nIDIcon = IDI_INSERT_DISC;
        nLabelled = IDS_INSERT_DISK_LABELED;
        nToLabel = IDS_LABEL_A_DISK;
        nNumbered = IDS_INSERT_DISK_NUMBER;
        nWithFile = IDS_INSERT_DISK_WITH_FILE;
        break;
    case kTape:
        nCaption = IDS_INSERT_TAPE_CAPTION;
        nIDIcon = IDI_INSERT_TAPE;
        nLabelled = IDS_INSERT_TAPE_LABELED;
        nToLabel = IDS_LABEL_A_TAPE;
        nNumbered = IDS_INSERT_TAPE_NUMBER;
        nWithFile = 0;  // a tape is asked for by number
        break;
    default:
        return FALSE;
    }
    strCaption.LoadString(nCaption);

    int nNumber = m_nDiskNumber;
    // Tapes have no text that names a file, so a number below 0 becomes 1 for them. Disks and
    // discs keep it and take the first branch below.
    if (nNumber < 0 && nWithFile == 0)
        nNumber = 1;
    CString strNumber;
    strNumber.Format("%d", nNumber);
    if (nNumber < 0) {
        CString strName = m_strFilePath;
        const int nSlash = strName.ReverseFind('\\');
        if (nSlash >= 0)
            strName = strName.Mid(nSlash + 1);
        AfxFormatString1(strText, nWithFile, strName);
    } else if (!m_strMediaLabel.IsEmpty() && !m_bLabelling) {
        // The two label texts take their arguments in opposite order: here the label is %1 and the
        // number %2, in the labelling text it is the other way round.
        AfxFormatString2(strText, nLabelled, m_strMediaLabel, strNumber);
    } else if (!m_strMediaLabel.IsEmpty()) {
        AfxFormatString2(strText, nToLabel, strNumber, m_strMediaLabel);
    } else {
        AfxFormatString1(strText, nNumbered, strNumber);
    }
    return TRUE;
}

INT_PTR CDlg_InsertDisk::DoModal()
{
    if (theBackupManager.m_bUnattendedRun) {
        CString strCaption, strText;
        UINT nIDIcon = 0;
        // A media type without texts still leaves a line in the report, the bare file path.
        if (!BuildPrompt(strCaption, strText, nIDIcon))
            strText = m_strFilePath;
        strText.Replace('\n', ' ');
        theBackupManager.AddLogText(strText, 1);
        return IDCANCEL;
    }
    return CDialog::DoModal();
}

BOOL CDlg_InsertDisk::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strCaption, strText;
    UINT nIDIcon = 0;
    if (BuildPrompt(strCaption, strText, nIDIcon)) {
        SetWindowText(strCaption);
        SetDlgItemText(IDC_INSERT_TEXT, strText);
        // LoadIcon returns a shared icon, so nobody has to destroy it.
        HICON hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDIcon));
        if (hIcon != NULL)
            m_ctlImage.SetIcon(hIcon);
    }
    CWnd* pBrowse = GetDlgItem(IDC_INSERT_BROWSE);
    if (pBrowse != NULL)
        pBrowse->ShowWindow(m_bShowBrowse ? SW_SHOW : SW_HIDE);
    return TRUE;
}

CString CDlg_InsertDisk::CheckedPath() const
{
    CString strPath = m_strFilePath;
    // Path E:\Bak with file name job.zip gives E:\Bak\job.zip; a backslash already at the end is
    // not doubled.
    if (!m_bCompletePath && !m_strFileName.IsEmpty()) {
        if (strPath.IsEmpty() || strPath[strPath.GetLength() - 1] != '\\')
            strPath += '\\';
        strPath += m_strFileName;
    }
    return strPath;
}

void CDlg_InsertDisk::OnOK()
{
    const CString strPath = CheckedPath();
    if (strPath.IsEmpty()) {
        EndDialog(IDOK);
        return;
    }
    BOOL bFound;
    {
        CWaitCursor wait;
        // Any attributes count as found, so a folder passes as well as a file.
        bFound = ::GetFileAttributesA(strPath) != INVALID_FILE_ATTRIBUTES;
    }
    if (bFound) {
        EndDialog(IDOK);
        return;
    }
    CString strNumber, strMessage;
    strNumber.Format("%d", m_nDiskNumber);
    AfxFormatString2(strMessage, IDS_CANT_LOCATE_MEDIUM, strPath, strNumber);
    // The dialog stays open after this message, so the user can change the medium and press OK
    // again.
    AfxMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
}

void CDlg_InsertDisk::OnBrowse()
{
    CDlg_LocateFileBrowse dlg(this);
    // With an incomplete path the file name goes in as the item to look for, and the located path
    // is then the folder that holds it. With a complete path it is the full path of the file.
    dlg.SetFileToLocate(m_strFilePath, m_bCompletePath ? CString() : m_strFileName, TRUE);
    if (dlg.DoModal() == IDOK) {
        m_strLocatedPath = dlg.m_strLocatedPath;
        // OnOK's check is not needed here, since the browse dialog returns IDOK only for an item
        // it has found.
        EndDialog(IDOK);
    } else {
        m_strLocatedPath.Empty();
    }
}

BOOL CDlg_InsertDisk::OnHelpInfo(HELPINFO*)
{
    // TRUE marks the F1 request as handled, so no default help starts.
    return TRUE;
}
