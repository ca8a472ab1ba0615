// What the start-backup page adds to a backup: 20,000 small files backed up
// through the page's window (verification dialog, run, live display, end of
// run, report) and through the engine alone (the same collection on the
// engine's worker, the same space check, the same run to a bare window), in
// the same process on the same files, alternately, best of three each. Each
// run also says how long its collection took and how long the page spent in
// its handlers of the engine's messages.
//   bench_start_page            20,000 files, best of 3
//   bench_start_page 500 1      500 files, one run each
#include <afxwin.h>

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
#include "CKPage_StartBackup.h"
#include "CKPropertiesPages.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

const int kDefaultFiles = 20000;
const int kDefaultRuns = 3;
double g_verifySeconds = 0;  // of the engine's last run: the collection

// Processor time (user and kernel) of this thread, in seconds.
double ThreadCpu()
{
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
    return static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
}

// Of the last run: processor time of the process and of the window's thread.
struct Cpu
{
    double process = 0, thread = 0;
};
Cpu g_cpu;

// A bare window that hears the end of the collection and of the run.
class BareRunWindow : public CWnd
{
public:
    BareRunWindow() { CreateEx(0, AfxRegisterWndClass(0), "run", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0); }
    ~BareRunWindow() override { DestroyWindow(); }
    LRESULT verifyResult = -1;
    LRESULT runResult = -1;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_ENGINE_VERIFYDONE) {
            verifyResult = static_cast<LRESULT>(wParam);
            *pResult = 0;
            return TRUE;
        }
        if (message == WM_ENGINE_NOTIFY) {
            if (wParam == 13)
                delete reinterpret_cast<CString*>(lParam);
            if (wParam == 6)
                runResult = lParam;
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// The engine alone: collection on its worker, the space check, the run.
double EngineRun()
{
    CBackupManager& engine = theBackupManager;
    engine.m_ProjectDataManager.m_csJobOutputFilePath.Empty();
    BareRunWindow window;
    const double cpu0 = ProcessCpu(), thread0 = ThreadCpu();
    const double t = Now();
    if (!engine.VerifySelectedItems_Start(&window, -1))
        return -1;
    if (!PumpUntil([&] { return window.verifyResult >= 0; }, 600000) || window.verifyResult != 0)
        return -1;
    if (engine.CheckDestinationSpace(engine.m_ullVerifyBytes) != 0)
        return -1;
    g_verifySeconds = Now() - t;
    if (engine.StartBackup(window.m_hWnd) != 0)
        return -1;
    if (!PumpUntil([&] { return window.runResult >= 0; }, 600000) || window.runResult != 0)
        return -1;
    const double seconds = Now() - t;
    engine.m_Notifier.m_evRunning.WaitUntilReset(60000);
    g_cpu.process = ProcessCpu() - cpu0;
    g_cpu.thread = ThreadCpu() - thread0;
    return seconds;
}

double g_pageVerifySeconds = 0;  // of the page's last run: until the backup started
double g_pageStart = 0;

double g_handlerSeconds = 0;  // of the page's last run: inside its engine-message handlers
int g_handlerCalls = 0;
double g_noteMicroseconds = 0;  // the page's handling of one file's notes, alone

class TimedPage : public CKPage_StartBackup
{
protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message != WM_ENGINE_NOTIFY && message != WM_ENGINE_PROGRESS)
            return CKPage_StartBackup::OnWndMsg(message, wParam, lParam, pResult);
        const double t = Now();
        BOOL handled = CKPage_StartBackup::OnWndMsg(message, wParam, lParam, pResult);
        g_handlerSeconds += Now() - t;
        g_handlerCalls++;
        return handled;
    }
    int BeginBackup() override
    {
        g_pageVerifySeconds = Now() - g_pageStart;
        return CKPage_StartBackup::BeginBackup();
    }
};

// The same through the start page shown in a page host.
double PageRun()
{
    CBackupManager& engine = theBackupManager;
    engine.m_ProjectDataManager.m_csJobOutputFilePath.Empty();
    CWnd frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 760, 520), NULL, 0);
    CKPropertiesPages host;
    host.Create(&frame, CRect(0, 0, 760, 520), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF);
    CKPage_StartBackup* pPage = new TimedPage;
    host.InsertPage(IDD_START_BACKUP, pPage, KPAGE_HIDEBAR, FALSE);
    g_handlerSeconds = 0;
    g_handlerCalls = 0;
    const double cpu0 = ProcessCpu(), thread0 = ThreadCpu();
    const double t = g_pageStart = Now();
    host.SetPage(0);
    const BOOL ended = PumpUntil([&] { return pPage->m_arrOutcomes.GetSize() > 0; }, 600000);
    const double seconds = Now() - t;
    const BOOL complete = ended && pPage->m_arrOutcomes[0] == CKPage_StartBackup::kBackupComplete;
    engine.m_Notifier.m_evRunning.WaitUntilReset(60000);
    g_cpu.process = ProcessCpu() - cpu0;
    g_cpu.thread = ThreadCpu() - thread0;
    // The page's own cost of the two notes every file brings, on this thread.
    const char* path = "C:\\Documents\\Reports\\2004\\quarterly-summary.txt";
    const double h = Now();
    for (int i = 0; i < 10000; i++) {
        pPage->SendMessage(WM_ENGINE_NOTIFY, 4, i);
        pPage->SendMessage(WM_ENGINE_NOTIFY, 0, reinterpret_cast<LPARAM>(path));
    }
    g_noteMicroseconds = (Now() - h) * 1e6 / 10000;
    host.DestroyWindow();
    frame.DestroyWindow();
    return complete ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : kDefaultFiles;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : kDefaultRuns;
    if (!LoadPageModules())
        return 1;

    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string dir = std::string(temp) + "qx_bench_start_page";
    RemoveTree(dir);
    CreateDirectoryA(dir.c_str(), NULL);
    const std::string src = dir + "\\small";
    CreateDirectoryA(src.c_str(), NULL);
    WriteSmallFiles(src, files);

    CMRegistryData& settings = theGlobals.m_Registry;
    settings.EnableCataloging = 1;
    settings.Cata_Index = 0;
    settings.AutoExclude = 0;
    // The verification starts the run by itself; no test, no log display.
    settings.BVeriTime = 1;
    settings.IVeriTime = 0;
    settings.VerifyBackupType = 2;
    settings.ShowLog = 0;
    settings.SFXEnable = 0;
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    job.CreateNewProject();
    job.m_csJobName = "Start Page Benchmark";
    job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    job.m_csLocalLanPath = (dir + "\\out").c_str();
    CreateDirectoryA(job.m_csLocalLanPath, NULL);
    job.SetJobFileName("bench.qxr");
    job.m_bTimeStamp = FALSE;
    job.m_nCompressionType = 1;
    job.m_nCompressionLevel = 6;
    job.m_nSecurity = 0;
    job.m_nBackupType = 0;
    job.m_ullSplitSize = 2000000000ULL;
    job.m_bDesktopShortcut = FALSE;
    job.m_bSelfExtracting = FALSE;
    job.m_bShutdownAfterRun = FALSE;
    job.m_bExitAfterRun = FALSE;
    job.m_bMailReport = FALSE;
    // What My Folders would have ticked: the whole tree.
    engine.m_fnCollectSelection = [&] {
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(src.c_str(), TRUE);
        return engine.m_DataShellFolders.BuildSelectedItems();
    };

    double bestEngine = 1e9, bestPage = 1e9;
    Cpu engineCpu = {1e9, 1e9}, pageCpu = {1e9, 1e9};
    for (int run = 0; run < runs; run++) {
        const double e = EngineRun();
        const Cpu ec = g_cpu;
        const double p = PageRun();
        const Cpu pc = g_cpu;
        engineCpu.process = std::min(engineCpu.process, ec.process);
        engineCpu.thread = std::min(engineCpu.thread, ec.thread);
        pageCpu.process = std::min(pageCpu.process, pc.process);
        pageCpu.thread = std::min(pageCpu.thread, pc.thread);
        printf("  run %d: engine alone %.3f s (collection %.3f s), through the page %.3f s (collection %.3f s)\n",
               run + 1, e, g_verifySeconds, p, g_pageVerifySeconds);
        printf("         processor time: engine alone %.3f s (window thread %.3f s), through the page %.3f s "
               "(window thread %.3f s)\n",
               ec.process, ec.thread, pc.process, pc.thread);
        printf("         page handlers: %d calls, %.3f s; one file's notes alone: %.1f us\n", g_handlerCalls,
               g_handlerSeconds, g_noteMicroseconds);
        if (e < 0 || p < 0) {
            printf("a run failed\n");
            RemoveTree(dir);
            return 1;
        }
        bestEngine = std::min(bestEngine, e);
        bestPage = std::min(bestPage, p);
    }
    printf("%d small files, best of %d runs each:\n", files, runs);
    printf("  engine alone         %7.3f s  %6.3f ms a file\n", bestEngine, bestEngine * 1000.0 / files);
    printf("  through the page     %7.3f s  %6.3f ms a file\n", bestPage, bestPage * 1000.0 / files);
    printf("  the page adds        %6.2f %% of the time   (goal: under 5 %%)\n",
           100.0 * (bestPage - bestEngine) / bestEngine);
    printf("  processor time, least of the runs: engine alone %.3f s, through the page %.3f s: the page adds "
           "%.2f %%\n",
           engineCpu.process, pageCpu.process, 100.0 * (pageCpu.process - engineCpu.process) / engineCpu.process);
    printf("  of which the window's thread: %.3f s against %.3f s\n", pageCpu.thread, engineCpu.thread);

    engine.m_fnCollectSelection = nullptr;
    engine.Zip_CloseZipFile();
    job.DeleteWorkFolder(TRUE);
    RemoveTree(dir);
    return 0;
}
