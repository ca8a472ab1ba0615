/*
 * Runs a dialog that copies the files appended to the program into the work folder while a bar
 * follows the entry being written. OK does the whole extraction inside its own handler, and the
 * archive calls back into two static functions that take the dialog from their context pointer.
 * The entry callback picks the bar's range and unit, the progress callback moves the bar in that
 * same unit, so an entry has to be announced before its progress arrives. On success the extracted
 * paths stay in the dialog's members for the caller.
 */
#include "CSfxWelcomeDlg.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "StubResource.h"

namespace {

const int kSlotBar = 19;
const int kSlotBackground = 51;
// The stub's own texts: they come with the packager's result codes.
const char kNoData[] = "Archive contins no data";
const char kInternalError[] = "Internal Error : Please ReBackup your data";

}  // namespace

CSfxWelcomeDlg::CSfxWelcomeDlg(CWnd* pParent) : CDialog(IDD_SFX_WELCOME, pParent), m_nShift(0) {}

BOOL CSfxWelcomeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The control must be attached before the calls below, which go to its window.
    m_ctlProgress.SubclassDlgItem(IDC_SFX_PROGRESS, this);
    m_ctlProgress.SetRange32(0, 100);
    m_ctlProgress.SetStep(1);
    m_ctlProgress.SetPos(0);
    m_ctlProgress.SetTextFormat("%d%%", PBS_SHOW_PERCENT);
    m_ctlProgress.SendMessage(PBM_SETBARCOLOR, 0, theColors[kSlotBar]);
    m_ctlProgress.SendMessage(PBM_SETBKCOLOR, 0, theColors[kSlotBackground]);
    return TRUE;
}

void CSfxWelcomeDlg::OnOK()
{
    CWnd* pExtract = GetDlgItem(IDOK);
    if (pExtract != NULL)
        pExtract->EnableWindow(FALSE);
    if (Extract()) {
        EndDialog(IDOK);
        return;
    }
    if (pExtract != NULL)
        pExtract->EnableWindow(TRUE);
}

void CSfxWelcomeDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CSfxWelcomeDlg::OnProgress(DWORD dwDoneLow, DWORD dwDoneHigh, LPVOID pContext)
{
    CSfxWelcomeDlg* pDlg = static_cast<CSfxWelcomeDlg*>(pContext);
    if (pDlg != NULL && pDlg->m_ctlProgress.GetSafeHwnd() != NULL) {
        const ULONGLONG done = (static_cast<ULONGLONG>(dwDoneHigh) << 32) | dwDoneLow;
        pDlg->m_ctlProgress.SetPos(static_cast<int>(done >> pDlg->m_nShift));
        // Extraction does not return to the message loop, so the bar is painted at once.
        pDlg->m_ctlProgress.UpdateWindow();
    }
}

void CSfxWelcomeDlg::OnEntry(const CSfxFileEntry* pEntry, LPVOID pContext)
{
    CSfxWelcomeDlg* pDlg = static_cast<CSfxWelcomeDlg*>(pContext);
    if (pDlg != NULL && pEntry != NULL && pDlg->m_ctlProgress.GetSafeHwnd() != NULL) {
        // The bar counts in an int: big entries count in larger units.
        pDlg->m_nShift = 0;
        // An entry of 0x100000000 bytes is still too big at shift 1 (0x80000000), so the shift
        // ends at 2 and the range at 0x40000000.
        while ((pEntry->m_nSize >> pDlg->m_nShift) > 0x7FFFFFFFULL)
            ++pDlg->m_nShift;
        pDlg->m_ctlProgress.SetRange32(0, static_cast<int>(pEntry->m_nSize >> pDlg->m_nShift));
        pDlg->m_ctlProgress.SetPos(0);
    }
}

BOOL CSfxWelcomeDlg::Extract()
{
    CWaitCursor wait;
    const CString folder = theBackupManager.m_ProjectDataManager.GetWorkFolder();
    // The source is the running program itself; InitStubSettings must have filled in this path.
    m_Archive.SetSourcePath(theGlobals.m_Registry.m_strProgramFile);
    m_Archive.SetProgressCallback(&CSfxWelcomeDlg::OnProgress);
    const int result = m_Archive.ExtractAll(folder, &CSfxWelcomeDlg::OnEntry, this);
    if (result == CSfxArchive::SFX_OK && m_Archive.GetFileCount() > 0) {
        // With two named entries the library comes first and the index second; otherwise the first
        // entry is the index.
        if (m_Archive.GetFileCount() > 1 && !m_Archive.GetFile(1).GetName().IsEmpty()) {
            m_strLibraryPath = folder + "\\" + m_Archive.GetFile(0).GetName();
            m_strIndexPath = folder + "\\" + m_Archive.GetFile(1).GetName();
        } else {
            m_strIndexPath = folder + "\\" + m_Archive.GetFile(0).GetName();
        }
        return TRUE;
    }
    const BOOL noData = result == CSfxArchive::SFX_ERR_NO_MARKER || result == CSfxArchive::SFX_ERR_NO_FILES;
    AfxMessageBox(noData ? kNoData : kInternalError, MB_OK);
    return FALSE;
}
