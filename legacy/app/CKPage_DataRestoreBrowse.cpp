/*
 * Takes the user from a file name to an open backup. A button click and a path left in
 * theStartupArchive both end in OnSelectFile, which drops the previous archive, reads the new file
 * as a CD descriptor or as a backup volume, and passes the result to ReadBackupInfo. That method
 * opens the archive through theBackupManager and fills the text members, which UpdateData(FALSE)
 * then puts on the screen. m_bArchiveOpen records the outcome, and UpdateNextButton has to run
 * after it changes. A failed read or open goes through ClearPage, so no half-opened backup
 * remains.
 */
#include "CKPage_DataRestoreBrowse.h"

#include <commdlg.h>

#include "AppResource.h"
#include "CBackupManager.h"
#include "CMemoryDC.h"
#include "CProjectDataManager.h"
#include "CRestoreUtilityApp.h"
#include "CRestoreUtilityDlg.h"
#include "Globals.h"
#include "JobInformation.h"
#include "LegacyResource.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const int kSelectImage = 26;
const UINT kOpenStartupArchive = WM_APP + 1;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_DataRestoreBrowse, CKPageDlg)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_X_SELECT_FILE, &CKPage_DataRestoreBrowse::OnSelectFile)
    ON_MESSAGE(kOpenStartupArchive, &CKPage_DataRestoreBrowse::OnOpenStartupArchive)
END_MESSAGE_MAP()

CKPage_DataRestoreBrowse::CKPage_DataRestoreBrowse() : CKPageDlg(IDD_X_SELECT_BACKUP), m_bArchiveOpen(FALSE) {}

void CKPage_DataRestoreBrowse::DoDataExchange(CDataExchange* pDX)
{
    CKPageDlg::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_X_ARCHIVE_PATH, m_strArchive);
    DDX_Text(pDX, IDC_X_JOB_NAME, m_strJobName);
    DDX_Text(pDX, IDC_X_JOB_DATE, m_strJobDate);
    DDX_Text(pDX, IDC_X_JOB_TIME, m_strJobTime);
    DDX_Text(pDX, IDC_X_JOB_DESCRIPTION, m_strJobDescription);
}

BOOL CKPage_DataRestoreBrowse::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(kPageColor, TRUE);
    SubclassButton(m_btnSelect, this, IDC_X_SELECT_FILE, kSelectImage);
    CreateBandPanel(m_panelInfo, this, IDC_X_PANEL_INFO, IDS_X_PANEL_INFO);
    CreateBandPanel(m_panelFile, this, IDC_X_PANEL_FILE, IDS_X_PANEL_FILE);
    return TRUE;
}

// The startup path stays in the global buffer until OnSelectFile takes it, because the posted
// message carries no data of its own.
void CKPage_DataRestoreBrowse::OnSetActive()
{
    theBackupManager.SetMode(1);
    theProjectManager.ResetRunState();
    if (theStartupArchive[0] != 0) {
        ClearFields();
        // Opened once the main window shows, so its prompts have an owner on
        // the screen.
        PostMessage(kOpenStartupArchive);
    }
    UpdateData(FALSE);
    UpdateNextButton();
}

LRESULT CKPage_DataRestoreBrowse::OnOpenStartupArchive(WPARAM, LPARAM)
{
    // If the page is activated twice before the first message arrives, the second message finds
    // the buffer already emptied and stops here instead of bringing up the file dialog.
    if (theStartupArchive[0] == 0)
        return 0;
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && !pMain->IsWindowVisible()) {
        pMain->ShowWindow(SW_SHOW);
        pMain->UpdateWindow();
    }
    OnSelectFile();
    return 0;
}

BOOL CKPage_DataRestoreBrowse::ChooseFile(CString& path)
{
    CString filter;
    filter.Format("%s (*.qxr)|*.qxr||", static_cast<LPCSTR>(Res(IDS_X_FILTER_NAME)));
    // The common dialog expects NUL-separated pairs closed by an extra NUL. "Name (*.qxr)|*.qxr||"
    // therefore becomes a label, a pattern and the empty string that ends the list.
    filter.Replace('|', '\0');
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    CWnd* pMain = AfxGetMainWnd();
    ofn.hwndOwner = pMain != NULL ? pMain->GetSafeHwnd() : NULL;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = "qxr";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // A cancelled dialog and a dialog error both give FALSE and leave path untouched.
    if (!::GetOpenFileNameA(&ofn))
        return FALSE;
    path = file;
    return TRUE;
}

void CKPage_DataRestoreBrowse::OnSelectFile()
{
    // A cancelled choice keeps the open backup as it was.
    CString path;
    if (theStartupArchive[0] != 0) {
        path = theStartupArchive;
        // Emptied once the path is copied, so the startup file is used a single time and the next
        // click asks the user.
        theStartupArchive[0] = 0;
    } else if (!ChooseFile(path)) {
        UpdateNextButton();
        return;
    }

    // From here the earlier backup is gone, even if the new file turns out to be unreadable. Next
    // is disabled before the reading starts.
    theBackupManager.Zip_CloseZipFile();
    theProjectManager.m_bDisc = FALSE;
    m_bArchiveOpen = FALSE;
    UpdateNextButton();
    const BOOL descriptor = CBackupManager::IsCDDescriptor(path);
    const int read = descriptor ? theBackupManager.ReadCDDescriptor(path) : theBackupManager.Zip_EndofFileRead(path);
    // Both readers report success with 1, whereas R_OpenFile below uses 0.
    if (read != 1) {
        ClearPage();
        return;
    }
    // For a descriptor, the file to open is the backup recorded in the project manager, not the
    // descriptor the user picked.
    m_strArchive = descriptor ? theProjectManager.m_strBackupFile : path;
    UpdateData(FALSE);
    if (!ReadBackupInfo()) {
        ClearPage();
        return;
    }
    UpdateData(FALSE);
    UpdateNextButton();
}

BOOL CKPage_DataRestoreBrowse::ReadBackupInfo()
{
    CWaitCursor wait;
    m_bArchiveOpen = FALSE;
    // Repaints at once, because the open call below holds up the message loop and the page would
    // otherwise stay half drawn behind a prompt.
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const int result = theBackupManager.R_OpenFile(m_strArchive);
    if (result != 0) {
        // 11: the password prompt was cancelled; 10: the engine has shown why.
        if (result == 17)
            AfxMessageBox(IDS_X_CATALOGUE_UNREADABLE, MB_OK | MB_ICONERROR);
        else if (result != 11 && result != 10)
            AfxMessageBox(IDS_X_MAIN_FILE_DAMAGED, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    JobInformation info;
    ReadJobInformation(info);
    m_strJobName = info.name;
    m_strJobDate = info.date;
    m_strJobTime = info.time;
    m_strJobDescription = info.description;
    theBackupManager.m_strRootCaption = info.name;
    m_bArchiveOpen = TRUE;
    return TRUE;
}

void CKPage_DataRestoreBrowse::ClearPage()
{
    theBackupManager.Zip_CloseZipFile();
    theProjectManager.ResetBackupState();
    ClearFields();
    UpdateData(FALSE);
    UpdateNextButton();
}

// Changes the members alone. The caller follows with UpdateData(FALSE), or the old text stays in
// the controls.
void CKPage_DataRestoreBrowse::ClearFields()
{
    m_bArchiveOpen = FALSE;
    m_strArchive.Empty();
    m_strJobName.Empty();
    m_strJobDate.Empty();
    m_strJobTime.Empty();
    m_strJobDescription.Empty();
}

void CKPage_DataRestoreBrowse::UpdateNextButton()
{
    CKPropertiesPages* pPages = GetMainPages();
    if (pPages != NULL)
        pPages->EnableNextButton(m_bArchiveOpen);
}

void CKPage_DataRestoreBrowse::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemoryDC memory(&dc);
    // The background goes first, since it covers the whole client area and would wipe out the
    // panels.
    memory.FillSolidRect(&rc, kPageColor);
    m_panelFile.Draw(&memory);
    m_panelInfo.Draw(&memory);
    DrawPicture(memory, IDB_X_CORNER_SELECT, 0, 0);
}

}  // namespace extractor
