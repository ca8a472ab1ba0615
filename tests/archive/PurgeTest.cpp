/*
 * Runs a job's PurgeBackedupFiles on real files and compares what is left, on disk and in the
 * job's purge.dat list. Old runs are built as CProjectDataPurge objects with their files and
 * stored oldest first; the run that has just ended is passed in through the global
 * theBackupManager and fields of m_job. Files and list have to be in place before the purge. After
 * a successful one the list is loaded again, with this run expected as its last record.
 */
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

// CArchive stores an ANSI CString under 255 characters as one length byte and the text without a
// final zero, so "V1" becomes 02 'V' '1'. Longer text gets a wider prefix, which this helper does
// not build.
std::string StoredText(const CString& s)
{
    return std::string(1, static_cast<char>(s.GetLength())) + std::string(s);
}

// FILETIME counts 100-nanosecond ticks from 1601, Unix time seconds from 1970; 11644473600 seconds
// lie between them. kNow becomes 13394473600 seconds, or 133944736000000000 ticks, split into a
// low and a high half. If the file can't be opened, ASSERT_NE leaves this helper but not the
// calling test.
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

std::string FileName(const std::string& path)
{
    return path.substr(path.rfind('\\') + 1);
}

// True for folders too, which the check on a plain copy's output needs.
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
        // Mode 1 keeps runs by count and mode 2 by age, so m_nPurgeDays has no say until a test
        // switches the mode.
        m_job.m_nPurgeMode = 1;
        m_job.m_nPurgeRuns = 3;
        m_job.m_nPurgeDays = 3;
        m_job.m_csJobOutputFilePath = (m_folder + "\\current.qxr").c_str();
        m_purgeDat = std::string(m_job.GetJobFilePath("purge.dat", TRUE));
        DeleteFileA(m_purgeDat.c_str());
    }
    void TearDown() override
    {
        // theBackupManager is global, so the next test would otherwise find this test's archive
        // and volumes in it.
        theBackupManager.m_csWrittenArchivePath.Empty();
        theBackupManager.m_arrWrittenVolumes.RemoveAll();
        // Deleted before the folder, because RemoveDirectory fails on one that is not empty.
        DeleteFileA(m_purgeDat.c_str());
        RemoveDirectoryA(std::string(CProjectDataManager::GetJobFolderPath(m_job.m_csJobName, FALSE)).c_str());
        JobTestFixture::TearDown();
    }

    // A zip run that left its archive (and volumes and catalogue copy) behind.
    CProjectDataPurge* MakeRun(const std::string& name, DWORD time, int volumes = 0)
    {
        // The caller passes the object on to WriteRuns, which deletes it, so a path needed later
        // has to be copied out first. The compression type stays as the constructor set it.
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
        std::string copy = CopyPath(name);
        qxtest::WriteFileBytes(copy, "kix");
        run->m_csCatalogueCopy = copy.c_str();
        return run;
    }

    // A catalogue copy in the job's folder.
    std::string CopyPath(const std::string& name)
    {
        return std::string(m_job.GetJobFilePath(CString(), TRUE)) + "\\" + name + ".kix";
    }

    // CObArray stores a count and then each object with its class. It holds pointers without
    // owning them, so the runs are deleted here and the caller's pointers are dead afterwards.
    void WriteRuns(const std::vector<CProjectDataPurge*>& runs)
    {
        CObArray array;
        for (CProjectDataPurge* run : runs)
            array.Add(run);
        CFile file(m_purgeDat.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        array.Serialize(ar);
        // The archive buffers, so it has to be closed, and thereby flushed, while the file is
        // still open.
        ar.Close();
        file.Close();
        for (CProjectDataPurge* run : runs)
            delete run;
    }

    // Loading creates a new object for each record, which has to be deleted here. Paths come back
    // in list order, so comparing them checks the order of the records too.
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

    // The file's time is set because the record's archive time is expected to equal it. Volumes
    // and catalogue copy are not touched; a test that needs them sets them itself.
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

// The expected bytes are built by hand, so a change to the order or width of a stored field fails
// here even if saving and loading still agree with each other.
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

    // Three runs may stay, so the same run is simply recorded twice. The first record fills the
    // same bytes as before, hence the second starts at want.size(). In its tag, 8001, the high bit
    // marks a class seen before and 1 is that class's index.
    ASSERT_TRUE(m_job.PurgeBackedupFiles());
    std::string two = qxtest::ReadFileBytes(m_purgeDat);
    EXPECT_EQ(U16(2), two.substr(0, 2));
    EXPECT_EQ(U16(0x8001) + record, two.substr(want.size()));  // the later record by class index
}

// This run takes one of the places: with a count of 3 and three old runs, the oldest goes. By age,
// a run of exactly 3 days goes and one of 2 days 23 hours stays. Even with a count of 0 this run
// is recorded.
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
            EXPECT_EQ(c.kept[i], OnDisk(CopyPath(FileName(paths[i])))) << "catalogue copy of " << paths[i];
            if (c.kept[i])
                want.push_back(paths[i]);
        }
        want.push_back(std::string(theBackupManager.m_csWrittenArchivePath));
        EXPECT_EQ(want, ReadArchivePaths());
        // The next case uses the names old0.qxr and so on again, so survivors must not carry over.
        for (const std::string& path : paths) {
            DeleteFileA(path.c_str());
            DeleteFileA(CopyPath(FileName(path)).c_str());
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
    // With type 0 the archive path is a folder, which has to go together with the subfolder and
    // file in it.
    plain->m_dwCompressionType = 0;
    plain->m_dwArchiveTime = kNow - 8 * kDay;
    qxtest::WriteFileBytes(CopyPath("plain"), "kix");
    plain->m_csCatalogueCopy = CopyPath("plain").c_str();

    WriteRuns({spanned, plain});
    ThisRun("new.qxr", kNow);
    m_job.m_nPurgeRuns = 1;
    ASSERT_TRUE(m_job.PurgeBackedupFiles());

    for (const std::string& path : {archive, archive + ".001", archive + ".002", CopyPath("spanned.qxr"), folder,
                                    CopyPath("plain")})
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
    // The handle shares reading but not deletion, so deleting the archive fails with a sharing
    // violation while it is open. It has to stay open across the purge.
    HANDLE hold = CreateFileA(lockedPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);

    ThisRun("new.qxr", kNow);
    // A count of 1 would remove both old runs. Their records stay beside the new one, and the
    // purge still reports success. current.qxr is the output path set in SetUp.
    m_job.m_nPurgeRuns = 1;
    ASSERT_TRUE(m_job.PurgeBackedupFiles());
    CloseHandle(hold);

    EXPECT_TRUE(OnDisk(currentPath));
    EXPECT_TRUE(OnDisk(lockedPath));
    EXPECT_TRUE(OnDisk(CopyPath("locked.qxr")));  // its archive stayed, so does its catalogue copy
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
    // A record ends with the catalogue copy's text, so cutting 3 bytes leaves its length byte
    // promising more than the file holds, and loading runs into the end of the file.
    damaged.resize(damaged.size() - 3);
    qxtest::WriteFileBytes(m_purgeDat, damaged);
    ThisRun("new.qxr", kNow);
    m_job.m_nPurgeRuns = 1;
    EXPECT_FALSE(m_job.PurgeBackedupFiles());
    EXPECT_TRUE(OnDisk(oldPath));
    EXPECT_EQ(damaged, qxtest::ReadFileBytes(m_purgeDat));
}

// Dropping a record does not by itself delete its files: one that this run or a kept run also
// names has to stay.
TEST_F(PurgeTest, FilesOfThisRunAndOfKeptRunsStay)
{
    // Paths: "@" in the job's folder, "%" in the folder of a new job that
    // took this job's old name, else in the output folder.
    struct Run
    {
        const char* archive;
        std::vector<const char*> volumes;
        const char* copy;
    };
    struct Case
    {
        const char* name;
        int keep;
        std::vector<Run> old;
        Run now;
        const char* output;
        // A file in neither this list nor the next, such as Week.z02, is not checked.
        std::vector<const char*> gone;
        std::vector<const char*> stay;
        std::vector<const char*> records;  // archives left in purge.dat, this run last
    };
    // In the first two cases the output name differs from the archive written, so the files can't
    // survive as the current output but because this run wrote them again. In the fifth, the older
    // Mon.qxr record is dropped, yet index_kix.000 stays along with the archive. In the last, the
    // copy lies outside the job's folder and stays although Mon.qxr goes.
    const Case kCases[] = {
        {"self-extracting run of the same day", 1,
         {{"Week.exe", {}, "@index_kix.000"}}, {"Week.exe", {}, "@index_kix.001"}, "Week.qxr",
         {}, {"Week.exe", "@index_kix.001"}, {"Week.exe"}},
        {"volumes of the same day", 1,
         {{"Week.qxr", {"Week.z01", "Week.z02"}, "@index_kix.000"}}, {"Week.qxr", {"Week.z01"}, "@index_kix.001"},
         "Other.qxr", {}, {"Week.qxr", "Week.z01", "@index_kix.001"}, {"Week.qxr"}},
        {"catalogue copy shared with this run", 1,
         {{"Mon.qxr", {"Mon.z01"}, "@index_kix.000"}}, {"Tue.qxr", {}, "@index_kix.000"}, "Tue.qxr",
         {"Mon.qxr", "Mon.z01"}, {"Tue.qxr", "@index_kix.000"}, {"Tue.qxr"}},
        {"catalogue copy shared with a kept run", 2,
         {{"Sun.qxr", {}, "@index_kix.000"}, {"Mon.qxr", {}, "@index_kix.000"}}, {"Tue.qxr", {}, "@index_kix.001"},
         "Tue.qxr", {"Sun.qxr"}, {"Mon.qxr", "@index_kix.000", "@index_kix.001"}, {"Mon.qxr", "Tue.qxr"}},
        {"archive named by a kept run", 2,
         {{"Mon.qxr", {"Mon.z01"}, "@index_kix.000"}, {"Mon.qxr", {"Mon.z01"}, "@index_kix.001"}},
         {"Tue.qxr", {}, "@index_kix.002"}, "Tue.qxr",
         {}, {"Mon.qxr", "Mon.z01", "@index_kix.000", "@index_kix.001"}, {"Mon.qxr", "Tue.qxr"}},
        {"catalogue copy in the folder of the job's old name", 1,
         {{"Mon.qxr", {}, "%index_kix.000"}}, {"Tue.qxr", {}, "@index_kix.000"}, "Tue.qxr",
         {"Mon.qxr"}, {"%index_kix.000", "@index_kix.000"}, {"Tue.qxr"}},
    };
    const std::string jobFolder(m_job.GetJobFilePath(CString(), TRUE));
    const std::string oldNameFolder(CProjectDataManager::GetJobFolderPath("QxPurgeOldName", FALSE));
    CreateDirectoryA(oldNameFolder.c_str(), NULL);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The case's index names its folder and keeps the archives apart. Catalogue copies share
        // the job's folder, so the loop ends by deleting what it made.
        const std::string out = m_folder + "\\" + std::to_string(&c - kCases);
        CreateDirectoryA(out.c_str(), NULL);
        auto at = [&](const char* name) {
            if (name[0] == '@')
                return jobFolder + "\\" + (name + 1);
            if (name[0] == '%')
                return oldNameFolder + "\\" + (name + 1);
            return out + "\\" + name;
        };
        std::vector<std::string> made;
        // Also used for this run, whose object carries the paths to theBackupManager and m_job and
        // is then deleted. The paths are gathered in made because WriteRuns deletes the old
        // objects before the files are written.
        auto record = [&](const Run& run, DWORD time) {
            CProjectDataPurge* pRun = new CProjectDataPurge;
            pRun->m_csArchivePath = at(run.archive).c_str();
            pRun->m_dwArchiveTime = time;
            made.push_back(at(run.archive));
            for (const char* volume : run.volumes) {
                pRun->m_arrVolumeFiles.Add(at(volume).c_str());
                made.push_back(at(volume));
            }
            pRun->m_csCatalogueCopy = at(run.copy).c_str();
            made.push_back(at(run.copy));
            return pRun;
        };
        std::vector<CProjectDataPurge*> old;
        // Old runs get the same archive time, so their place in the list alone tells which is
        // older.
        for (const Run& run : c.old)
            old.push_back(record(run, kNow - kDay));
        WriteRuns(old);
        CProjectDataPurge* pNow = record(c.now, kNow);
        for (const std::string& path : made)
            qxtest::WriteFileBytes(path, "data");
        theBackupManager.m_csWrittenArchivePath = pNow->m_csArchivePath;
        theBackupManager.m_arrWrittenVolumes.Copy(pNow->m_arrVolumeFiles);
        m_job.m_csCatalogueCopyPath = pNow->m_csCatalogueCopy;
        m_job.m_csJobOutputFilePath = at(c.output).c_str();
        delete pNow;
        m_job.m_nPurgeRuns = c.keep;

        ASSERT_TRUE(m_job.PurgeBackedupFiles());
        for (const char* name : c.gone)
            EXPECT_FALSE(OnDisk(at(name))) << name;
        for (const char* name : c.stay)
            EXPECT_TRUE(OnDisk(at(name))) << name;
        std::vector<std::string> records;
        for (const char* name : c.records)
            records.push_back(at(name));
        EXPECT_EQ(records, ReadArchivePaths());
        for (const std::string& path : made)
            DeleteFileA(path.c_str());
    }
}
