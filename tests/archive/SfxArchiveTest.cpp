/*
 * Builds self-extracting archives and reads them back, checking the exact file image, the
 * extraction order, the result codes and the limits. An image is the stub, the file data, one
 * directory entry per file, a count and a marker, so a reader finds the directory from the end of
 * the file. Some tests let Create write the image and compare or extract it; others assemble one
 * by hand with Image to give the reader a directory that Create would not produce. The fixture
 * supplies the folder that inputs and outputs share, and Collected gathers what the callbacks
 * report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CSfxArchive.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The length of 12 matters: the hand-written offsets below place the first data byte at 12.
const std::string kStub = "MZ-test-stub";  // the test program's "SFX_EXE" resource
const std::string kMarker = "!KEXE_SFX_V3!";

// Lowest byte first, whatever the host's byte order: 300, which is 0x12C, becomes 2C 01 00 00.
std::string U32(DWORD v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

struct StoredFile
{
    std::string name;
    DWORD offset;
    DWORD size;
};

// One directory entry as the format stores it.
std::string DirEntry(const StoredFile& f)
{
    // The name's length stands behind the name, so an entry can be taken apart from its end, where
    // the position is known. "a.txt" gives 4 + 4 + 5 + 4 = 17 bytes.
    return U32(f.offset) + U32(f.size) + f.name + U32(static_cast<DWORD>(f.name.size()));
}

// The count is passed separately from the list so that a test can make the two disagree. Offsets
// are taken as given; the caller must have put the data into body at those places.
std::string Image(const std::string& body, const std::vector<StoredFile>& files, DWORD count)
{
    std::string s = body;
    for (const StoredFile& f : files)
        s += DirEntry(f);
    return s + U32(count) + kMarker;
}

// Passed as the context pointer of both callbacks, which cast it back without a check. A call that
// uses either callback must therefore pass a Collected.
struct Collected
{
    std::vector<std::string> names;
    std::vector<ULONGLONG> progress;
};

void OnFile(const CSfxFileEntry* entry, LPVOID context)
{
    static_cast<Collected*>(context)->names.push_back(std::string(entry->GetName()));
}

void OnProgress(DWORD low, DWORD high, LPVOID context)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296.
    static_cast<Collected*>(context)->progress.push_back((static_cast<ULONGLONG>(high) << 32) | low);
}

class SfxArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = qxtest::TestFolder() + "\\"; }

    // Returns the full path as a temporary string. Using c_str() on it inside a call is fine,
    // because the temporary lives until the call's full expression ends.
    std::string Put(const std::string& name, const std::string& bytes)
    {
        qxtest::WriteFileBytes(m_dir + name, bytes);
        return m_dir + name;
    }

    std::string m_dir;
};

TEST_F(SfxArchiveTest, CreateWritesStubFilesDirectoryAndMarker)
{
    const std::string ten = "0123456789";
    const std::string five = "abcde";
    CSfxArchive sfx;
    ASSERT_TRUE(sfx.AddFile(Put("a.bin", ten).c_str()));
    ASSERT_TRUE(sfx.AddFile(Put("empty", "").c_str()));
    ASSERT_TRUE(sfx.AddFile(Put("twelve_b.txt", five).c_str()));
    Collected seen;
    ASSERT_EQ(1002, sfx.Create(IDR_SFX_EXE, (m_dir + "out.exe").c_str(), OnFile, &seen));
    EXPECT_EQ((std::vector<std::string>{"a.bin", "empty", "twelve_b.txt"}), seen.names);

    // With the 12-byte stub the files start at 12, 22 and 22: the empty file takes no room and
    // shares its offset with the next one. The directory begins at S + 15 = 27.
    const DWORD S = static_cast<DWORD>(kStub.size());
    std::string want = kStub + ten + five;
    want += U32(S) + U32(10) + "a.bin" + U32(5);                 // offset, size, name, name length
    want += U32(S + 10) + U32(0) + "empty" + U32(5);
    want += U32(S + 10) + U32(5) + "twelve_b.txt" + U32(12);     // 4+4+12+4 = 24 bytes
    want += U32(3);                                              // file count
    want += kMarker;                                             // 13 bytes, no terminator
    EXPECT_EQ(want, qxtest::ReadFileBytes(m_dir + "out.exe"));

    CSfxArchive reader;
    ASSERT_EQ(1002, reader.ReadDirectoryFromFile((m_dir + "out.exe").c_str()));
    ASSERT_EQ(3, reader.GetFileCount());
    EXPECT_EQ(S + 10, reader.GetFile(2).m_nOffset);
    EXPECT_EQ(5u, reader.GetFile(2).m_nSize);
    // The directory length covers the entries, the count and the marker: 17 + 17 + 24 + 4 + 13 =
    // 75 bytes.
    EXPECT_EQ(static_cast<int>(want.size() - (S + 15)), reader.GetDirectoryLength());
}

TEST_F(SfxArchiveTest, ExtractAllGoesFromLastToFirstAndRenamesOnRequest)
{
    CSfxArchive sfx;
    sfx.AddFile(Put("one.txt", "first").c_str());
    sfx.AddFile(Put("two.txt", "second").c_str());
    ASSERT_EQ(1002, sfx.Create(IDR_SFX_EXE, (m_dir + "pack.exe").c_str(), NULL, NULL));

    CreateDirectoryA((m_dir + "out").c_str(), NULL);
    CSfxArchive reader;
    // Setting the source path is enough; ExtractAll reads the directory itself.
    reader.SetSourcePath((m_dir + "pack.exe").c_str());
    Collected seen;
    ASSERT_EQ(1002, reader.ExtractAll((m_dir + "out").c_str(), OnFile, &seen));  // no trailing backslash
    EXPECT_EQ((std::vector<std::string>{"two.txt", "one.txt"}), seen.names);
    EXPECT_EQ("first", qxtest::ReadFileBytes(m_dir + "out\\one.txt"));
    EXPECT_EQ("second", qxtest::ReadFileBytes(m_dir + "out\\two.txt"));

    // The index follows the order of adding, so 1 is two.txt although it was extracted first. The
    // last argument replaces the stored name, and a folder with a trailing backslash works as well
    // as one without.
    ASSERT_EQ(1002, reader.ExtractFile(1, (m_dir + "out\\").c_str(), NULL, "renamed.txt"));
    EXPECT_EQ("second", qxtest::ReadFileBytes(m_dir + "out\\renamed.txt"));
}

TEST_F(SfxArchiveTest, ExtractAllReportsTheFirstFailureAndGoesOn)
{
    CSfxArchive sfx;
    sfx.AddFile(Put("one.txt", "first").c_str());
    sfx.AddFile(Put("two.txt", "second").c_str());
    ASSERT_EQ(1002, sfx.Create(IDR_SFX_EXE, (m_dir + "pack.exe").c_str(), NULL, NULL));

    // A folder in the way of two.txt: that target cannot be created.
    CreateDirectoryA((m_dir + "out").c_str(), NULL);
    // Extraction runs from last to first, so the blocked file is the first one tried. Finding
    // one.txt afterwards shows that the loop went on, while the result still carries the earlier
    // failure.
    CreateDirectoryA((m_dir + "out\\two.txt").c_str(), NULL);
    CSfxArchive reader;
    reader.SetSourcePath((m_dir + "pack.exe").c_str());
    EXPECT_EQ(1005, reader.ExtractAll((m_dir + "out").c_str(), NULL, NULL));
    EXPECT_EQ("first", qxtest::ReadFileBytes(m_dir + "out\\one.txt"));

    // A new source path must not fall back on the directory read from pack.exe.
    reader.SetSourcePath((m_dir + "missing.exe").c_str());
    EXPECT_EQ(1000, reader.ExtractAll((m_dir + "out").c_str(), NULL, NULL));
}

TEST_F(SfxArchiveTest, ReaderAcceptsUpToEightTrailingZeros)
{
    const std::string good = Image(kStub + "abc", {{"a.txt", 12, 3}}, 1);
    struct Case { int zeros; int want; };
    // Zeros behind the marker are skipped up to a limit of eight; with nine the marker is no
    // longer found. Skipped zeros count towards the directory length, which reaches to the end of
    // the file: 34 bytes without them, 42 with eight.
    const Case kCases[] = {{0, 1002}, {1, 1002}, {8, 1002}, {9, 1001}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.zeros);
        std::string path = Put("z.exe", good + std::string(c.zeros, '\0'));
        CSfxArchive reader;
        EXPECT_EQ(c.want, reader.ReadDirectoryFromFile(path.c_str()));
        if (c.want == 1002) {
            EXPECT_EQ(static_cast<int>(4 + 4 + 5 + 4 + 4 + 13 + c.zeros), reader.GetDirectoryLength());
        }
    }
}

TEST_F(SfxArchiveTest, ReaderRefusesDamagedOrHostileDirectories)
{
    const std::string body = kStub + "abcdef";  // the data lies at 12..17
    const std::string longName(261, 'n');
    struct Case { const char* name; std::string bytes; int want; };
    // The directory starts at 18, so data from 12 with size 6 just fits and size 7 does not. An
    // offset of 19 is refused even for an empty file. In the last case 0xFFFFFFF0 + 0x20 would
    // wrap to 16 in 32 bits and seem to fit, so the range check must not rely on a 32-bit sum.
    // Device names are matched without regard to case or extension, but as whole names, which lets
    // "console.txt" pass.
    const Case kCases[] = {
        {"good", Image(body, {{"a.txt", 12, 6}}, 1), 1002},
        {"name of 260 bytes", Image(body, {{std::string(260, 'n'), 12, 6}}, 1), 1002},
        {"no marker", body + U32(0) + U32(1) + "!KEXE_SFX_V2!", 1001},
        {"too short for a marker", "!KEXE", 1001},
        {"count zero", Image(body, {}, 0), 1004},
        {"count above 256", Image(body, {{"a.txt", 12, 6}}, 257), 1001},
        {"count beyond the entries", Image(body, {{"a.txt", 12, 6}}, 2), 1001},
        {"count beyond the file", U32(1) + kMarker, 1001},
        {"name of 261 bytes", Image(body, {{longName, 12, 6}}, 1), 1001},
        {"name with a folder", Image(body, {{"sub\\a.txt", 12, 6}}, 1), 1001},
        {"name with a slash", Image(body, {{"sub/a.txt", 12, 6}}, 1), 1001},
        {"parent name", Image(body, {{"..", 12, 6}}, 1), 1001},
        {"drive letter", Image(body, {{"C:a.txt", 12, 6}}, 1), 1001},
        {"empty name", Image(body, {{"", 12, 6}}, 1), 1001},
        {"name with a control byte", Image(body, {{std::string("a\0b", 3), 12, 6}}, 1), 1001},
        {"device name", Image(body, {{"nul", 12, 6}}, 1), 1001},
        {"device name with an extension", Image(body, {{"Com1.txt", 12, 6}}, 1), 1001},
        {"name ending in a dot", Image(body, {{"a.txt.", 12, 6}}, 1), 1001},
        {"name ending in a blank", Image(body, {{"a.txt ", 12, 6}}, 1), 1001},
        {"name like a device", Image(body, {{"console.txt", 12, 6}}, 1), 1002},
        {"data runs into the directory", Image(body, {{"a.txt", 12, 7}}, 1), 1001},
        {"offset past the directory", Image(body, {{"a.txt", 19, 0}}, 1), 1001},
        {"offset and size wrap", Image(body, {{"a.txt", 0xFFFFFFF0, 0x20}}, 1), 1001},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = Put("d.exe", c.bytes);
        CSfxArchive reader;
        EXPECT_EQ(c.want, reader.ReadDirectoryFromFile(path.c_str()));
        // A refused directory leaves the table empty, even if some entries before the bad one were
        // valid.
        EXPECT_EQ(c.want == 1002 ? 1 : 0, reader.GetFileCount());
    }
}

TEST_F(SfxArchiveTest, TableHoldsAtMost256Files)
{
    std::string path = Put("f.txt", "x");
    CSfxArchive sfx;
    // A file that cannot be found takes no slot, as the final count of 256 shows. The same path
    // may be added repeatedly.
    EXPECT_FALSE(sfx.AddFile((m_dir + "missing.txt").c_str()));
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(sfx.AddFile(path.c_str()));
    EXPECT_FALSE(sfx.AddFile(path.c_str()));
    EXPECT_EQ(256, sfx.GetFileCount());
}

TEST_F(SfxArchiveTest, CreateFailures)
{
    std::string input = Put("in.txt", "data");
    CSfxArchive empty;
    EXPECT_EQ(1004, empty.Create(IDR_SFX_EXE, (m_dir + "a.exe").c_str(), NULL, NULL));

    CSfxArchive sfx;
    sfx.AddFile(input.c_str());
    // The next resource number has no stub in the test program, which gives a code of its own.
    EXPECT_EQ(1007, sfx.Create(IDR_SFX_EXE + 1, (m_dir + "b.exe").c_str(), NULL, NULL));
    EXPECT_EQ(1005, sfx.Create(IDR_SFX_EXE, (m_dir + "no\\such\\c.exe").c_str(), NULL, NULL));

    // Deleted after AddFile succeeded, because Create opens the inputs again later. The output
    // already begun must not stay behind.
    DeleteFileA(input.c_str());
    EXPECT_EQ(1006, sfx.Create(IDR_SFX_EXE, (m_dir + "d.exe").c_str(), NULL, NULL));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((m_dir + "d.exe").c_str()));
}

TEST_F(SfxArchiveTest, FileThatWouldPassFourGiBIsRefused)
{
    // Sparse: ends exactly at 4 GiB after the stub, one byte past the last 32-bit offset.
    std::string big = m_dir + "big.bin";
    HANDLE h = CreateFileA(big.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    LARGE_INTEGER size;
    // 4294967296 - 12 = 4294967284, which still fits in 32 bits. AddFile therefore accepts the
    // file, and the refusal comes from Create, where the stub's length is added.
    size.QuadPart = 0x100000000LL - static_cast<LONGLONG>(kStub.size());
    ASSERT_TRUE(SetFilePointerEx(h, size, NULL, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    // The handle was opened without sharing, so it must be closed before the archive can open the
    // file.
    CloseHandle(h);

    CSfxArchive sfx;
    ASSERT_TRUE(sfx.AddFile(big.c_str()));
    EXPECT_EQ(static_cast<ULONGLONG>(size.QuadPart), sfx.GetFile(0).m_nSize);
    EXPECT_EQ(1005, sfx.Create(IDR_SFX_EXE, (m_dir + "big.exe").c_str(), NULL, NULL));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((m_dir + "big.exe").c_str()));
    DeleteFileA(big.c_str());
}

TEST_F(SfxArchiveTest, ProgressIsReportedEvery150000Bytes)
{
    CSfxArchive sfx;
    // The three files make 450000 bytes. Reports come at 1000, 151000 and 301000; the next would
    // be due at 451000, past the end. The count runs on across files and leaves out the stub.
    for (const char* name : {"p1", "p2", "p3"})
        sfx.AddFile(Put(name, std::string(150000, 'x')).c_str());
    sfx.SetProgressCallback(OnProgress);
    Collected seen;
    ASSERT_EQ(1002, sfx.Create(IDR_SFX_EXE, (m_dir + "p.exe").c_str(), NULL, &seen));
    // Blocks of 1000 bytes: the first block, then the first block past each step.
    EXPECT_EQ((std::vector<ULONGLONG>{1000, 151000, 301000}), seen.progress);

    CSfxArchive reader;
    reader.SetSourcePath((m_dir + "p.exe").c_str());
    reader.SetProgressCallback(OnProgress);
    // Cleared so that the extraction's reports stand alone; its count starts again from zero.
    seen.progress.clear();
    // Extracted under another name because the source file p1 lies in the same folder and would be
    // overwritten.
    ASSERT_EQ(1002, reader.ExtractFile(0, m_dir.c_str(), &seen, "p1.out"));
    EXPECT_EQ((std::vector<ULONGLONG>{1000}), seen.progress);
    EXPECT_EQ(std::string(150000, 'x'), qxtest::ReadFileBytes(m_dir + "p1.out"));
}

}  // namespace
