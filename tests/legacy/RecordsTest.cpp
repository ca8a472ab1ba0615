// Job records and catalogue streams read from files the fixture builder made.
#include <gtest/gtest.h>

#include "CBackupTreeItem.h"
#include "CCDTOCItemManager.h"
#include "CProjectData.h"
#include "Globals.h"
#include "LegacyTestSupport.h"
#include "TestSupport.h"

using namespace extractor;
using legacytest::Fixture;

namespace {

// Loads a ProjectData.xdat; the exception's cause, or 0.
int LoadRecord(const std::string& path, CProjectData& record)
{
    CFile file;
    // A file that cannot be opened gives -1, which no archive cause uses, so a missing fixture
    // cannot be taken for a damaged record.
    if (!file.Open(path.c_str(), CFile::modeRead))
        return -1;
    try {
        // The archive is declared after the file and inside the try, so it is destroyed first on
        // both ways out; it still refers to the file while it is being torn down.
        CArchive ar(&file, CArchive::load);
        record.Serialize(ar);
        ar.Close();
    } catch (CArchiveException* e) {
        // MFC throws this exception by pointer and the catcher has to free it, so the cause is
        // copied out before Delete ends the object.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return 0;
}

}  // namespace

// Each block loads into a new record, so a value left from the fixture before cannot satisfy a
// check. The cut record at the end must come back as the archive's own end-of-file cause, not as
// success with half the items.
TEST(ProjectDataFile, LoadsEveryItemInOrder)
{
    {
        CProjectData r;
        // The size pins the fixture itself: if the builder writes other bytes, this line tells it
        // before the field checks do.
        EXPECT_EQ(71u, qxtest::ReadFileBytes(Fixture("xdat/minimal.xdat")).size());
        ASSERT_EQ(0, LoadRecord(Fixture("xdat/minimal.xdat"), r));
        EXPECT_STREQ("ProjectData.xdat", r.m_strFileName);
        EXPECT_TRUE(r.m_strJobName.IsEmpty());
        EXPECT_EQ(0u, r.m_nMediaType);
        // Counts are never negative, so a sum of 0 means that both lists are empty.
        EXPECT_EQ(0, r.m_List29.GetCount() + r.m_List30.GetCount());
    }
    {
        CProjectData r;
        ASSERT_EQ(0, LoadRecord(Fixture("xdat/long.xdat"), r));
        // A length of 300 does not fit into one byte. The job name and password checked next show
        // that the reader kept its place in the stream.
        EXPECT_EQ(300, r.m_strDestination.GetLength());
        EXPECT_STREQ("Job", r.m_strJobName);
        EXPECT_STREQ("plain pw", r.m_strArchivePassword);
    }
    {
        CProjectData r;
        ASSERT_EQ(0, LoadRecord(Fixture("xdat/full.xdat"), r));
        EXPECT_STREQ("E:\\Backups", r.m_strDestination);
        EXPECT_STREQ("Weekly", r.m_strJobName);
        EXPECT_STREQ("All my mail", r.m_strDescription);
        EXPECT_EQ(1104573600u, r.m_tJobTime);
        EXPECT_EQ(6u, r.m_nCompression);
        EXPECT_EQ(3u, r.m_nMediaType);
        EXPECT_STREQ("2 GB", r.m_strSplitSize);
        EXPECT_STREQ("zip pw", r.m_strZipPassword);
        EXPECT_EQ(1u, r.m_nBackupType);
        EXPECT_STREQ("A:\\", r.m_strRemovableDrive);
        EXPECT_STREQ("carried", r.m_strItem22);
        EXPECT_EQ(7u, r.m_dwItem23);
        EXPECT_EQ(8u, r.m_dwItem24);
        EXPECT_STREQ("Secret123", r.m_strArchivePassword);
        EXPECT_STREQ("x", r.m_strItem28);
        // The count is asserted first because GetTail and GetHead may not be called on an empty
        // list. "second" at the tail also proves that the order is kept.
        ASSERT_EQ(2, r.m_List29.GetCount());
        EXPECT_STREQ("second", r.m_List29.GetTail());
        ASSERT_EQ(1, r.m_List30.GetCount());
        EXPECT_STREQ("only", r.m_List30.GetHead());
    }
    CProjectData shortRecord;
    EXPECT_EQ(CArchiveException::endOfFile, LoadRecord(Fixture("xdat/short.xdat"), shortRecord));
}

class TableOfContents : public ::testing::Test
{
protected:
    // ResetDamageReports is called without an object, so what it resets does not belong to toc and
    // is not renewed with the fixture instance.
    void SetUp() override { toc.Reset(); ResetDamageReports(); }
    // index.kix and indexq.kix of one fixture folder, copied so that both
    // lie in one folder.
    std::string Folder(const std::string& indexRel, const std::string& pathIndexRel)
    {
        const std::string dir = qxtest::TestFolder();
        // An empty name skips the copy, which leaves that index out of the folder.
        if (!indexRel.empty())
            CopyFileA(Fixture(indexRel).c_str(), (dir + "\\index.kix").c_str(), FALSE);
        if (!pathIndexRel.empty())
            CopyFileA(Fixture(pathIndexRel).c_str(), (dir + "\\indexq.kix").c_str(), FALSE);
        return dir;
    }
    CCDTOCItemManager toc;
};

TEST_F(TableOfContents, FindsObjects)
{
    // Ten objects on one disc, the eighth kept under another disc path.
    ASSERT_EQ(1, toc.LoadIndex(Fixture("cd_plain").c_str()));
    ASSERT_EQ(1, toc.LoadPathIndex(Fixture("cd_plain").c_str()));
    // Discs are counted from 0, and the current one is the last: 0 for one disc here, 1 for the
    // two discs of the split fixture.
    EXPECT_EQ(0u, toc.m_nCurrentDisc) << "the last disc of a one-disc table";
    int index = -1, disc = -1;
    EXPECT_EQ(1, toc.FindPath("My Folders\\docs\\hello.txt", index, disc));
    EXPECT_EQ(6, index);
    EXPECT_EQ(0, disc);
    // A failed search also overwrites both outputs: the 6 and 0 of the hit before become -1.
    EXPECT_EQ(0, toc.FindPath("my folders\\docs\\hello.txt", index, disc)) << "case matters";
    EXPECT_EQ(-1, index);
    EXPECT_EQ(-1, disc);
    CCDObject object;
    ASSERT_TRUE(toc.GetObject(object, 7));
    EXPECT_STREQ("ALT\\M0001.DAT", object.m_strDiscPath);
    EXPECT_STREQ("moved.txt", object.m_strRestoreName);
    // 65538 cut to 16 bits is 2, so this call asks for the third object.
    EXPECT_TRUE(toc.GetObject(object, static_cast<WORD>(65536 + 2)));
    EXPECT_STREQ("My Folders\\docs\\seven.bin", object.m_strName) << "16-bit index";
    // Ten objects have the indexes 0 to 9, so 10 is the first one out of range.
    EXPECT_FALSE(toc.GetObject(object, 10));
    // 65536 is one more than 16 bits can hold, so sizes must not be narrowed as the indexes are.
    EXPECT_EQ(65536, toc.GetObjectSize(4));
    CZipFileHeader header;
    // The disc object is handed out as a zip file header, with the name and size the table gives
    // for the same index.
    ASSERT_TRUE(toc.GetFileInfo(header, 4));
    EXPECT_STREQ("My Folders\\docs\\block.bin", header.GetFileName());
    EXPECT_EQ(65536u, header.m_uUncomprSize);
    EXPECT_EQ(0, toc.IsContinued(9)) << "the last object";
    EXPECT_EQ(0, toc.IsContinued(0)) << "no split name";
}

TEST_F(TableOfContents, SplitFilesAndVolumeNames)
{
    ASSERT_EQ(1, toc.LoadIndex(Fixture("cd_split\\disc1").c_str()));
    ASSERT_EQ(1, toc.LoadPathIndex(Fixture("cd_split\\disc1").c_str()));
    EXPECT_EQ(2u, toc.m_nDiscCount);
    EXPECT_EQ(1u, toc.m_nCurrentDisc) << "whatever the file held";
    EXPECT_EQ(1, toc.IsContinued(0));
    EXPECT_EQ(0, toc.IsContinued(1));
    int index = -1, disc = -1;
    // The search covers all discs of the table: the second piece is found on disc 1.
    EXPECT_EQ(1, toc.FindPath("My Folders\\big.bin.001", index, disc));
    EXPECT_EQ(1, disc);

    // Volume names depend on the disc count. With 3 set by hand, discs 0 and 1 get a numbered
    // extension and disc 2, the last, keeps the archive's own name.
    toc.m_nDiscCount = 3;
    struct Case
    {
        const char* archive;
        int disc;
        const char* want;
    };
    // In the last row the only dot belongs to the folder. Cutting at the last dot of the whole
    // path would give C:\B.000, so the extension has to be looked for behind the last backslash.
    const Case kCases[] = {
        {"C:\\B\\job.qxr", 0, "C:\\B\\job.000"},
        {"C:\\B\\job.qxr", 1, "C:\\B\\job.001"},
        {"C:\\B\\job.qxr", 2, "C:\\B\\job.qxr"},
        {"C:\\B.d\\job", 0, "C:\\B.d\\job.000"},
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(c.want, toc.GetVolumeFileName(c.archive, c.disc)) << c.archive << " " << c.disc;
}

// Damaged index files: 0, message 128 once, and the table held before stays.
TEST_F(TableOfContents, DamagedFilesLeaveTheTableAlone)
{
    ASSERT_EQ(1, toc.LoadIndex(Fixture("cd_plain").c_str()));
    ASSERT_EQ(1, toc.LoadPathIndex(Fixture("cd_plain").c_str()));
    struct Case
    {
        const char* index;
        const char* pathIndex;
    };
    // Each row fills one of the two names, and the loop picks the loader by the one that is not
    // empty.
    const Case kCases[] = {
        {"bad\\toc\\index_cut.kix", ""},
        {"bad\\toc\\index_class.kix", ""},
        {"bad\\toc\\index_huge.kix", ""},
        {"", "bad\\toc\\indexq_cut.kix"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.index) + c.pathIndex);
        ResetDamageReports();
        const std::string dir = Folder(c.index, c.pathIndex);
        // The answer is queued before the load, since the message box comes up inside that call.
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        if (*c.index)
            EXPECT_EQ(0, toc.LoadIndex(dir.c_str()));
        else
            EXPECT_EQ(0, toc.LoadPathIndex(dir.c_str()));
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(qxtest::ResourceText(128).GetString(), prompts.Seen()[0].text);
        int index = -1, disc = -1;
        EXPECT_EQ(1, toc.FindPath("My Folders\\docs\\hello.txt", index, disc));
        // Any disc count other than 1 yields -1 and fails the check, so a damaged disc added to
        // the table is noticed and no missing element is read.
        EXPECT_EQ(10, toc.m_Discs.GetSize() == 1 ? static_cast<int>(
                          static_cast<CCDTOCItem*>(toc.m_Discs[0])->m_Objects.GetSize()) : -1);
    }
    // A missing file returns the same 0 as a damaged one; only the message box tells the two
    // apart.
    EXPECT_EQ(0, toc.LoadPathIndex(qxtest::TestFolder().c_str())) << "missing: silent";
}
