/*
 * Exercises copy mode, in which each entry is a file of its own below a copy folder and not part
 * of one archive. The tests write a source file, add it, look at the stored file on disc and then
 * restore or test it through its stored path or a header. Enciphered copies have a 64-byte header,
 * data padded to whole blocks and the suffix .kenc. Two callbacks record what they are asked and
 * can refuse, and CauseOf turns the exception that follows into a number. The last tests take
 * their names and sizes from a catalogue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDBManager.h"
#include "CZipArchiveEx.h"
#include "TestSupport.h"

namespace {

// Counts the progress steps and refuses the n-th one (0: never).
class StopAtStep : public CZipActionCallback
{
public:
    explicit StopAtStep(int refuseAt = 0) : m_refuseAt(refuseAt) {}
    bool OnProgress(ULONGLONG nBytes) override
    {
        steps.push_back(nBytes);
        // The step is recorded first, so the size of the list is this step's number counted from
        // 1, and a refuseAt of 0 never matches.
        return static_cast<int>(steps.size()) != m_refuseAt;
    }
    std::vector<ULONGLONG> steps;

private:
    int m_refuseAt;
};

// Gives the same answer to each request for a disk and keeps the code and the disk number, so a
// test can see what was asked for and how often.
class AnswerSpan : public CZipSpanCallback
{
public:
    explicit AnswerSpan(bool answer) : m_answer(answer) {}
    bool Callback(int iCode) override
    {
        codes.push_back(iCode);
        // The number sits in a field of the base class and not in the argument, so it is copied
        // while this request is current.
        disks.push_back(m_uDiskNeeded);
        return m_answer;
    }
    std::vector<int> codes;
    std::vector<DWORD> disks;

private:
    bool m_answer;
};

// Runs the action and returns the cause of the CZipException it throws, or 0. The action's own
// result is dropped, so 0 says only that nothing was thrown and not that the action succeeded.
// Other exceptions pass through.
int CauseOf(const std::function<bool()>& action)
{
    try {
        action();
    } catch (CZipException* e) {
        // Read before Delete, which frees the exception object.
        int cause = e->m_iCause;
        e->Delete();
        return cause;
    }
    return 0;
}

// Makes n bytes that run a, h, o, v, c and so on. The pattern repeats only after 26 bytes, as 7
// and 26 share no factor, so a chunk of 40 or 65536 bytes lost, doubled or moved changes the
// content.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
}

DWORD Attributes(const std::string& path)
{
    return GetFileAttributesA(path.c_str());
}

ULONGLONG WriteTime(const std::string& path)
{
    // Set to zero, so a file that is missing gives a time of 0 and not a random one.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

class CopyModeTest : public ::testing::Test
{
protected:
    // Makes the source and output folders but not the copy folder, so the tests show whether copy
    // mode creates the folders it needs.
    void SetUp() override
    {
        m_dir = qxtest::TestFolder();
        m_copy = m_dir + "\\copy";
        m_out = m_dir + "\\out";
        CreateDirectoryA((m_dir + "\\src").c_str(), NULL);
        CreateDirectoryA(m_out.c_str(), NULL);
    }

    // A second call with the same name replaces the file, which the tests that loop over cases
    // rely on.
    std::string Source(const std::string& name, const std::string& bytes)
    {
        std::string path = m_dir + "\\src\\" + name;
        qxtest::WriteFileBytes(path, bytes);
        return path;
    }

    std::string m_dir;
    std::string m_copy;
    std::string m_out;
};

TEST_F(CopyModeTest, PlainCopyRoundTrip)
{
    // More than the buffer of 65536 bytes passed to the restore, so the data takes at least two
    // reads, for instance 65536 and 4464 bytes.
    std::string src = Source("a.txt", Pattern(70000));
    SetFileAttributesA(src.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    CZipArchive zip;
    zip.Open_NoComp(m_copy.c_str(), CZipArchive::zipCreate, 0);
    CZipAddNewFileInfo info(src.c_str(), "sub\\a.txt");
    ASSERT_TRUE(zip.AddNewFile_NoComp(info));
    zip.Close_NoComp();

    std::string copy = m_copy + "\\sub\\a.txt";
    // An empty stored path means that the file lies under the name it was given.
    EXPECT_EQ("", std::string(info.m_szStoredPath));
    EXPECT_EQ(Pattern(70000), qxtest::ReadFileBytes(copy));
    EXPECT_EQ(WriteTime(src), WriteTime(copy));
    // Wine reports the archive bit on every file, so only the others are compared.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN), Attributes(copy) & ~FILE_ATTRIBUTE_ARCHIVE);

    // Without a name the restored file takes the last part of the stored path; the next call names
    // it b.txt instead. The folder sub is not repeated below the output folder.
    ASSERT_TRUE(zip.ExtractFile_NoComp(m_out.c_str(), true, NULL, 65536, copy.c_str(), 0));
    EXPECT_EQ(Pattern(70000), qxtest::ReadFileBytes(m_out + "\\a.txt"));
    ASSERT_TRUE(zip.ExtractFile_NoComp(m_out.c_str(), true, "b.txt", 65536, copy.c_str(), 0));
    EXPECT_EQ(Pattern(70000), qxtest::ReadFileBytes(m_out + "\\b.txt"));

    CZipFileHeader header;
    header.SetFileName("sub\\a.txt");
    header.m_uUncomprSize = 70000;
    EXPECT_TRUE(zip.TestFile_NoComp(0, header, m_copy.c_str(), 65536));
}

TEST_F(CopyModeTest, EncryptedCopyRoundTrip)
{
    // The stored file is the 64-byte header and the data padded to whole
    // cipher blocks; the restored file has the plain length again.
    struct Case { size_t size; int keySize; size_t block; };
    // The sizes cover an empty file, a single byte, whole blocks exactly (57600 is 3600 times 16)
    // and a remainder. The block is as long as the key in each case.
    const Case kCases[] = {{0, 16, 16}, {1, 16, 16}, {57600, 16, 16}, {57601, 32, 32}, {130000, 24, 24}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, key " << c.keySize);
        std::string plain = Pattern(c.size);
        std::string src = Source("a.txt", plain);
        CZipArchive zip;
        zip.Open_NoComp(m_copy.c_str(), CZipArchive::zipCreate, 0);
        zip.SetEncryption(true, "secret", "", c.keySize);
        CZipAddNewFileInfo info(src.c_str(), "sub\\a.txt");
        ASSERT_TRUE(zip.AddNewFile_NoComp(info));
        std::string stored = m_copy + "\\sub\\a.txt.kenc";
        EXPECT_EQ(stored, std::string(info.m_szStoredPath));
        std::string cipher = qxtest::ReadFileBytes(stored);
        // Rounds up to whole blocks: 1 byte gives 64 + 16, 57601 bytes in blocks of 32 give 64 +
        // 57632, and an empty file is the header alone.
        EXPECT_EQ(64 + (c.size + c.block - 1) / c.block * c.block, cipher.size());
        EXPECT_EQ("KENC", cipher.substr(0, 4));

        // The plain length comes from the header; a name that already has
        // the suffix, in any case, does not get it twice.
        const std::string storedNames[] = {m_copy + "\\sub\\a.txt", m_copy + "\\sub\\a.txt.KENC"};
        for (const std::string& name : storedNames) {
            // Removes the previous result, so a restore that wrote nothing could not pass on an
            // old file.
            DeleteFileA((m_out + "\\a.txt").c_str());
            ASSERT_TRUE(zip.ExtractFile_NoComp(m_out.c_str(), true, NULL, 65536, name.c_str(), 0));
            EXPECT_EQ(plain, qxtest::ReadFileBytes(m_out + "\\a.txt"));
        }

        CZipFileHeader header;
        // The header has the name without the suffix and no size, so the test has to find the
        // .kenc file and its plain length by itself.
        header.SetFileName("sub\\a.txt");
        EXPECT_TRUE(zip.TestFile_NoComp(0, header, m_copy.c_str(), 65536));
    }
}

// Restores over an existing file with good and bad stored copies, passwords, key sizes and
// recorded lengths. A refusal must leave that file as it was, so the checks have to come before it
// is opened for writing.
TEST_F(CopyModeTest, StoredCopiesAreCheckedBeforeTheOutputIsTouched)
{
    const std::string plain = Pattern(100);
    std::string src = Source("a.txt", plain);
    CZipArchive zip;
    zip.Open_NoComp(m_copy.c_str(), CZipArchive::zipCreate, 0);
    CZipAddNewFileInfo copied(src.c_str(), "p.txt");
    ASSERT_TRUE(zip.AddNewFile_NoComp(copied));
    zip.SetEncryption(true, "secret", "", 16);
    CZipAddNewFileInfo enciphered(src.c_str(), "a.txt");
    ASSERT_TRUE(zip.AddNewFile_NoComp(enciphered));
    const std::string cipher = qxtest::ReadFileBytes(m_copy + "\\a.txt.kenc");
    // 100 bytes are padded to seven blocks of 16, which is 112.
    ASSERT_EQ(64u + 112u, cipher.size());
    // Drops the last block but keeps the header, so the file is still whole blocks and only too
    // short for the length it records.
    qxtest::WriteFileBytes(m_copy + "\\cut.txt.kenc", cipher.substr(0, 64 + 96));
    qxtest::WriteFileBytes(m_copy + "\\cut.txt", plain.substr(0, 60));

    // The length is the plain size on record, with 0 for not known. 101 would still fit into the
    // 112 padded bytes, so counting blocks is not enough to refuse it.
    struct Case { const char* name; const char* password; int keySize; const char* stored; DWORD length; bool want; };
    const Case kCases[] = {
        {"enciphered, as recorded", "secret", 16, "a.txt", 100, true},
        {"enciphered, length from the header", "secret", 16, "a.txt", 0, true},
        {"enciphered, another password", "other", 16, "a.txt", 0, false},
        {"enciphered, another key size", "secret", 32, "a.txt", 0, false},
        {"enciphered, recorded shorter", "secret", 16, "a.txt", 30, false},
        {"enciphered, recorded longer", "secret", 16, "a.txt", 101, false},
        {"enciphered, cut by a block", "secret", 16, "cut.txt", 0, false},
        {"plain, as recorded", "", 16, "p.txt", 100, true},
        {"plain, length unknown", "", 16, "p.txt", 0, true},
        {"plain, cut", "", 16, "cut.txt", 100, false},
    };
    const std::string target = m_out + "\\target.txt";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so neither an earlier restore nor an earlier refusal can
        // decide the outcome.
        qxtest::WriteFileBytes(target, "the user's file");
        zip.SetEncryption(true, c.password, "", c.keySize);
        EXPECT_EQ(c.want, zip.ExtractFile_NoComp(m_out.c_str(), false, "target.txt", 65536,
                                                 (m_copy + "\\" + c.stored).c_str(), c.length));
        EXPECT_EQ(c.want ? plain : "the user's file", qxtest::ReadFileBytes(target));
    }
}

TEST_F(CopyModeTest, UserFileNamedLikeAnEncryptedCopy)
{
    CZipArchive zip;
    zip.Open_NoComp(m_copy.c_str(), CZipArchive::zipCreate, 0);
    zip.SetEncryption(true, "secret", "", 24);
    CZipAddNewFileInfo x(Source("x", "contents of x").c_str(), "x");
    CZipAddNewFileInfo kenc(Source("x.kenc", "contents of the user's x.kenc").c_str(), "x.kenc");
    ASSERT_TRUE(zip.AddNewFile_NoComp(x));
    ASSERT_TRUE(zip.AddNewFile_NoComp(kenc));
    // The suffix is added even to a name that already ends in it. Otherwise both files would be
    // stored as x.kenc and the second would overwrite the first.
    EXPECT_EQ(m_copy + "\\x.kenc", std::string(x.m_szStoredPath));
    EXPECT_EQ(m_copy + "\\x.kenc.kenc", std::string(kenc.m_szStoredPath));

    // The restore names the file; the stored name loses its suffix only
    // when no name is given.
    qxtest::WriteFileBytes(m_out + "\\x", "x stays");
    ASSERT_TRUE(zip.ExtractFile_NoComp(m_out.c_str(), false, "x.kenc", 65536, kenc.m_szStoredPath, 0));
    EXPECT_EQ("contents of the user's x.kenc", qxtest::ReadFileBytes(m_out + "\\x.kenc"));
    EXPECT_EQ("x stays", qxtest::ReadFileBytes(m_out + "\\x"));
    DeleteFileA((m_out + "\\x.kenc").c_str());
    // With no name given, one suffix comes off the stored x.kenc.kenc, which leaves the user's
    // x.kenc.
    ASSERT_TRUE(zip.ExtractFile_NoComp(m_out.c_str(), false, NULL, 65536, kenc.m_szStoredPath, 0));
    EXPECT_EQ("contents of the user's x.kenc", qxtest::ReadFileBytes(m_out + "\\x.kenc"));
    EXPECT_EQ("x stays", qxtest::ReadFileBytes(m_out + "\\x"));
}

TEST_F(CopyModeTest, EncryptedFileBeyondFourGiBIsRefused)
{
    // Sparse: the header records the plain size in 32 bits.
    std::string big = m_dir + "\\src\\big.bin";
    HANDLE h = CreateFileA(big.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    LARGE_INTEGER size;
    // The smallest size that 32 bits cannot hold; its low half is 0, so it would be recorded as an
    // empty file.
    size.QuadPart = 0x100000000LL;
    ASSERT_TRUE(SetFilePointerEx(h, size, NULL, FILE_BEGIN));
    // Sets the length without writing any data, which keeps the test quick.
    ASSERT_TRUE(SetEndOfFile(h));
    CloseHandle(h);

    CZipArchive zip;
    zip.Open_NoComp(m_copy.c_str(), CZipArchive::zipCreate, 0);
    zip.SetEncryption(true, "secret", "", 16);
    CZipAddNewFileInfo info(big.c_str(), "big.bin");
    EXPECT_FALSE(zip.AddNewFile_NoComp(info));
    // The refusal must not leave a started file behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, Attributes(m_copy + "\\big.bin.kenc"));
    // Deleted at once, since it may take up 4 GiB on the disc.
    DeleteFileA(big.c_str());
}

// With an empty folder the joined path would begin with a backslash and so mean the root of the
// current drive. The unusual file name makes a stray copy there easy to recognize.
TEST_F(CopyModeTest, EmptyCopyFolderIsRefused)
{
    std::string src = Source("a.txt", "data");
    CZipArchive zip;
    zip.Open_NoComp("", CZipArchive::zipCreate, 0);
    CZipAddNewFileInfo info(src.c_str(), "qx_copy_mode_probe.txt");
    EXPECT_FALSE(zip.AddNewFile_NoComp(info));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, Attributes("\\qx_copy_mode_probe.txt"));
}

// With the switch on, a restore adds to an existing file, which is how pieces can be joined again,
// and creates the file if there is none. With it off, the old content is replaced.
TEST_F(CopyModeTest, AppendOnExtract)
{
    std::string stored = Source("piece", "tail");
    qxtest::WriteFileBytes(m_out + "\\whole.bin", "head-");
    CZipArchive zip;
    zip.SetAppendOnExtract(TRUE);
    ASSERT_TRUE(zip.ExtractFile_NoComp(m_out.c_str(), false, "whole.bin", 65536, stored.c_str(), 0));
    EXPECT_EQ("head-tail", qxtest::ReadFileBytes(m_out + "\\whole.bin"));
    ASSERT_TRUE(zip.ExtractFile_NoComp(m_out.c_str(), false, "new.bin", 65536, stored.c_str(), 0));
    EXPECT_EQ("tail", qxtest::ReadFileBytes(m_out + "\\new.bin"));

    zip.SetAppendOnExtract(FALSE);
    ASSERT_TRUE(zip.ExtractFile_NoComp(m_out.c_str(), false, "whole.bin", 65536, stored.c_str(), 0));
    EXPECT_EQ("tail", qxtest::ReadFileBytes(m_out + "\\whole.bin"));

    // A stored file that is missing leaves an existing output alone.
    EXPECT_FALSE(zip.ExtractFile_NoComp(m_out.c_str(), false, "whole.bin", 65536, (m_dir + "\\none").c_str(), 0));
    EXPECT_EQ("tail", qxtest::ReadFileBytes(m_out + "\\whole.bin"));
}

// Walks one volume of 1000 bytes through the kinds of additions: a whole file that is only
// counted, pieces written to temporary files, a refused file and an enciphered one. The steps
// build on each other, since the free space carries over.
TEST_F(CopyModeTest, VolumeSpaceCheckAccountsOrMakesTemporaryFiles)
{
    std::string src = Source("big.dat", Pattern(300));
    std::string temp = m_dir + "\\temp";
    CZipArchiveEx zip;
    zip.SetMode(CZipArchiveEx::modeCopy);
    zip.SetTempPath(temp.c_str());
    zip.Open_NoComp(m_copy.c_str(), CZipArchive::zipCreateSpan, 1000);
    zip.SetVolumeSpaceCheck(1);

    // An ordinary file is only counted: the volume writer reads it in place.
    CZipAddNewFileInfo plain(src.c_str(), "data\\big.dat");
    ASSERT_TRUE(zip.AddNewFile(plain));
    EXPECT_EQ("", std::string(plain.m_szStoredPath));
    // 1000 less the 300 bytes of the file. Nothing has been written yet, so the copy folder does
    // not even exist.
    EXPECT_EQ(700u, zip.GetFreeInVolume());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, Attributes(m_copy));

    // A piece of a big file becomes a temporary file; a second piece of the
    // same name goes below the temp folder under its whole name.
    for (const char* want : {"\\big.dat", "\\data\\big.dat"}) {
        SCOPED_TRACE(want);
        CZipFile segment;
        ASSERT_TRUE(segment.Open(src.c_str(), CZipFile::modeRead, false));
        CString storedPath;
        ASSERT_TRUE(zip.AddNewStream_NoComp(segment, "data\\big.dat", storedPath, 0, 0, 65536));
        // The first piece takes the short path in the temp folder. The second finds that name in
        // use and must not overwrite it.
        EXPECT_EQ(temp + want, std::string(storedPath));
        EXPECT_EQ(Pattern(300), qxtest::ReadFileBytes(temp + want));
    }
    // The two pieces count as well: 700 less twice 300.
    EXPECT_EQ(100u, zip.GetFreeInVolume());

    // An accounted file is reported once, whole; a refusal comes after all its data.
    StopAtStep refusing(1);
    zip.SetCallback(&refusing, CZipArchive::cbAdd);
    CZipAddNewFileInfo refused(src.c_str(), "data\\big.dat");
    EXPECT_EQ(CZipException::abortedSafely, CauseOf([&] { return zip.AddNewFile(refused); }));
    EXPECT_EQ(std::vector<ULONGLONG>{300}, refusing.steps);
    // Taken off again, so the next addition runs without it.
    zip.SetCallback(NULL, CZipArchive::cbAdd);

    // Enciphered files go to the encryption temp folder under the suffix.
    std::string encTemp = m_dir + "\\enc";
    zip.SetEncryption(true, "secret", encTemp.c_str(), 16);
    CZipAddNewFileInfo enciphered(src.c_str(), "data\\big.dat");
    ASSERT_TRUE(zip.AddNewFile(enciphered));
    EXPECT_EQ(encTemp + "\\big.dat.kenc", std::string(enciphered.m_szStoredPath));
    // 300 bytes are padded to 19 blocks of 16, which is 304, behind the 64-byte header.
    EXPECT_EQ(64u + 304u, qxtest::ReadFileBytes(encTemp + "\\big.dat.kenc").size());
    zip.Close_NoComp();
}

TEST_F(CopyModeTest, PlainCopyOfAStreamKeepsItsName)
{
    std::string src = Source("big.dat", Pattern(5000));
    CZipArchive zip;
    zip.Open_NoComp(m_copy.c_str(), CZipArchive::zipCreate, 0);
    CZipFile segment;
    ASSERT_TRUE(segment.Open(src.c_str(), CZipFile::modeRead, false));
    // Starts with some text, so a path that was emptied can be told from one that was never
    // touched.
    CString storedPath = "unchanged?";
    ASSERT_TRUE(zip.AddNewStream_NoComp(segment, "data\\big.dat.001", storedPath, 0, 0, 65536));
    EXPECT_EQ("", std::string(storedPath));
    EXPECT_EQ(Pattern(5000), qxtest::ReadFileBytes(m_copy + "\\data\\big.dat.001"));
}

// Refuses a given step while adding, restoring and testing. The code depends on what is left:
// abortedAction if more data was to come, abortedSafely if the refused step was the last one.
TEST_F(CopyModeTest, CallbackRefusalCodes)
{
    // Chunks of 40 bytes: 100 bytes read as 40, 40, 20; 80 bytes as 40, 40.
    struct Case { const char* name; size_t size; int refuseAt; int want; };
    // The 80-byte case is the delicate one: its last chunk is full, so a short read cannot be what
    // marks the end.
    const Case kCases[] = {
        {"full chunk with more behind", 100, 1, CZipException::abortedAction},
        {"last short chunk", 100, 3, CZipException::abortedSafely},
        {"last full chunk", 80, 2, CZipException::abortedSafely},
        {"never refused", 100, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string src = Source("c.bin", Pattern(c.size));
        std::string stored = m_copy + "\\c.bin";
        CZipArchive zip;
        zip.Open_NoComp(m_copy.c_str(), CZipArchive::zipCreate, 0);

        StopAtStep adding(c.refuseAt);
        zip.SetCallback(&adding, CZipArchive::cbAdd);
        CZipAddNewFileInfo info(src.c_str(), "c.bin");
        info.m_nBufSize = 40;
        EXPECT_EQ(c.want, CauseOf([&] { return zip.AddNewFile_NoComp(info); }));
        // The data of the refused step has already been written: refusing step 1 leaves 40 bytes,
        // refusing step 3 all 100. The 9 stands for no refusal and gives 360, more than either
        // size.
        EXPECT_EQ(Pattern(c.size).substr(0, std::min<size_t>(c.size, 40 * (c.refuseAt ? c.refuseAt : 9))),
                  qxtest::ReadFileBytes(stored));

        // The refused addition may have left only a part, so the stored file is written whole
        // again before it is restored and tested.
        qxtest::WriteFileBytes(stored, Pattern(c.size));
        // Each operation gets a new counter, as the step numbers have to start at 1 again.
        StopAtStep extracting(c.refuseAt);
        zip.SetCallback(&extracting, CZipArchive::cbExtract);
        EXPECT_EQ(c.want, CauseOf([&] {
                      return zip.ExtractFile_NoComp(m_out.c_str(), false, NULL, 40, stored.c_str(), 0);
                  }));

        StopAtStep testing(c.refuseAt);
        zip.SetCallback(&testing, CZipArchive::cbTest);
        CZipFileHeader header;
        header.SetFileName("c.bin");
        EXPECT_EQ(c.want, CauseOf([&] { return zip.TestFile_NoComp(0, header, m_copy.c_str(), 40); }));
    }
}

// A stored file that is not there may lie on another disk, so the callback is asked for it.
// Refusing throws, while agreeing without the file turning up gives only a false result.
TEST_F(CopyModeTest, TestOfAMissingFileAsksForItsMedium)
{
    CZipArchive zip;
    CZipFileHeader header;
    header.SetFileName("gone.txt");
    header.m_uDiskStart = 3;

    AnswerSpan refuse(false);
    zip.SetSpanCallback(&refuse);
    EXPECT_EQ(CZipException::aborted, CauseOf([&] { return zip.TestFile_NoComp(0, header, m_copy.c_str(), 65536); }));
    // Asked exactly once, with code -6 and with the disk number from the header.
    EXPECT_EQ(std::vector<int>{-6}, refuse.codes);
    EXPECT_EQ(std::vector<DWORD>{3}, refuse.disks);

    AnswerSpan accept(true);
    zip.SetSpanCallback(&accept);
    EXPECT_FALSE(zip.TestFile_NoComp(0, header, m_copy.c_str(), 65536));
    // Still a single request: the file is looked for once more and the question is not repeated.
    EXPECT_EQ(std::vector<int>{-6}, accept.codes);
}

TEST_F(CopyModeTest, CatalogueHeaderNamesTheStoredFile)
{
    CreateDirectoryA(m_copy.c_str(), NULL);
    CreateDirectoryA((m_copy + "\\data").c_str(), NULL);
    // Ten characters, to match the size in the node below. No encryption is set on the archive, so
    // in spite of the suffix the file is read as it stands.
    qxtest::WriteFileBytes(m_copy + "\\data\\a.txt.kenc", "enciphered");
    CDBManager catalogue;
    CCatalogNode* pSmall = new CCatalogNode;
    pSmall->m_csName = "data\\a.txt";
    pSmall->m_csEntryName = "data\\a.txt.kenc";
    pSmall->m_dwSizeLow = 10;
    catalogue.m_Nodes.Add(pSmall);
    CCatalogNode* pBig = new CCatalogNode;
    pBig->m_csEntryName = "big.iso";
    // A high word of 1 means at least 4 GiB, more than the header's 32-bit size can hold, so the
    // header must show 0xFFFFFFFF.
    pBig->m_dwSizeHigh = 1;
    catalogue.m_Nodes.Add(pBig);

    CZipFileHeader header;
    // There are two nodes, so -1 and 2 are the nearest indexes outside the list on either side.
    EXPECT_FALSE(catalogue.GetFileHeader(header, -1));
    EXPECT_FALSE(catalogue.GetFileHeader(header, 2));
    ASSERT_TRUE(catalogue.GetFileHeader(header, 1));
    EXPECT_EQ(0xFFFFFFFFu, header.m_uUncomprSize);
    // Uses the same header again, so the name and size of the node read before must be replaced.
    ASSERT_TRUE(catalogue.GetFileHeader(header, 0));
    EXPECT_EQ("data\\a.txt.kenc", std::string(header.GetFileName()));
    EXPECT_EQ(10u, header.m_uUncomprSize);

    StopAtStep testing;
    CZipArchive zip;
    zip.SetCallback(&testing, CZipArchive::cbTest);
    EXPECT_TRUE(zip.TestFile_NoComp(0, header, m_copy.c_str(), 65536));
    // The file is smaller than the buffer, so its ten bytes come as one step.
    EXPECT_EQ(std::vector<ULONGLONG>{10}, testing.steps);
}

TEST_F(CopyModeTest, StoredFilesAreDeletedByCatalogueName)
{
    CreateDirectoryA(m_copy.c_str(), NULL);
    CreateDirectoryA((m_copy + "\\sub").c_str(), NULL);
    qxtest::WriteFileBytes(m_copy + "\\sub\\a.txt.kenc", "stored");
    // A read-only file cannot be deleted as it is, so the deletion has to clear the attribute
    // first.
    SetFileAttributesA((m_copy + "\\sub\\a.txt.kenc").c_str(), FILE_ATTRIBUTE_READONLY);
    qxtest::WriteFileBytes(m_dir + "\\outside.txt", "not ours");
    struct Node { const char* name; const char* stored; };
    // Joined to the copy folder, ..\outside.txt is the file written just above, next to that
    // folder. A stored name must not lead the deletion out of the copy folder.
    const Node kNodes[] = {{"sub\\a.txt", "sub\\a.txt.kenc"}, {"evil", "..\\outside.txt"}, {"rooted", "\\outside.txt"}};
    // The deletion is given only names and no catalogue, so the nodes and the folder go into the
    // global backup manager.
    CDBManager& catalogue = theBackupManager.m_DBManager;
    for (const Node& n : kNodes) {
        CCatalogNode* pNode = new CCatalogNode;
        pNode->m_csName = n.name;
        pNode->m_csStoredName = n.stored;
        catalogue.m_Nodes.Add(pNode);
    }
    // The nodes were added straight to the list, so the names can be looked up only after this.
    catalogue.CreateMap();
    theBackupManager.m_csDestinationFolder = m_copy.c_str();

    CStringArray names;
    // The last name has no node and must be passed over without disturbing the others.
    for (const char* name : {"sub\\a.txt", "evil", "rooted", "not in the catalogue"})
        names.Add(name);
    CZipArchiveEx zip;
    zip.DeleteFiles_NoComp(names);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, Attributes(m_copy + "\\sub\\a.txt.kenc"));
    EXPECT_EQ("not ours", qxtest::ReadFileBytes(m_dir + "\\outside.txt"));

    // The manager is shared with other tests, so its catalogue and folder are emptied again.
    catalogue.RemoveAll();
    theBackupManager.m_csDestinationFolder.Empty();
}

}  // namespace
