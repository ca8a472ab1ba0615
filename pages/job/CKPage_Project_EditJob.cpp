/*
 * Lists the saved jobs and turns the selected row into a job name, which the load and information
 * commands work from. Loading tries the job on a scratch record, then loads it into the live
 * manager and moves the wizard to the loaded-job page. The information command fills an HTML
 * template from a separate record, shows it in a popup and deletes the temporary file. Changes of
 * list content or selection end in UpdateButtons, which keeps both commands disabled without a
 * selection.
 */
#include "CKPage_Project_EditJob.h"

#include "CBackupManager.h"
#include "CDateTimeFormat.h"
#include "CDlg_ManageJobs.h"
#include "CGlobals.h"
#include "CHtmlReport.h"
#include "CTraceScope.h"
#include "CWizardHost.h"
#include "CXHelpTip.h"
#include "JobPageSupport.h"
#include "resource.h"

namespace {

const int kItemHeight = 40;
const int kFontPoints = 8;
const char kListFontFace[] = "MS Sans Serif";
const char kJobInfoTemplate[] = "jobinfo.html";
const int kJobInfoWidth = 460;
const int kJobInfoHeight = 260;

void MakeFont(CFont& font, int weight)
{
    LOGFONTA lf = {};
    HDC hDC = ::GetDC(NULL);
    // Converts points to pixels at the screen's resolution; at 96 dpi, 8 * 96 / 72 rounds to 11,
    // giving -11. The minus sign asks for character height rather than cell height.
    lf.lfHeight = -::MulDiv(kFontPoints, ::GetDeviceCaps(hDC, LOGPIXELSY), 72);
    ::ReleaseDC(NULL, hDC);
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, kListFontFace, LF_FACESIZE);
    font.CreateFontIndirect(&lf);
}

// The value goes in front of its marker, which stays; a template without
// the marker simply lacks the value.
void InsertBefore(CString& html, const char* marker, const CString& value)
{
    // Find gives -1 when the marker is absent, and only the first occurrence receives the value.
    int at = html.Find(marker);
    if (at >= 0)
        html.Insert(at, value);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_Project_EditJob, CKPageFrame)
    ON_BN_CLICKED(IDC_JOB_LOAD, &CKPage_Project_EditJob::OnLoad)
    ON_BN_CLICKED(IDC_JOB_MANAGE, &CKPage_Project_EditJob::OnManageJobs)
    ON_BN_CLICKED(IDC_JOB_INFO, &CKPage_Project_EditJob::OnJobInfo)
    ON_LBN_SELCHANGE(IDC_JOB_LIST, &CKPage_Project_EditJob::OnSelChange)
    ON_LBN_DBLCLK(IDC_JOB_LIST, &CKPage_Project_EditJob::OnLoad)
END_MESSAGE_MAP()

CKPage_Project_EditJob::CKPage_Project_EditJob()
    : CKPageFrame(IDD_PROJECT_EDITJOB, KPageCaption::SubPage, IDS_LOAD_JOB_TITLE, "CKPage_Project_EditJob")
{
}

void CKPage_Project_EditJob::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_JOB_LOAD, m_btnLoad);
    DDX_Control(pDX, IDC_JOB_MANAGE, m_btnManage);
    DDX_Control(pDX, IDC_JOB_INFO, m_btnInfo);
}

BOOL CKPage_Project_EditJob::OnInitDialog()
{
    CKPageFrame::OnInitDialog();
    // The list is attached here rather than in DoDataExchange, and this must precede the height
    // and font calls, which need its window.
    m_list.SubclassListBox(GetDlgItem(IDC_JOB_LIST)->m_hWnd);
    m_list.SetItemHeight(0, kItemHeight);
    MakeFont(m_fontList, FW_BOLD);
    MakeFont(m_fontSubText, FW_NORMAL);
    // A window does not own the font it is given, so both fonts are members and stay alive with
    // the list.
    m_list.SetFont(&m_fontList, FALSE);
    m_list.SetSubTextFont(static_cast<HFONT>(m_fontSubText.GetSafeHandle()));
    for (CImageButton* pButton : {&m_btnLoad, &m_btnManage, &m_btnInfo})
        theGlobals.StyleNavButton(pButton, -1);
    AddAnchor(m_list.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnLoad.m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE);
    AddAnchor(m_btnInfo.m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_NONE);
    AddAnchor(m_btnManage.m_hWnd, ANCHOR_BOTTOM_RIGHT, ANCHOR_NONE);
    theBackupManager.m_ProjectDataManager.SetEditProjectWnd(m_hWnd);
    UpdateButtons();
    return TRUE;
}

void CKPage_Project_EditJob::OnSetActive()
{
    // A saved job must be loaded to go on.
    jobpages::EnableNext(FALSE);
    if (m_bFirstActivation)
        theBackupManager.m_ProjectDataManager.FillJobListBox(m_list.m_hWnd);
    // Runs after the list has been filled, and the buttons come last because they depend on the
    // resulting selection.
    theBackupManager.m_ProjectDataManager.UpdateWndData();
    UpdateButtons();
}

BOOL CKPage_Project_EditJob::OnKillActive(int, UINT)
{
    // The page has no typed fields to check, so it can be left at any time, even with nothing
    // selected.
    return TRUE;
}

void CKPage_Project_EditJob::RefillJobList()
{
    theBackupManager.m_ProjectDataManager.FillJobListBox(m_list.m_hWnd);
    UpdateButtons();
}

void CKPage_Project_EditJob::UpdateButtons()
{
    // An empty list counts as no selection, whatever GetCurSel reports.
    BOOL bSelected = m_list.GetCount() > 0 && m_list.GetCurSel() != LB_ERR;
    m_btnLoad.EnableWindow(bSelected);
    m_btnInfo.EnableWindow(bSelected);
}

void CKPage_Project_EditJob::OnSelChange()
{
    UpdateButtons();
}

CString CKPage_Project_EditJob::GetSelectedJob() const
{
    char name[256] = "";
    ITEMLISTBOX_ITEM item = {};
    item.nIndex = m_list.GetCurSel();
    item.nMask = ILBIF_TEXT;
    item.pszText = name;
    // One less than the buffer, which starts out all zero, so a text of 255 characters still ends
    // in a zero.
    item.cchTextMax = 255;
    // The missing selection is tested first, so GetItem is not asked for row -1. Callers take the
    // empty string as "no job".
    if (item.nIndex == LB_ERR || !m_list.GetItem(&item))
        return CString();
    return name;
}

// Serves both the Load button and a double-click in the list, so it checks the selection itself
// instead of relying on the disabled button.
void CKPage_Project_EditJob::OnLoad()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKPage_Project_EditJob::OnLoad");
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    const CString name = GetSelectedJob();
    // The saved job is read on the side first: a job that cannot be read
    // leaves the engine, the live job and the pages as they were.
    CProjectData scratch;
    // The empty name is tested first, so no load is tried without a selection. The scratch record
    // serves only as a trial and is dropped on return.
    if (name.IsEmpty() || !job.LoadJobByName(&scratch, name)) {
        AfxMessageBox(IDS_LOAD_JOB_FAILED, MB_OK | MB_ICONSTOP);
        return;
    }
    theBackupManager.Initialize();
    // The same job is now loaded by name into the live manager. This result is checked too, and
    // the wizard's pages are reset only after kLoadOk.
    if (job.LoadPreviousProject(name) != CProjectData::kLoadOk) {
        AfxMessageBox(IDS_LOAD_JOB_FAILED, MB_OK | MB_ICONSTOP);
        return;
    }
    AfxMessageBox(IDS_JOB_LOADED, MB_OK | MB_ICONINFORMATION);
    CWizardHost* pHost = GetWizardHost();
    if (pHost != NULL) {
        // The code below still uses this object, so it has to survive the reset; it is a sub-page
        // of page 2002, the one named in the call.
        pHost->ResetPages(jobpages::kJobPage);
        pHost->UpdateSideBar(1, TRUE);
    }
    job.m_dwLoadedJob = 1;
    if (pHost != NULL)
        pHost->GoToPage(jobpages::kLoadedJobPage);
    jobpages::UpdateSummary(this, 5);
}

void CKPage_Project_EditJob::OnManageJobs()
{
    CDlg_ManageJobs dialog(this);
    // The list is read again only if the dialog was confirmed and reports a change.
    if (dialog.DoModal() == IDOK && dialog.m_bJobsChanged)
        RefillJobList();
}

// The template arrives by value, so the caller's copy is untouched and the filled text is
// returned. A job called A<B has to be escaped to appear as text instead of opening a tag; the two
// dates come from the formatter and are inserted directly.
CString CKPage_Project_EditJob::FillJobInfo(CString html, const CString& jobName, CProjectData& record)
{
    InsertBefore(html, "<!--JobName-->", CHtmlReport::EscapeHtml(jobName));
    InsertBefore(html, "<!--Desc-->", CHtmlReport::EscapeHtml(record.m_csDescription));
    InsertBefore(html, "<!--DateCreate-->", theDateTimeFormat.FormatDateTime(record.m_tCreationTime));
    InsertBefore(html, "<!--DateModifie-->", theDateTimeFormat.FormatDateTime(record.m_tJobTime));
    InsertBefore(html, "<!--BackupType-->", CHtmlReport::EscapeHtml(record.GetBackupTypeText()));
    InsertBefore(html, "<!--MediaType-->", CHtmlReport::EscapeHtml(record.GetMediaTypeText()));
    InsertBefore(html, "<!--CompType-->", CHtmlReport::EscapeHtml(record.GetCompressionText()));
    InsertBefore(html, "<!--SecurityType-->", CHtmlReport::EscapeHtml(record.GetSecurityText()));
    InsertBefore(html, "<!--Output-->", CHtmlReport::EscapeHtml(record.GetJobOutputFilePath()));
    return html;
}

CString CKPage_Project_EditJob::WriteJobInfoPage(const CString& jobName)
{
    CString html = theGlobals.LoadResourceText(theGlobals.m_strPagesModule, kJobInfoTemplate, "RT_HTML");
    // A record of its own keeps the live job out of this: looking at another job's settings does
    // not load it.
    CProjectData record;
    if (!theBackupManager.m_ProjectDataManager.LoadJobByName(&record, jobName)) {
        AfxMessageBox(IDS_JOB_INFO_FAILED, MB_OK | MB_ICONSTOP);
        return CString();
    }
    html = FillJobInfo(html, jobName, record);
    CString path = theGlobals.GetTempFilePath(CString(), ".html");
    // An empty path means no temporary name was obtained, and it is tested before writing. Either
    // failure gives the same message and an empty result.
    if (path.IsEmpty() || !theGlobals.WriteTextFile(path, html)) {
        AfxMessageBox(IDS_JOB_INFO_FAILED, MB_OK | MB_ICONSTOP);
        return CString();
    }
    return path;
}

void CKPage_Project_EditJob::OnJobInfo()
{
    const CString name = GetSelectedJob();
    if (name.IsEmpty())
        return;
    const CString path = WriteJobInfoPage(name);
    // WriteJobInfoPage has already shown its message, so nothing more is said here.
    if (path.IsEmpty())
        return;
    CRect rc;
    // Screen coordinates, which place the popup at the button that opened it.
    m_btnInfo.GetWindowRect(&rc);
    CXHelpTip tip;
    // If the popup cannot be created, only the display is skipped; the temporary file is deleted
    // in both cases.
    if (tip.Create(this, rc.left, rc.top, kJobInfoWidth, kJobInfoHeight, rc.Width(), rc.Height(), 1)) {
        tip.SetHtmlPage(path, CString());
        tip.StartModelLoob();
    }
    // Nothing reads the page once the tip has closed.
    ::DeleteFileA(path);
}
