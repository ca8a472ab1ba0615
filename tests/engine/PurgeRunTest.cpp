// The purge after real time-stamped runs: runs of one period share their
// output names (and a job's runs share their catalogue copy), so what an old
// record names may be what this run or a kept run wrote. Checked on disk.
#include <afxwin.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "TestSupport.h"

namespace {

// What one run left: its archive (or copy folder), volumes and catalogue copy.
struct RunFiles
{
    std::vector<CString> paths;
};

class PurgeRunTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        m_saved = {settings.EnableCataloging, settings.Cata_Index, settings.AutoExclude, settings.SFXEnable};
        m_savedSize = settings.SFXSize;
        m_savedProgramFolder = settings.m_strProgramFolder;
        settings.EnableCataloging = 1;
        settings.Cata_Index = 0;
        settings.AutoExclude = 0;
        settings.SFXEnable = 1;
        settings.SFXSize = "400 mb";
        // Every self-extractor carries the helper DLL first.
        settings.m_strProgramFolder = Folder() + "\\Program";
        CreateDirectoryA(settings.m_strProgramFolder, NULL);
        char system[MAX_PATH] = "";
        GetSystemDirectoryA(system, MAX_PATH);
        ASSERT_TRUE(CopyFileA(CString(system) + "\\shfolder.dll", settings.m_strProgramFolder + "\\shfolder.dll",
                              FALSE));
        m_src = Folder() + "\\Src";
        WriteBelow(m_src, "a.txt", "alpha alpha alpha alpha");
        WriteBelow(m_src, "Sub\\noise.bin", qxtest::Noise(30000, 3));
    }

    void TearDown() override
    {
        ResetEngineRun();
        Job().m_bSelfExtracting = FALSE;
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_saved[0];
        settings.Cata_Index = m_saved[1];
        settings.AutoExclude = m_saved[2];
        settings.SFXEnable = m_saved[3];
        settings.SFXSize = m_savedSize;
        settings.m_strProgramFolder = m_savedProgramFolder;
        EngineTestFixture::TearDown();
    }

    // A time-stamped job that keeps the last two runs.
    static void NewPurgedJob(const CString& name, const CString& out, int format)
    {
        NewLocalJob(name, out, "Job.qxr");
        CProjectDataManager& job = Job();
        job.m_bTimeStamp = TRUE;
        job.m_nTimeStampFormat = format;
        job.m_nPurgeMode = 1;
        job.m_nPurgeRuns = 2;
    }

    // A run as the Backup Monitor makes it, the self-extractor built when the
    // job asks for one, then the purge. The files the run left. A stamp
    // given stands for the time of the run.
    RunFiles RunAndPurge(const CString& stamp = CString())
    {
        RunFiles files;
        CBackupManager& engine = theBackupManager;
        CProjectDataManager& job = Job();
        job.m_csJobTimeStamp = stamp;
        job.m_csJobOutputFilePath.Empty();
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        EXPECT_EQ(0, engine.m_DataShellFolders.BuildSelectedItems());
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        engine.CheckDestinationSpace(0);
        EngineRunWindow window;
        if (engine.StartBackup(window.Handle()) != 0) {
            ADD_FAILURE() << "the run did not start";
            return files;
        }
        EXPECT_TRUE(window.WaitFor({6}));
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        EXPECT_EQ(0, window.Value(6));
        ULONGLONG size = 0;
        if (job.m_bSelfExtracting) {
            EXPECT_EQ(CBackupManager::kSFXBuild, engine.GetSFXStep(&size));
            EXPECT_TRUE(engine.RunSFXStep(CBackupManager::kSFXBuild, window.Handle()));
            EXPECT_TRUE(window.WaitFor({29, 30}));
            engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
            qxtest::PumpMessages(0);
            EXPECT_EQ(0, window.Count(30));
        }
        EXPECT_FALSE(engine.m_bRunFailed);
        files.paths.push_back(engine.m_csWrittenArchivePath);
        for (INT_PTR i = 0; i < engine.m_arrWrittenVolumes.GetSize(); ++i)
            files.paths.push_back(engine.m_arrWrittenVolumes[i]);
        files.paths.push_back(job.m_csCatalogueCopyPath);
        EXPECT_TRUE(job.PurgeBackedupFiles());
        engine.Zip_CloseZipFile();
        return files;
    }

    static void ExpectOnDisk(const RunFiles& run, const char* which)
    {
        for (const CString& path : run.paths)
            EXPECT_TRUE(!path.IsEmpty() && PathExists(path)) << which << " run: " << path.GetString();
    }

    CString m_src;
    std::vector<int> m_saved;
    CString m_savedSize;
    CString m_savedProgramFolder;
};

}  // namespace

TEST_F(PurgeRunTest, ThisRunsAndTheKeptRunsFilesStay)
{
    struct Case
    {
        const char* name;
        int format;
        bool selfExtracting;
        int compression;
        ULONGLONG splitSize;
    };
    std::vector<Case> cases;
    for (int format = 0; format < 8; ++format)
        cases.push_back({"zip archive", format, false, 1, 0});
    cases.push_back({"self-extracting", 3, true, 1, 0});
    cases.push_back({"self-extracting, to the second", 0, true, 1, 0});
    cases.push_back({"volumes", 3, false, 1, 20000});
    cases.push_back({"plain copy", 3, false, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", time stamp format " + std::to_string(c.format));
        const CString out = Out() + "\\" + std::to_string(&c - cases.data()).c_str();
        NewPurgedJob(("Purged " + std::to_string(&c - cases.data())).c_str(), out, c.format);
        CProjectDataManager& job = Job();
        job.m_bSelfExtracting = c.selfExtracting;
        job.m_nCompressionType = c.compression;
        if (c.splitSize != 0)
            job.m_ullSplitSize = c.splitSize;
        // Three runs in one period: the first one's record is purged by
        // the third, and it names what the other two wrote.
        RunAndPurge();
        const RunFiles kept = RunAndPurge();
        const RunFiles now = RunAndPurge();
        ExpectOnDisk(kept, "kept");
        ExpectOnDisk(now, "this");
        ResetEngineRun();
    }
}

TEST_F(PurgeRunTest, ARenamedJobLeavesTheFolderOfItsOldNameToTheNewJob)
{
    // Job "Daily" runs, is renamed "Weekly" (its folder moves), and a new job
    // takes the name "Daily" and runs: its catalogue copy has the name and
    // folder that the renamed job's first record names.
    const CString oldOut = Out() + "\\Renamed";
    const CString newOut = Out() + "\\New";
    NewPurgedJob("Daily", oldOut, 0);
    Job().m_nPurgeRuns = 1;
    const RunFiles first = RunAndPurge("Monday");
    const CString jobs = Folder() + "\\AppData\\Brannock\\QXRZada\\Jobs";
    ASSERT_TRUE(MoveFileA(jobs + "\\Daily", jobs + "\\Weekly"));

    NewPurgedJob("Daily", newOut, 0);
    const RunFiles other = RunAndPurge("Tuesday");
    ASSERT_STRCASEEQ(first.paths.back(), other.paths.back()) << "both catalogue copies have one path";

    NewPurgedJob("Weekly", oldOut, 0);
    Job().m_nPurgeRuns = 1;
    const RunFiles now = RunAndPurge("Wednesday");
    EXPECT_FALSE(PathExists(first.paths.front())) << "its own old archive goes";
    ExpectOnDisk(other, "new job's");
    ExpectOnDisk(now, "this");
    EXPECT_TRUE(PathExists(jobs + "\\Daily\\purge.dat"));
}
