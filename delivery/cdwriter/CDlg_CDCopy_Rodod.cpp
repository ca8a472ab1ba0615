/*
 * Erases a disc when the job asks for it, builds an image from a catalog or a file list, and
 * writes it, with progress and retry in one dialog. The work begins in OnInitDialog: EraseStep,
 * then WriteStep, which calls SetDeafultValues for the empty image and FillData for its files. The
 * recorder, job and log are those of the global backup manager. A failure goes through Fail, which
 * leaves the dialog open for Retry or Close; a finished write posts IDOK. OnDestroy gives back the
 * recorder's window and the thread priority and removes temporary copies.
 */
#include "CDlg_CDCopy_Rodod.h"

#include <commctrl.h>
#include <shlwapi.h>

#include "CBackupManager.h"
#include "CCatalogNode.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CRododEngine.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "resource.h"

// Milliseconds to wait after an erase and after an eject. They are variables, so other values can
// be set.
UINT CDlg_CDCopy_Rodod::s_nReloadWait = 3000;
UINT CDlg_CDCopy_Rodod::s_nEjectWait = 4000;

namespace {

const char kVendorSite[] = "http://www.recording-engine.example/";
const char kHelpTopic[] = "help/Backup/where%20to%20backup/CD-DVD/cd-dvd.htm";

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

BOOL IsDvdImageMedium(DWORD medium)
{
    return medium == 518 || medium == 519 || medium == 521;
}

// For these medium codes the image is never cached on disk, whatever the setting says. The three
// codes of IsDvdImageMedium are among them.
BOOL NeverCaches(DWORD medium)
{
    switch (medium) {
    case 516: case 517: case 518: case 519: case 521: case 528: case 532:
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_CDCopy_Rodod, CDialog)
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(WM_DISC_PROGRESS, &CDlg_CDCopy_Rodod::OnDiscProgress)
    ON_MESSAGE(WM_DEVICECHANGE, &CDlg_CDCopy_Rodod::OnDeviceChangeMessage)
    ON_MESSAGE(WM_HELP, &CDlg_CDCopy_Rodod::OnHelpInfoMessage)
    ON_BN_CLICKED(IDC_CD_CANCEL, &CDlg_CDCopy_Rodod::OnCancelButton)
    ON_BN_CLICKED(IDC_CD_RETRY, &CDlg_CDCopy_Rodod::OnRetryButton)
END_MESSAGE_MAP()

CDlg_CDCopy_Rodod::CDlg_CDCopy_Rodod(CWnd* pParent) : CDialog(IDD_CD_COPY, pParent)
{
}

INT_PTR CDlg_CDCopy_Rodod::DoModal()
{
    m_nModalResult = IDCANCEL;
    // Set before Create because the work runs inside it: an EndDialog during that time clears the
    // flag, and the modal loop below is then skipped.
    m_nFlags |= WF_CONTINUEMODAL;
    // The erase and the write run inside the creation (WM_INITDIALOG).
    if (!Create(IDD_CD_COPY, m_pParentWnd)) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        return -1;
    }
    if (m_nFlags & WF_CONTINUEMODAL)
        RunModalLoop(0);
    if (m_hWnd != NULL)
        DestroyWindow();
    return m_nModalResult;
}

void CDlg_CDCopy_Rodod::SetSourcePath(CString path)
{
    if (path.IsEmpty()) {
        m_csInImageFolder.Empty();
        return;
    }
    LPCSTR rest = ::PathSkipRootA(path);
    m_csInImageFolder = rest != NULL ? CString(rest) : path;
    m_csInImageFolder.TrimRight('\\');
}

void CDlg_CDCopy_Rodod::SetStatus(const CString& text)
{
    SetDlgItemText(IDC_CD_STATUS, text);
}

void CDlg_CDCopy_Rodod::EnableControl(int id, BOOL bEnable)
{
    HWND hCtrl = ::GetDlgItem(m_hWnd, id);
    if (hCtrl != NULL)
        ::EnableWindow(hCtrl, bEnable);
}

void CDlg_CDCopy_Rodod::Wait(UINT ms)
{
    // The window keeps painting while it waits.
    const DWORD start = ::GetTickCount();
    for (;;) {
        // The unsigned difference stays right when the tick counter wraps around to 0.
        const DWORD spent = ::GetTickCount() - start;
        if (spent >= ms)
            break;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, ms - spent, QS_ALLINPUT);
        MSG msg;
        // Only paint messages are handled, so a click on a button stays queued and can't start a
        // second action during the wait.
        while (::PeekMessageA(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE))
            ::DispatchMessageA(&msg);
        // WM_QUIT ends the wait but stays in the queue, so the outer message loop still gets it.
        if (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT)
            break;
    }
}

BOOL CDlg_CDCopy_Rodod::OnInitDialog()
{
    CDialog::OnInitDialog();
    CBackupManager& engine = theBackupManager;
    CWinThread* pWorker = engine.m_pWorker;
    // The priority is changed only when the dialog runs on the worker thread itself. The old value
    // is kept for OnDestroy.
    if (pWorker != NULL && pWorker->m_nThreadID == ::GetCurrentThreadId()) {
        m_nSavedPriority = ::GetThreadPriority(pWorker->m_hThread);
        ::SetThreadPriority(pWorker->m_hThread, THREAD_PRIORITY_NORMAL);
        m_bPriorityRaised = TRUE;
    }
    SetDlgItemText(IDC_CD_LINK, kVendorSite);
    SendDlgItemMessage(IDC_CD_PROGRESS, PBM_SETRANGE32, 0, 100);
    CenterWindow(CWnd::GetDesktopWindow());
    // Shown by hand, because the dialog would otherwise stay hidden until this function returns,
    // after the whole write.
    ShowWindow(SW_SHOW);
    UpdateWindow();

    engine.InitCDEngine();
    engine.DVD_InitCDDrives(FALSE);
    engine.m_CDEngine.SetWindow(m_hWnd);
    if (EraseStep())
        WriteStep();
    return TRUE;
}

// Common end of a failed erase or write. The button turns from Cancel into Close, and the caller's
// flag tells OnRetryButton to reload the disc first.
void CDlg_CDCopy_Rodod::Fail(const CString& text, BOOL& bRetryFlag)
{
    theBackupManager.AddLogText(text, 0);
    SetStatus(text);
    AfxMessageBox(text, MB_OK);
    m_bCloseMode = TRUE;
    SetDlgItemText(IDC_CD_CANCEL, Text(IDS_MON_CLOSE));
    EnableControl(IDC_CD_CANCEL, TRUE);
    bRetryFlag = TRUE;
    EnableControl(IDC_CD_RETRY, TRUE);
    // An unattended run ends here with IDCANCEL instead of waiting for Retry or Close.
    if (theBackupManager.m_bUnattendedRun)
        EndDialog(IDCANCEL);
}

BOOL CDlg_CDCopy_Rodod::EraseStep()
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    CRododEngine& cd = theBackupManager.m_CDEngine;
    // With nothing to erase this counts as success, so the callers go straight on to writing.
    if (!job.m_bDiscErase || m_bNoErase)
        return TRUE;
    SetStatus(Text(IDS_CD_ERASING));
    // Cancel is off during the erase, which also blocks Escape, as OnCancel checks the button's
    // state.
    EnableControl(IDC_CD_CANCEL, FALSE);
    if (!cd.EraseDisc(m_pUnit->m_dwUnitAddress, FALSE)) {
        Fail(Text(IDS_CD_ERASE_FAILED) + "\n" + cd.GetLastErrorText() + "\n\n", m_bRetryAfterErase);
        return FALSE;
    }
    SetStatus(Text(IDS_CD_ERASE_DONE) + "\n" + Text(IDS_CD_RELOADING));
    Wait(s_nReloadWait);
    BOOL bReady = FALSE;
    cd.MoveMedium(m_pUnit->m_dwUnitAddress, FALSE, TRUE, &bReady);
    SetDlgItemText(IDC_CD_CANCEL, Text(IDS_CD_AFTER_ERASE));
    EnableControl(IDC_CD_CANCEL, TRUE);
    EnableControl(IDC_CD_RETRY, FALSE);
    m_bRetryAfterErase = m_bRetryAfterWrite = FALSE;
    RedrawWindow();
    return TRUE;
}

BOOL CDlg_CDCopy_Rodod::WriteStep()
{
    CRododEngine& cd = theBackupManager.m_CDEngine;
    // A retry starts again with a new image, even when only FillData failed, so no files of the
    // failed attempt are carried over.
    for (;;) {
        if (!SetDeafultValues()) {
            if (AfxMessageBox(IDS_CD_IMAGE_FAILED, MB_RETRYCANCEL) == IDRETRY)
                continue;
        } else if (!FillData()) {
            if (AfxMessageBox(IDS_CD_FILL_FAILED, MB_RETRYCANCEL) == IDRETRY)
                continue;
        } else {
            break;
        }
        // With close mode set, the posted button command ends the dialog. It is posted since this
        // code may still run inside the creation.
        m_bCloseMode = TRUE;
        PostMessage(WM_COMMAND, IDC_CD_CANCEL);
        return FALSE;
    }

    SendDlgItemMessage(IDC_CD_PROGRESS, PBM_SETRANGE32, 0, 100);
    HWND hAnimate = ::GetDlgItem(m_hWnd, IDC_CD_ANIMATE);
    // The animation is optional. When it opens it plays from the first frame to the last and
    // repeats until ACM_STOP.
    if (hAnimate != NULL &&
        ::SendMessageA(hAnimate, ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                       reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDR_CD_ANIMATION))))
        ::SendMessageA(hAnimate, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
    cd.SetWindow(m_hWnd);

    if (cd.WriteImage(m_pUnit->m_dwUnitAddress, FALSE)) {
        SetStatus(Text(IDS_CD_WRITE_DONE));
        if (hAnimate != NULL)
            ::SendMessageA(hAnimate, ACM_STOP, 0, 0);
        if (m_bReloadAfterWrite) {
            BOOL bReady = FALSE;
            cd.MoveMedium(m_pUnit->m_dwUnitAddress, FALSE, TRUE, &bReady);
        }
        // Set before IDOK is handled, because OnOK ignores the command without it.
        m_bWritten = TRUE;
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
    if (hAnimate != NULL)
        ::SendMessageA(hAnimate, ACM_STOP, 0, 0);
    SendDlgItemMessage(IDC_CD_PROGRESS, PBM_SETPOS, 0);
    Fail(Text(IDS_CD_WRITE_FAILED) + "\n" + cd.GetLastErrorText() + "\n\n", m_bRetryAfterWrite);
    return FALSE;
}

// Creates the empty image for the inserted medium and sets the writing speed. FALSE means there is
// no image to fill.
BOOL CDlg_CDCopy_Rodod::SetDeafultValues()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_CDCopy_Rodod::SetDeafultValues");
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    CRododEngine& cd = engine.m_CDEngine;
    const CMRegistryData& settings = theGlobals.m_Registry;
    DWORD unit = m_pUnit->m_dwUnitAddress;

    DWORD session = 0;
    DWORD sessions = 0;
    // The session count is used only when earlier sessions are to be imported and the disc can be
    // read; otherwise it stays 0.
    if (settings.CDWXP_ImportSessions && cd.GetDiscInfoEx(&unit, 0, NULL, NULL, NULL, &sessions, NULL, NULL))
        session = sessions;
    DWORD medium = 0;
    if (!cd.GetDiscInfo2(&unit, &medium, NULL, NULL, NULL)) {
        // Retry starts the whole function over, as a different disc may have been inserted and the
        // session count would no longer fit.
        if (AfxMessageBox(IDS_CD_NOT_READY, MB_ICONERROR | MB_RETRYCANCEL) == IDRETRY)
            return SetDeafultValues();
        return FALSE;
    }
    // Exactly one of the three values is chosen, and the Joliet setting has no effect on the three
    // media that take 1024.
    const DWORD fileSystem = IsDvdImageMedium(medium) ? 1024 : (settings.CDWXP_IncludeJoliet ? 512 : 256);
    if (medium == 521 && session > 1)
        session = 1;

    BOOL bCache = FALSE;
    if (!NeverCaches(medium) && settings.CDWXP_CacheImage) {
        scope << "Enable Caching\n";
        const ULONGLONG capacity = engine.GetVolumeCapacity();
        const ULONGLONG total = engine.GetTotalSize();
        // The image can't outgrow the disc, so the smaller size counts. With 700,000,000 bytes to
        // write and a larger disc, more than 750,000,000 must be free in the work folder.
        const ULONGLONG needed = capacity < total ? capacity : total;
        const __int64 free = theGlobals.GetDiskFreeSpace(job.GetWorkFolder(), FALSE);
        // The test for a positive value comes before the cast, which would turn a negative one
        // into a huge size.
        bCache = free > 0 && static_cast<ULONGLONG>(free) > needed + 50000000ULL;
    }

    // The parts don't share bits, so they can be combined freely: 512 with finalizing gives
    // 0x5015200.
    const DWORD flags = fileSystem | 0x5005000 | (settings.CDWXP_FinalizeDisc ? 0x10000 : 0);
    CString label = job.GetDiscVolumeLabel();
    CString workPath = job.GetWorkFolder();
    if (!cd.NewImage(unit, label, session, flags, bCache ? 0xFFFFFFFF : 0, workPath)) {
        scope << "Failed to create Medium image\n";
        return FALSE;
    }
    // The stored speed counts only for the medium it was chosen for.
    const DWORD speed = job.m_dwDiscCopyCache;
    if (speed != 0 && job.m_nDiscCopyMediaType == static_cast<int>(medium))
        cd.SetSpeed(speed / 100);
    else
        cd.SetSpeed(0);
    cd.SetWriteFlags(0);
    return TRUE;
}

void CDlg_CDCopy_Rodod::AddOne(const CString& imagePath, const CString& source)
{
    CString image = imagePath;
    CString from = source;
    // A file that can't be added is logged and reported, but it doesn't stop the others, so the
    // disc is written without it.
    if (theBackupManager.m_CDEngine.AddFile(image, from))
        return;
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->WriteRaw("Failed to add file:" + source);
    CString line;
    AfxFormatString1(line, IDS_CD_ADD_FAILED, source);
    theBackupManager.AddLogText(line, 1);
    theBackupManager.m_Notifier.SendNotify(10, reinterpret_cast<LPARAM>(source.GetString()));
}

// Fails only when there is neither a catalog nor a filled file list. Trouble with a single file
// still gives TRUE.
BOOL CDlg_CDCopy_Rodod::FillData()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_CDCopy_Rodod::FillData");
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    SetStatus(Text(IDS_PREPARING_DATA));
    // Files that fail are told to the run's window.
    engine.RestoreNotifyWindow();
    // Created once and kept for retries. If that fails the name stays empty, and files are then
    // added straight from their source.
    if (m_csTempFolder.IsEmpty()) {
        m_csTempFolder = theGlobals.CreateTempFolder(job.GetWorkFolder());
        if (!m_csTempFolder.IsEmpty())
            m_csTempFolder += "\\";
    }
    CString imageFolder = "\\";
    if (!m_csInImageFolder.IsEmpty())
        imageFolder += m_csInImageFolder + "\\";

    // The catalog goes first; the file list is used only when there is no catalog.
    if (m_pCatalogNodes != NULL) {
        for (INT_PTR i = 0; i < m_pCatalogNodes->GetSize(); ++i) {
            CCatalogNode* pNode = static_cast<CCatalogNode*>(m_pCatalogNodes->GetAt(i));
            // Kept from an earlier run or removed: not part of this disc.
            if (pNode == NULL || pNode->m_dwDirectory || pNode->m_dwState == CCatalogNode::kUnchanged ||
                pNode->m_dwState == CCatalogNode::kRemoved)
                continue;
            const CString imagePath = imageFolder + pNode->m_csEntryName;
            CString source = pNode->m_csSourcePath;
            if (pNode->m_csName != pNode->m_csEntryName) {
                scope << ("Check if unicode:" + pNode->m_csName);
                if (HasNonOemChars(pNode->m_csName) && !m_csTempFolder.IsEmpty()) {
                    // The recorder reads OEM names only: it gets a copy under a plain name.
                    scope << ("Unicode file :" + pNode->m_csName);
                    // A new GUID as the name keeps copies of equally named files apart, and TRUE
                    // makes CopyFileA refuse to overwrite.
                    const CString copy = m_csTempFolder + theGlobals.CreateGuidString(TRUE);
                    if (!::CopyFileA(source, copy, TRUE)) {
                        scope << ("Failed to rename file:" + source + "To:" + copy);
                        CString line;
                        AfxFormatString2(line, IDS_RENAME_FAILED, source, copy);
                        engine.AddLogText(line, 1);
                        engine.m_Notifier.SendNotify(10, reinterpret_cast<LPARAM>(source.GetString()));
                        continue;
                    }
                    // Only the place to read from changes. The name in the image is still the
                    // entry name of the node.
                    source = copy;
                }
            }
            AddOne(imagePath, source);
        }
    } else {
        if (m_pFileList == NULL || m_pFileList->GetSize() == 0)
            return FALSE;
        // Only the file name is kept, so files from different folders all land in the one image
        // folder.
        for (INT_PTR i = 0; i < m_pFileList->GetSize(); ++i)
            AddOne(imageFolder + FileNamePart(m_pFileList->GetAt(i)), m_pFileList->GetAt(i));
    }
    if (m_bAddExtractor && PathExists(m_csExtractorPath))
        AddOne(imageFolder + FileNamePart(m_csExtractorPath), m_csExtractorPath);
    return TRUE;
}

void CDlg_CDCopy_Rodod::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kDiscTimerId)
        theBackupManager.m_CDEngine.UpdateProgress();
    Default();
}

LRESULT CDlg_CDCopy_Rodod::OnDiscProgress(WPARAM, LPARAM lParam)
{
    const CDiscProgressInfo* pInfo = reinterpret_cast<const CDiscProgressInfo*>(lParam);
    if (pInfo == NULL)
        return 0;
    SendDlgItemMessage(IDC_CD_PROGRESS, PBM_SETPOS, pInfo->dwPercent);
    CString text;
    text.Format("Writing - Sectors: %d - %d", static_cast<int>(pInfo->dwCurrent), static_cast<int>(pInfo->dwTotal));
    SetStatus(text);
    return 0;
}

LRESULT CDlg_CDCopy_Rodod::OnDeviceChangeMessage(WPARAM, LPARAM)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_CDCopy_Rodod::OnDeviceChange");
    return TRUE;
}

LRESULT CDlg_CDCopy_Rodod::OnHelpInfoMessage(WPARAM, LPARAM)
{
    theGlobals.ShowHelp(kHelpTopic);
    return TRUE;
}

void CDlg_CDCopy_Rodod::OnOK()
{
    // Only the finished write ends the dialog this way, never the Enter key.
    if (m_bWritten)
        EndDialog(IDOK);
}

void CDlg_CDCopy_Rodod::OnCancel()
{
    // Escape and the system menu act as the Cancel/Close button.
    HWND hButton = ::GetDlgItem(m_hWnd, IDC_CD_CANCEL);
    // While the button is disabled, Escape and closing do nothing, so a running erase can't be
    // left.
    if (hButton != NULL && ::IsWindowEnabled(hButton))
        OnCancelButton();
}

void CDlg_CDCopy_Rodod::OnCancelButton()
{
    CRododEngine& cd = theBackupManager.m_CDEngine;
    // In close mode, after a failure or an earlier press, the button just ends the dialog.
    if (m_bCloseMode) {
        KillTimer(kDiscTimerId);
        EndDialog(IDCANCEL);
        return;
    }
    // The first press asks the recorder to stop and leaves the dialog open. When the write then
    // returns as failed, Fail enables the button again as Close.
    m_bCloseMode = TRUE;
    EnableControl(IDC_CD_CANCEL, FALSE);
    KillTimer(kDiscTimerId);
    cd.Abort();
    // Called directly because the timer that normally does it has just been stopped.
    cd.UpdateProgress();
}

void CDlg_CDCopy_Rodod::OnRetryButton()
{
    CRododEngine& cd = theBackupManager.m_CDEngine;
    EnableControl(IDC_CD_RETRY, FALSE);
    // After a failed erase or write the disc is ejected and, after a pause, loaded again before
    // the new attempt.
    if (m_bRetryAfterWrite || m_bRetryAfterErase) {
        SetStatus(Text(IDS_CD_RELOADING));
        cd.MoveMedium(m_pUnit->m_dwUnitAddress, TRUE, TRUE, NULL);
        Wait(s_nEjectWait);
        BOOL bReady = FALSE;
        cd.MoveMedium(m_pUnit->m_dwUnitAddress, FALSE, TRUE, &bReady);
    }
    m_bRetryAfterWrite = m_bRetryAfterErase = FALSE;
    // Out of close mode the button aborts the recorder again instead of closing the dialog.
    m_bCloseMode = FALSE;
    SetDlgItemText(IDC_CD_CANCEL, Text(IDS_CD_AFTER_ERASE));
    if (EraseStep())
        WriteStep();
}

void CDlg_CDCopy_Rodod::OnDestroy()
{
    KillTimer(kDiscTimerId);
    CWaitCursor wait;
    CBackupManager& engine = theBackupManager;
    // The recorder is shared, so its window is cleared only if it is still this one.
    if (engine.m_CDEngine.GetWindow() == m_hWnd)
        engine.m_CDEngine.SetWindow(NULL);
    if (m_bPriorityRaised && engine.m_pWorker != NULL)
        ::SetThreadPriority(engine.m_pWorker->m_hThread, m_nSavedPriority);
    // The plain-name copies are removed with the dialog; nothing else is.
    CString work = engine.m_ProjectDataManager.GetWorkFolder();
    work.TrimRight('\\');
    // Deletes only below the work folder. The added backslash matters: C:\Work2\x starts with
    // C:\Work but not with C:\Work\. An empty work folder rules the deletion out.
    if (!m_csTempFolder.IsEmpty() && !work.IsEmpty() && m_csTempFolder.GetLength() > work.GetLength() &&
        m_csTempFolder.Left(work.GetLength() + 1).CompareNoCase(work + "\\") == 0) {
        theGlobals.DeleteFolderContents(m_csTempFolder, FALSE, FALSE);
        CString folder = m_csTempFolder;
        folder.TrimRight('\\');
        ::RemoveDirectoryA(folder);
    }
    CWnd::OnDestroy();
}
