/*
 * Checks the stored item records of a backup and the file facts they are made from. Hand-written
 * byte strings are compared with what the archive code stores, then loaded back, damaged or cut
 * short. Further tests cover the names a record gets in the archive, the sharing of names between
 * records of one source file, and the sizes, times and attributes read from or put on real files.
 * The naming tests depend on the global backup manager, both its job settings and its map of
 * source paths, so the fixture resets these around each test.
 */
#include "CBackupManager.h"
#include "CBackupTreeItem.h"
#include "CFileInfo.h"
#include "CObjectInfo.h"
#include "CObjectInfoArray.h"

#include <gtest/gtest.h>

#include <string>

#include "ArchiveTestSupport.h"
#include "TestSupport.h"

using archtest::Str;
using archtest::U16;
using archtest::U32;

namespace {

// In an MFC archive this tag announces a class seen for the first time; its schema number and name
// follow.
const unsigned kNewClassTag = 0xFFFF;

// Records enter themselves in the global manager's source-path map, and naming reads the global
// job settings. Both are reset before and after each test, so neither an earlier test nor a later
// one sees leftovers.
class ObjectInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theBackupManager.EmptySourcePaths();
        SetJobStorage(0, 1);
    }
    void TearDown() override
    {
        theBackupManager.EmptySourcePaths();
        SetJobStorage(0, 1);
    }
    // Sets the two job values that the naming rules depend on. In the cases below media 0 is
    // local, 2 is FTP and 3 is disc; compression 0 stands for plain copies and 1 for a zip.
    static void SetJobStorage(int media, int compression)
    {
        theBackupManager.m_ProjectDataManager.m_nMediaType = media;
        theBackupManager.m_ProjectDataManager.m_nCompressionType = compression;
    }
};

// Fills the members directly instead of calling SetSourcePath and SetArchivePath. The naming rules
// and the source-path map therefore stay out of it, and a test can state any pair of archive name
// and given name. The record is allocated with new and passes to the list it is added to.
CObjectInfo* MakeRecord(const char* source, const char* archive, const char* tree, DWORD dir, ULONGLONG size,
                        const char* given, const char* extra)
{
    CObjectInfo* p = new CObjectInfo;
    p->m_strSourcePath = source;
    p->m_strArchivePath = archive;
    p->m_strTreePath = tree;
    p->m_bDirectory = dir;
    p->m_nItemType = 42;
    // A 64-bit size goes in as the first argument and ends up in two words: 0x112345678 gives low
    // 0x12345678 and high 1.
    p->SetFileSize(size, 0, 0);
    p->m_tLastWrite = 0x5F5E1000;
    p->m_dwAttributes = dir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    p->m_strGivenName = given;
    p->m_strExtra = extra;
    return p;
}

// The three records of the golden list below.
void FillThreeRecords(CObjectInfoArray& list)
{
    // The size lies above 4 GB so that the high word is not zero; the third record has a given
    // name, and the second is a folder.
    list.Add(MakeRecord("C:\\Docs\\a.txt", "MyDocs\\a.txt", "My Documents|a.txt", 0, 0x112345678ULL, "", "x"));
    list.Add(MakeRecord("C:\\Docs", "MyDocs", "My Documents", 1, 0, "", ""));
    list.Add(MakeRecord("C:\\Docs\\b.txt", "KRename\\0123", "My Documents|b.txt", 0, 5, "MyDocs\\b.txt", ""));
}

// The expected file, spelled out by hand. The class takes index 1 and the records 2, 3 and 4, so
// the second and third record need only the tag 0x8001 in place of the class name. The list's
// count is a u16, and nothing follows the last record.
std::string GoldenThreeRecords()
{
    return U16(3)                                              // element count
           + U16(kNewClassTag) + U16(0) + U16(11) + "CObjectInfo"  // new class, schema 0, name
           // record 1 (object index 2)
           + U32(0)                                            // reserved word
           + Str("C:\\Docs\\a.txt")                            // source path
           + Str("MyDocs\\a.txt")                              // archive path
           + U32(0)                                            // directory flag
           + Str("My Documents|a.txt")                         // tree path
           + U32(42)                                           // item type
           + U32(0x12345678)                                   // size low
           + U32(1)                                            // size high
           + U32(0x5F5E1000)                                   // last-write time
           + U32(0)                                            // reserved word
           + Str("")                                           // reserved text
           + Str("")                                           // given name
           + U32(FILE_ATTRIBUTE_ARCHIVE)                       // attributes
           + Str("x")                                          // extra text
           // record 2: a folder, sizes 0
           + U16(0x8001)                                       // object of class 1
           + U32(0) + Str("C:\\Docs") + Str("MyDocs") + U32(1) + Str("My Documents") + U32(42)
           + U32(0) + U32(0)                                   // size low, size high
           + U32(0x5F5E1000) + U32(0) + Str("") + Str("") + U32(FILE_ATTRIBUTE_DIRECTORY) + Str("")
           // record 3: a substitute name with its given name
           + U16(0x8001)
           + U32(0) + Str("C:\\Docs\\b.txt") + Str("KRename\\0123") + U32(0) + Str("My Documents|b.txt")
           + U32(42) + U32(5) + U32(0) + U32(0x5F5E1000) + U32(0) + Str("")
           + Str("MyDocs\\b.txt")                              // given name
           + U32(FILE_ATTRIBUTE_ARCHIVE) + Str("");
}

TEST_F(ObjectInfoTest, ItemListBytes)
{
    std::string path = qxtest::TestFolder() + "\\docs.kdat";
    CObjectInfoArray list;
    FillThreeRecords(list);
    // Stored and compared with the golden bytes before loading, so that a matching mistake in
    // writing and reading cannot pass as a good round trip.
    archtest::StoreToFile(path, list);
    EXPECT_EQ(GoldenThreeRecords(), qxtest::ReadFileBytes(path));

    CObjectInfoArray back;
    // LoadFromFile gives -1 when no archive exception came up, otherwise the exception's cause, as
    // the damaged-list test uses it.
    ASSERT_EQ(-1, archtest::LoadFromFile(path, back));
    ASSERT_EQ(3, back.GetSize());
    EXPECT_STREQ("C:\\Docs\\a.txt", back[0]->m_strSourcePath);
    EXPECT_STREQ("My Documents|a.txt", back[0]->m_strTreePath);
    EXPECT_EQ(0x112345678ULL, back[0]->GetFileSize());
    EXPECT_EQ(0u, back[1]->GetFileSize());
    EXPECT_EQ(1u, back[1]->m_bDirectory);
    // With a given name present, GetArchivePath returns that name, while m_strArchivePath keeps
    // the substitute used inside the archive.
    EXPECT_STREQ("MyDocs\\b.txt", back[2]->GetArchivePath());
    EXPECT_STREQ("KRename\\0123", back[2]->m_strArchivePath);
}

TEST_F(ObjectInfoTest, EveryStoredFieldIsReadAndWrittenInItsPlace)
{
    // A different value in every field, the two reserved words too.
    const std::string golden = U16(1) + U16(kNewClassTag) + U16(0) + U16(11) + "CObjectInfo"
                               + U32(0x0E000001)    //  1 reserved word
                               + Str("source")      //  2 source path
                               + Str("archive")     //  3 archive path
                               + U32(0x0E000004)    //  4 directory flag
                               + Str("tree")        //  5 tree path
                               + U32(0x0E000006)    //  6 item type
                               + U32(0x0E000007)    //  7 size low
                               + U32(0x0E000008)    //  8 size high
                               + U32(0x0E000009)    //  9 last-write time
                               + U32(0x0E00000A)    // 10 reserved word
                               + Str("reserved")    // 11 reserved text
                               + Str("given")       // 12 given name
                               + U32(0x0E00000D)    // 13 attributes
                               + Str("extra");      // 14 extra text
    std::string path = qxtest::TestFolder() + "\\distinct.kdat";
    // The test starts from bytes, not from a record. Reading them and checking each member catches
    // a swap that writing and reading would otherwise cancel out between them.
    qxtest::WriteFileBytes(path, golden);
    CObjectInfoArray back;
    ASSERT_EQ(-1, archtest::LoadFromFile(path, back));
    ASSERT_EQ(1, back.GetSize());
    const CObjectInfo& r = *back[0];
    EXPECT_EQ(0x0E000001u, r.m_dwStatus);
    EXPECT_STREQ("source", r.m_strSourcePath);
    EXPECT_STREQ("archive", r.m_strArchivePath);
    EXPECT_EQ(0x0E000004u, r.m_bDirectory);
    EXPECT_STREQ("tree", r.m_strTreePath);
    EXPECT_EQ(0x0E000006u, r.m_nItemType);
    EXPECT_EQ(0x0E000007u, r.m_dwSizeLow);
    EXPECT_EQ(0x0E000008u, r.m_dwSizeHigh);
    // The two words join as high times 2^32 plus low: 0x0E000008 and 0x0E000007 give
    // 0x0E0000080E000007.
    EXPECT_EQ(0x0E0000080E000007ULL, back[0]->GetFileSize());
    EXPECT_EQ(0x0E000009u, r.m_tLastWrite);
    EXPECT_EQ(0x0E00000Au, r.m_bHasStreams);
    EXPECT_STREQ("reserved", r.m_strStreamFile);
    EXPECT_STREQ("given", r.m_strGivenName);
    EXPECT_EQ(0x0E00000Du, r.m_dwAttributes);
    EXPECT_STREQ("extra", r.m_strExtra);

    // Written back from the loaded record, so the words named reserved must also survive
    // unchanged.
    archtest::StoreToFile(path, back);
    EXPECT_EQ(golden, qxtest::ReadFileBytes(path));
}

TEST_F(ObjectInfoTest, DamagedItemListsThrowAndKeepNothing)
{
    std::string folder = qxtest::TestFolder();
    std::string golden = GoldenThreeRecords();
    // The third element refers back to the first record: two owners of one
    // object.
    std::string twoOwners = golden.substr(0, golden.find(U16(0x8001))) + U16(0x8002);
    // A complete and well-formed tree item with its four fields, so the load fails on the class of
    // the element and not on damaged data.
    std::string otherClass = U16(1) + U16(kNewClassTag) + U16(0) + U16(15) + "CBackupTreeItem" + U32(0) + Str("a") +
                             Str("b") + U32(3);
    // A good record, then a null element in place of the second.
    std::string nullElement = U16(2) + golden.substr(2, golden.find(U16(0x8001)) - 2) + U16(0);

    struct Case
    {
        const char* name;
        std::string bytes;
        // The cause LoadFromFile has to return, which tells a rejected element from a file that
        // merely ends too early.
        int cause;
    };
    const Case kCases[] = {
        {"back-reference to a record already owned", twoOwners, CArchiveException::badIndex},
        {"element of another class", otherClass, CArchiveException::badClass},
        {"null element", nullElement, CArchiveException::genericException},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "\\bad.kdat";
        qxtest::WriteFileBytes(path, c.bytes);
        CObjectInfoArray list;
        EXPECT_EQ(c.cause, archtest::LoadFromFile(path, list));
        // The null-element file holds a good first record, yet the list must end up empty: a
        // failed load leaves no part of the file behind.
        EXPECT_EQ(0, list.GetSize());
    }

    // Tries each shorter length, from the empty file to one byte less than the whole. The full
    // length is left out because it loads. Where the cut falls decides which read fails, so the
    // test asks only for some exception, not for a certain cause.
    for (size_t cut = 0; cut < golden.size(); cut++) {
        SCOPED_TRACE(cut);
        std::string path = folder + "\\cut.kdat";
        qxtest::WriteFileBytes(path, golden.substr(0, cut));
        CObjectInfoArray list;
        EXPECT_NE(-1, archtest::LoadFromFile(path, list));
        EXPECT_EQ(0, list.GetSize());
    }
}

TEST_F(ObjectInfoTest, TreeItemListBytes)
{
    std::string path = qxtest::TestFolder() + "\\treeobj.kdat";
    CObArray list;
    // An object on the stack is fine here: CObArray keeps plain pointers and does not delete its
    // elements.
    CBackupTreeItem item("myapp.kdat", "", 69);
    item.m_hTreeItem = 7;
    list.Add(&item);
    archtest::StoreToFile(path, list);
    // Storing has a side effect on the item itself: the handle set to 7 above is 0 afterwards, and
    // the leading word in the file is 0 as well.
    EXPECT_EQ(0u, item.m_hTreeItem);
    EXPECT_EQ(U16(1)                                                      // element count
                  + U16(kNewClassTag) + U16(0) + U16(15) + "CBackupTreeItem"  // new class, schema 0, name
                  + U32(0)                                                // leading word
                  + Str("myapp.kdat")                                     // .kdat member name
                  + Str("")                                               // display name
                  + U32(69),                                              // category code
              qxtest::ReadFileBytes(path));

    CObArray back;
    ASSERT_EQ(-1, archtest::LoadFromFile(path, back));
    ASSERT_EQ(1, back.GetSize());
    CBackupTreeItem* p = static_cast<CBackupTreeItem*>(back[0]);
    EXPECT_STREQ("myapp.kdat", p->m_strDataFileName);
    EXPECT_EQ(69u, p->m_nType);
    EXPECT_EQ(0u, p->m_hTreeItem);
    // The archive allocated this object while loading and the CObArray does not free it, so the
    // test has to.
    delete p;
}

// Accepts exactly 32 hexadecimal digits, with no braces or dashes.
bool IsBareGuid(const CString& text)
{
    if (text.GetLength() != 32)
        return false;
    for (int i = 0; i < 32; i++)
        if (!isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// "{GUID}" in want stands for 32 hexadecimal digits.
void ExpectName(const char* want, const CString& got)
{
    std::string w(want);
    size_t at = w.find("{GUID}");
    if (at == std::string::npos) {
        EXPECT_STREQ(want, got);
        return;
    }
    // The placeholder has 6 characters and stands for 32: "KRename\{GUID}" has 14, so 14 - 6 + 32
    // = 40 are expected. The length is asserted first so that Left and Mid below stay inside the
    // text.
    ASSERT_EQ(w.size() - 6 + 32, static_cast<size_t>(got.GetLength())) << got.GetString();
    EXPECT_EQ(w.substr(0, at), std::string(got.Left(static_cast<int>(at))));
    EXPECT_TRUE(IsBareGuid(got.Mid(static_cast<int>(at), 32))) << got.GetString();
}

TEST_F(ObjectInfoTest, NamingRules)
{
    // The 60 counts the file name only, not the folder: 56 letters and 4 for ".txt". The next name
    // has one letter more, and the third reaches 61 with a character outside the OEM code page.
    const std::string k60 = "Docs\\" + std::string(56, 'a') + ".txt";
    const std::string k61 = "Docs\\" + std::string(57, 'a') + ".txt";
    const std::string k61NonOem = "Docs\\" + std::string(56, 'a') + "\xE9.txt";
    struct Case
    {
        const char* name;
        int media;
        int compression;
        DWORD dir;
        std::string input;
        std::string archive;
        std::string given;
    };
    // A name the OEM code page cannot hold is replaced under KRename whatever the storage, and
    // this wins over the length rule. Copies to disc replace file names above 60 characters but
    // keep the folder. Copies to FTP turn spaces in folder names into underscores, leave the file
    // name alone and record no given name; folder records and zip archives are not changed.
    const Case kCases[] = {
        {"plain name kept", 0, 1, 0, "My Docs\\My File.txt", "My Docs\\My File.txt", ""},
        {"outside the OEM code page", 0, 1, 0, "Docs\\caf\xE9.txt", "KRename\\{GUID}", "Docs\\caf\xE9.txt"},
        {"FTP copies: folder spaces", 2, 0, 0, "My Docs\\Sub Dir\\my file.txt", "My_Docs\\Sub_Dir\\my file.txt", ""},
        {"FTP copies: file at the top", 2, 0, 0, "my file.txt", "my file.txt", ""},
        {"FTP copies: a folder record", 2, 0, 1, "My Docs\\Sub Dir", "My Docs\\Sub Dir", ""},
        {"FTP zip", 2, 1, 0, "My Docs\\my file.txt", "My Docs\\my file.txt", ""},
        {"FTP copies outside the OEM code page", 2, 0, 0, "My Docs\\caf\xE9.txt", "KRename\\{GUID}",
         "My Docs\\caf\xE9.txt"},
        {"disc copies: 60 characters", 3, 0, 0, k60, k60, ""},
        {"disc copies: 61 characters", 3, 0, 0, k61, "Docs\\{GUID}", k61},
        {"disc copies: 61 characters at the top", 3, 0, 0, k61.substr(5) + "x", "{GUID}", k61.substr(5) + "x"},
        {"disc zip: 61 characters", 3, 1, 0, k61, k61, ""},
        {"local copies: 61 characters", 0, 0, 0, k61, k61, ""},
        {"disc copies: long and outside the OEM code page", 3, 0, 0, k61NonOem, "KRename\\{GUID}", k61NonOem},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Has to come before SetArchivePath, which picks the name from the current job settings.
        SetJobStorage(c.media, c.compression);
        CObjectInfo record;
        record.m_bDirectory = c.dir;
        record.SetArchivePath(c.input.c_str());
        ExpectName(c.archive.c_str(), record.m_strArchivePath);
        EXPECT_STREQ(c.given.c_str(), record.m_strGivenName);
        // The restore side sees the name it was given, unless only the folder
        // spaces changed.
        if (c.given.empty())
            EXPECT_STREQ(record.m_strArchivePath, record.GetArchivePath());
        else
            EXPECT_STREQ(c.input.c_str(), record.GetArchivePath());
    }

    CObjectInfo record;
    record.m_strArchivePath = "kept";
    // An empty path is ignored: the name already in the record stays.
    record.SetArchivePath("");
    EXPECT_STREQ("kept", record.m_strArchivePath);
}

TEST_F(ObjectInfoTest, SubstituteNamesAreNewEachTime)
{
    // Neither record has a source path, so they do not count as duplicates and each makes its own
    // substitute.
    CObjectInfo a, b;
    a.SetArchivePath("caf\xE9.txt");
    b.SetArchivePath("caf\xE9.txt");
    EXPECT_STRNE(a.m_strArchivePath, b.m_strArchivePath);
}

TEST_F(ObjectInfoTest, DuplicateSourcesShareTheFirstName)
{
    CObjectInfo first, second, otherCase;
    // The source path is set before the archive path in each record, because the duplicate mark it
    // yields decides the name. The second record asks for a name under Desktop but gets the
    // substitute made for the first. The comparison of source paths is case-sensitive, so the
    // lower-case path counts as a new source.
    first.SetSourcePath("C:\\Docs\\caf\xE9.txt");
    first.SetArchivePath("MyDocs\\caf\xE9.txt");
    second.SetSourcePath("C:\\Docs\\caf\xE9.txt");
    second.SetArchivePath("Desktop\\caf\xE9.txt");
    otherCase.SetSourcePath("c:\\docs\\caf\xE9.txt");

    EXPECT_EQ(0u, first.m_bDuplicate);
    EXPECT_EQ(1u, second.m_bDuplicate);
    EXPECT_EQ(0u, otherCase.m_bDuplicate);
    EXPECT_STREQ(first.m_strArchivePath, second.m_strArchivePath);
    ExpectName("KRename\\{GUID}", second.m_strArchivePath);
}

TEST_F(ObjectInfoTest, DeletedFirstRecordLeavesTheMap)
{
    // Allocated with new so that its destructor runs in the middle of the test, before the next
    // record uses the same path.
    CObjectInfo* pFirst = new CObjectInfo;
    pFirst->SetSourcePath("C:\\a.txt");
    pFirst->SetArchivePath("first\\a.txt");
    delete pFirst;

    CObjectInfo later;
    later.SetSourcePath("C:\\a.txt");
    later.SetArchivePath("later\\a.txt");
    EXPECT_EQ(0u, later.m_bDuplicate);
    EXPECT_STREQ("later\\a.txt", later.m_strArchivePath);
    // The map points at the record itself, so the path now leads to the later one; an entry left
    // from the deleted record would be a dangling pointer.
    EXPECT_EQ(&later, theBackupManager.FindSourcePath("C:\\a.txt"));

    // A record given another source path no longer answers for the first.
    CObjectInfo* pMoved = new CObjectInfo;
    pMoved->SetSourcePath("C:\\b.txt");
    // The second call moves the record from b.txt to c.txt. After the delete neither path may
    // still find it.
    pMoved->SetSourcePath("C:\\c.txt");
    delete pMoved;
    EXPECT_EQ(nullptr, theBackupManager.FindSourcePath("C:\\b.txt"));
    EXPECT_EQ(nullptr, theBackupManager.FindSourcePath("C:\\c.txt"));
}

TEST_F(ObjectInfoTest, RestoreNameAndCopy)
{
    CObjectInfo record;
    record.SetArchivePath("caf\xE9.txt");
    // Null until a restore path is set; after that the record returns its given name, not the
    // substitute.
    EXPECT_EQ(nullptr, record.GetRestoreName());
    record.SetRestorePath("D:\\Restore\\x");
    EXPECT_STREQ("caf\xE9.txt", record.GetRestoreName());

    CObjectInfo plain;
    plain.SetArchivePath("a.txt");
    plain.SetRestorePath("D:\\Restore\\a.txt");
    // A restore path alone is not enough: this record was never renamed, so there is no other name
    // to report.
    EXPECT_EQ(nullptr, plain.GetRestoreName());

    record.m_dwStatus = 5;
    record.m_dwAttributes = 7;
    // With a size of 0 as first argument the other two are taken as low and high word: 1 and 2
    // give 0x200000001.
    record.SetFileSize(0, 1, 2);
    CObjectInfo copy;
    copy.CopyFrom(record);
    // The status word is not copied: 5 in the source, 0 in the copy, while names, attributes and
    // size do go over.
    EXPECT_EQ(0u, copy.m_dwStatus);
    EXPECT_STREQ(record.m_strArchivePath, copy.m_strArchivePath);
    EXPECT_STREQ(record.m_strGivenName, copy.m_strGivenName);
    EXPECT_EQ(7u, copy.m_dwAttributes);
    EXPECT_EQ(0x200000001ULL, copy.GetFileSize());
}

const DWORD kSampleTime = 1577934245;  // 2020-01-02 03:04:05 UTC

// A FILETIME counts steps of 100 ns from 1601. Adding the 11644473600 seconds between 1601 and
// 1970 and multiplying by 10000000 converts the sample; the 64-bit result is then split into its
// low and high half.
FILETIME SampleFileTime()
{
    ULONGLONG t = (static_cast<ULONGLONG>(kSampleTime) + 11644473600ULL) * 10000000ULL;
    FILETIME ft = {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    return ft;
}

TEST_F(ObjectInfoTest, AttributesAndTimeGoOnTheRestoredFile)
{
    std::string path = qxtest::TestFolder() + "\\restored.txt";
    qxtest::WriteFileBytes(path, "data");
    CObjectInfo record;
    record.m_tLastWrite = kSampleTime;
    record.m_dwAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    record.ApplyFileAttributes(path.c_str());

    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    // Only the two requested bits are compared, since the system may report others along with
    // them.
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
              data.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    FILETIME want = SampleFileTime();
    EXPECT_EQ(0, CompareFileTime(&want, &data.ftLastWriteTime));
    // Takes the read-only bit off again so that the file can be overwritten or deleted later.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ObjectInfoTest, FileStatMatchesTheSystem)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\stat.bin";
    qxtest::WriteFileBytes(path, std::string(1234, 'z'));
    {
        // Opened with share mode 0, so the handle must be closed before the file is examined
        // below. The two NULL times in SetFileTime leave creation and last access as they are.
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        FILETIME ft = SampleFileTime();
        SetFileTime(h, NULL, NULL, &ft);
        CloseHandle(h);
    }
    CFileInfo info(path.c_str());
    EXPECT_EQ(1u, info.m_bFound);
    EXPECT_EQ(1234u, info.m_nSize);
    EXPECT_EQ(kSampleTime, info.m_tLastWrite);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), info.m_dwAttributes);
    EXPECT_FALSE(info.IsDirectory());

    CFileInfo dir(folder.c_str());
    EXPECT_TRUE(dir.IsDirectory());
    EXPECT_EQ(0u, dir.m_nSize);

    CFileInfo missing((folder + "\\none.txt").c_str());
    // A missing file is an ordinary result: GetInfo returns false and m_bFound stays 0.
    EXPECT_FALSE(missing.GetInfo());
    EXPECT_EQ(0u, missing.m_bFound);

    // Never stored.
    std::string stored = folder + "\\fileinfo.bin";
    // Storing a CFileInfo succeeds but adds no bytes, so the file is empty.
    archtest::StoreToFile(stored, info);
    EXPECT_EQ("", qxtest::ReadFileBytes(stored));
}

TEST_F(ObjectInfoTest, EstimatedCompressedSize)
{
    std::string folder = qxtest::TestFolder();
    struct Case
    {
        const char* name;
        size_t size;
        ULONGLONG estimate;
    };
    // The estimate depends on the extension, ignoring case, and for some types on the size. A text
    // of 1000 bytes gives 750, but 1001 bytes give 400, which is 40 percent with the fraction
    // dropped. A .doc of 100 bytes gives 0 and one of 101 gives 60; an .avi is halved up to 100000
    // bytes and counted in full above. Only the last extension counts, so "r.txt.bak" gets the
    // same 60 percent as a name without one.
    const Case kCases[] = {
        {"a.txt", 1000, 750},     {"b.txt", 1001, 400},   {"c.doc", 100, 0},      {"d.doc", 101, 60},
        {"e.AVI", 100000, 50000}, {"f.avi", 100001, 100001}, {"g.mp3", 5000, 5000}, {"h.exe", 1000, 400},
        {"i.jpg", 1000, 900},     {"j.dat", 1000, 400},   {"k.Gif", 1000, 800},   {"l.dll", 1000, 400},
        {"m.zip", 1000, 1000},    {"n.qxr", 1000, 1000},  {"o.kbp", 1000, 1000},  {"p.mpg", 1000, 1000},
        {"q.bin", 1000, 600},     {"noext", 1000, 600},   {"r.txt.bak", 1000, 600},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "\\" + c.name;
        qxtest::WriteFileBytes(path, std::string(c.size, 'q'));
        // The constructor reads the size from the disk, so the file has to be written first.
        EXPECT_EQ(c.estimate, CFileInfo(path.c_str()).GetEstimatedCompressedSize());
    }
    // A folder and a missing file both give 0.
    EXPECT_EQ(0u, CFileInfo(folder.c_str()).GetEstimatedCompressedSize());
    EXPECT_EQ(0u, CFileInfo((folder + "\\missing.doc").c_str()).GetEstimatedCompressedSize());
}

}  // namespace
