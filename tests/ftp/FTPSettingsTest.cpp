/*
 * Checks the upload settings object on its own, with no server: its defaults, the 64-bit helpers,
 * the remote path and folder that AddFile derives, the size it records, and what assignment and
 * _Initialize leave standing. The tests build their own CFTPSettings objects, so no state passes
 * from one to the next. Only the size test creates a file, which it deletes at its end.
 */
#include <gtest/gtest.h>

#include "CFTPSettings.h"
#include "TestSupport.h"

TEST(FTPSettings, DefaultsAndPlainHelpers)
{
    CFTPSettings s;
    EXPECT_EQ(21, s.m_nPort);
    EXPECT_TRUE(s.m_bBinary);
    EXPECT_FALSE(s.m_bPassiveMode);
    EXPECT_TRUE(s.m_bUsePreConfig);
    EXPECT_EQ(15000u, s.m_dwTimeout);
    EXPECT_TRUE(s.m_bRetryOnError);
    EXPECT_EQ(5, s.m_nMaxTries);
    EXPECT_EQ(0u, s.GetFilesSize());

    // The high half comes first: (1, 5) is 4294967296 + 5. Swapped halves would give 5 *
    // 4294967296 + 1 instead.
    EXPECT_EQ((1ull << 32) + 5, CFTPSettings::MakeUnsignedInt64(1, 5));
    DWORD high = 0, low = 0;
    CFTPSettings::SplitUnsignedInt64((1ull << 32) + 5, high, low);
    EXPECT_EQ(1u, high);
    EXPECT_EQ(5u, low);
}

TEST(FTPSettings, AddFileBuildsRemotePathAndFolder)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* remotePath;
        const char* remoteFolder;
    };
    // The path gets "/" throughout, while the folder keeps its backslashes and loses only a
    // trailing one: "a\b\" with "x.001" gives path "a/b/x.001" and folder "a\b".
    const Case cases[] = {
        {"backups", "Job.001", "backups/Job.001", "backups"},
        {"a\\b\\", "x.001", "a/b/x.001", "a\\b"},
        {"", "Job.001", "Job.001", ""},
        {"", "sub\\Job.001", "sub/Job.001", "sub"},
        {"/base", "Job.001", "/base/Job.001", "/base"},
        // A "/" in the name does not split folders.
        {"", "x/y.001", "x/y.001", ""},
    };
    for (const Case& c : cases) {
        CFTPSettings s;
        s.m_csFolder = c.folder;
        // A non-zero size is stored as given, so 7 comes back although it was not read from a
        // file.
        EXPECT_EQ(0, s.AddFile(c.name, "C:\\none\\missing.bin", 7));
        ASSERT_EQ(1u, s.GetFilesSize());
        const CFTPFileObj& e = s.m_arrFiles[0];
        EXPECT_STREQ(c.remotePath, e.m_csRemotePath) << c.folder << " + " << c.name;
        EXPECT_STREQ(c.remoteFolder, e.m_csRemoteFolder) << c.folder << " + " << c.name;
        EXPECT_EQ(7u, e.m_nSize);
        EXPECT_EQ(0u, e.m_nResumeOffset);
    }
}

TEST(FTPSettings, SizeZeroTakesTheFileSizeIn64Bits)
{
    std::string dir = qxtest::TestFolder();
    std::string big = dir + "\\big.bin";
    HANDLE h = CreateFileA(big.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    LARGE_INTEGER at;
    // As a signed 32-bit number this size would come out as -1294967296. SetEndOfFile sets the
    // length without the test writing the data.
    at.QuadPart = 3000000000LL;
    ASSERT_TRUE(SetFilePointerEx(h, at, NULL, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    CloseHandle(h);

    CFTPSettings s;
    // Size 0 makes AddFile look the size up. A missing file and a folder both count as 0 bytes but
    // still join the list, hence three entries.
    s.AddFile("big.bin", big.c_str(), 0);
    s.AddFile("missing.bin", (dir + "\\missing.bin").c_str(), 0);
    s.AddFile("dir", dir.c_str(), 0);
    EXPECT_EQ(3000000000ull, s.m_arrFiles[0].m_nSize);
    EXPECT_EQ(0u, s.m_arrFiles[1].m_nSize);
    EXPECT_EQ(0u, s.m_arrFiles[2].m_nSize);
    EXPECT_EQ(3u, s.GetFilesSize());
    DeleteFileA(big.c_str());
}

TEST(FTPSettings, AssignmentAppendsTheListAndKeepsTheProxy)
{
    CFTPSettings source;
    source.m_csHost = "ftp.example";
    source.m_csPassword = "pw";
    source.m_nPort = 2121;
    source.m_csFTPProxy = "proxy:8080";
    source.AddFile("b", "C:\\b", 2);

    CFTPSettings target;
    target.AddFile("a", "C:\\a", 1);
    // Assignment overwrites the connection fields but appends the files, so "a" stays first and
    // "b" follows. A target that must equal its source has to start with an empty list.
    target = source;
    EXPECT_STREQ("ftp.example", target.m_csHost);
    EXPECT_STREQ("pw", target.m_csPassword);
    EXPECT_EQ(2121, target.m_nPort);
    ASSERT_EQ(2u, target.GetFilesSize());
    EXPECT_STREQ("a", target.m_arrFiles[0].m_csRemotePath);
    EXPECT_STREQ("b", target.m_arrFiles[1].m_csRemotePath);

    // _Initialize resets the connection but keeps the list and the proxy.
    target._Initialize();
    EXPECT_STREQ("", target.m_csHost);
    EXPECT_STREQ("", target.m_csPassword);
    EXPECT_EQ(21, target.m_nPort);
    EXPECT_STREQ("proxy:8080", target.m_csFTPProxy);
    EXPECT_EQ(2u, target.GetFilesSize());

    CFTPFileObj copy(target.m_arrFiles[1]);
    CFTPFileObj assigned;
    assigned = copy;
    EXPECT_STREQ("C:\\b", assigned.m_csLocalPath);
    EXPECT_EQ(2u, assigned.m_nSize);
}
