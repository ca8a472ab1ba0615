/*
 * Lets the user pick a self-extracting program and copies the first archive found inside it to the
 * program's own folder. Extract checks the file, reads the directory of the embedded files, picks
 * an entry and has m_Sfx write it while OnProgress moves the bar. Errors and exceptions end as one
 * result code, which chooses the message passed to ShowOutcome.
 */
#include "CDlg_ExtractFromExe.h"

#include <afxdlgs.h>

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "resource.h"

namespace {

const COLORREF kProgressBackground = RGB(0xC8, 0xC8, 0xC8);
const char kArchiveMark[] = ".qxr";

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_ExtractFromExe, CDialog)
    ON_BN_CLICKED(IDC_EXTRACT_BROWSE, &CDlg_ExtractFromExe::OnBrowse)
    ON_BN_CLICKED(IDC_EXTRACT_RUN, &CDlg_ExtractFromExe::OnExtract)
END_MESSAGE_MAP()

CDlg_ExtractFromExe::CDlg_ExtractFromExe(CWnd* pParent) : CDialog(IDD_EXTRACT_EXE, pParent) {}

void CDlg_ExtractFromExe::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EXTRACT_PROGRAM, m_strProgram);
    DDX_Text(pDX, IDC_EXTRACT_STATUS, m_strStatus);
    DDX_Text(pDX, IDC_EXTRACT_OUTPUT, m_strOutput);
}

BOOL CDlg_ExtractFromExe::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Progress.SubclassDlgItem(IDC_EXTRACT_PROGRESS, this);
    m_Progress.SetRange(0, 100, 1);
    m_Progress.SetPos(0);
    const COLORREF second = theColors.GetColor(22);
    // A second colour of -1 counts as not set, and the first text colour is used for both parts.
    m_Progress.SetTextColor(theColors.GetColor(21), second != (COLORREF)-1 ? second : theColors.GetColor(21));
    const COLORREF gradient[2] = {theColors.GetColor(19), theColors.GetColor(20)};
    m_Progress.SetGradientColors(gradient, 2);
    m_Progress.m_clrBackground = kProgressBackground;
    m_Progress.SetTextFormat("%d%%", 0x100);
    // A caller may fill in m_strProgram before opening the dialog; without it the button waits for
    // OnBrowse.
    GetDlgItem(IDC_EXTRACT_RUN)->EnableWindow(!m_strProgram.IsEmpty());
    return TRUE;
}

void CDlg_ExtractFromExe::OnBrowse()
{
    CString name, filter;
    name.LoadString(IDS_EXTRACT_FILTER_NAME);
    filter.Format("%s(*.exe)|*.exe||", name.GetString());
    CFileDialog dialog(TRUE, NULL, NULL, OFN_EXPLORER | OFN_OVERWRITEPROMPT, filter, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_strProgram = dialog.GetPathName();
    // The outcome of an earlier extraction is cleared so that it is not read as belonging to the
    // newly chosen program.
    m_strStatus.Empty();
    m_strOutput.Empty();
    m_Progress.SetRange(0, 100, 1);
    m_Progress.SetPos(0);
    UpdateData(FALSE);
    GetDlgItem(IDC_EXTRACT_RUN)->EnableWindow(TRUE);
}

void CDlg_ExtractFromExe::OnExtract()
{
    Extract();
}

// A static function has no dialog of its own, so the context carries it: Extract passes this to
// ExtractFile.
void CDlg_ExtractFromExe::OnProgress(DWORD dwDoneLow, DWORD dwDoneHigh, LPVOID pContext)
{
    CDlg_ExtractFromExe* pThis = static_cast<CDlg_ExtractFromExe*>(pContext);
    // The count arrives as two halves: high 1 and low 0 make 4294967296. The bar takes an int, so
    // larger values are held at 0x7FFFFFFF, the same limit Extract puts on the range.
    const ULONGLONG done = (static_cast<ULONGLONG>(dwDoneHigh) << 32) | dwDoneLow;
    if (pThis != NULL && pThis->m_Progress.GetSafeHwnd() != NULL)
        pThis->m_Progress.SetPos(static_cast<int>(done > 0x7FFFFFFF ? 0x7FFFFFFF : done));
}

int CDlg_ExtractFromExe::Extract()
{
    if (!CBackupManager::ValidateExeFile(m_strProgram)) {
        AfxMessageBox(IDS_EXTRACT_INVALID, MB_OK | MB_ICONEXCLAMATION);
        return CSfxArchive::SFX_ERR_NO_MARKER;
    }
    CWaitCursor wait;
    const int slash = m_strProgram.ReverseFind('\\');
    // The backslash stays in the folder so that a file name can be appended directly: C:\b\x.exe
    // gives C:\b\. A bare file name gives an empty folder.
    const CString folder = slash >= 0 ? m_strProgram.Left(slash + 1) : CString();
    m_Sfx.SetSourcePath(m_strProgram);
    m_Sfx.SetProgressCallback(&CDlg_ExtractFromExe::OnProgress);
    CString written;
    int result;
    try {
        result = m_Sfx.ReadDirectory();
        if (result == CSfxArchive::SFX_OK) {
            int index = -1;
            for (int i = 0; i < m_Sfx.GetFileCount() && index < 0; i++) {
                // The mark may stand anywhere in the name, and the first match ends the loop.
                if (m_Sfx.GetFile(i).m_strName.Find(kArchiveMark) >= 0)
                    index = i;
            }
            if (index < 0)
                result = CSfxArchive::SFX_ERR_NO_FILES;
            else {
                const CSfxFileEntry& entry = m_Sfx.GetFile(index);
                written = theGlobals.GetUniqueFileName(folder + entry.m_strName);
                const ULONGLONG size = entry.m_nSize;
                m_Progress.SetRange(0, static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), 1);
                result = m_Sfx.ExtractFile(index, folder, this, written.Mid(folder.GetLength()));
            }
        }
    } catch (CException* e) {
        // MFC exceptions are released with Delete. The write error then takes the path below that
        // logs and reports a failure.
        e->Delete();
        result = CSfxArchive::SFX_ERR_WRITE;
    }

    if (result == CSfxArchive::SFX_OK) {
        m_strOutput = written;
        // The range was the entry's size until now; position 100 is a full bar only after it is
        // back to 0 to 100.
        m_Progress.SetRange(0, 100, 1);
        ShowOutcome(IDS_EXTRACT_DONE, 1, 100);
    } else if (result == CSfxArchive::SFX_ERR_NO_MARKER || result == CSfxArchive::SFX_ERR_NO_FILES)
        ShowOutcome(IDS_EXTRACT_NO_DATA, 0, 0);
    else {
        if (theGlobals.m_pLogger != NULL) {
            CString line;
            line.Format("Extract from %s failed: %d", m_strProgram.GetString(), result);
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, line);
        }
        ShowOutcome(IDS_EXTRACT_FAILED, 0, 0);
    }
    return result;
}

// nArg is handed to the loaded text as its format argument. The bar is set before the box opens,
// as the box blocks until it is closed, and the fields are refreshed after it.
void CDlg_ExtractFromExe::ShowOutcome(UINT nIDText, int nArg, int nPos)
{
    CString format;
    format.LoadString(nIDText);
    CString text;
    text.Format(format, nArg);
    m_Progress.SetPos(nPos);
    AfxMessageBox(text, MB_OK);
    m_strStatus = text;
    UpdateData(FALSE);
}
