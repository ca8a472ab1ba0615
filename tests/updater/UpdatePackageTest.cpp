// Extraction from update packages: entries found without regard to case,
// written with their attributes and their DOS or "UT" times.
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CUpdatePackage.h"
#include "TestSupport.h"
#include "UpdateTestSupport.h"

namespace {

void Put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, unsigned long v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, (v >> 16) & 0xFFFF);
}

const unsigned long kModified = 1000000000, kAccessed = 1100000000, kCreated = 900000000;
const unsigned kDosTime = (13 << 11) | (45 << 5) | (20 / 2);       // 13:45:20
const unsigned kDosDate = ((2004 - 1980) << 9) | (3 << 5) | 5;      // 5 March 2004

// "UT" with the flags for all three times and the times given.
std::string Ut(int times)
{
    std::string e;
    Put16(e, 0x5455);         // id "UT"
    Put16(e, 1 + 4 * times);  // data length
    e += '\x07';              // flags: modified, accessed, created
    const unsigned long values[] = {kModified, kAccessed, kCreated};
    for (int i = 0; i < times; i++)
        Put32(e, values[i]);
    return e;
}

// One stored entry "T.TXT" holding "hello", read-only, with the given local
// and central extra fields.
std::string OneEntryZip(const std::string& localExtra, const std::string& centralExtra)
{
    const std::string name = "T.TXT", data = "hello";
    const unsigned long crc = 0x3610A686;  // of "hello"
    std::string z;
    Put32(z, 0x04034b50);  // local header
    Put16(z, 10);          // version needed
    Put16(z, 0);           // flags
    Put16(z, 0);           // stored
    Put16(z, kDosTime);
    Put16(z, kDosDate);
    Put32(z, crc);
    Put32(z, data.size());  // compressed
    Put32(z, data.size());  // uncompressed
    Put16(z, name.size());
    Put16(z, localExtra.size());
    z += name + localExtra + data;
    const size_t central = z.size();
    Put32(z, 0x02014b50);  // central header
    Put16(z, 20);          // made by: DOS attributes
    Put16(z, 10);
    Put16(z, 0);
    Put16(z, 0);
    Put16(z, kDosTime);
    Put16(z, kDosDate);
    Put32(z, crc);
    Put32(z, data.size());
    Put32(z, data.size());
    Put16(z, name.size());
    Put16(z, centralExtra.size());
    Put16(z, 0);           // comment
    Put16(z, 0);           // disk
    Put16(z, 0);           // internal attributes
    Put32(z, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    Put32(z, 0);           // local header offset
    z += name + centralExtra;
    const size_t end = z.size();
    Put32(z, 0x06054b50);  // end record
    Put16(z, 0);
    Put16(z, 0);
    Put16(z, 1);
    Put16(z, 1);
    Put32(z, end - central);
    Put32(z, central);
    Put16(z, 0);
    return z;
}

FILETIME FromUnix(unsigned long t)
{
    ULONGLONG ticks = t * 10000000ULL + 116444736000000000ULL;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

FILETIME FromDos()
{
    FILETIME local, utc;
    DosDateTimeToFileTime(kDosDate, kDosTime, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

}  // namespace

TEST(UpdatePackage, ExtractsWithAttributesAndTimes)
{
    struct Case
    {
        const char* name;
        std::string local, central;
        FILETIME created, accessed, modified;
    };
    const Case kCases[] = {
        {"DOS time only", "", "", FromDos(), FromDos(), FromDos()},
        {"UT in the local header", Ut(3), Ut(1), FromUnix(kCreated), FromUnix(kAccessed), FromUnix(kModified)},
        {"UT in the central header only", "", Ut(1), FromDos(), FromDos(), FromUnix(kModified)},
    };
    const std::string folder = qxtest::TestFolder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string zip = folder + "\\p.zip", target = folder + "\\t.txt";
        qxtest::WriteFileBytes(zip, OneEntryZip(c.local, c.central));
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(target.c_str());
        CUpdatePackage package;
        ASSERT_TRUE(package.Open(zip.c_str()));
        EXPECT_EQ(package.FindEntry("missing.txt"), -1);
        int index = package.FindEntry("t.txt");
        ASSERT_EQ(index, 0);
        ASSERT_TRUE(package.Extract(index, target.c_str()));
        package.Close();
        // Times first: reading the file moves its access time.
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
        EXPECT_EQ(CompareFileTime(&data.ftLastAccessTime, &c.accessed), 0);
        EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &c.modified), 0);
        // Wine keeps no creation time a program can set, so that one is
        // checked only where the system kept it.
        if (CompareFileTime(&data.ftCreationTime, &c.modified) != 0) {
            EXPECT_EQ(CompareFileTime(&data.ftCreationTime, &c.created), 0);
        }
        EXPECT_EQ(qxtest::ReadFileBytes(target), "hello");
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(UpdatePackage, DamagedPackagesLeaveNoFile)
{
    const std::string folder = qxtest::TestFolder();
    const std::string zip = folder + "\\p.zip", target = folder + "\\t.txt";
    CUpdatePackage package;
    qxtest::WriteFileBytes(zip, "<html>not a zip</html>");
    EXPECT_FALSE(package.Open(zip.c_str()));
    EXPECT_FALSE(package.Open((folder + "\\none.zip").c_str()));
    // The data's crc no longer matches.
    std::string bytes = OneEntryZip("", "");
    bytes[30 + 5] = 'j';
    qxtest::WriteFileBytes(zip, bytes);
    ASSERT_TRUE(package.Open(zip.c_str()));
    EXPECT_FALSE(package.Extract(package.FindEntry("T.TXT"), target.c_str()));
    EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
}
