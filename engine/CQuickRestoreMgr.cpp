/*
 * Extracts a list of catalogue nodes and file records into one folder on a worker thread. Start
 * disables the owner, shows the dialog and launches _Restore, which prepares the engine, adds up
 * the sizes and lets RestoreItems take the items in turn; both kinds end in RestoreOne. Two events
 * are in play: m_evRunning of this object spans the whole worker and guards its lifetime, while
 * the notifier's event of the same name tells RestoreItems whether to go on. The lists and the
 * target folder must stay unchanged while the worker runs.
 */
#include "CQuickRestoreMgr.h"

#include "CBackupManager.h"
#include "CBusyCounter.h"
#include "CCatalogNode.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "CTraceScope.h"
#include "EngineMessages.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const int kWrongPassword = 12;
const int kExtractError = 13;
const int kStopped = 43;
// Six password prompts per run; the seventh wrong password ends the program.
const int kMaxPasswordPrompts = 5;

const int kNotifyItemText = 15;
const int kNotifyDone = 17;

// The last component of a catalogue path, or "" when that is no plain file
// name: the name is joined to the user's folder and must stay inside it.
CString BareFileName(CString path)
{
    // "docs/a.txt" gives "a.txt". A colon is refused because it could name a drive or an alternate
    // data stream.
    path.Replace('/', '\\');
    const CString name = FileNamePart(path);
    if (name.IsEmpty() || name == "." || name == ".." || name.FindOneOf(":") >= 0)
        return CString();
    return name;
}

void LogLine(int level, const CString& text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

// Holds the busy count (the wait cursor of every window) for the worker's run.
class BusyScope
{
public:
    // Paired through the destructor, so an exception in the worker lowers the count as well.
    BusyScope() { g_BusyCounter.Increment(); }
    ~BusyScope() { g_BusyCounter.Decrement(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

CQuickRestoreMgr::CQuickRestoreMgr()
    : m_pOwner(NULL), m_pEngine(&theBackupManager), m_bOwnsEntries(TRUE), m_bOwnsFiles(TRUE), m_hOwner(NULL), m_hMainWnd(NULL)
{
}

CQuickRestoreMgr::~CQuickRestoreMgr()
{
    // The worker uses this object until it resets the event.
    m_evRunning.WaitUntilReset(INFINITE);
    // Windows lets only the thread that created a window destroy it, so this object has to be
    // deleted on the thread that called Start.
    if (m_dlgProgress.GetSafeHwnd() != NULL)
        m_dlgProgress.DestroyWindow();
    ClearItems();
}

BOOL CQuickRestoreMgr::SelectRestoreFolder(CString& folder)
{
    CString chosen = theGlobals.BrowseForFolder(CString());
    if (chosen.IsEmpty())
        return FALSE;
    folder = chosen;
    return TRUE;
}

void CQuickRestoreMgr::ClearItems()
{
    // The qualified CObArray call goes past the list's own clearing and drops just the pointers,
    // so items that belong to the caller stay alive.
    if (m_bOwnsEntries)
        m_arrEntries.RemoveAllNodes();
    else
        m_arrEntries.CObArray::RemoveAll();
    if (m_bOwnsFiles)
        m_arrFiles.RemoveAll();
    else
        m_arrFiles.CObArray::RemoveAll();
}

BOOL CQuickRestoreMgr::Start(CWnd* pOwner)
{
    CTraceScope scope(theGlobals.m_pLogger, "CQuickRestoreMgr::Start");
    if (m_evRunning.IsSet())
        return FALSE;
    m_pOwner = pOwner;
    // The worker is given plain handles, since MFC's window objects are tied to the thread that
    // uses them.
    m_hOwner = pOwner != NULL ? pOwner->GetSafeHwnd() : NULL;
    CWnd* pMain = AfxGetMainWnd();
    m_hMainWnd = pMain != NULL ? pMain->GetSafeHwnd() : NULL;
    if (m_hMainWnd == NULL && m_hOwner != NULL)
        m_hMainWnd = ::GetAncestor(m_hOwner, GA_ROOTOWNER);
    m_strLastFile.Empty();
    if (m_hOwner != NULL)
        ::EnableWindow(m_hOwner, FALSE);

    // A dialog left from an earlier run is used again. When creation fails the run still goes on,
    // with no window attached to the notifier.
    if (m_dlgProgress.GetSafeHwnd() == NULL && m_dlgProgress.Create(IDD_OPERATION_PROGRESS, pOwner)) {
        CRect rect;
        m_dlgProgress.GetWindowRect(&rect);
        CRect desktop;
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
        // Centred in the work area: with 0 to 1920 across and a dialog 400 wide, the left edge is
        // at 760.
        m_dlgProgress.SetWindowPos(NULL, desktop.left + (desktop.Width() - rect.Width()) / 2,
                                   desktop.top + (desktop.Height() - rect.Height()) / 2, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_dlgProgress.ShowWindow(SW_SHOWNOACTIVATE);
        m_dlgProgress.UpdateWindow();
        m_dlgProgress.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    // A stop given before this run is forgotten now.
    m_pEngine->m_Notifier.StartRun();
    // Set here and not in the worker, so a second Start or the destructor sees the run even before
    // the thread gets its first time slice.
    m_evRunning.Set();
    if (AfxBeginThread(_Restore, this, theGlobals.m_Registry.Priority) == NULL) {
        // Undoes the steps above. The lists keep their items, so the caller can try again or clear
        // them.
        m_evRunning.Reset();
        if (m_dlgProgress.GetSafeHwnd() != NULL)
            m_dlgProgress.DestroyWindow();
        if (m_hOwner != NULL)
            ::EnableWindow(m_hOwner, TRUE);
        LogLine(CLogger::LOG_ERROR, "The quick restore could not start its worker");
        return FALSE;
    }
    return TRUE;
}

int CQuickRestoreMgr::PrepareEngine(HWND hProgress)
{
    CBackupManager& engine = *m_pEngine;
    engine.m_ZipArchive.SetCallback(&engine.m_NotifierCallback, CZipArchive::cbAll);
    engine.m_ZipArchive.SetSpanCallback(&engine.m_DiskChangeCallback);
    const CString work = engine.m_ProjectDataManager.GetWorkFolder();
    // The folder has to exist before the archive is told to put its temporary files there.
    CreateFolder(work);
    engine.m_ZipArchive.SetTempPath(work);

    CProgressNotifier& notifier = engine.m_Notifier;
    notifier.m_pOwner = &engine;
    notifier.SetWindow(hProgress);
    // Must come before RestoreItems, which takes a reset event for a stop and would return 43
    // after the first item.
    notifier.SetRunning();
    engine.m_ZipArchive.SetMode(engine.m_ArchiveState.m_byRestoreMode);
    return 0;
}

UINT CQuickRestoreMgr::_Restore(LPVOID pParam)
{
    CQuickRestoreMgr& self = *static_cast<CQuickRestoreMgr*>(pParam);
    CBackupManager& engine = *self.m_pEngine;
    try {
        CTraceScope scope(theGlobals.m_pLogger, "CQuickRestoreMgr::_Restore");
        BusyScope busy;
        const HWND hProgress = self.m_dlgProgress.GetSafeHwnd();
        self.PrepareEngine(hProgress);

        ULONGLONG total = 0;
        for (INT_PTR i = 0; i < self.m_arrEntries.GetSize(); i++)
            total += self.m_arrEntries.GetNode(i)->GetFileSize();
        for (INT_PTR i = 0; i < self.m_arrFiles.GetSize(); i++)
            total += self.m_arrFiles[i]->GetFileSize();
        // The figures are set before the first progress message, because the window reads them
        // from the notifier when it handles that message.
        engine.m_Notifier.Reset(total);
        engine.m_Notifier.PostProgress(1);

        // A stop or a given-up password counts as failed too, since only 0 means that every item
        // was restored. Empty lists give 0.
        const BOOL failed = self.RestoreItems() != 0;
        self.ClearItems();
        engine.m_Notifier.Finish(0, failed ? 1 : 0);
        if (::IsWindow(hProgress))
            ::SendMessageA(hProgress, WM_ENGINE_NOTIFY, kNotifyDone, failed ? 1 : 0);
    } catch (...) {
        LogLine(CLogger::LOG_ERROR, "The quick restore ended with an exception");
        // The window gets the same closing messages as after a failed run, so it is not left
        // waiting for an end.
        engine.m_Notifier.Finish(0, 1);
        const HWND hProgress = self.m_dlgProgress.GetSafeHwnd();
        if (::IsWindow(hProgress))
            ::SendMessageA(hProgress, WM_ENGINE_NOTIFY, kNotifyDone, 1);
    }
    if (self.m_hOwner != NULL && ::IsWindow(self.m_hOwner)) {
        ::EnableWindow(self.m_hOwner, TRUE);
        ::PostMessageA(self.m_hOwner, WM_QUICKRESTORE_DONE, 0, 0);
    }
    // Must stay the last use of self: once the event is reset, a waiting destructor goes on and
    // the object may be gone.
    self.m_evRunning.Reset();
    return 0;
}

int CQuickRestoreMgr::RestoreOne(const CString& name, CString target, const CTime* pTime, const DWORD* pAttributes)
{
    CBackupManager& engine = *m_pEngine;
    const CString fileName = BareFileName(name);
    // Refused before anything is extracted. RestoreItems reports the code and goes on with the
    // next item.
    if (fileName.IsEmpty()) {
        LogLine(CLogger::LOG_ERROR, "Refused a stored name that is no plain file name: " + name);
        return kExtractError;
    }
    CString status;
    AfxFormatString1(status, IDS_QUICK_RESTORING, fileName);
    // The text is a local string, so this note has to be a waited one: the window reads it before
    // SendNotify returns.
    engine.m_Notifier.SendNotify(kNotifyItemText, reinterpret_cast<LPARAM>(status.GetString()));

    CString outPath;
    // The full stored name finds the entry in the archive, while the bare name is what the file is
    // called in the target folder.
    const int code = engine.Zip_Extract(outPath, name, target, TRUE, FALSE, fileName, NULL);
    if (code != 0)
        return code;
    m_strLastFile = outPath;
    if (theGlobals.m_Registry.R_Attrib)
        SetFileTimeAndAttributes(outPath, pTime, pAttributes);
    return 0;
}

int CQuickRestoreMgr::RestoreNode(CCatalogNode* pNode, CString target)
{
    const CTime time(static_cast<time_t>(pNode->m_dwLastWriteTime));
    // Only the write time is handed over for a node; the NULL means that no attributes are given.
    return RestoreOne(pNode->m_csName, target, &time, NULL);
}

int CQuickRestoreMgr::RestoreObject(CObjectInfo* pObject, CString target)
{
    const CTime time(static_cast<time_t>(pObject->m_tLastWrite));
    const DWORD attributes = pObject->m_dwAttributes;
    return RestoreOne(pObject->GetArchivePath(), target, &time, &attributes);
}

int CQuickRestoreMgr::RestoreAt(INT_PTR i, const CString& target)
{
    const INT_PTR nodes = m_arrEntries.GetSize();
    // With 3 nodes and 2 records, indexes 0 to 2 are nodes, 3 is record 0 and 4 is record 1.
    return i < nodes ? RestoreNode(m_arrEntries.GetNode(i), target) : RestoreObject(m_arrFiles[i - nodes], target);
}

int CQuickRestoreMgr::RestoreItems()
{
    CBackupManager& engine = *m_pEngine;
    int passwordPrompts = 0;
    int firstFailure = 0;
    const INT_PTR count = m_arrEntries.GetSize() + m_arrFiles.GetSize();
    for (INT_PTR i = 0; i < count; i++) {
        // Repeats the same item after each new password; success or any other error leaves the
        // loop for the next item.
        for (;;) {
            const int code = RestoreAt(i, m_strTargetFolder);
            if (code == 0)
                break;
            if (code != kWrongPassword) {
                engine.ShowError(code);
                if (firstFailure == 0)
                    firstFailure = code;
                break;
            }
            // The first prompt comes without a word: the stored password may
            // just be missing.
            if (passwordPrompts > 0) {
                if (engine.m_bUnattendedRun)
                    engine.AddLogString(IDS_INCORRECT_PASSWORD, 1);
                else
                    AfxMessageBox(IDS_INCORRECT_PASSWORD, MB_OK | MB_ICONERROR);
            }
            // The count runs over all items, not per item. The sixth wrong password finds 5 here
            // and still gets a prompt, which makes it 6; the seventh finds 6 and ends the run.
            if (passwordPrompts > kMaxPasswordPrompts) {
                engine.PasswordAttemptsExceeded();
                if (AfxGetMainWnd() == NULL && m_hMainWnd != NULL && ::IsWindow(m_hMainWnd))
                    ::PostMessageA(m_hMainWnd, WM_CLOSE, 0, 0);
                return kWrongPassword;
            }
            passwordPrompts++;
            CString typed;
            if (!engine.AskArchivePassword(0, typed)) {
                // Cancelling the prompt clears the stored password and gives up the whole run, not
                // just this item.
                engine.m_ProjectDataManager.SetPassword(CString());
                engine.Zip_ErrorReport(kWrongPassword);
                return kWrongPassword;
            }
            engine.m_ProjectDataManager.SetPassword(typed);
        }
        // Looked at after each item, failed ones included, so a stop replaces an earlier failure
        // code with 43.
        if (!engine.m_Notifier.m_evRunning.IsSet())
            return kStopped;
    }
    return firstFailure;
}
