#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CProjectDataManager.h"
#include "CProjectDataPurge.h"
#include "JobTestFixture.h"
#include "TestSupport.h"

namespace {

const DWORD kDay = 86400;
const DWORD kNow = 1750000000;

std::string U16(WORD v)
{
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

std::string U32(DWORD v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string StoredText(const CString& s)
{
    return std::string(1, static_cast<char>(s.GetLength())) + std::string(s);
}

void SetModified(const std::string& path, DWORD unixTime)
{
    ULONGLONG ticks = (static_cast<ULONGLONG>(unixTime) + 11644473600ULL) * 10000000ULL;
    FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    SetFileTime(h, NULL, NULL, &ft);
    CloseHandle(h);
}

bool OnDisk(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class PurgeTest : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        m_folder = qxtest::TestFolder();
        m_job.m_csJobName = "QxPurgeTest";
        m_job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
        m_job.m_nBackupType = 0;
        m_job.m_nCompressionType = 1;
        m_job.m_bTimeStamp = TRUE;
        m_job.m_nPurgeMode = 1;
        m_job.m_nPurgeRuns = 3;
        m_job.m_nPurgeDays = 3;
        m_job.m_csJobOutputFilePath = (m_folder + "\\current.qxr").c_str();
        m_purgeDat = std::string(m_job.GetJobFilePath("purge.dat", TRUE));
        DeleteFileA(m_purgeDat.c_str());
    }
    void TearDown() override
    {
        theBackupManager.m_csWrittenArchivePath.Empty();
        theBackupManager.m_arrWrittenVolumes.RemoveAll();
        DeleteFileA(m_purgeDat.c_str());
        RemoveDirectoryA(std::string(CProjectDataManager::GetJobFolderPath(m_job.m_csJobName, FALSE)).c_str());
        JobTestFixture::TearDown();
    }

    // A zip run that left its archive (and volumes and catalogue copy) behind.
    CProjectDataPurge* MakeRun(const std::string& name, DWORD time, int volumes = 0)
    {
        CProjectDataPurge* run = new CProjectDataPurge;
        std::string path = m_folder + "\\" + name;
        qxtest::WriteFileBytes(path, "PK");
        SetModified(path, time);
        run->m_csArchivePath = path.c_str();
        run->m_dwArchiveTime = time;
        for (int v = 1; v <= volumes; ++v) {
            std::string volume = path + ".00" + std::to_string(v);
            qxtest::WriteFileBytes(volume, "PK");
            run->m_arrVolumeFiles.Add(volume.c_str());
        }
        std::string copy = m_folder + "\\" + name + ".kix";
        qxtest::WriteFileBytes(copy, "kix");
        run->m_csCatalogueCopy = copy.c_str();
        return run;
    }

    void WriteRuns(const std::vector<CProjectDataPurge*>& runs)
    {
        CObArray array;
        for (CProjectDataPurge* run : runs)
            array.Add(run);
        CFile file(m_purgeDat.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        array.Serialize(ar);
        ar.Close();
        file.Close();
        for (CProjectDataPurge* run : runs)
            delete run;
    }

    std::vector<std::string> ReadArchivePaths()
    {
        std::vector<std::string> paths;
        CObArray array;
        CFile file(m_purgeDat.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        array.Serialize(ar);
        for (INT_PTR i = 0; i < array.GetSize(); ++i) {
            CProjectDataPurge* run = static_cast<CProjectDataPurge*>(array[i]);
            paths.push_back(std::string(run->m_csArchivePath));
            delete run;
        }
        return paths;
    }

    void ThisRun(const std::string& name, DWORD time)
    {
        std::string path = m_folder + "\\" + name;
        qxtest::WriteFileBytes(path, "PK");
        SetModified(path, time);
        theBackupManager.m_csWrittenArchivePath = path.c_str();
    }

    std::string m_folder;
    std::string m_purgeDat;
    CProjectDataManager m_job;
};

}  // namespace

TEST_F(PurgeTest, RecordsOfRunsAreStoredAsTaggedObjects)
{
    ThisRun("run1.qxr", kNow);
    theBackupManager.m_arrWrittenVolumes.Add("V1");
    m_job.m_csCatalogueCopyPath = "C:\\kix\\index_kix.000";
    ASSERT_TRUE(m_job.PurgeBackedupFiles());

    CString archive = theBackupManager.m_csWrittenArchivePath;
    std::string record = U32(0)                          // reserved word
                         + StoredText(archive)                 // archive path
                         + U16(1) + StoredText("V1")           // volume files
                         + U32(kNow)                     // archive time
                         + U32(1)                        // compression type
                         + StoredText("C:\\kix\\index_kix.000");  // catalogue copy
    std::string want = U16(1)                                  // one run
                       + U16(0xFFFF) + U16(0) + U16(17) + "CProjectDataPurge"  // new class, schema 0
                       + record;
    EXPECT_EQ(want, qxtest::ReadFileBytes(m_purgeDat));

    ASSERT_TRUE(m_job.PurgeBackedupFiles());
    std::string two = qxtest::ReadFileBytes(m_purgeDat);
    EXPECT_EQ(U16(2), two.substr(0, 2));
    EXPECT_EQ(U16(0x8001) + record, two.substr(want.size()));  // the later record by class index
}

TEST_F(PurgeTest, KeepsTheLastRunsByCountOrAge)
{
    struct Case {
        const char* name;
        int mode;
        int runs;
        int days;
        std::vector<DWORD> ages;   // seconds before this run, oldest first
        std::vector<bool> kept;    // which old runs survive on disk and in the list
    } cases[] = {
        {"fourth run of three kept", 1, 3, 3, {3 * kDay, 2 * kDay, kDay}, {false, true, true}},
        {"second run of three kept", 1, 3, 3, {kDay}, {true}},
        {"a count of 0 keeps no old run", 1, 0, 3, {2 * kDay, kDay}, {false, false}},
        {"older than three days", 2, 3, 3, {3 * kDay, 3 * kDay - 3600, kDay}, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_job.m_nPurgeMode = c.mode;
        m_job.m_nPurgeRuns = c.runs;
        m_job.m_nPurgeDays = c.days;
        std::vector<CProjectDataPurge*> runs;
        std::vector<std::string> paths;
        for (size_t i = 0; i < c.ages.size(); ++i) {
            std::string name = std::string("old") + std::to_string(i) + ".qxr";
            runs.push_back(MakeRun(name, kNow - c.ages[i]));
            paths.push_back(std::string(runs.back()->m_csArchivePath));
        }
        WriteRuns(runs);
        ThisRun("new.qxr", kNow);

        ASSERT_TRUE(m_job.PurgeBackedupFiles());
        std::vector<std::string> want;
        for (size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(c.kept[i], OnDisk(paths[i])) << paths[i];
            EXPECT_EQ(c.kept[i], OnDisk(paths[i] + ".kix")) << "catalogue copy of " << paths[i];
            if (c.kept[i])
                want.push_back(paths[i]);
        }
        want.push_back(std::string(theBackupManager.m_csWrittenArchivePath));
        EXPECT_EQ(want, ReadArchivePaths());
        for (const std::string& path : paths) {
            DeleteFileA(path.c_str());
            DeleteFileA((path + ".kix").c_str());
        }
    }
}

TEST_F(PurgeTest, SpannedAndPlainCopyRunsLoseAllTheirFiles)
{
    CProjectDataPurge* spanned = MakeRun("spanned.qxr", kNow - 9 * kDay, 2);
    std::string archive(spanned->m_csArchivePath);

    CProjectDataPurge* plain = new CProjectDataPurge;
    std::string folder = m_folder + "\\plain";
    CreateDirectoryA(folder.c_str(), NULL);
    CreateDirectoryA((folder + "\\sub").c_str(), NULL);
    qxtest::WriteFileBytes(folder + "\\sub\\a.txt", "a");
    plain->m_csArchivePath = folder.c_str();
    plain->m_dwCompressionType = 0;
    plain->m_dwArchiveTime = kNow - 8 * kDay;
    qxtest::WriteFileBytes(folder + ".kix", "kix");
    plain->m_csCatalogueCopy = (folder + ".kix").c_str();

    WriteRuns({spanned, plain});
    ThisRun("new.qxr", kNow);
    m_job.m_nPurgeRuns = 1;
    ASSERT_TRUE(m_job.PurgeBackedupFiles());

    for (const std::string& path : {archive, archive + ".001", archive + ".002", archive + ".kix", folder,
                                    folder + ".kix"})
        EXPECT_FALSE(OnDisk(path)) << path;
    EXPECT_EQ(1u, ReadArchivePaths().size());
}

TEST_F(PurgeTest, FilesThatStayKeepTheirRecord)
{
    // The current output is never deleted; a locked archive is tried again
    // at the next purge.
    CProjectDataPurge* current = MakeRun("current.qxr", kNow - 5 * kDay);
    CProjectDataPurge* locked = MakeRun("locked.qxr", kNow - 4 * kDay);
    std::string currentPath(current->m_csArchivePath);
    std::string lockedPath(locked->m_csArchivePath);
    WriteRuns({current, locked});
    HANDLE hold = CreateFileA(lockedPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);

    ThisRun("new.qxr", kNow);
    m_job.m_nPurgeRuns = 1;
    ASSERT_TRUE(m_job.PurgeBackedupFiles());
    CloseHandle(hold);

    EXPECT_TRUE(OnDisk(currentPath));
    EXPECT_TRUE(OnDisk(lockedPath));
    EXPECT_TRUE(OnDisk(lockedPath + ".kix"));  // its archive stayed, so does its catalogue copy
    std::vector<std::string> want = {currentPath, lockedPath,
                                     std::string(theBackupManager.m_csWrittenArchivePath)};
    EXPECT_EQ(want, ReadArchivePaths());
}

TEST_F(PurgeTest, NothingHappensWithoutAPurgeOrWithADamagedRecord)
{
    ThisRun("new.qxr", kNow);
    m_job.m_nBackupType = 1;  // incremental
    EXPECT_FALSE(m_job.PurgeBackedupFiles());
    EXPECT_FALSE(OnDisk(m_purgeDat));
    m_job.m_nBackupType = 0;

    theBackupManager.m_csWrittenArchivePath = (m_folder + "\\missing.qxr").c_str();
    EXPECT_FALSE(m_job.PurgeBackedupFiles());
    EXPECT_FALSE(OnDisk(m_purgeDat));

    CProjectDataPurge* old = MakeRun("old.qxr", kNow - 9 * kDay);
    std::string oldPath(old->m_csArchivePath);
    WriteRuns({old});
    std::string damaged = qxtest::ReadFileBytes(m_purgeDat);
    damaged.resize(damaged.size() - 3);
    qxtest::WriteFileBytes(m_purgeDat, damaged);
    ThisRun("new.qxr", kNow);
    m_job.m_nPurgeRuns = 1;
    EXPECT_FALSE(m_job.PurgeBackedupFiles());
    EXPECT_TRUE(OnDisk(oldPath));
    EXPECT_EQ(damaged, qxtest::ReadFileBytes(m_purgeDat));
}
