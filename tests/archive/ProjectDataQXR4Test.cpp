// Previous-version job files, written here from the documented layouts, and
// their conversion into current jobs.
#include <CProjectData.h>
#include <CProjectData_QXR4.h>

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "OldJobFile.h"

using jobtest::Bytes;
using jobtest::Layout;
using jobtest::OldJob;
using jobtest::kOldest;
using jobtest::kV1;
using jobtest::kV2;
using jobtest::kV3;

namespace {

// Copies the list from head to tail, so comparing the result also checks the order. An empty list
// gives an empty vector.
std::vector<std::string> Keys(const CStringList& list)
{
    std::vector<std::string> keys;
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
        keys.push_back(list.GetNext(pos).GetString());
    return keys;
}

// Each test writes an old job file into its own folder and has it read from there. If the language
// module does not load, the failed assertion in SetUp keeps the test body from running.
class ProjectDataQXR4Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_language.Loaded());
        m_folder = qxtest::TestFolder();
    }
    // LoadProject is given only the folder, so the file must have this fixed name. Tests that loop
    // over cases write over the previous file.
    void WriteOld(const std::string& bytes) { qxtest::WriteFileBytes(m_folder + "\\ProjectData.xdat", bytes); }

    jobtest::LanguageModule m_language;
    std::string m_folder;
};

}  // namespace

// Each layout holds what the one before it held and adds groups, so the flags in the table grow
// from none to all. For a group the layout lacks, the converted job must show a new job's values.
// Where both branches below check the same plain field, the expected values differ, so a group
// that was skipped or wrongly read is noticed.
TEST_F(ProjectDataQXR4Test, EveryLayoutConverts)
{
    // The builder's default values are the source of the expected values below.
    const OldJob old;
    struct Case { const char* name; Layout layout; bool groupB, groupC, groupEF; } const kCases[] = {
        {"oldest", kOldest, false, false, false},
        {"version 1", kV1, true, false, false},
        {"version 2", kV2, true, true, false},
        {"version 3", kV3, true, true, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        WriteOld(old.Write(c.layout));
        CProjectData_QXR4 record;
        ASSERT_TRUE(record.LoadProject(m_folder.c_str()));
        CProjectData job;
        job.m_nFTPTimeout = 99;  // the conversion starts from a new job
        EXPECT_EQ(1, record.ConvertToProjectData(job));

        // Group A, in every layout.
        EXPECT_STREQ("Old job", job.m_csJobName);
        EXPECT_STREQ("Made by the old version", job.m_csDescription);
        EXPECT_STREQ("Made by the old version", job.m_csGeneratedDescription);
        // The old record has a single time, which serves as both creation and job time. The value
        // is 5 March 2004, 14:07:09 UTC.
        EXPECT_EQ(1078495629, job.m_tCreationTime.GetTime());
        EXPECT_EQ(1078495629, job.m_tJobTime.GetTime());
        EXPECT_STREQ("C:\\Backups\\Old.qxr", job.m_csJobOutputFilePath);
        // The one old output path fills both this field and the output file path above.
        EXPECT_STREQ("C:\\Backups\\Old.qxr", job.m_csLocalLanPath);
        EXPECT_STREQ("650 MB", job.m_csSplitSize);
        EXPECT_EQ(2, job.m_nRemovableDriveIndex);
        EXPECT_STREQ("E:\\", job.m_csRemovableDrive);
        EXPECT_EQ(3, job.m_nDiscUnitIndex);
        EXPECT_STREQ("r", job.m_csReserved49);
        EXPECT_EQ(1, job.m_nBackupType);
        EXPECT_EQ(9, job.m_nCompressionLevel);
        EXPECT_STREQ("old-zip", job.m_csPassword);
        EXPECT_EQ(1, job.m_nMediaType);
        // Both flags are expected in every layout, including the oldest, which has none of the
        // later groups.
        EXPECT_TRUE(job.m_bImportedSelection);
        EXPECT_TRUE(job.m_bRecomputeTree);
        // Fields the old job does not have keep a new job's values.
        EXPECT_EQ(30, job.m_nFTPTimeout);
        EXPECT_TRUE(job.m_bNewArchiveEachRun);
        EXPECT_FALSE(job.m_bExitAfterRun);
        EXPECT_STREQ("600 mb", job.m_csDiscVolumeSize);

        if (c.groupB)
        {
            EXPECT_TRUE(job.m_bSelfExtracting);
            EXPECT_STREQ("ftp.example.org", job.m_csFTPHost);
            EXPECT_STREQ("anna", job.m_csFTPUser);
            EXPECT_STREQ("old-ftp", job.m_csFTPPassword);
            EXPECT_STREQ("/up", job.m_csFTPFolder);
            EXPECT_STREQ("proxy", job.m_csFTPProxyHost);
            // The two ports are given different numbers, so a mix-up between server and proxy
            // shows; without this group both are 21.
            EXPECT_EQ(2121, job.m_nFTPPort);
            EXPECT_EQ(8021, job.m_nFTPProxyPort);
            EXPECT_TRUE(job.m_bFTPPassive);
            EXPECT_TRUE(job.m_bFTPUseProxy);
            EXPECT_EQ(37u, job.m_dwReserved37);
            EXPECT_TRUE(job.m_bFTPUsePreConfig);
            EXPECT_TRUE(job.m_bFTPKeepLocally);
            EXPECT_TRUE(job.m_bFTPProxyLogon);
            EXPECT_STREQ("old-proxy", job.m_csFTPProxyPassword);
            EXPECT_STREQ("puser", job.m_csFTPProxyUser);
            EXPECT_TRUE(job.m_bTimeStamp);
            EXPECT_EQ(4, job.m_nTimeStampFormat);
        }
        else
        {
            EXPECT_FALSE(job.m_bSelfExtracting);
            EXPECT_STREQ("", job.m_csFTPHost);
            EXPECT_STREQ("", job.m_csFTPPassword);
            EXPECT_EQ(21, job.m_nFTPPort);
            EXPECT_EQ(21, job.m_nFTPProxyPort);
            EXPECT_FALSE(job.m_bFTPPassive);
            EXPECT_FALSE(job.m_bFTPUsePreConfig);
            EXPECT_FALSE(job.m_bTimeStamp);
            EXPECT_EQ(0, job.m_nTimeStampFormat);
        }
        if (c.groupC)
        {
            // Here 0 is the value from the file: a new job has 1, as the other branch shows.
            EXPECT_EQ(0, job.m_nCompressionType);
            EXPECT_EQ(1, job.m_nSecurity);
            EXPECT_TRUE(job.m_bMailReport);
            EXPECT_EQ(1, job.m_nReportCondition);
            EXPECT_TRUE(job.m_bShutdownAfterRun);
        }
        else
        {
            EXPECT_EQ(1, job.m_nCompressionType);
            EXPECT_EQ(0, job.m_nSecurity);
            EXPECT_FALSE(job.m_bMailReport);
            EXPECT_FALSE(job.m_bShutdownAfterRun);
        }
        if (c.groupEF)
        {
            EXPECT_TRUE(job.m_bWholeRegistry);
            EXPECT_FALSE(job.m_bIESettings);
            EXPECT_FALSE(job.m_bIECookies);
            // The settings groups are compared one by one with the builder's own array, and the
            // index goes into the message to tell which one failed.
            for (int i = 0; i < CProjectData::kWinSettingsGroups; i++)
                EXPECT_EQ(static_cast<BOOL>(old.win[i]), job.m_bWinSettingsGroups[i]) << "group " << i;
            EXPECT_TRUE(job.m_bDiscPacketWriting);
            EXPECT_TRUE(job.m_bDesktopShortcut);
            EXPECT_TRUE(job.m_bDiscErase);
            EXPECT_EQ(2, job.m_nPurgeMode);
            EXPECT_EQ(12, job.m_nPurgeDays);
            EXPECT_EQ(13, job.m_nPurgeRuns);
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments. The keys are not in alphabetical order, so a conversion that sorted them
            // would fail.
            EXPECT_EQ((std::vector<std::string>{"k2", "k1"}), Keys(job.m_listRegistryKeys));
            ASSERT_EQ(1, job.m_mapFileFilters.GetCount());
            CObject* p = NULL;
            ASSERT_TRUE(job.m_mapFileFilters.Lookup("C:\\Data", p));
            // The old file stores the rule under the class name CWildCardFolder; after the
            // conversion it has to be an object of the current class. The type is checked before
            // the cast below, which does no check itself. The map keeps the object, so the test
            // does not delete it.
            ASSERT_TRUE(p->IsKindOf(RUNTIME_CLASS(CFileFiltersObj)));
            const CFileFiltersObj* rule = static_cast<const CFileFiltersObj*>(p);
            EXPECT_EQ(4u, rule->m_dwReserved);
            EXPECT_STREQ("old", rule->m_csReserved);
            EXPECT_STREQ("*.doc", rule->m_csIncludeMasks);
            EXPECT_STREQ("*.tmp", rule->m_csExcludeMasks);
            EXPECT_EQ(1, rule->m_nMode);
            EXPECT_FALSE(rule->m_bFlag);
        }
        else
        {
            // Without the group the whole registry is off while the single settings are on, the
            // reverse of what the old job above asks for.
            EXPECT_FALSE(job.m_bWholeRegistry);
            EXPECT_TRUE(job.m_bIESettings);
            EXPECT_TRUE(job.m_bIECookies);
            for (int i = 0; i < CProjectData::kWinSettingsGroups; i++)
                EXPECT_TRUE(job.m_bWinSettingsGroups[i]) << "group " << i;
            EXPECT_FALSE(job.m_bDiscPacketWriting);
            EXPECT_FALSE(job.m_bDesktopShortcut);
            EXPECT_EQ(0, job.m_nPurgeMode);
            EXPECT_EQ(7, job.m_nPurgeDays);
            EXPECT_EQ(5, job.m_nPurgeRuns);
            EXPECT_EQ(0, job.m_listRegistryKeys.GetCount());
            EXPECT_EQ(0, job.m_mapFileFilters.GetCount());
        }
    }
}

// The FTP flag decides over the media number: media 0 with the flag set becomes media type 2,
// while the jobs in the test above keep their media type 1.
TEST_F(ProjectDataQXR4Test, FtpFlagMakesAnFtpJob)
{
    OldJob old;
    old.ftp = 1;
    old.media = 0;
    WriteOld(old.Write(kV3));
    CProjectData_QXR4 record;
    ASSERT_TRUE(record.LoadProject(m_folder.c_str()));
    CProjectData job;
    record.ConvertToProjectData(job);
    EXPECT_EQ(2, job.m_nMediaType);
}

// Checks both directions: the passwords cannot be found as plain text in the saved file, and
// loading that file gives them back unchanged.
TEST_F(ProjectDataQXR4Test, ConvertedJobSavesItsPasswordsProtected)
{
    WriteOld(OldJob().Write(kV3));
    CProjectData_QXR4 record;
    ASSERT_TRUE(record.LoadProject(m_folder.c_str()));
    CProjectData job;
    record.ConvertToProjectData(job);
    std::string target = m_folder + "\\Old job";
    CreateDirectoryA(target.c_str(), NULL);
    ASSERT_TRUE(job.SaveProject(target.c_str()));
    // The raw bytes are searched, not a loaded record, because loading would turn the passwords
    // back into plain text.
    std::string bytes = qxtest::ReadFileBytes(target + "\\JobSettings.dat");
    for (const char* plain : {"old-zip", "old-ftp", "old-proxy"})
        EXPECT_EQ(std::string::npos, bytes.find(plain)) << plain;

    // A fresh record, so what is compared below can only come from the file.
    CProjectData loaded;
    ASSERT_EQ(0, loaded.LoadProject(target.c_str(), TRUE));
    EXPECT_STREQ("old-zip", loaded.m_csPassword);
    EXPECT_STREQ("old-ftp", loaded.m_csFTPPassword);
    EXPECT_STREQ("old-proxy", loaded.m_csFTPProxyPassword);
    EXPECT_EQ((std::vector<std::string>{"k2", "k1"}), Keys(loaded.m_listRegistryKeys));
}

TEST_F(ProjectDataQXR4Test, UnknownVersionIsNotImported)
{
    // The numbers just outside the known range of 1 to 3, one on each side.
    for (DWORD version : {0u, 4u})
    {
        SCOPED_TRACE(version);
        Bytes b;
        b.text("V1").u32(version);
        // Only the head of the file is exchanged: the marker and the new version number take the
        // place of as many bytes of a valid version 3 file. Everything after them is intact, so
        // the refusal can only be due to the number.
        std::string bytes = b.str() + OldJob().Write(kV3).substr(b.str().size());
        WriteOld(bytes);
        qxtest::ScriptedPrompts prompts;
        // The answer is set before loading, because the message appears during the LoadProject
        // call.
        prompts.Answer(IDOK);
        CProjectData_QXR4 record;
        EXPECT_FALSE(record.LoadProject(m_folder.c_str()));
        ASSERT_EQ(1u, prompts.Seen().size());
        // Position 0 means that the message starts with this text; what follows "From " is left
        // open.
        EXPECT_EQ(0u, prompts.Seen()[0].text.find("Unsupported version, please download the latest version\nFrom "));
        // The refusal comes before any field is filled, so the record stays empty.
        EXPECT_STREQ("", record.m_csOutput);
        EXPECT_STREQ("", record.m_csName);
    }
}

// The two failures are reported differently: without a file LoadProject answers FALSE, while a
// file that ends too early raises a CArchiveException the caller has to catch.
TEST_F(ProjectDataQXR4Test, MissingOrDamagedFiles)
{
    CProjectData_QXR4 missing;
    EXPECT_FALSE(missing.LoadProject(m_folder.c_str()));

    const std::string whole = OldJob().Write(kV3);
    // Each length cuts the same valid file at another point. An empty file exists and so counts as
    // damaged, not as missing. The class name is cut after "CWil", in the middle of reading an
    // object, and the last case shows that even the final byte is needed.
    struct Case { const char* name; size_t length; } const kCases[] = {
        {"empty", 0},
        {"marker only", 3},
        {"inside group A", 40},
        {"inside the rule's class name", whole.find("CWildCardFolder") + 4},
        {"one byte short", whole.size() - 1},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        WriteOld(whole.substr(0, c.length));
        CProjectData_QXR4 record;
        bool threw = false;
        try
        {
            record.LoadProject(m_folder.c_str());
        }
        catch (CArchiveException* e)
        {
            threw = true;
            // An MFC exception is caught by pointer, and whoever catches it has to free it with
            // Delete.
            e->Delete();
        }
        EXPECT_TRUE(threw);
    }
}

// The restore utility's job records, written by its fixture builder from the
// file layout alone: this importer reads the same items from them.
TEST_F(ProjectDataQXR4Test, ReadsTheRestoreUtilitysJobRecords)
{
    // The fixtures come from another build step; where the variable is not set the test is skipped
    // instead of failing.
    const char* root = getenv("QX_LEGACY_FIXTURES");
    if (root == NULL)
        GTEST_SKIP() << "the restore utility's fixtures are not built";
    // Copies a fixture to the name and folder LoadProject expects, then loads it. The check inside
    // is an EXPECT because an ASSERT returns without a value, which a function with a result does
    // not allow.
    auto load = [&](const char* name, CProjectData_QXR4& record) {
        const std::string bytes = qxtest::ReadFileBytes(std::string(root) + "\\xdat\\" + name);
        EXPECT_FALSE(bytes.empty());
        WriteOld(bytes);
        return record.LoadProject(m_folder.c_str());
    };
    {
        CProjectData_QXR4 r;
        ASSERT_TRUE(load("full.xdat", r));
        EXPECT_STREQ("E:\\Backups", r.m_csOutput);
        EXPECT_STREQ("Weekly", r.m_csName);
        EXPECT_STREQ("All my mail", r.m_csDescription);
        // 1 January 2005, 10:00 UTC.
        EXPECT_EQ(1104573600u, r.m_dwTime);
        EXPECT_EQ(6, r.m_nLevel);
        EXPECT_EQ(3, r.m_nMedia);
        EXPECT_STREQ("2 GB", r.m_csSplit);
        EXPECT_EQ(1, r.m_nBackupType);
        EXPECT_STREQ("A:\\", r.m_csDrive);
        EXPECT_STREQ("carried", r.m_csReserved);
        EXPECT_EQ(7, r.m_nDriveIndex);
        EXPECT_EQ(8, r.m_nUnitIndex);
        EXPECT_STREQ("Secret123", r.m_csPassword);
    }
    {
        CProjectData_QXR4 r;
        ASSERT_TRUE(load("long.xdat", r));
        // An MFC archive writes the length of a string of 255 characters or more in a wider form
        // than the usual single byte, so 300 characters exercise that form.
        EXPECT_EQ(300, r.m_csOutput.GetLength());
        EXPECT_STREQ("Job", r.m_csName);
        EXPECT_STREQ("plain pw", r.m_csPassword);
    }
    {
        // A record with empty texts still loads successfully; being empty is not the same as being
        // cut short.
        CProjectData_QXR4 r;
        ASSERT_TRUE(load("minimal.xdat", r));
        EXPECT_STREQ("", r.m_csOutput);
        EXPECT_STREQ("", r.m_csName);
    }
    CProjectData_QXR4 cut;
    bool threw = false;
    try
    {
        // The cut record is expected to throw out of the helper, so there is no result to check.
        load("short.xdat", cut);
    }
    catch (CArchiveException* e)
    {
        threw = true;
        e->Delete();
    }
    EXPECT_TRUE(threw);
}
