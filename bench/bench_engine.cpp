// Backs up and restores the benchmark corpus through the engine's whole road
// (collection, volumes, catalogue, trailer; restore through the catalogue)
// and compares with the zip layer alone adding and extracting the same files
// in the same process; then the time per file for 20,000 small files. The
// engine's goal is to add under 10 % to the zip layer.
#include <afxwin.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BenchCorpus.h"
#include "CBackupManager.h"
#include "CGlobals.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFileItem.h"
#include "CShellFolderItem.h"
#include "CZipArchive.h"
#include "EngineMessages.h"

namespace {

const int kRuns = 2;
const int kSmallFiles = 20000;
const DWORD kChunk = 65536;
// Of the last restore: opening the archive and listing it, before the run.
double g_restoreOpen = 0;

// Follows a run as the pages do: the code that ends it and its value.
struct RunWindow
{
    HWND hWnd = NULL;
    int endCode = 0;
    LPARAM result = -1;

    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        RunWindow* self = reinterpret_cast<RunWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
        if (self != NULL && msg == WM_ENGINE_NOTIFY) {
            if (wp == 13)
                delete reinterpret_cast<CString*>(lp);
            if (static_cast<int>(wp) == self->endCode)
                self->result = lp;
            return 0;
        }
        return DefWindowProcA(hWnd, msg, wp, lp);
    }
    explicit RunWindow(int code) : endCode(code)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "QxBenchRun";
        RegisterClassA(&wc);
        hWnd = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, wc.hInstance, NULL);
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~RunWindow() { DestroyWindow(hWnd); }
    LPARAM Wait()
    {
        MSG msg;
        while (result < 0 && GetMessageA(&msg, NULL, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        theBackupManager.m_Notifier.m_evRunning.WaitUntilReset(60000);
        return result;
    }
};

void RemoveTree(const std::string& path)
{
    theGlobals.DeleteFolderContents(path.c_str(), TRUE, TRUE);
    RemoveDirectoryA(path.c_str());
}

// A whole backup of the folder into out\bench.qxr; seconds, or -1.
double EngineBackup(const std::string& source, const std::string& out)
{
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    job.m_csJobOutputFilePath.Empty();
    RemoveTree(out);
    CreateDirectoryA(out.c_str(), NULL);
    const double t = Now();
    engine.m_DataMainFiles.BuildSelectedItems();
    engine.EmptySourcePaths();
    engine.m_DataShellFolders.ClearAll();
    engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
    engine.m_DataShellFolders.S_AddFolder(source.c_str(), TRUE);
    if (engine.m_DataShellFolders.BuildSelectedItems() != 0)
        return -1;
    engine.m_HtmlReport.Empty();
    engine.Backup_CreateLog();
    engine.CheckDestinationSpace(0);
    RunWindow window(6);
    if (engine.StartBackup(window.hWnd) != 0 || window.Wait() != 0)
        return -1;
    return Now() - t;
}

// Restores everything of the archive below target; seconds, or -1.
double EngineRestore(const std::string& target)
{
    CBackupManager& engine = theBackupManager;
    RemoveTree(target);
    HWND hHost = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    CRestoreShellTreeCtrl tree;
    tree.EnableCheckBoxs(TRUE);
    tree.Create(WS_CHILD, CRect(0, 0, 300, 200), CWnd::FromHandle(hHost), 5003);
    tree.Intilize();
    const double t = Now();
    double seconds = -1;
    engine.R_InitializeRestore();
    if (engine.R_OpenFile(engine.m_csWrittenArchivePath) == 0) {
        engine.m_DataShellFolders.SetShellTree(tree.m_hWnd);
        if (engine.m_DataShellFolders.FillRestoreData()) {
            for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
                CShellFolderItem* pFolder = reinterpret_cast<CShellFolderItem*>(tree.GetItemData(h));
                for (INT_PTR i = 0; pFolder != NULL && i < pFolder->GetSize(); ++i)
                    pFolder->GetFile(i)->m_nCheckState = 2;
                tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
            }
            theGlobals.m_Registry.RestoreType = 1;
            theGlobals.m_Registry.RestoreLocation = target.c_str();
            RunWindow window(17);
            const double started = Now();
            engine.R_PreStartRestore();
            if (engine.R_StartRestore(window.hWnd) == 0 && window.Wait() == 0) {
                seconds = Now() - t;
                g_restoreOpen = started - t;
            }
        }
        engine.m_DataShellFolders.SetShellTree(NULL);
    }
    engine.Zip_CloseZipFile();
    tree.DestroyWindow();
    DestroyWindow(hHost);
    return seconds;
}

double ZipAdd(const std::vector<std::string>& files, const std::string& zipPath)
{
    const double t = Now();
    CZipArchive zip;
    zip.SetAdvanced(1000000, 65536, 32768);
    zip.Open(zipPath.c_str(), CZipArchive::zipCreate);
    for (const std::string& f : files)
        zip.AddNewFile(f.c_str(), 6, false, CZipArchive::zipsmLazy, kChunk);
    zip.Close();
    return Now() - t;
}

double ZipExtract(const std::string& zipPath, const std::string& outDir)
{
    const double t = Now();
    CZipArchive zip;
    zip.Open(zipPath.c_str(), CZipArchive::zipOpenReadOnly);
    for (WORD i = 0; i < zip.GetCount(); i++)
        zip.ExtractFile(i, outDir.c_str(), false, NULL, kChunk);
    zip.Close();
    return Now() - t;
}

void Report(const char* what, double mb, double engine, double zip)
{
    if (engine < 0) {
        printf("%-8s engine run failed\n", what);
        return;
    }
    printf("%-8s engine %7.1f MB/s   zip layer %7.1f MB/s   engine adds %5.1f %%\n", what, mb / engine, mb / zip,
           100.0 * (engine - zip) / zip);
}

}  // namespace

int main()
{
    char modulePath[MAX_PATH];
    GetModuleFileNameA(NULL, modulePath, MAX_PATH);
    std::string programFolder(modulePath);
    programFolder = programFolder.substr(0, programFolder.rfind('\\') + 1);
    HMODULE hLang = LoadLibraryA((programFolder + "QXRLang.dll").c_str());
    if (hLang == NULL) {
        printf("QXRLang.dll not found beside the benchmark\n");
        return 1;
    }
    AfxSetResourceHandle(hLang);
    theGlobals.m_strPagesModule = (programFolder + "QXRPages.dll").c_str();

    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string dir = std::string(temp) + "qx_bench_engine";
    RemoveTree(dir);
    CZipArchive::CreateFolders(dir.c_str());
    const std::string corpusDir = dir + "\\corpus";
    CreateDirectoryA(corpusDir.c_str(), NULL);
    const std::vector<std::string> files = WriteCorpus(corpusDir);
    const double mb = static_cast<double>(kFileSize) * files.size() / 1048576.0;

    CMRegistryData& settings = theGlobals.m_Registry;
    settings.EnableCataloging = 1;
    settings.Cata_Index = 0;
    settings.AutoExclude = 0;
    settings.R_Attrib = 1;
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.CreateNewProject();
    job.m_csJobName = "Engine Benchmark";
    job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    job.m_csLocalLanPath = (dir + "\\out").c_str();
    job.SetJobFileName("bench.qxr");
    job.m_bTimeStamp = FALSE;
    job.m_nCompressionType = 1;
    job.m_nCompressionLevel = 6;
    job.m_nSecurity = 0;
    job.m_nBackupType = 0;
    job.m_ullSplitSize = 2000000000ULL;
    job.m_bDesktopShortcut = FALSE;

    double zipAdd = 1e9, zipExtract = 1e9, engineBackup = 1e9, engineRestore = 1e9;
    const std::string zipPath = dir + "\\layer.zip";
    const std::string zipOut = dir + "\\layer-out";
    for (int run = 0; run < kRuns; run++) {
        zipAdd = std::min(zipAdd, ZipAdd(files, zipPath));
        RemoveTree(zipOut);
        CreateDirectoryA(zipOut.c_str(), NULL);
        zipExtract = std::min(zipExtract, ZipExtract(zipPath, zipOut));
        const double backup = EngineBackup(corpusDir, dir + "\\out");
        engineBackup = backup < 0 ? -1 : std::min(engineBackup, backup);
        const double restore = backup < 0 ? -1 : EngineRestore(dir + "\\restored");
        engineRestore = restore < 0 ? -1 : std::min(engineRestore, restore);
    }
    printf("corpus: %.0f MB in %u files, best of %d runs\n", mb, static_cast<unsigned>(files.size()), kRuns);
    Report("backup", mb, engineBackup, zipAdd);
    Report("restore", mb, engineRestore, zipExtract);
    printf("         of the restore: %.3f s opening and listing the archive\n", g_restoreOpen);
    RemoveTree(corpusDir);
    RemoveTree(zipOut);
    DeleteFileA(zipPath.c_str());

    // Many small files: what the engine spends per file.
    const std::string smallDir = dir + "\\small";
    CreateDirectoryA(smallDir.c_str(), NULL);
    for (int i = 0; i < kSmallFiles; i++) {
        const std::string folder = smallDir + "\\d" + std::to_string(i / 500);
        if (i % 500 == 0)
            CreateDirectoryA(folder.c_str(), NULL);
        const std::string text = MakeContent(0, i, 300 + i % 700);
        CFile f((folder + "\\f" + std::to_string(i) + ".txt").c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write(text.data(), static_cast<UINT>(text.size()));
    }
    const double smallBackup = EngineBackup(smallDir, dir + "\\out");
    const double smallRestore = smallBackup < 0 ? -1 : EngineRestore(dir + "\\restored");
    printf("%d small files: backup %.3f ms a file, restore %.3f ms a file\n", kSmallFiles,
           smallBackup * 1000.0 / kSmallFiles, smallRestore * 1000.0 / kSmallFiles);
    printf("peak private memory of the process: %.1f MB\n", PeakMemory() / 1048576.0);

    job.DeleteWorkFolder(TRUE);
    RemoveTree(dir);
    return smallBackup < 0 || smallRestore < 0 || engineBackup < 0 || engineRestore < 0 ? 1 : 0;
}
