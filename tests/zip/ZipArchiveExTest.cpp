// The engine's archive object: the mode decides which layer runs.
#include <gtest/gtest.h>
#include <TestSupport.h>
#include "CBackupManager.h"
#include "CZipArchiveEx.h"

TEST(ZipArchiveEx, OtherModesSucceedWithoutTouchingFiles)
{
    std::string folder = qxtest::TestFolder();
    std::string src = folder + "\\a.txt";
    qxtest::WriteFileBytes(src, "data");
    CZipArchiveEx zip;
    EXPECT_EQ(zip.GetMode(), 1);
    // Mode 2 stands for the modes without a layer behind them: no archive is ever opened here, yet
    // the calls below report success, the counts stay 0, and neither the source nor out.txt is
    // touched.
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
    // No SetMode call is needed, as a new object starts in mode 1, the zip mode.
    CZipArchiveEx zip;
    zip.Open(path.c_str(), CZipArchive::zipCreate);
    CZipAddNewFileInfo info(src.c_str(), "dir\\a.txt");
    ASSERT_TRUE(zip.AddNewFile(info));
    EXPECT_GT(zip.GetWrittenSize(), 0u);
    // Closing writes the directory, which the read-only session then loads from disk.
    zip.Close();
    zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
    EXPECT_EQ(zip.GetCount(true), 1);
    EXPECT_TRUE(zip.TestFile(0, 65536));
    EXPECT_TRUE(zip.ExtractFile(0, folder.c_str(), false, "out.txt", NULL, 0, 65536));
    EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\out.txt"), "zip mode data");
}

TEST(ZipArchiveEx, CopyModeTestsTheFileTheCatalogueNames)
{
    std::string folder = qxtest::TestFolder();
    qxtest::WriteFileBytes(folder + "\\stored.txt", "copied data");
    // In copy mode the index selects a catalogue node and the current volume is the folder holding
    // the file. Both live in the global manager, so they are filled by hand here.
    CDBManager& catalogue = theBackupManager.m_DBManager;
    CCatalogNode* pNode = new CCatalogNode;
    pNode->m_csName = "stored.txt";
    pNode->m_csEntryName = "stored.txt";
    // The length of "copied data", matching the file on disk.
    pNode->m_dwSizeLow = 11;
    catalogue.m_Nodes.Add(pNode);
    theBackupManager.m_ArchiveState.m_csCurrentVolume = folder.c_str();

    CZipArchiveEx zip;
    zip.SetMode(0);
    CZipFileHeader header;
    EXPECT_TRUE(zip.GetFileInfo(header, 0));
    EXPECT_EQ(std::string(header.GetFileName()), "stored.txt");
    EXPECT_EQ(header.m_uUncomprSize, 11u);
    EXPECT_TRUE(zip.TestFile(0, 65536));
    // The catalogue has one node, so index 1 lies past its end and yields FALSE.
    EXPECT_FALSE(zip.GetFileInfo(header, 1));
    EXPECT_FALSE(zip.TestFile(1, 65536));

    // Undone so that later tests in the same process find an empty catalogue and no volume.
    catalogue.m_Nodes.RemoveAllNodes();
    theBackupManager.m_ArchiveState.m_csCurrentVolume.Empty();
}
