/*
 * Exercises a file class with 64-bit positions against real files, covering large offsets, open
 * and sharing flags, handle ownership and error reports. Results are checked from outside the
 * class where that matters, through a plain Windows handle or a separate read of the file.
 * Failures arrive in two ways: Open returns false and can fill an error object, while the opening
 * constructor and the other operations raise a CFileException, which Catch turns into plain
 * values.
 */
#include "CZipFile64.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace {

// Both values exceed 4294967296, so a position cut to 32 bits would show: 5000000000 would come
// back as 705032704.
const ULONGLONG kSixGB = 6000000000ull;
const ULONGLONG kFiveGB = 5000000000ull;

// The cause and system error of a raised file error; -1 when none was raised.
struct Raised { int cause = -1; LONG osError = -1; CString path; };

// MFC raises exceptions as pointers, so the fields are copied before Delete frees the object. An
// exception of another type passes through and fails the test. The cause of -1 for "nothing
// raised" differs from CFileException::none, which is 0.
template <typename F> Raised Catch(F f)
{
    Raised r;
    try {
        f();
    } catch (CFileException* e) {
        r.cause = e->m_cause;
        r.osError = e->m_lOsError;
        r.path = e->m_strFileName;
        e->Delete();
    }
    return r;
}

}  // namespace

TEST(ZipFile64, PositionsAndLengthsBeyond4GB)
{
    std::string path = qxtest::TestFolder() + "\\big.bin";
    {
        CZipFile64 f;
        ASSERT_TRUE(f.Open(path.c_str(), CZipFile64::modeCreate | CZipFile64::modeReadWrite));
        // The length is set first, so the write at 5000000000 lands inside the file and must leave
        // the length unchanged.
        f.SetLength(kSixGB);  // sparse on the prefix's file system
        EXPECT_EQ(kFiveGB + 0, f.Seek(static_cast<LONGLONG>(kFiveGB), CZipFile64::begin));
        f.Write("marker", 6);
        EXPECT_EQ(kFiveGB + 6, f.GetPosition());
        EXPECT_EQ(kSixGB, f.GetLength());
        // The check below opens the file with read sharing alone, which Windows refuses while a
        // handle with write access is open.
        f.Close();
    }
    // Checked through a plain Windows handle, not through the class.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    LARGE_INTEGER size, at;
    GetFileSizeEx(h, &size);
    EXPECT_EQ(static_cast<LONGLONG>(kSixGB), size.QuadPart);
    at.QuadPart = static_cast<LONGLONG>(kFiveGB);
    SetFilePointerEx(h, at, NULL, FILE_BEGIN);
    char buf[6] = {};
    DWORD n = 0;
    ReadFile(h, buf, 6, &n, NULL);
    CloseHandle(h);
    EXPECT_EQ("marker", std::string(buf, n));

    CZipFile64 f;
    ASSERT_TRUE(f.Open(path.c_str(), CZipFile64::modeRead | CZipFile64::shareDenyWrite));
    EXPECT_EQ(kSixGB, f.GetLength());
    // Starting two bytes into "marker" leaves "rker" for the read of four.
    EXPECT_EQ(kFiveGB + 2, f.Seek(static_cast<LONGLONG>(kFiveGB + 2), CZipFile64::begin));
    char got[8] = {};
    EXPECT_EQ(4u, f.Read(got, 4));
    EXPECT_EQ("rker", std::string(got, 4));
    EXPECT_EQ(kSixGB - 10, f.Seek(-10, CZipFile64::end));
    // Ten bytes remain, so the two reads return 8 and 2. Their order of evaluation does not matter
    // for the sum.
    EXPECT_EQ(10u, f.Read(got, 8) + f.Read(got, 8));  // the end of the file cuts the second read
    // At the end of the file a read returns zero and raises nothing.
    EXPECT_EQ(0u, f.Read(got, 8));
    f.Close();
    CZipFile64::Remove(path.c_str());
}

TEST(ZipFile64, CreateTruncatesUnlessNoTruncate)
{
    std::string path = qxtest::TestFolder() + "\\keep.txt";
    struct Case { const char* name; UINT flags; const char* want; };
    const Case kCases[] = {
        {"create, no truncate", CZipFile64::modeCreate | CZipFile64::modeNoTruncate | CZipFile64::modeWrite,
         "content"},
        {"create", CZipFile64::modeCreate | CZipFile64::modeWrite, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case. Nothing is written between Open and Close, so a change in
        // the content can come from the open flags alone.
        qxtest::WriteFileBytes(path, "content");
        CZipFile64 f;
        ASSERT_TRUE(f.Open(path.c_str(), c.flags));
        f.Close();
        EXPECT_EQ(c.want, qxtest::ReadFileBytes(path));
    }
}

TEST(ZipFile64, SharingFollowsTheFlags)
{
    std::string path = qxtest::TestFolder() + "\\shared.txt";
    qxtest::WriteFileBytes(path, "data");
    struct Case { const char* name; UINT first; UINT second; bool opens; };
    // Each second open denies nothing itself, so the outcome depends on what the first one shares
    // and on the access the second asks for.
    const Case kCases[] = {
        {"deny write, then read", CZipFile64::modeRead | CZipFile64::shareDenyWrite,
         CZipFile64::modeRead | CZipFile64::shareDenyNone, true},
        {"deny write, then write", CZipFile64::modeRead | CZipFile64::shareDenyWrite,
         CZipFile64::modeWrite | CZipFile64::shareDenyNone, false},
        {"deny none, then write", CZipFile64::modeRead | CZipFile64::shareDenyNone,
         CZipFile64::modeWrite | CZipFile64::shareDenyNone, true},
        {"exclusive, then read", CZipFile64::modeRead | CZipFile64::shareExclusive,
         CZipFile64::modeRead | CZipFile64::shareDenyNone, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that both files are closed before the next case opens the
        // same path.
        CZipFile64 a, b;
        ASSERT_TRUE(a.Open(path.c_str(), c.first));
        CFileException e;
        EXPECT_EQ(c.opens, b.Open(path.c_str(), c.second, &e) != FALSE);
        if (!c.opens) {
            EXPECT_EQ(CFileException::sharingViolation, e.m_cause);
            EXPECT_EQ(ERROR_SHARING_VIOLATION, e.m_lOsError);
        }
    }
}

TEST(ZipFile64, OpenFailures)
{
    std::string dir = qxtest::TestFolder();
    CZipFile64 f;
    CFileException e;
    std::string missing = dir + "\\missing.txt";
    EXPECT_FALSE(f.Open(missing.c_str(), CZipFile64::modeRead, &e));
    EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, e.m_lOsError);
    EXPECT_STREQ(missing.c_str(), e.m_strFileName);
    // A failed Open must leave the object without a handle, so that it can be used again.
    EXPECT_EQ(CZipFile64::hFileNull, f.m_hFile);

    // 260 characters: refused before the system is asked; the error object
    // stays as it was.
    std::string longPath = dir + "\\" + std::string(260 - dir.size() - 1, 'x');
    ASSERT_EQ(260u, longPath.size());
    CFileException untouched;
    EXPECT_FALSE(f.Open(longPath.c_str(), CZipFile64::modeCreate | CZipFile64::modeWrite, &untouched));
    // These are the values of a freshly made CFileException, so a caller cannot learn the reason
    // for this refusal from the error object.
    EXPECT_EQ(CFileException::none, untouched.m_cause);
    EXPECT_EQ(-1, untouched.m_lOsError);

    // A constructor has no result to return, so the same failure is raised here and carries the
    // path.
    Raised r = Catch([&] { CZipFile64 g(missing.c_str(), CZipFile64::modeRead); });
    EXPECT_EQ(CFileException::fileNotFound, r.cause);
    EXPECT_STREQ(missing.c_str(), r.path);
}

TEST(ZipFile64, HandleLifetime)
{
    std::string path = qxtest::TestFolder() + "\\h.txt";
    qxtest::WriteFileBytes(path, "abcdef");
    CZipFile64 f;
    f.Close();  // closed: nothing happens
    ASSERT_TRUE(f.Open(path.c_str(), CZipFile64::modeRead | CZipFile64::shareDenyNone));
    EXPECT_STREQ(path.c_str(), f.GetFilePath());
    EXPECT_STREQ("h.txt", f.GetFileName());

    // The duplicate is a new object that the caller must delete. It has its own handle, but both
    // handles refer to one open file with one position: seeking to 2 and reading 'c' there leaves
    // the original at 3, on 'd'.
    CZipFile64* dup = f.Duplicate();
    dup->Seek(2, CZipFile64::begin);
    char c = 0;
    EXPECT_EQ(1u, dup->Read(&c, 1));
    EXPECT_EQ('c', c);
    delete dup;  // closes its own handle only
    EXPECT_EQ(1u, f.Read(&c, 1));
    EXPECT_EQ('d', c);  // a duplicate shares the file position
    f.Close();
    // Close resets the handle and the path, so a closed object no longer names the file it had
    // open.
    EXPECT_EQ(CZipFile64::hFileNull, f.m_hFile);
    EXPECT_EQ(0, f.GetFilePath().GetLength());

    // An object on a foreign handle leaves it open.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    {
        // Built from an existing handle, the object uses it without owning it. The read after the
        // block shows that the destructor left it open.
        CZipFile64 foreign(h);
        EXPECT_EQ(6u, foreign.GetLength());
    }
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(h, &c, 1, &n, NULL));
    EXPECT_EQ(1u, n);
    CloseHandle(h);
}

TEST(ZipFile64, FailuresRaiseWithThePath)
{
    std::string dir = qxtest::TestFolder();
    std::string path = dir + "\\ro.txt";
    qxtest::WriteFileBytes(path, "x");
    CZipFile64 f;
    ASSERT_TRUE(f.Open(path.c_str(), CZipFile64::modeRead));
    // Opening for reading succeeds, and the error appears at the write. The path comes from the
    // object, since the system's error code does not carry it.
    Raised w = Catch([&] { f.Write("y", 1); });
    EXPECT_EQ(ERROR_ACCESS_DENIED, w.osError);
    EXPECT_STREQ(path.c_str(), w.path);
    Raised s = Catch([&] { f.Seek(-5, CZipFile64::begin); });
    // Any raised cause will do here; -1 would mean that the seek before the start of the file went
    // through.
    EXPECT_NE(-1, s.cause);
    // The rename at the end needs the file closed, since a handle opened without delete sharing
    // would block it.
    f.Close();

    std::string missing = dir + "\\none.txt";
    Raised rm = Catch([&] { CZipFile64::Remove(missing.c_str()); });
    EXPECT_EQ(CFileException::fileNotFound, rm.cause);
    EXPECT_STREQ(missing.c_str(), rm.path);
    Raised mv = Catch([&] { CZipFile64::Rename(missing.c_str(), (dir + "\\to.txt").c_str()); });
    EXPECT_EQ(CFileException::fileNotFound, mv.cause);
    // For a rename, the error names the source and not the target.
    EXPECT_STREQ(missing.c_str(), mv.path);
    CZipFile64::Rename(path.c_str(), (dir + "\\moved.txt").c_str());
    EXPECT_EQ("x", qxtest::ReadFileBytes(dir + "\\moved.txt"));
}
