/*
 * Finds the folder that holds a missing item by letting the user select it in a shell tree.
 * SetFileToLocate has to run before DoModal, because OnInitDialog puts the search name into the
 * dialog. OnOK joins the selected folder with the wanted name and closes only if that item exists;
 * otherwise it says so and stays open. The tree is created in OnInitDialog and destroyed in
 * OnDestroy.
 */
#include "CDlg_LocateFileBrowse.h"

#include <afxcmn.h>

#include "CGlobals.h"
#include "CLogger.h"
#include "CShellTreeCtrl.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

CString FileNamePart(const CString& strPath)
{
    const int nSlash = strPath.ReverseFind('\\');
    return nSlash >= 0 ? strPath.Mid(nSlash + 1) : strPath;
}

// The path below its drive ("C:\") or share ("\\server\share\").
CString BelowRoot(const CString& strPath)
{
    int nStart = 0;
    if (strPath.Left(2) == "\\\\") {
        // For \\srv\share\a\b.zip the search for the share's end gives a\b.zip; a bare \\srv\share
        // has nothing below its root and gives an empty string.
        const int nServerEnd = strPath.Find('\\', 2);
        const int nShareEnd = nServerEnd >= 0 ? strPath.Find('\\', nServerEnd + 1) : -1;
        nStart = nShareEnd >= 0 ? nShareEnd + 1 : strPath.GetLength();
    } else if (strPath.GetLength() >= 2 && strPath[1] == ':') {
        // C:\a.zip is cut after three characters, the drive-relative C:a.zip after two; both give
        // a.zip.
        nStart = (strPath.GetLength() >= 3 && strPath[2] == '\\') ? 3 : 2;
    }
    return strPath.Mid(nStart);
}

}  // namespace

CDlg_LocateFileBrowse::CDlg_LocateFileBrowse(CWnd* pParent) : CDialog(IDD_LOCATE_FILE, pParent) {}

// Defined here because unique_ptr needs the complete CShellTreeCtrl to delete it, and the header
// only declares that class.
CDlg_LocateFileBrowse::~CDlg_LocateFileBrowse() {}

BEGIN_MESSAGE_MAP(CDlg_LocateFileBrowse, CDialog)
    ON_WM_DESTROY()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

void CDlg_LocateFileBrowse::SetFileToLocate(CString strPath, CString strFolderName, BOOL bNameOnly)
{
    if (bNameOnly) {
        m_strSearchName = FileNamePart(strPath);
    } else {
        m_strSearchName = BelowRoot(strPath);
        if (m_strSearchName.IsEmpty())
            m_strSearchName = strPath;
    }
    if (!strFolderName.IsEmpty()) {
        m_strDisplayName = strPath;
        m_strFolderName = strFolderName;
    } else {
        m_strDisplayName = FileNamePart(strPath);
    }
}

BOOL CDlg_LocateFileBrowse::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_LOCATE_SEARCH_NAME, m_strSearchName);
    CreateShellTreeCtrl();
    return TRUE;
}

BOOL CDlg_LocateFileBrowse::CreateShellTreeCtrl()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_LocateFileBrowse::CreateShellTreeCtrl");
    CRect rc;
    CWnd* pFrame = GetDlgItem(IDC_LOCATE_TREE_FRAME);
    if (pFrame != NULL) {
        pFrame->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    std::unique_ptr<CShellTreeCtrl> pTree(new CShellTreeCtrl);
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES |
                          TVS_HASBUTTONS;
    if (pFrame == NULL || !pTree->Create(dwStyle, rc, this, IDC_LOCATE_TREE)) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Failed to create Tree Control view");
        return FALSE;
    }
    pTree->EnableCheckBoxs(FALSE);
    pTree->Intilize();
    pTree->InitializeControl();
    pTree->RefreshShellRoot(NULL, TRUE, theGlobals.m_Registry.ShowHiddenFolders != 0);
    // The member is set only when the tree is complete. After a failed creation it stays empty,
    // and OnOK then treats the selection as empty.
    m_pTree = std::move(pTree);
    return TRUE;
}

void CDlg_LocateFileBrowse::OnOK()
{
    m_strSelectedFolder = m_pTree ? m_pTree->GetSelectedPath() : CString();
    CString strCandidate = m_strSelectedFolder;
    if (strCandidate.IsEmpty() || strCandidate[strCandidate.GetLength() - 1] != '\\')
        strCandidate += '\\';
    strCandidate += m_strFolderName.IsEmpty() ? m_strDisplayName : m_strFolderName;

    // With no folder selected the candidate is a backslash and a name, which Windows would look up
    // in the root of the current drive; the first test keeps that from counting as found.
    if (!m_strSelectedFolder.IsEmpty() && ::GetFileAttributesA(strCandidate) != INVALID_FILE_ATTRIBUTES) {
        // For a folder search the answer is the containing folder, not the item itself.
        m_strLocatedPath = m_strFolderName.IsEmpty() ? strCandidate : m_strSelectedFolder;
        EndDialog(IDOK);
        return;
    }
    CString strMessage;
    AfxFormatString1(strMessage, IDS_LOCATE_NOT_FOUND, m_strDisplayName);
    AfxMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
}

void CDlg_LocateFileBrowse::OnDestroy()
{
    // The parent gets WM_DESTROY before its children do, so the tree's window still exists here
    // and can go before its object is deleted.
    if (m_pTree) {
        m_pTree->DestroyWindow();
        m_pTree.reset();
    }
    CDialog::OnDestroy();
}

BOOL CDlg_LocateFileBrowse::OnHelpInfo(HELPINFO*)
{
    return TRUE;
}
