// The engine's whole backup and restore roads as the benchmarks run them:
// a level 6 backup of one folder into a local archive with a catalogue, and
// a restore of everything in it below a target folder, each followed as the
// pages follow a run.
#pragma once
#include <afxwin.h>

#include <string>

#include "BenchClock.h"
#include "BenchModules.h"
#include "CBackupManager.h"
#include "CGlobals.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFileItem.h"
#include "CShellFolderItem.h"
#include "CZipArchive.h"
#include "EngineMessages.h"

namespace {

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
        // The ending code is sent: a sent message is handled inside the
        // message calls without one of them returning, so the loop looks at
        // the result after every wake.
        while (result < 0) {
            ::MsgWaitForMultipleObjectsEx(0, NULL, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            MSG msg;
            while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        theBackupManager.m_Notifier.m_evRunning.WaitUntilReset(60000);
        return result;
    }
};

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

// Resources beside the program, the settings and a job writing
// dir\out\bench.qxr; dir is made empty. FALSE when a module is missing.
bool SetUpEngine(const std::string& dir)
{
    if (!LoadBenchModules())
        return false;
    RemoveTree(dir);
    CZipArchive::CreateFolders(dir.c_str());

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
    return true;
}

}  // namespace
