// Archives written by the layer are read by unzip, 7z and Python's zipfile
// (checked on the Linux side after the run); archives written by Info-ZIP
// zip are read and extracted byte for byte by the layer.
#include <gtest/gtest.h>
#include <TestSupport.h>
#include <stdlib.h>
#include "CZipArchive.h"
#include "ZipTestTree.h"

using ziptest::TreeFile;

namespace {

// The program's archive trailer: "KBH100", three '0' and a filler.
std::string Trailer()
{
    std::string t = "KBH100000";
    // Counting starts at 9, the length of the text before it, so the trailer is 120 bytes long and
    // the filler runs from 109 to 219.
    for (int i = 9; i < 120; i++)
        t += static_cast<char>(i + 100);
    return t;
}

// Stores each file under its path relative to root, so the same name serves for finding it later.
// A name ending in a backslash stands for a folder.
void AddTree(CZipArchive& zip, const std::string& root, const std::vector<TreeFile>& files, int level)
{
    for (const TreeFile& f : files) {
        std::string path = root + "\\" + f.name;
        ASSERT_TRUE(zip.AddNewFile(path.c_str(), f.name.c_str(), level)) << f.name;
    }
}

// Looks entries up by name and not by position, since an archive from another tool may hold them
// in a different order.
void ExpectTreeExtracts(CZipArchive& zip, const std::vector<TreeFile>& files, const std::string& out)
{
    for (const TreeFile& f : files) {
        SCOPED_TRACE(f.name);
        int index = zip.FindFile(f.name.c_str());
        // Must stop here on a miss: -1 cast to WORD would become entry 65535.
        ASSERT_GE(index, 0);
        EXPECT_TRUE(zip.TestFile(static_cast<WORD>(index)));
        ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(index), out.c_str(), true));
        std::string path = out + "\\" + f.name;
        // A folder entry has no bytes to compare, so only its existence as a folder is checked.
        if (f.name.back() == '\\') {
            DWORD attr = GetFileAttributesA(path.c_str());
            // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the
            // first test a missing path would pass as a folder.
            EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY));
        } else {
            EXPECT_EQ(qxtest::ReadFileBytes(path), f.bytes);
        }
    }
}

}  // namespace

// Writes the sample tree in each way, then opens the archive with a second object and extracts it.
// The written files stay in the oracle folder, if there is one, for the other tools.
TEST(ZipInterop, WrittenArchivesReadBackAndLeftForOtherTools)
{
    struct Case {
        const char* name;
        int level;
        const char* password;
        bool trailer;
    };
    // Level 0 stores, 9 compresses hardest and -1 leaves the choice to the default. Each name
    // becomes the base name of the files written for its case.
    const Case kCases[] = {
        {"stored", 0, "", false},
        {"deflated", -1, "", false},
        {"best", 9, "", false},
        {"password", -1, "Zip2 Secret", false},
        {"stored_password", 0, "Zip2 Secret", false},
        {"trailer", -1, "", true},
    };
    std::string oracle = qxtest::OracleFolder();
    std::string base = oracle.empty() ? qxtest::TestFolder() : oracle;
    // Extracted copies go to a folder of their own, so they do not mix with what is left for the
    // other tools.
    std::string work = qxtest::TestFolder();
    std::vector<TreeFile> tree = ziptest::SampleTree();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string src = base + "\\" + c.name + ".src";
        std::string path = base + "\\" + c.name + ".zip";
        ziptest::WriteTree(src, tree);
        {
            // The inner block ends the writer's life before the file is rewritten and opened
            // again, so the reader works from the disk alone.
            CZipArchive zip;
            zip.Open(path.c_str(), CZipArchive::zipCreate);
            zip.SetPassword(c.password);
            AddTree(zip, src, tree, c.level);
            zip.Close();
        }
        // The trailer puts 120 bytes behind the zip's end record, so the reader has to search
        // backwards for it.
        if (c.trailer)
            qxtest::WriteFileBytes(path, qxtest::ReadFileBytes(path) + Trailer());
        // The password lies beside its archive as a file; archives without one get no such file.
        if (*c.password)
            qxtest::WriteFileBytes(base + "\\" + c.name + ".password", c.password);

        CZipArchive zip;
        zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
        zip.SetPassword(c.password);
        // Folder entries are counted as well, and the trailer must not change the number.
        EXPECT_EQ(zip.GetCount(), static_cast<int>(tree.size()));
        ExpectTreeExtracts(zip, tree, work + "\\" + c.name);
        zip.Close();
    }
}

TEST(ZipInterop, InfoZipArchivesExtractByteIdentical)
{
    // Without the folder of prepared archives there is nothing to read, so an unset or empty
    // variable skips the test and does not fail it.
    const char* dir = getenv("QX_ZIP_INFOZIP");
    if (dir == NULL || *dir == '\0')
        GTEST_SKIP() << "the Info-ZIP archives are made by the zip_make_infozip test";
    struct Case {
        const char* file;
        const char* password;
    };
    const Case kCases[] = {
        {"deflated.zip", ""},
        {"stored.zip", ""},
        {"encrypted.zip", "Info Secret"},
        {"descriptor.zip", ""},  // -fd: crc and sizes after the data
        {"streamed.zip", ""},    // written to a pipe
    };
    std::string root = dir;
    std::vector<TreeFile> tree = ziptest::SampleTree();
    // Only the names of the sample tree are used. The expected bytes come from the files the
    // archives were made of, and folders get an empty string because they cannot be read as files.
    for (TreeFile& f : tree)
        f.bytes = f.name.back() == '\\' ? "" : qxtest::ReadFileBytes(root + "\\src\\" + f.name);
    std::string work = qxtest::TestFolder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        CZipArchive zip;
        zip.Open((root + "\\" + c.file).c_str(), CZipArchive::zipOpenReadOnly);
        zip.SetPassword(c.password);
        EXPECT_EQ(zip.GetCount(true), 4);
        // One output folder per archive, so a file left by an earlier case cannot stand in for one
        // that failed to extract.
        ExpectTreeExtracts(zip, tree, work + "\\" + c.file);
        zip.Close();
    }
}

TEST(ZipInterop, InfoZipArchiveFromAPipe)
{
    const char* dir = getenv("QX_ZIP_INFOZIP");
    if (dir == NULL || *dir == '\0')
        GTEST_SKIP() << "the Info-ZIP archives are made by the zip_make_infozip test";
    // zip names an entry read from its standard input "-".
    std::string root = dir;
    CZipArchive zip;
    zip.Open((root + "\\stdin.zip").c_str(), CZipArchive::zipOpenReadOnly);
    // Stops the test otherwise, as everything below works on entry 0.
    ASSERT_EQ(zip.GetCount(), 1);
    EXPECT_TRUE(zip.TestFile(0));
    std::string out = qxtest::TestFolder();
    // The stored name "-" says nothing about the content, so the caller supplies the file name.
    ASSERT_TRUE(zip.ExtractFile(0, out.c_str(), false, "random.bin"));
    EXPECT_EQ(qxtest::ReadFileBytes(out + "\\random.bin"), qxtest::ReadFileBytes(root + "\\src\\random.bin"));
}
