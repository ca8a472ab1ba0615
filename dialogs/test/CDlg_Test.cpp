/*
 * Lists the jobs' backups, tests the chosen one through the engine and keeps a log of the result.
 * Selecting a row loads its path and type from m_arrJobs, and Test Now starts a worker that
 * reports back through window messages. OnEngineNotify handles the texts and the end of the test,
 * OnEngineProgress the bar. m_bTestRunning covers the test as the user sees it, while
 * m_bWorkerLive stays set until the worker's closing message. Cancelling, closing and destroying
 * the window therefore abort first and then wait for the worker, up to a time limit.
 */
#include "CDlg_Test.h"

#include <afxdlgs.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CCheckListRow.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CProgressNotifier.h"
#include "CProjectData.h"
#include "CTraceScope.h"
#include "CWaitCursorScope.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

const char kReportTemplate[] = "test_reg.html";
const char kReportInsertTag[] = "<!--$Test$-->";
// Stands in the report text until OnViewLog replaces it with the path of the status log.
const char kDetailedLogMarker[] = "$$Detailedlog$$";
const char kReportFileName[] = "KProTest.html";
const char kHelpTopic[] = "help/Backup/testdata.htm";
const char kUpdateMutexName[] = "OnCustomMsgUpdate_Mutex";

// LVS_SHAREIMAGELISTS keeps the list from destroying the program's global image list when its
// window goes.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;
const int kJobImage = 47;
const int kJobColumnWidth = 150;
const int kStatusColumnWidth = 120;
const int kFileColumnWidth = 180;
const int kColumnCount = 3;

const COLORREF kProgressBackground = RGB(0xC8, 0xC8, 0xC8);

// Notification codes of the engine's test worker.
enum {
    // The order matters to OnEngineNotify: codes 22 to 24 bring a file name, and 25 and 26 end the
    // test.
    kTesting = 22,
    kFileFailed = 23,
    kFilePassed = 24,
    kTestPassed = 25,
    kTestFailed = 26,
};

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The worker's texts point into its own strings; anything else is dropped.
const char* ReadableText(LPARAM lParam)
{
    const char* p = reinterpret_cast<const char*>(lParam);
    return p != NULL && !::IsBadStringPtrA(p, 4096) ? p : NULL;
}

void TraceError(const char* text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, text);
}

// Status output of concurrent senders is not interleaved.
class CUpdateLock
{
public:
    // Without a mutex the guard does nothing, so output goes on unlocked. A Windows mutex may be
    // taken again by the thread that owns it, so a nested guard on the same thread does not block.
    explicit CUpdateLock(HANDLE hMutex) : m_hMutex(hMutex)
    {
        if (m_hMutex != NULL)
            ::WaitForSingleObject(m_hMutex, INFINITE);
    }
    ~CUpdateLock()
    {
        if (m_hMutex != NULL)
            ::ReleaseMutex(m_hMutex);
    }
    // A copy would release the mutex a second time.
    CUpdateLock(const CUpdateLock&) = delete;
    CUpdateLock& operator=(const CUpdateLock&) = delete;

private:
    HANDLE m_hMutex;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Test, CDialog)
    ON_BN_CLICKED(IDC_TEST_NOW, &CDlg_Test::OnTestNow)
    ON_BN_CLICKED(IDC_TEST_CUSTOM, &CDlg_Test::OnCustomFile)
    ON_BN_CLICKED(IDC_TEST_REFRESH, &CDlg_Test::OnRefresh)
    ON_BN_CLICKED(IDC_TEST_VIEW_LOG, &CDlg_Test::OnViewLog)
    ON_BN_CLICKED(IDC_TEST_HELP, &CDlg_Test::OnHelpTopic)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_TEST_LIST, &CDlg_Test::OnItemChanged)
    ON_MESSAGE(WM_ENGINE_PROGRESS, &CDlg_Test::OnEngineProgress)
    ON_MESSAGE(WM_ENGINE_NOTIFY, &CDlg_Test::OnEngineNotify)
    ON_MESSAGE(WM_COLORS_CHANGED, &CDlg_Test::OnColorsChanged)
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlg_Test::CDlg_Test(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_dwWorkerWaitMs(60000),
      m_bTestRunning(FALSE),
      m_bRangeSet(FALSE),
      m_nCompression(1),
      m_nSecurity(0),
      m_bWorkerLive(FALSE),
      m_bAborting(FALSE)
{
    // The array owns its CProjectData records, which is why neither clearing it nor closing the
    // dialog deletes them one by one here.
    m_arrJobs.SetOwnsItems(TRUE);
    // The program makes it at start; opening it by name gives the same one.
    m_hUpdateMutex = ::CreateMutexA(NULL, FALSE, kUpdateMutexName);
}

CDlg_Test::~CDlg_Test()
{
    // This closes just the dialog's own handle; the mutex lives on while another handle to it is
    // open.
    if (m_hUpdateMutex != NULL)
        ::CloseHandle(m_hUpdateMutex);
}

CString CDlg_Test::GetReportPath()
{
    return theBackupManager.m_ProjectDataManager.GetWorkFilePath(kReportFileName);
}

void CDlg_Test::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnClose);
    DDX_Control(pDX, IDC_TEST_VIEW_LOG, m_btnViewLog);
    DDX_Control(pDX, IDC_TEST_NOW, m_btnTestNow);
    DDX_Control(pDX, IDC_TEST_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_TEST_CUSTOM, m_btnCustom);
    DDX_Control(pDX, IDC_TEST_REFRESH, m_btnRefresh);
    DDX_Control(pDX, IDC_TEST_PROGRESS, m_Progress);
}

BOOL CDlg_Test::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_Test::OnInitDialog");
    CDialog::OnInitDialog();
    if (!CreateListCtrl()) {
        TraceError("Failed to create list Control");
        EndDialog(IDCANCEL);
        return TRUE;
    }

    m_Progress.SetRange(0, 100);
    m_Progress.SetPos(0);
    ApplyProgressColors();
    m_Progress.m_clrBackground = kProgressBackground;
    m_Progress.SetTextFormat("%d%%", 0x100);

    // The window is shown and painted before the list is filled, so the user does not wait in
    // front of nothing.
    ShowWindow(SW_SHOW);
    CenterWindow(GetDesktopWindow());
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    FillJobList();
    // A GUID in the name gives each opened dialog a log file of its own.
    m_strStatusLogPath =
        theBackupManager.m_ProjectDataManager.GetWorkFilePath(theGlobals.CreateGuidString(TRUE) + ".txt");
    return TRUE;
}

BOOL CDlg_Test::CreateListCtrl()
{
    CRect rect;
    if (CWnd* pPlace = GetDlgItem(IDC_TEST_PLACE)) {
        pPlace->GetWindowRect(&rect);
        ScreenToClient(&rect);
    }
    m_pList.reset(new CCheckListCtrl);
    if (!m_pList->Create(this, rect, kListStyle, IDC_TEST_LIST)) {
        // The pointer goes back to NULL because other methods take a non-null m_pList to mean a
        // usable list.
        m_pList.reset();
        return FALSE;
    }
    if (theGlobals.m_hImageList != NULL)
        m_pList->SetImageList(CImageList::FromHandle(theGlobals.m_hImageList), LVSIL_SMALL);
    m_pList->EnableCheckBoxes(FALSE);
    m_pList->m_bSortEnabled = FALSE;
    m_pList->AddColumn(LoadText(IDS_MANAGE_JOBS_COLUMN), kJobColumnWidth);
    m_pList->AddColumn(LoadText(IDS_TEST_STATUS_COLUMN), kStatusColumnWidth);
    m_pList->AddColumn(LoadText(IDS_TEST_FILE_COLUMN), kFileColumnWidth);
    return TRUE;
}

void CDlg_Test::ApplyProgressColors()
{
    // Kept apart from OnInitDialog because a change of colour scheme applies the same colours
    // again. A second text colour of -1 falls back to the first.
    const COLORREF second = theColors.GetColor(22);
    m_Progress.SetTextColor(theColors.GetColor(21), second != (COLORREF)-1 ? second : theColors.GetColor(21));
    const COLORREF gradient[2] = {theColors.GetColor(19), theColors.GetColor(20)};
    m_Progress.SetGradientColors(gradient, 2);
}

void CDlg_Test::FillJobList()
{
    if (m_pList == NULL)
        return;
    m_pList->DeleteAllItems();
    m_arrJobs.RemoveAll();
    m_strTestPath.Empty();
    {
        CWaitCursorScope wait;
        // Drawing stays off until the loop is done: until then the item data holds plain indexes,
        // not the row records the list expects to find there.
        m_pList->SetRedraw(FALSE);
        theBackupManager.m_ProjectDataManager.FillJobListCtrl(m_pList->m_hWnd, &m_arrJobs);
        // The job manager fills a plain list view and keeps the index in the
        // item data, where this list keeps its row record: every row gets a
        // record with its texts, the index becoming the row's value.
        for (int row = 0; row < m_pList->GetItemCount(); ++row) {
            auto* pRecord = new CCheckListRow;
            for (int column = 0; column < kColumnCount; ++column)
                pRecord->Add(m_pList->CListCtrl::GetItemText(row, column));
            // The index has to be saved in the record before the next statement overwrites the
            // item data with the record's address. The CListCtrl versions are named explicitly to
            // reach the raw item data.
            pRecord->m_dwValue = m_pList->CListCtrl::GetItemData(row);
            m_pList->CListCtrl::SetItemData(row, reinterpret_cast<DWORD_PTR>(pRecord));
        }
        m_pList->SetRedraw(TRUE);
        m_pList->Invalidate();
    }
    if (m_pList->GetItemCount() > 0)
        m_pList->SelectItem(0);
    // Called directly as well, so that an empty list also clears the path and disables the
    // buttons.
    OnSelChanged();
}

void CDlg_Test::AddCustomFile(const CString& path)
{
    if (m_pList == NULL)
        return;
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;  // the list keeps its row record there
    item.iItem = m_pList->GetItemCount();
    const CString name = LoadText(IDS_TEST_CUSTOM_FILE);
    item.pszText = const_cast<LPSTR>(name.GetString());
    item.iImage = kJobImage;
    const int row = m_pList->InsertItem(&item);
    if (row < 0)
        return;
    m_pList->SetItemText(LoadText(IDS_JOB_AVAILABLE), row, 1);
    m_pList->SetItemText(path, row, 2);

    auto* pJob = new CProjectData;
    const int slash = path.ReverseFind('\\');
    const CString fileName = path.Mid(slash + 1);
    // For the standard main file name the job keeps just the folder, with compression type 0; for
    // another name it keeps the full path, with type 1. OnTestNow turns that type into the flag
    // saying whether the path includes the file name. D:\bak\set.qxr, if not the main name, is
    // stored whole with type 1.
    if (fileName.CompareNoCase(theBackupManager.m_ProjectDataManager.GetMainFileName()) == 0) {
        pJob->m_csJobOutputFilePath = slash > 0 ? path.Left(slash) : path;
        pJob->m_nCompressionType = 0;
    } else {
        pJob->m_csJobOutputFilePath = path;
        pJob->m_nCompressionType = 1;
    }
    const INT_PTR index = m_arrJobs.Add(pJob);
    // Row values count from 1, since 0 stands for a row without a job. The third job has index 2
    // and value 3, and OnSelChanged subtracts the 1 again.
    m_pList->SetItemValue(row, static_cast<DWORD_PTR>(index + 1));
    m_pList->SelectItem(row);
    OnSelChanged();
}

void CDlg_Test::OnSelChanged()
{
    const int row = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    const DWORD_PTR value = row >= 0 ? m_pList->GetItemValue(row) : 0;
    // The value is checked against the array before it is used as an index; a row without a valid
    // one leaves the path empty, which disables testing below.
    if (value != 0 && value <= static_cast<DWORD_PTR>(m_arrJobs.GetSize())) {
        CProjectData* pJob = static_cast<CProjectData*>(m_arrJobs.GetAt(static_cast<INT_PTR>(value - 1)));
        m_strTestPath = pJob->GetJobOutputFilePath();
        m_nCompression = pJob->m_nCompressionType;
        m_nSecurity = pJob->m_nSecurity;
    } else {
        m_strTestPath.Empty();
    }
    if (row < 0 || m_strTestPath.IsEmpty() || ::GetFileAttributesA(m_strTestPath) == INVALID_FILE_ATTRIBUTES) {
        // View Log is only switched off in this method. It comes back through EnableButtons when a
        // test ends, as there is a log to show from then on.
        m_btnViewLog.EnableWindow(FALSE);
        m_btnTestNow.EnableWindow(FALSE);
    } else {
        m_btnTestNow.EnableWindow(TRUE);
    }
}

void CDlg_Test::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pChange = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    if (pChange->iItem < 0 || (pChange->uChanged & LVIF_STATE) == 0)
        return;
    // Only a change of the selected state counts. During a test the selection is ignored, so that
    // path and buttons keep belonging to the backup being tested.
    if ((pChange->uNewState & LVIS_SELECTED) != (pChange->uOldState & LVIS_SELECTED) && !m_bTestRunning)
        OnSelChanged();
}

void CDlg_Test::OnCustomFile()
{
    CString filter;
    filter.Format("%s (*.qxr)|*.qxr||", LoadText(IDS_PRODUCT_NAME).GetString());
    CFileDialog dialog(TRUE, ".qxr", NULL, OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter,
                       AfxGetMainWnd());
    if (dialog.DoModal() == IDOK)
        AddCustomFile(dialog.GetPathName());
}

void CDlg_Test::OnRefresh()
{
    FillJobList();
}

void CDlg_Test::OnHelpTopic()
{
    theGlobals.ShowHelp(kHelpTopic);
}

void CDlg_Test::SetStatus(const CString& text)
{
    SetDlgItemText(IDC_TEST_STATUS, text);
}

// Leaves the Help button out, so help stays available during a test.
void CDlg_Test::EnableButtons(BOOL bEnable)
{
    for (CButton* pButton : {&m_btnClose, &m_btnViewLog, &m_btnTestNow, &m_btnCustom, &m_btnRefresh})
        pButton->EnableWindow(bEnable);
    if (m_pList != NULL)
        m_pList->EnableWindow(bEnable);
}

// Starts the HTML report and the plain status log afresh. An exception here is swallowed on
// purpose of the flow: the test goes on even if its log could not be prepared.
void CDlg_Test::PrepareTestLog()
{
    try {
        CHtmlReport& report = theBackupManager.m_HtmlReport;
        report.LoadTemplate(kReportTemplate, theGlobals.m_strPagesModule);
        report.SetInsertTag(kReportInsertTag);
        const CString label = LoadText(IDS_TEST_FILE_LABEL);
        CString line;
        // The path is escaped for the HTML report, while the text log further down gets it as it
        // is.
        line.Format("%s %s", label.GetString(), CHtmlReport::EscapeHtml(m_strTestPath).GetString());
        report.Append(line);
        // The log holds the last test only.
        ::DeleteFileA(m_strStatusLogPath);
        m_StatusLog.InitFullPath(m_strStatusLogPath);
        m_StatusLog.Enable(TRUE);
        m_StatusLog.StatusOut("%s", LoadText(IDS_TEST_LOG_TITLE).GetString());
        m_StatusLog.StatusOut("%s %s", label.GetString(), m_strTestPath.GetString());
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

int CDlg_Test::StartTest(const CString& path, BOOL bPathIncludesName)
{
    return theBackupManager.StartTest(m_hWnd, path, bPathIncludesName, TRUE);
}

void CDlg_Test::OnTestNow()
{
    // One button serves both ways: during a test its caption reads as cancel, and a click ends up
    // here.
    if (m_bTestRunning) {
        CancelTest();
        return;
    }
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_Test::OnTestNow");
    m_Progress.ClearLongProgress();
    m_bRangeSet = FALSE;
    PrepareTestLog();
    EnableButtons(FALSE);
    // EnableButtons has just disabled this button too, but it is needed for cancelling.
    m_btnTestNow.EnableWindow(TRUE);
    m_btnTestNow.SetWindowText(LoadText(IDS_TEST_CANCEL));
    m_bTestRunning = TRUE;
    m_bAborting = FALSE;
    // Set before the start, so that a closing notification arriving early is not overwritten
    // afterwards. A nonzero result means no worker runs, and the flag is taken back.
    m_bWorkerLive = TRUE;
    if (StartTest(m_strTestPath, m_nCompression != 0) != 0) {
        // The engine has said why.
        m_bWorkerLive = FALSE;
        EndTest();
    }
}

void CDlg_Test::EndTest()
{
    EnableButtons(TRUE);
    m_btnTestNow.SetWindowText(LoadText(IDS_TEST_NOW));
    m_bTestRunning = FALSE;
}

// Keeps handling messages until OnEngineNotify clears m_bWorkerLive or m_dwWorkerWaitMs has
// passed. A plain blocking wait would hang both sides, since the worker's sent messages need this
// thread to answer them.
void CDlg_Test::WaitForWorker()
{
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // gives 0x200, or 512 ms.
    while (m_bWorkerLive && ::GetTickCount() - start < m_dwWorkerWaitMs) {
        // The worker's notifications are sent messages: peeking delivers them.
        MSG msg;
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            // The quit message was removed from the queue by the peek, so it is posted again for
            // the outer message loop before leaving.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // Sleeps until a message arrives, but no longer than 50 ms, so the time limit is checked
        // regularly.
        if (m_bWorkerLive)
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT | QS_SENDMESSAGE);
    }
    if (m_bWorkerLive)
        TraceError("The test worker did not end in time");
}

void CDlg_Test::CancelTest()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_Test::CancelTest");
    // Must be set before the abort: the worker's closing notification arrives during the wait and
    // would otherwise be shown as the result of the test.
    m_bAborting = TRUE;
    theBackupManager.Abort();
    WaitForWorker();
    m_bAborting = FALSE;
    EndTest();
    const CString text = LoadText(IDS_TEST_ABORTED);
    // Taken after the wait, so the mutex is not held while the worker may still be sending.
    CUpdateLock lock(m_hUpdateMutex);
    SetStatus(text);
    m_StatusLog.StatusOut("%s", text.GetString());
}

void CDlg_Test::OnOK()
{
    // The test is stopped while the window still exists to receive the worker's last messages.
    if (m_bTestRunning)
        CancelTest();
    CDialog::OnOK();
}

void CDlg_Test::OnCancel()
{
    if (m_bTestRunning)
        CancelTest();
    CDialog::OnCancel();
}

LRESULT CDlg_Test::OnEngineNotify(WPARAM wParam, LPARAM lParam)
{
    const int code = static_cast<int>(wParam);
    if (code < kTesting || code > kTestFailed)
        return 0;
    const char* name = NULL;
    // The closing codes skip this check, as they need no text. For the file codes, a missing or
    // unreadable name drops the notification.
    if (code <= kFilePassed && (name = ReadableText(lParam)) == NULL)
        return 0;

    CUpdateLock lock(m_hUpdateMutex);
    CString text;
    switch (code) {
    case kTesting:
        text.Format("%s %s", LoadText(IDS_VERIFY_TESTING).GetString(), name);
        SetStatus(text);
        break;
    case kFileFailed:
    case kFilePassed:
        text.Format("%s %s%s", LoadText(IDS_VERIFY_TESTED).GetString(), name,
                    LoadText(code == kFileFailed ? IDS_VERIFY_FAILED : IDS_VERIFY_OK).GetString());
        SetStatus(text);
        m_StatusLog.StatusOut("%s", text.GetString());
        break;
    default:
        // Cleared before the checks below, because WaitForWorker relies on it during a cancel as
        // well.
        m_bWorkerLive = FALSE;
        // After Cancel Test the worker's closing word is not the user's news.
        if (m_bAborting || !m_bTestRunning)
            break;
        text = LoadText(code == kTestPassed ? IDS_VERIFY_COMPLETE_MSG : IDS_VERIFY_ERRORS_MSG);
        SetStatus(text);
        m_StatusLog.StatusOut("%s", text.GetString());
        // Resets the buttons and the running flag; the bar is then set to full or empty to show
        // the result.
        EndTest();
        if (code == kTestPassed)
            m_Progress.SetPosMax();
        else
            m_Progress.SetPosMin();
        break;
    }
    return 0;
}

LRESULT CDlg_Test::OnEngineProgress(WPARAM wParam, LPARAM lParam)
{
    CProgressNotifier* pNotifier = reinterpret_cast<CProgressNotifier*>(wParam);
    if (pNotifier == NULL)
        return 0;
    const int kind = pNotifier->m_nActionKind;
    // Decides which pair of numbers counts: the current action's own total or that of the whole
    // run.
    const BOOL bOwnRange = (kind & CProgressNotifier::kOwnRangeMask) != 0;
    const ULONGLONG total = bOwnRange ? pNotifier->m_ullActionTotal : pNotifier->m_ullRunTotal;
    if (pNotifier->m_evRunning.IsSet()) {
        if (kind == 0)
            return 0;
        const BOOL bSubAction = (kind & CProgressNotifier::kSubActionMask) != 0;
        // Once a sub-action has set the range, m_bRangeSet blocks further changes until OnTestNow
        // clears it for the next test. Ranges that come from the whole run leave the flag clear
        // and can still be replaced.
        if (pNotifier->m_bRangeChanged && !m_bRangeSet) {
            pNotifier->m_bRangeChanged = 0;
            if (bSubAction)
                m_bRangeSet = TRUE;
            m_Progress.SetRange(0, total);
        }
        m_Progress.SetPos(bSubAction ? pNotifier->m_ullActionDone : pNotifier->m_ullRunDone);
    } else if (lParam == 0) {
        // The run is over here: an lParam of 0 fills the bar to the total, and another value
        // empties it.
        pNotifier->m_bRangeChanged = 0;
        m_Progress.SetPos(total);
    } else {
        m_Progress.SetPos(static_cast<ULONGLONG>(0));
    }
    return 0;
}

LRESULT CDlg_Test::OnColorsChanged(WPARAM, LPARAM)
{
    ApplyProgressColors();
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
}

void CDlg_Test::OnPaint()
{
    // Creating the paint context marks the window as painted; without it Windows would keep
    // sending WM_PAINT.
    CPaintDC dc(this);
}

void CDlg_Test::OnViewLog()
{
    CString text = theBackupManager.m_HtmlReport.GetText();
    // Only this local text is changed. The report keeps its marker, so the log can be opened
    // again.
    text.Replace(kDetailedLogMarker, CHtmlReport::EscapeHtml(m_strStatusLogPath));
    const CString path = GetReportPath();
    if (theGlobals.WriteTextFile(path, text))
        theGlobals.OpenURL(path, FALSE);
    else
        TraceError("Failed to create test log file");
}

void CDlg_Test::OnDestroy()
{
    // Destroyed from elsewhere (the owner going) while a test runs.
    if (m_bTestRunning) {
        // The same order as in CancelTest, but without EndTest or a status text, since the
        // controls are about to go.
        m_bAborting = TRUE;
        theBackupManager.Abort();
        WaitForWorker();
        m_bTestRunning = FALSE;
    }
    // The notifier must not keep a pointer to a window that is going away; if it already points to
    // another window, it is left alone.
    if (theBackupManager.m_Notifier.m_pWnd == this)
        theBackupManager.m_Notifier.m_pWnd = NULL;
    // The list window is destroyed while its C++ object still exists, so it can handle its last
    // messages; the object is freed after that.
    if (m_pList != NULL && m_pList->GetSafeHwnd() != NULL)
        m_pList->DestroyWindow();
    m_pList.reset();
    CDialog::OnDestroy();
}
