/*
 * Gives a test its own surroundings in the process-wide engine, drives backup and restore runs
 * there, and puts the surroundings back. SetUp swaps the resource handle, the pages module path,
 * the folder-path function and the temp settings, and keeps the old values in members for
 * TearDown. A backup passes down a chain: UnattendedBackup ticks categories, RunTickedBackup
 * collects the items, RunCollectedBackup runs them. These helpers work on the global
 * theBackupManager, so a test that starts another run in the same process calls ResetEngineRun in
 * between.
 */
#include "EngineTestFixture.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "EngineRunWindow.h"
#include "TestSupport.h"

namespace {

// At namespace scope because the replacement below is a plain function pointer and gets no fixture
// to ask.
std::string g_appData;
PFNSHGETFOLDERPATHA g_pfnReal = NULL;

HRESULT WINAPI TestFolderPath(HWND hWnd, int csidl, HANDLE hToken, DWORD flags, LPSTR path)
{
    // Callers may add flags to the folder number: CSIDL_FLAG_CREATE with CSIDL_APPDATA is 0x801A,
    // and the mask brings it back to 0x1A.
    if ((csidl & ~CSIDL_FLAG_MASK) == CSIDL_APPDATA) {
        lstrcpynA(path, g_appData.c_str(), MAX_PATH);
        return S_OK;
    }
    return g_pfnReal(hWnd, csidl, hToken, flags, path);
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    // The backslash is kept, so a file name can be appended directly. Without a backslash rfind
    // gives npos, npos + 1 is 0, and the result is empty.
    return s.substr(0, s.rfind('\\') + 1);
}

}  // namespace

void EngineTestFixture::SetUp()
{
    const std::string dll = ProgramFolder() + "QXRLang.dll";
    m_hLang = LoadLibraryA(dll.c_str());
    ASSERT_TRUE(m_hLang != NULL) << dll;
    m_hPreviousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(m_hLang);
    m_savedPagesModule = theGlobals.m_strPagesModule;
    theGlobals.m_strPagesModule = (ProgramFolder() + "QXRPages.dll").c_str();

    m_folder = qxtest::TestFolder();
    g_appData = m_folder + "\\AppData";
    CreateDirectoryA(g_appData.c_str(), NULL);
    // Read before the replacement goes in; taken afterwards it could be TestFolderPath itself,
    // which would then call itself without end.
    g_pfnReal = GetSHGetFolderPath();
    m_pfnPrevious = SetSHGetFolderPath(TestFolderPath);

    CMRegistryData& settings = theGlobals.m_Registry;
    m_savedTempType = settings.TempType;
    m_savedTempPath = settings.TempUserPath;
    settings.TempType = 1;
    settings.TempUserPath = Folder() + "\\Temp";
    CreateDirectoryA(settings.TempUserPath, NULL);
}

void EngineTestFixture::TearDown()
{
    CBackupManager& engine = theBackupManager;
    // The engine outlives the fixture, so report lines and exclusions left here would show up in
    // the next test's results.
    engine.m_HtmlReport.Empty();
    engine.m_HtmlReport.SetInsertTag("");
    engine.m_arrRunReport.RemoveAll();
    engine.m_bUnattendedRun = FALSE;
    engine.m_arrAutoExclude.RemoveAll();
    engine.m_ProjectDataManager.ClearAutoExclusions();
    theGlobals.m_Registry.TempType = m_savedTempType;
    theGlobals.m_Registry.TempUserPath = m_savedTempPath;
    SetSHGetFolderPath(m_pfnPrevious);
    theGlobals.m_strPagesModule = m_savedPagesModule;
    // The handle goes back before the library is freed, or MFC would look for resources in an
    // unloaded module.
    AfxSetResourceHandle(m_hPreviousResources);
    if (m_hLang != NULL)
        FreeLibrary(m_hLang);
}

CString EngineTestFixture::Text(UINT id)
{
    return qxtest::ResourceText(id);
}

bool EngineTestFixture::KillChildAtMark(const char* test, const CString& mark)
{
    char self[MAX_PATH] = "";
    GetModuleFileNameA(NULL, self, MAX_PATH);
    // The path is quoted because it may hold blanks. The child's test is a disabled one, which the
    // filter alone would not run.
    std::string command =
        std::string("\"") + self + "\" --gtest_filter=" + test + " --gtest_also_run_disabled_tests";
    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return false;
    bool marked = false;
    // At most 1200 waits of 100 ms, which makes two minutes. The wait is both the pause between
    // looks and the test for a child that ended early.
    for (int i = 0; i < 1200 && !marked; ++i) {
        marked = GetFileAttributesA(mark) != INVALID_FILE_ATTRIBUTES;
        if (!marked && WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0)
            break;
    }
    TerminateProcess(pi.hProcess, 9);
    // TerminateProcess only starts the end; waiting lets the child's file handles close before the
    // caller looks at the files.
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return marked;
}

void EngineTestFixture::ResetEngineRun()
{
    CBackupManager& engine = theBackupManager;
    // First of all, since a worker still running would use the objects cleared below. The wait is
    // limited to ten seconds.
    engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
    engine.Zip_CloseZipFile();
    engine.m_DataShellFolders.ClearAll();
    engine.WireRunScriptHooks();
    engine.m_DataMainFiles.ClearAll();
    engine.EmptySourcePaths();
    engine.m_DBManager.RemoveAll();
    engine.m_DBManager.Reset();
    engine.m_Notifier.m_pWnd = NULL;
    engine.m_Notifier.m_evStop.Reset();
    engine.m_bRunFailed = FALSE;
    engine.m_RunState.Reset();
    engine.m_csWrittenArchivePath.Empty();
    engine.m_arrWrittenVolumes.RemoveAll();
}

void EngineTestFixture::NewLocalJob(const CString& name, const CString& out, const CString& fileName)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.CreateNewProject();
    job.m_csJobName = name;
    // A fixed job time, so that what the run writes from it can be spelt out.
    job.m_tJobTime = CTime(2004, 3, 5, 14, 7, 9);
    job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    job.m_csLocalLanPath = out;
    job.SetJobFileName(fileName);
    job.m_bTimeStamp = FALSE;
    job.m_nCompressionType = 1;
    job.m_nCompressionLevel = 6;
    job.m_nSecurity = 0;
    job.m_nBackupType = 0;
    job.m_bNewArchiveEachRun = FALSE;
    job.m_ullSplitSize = 2000000000ULL;
    job.m_bDesktopShortcut = FALSE;
    job.m_csJobOutputFilePath.Empty();
    CreateDirectoryA(out, NULL);
}

CProjectDataManager& EngineTestFixture::Job()
{
    return theBackupManager.m_ProjectDataManager;
}

CString EngineTestFixture::WriteBelow(const CString& folder, const CString& relative, const std::string& bytes)
{
    const CString path = folder + "\\" + relative;
    // Makes the missing folders in between as well. The result is not looked at, because an
    // existing folder is reported as an error too.
    SHCreateDirectoryExA(NULL, path.Left(path.ReverseFind('\\')), NULL);
    qxtest::WriteFileBytes(path.GetString(), bytes);
    return path;
}

int EngineTestFixture::UnattendedBackup(CItemsTreeWnd& dataView, const std::vector<int>& types)
{
    CBackupManager& engine = theBackupManager;
    Job().m_csJobOutputFilePath.Empty();
    dataView.DeleteAllItems();
    engine.FillDataView(dataView.m_hWnd);
    for (int type : types) {
        HTREEITEM hItem = NULL;
        for (HTREEITEM h = dataView.GetRootItem(); h != NULL && hItem == NULL; h = dataView.GetNextItemEx(h)) {
            const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(dataView.GetItemData(h));
            if (pRecord != NULL && static_cast<int>(pRecord->type) == type)
                hItem = h;
        }
        // Nothing has run yet, but categories ticked earlier in the loop stay ticked.
        if (hItem == NULL)
            return -200;
        dataView.CheckItem(hItem, CItemsTreeWnd::CT_CHECK);
    }
    return RunTickedBackup();
}

int EngineTestFixture::RunTickedBackup()
{
    CBackupManager& engine = theBackupManager;
    engine.m_bRunFailed = FALSE;
    engine.m_bUnattendedRun = TRUE;
    const int collected = engine.BuildSelectedItems();
    // Taken back before the result is looked at, so a failed collection does not leave the engine
    // in unattended mode.
    engine.m_bUnattendedRun = FALSE;
    if (collected != 0)
        return -300;
    return RunCollectedBackup();
}

int EngineTestFixture::RunRestore()
{
    return RunPreparedRestore();
}

std::string EngineTestFixture::RunReport()
{
    std::string text;
    const CStringArray& report = theBackupManager.m_arrRunReport;
    for (INT_PTR i = 0; i < report.GetSize(); ++i)
        text += std::string(report[i]) + "\n";
    return text;
}
