// Archives that name devices, carry names Windows cannot keep, hold entries
// enciphered under another key, or mix a user's ".kenc" file with ours: each
// entry is refused or restored exactly, and a refused one touches no file.
#include <gtest/gtest.h>
#include <TestSupport.h>
#include <algorithm>
#include <string>
#include <vector>
#include "CZipArchive.h"
#include "CZipMemFile.h"
#include "ZipTestTree.h"

namespace {

const char kPassword[] = "hostile pw";

// Callers extract by number and count on the order of their Add calls: the first entry is 0, the
// next 1. ASSERT_TRUE leaves only this helper, so after a failed add the test carries on with the
// numbers shifted.
void Add(CZipArchive& zip, const std::string& name, const std::string& data)
{
    CZipMemFile source(data.data(), data.size());
    ASSERT_TRUE(zip.AddNewFile(source, name.c_str(), 0));
}

// Every file and folder below root, relative, sorted.
std::vector<std::string> Listing(const std::string& root, const std::string& below = "")
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    // below is empty or ends in a backslash, so the pattern for the inner folder "dir\" is
    // root\dir\*.
    HANDLE h = FindFirstFileA((root + "\\" + below + "*").c_str(), &fd);
    // A root that does not exist gives the same empty list as an empty folder, so the tests that
    // expect nothing accept both.
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = fd.cFileName;
        // Following "." would recurse without end, and keeping these two would make an empty
        // folder look filled.
        if (name == "." || name == "..")
            continue;
        // A folder is listed itself, before its contents, so even an empty one left behind shows
        // up.
        names.push_back(below + name);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            std::vector<std::string> inner = Listing(root, below + name + "\\");
            names.insert(names.end(), inner.begin(), inner.end());
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Puts all the names into one archive, then extracts each entry twice, with its stored path and
// without it. A refusal must show both in the return value and in an empty target folder.
TEST(ZipHostileArchive, NamesWindowsCannotKeepAreRefused)
{
    // 32767 components: a folder creation that recursed per component would
    // run out of stack long before the length check.
    std::string longName;
    // Two characters are added per turn, so the loop ends at 65534, and the "z" makes 65535, the
    // longest name a zip's 16-bit length field can hold.
    while (longName.size() < 65533)
        longName += "a\\";
    longName += "z";
    ASSERT_EQ(65535u, longName.size());

    // fullPath and flat are the results expected from ExtractFile with the path kept and with it
    // dropped. The position in the table is also the entry's number in the archive.
    struct Case { std::string name; bool fullPath; bool flat; };
    // A device name is refused in any letter case and with any extension. Where only a folder part
    // is bad, flat extraction still works, as for longName, whose last part is just "z". The last
    // two rows are near misses that must not be refused.
    const Case kCases[] = {
        {"CON", false, false},
        {"con.txt", false, false},
        {"dir\\NUL.log", false, false},
        {"dir\\lpt1", false, false},
        {"Com9.tar.gz", false, false},
        {"aux .txt", false, false},
        {"COM1\\a.txt", false, true},  // without the path only "a.txt" is used
        {"trailing.", false, false},
        {"trailing ", false, false},
        {"dir.\\a.txt", false, true},
        {"dir \\a.txt", false, true},
        {longName, false, true},
        {"dir\\console.txt", true, true},
        {"COM10", true, true},
    };
    // Declared before zip so that it is destroyed after the archive that is open on it.
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    for (const Case& c : kCases)
        Add(zip, c.name, "bytes of " + c.name.substr(0, 20));
    // Adding accepts the bad names; it is extraction that refuses them. The loop below also needs
    // one entry per case for its numbers to match.
    ASSERT_EQ(static_cast<int>(std::size(kCases)), zip.GetCount());

    const std::string root = qxtest::TestFolder();
    for (WORD i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        // Cut to 40 characters, or the 65535-character name would fill the output of a failure.
        SCOPED_TRACE(c.name.substr(0, 40));
        // Each case has two folders of its own, so files from one extraction cannot be taken for
        // leftovers of another.
        const std::string full = root + "\\full" + std::to_string(i);
        const std::string flat = root + "\\flat" + std::to_string(i);
        EXPECT_EQ(c.fullPath, zip.ExtractFile(i, full.c_str(), true));
        EXPECT_EQ(c.flat, zip.ExtractFile(i, flat.c_str(), false));
        // Folders count too: refusing "dir\NUL.log" must not leave an empty "dir" behind.
        if (!c.fullPath)
            EXPECT_EQ(std::vector<std::string>(), Listing(full));
        if (!c.flat)
            EXPECT_EQ(std::vector<std::string>(), Listing(flat));
    }
    // The 12 and the 6 are positions in kCases, counted from 0, so a row inserted above them means
    // changing these paths.
    EXPECT_EQ("bytes of dir\\console.txt", qxtest::ReadFileBytes(root + "\\full12\\dir\\console.txt"));
    EXPECT_EQ("bytes of COM1\\a.txt", qxtest::ReadFileBytes(root + "\\flat6\\a.txt"));

    // A path past the system's limit is refused before any folder is made.
    const std::string deep = root + "\\deep\\" + longName.substr(0, 600);
    // The 600 characters are 300 nested folders named "a". The return value is not looked at; what
    // counts is that no first "a" appears on the disk.
    CZipArchive::CreateFolders(deep.c_str());
    EXPECT_EQ(std::vector<std::string>(), Listing(root + "\\deep"));
}

// Extracts over an existing file with varying passwords, key sizes and lengths. Only a call that
// agrees with what the entry records may replace that file.
TEST(ZipHostileArchive, EncryptedEntryHeaderDecides)
{
    const std::string plain = ziptest::NoiseBytes(100, 5);
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    // The encryption state applies to the entries added while it is set, so one archive can hold
    // both kinds.
    zip.SetEncryption(true, kPassword, "", 16);
    Add(zip, "x.bin", plain);
    // A file of the user's named like one of ours, stored without encryption.
    zip.SetEncryption(false, "", "", 16);
    // 64 + 112 is just the size that 100 bytes take when enciphered with key size 16, so neither
    // name nor size tells this entry from a real one, only its content.
    Add(zip, "raw.kenc", std::string(64 + 112, 'r'));

    // length is the plain size the caller expects, with 0 for unknown.
    struct Case { const char* name; WORD index; const char* password; int keySize; DWORD length; bool want; };
    // A length of 101 would still fit into the 112 padded bytes, so it can be refused only by
    // comparing it with the recorded 100.
    const Case kCases[] = {
        {"as written", 0, kPassword, 16, 100, true},
        {"length from the header", 0, kPassword, 16, 0, true},
        {"another key size", 0, kPassword, 32, 0, false},
        {"another key size, length given", 0, kPassword, 24, 100, false},
        {"another password", 0, "hostile pX", 16, 100, false},
        {"caller expects more", 0, kPassword, 16, 101, false},
        {"caller expects less", 0, kPassword, 16, 10, false},
        {"not an entry of ours", 1, kPassword, 16, 0, false},
    };
    const std::string out = qxtest::TestFolder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string target = out + "\\target.bin";
        // Written anew for each case, because a successful extraction replaces it.
        qxtest::WriteFileBytes(target, "the user's file");
        zip.SetEncryption(true, c.password, "", c.keySize);
        EXPECT_EQ(c.want, zip.ExtractFile(c.index, out.c_str(), false, "target.bin", 65536, c.length));
        EXPECT_EQ(c.want ? plain : "the user's file", qxtest::ReadFileBytes(target));
    }
}

// With encryption on, the entry for "x" is stored as "x.kenc", the very name of the user's other
// file. Lookup and extraction must keep the two apart, and the plain case must behave the same to
// the caller.
TEST(ZipHostileArchive, UserFileNamedLikeAnEncryptedEntry)
{
    struct Case { const char* name; bool encrypted; const char* entryOfX; const char* entryOfKenc; };
    const Case kCases[] = {
        {"encrypted", true, "x.kenc", "x.kenc.kenc"},
        {"plain", false, "x", "x.kenc"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CZipMemFile mem;
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        zip.SetEncryption(c.encrypted, kPassword, "", 32);
        Add(zip, "x", "contents of x");
        Add(zip, "x.kenc", "contents of the user's x.kenc");
        CZipFileHeader h;
        ASSERT_TRUE(zip.GetFileInfo(h, 0));
        EXPECT_EQ(c.entryOfX, std::string(h.GetFileName()));
        ASSERT_TRUE(zip.GetFileInfo(h, 1));
        EXPECT_EQ(c.entryOfKenc, std::string(h.GetFileName()));
        ASSERT_EQ(0, zip.FindFile("x"));
        // In the encrypted case entry 0 literally bears this name, yet the answer must be 1, the
        // entry stored as "x.kenc.kenc".
        ASSERT_EQ(1, zip.FindFile("x.kenc"));

        // Under the entries' own names and under the names a caller gives.
        const std::string own = qxtest::TestFolder();
        // Both go into one folder, so taking two suffixes off "x.kenc.kenc" would overwrite the
        // first file and be noticed.
        ASSERT_TRUE(zip.ExtractFile(0, own.c_str(), false));
        ASSERT_TRUE(zip.ExtractFile(1, own.c_str(), false));
        EXPECT_EQ("contents of x", qxtest::ReadFileBytes(own + "\\x"));
        EXPECT_EQ("contents of the user's x.kenc", qxtest::ReadFileBytes(own + "\\x.kenc"));

        const std::string given = qxtest::TestFolder();
        qxtest::WriteFileBytes(given + "\\x", "x stays");
        // A name given by the caller is used as it stands, even with encryption on. Were its
        // suffix removed, the "x" written above would be lost.
        ASSERT_TRUE(zip.ExtractFile(1, given.c_str(), false, "x.kenc"));
        EXPECT_EQ("contents of the user's x.kenc", qxtest::ReadFileBytes(given + "\\x.kenc"));
        EXPECT_EQ("x stays", qxtest::ReadFileBytes(given + "\\x"));
    }
}
