// The engine's archive object: the mode decides which layer runs.
#include <gtest/gtest.h>
#include <TestSupport.h>
#include "CZipArchiveEx.h"

TEST(ZipArchiveEx, OtherModesSucceedWithoutTouchingFiles)
{
    std::string folder = qxtest::TestFolder();
    std::string src = folder + "\\a.txt";
    qxtest::WriteFileBytes(src, "data");
    CZipArchiveEx zip;
    EXPECT_EQ(zip.GetMode(), 1);
    zip.SetMode(2);
    CZipAddNewFileInfo info(src.c_str(), "a.txt");
    EXPECT_TRUE(zip.AddNewFile(info));
    EXPECT_TRUE(zip.ExtractFile(0, folder.c_str(), false, "out.txt", "a.txt", 0, 65536));
    EXPECT_TRUE(zip.TestFile(0, 65536));
    CZipFileHeader header;
    EXPECT_TRUE(zip.GetFileInfo(header, 0));
    EXPECT_EQ(zip.GetCount(false), 0);
    EXPECT_EQ(zip.GetWrittenSize(), 0u);
    EXPECT_EQ(zip.GetFreeInVolume(), 0u);
    CStringArray names;
    names.Add("a.txt");
    zip.DeleteFiles(names);
    EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\out.txt"), "<missing>");
    EXPECT_EQ(qxtest::ReadFileBytes(src), "data");
}

TEST(ZipArchiveEx, ZipModeRunsTheArchive)
{
    std::string folder = qxtest::TestFolder();
    std::string src = folder + "\\a.txt";
    std::string path = folder + "\\run.zip";
    qxtest::WriteFileBytes(src, "zip mode data");
    CZipArchiveEx zip;
    zip.Open(path.c_str(), CZipArchive::zipCreate);
    CZipAddNewFileInfo info(src.c_str(), "dir\\a.txt");
    ASSERT_TRUE(zip.AddNewFile(info));
    EXPECT_GT(zip.GetWrittenSize(), 0u);
    zip.Close();
    zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
    EXPECT_EQ(zip.GetCount(true), 1);
    EXPECT_TRUE(zip.TestFile(0, 65536));
    EXPECT_TRUE(zip.ExtractFile(0, folder.c_str(), false, "out.txt", NULL, 0, 65536));
    EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\out.txt"), "zip mode data");
}
