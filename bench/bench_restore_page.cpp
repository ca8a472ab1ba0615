// What the start-restore page adds to a restore: the benchmark corpus (and a
// folder of small files, where the engine's per-file messages weigh most)
// backed up once, then restored through the page's window (confirmation,
// run, live display, end) and through the engine alone to a bare window, in
// the same process from the same archive, alternately, best of three each.
// Both sides open the archive and fill the restore tree the same way.
//   bench_restore_page             corpus and 5,000 small files, best of 3
//   bench_restore_page 1 500       one run each, 500 small files
#include <afxwin.h>
#include <afxcmn.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchCorpus.h"
#include "BenchPages.h"
#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CKPage_StartRestore.h"
#include "CKPropertiesPages.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFileItem.h"
#include "CShellFolderItem.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

const int kDefaultRuns = 3;
const int kDefaultSmallFiles = 5000;
// Template id of the one dialog that RestoreNow accepts; any other prompt gets the cancel answer.
const UINT kConfirmation = 2070;

// "Restore Now", every time.
class RestoreNow : public CPromptHandler
{
public:
    // The constructor puts this handler in place and keeps the one before it, and the destructor
    // puts that one back. Instances must therefore end in the reverse order of their creation,
    // which a local variable in a block ensures.
    RestoreNow() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~RestoreNow() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        // Both the kind and the template must match. Anything else is printed and answered with
        // the cancel value for its type, so the cause of a failed run shows in the output.
        if (prompt.kind == AFX_PROMPT::dialog && prompt.nIDTemplate == kConfirmation)
            return IDOK;
        printf("unexpected prompt: %s\n", prompt.lpszText != NULL ? prompt.lpszText : "");
        return AfxPromptCancelAnswer(prompt.nType);
    }

private:
    CPromptHandler* m_pPrevious;
};

// A bare window that hears the end of the run.
class BareRunWindow : public CWnd
{
public:
    BareRunWindow() { CreateEx(0, AfxRegisterWndClass(0), "run", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0); }
    // The window is destroyed here, while the object is still a BareRunWindow, so messages sent
    // during destruction still reach the override below.
    ~BareRunWindow() override { DestroyWindow(); }
    // Both results start at -1, meaning "not heard yet"; the waits poll for a value of 0 or more,
    // and 0 is success.
    LRESULT verifyResult = -1;
    LRESULT endResult = -1;
    // The notification code taken as the end of the run. The default serves restores; Backup sets
    // 6 before it starts the engine.
    int endCode = 17;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // The verification result travels in wParam, while the end of a run below puts its result
        // in lParam.
        if (message == WM_ENGINE_VERIFYDONE) {
            verifyResult = static_cast<LRESULT>(wParam);
            *pResult = 0;
            return TRUE;
        }
        if (message == WM_ENGINE_NOTIFY) {
            // With code 13 lParam is a CString on the heap that the receiver owns, so it has to be
            // deleted here even though the text is not used.
            if (wParam == 13)
                delete reinterpret_cast<CString*>(lParam);
            if (static_cast<int>(wParam) == endCode)
                endResult = lParam;
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// Backs the folder up into out\<name>.qxr; the archive's path, or "".
CString Backup(const std::string& source, const std::string& out, const char* name)
{
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    job.SetJobFileName(name);
    job.m_csJobOutputFilePath.Empty();
    // The lambda captures by reference, including the caller's source string, so it must not
    // outlive this call; it is cleared below once the run is over.
    engine.m_fnCollectSelection = [&] {
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(source.c_str(), TRUE);
        return engine.m_DataShellFolders.BuildSelectedItems();
    };
    BareRunWindow window;
    window.endCode = 6;
    // The chain stops at the first step that fails. Its order matters: the space check uses the
    // byte count of the verification, so the verification's result has to arrive first, and the
    // backup starts only when the check returns 0.
    BOOL ok = engine.VerifySelectedItems_Start(&window, -1) &&
              PumpUntil([&] { return window.verifyResult >= 0; }, 1800000) && window.verifyResult == 0 &&
              engine.CheckDestinationSpace(engine.m_ullVerifyBytes) == 0 && engine.StartBackup(window.m_hWnd) == 0 &&
              PumpUntil([&] { return window.endResult >= 0; }, 1800000) && window.endResult == 0;
    // The end message and the reset of this event are two separate signals; the callback and the
    // archive are taken down only after waiting for the second.
    engine.m_Notifier.m_evRunning.WaitUntilReset(60000);
    engine.m_fnCollectSelection = nullptr;
    // Copied before the archive is closed and the folders are cleared, so the returned path does
    // not depend on what those calls do to the engine's members.
    const CString archive = engine.m_csWrittenArchivePath;
    engine.Zip_CloseZipFile();
    engine.m_DataShellFolders.ClearAll();
    return ok ? archive : CString();
}

double g_noteMicroseconds = 0;      // the page's handling of one file's note, alone
double g_progressMicroseconds = 0;  // and of one progress message
// Set by Restore just before it shows the page and read in TimedPage::BeginRestore.
double g_pageStart = 0;   // of the last page restore: when the page was shown
double g_pageSetup = 0;   // and how long until it started the engine
double g_runCpu = 0;     // of the last restore: processor time of the process
double g_handlers = 0;   // of the last page restore: inside its engine-message handlers
int g_handlerCalls = 0;

// Passes every message on to the real page and adds up the elapsed time of the two engine messages
// only; painting and other window messages handled outside them are not in the total.
class TimedPage : public CKPage_StartRestore
{
protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message != WM_ENGINE_NOTIFY && message != WM_ENGINE_PROGRESS)
            return CKPage_StartRestore::OnWndMsg(message, wParam, lParam, pResult);
        const double t = Now();
        const BOOL handled = CKPage_StartRestore::OnWndMsg(message, wParam, lParam, pResult);
        g_handlers += Now() - t;
        g_handlerCalls++;
        return handled;
    }
    int BeginRestore() override
    {
        // The time is taken before the base class starts the engine, so it covers showing the page
        // and the confirmation but not the restore.
        g_pageSetup = Now() - g_pageStart;
        return CKPage_StartRestore::BeginRestore();
    }
};

// Opens the archive, ticks every file and restores it below target, either
// through the page or to a bare window; seconds, or -1.
double Restore(const CString& archive, const std::string& target, BOOL bPage)
{
    CBackupManager& engine = theBackupManager;
    // Every run starts without the files of the previous one, and the removal happens before the
    // clock starts.
    RemoveTree(target);
    CWnd frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 760, 520), NULL, 0);
    CRestoreShellTreeCtrl tree;
    tree.EnableCheckBoxs(TRUE);
    tree.Create(WS_CHILD, CRect(0, 0, 300, 200), &frame, 5003);
    tree.Intilize();
    g_handlers = 0;
    g_handlerCalls = 0;
    const double cpu0 = ProcessCpu();
    // The clock starts after the frame and the tree exist but before the archive is opened, so
    // opening it and filling the tree count equally on both sides.
    const double t = Now();
    double seconds = -1;
    engine.R_InitializeRestore();
    if (engine.R_OpenFile(archive) == 0) {
        engine.m_DataShellFolders.SetShellTree(tree.m_hWnd);
        if (engine.m_DataShellFolders.FillRestoreData()) {
            for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
                CShellFolderItem* pFolder = reinterpret_cast<CShellFolderItem*>(tree.GetItemData(h));
                // An item without a folder record skips this loop but still gets its tick image
                // below.
                for (INT_PTR i = 0; pFolder != NULL && i < pFolder->GetSize(); ++i)
                    pFolder->GetFile(i)->m_nCheckState = 2;
                // State image 2 in the tree goes with check state 2 in the file records, so the
                // display and the data agree.
                tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
            }
            theGlobals.m_Registry.RestoreType = 1;
            theGlobals.m_Registry.RestoreLocation = target.c_str();
            if (bPage) {
                CKPropertiesPages host;
                host.Create(&frame, CRect(0, 0, 760, 520), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF);
                TimedPage* pPage = new TimedPage;
                host.InsertPage(IDD_START_RESTORE, pPage, KPAGE_HIDEBAR, FALSE);
                // Must exist before SetPage, since the page's confirmation would otherwise go to
                // the previous handler; it stays in place until the end of this block.
                RestoreNow answers;
                g_pageStart = Now();
                host.SetPage(0);
                // The page's last result stays negative until the run has ended. Only a result of
                // 0 sets the seconds; otherwise they remain -1.
                if (PumpUntil([&] { return pPage->m_lLastResult >= 0; }, 1800000) && pPage->m_lLastResult == 0)
                    seconds = Now() - t;
                engine.m_Notifier.m_evRunning.WaitUntilReset(60000);
                // The page's own cost of the note every file brings, and of
                // a progress message, on this thread (not counted as the run's).
                const double runHandlers = g_handlers;
                const int runCalls = g_handlerCalls;
                const char* path = "C:\\Documents\\Reports\\2004\\quarterly-summary.txt";
                double h = Now();
                // SendMessage returns only when the page has handled the message, so the elapsed
                // time divided by the count is the cost of one: 0.05 s for 2000 messages gives 25
                // us.
                for (int i = 0; i < 2000; i++)
                    pPage->SendMessage(WM_ENGINE_NOTIFY, 15, reinterpret_cast<LPARAM>(path));
                g_noteMicroseconds = (Now() - h) * 1e6 / 2000;
                // A stand-alone notifier dressed up as an extraction under way. The page gets a
                // pointer to this local object, which works because each send completes before the
                // next change.
                CProgressNotifier notifier;
                notifier.m_evRunning.Set();
                notifier.m_nActionKind = CProgressNotifier::kExtract;
                notifier.m_ullRunTotal = 2000;
                h = Now();
                for (int i = 0; i < 2000; i++) {
                    // Runs from 0 to 1999 of 2000, so each message brings a new figure and none
                    // reports the total as reached.
                    notifier.m_ullRunDone = i;
                    pPage->SendMessage(WM_ENGINE_PROGRESS, reinterpret_cast<WPARAM>(&notifier));
                }
                g_progressMicroseconds = (Now() - h) * 1e6 / 2000;
                g_handlers = runHandlers;
                g_handlerCalls = runCalls;
                // Comes after the loops, which still need the page's window.
                host.DestroyWindow();
            } else {
                BareRunWindow window;
                engine.R_PreStartRestore();
                if (engine.R_StartRestore(window.m_hWnd) == 0 &&
                    PumpUntil([&] { return window.endResult >= 0; }, 1800000) && window.endResult == 0)
                    seconds = Now() - t;
                engine.m_Notifier.m_evRunning.WaitUntilReset(60000);
            }
        }
        // The engine lets go of the tree before its window is destroyed below.
        engine.m_DataShellFolders.SetShellTree(NULL);
    }
    g_runCpu = ProcessCpu() - cpu0;
    engine.Zip_CloseZipFile();
    tree.DestroyWindow();
    frame.DestroyWindow();
    return seconds;
}

// Alternate runs of both; FALSE when one failed.
BOOL Compare(const char* what, const CString& archive, const std::string& target, int runs, double units,
             const char* unit)
{
    // Larger than any real time, so the first run always replaces these values.
    double bestEngine = 1e9, bestPage = 1e9, cpuEngine = 1e9, cpuPage = 1e9;
    for (int run = 0; run < runs; run++) {
        const double e = Restore(archive, target, FALSE);
        // Each Restore overwrites g_runCpu, so it is copied before the next call.
        const double ce = g_runCpu;
        // The page side runs second because the handler figures printed below are reset by every
        // Restore; after an engine run they would be zero.
        const double p = Restore(archive, target, TRUE);
        const double cp = g_runCpu;
        printf("  %s run %d: engine alone %.3f s, through the page %.3f s (page handlers: %d calls, %.3f s; "
               "page shown until the engine started %.3f s; alone: a file's note %.1f us, a progress message "
               "%.1f us)\n",
               what, run + 1, e, p, g_handlerCalls, g_handlers, g_pageSetup, g_noteMicroseconds,
               g_progressMicroseconds);
        // Checked before the minima are updated: a failed run's -1 would otherwise win as the best
        // time.
        if (e < 0 || p < 0) {
            printf("a restore failed\n");
            return FALSE;
        }
        // The minima are taken separately, so the two best times may come from different runs.
        bestEngine = std::min(bestEngine, e);
        bestPage = std::min(bestPage, p);
        cpuEngine = std::min(cpuEngine, ce);
        cpuPage = std::min(cpuPage, cp);
    }
    printf("%s, best of %d runs each:\n", what, runs);
    printf("  engine alone         %7.3f s  %8.2f %s\n", bestEngine, units / bestEngine, unit);
    printf("  through the page     %7.3f s  %8.2f %s\n", bestPage, units / bestPage, unit);
    // With 2.00 s for the engine and 2.08 s for the page this prints 4.00 %; the figure is
    // negative when the page's best run was the faster one.
    printf("  the page adds        %6.2f %% of the time   (goal: under 5 %%)\n",
           100.0 * (bestPage - bestEngine) / bestEngine);
    printf("  processor time, least of the runs: engine alone %.3f s, through the page %.3f s: %+.2f %%\n",
           cpuEngine, cpuPage, 100.0 * (cpuPage - cpuEngine) / cpuEngine);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    // Text that is not a number gives 0 from atoi and is raised to 1, so at least one run takes
    // place.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : kDefaultRuns;
    const int smallFiles = argc > 2 ? std::max(1, atoi(argv[2])) : kDefaultSmallFiles;
    if (!LoadPageModules())
        return 1;

    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string dir = std::string(temp) + "qx_bench_restore_page";
    // Clears what an interrupted earlier run may have left, so the corpus and the small files are
    // written into a fresh folder.
    RemoveTree(dir);
    CreateDirectoryA(dir.c_str(), NULL);
    const std::string corpus = dir + "\\corpus";
    CreateDirectoryA(corpus.c_str(), NULL);
    const std::vector<std::string> corpusFiles = WriteCorpus(corpus);
    const std::string small = dir + "\\small";
    CreateDirectoryA(small.c_str(), NULL);
    WriteSmallFiles(small, smallFiles);

    CMRegistryData& settings = theGlobals.m_Registry;
    settings.EnableCataloging = 0;
    settings.Cata_Index = 0;
    settings.AutoExclude = 0;
    settings.R_Attrib = 1;
    settings.EnableSound = 0;
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    // Comes before the assignments below, so that they apply to the new project.
    job.CreateNewProject();
    job.m_csJobName = "Restore Page Benchmark";
    job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    job.m_csLocalLanPath = (dir + "\\out").c_str();
    CreateDirectoryA(job.m_csLocalLanPath, NULL);
    job.m_bTimeStamp = FALSE;
    job.m_nCompressionType = 1;
    job.m_nCompressionLevel = 6;
    job.m_nSecurity = 0;
    job.m_nBackupType = 0;
    job.m_ullSplitSize = 2000000000ULL;
    job.m_bDesktopShortcut = FALSE;
    job.m_bSelfExtracting = FALSE;

    const CString corpusArchive = Backup(corpus, dir + "\\out", "corpus.qxr");
    const CString smallArchive = Backup(small, dir + "\\out", "small.qxr");
    // Backup returns an empty path on failure; without both archives there is nothing to compare.
    if (corpusArchive.IsEmpty() || smallArchive.IsEmpty()) {
        printf("a backup failed\n");
        RemoveTree(dir);
        return 1;
    }
    // Counts every corpus file as kFileSize bytes, so the MB/s figures rely on WriteCorpus writing
    // files of exactly that size.
    const double mb = static_cast<double>(kFileSize) * corpusFiles.size() / 1048576.0;
    char what[64];
    snprintf(what, sizeof(what), "corpus (%.0f MB in %d files)", mb, static_cast<int>(corpusFiles.size()));
    BOOL ok = Compare(what, corpusArchive, dir + "\\restored", runs, mb, "MB/s");
    snprintf(what, sizeof(what), "%d small files", smallFiles);
    // Compare stands to the left of &&, so the small files are measured even when the corpus
    // comparison failed.
    ok = Compare(what, smallArchive, dir + "\\restored", runs, smallFiles, "files/s") && ok;

    job.DeleteWorkFolder(TRUE);
    RemoveTree(dir);
    return ok ? 0 : 1;
}
