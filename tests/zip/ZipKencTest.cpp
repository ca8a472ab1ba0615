// Entries enciphered whole under the ".kenc" suffix: sizes, names, the
// verifier and the passwords it accepts.
#include <gtest/gtest.h>
#include <TestSupport.h>
#include <string.h>
#include "CZipArchive.h"
#include "CZipMemFile.h"
#include "ZipTestTree.h"

namespace {

const char kPassword[] = "kenc password";
const size_t kKencHeader = 64;

// What comes back depends on the archive's encryption state. The tests switch encryption off first
// and so get the enciphered bytes as stored, header included.
std::string Entry(CZipArchive& zip, int index)
{
    CZipMemFile out;
    EXPECT_TRUE(zip.ExtractFile(static_cast<WORD>(index), out));
    return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetLength()));
}

}  // namespace

// Follows one file through adding, lookup, its stored form and extraction, at sizes around the
// padding and chunk limits.
TEST(ZipKenc, EntrySizesAndExtraction)
{
    struct Case {
        const char* name;
        size_t size;
        int keySize;
        size_t stored;  // header included
    };
    // After the 64-byte header the data is padded to a multiple of the key size: 100 bytes become
    // 112 (7 x 16), 120 (5 x 24) or 128 (4 x 32). 57600 divides evenly and gets no padding, while
    // one byte more costs a whole further block of 32. Empty data leaves just the header.
    const Case kCases[] = {
        {"empty", 0, 16, 64},
        {"100 bytes, key 16", 100, 16, 64 + 112},
        {"100 bytes, key 24", 100, 24, 64 + 120},
        {"100 bytes, key 32", 100, 32, 64 + 128},
        {"one whole chunk", 57600, 16, 64 + 57600},
        {"chunk and a bit", 57601, 32, 64 + 57600 + 32},
    };
    std::string folder = qxtest::TestFolder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string data = ziptest::NoiseBytes(c.size, 3);
        std::string src = folder + "\\x.txt";
        qxtest::WriteFileBytes(src, data);
        CZipMemFile mem;
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        zip.SetEncryption(true, kPassword, "", c.keySize);
        CZipAddNewFileInfo info(src.c_str(), "dir\\x.txt");
        ASSERT_TRUE(zip.AddNewFile(info));
        // AddNewFile writes the name it really used back into info.
        EXPECT_EQ(std::string(info.m_szFileNameInZip), "dir\\x.txt.kenc");
        ASSERT_EQ(zip.FindFile("dir\\x.txt"), 0);
        CZipFileHeader h;
        ASSERT_TRUE(zip.GetFileInfo(h, 0));
        // To the zip format the enciphered bytes are the content, so its uncompressed size
        // includes header and padding: 176, not 100, for the second case.
        EXPECT_EQ(h.m_uUncomprSize, c.stored);

        // The stored bytes: "KENC", the plain size at 8, the verifier at 32.
        zip.SetEncryption(false, "", "", 32);
        std::string stored = Entry(zip, 0);
        // An ASSERT because the lines below read at fixed offsets and need the whole header to be
        // there.
        ASSERT_EQ(stored.size(), c.stored);
        EXPECT_EQ(stored.substr(0, 4), "KENC");
        EXPECT_EQ(*reinterpret_cast<const DWORD*>(&stored[8]), c.size);
        // The verifier is made from the password and key size now set, so encryption has to be on
        // again before asking for it.
        zip.SetEncryption(true, kPassword, "", c.keySize);
        BYTE verifier[32];
        EXPECT_EQ(zip.GetPasswordVerifier(verifier), 1);
        // The verifier fills bytes 32 to 63, the rest of the header.
        EXPECT_EQ(memcmp(verifier, &stored[32], 32), 0);

        // Unknown plain length: the header's plain size cuts the padding. A
        // length given must be the one the header records.
        std::string out = folder + "\\" + c.name;
        // The folder has not been made beforehand; extraction has to create it.
        ASSERT_TRUE(zip.ExtractFile(0, out.c_str(), false));
        EXPECT_EQ(qxtest::ReadFileBytes(out + "\\x.txt"), data);
        // In the empty case the length passed is 0, which is the same as giving none.
        ASSERT_TRUE(zip.ExtractFile(0, out.c_str(), false, "given.txt", 65536, static_cast<DWORD>(c.size)));
        EXPECT_EQ(qxtest::ReadFileBytes(out + "\\given.txt"), data);
        EXPECT_FALSE(zip.ExtractFile(0, out.c_str(), false, "cut.txt", 65536, static_cast<DWORD>(c.size) + 1));
        // "<missing>" is what the helper returns when there is no file, so the refused call must
        // not even have created one.
        EXPECT_EQ(qxtest::ReadFileBytes(out + "\\cut.txt"), "<missing>");
    }
}

// The same two entries are looked up and extracted with encryption on and off, to show that the
// current state, and not the entry, decides whether the suffix is handled.
TEST(ZipKenc, NamesFollowTheEncryptionState)
{
    std::string folder = qxtest::TestFolder();
    std::string src = folder + "\\a.txt";
    qxtest::WriteFileBytes(src, "plain text of a");
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    zip.SetEncryption(true, kPassword, "", 16);
    CZipAddNewFileInfo info(src.c_str(), "data\\a.txt");
    ASSERT_TRUE(zip.AddNewFile(info));
    EXPECT_EQ(std::string(info.m_szFileNameInZip), "data\\a.txt.kenc");
    EXPECT_EQ(zip.FindFile("data\\a.txt"), 0);

    // The same bytes under the suffix in capitals, as another writer may
    // leave them: the suffix comes off in any case.
    zip.SetEncryption(false, "", "", 16);
    std::string stored = Entry(zip, 0);
    CZipMemFile copy(stored.data(), stored.size());
    // Encryption is still off here, so the bytes go in as they are. With it on they would be
    // enciphered a second time.
    ASSERT_TRUE(zip.AddNewFile(copy, "data\\b.txt.KENC"));
    zip.SetEncryption(true, kPassword, "", 16);
    EXPECT_EQ(zip.FindFile("data\\b.txt"), 1);
    ASSERT_TRUE(zip.ExtractFile(1, folder.c_str(), false));
    EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\b.txt"), "plain text of a");

    // An empty password switches encryption off for every operation.
    zip.SetEncryption(true, "", "", 16);
    // Names are now compared as stored, so the short name no longer matches anything.
    EXPECT_EQ(zip.FindFile("data\\a.txt"), -1);
    EXPECT_EQ(zip.FindFile("data\\a.txt.kenc"), 0);
    zip.SetEncryption(false, "", "", 16);
    ASSERT_TRUE(zip.ExtractFile(1, folder.c_str(), false));
    // Without encryption the entry is an ordinary file: it keeps its suffix and comes out still
    // enciphered.
    EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\b.txt.KENC"), stored);
}

// Reuses one object for writing and reading, to show which settings outlive a second Open.
TEST(ZipKenc, OpenSwitchesEncryptionOff)
{
    std::string path = qxtest::TestFolder() + "\\k.zip";
    CZipArchive zip;
    zip.Open(path.c_str(), CZipArchive::zipCreate);
    zip.SetEncryption(true, kPassword, "", 32);
    CZipMemFile source("x", 1);
    ASSERT_TRUE(zip.AddNewFile(source, "x"));
    ASSERT_EQ(zip.FindFile("x"), 0);
    // Set to TRUE so that the FALSE found after the second Open can only come from a reset.
    zip.SetAppendOnExtract(TRUE);
    zip.SetVolumeSize(1000);
    zip.Close();
    zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
    // The flag survives although the password does not, so the flag alone does not tell whether
    // names get the suffix.
    EXPECT_TRUE(zip.IsEncryptionOn());
    EXPECT_EQ(zip.GetAppendOnExtract(), FALSE);
    // The password went with the open: names are looked up unchanged.
    EXPECT_EQ(zip.FindFile("x"), -1);
    EXPECT_EQ(zip.FindFile("x.kenc"), 0);
}

// Takes the verifier from an open archive, then checks candidates with a static call that needs no
// archive, only the verifier and key size.
TEST(ZipKenc, CheckPasswordAgainstTheVerifier)
{
    const char kTwenty[] = "twenty characters!!!";
    CZipArchive zip;
    CZipMemFile mem;
    zip.Open(mem, CZipArchive::zipCreate);
    zip.SetEncryption(true, kTwenty, "", 32);
    BYTE verifier[32];
    zip.GetPasswordVerifier(verifier);
    struct Case {
        const char* password;
        int keySize;
        BOOL want;
    };
    // The second password differs in its last character alone, so a check that looked at fewer
    // than 20 would accept it.
    const Case kCases[] = {
        {kTwenty, 32, TRUE},
        {"twenty characters!!?", 32, FALSE},
        {"", 32, FALSE},
        {kTwenty, 16, FALSE},  // a 20-byte password hashes the key size too
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(CZipArchive::CheckPassword(c.password, verifier, c.keySize), c.want);
    }
}

// Uses both kinds of encryption on one entry; extraction has to undo both to give the data back.
TEST(ZipKenc, CombinedWithTheZipPassword)
{
    // The noise hardly compresses and the run of one letter does so very well, so the entry holds
    // both kinds of data.
    std::string data = ziptest::NoiseBytes(1000, 4) + std::string(5000, 'z');
    CZipMemFile source(data.data(), data.size());
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    zip.SetPassword("zip pw");
    zip.SetEncryption(true, kPassword, "", 24);
    ASSERT_TRUE(zip.AddNewFile(source, "both.bin"));
    CZipFileHeader h;
    ASSERT_TRUE(zip.GetFileInfo(h, 0));
    EXPECT_TRUE(h.IsEncrypted());
    EXPECT_TRUE(zip.TestFile(0));
    std::string folder = qxtest::TestFolder();
    // Both passwords are still set from the writing, and the file appears as "both.bin", without
    // the suffix.
    ASSERT_TRUE(zip.ExtractFile(0, folder.c_str(), false));
    EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\both.bin"), data);
}
