// The archive's own behaviour: byte layout, sessions, replacing and deleting,
// passwords, callbacks and their stop codes, names and extraction targets.
#include <gtest/gtest.h>
#include <TestSupport.h>
#include <functional>
#include <string.h>
#include "CZipArchive.h"
#include "CZipCryptograph.h"
#include "CZipFileSegment.h"
#include "CZipMemFile.h"
#include "ZipTestTree.h"

namespace {

// A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day below: 44, 1
// and 2 give 0x5822.
const WORD kDate = ((2024 - 1980) << 9) | (1 << 5) | 2;  // 2024-01-02
// A DOS time holds hours from bit 11, minutes from bit 5 and seconds halved: 3, 4 and 3 give
// 0x1883. Its high byte 0x18 is also the check byte of encrypted entries.
const WORD kTime = (3 << 11) | (4 << 5) | (6 / 2);       // 03:04:06

// Copies the whole buffer, wherever the file position stands.
std::string Bytes(const CZipMemFile& f)
{
    return std::string(reinterpret_cast<const char*>(f.GetData()), static_cast<size_t>(f.GetLength()));
}

// Adds one entry with a fixed time, so archives can be compared byte for byte.
void AddFixed(CZipArchive& zip, const char* name, const std::string& data, int level = 0)
{
    // Level 0 stores the data unchanged, which lets tests calculate sizes and offsets. A failed
    // assertion leaves this helper but not the calling test.
    CZipFileHeader h;
    h.SetFileName(name);
    h.m_uModDate = kDate;
    h.m_uModTime = kTime;
    h.SetSystemAttr(FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(zip.OpenNewFile(h, level));
    ASSERT_TRUE(zip.WriteNewFile(data.data(), static_cast<DWORD>(data.size())));
    ASSERT_TRUE(zip.CloseNewFile());
}

// Failures come back as marker texts, so a comparison shows what went wrong. Exceptions such as a
// bad password pass through to the caller.
std::string ReadEntry(CZipArchive& zip, const char* name)
{
    int index = zip.FindFile(name);
    if (index < 0)
        return "<absent>";
    CZipMemFile out;
    if (!zip.ExtractFile(static_cast<WORD>(index), out))
        return "<bad>";
    return Bytes(out);
}

// Refuses the n-th step it is told about.
class RefusingCallback : public CZipActionCallback
{
public:
    explicit RefusingCallback(int refuseAt) : m_refuseAt(refuseAt) {}
    // Counts from 1 and refuses exactly one call; a later call would be allowed again.
    bool OnProgress(ULONGLONG) override { return ++m_calls != m_refuseAt; }
    void EndAction() override { m_ended++; }
    int m_refuseAt;
    int m_calls = 0;
    int m_ended = 0;
};

// Returns 0 when nothing is thrown. Exceptions of other types, such as CFileException, are not
// caught here.
int CauseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (CZipException* e) {
        int cause = e->m_iCause;
        // The exception is caught by pointer, so it has to be released once its cause is copied.
        e->Delete();
        return cause;
    }
    return 0;
}

}  // namespace

// The offsets follow from the parts: 30 header bytes, 5 of name and 3 of data put the directory at
// 38; its record is 46 + 5 = 51 bytes, and the end record adds 22, for 111 in all.
TEST(ZipArchive, StoredEntryGoldenBytes)
{
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    AddFixed(zip, "a.txt", "abc");
    zip.Close();
    const unsigned char kWant[] = {
        // local header
        0x50, 0x4B, 0x03, 0x04,  // signature
        0x14, 0x00,              // version needed 2.0
        0x00, 0x00,              // flags
        0x00, 0x00,              // method: stored
        0x83, 0x18, 0x22, 0x58,  // time 03:04:06, date 2024-01-02
        0xC2, 0x41, 0x24, 0x35,  // crc-32 of "abc"
        0x03, 0x00, 0x00, 0x00,  // compressed size
        0x03, 0x00, 0x00, 0x00,  // uncompressed size
        0x05, 0x00, 0x00, 0x00,  // name length, extra length
        'a', '.', 't', 'x', 't', 'a', 'b', 'c',
        // central directory
        0x50, 0x4B, 0x01, 0x02,  // signature
        0x14, 0x00, 0x14, 0x00,  // made by 2.0 (MS-DOS attributes), needed 2.0
        0x00, 0x00, 0x00, 0x00,  // flags, method
        0x83, 0x18, 0x22, 0x58,  // time, date
        0xC2, 0x41, 0x24, 0x35,  // crc-32
        0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // sizes
        0x05, 0x00, 0x00, 0x00, 0x00, 0x00,  // name, extra, comment lengths
        0x00, 0x00, 0x00, 0x00,  // disk start, internal attributes
        0x20, 0x00, 0x00, 0x00,  // external attributes: FILE_ATTRIBUTE_ARCHIVE
        0x00, 0x00, 0x00, 0x00,  // local header offset
        'a', '.', 't', 'x', 't',
        // end of central directory
        0x50, 0x4B, 0x05, 0x06,  // signature
        0x00, 0x00, 0x00, 0x00,  // this disk, directory's disk
        0x01, 0x00, 0x01, 0x00,  // entries on this disk, in all
        0x33, 0x00, 0x00, 0x00,  // directory size 51
        0x26, 0x00, 0x00, 0x00,  // directory offset 38
        0x00, 0x00,              // comment length
    };
    // Comparing whole strings also catches extra or missing bytes at the end.
    EXPECT_EQ(Bytes(mem), std::string(reinterpret_cast<const char*>(kWant), sizeof(kWant)));
}

TEST(ZipArchive, PasswordEntryChecksTheTimeByte)
{
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    zip.SetPassword("pw");
    AddFixed(zip, "s.txt", "secret data", 6);
    zip.Close();
    std::string bytes = Bytes(mem);
    // Flags: encrypted (bit 0) and crc after the data (bit 3), so the check
    // byte of the encryption header is the time's high byte.
    EXPECT_EQ(bytes[6], 0x09);
    // The signature of the data descriptor, which carries the crc behind the data when bit 3 is
    // set.
    EXPECT_NE(bytes.find("PK\x07\x08"), std::string::npos);

    struct Case {
        const char* password;
        int cause;
    };
    // The empty password has to fail as badPassword without exception; the allowance for a lucky
    // check byte below covers just the non-empty wrong one.
    const Case kCases[] = {{"pw", 0}, {"", CZipException::badPassword}, {"wrong", CZipException::badPassword}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.password);
        // A new copy and a new reader for each case, so no password or open entry carries over.
        CZipMemFile copy(bytes.data(), bytes.size());
        CZipArchive reader;
        reader.Open(copy, CZipArchive::zipOpenReadOnly);
        reader.SetPassword(c.password);
        std::string got;
        const int cause = CauseOf([&] { got = ReadEntry(reader, "s.txt"); });
        // The header's random bytes let a wrong password pass the one check
        // byte once in 256; with no other entry to ask, the data then refuse
        // the entry as damaged.
        const bool refusedAsDamage = cause == CZipException::badZipFile || (cause == 0 && got == "<bad>");
        // "<bad>" without an exception means the extraction returned FALSE, which counts as damage
        // just like badZipFile.
        if (c.cause == CZipException::badPassword && *c.password != '\0' && refusedAsDamage) {
            continue;
        }
        EXPECT_EQ(cause, c.cause);
        if (c.cause == 0) {
            EXPECT_EQ(got, "secret data");
        }
    }
}

namespace {

// A wrong password that the fooled entry's own check byte lets through (one
// in 256 do) and the other entry's refuses.
std::string FoolingPassword(CZipArchive& zip, WORD fooled, WORD other)
{
    // A candidate fits with a chance of about 1/256 * 255/256, so some 257 tries are expected and
    // the limit is practically out of reach. An empty result means none was found.
    for (int i = 0; i < 200000; i++) {
        const std::string candidate = "wrong " + std::to_string(i);
        zip.SetPassword(candidate.c_str());
        auto opens = [&](WORD index) {
            // ASSERT_TRUE returns without a value, so it has to sit in a void lambda of its own. A
            // refused password shows as a nonzero cause.
            const bool opened = CauseOf([&] { ASSERT_TRUE(zip.OpenFile(index)); }) == 0;
            // Runs after a refused open too, so the next attempt does not meet a half-open entry.
            zip.CloseFile(NULL, true);
            return opened;
        };
        // The other entry has to refuse the candidate, because that refusal is what can expose the
        // password as wrong.
        if (opens(fooled) && !opens(other))
            return candidate;
    }
    return "";
}

}  // namespace

TEST(ZipArchive, AWrongPasswordThatPassesTheCheckByteIsStillWrong)
{
    std::string text;
    for (int i = 0; i < 300; i++)
        text += "line " + std::to_string(i) + " of the text\r\n";
    const std::string noise = ziptest::NoiseBytes(5000, 4);
    CZipMemFile mem;
    {
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        zip.SetPassword("pw");
        // The order fixes the indexes used below: 0 is the deflated entry and 1 the stored one.
        // They matter separately, since a wrong key garbles the deflate stream in one and is
        // noticed in the other through the crc.
        AddFixed(zip, "deflated.txt", text, 6);
        AddFixed(zip, "stored.bin", noise, 0);
        zip.Close();
    }
    const std::string bytes = Bytes(mem);
    const std::string folder = qxtest::TestFolder();
    const std::string kWrong = std::to_string(CZipException::badPassword);
    // Folds three outcomes into one text: "ok", "false", or the number of the exception's cause. A
    // comparison thus tells damage reported by FALSE from a bad password that is thrown.
    auto result = [](const std::function<bool()>& read) {
        std::string r;
        const int cause = CauseOf([&] { r = read() ? "ok" : "false"; });
        return cause != 0 ? std::to_string(cause) : r;
    };
    for (WORD fooled : {0, 1}) {
        SCOPED_TRACE(fooled == 0 ? "deflated entry" : "stored entry");
        CZipMemFile copy(bytes.data(), bytes.size());
        CZipArchive zip;
        zip.Open(copy, CZipArchive::zipOpenReadOnly);
        // With two entries, 1 - fooled is the index of the other one.
        const std::string wrong = FoolingPassword(zip, fooled, 1 - fooled);
        ASSERT_FALSE(wrong.empty());
        zip.SetPassword(wrong.c_str());
        CZipMemFile out;
        // Testing, extracting to memory and extracting to disk must agree that the password is
        // wrong, though the entry's own check byte accepted it.
        EXPECT_EQ(kWrong, result([&] { return zip.TestFile(fooled); }));
        EXPECT_EQ(kWrong, result([&] { return zip.ExtractFile(fooled, out); }));
        EXPECT_EQ(kWrong, result([&] { return zip.ExtractFile(fooled, folder.c_str(), false); }));
        // The right password reads it, and a damaged entry stays damaged.
        zip.SetPassword("pw");
        EXPECT_EQ("ok", result([&] { return zip.TestFile(fooled); }));
    }
    std::string damaged = bytes;
    // The directory follows all entry data, so searching from the end finds its last record even
    // if the noise happened to hold the same four bytes.
    const size_t central = damaged.rfind("PK\x01\x02");  // the stored entry's record
    ASSERT_NE(std::string::npos, central);
    // The crc lies 16 bytes into a directory record. Changing it leaves the data and the password
    // check intact.
    damaged[central + 16] ^= 0x55;  // its crc
    CZipMemFile copy(damaged.data(), damaged.size());
    CZipArchive zip;
    zip.Open(copy, CZipArchive::zipOpenReadOnly);
    zip.SetPassword("pw");
    // The password is right here, so the crc mismatch has to be reported as damage and not blamed
    // on the password.
    EXPECT_EQ("false", result([&] { return zip.TestFile(1); }));
}

TEST(ZipArchive, PasswordHeaderBytesAreUnpredictable)
{
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    zip.SetPassword("pw");
    AddFixed(zip, "a.txt", "data");
    zip.Close();
    const std::string bytes = Bytes(mem);
    // A local header has 30 fixed bytes, followed by the name and the extra field, whose lengths
    // are little-endian words at 26 and 28. For "a.txt" without an extra field the data start at
    // 35.
    const size_t dataStart = 30 + static_cast<BYTE>(bytes[26]) + 256 * static_cast<BYTE>(bytes[27]) +
                             static_cast<BYTE>(bytes[28]) + 256 * static_cast<BYTE>(bytes[29]);
    BYTE header[CZipCryptograph::kHeaderSize];
    memcpy(header, bytes.data() + dataStart, sizeof(header));
    CZipCryptograph cryptograph;
    cryptograph.Init("pw", 2);
    // Decoding in place recovers the plain header: random bytes first, then the check byte at
    // index 11.
    cryptograph.Decode(header, sizeof(header));
    EXPECT_EQ(kTime >> 8, header[11]);

    // Bytes of a 32-bit arithmetic generator follow from its state, and the
    // first byte leaves 2^24 states to try: none may produce the other ten.
    bool predictable = false;
    for (DWORD state = 0; state < (1u << 24) && !predictable; ++state) {
        // The generator gives out bits 16 to 23 of its state. Those are set from the first header
        // byte, and the 24 bits of the loop counter fill the rest: its low 16 bits go below and
        // its high 8 bits above.
        DWORD r = ((state >> 16) << 24) | (static_cast<DWORD>(header[0]) << 16) | (state & 0xFFFF);
        int i = 1;
        for (; i < 11; ++i) {
            r = r * 1103515245 + 12345;
            if (static_cast<BYTE>(r >> 16) != header[i])
                break;
        }
        // The index reaches 11 only when all ten following bytes matched. Truly random bytes would
        // do so by chance in about 2^24 of 2^80 cases.
        predictable = i == 11;
    }
    EXPECT_FALSE(predictable);
}

TEST(ZipArchive, SessionIsWrittenOverTheTrailer)
{
    std::string path = qxtest::TestFolder() + "\\session.zip";
    {
        CZipArchive zip;
        zip.Open(path.c_str(), CZipArchive::zipCreate);
        AddFixed(zip, "first.txt", "one");
        zip.Close();
    }
    // Stands for foreign bytes behind the end record, which opening the archive has to tolerate.
    std::string trailer(120, 'T');
    qxtest::WriteFileBytes(path, qxtest::ReadFileBytes(path) + trailer);
    {
        // Reading changes nothing: the trailer stays.
        CZipArchive zip;
        zip.Open(path.c_str(), CZipArchive::zipOpen);
        zip.Close();
        std::string bytes = qxtest::ReadFileBytes(path);
        EXPECT_EQ(bytes.substr(bytes.size() - 120), trailer);
    }
    CZipArchive zip;
    zip.Open(path.c_str(), CZipArchive::zipOpen);
    // The new entry makes this session a writing one, unlike the one before it.
    AddFixed(zip, "second.txt", "two");
    zip.Close();
    std::string bytes = qxtest::ReadFileBytes(path);
    EXPECT_EQ(bytes.find(trailer), std::string::npos);
    // Without a comment the end record is the last 22 bytes. The old file had 119 + 120 = 239
    // bytes and the new archive needs 218, so overwriting alone would leave 21 bytes of trailer
    // behind; the file has to be cut as well.
    EXPECT_EQ(bytes.substr(bytes.size() - 22, 4), "PK\x05\x06");
    zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
    EXPECT_EQ(ReadEntry(zip, "first.txt"), "one");
    EXPECT_EQ(ReadEntry(zip, "second.txt"), "two");
}

TEST(ZipArchive, ReplacingAndDeletingLeaveNoDeadSpace)
{
    const std::string a = ziptest::NoiseBytes(5000, 1), b = "old b", c = ziptest::NoiseBytes(3000, 3);
    const std::string b2 = "the new content of b";
    // What the archive should be byte for byte: the same entries written
    // in their final order into a new archive.
    auto fresh = [](const std::vector<std::pair<const char*, std::string>>& entries) {
        // Built with the same fixed times and stored data, so a difference can come only from how
        // the changed archive was laid out.
        CZipMemFile mem;
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        for (const auto& e : entries)
            AddFixed(zip, e.first, e.second);
        zip.Close();
        return Bytes(mem);
    };

    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    AddFixed(zip, "a.bin", a);
    AddFixed(zip, "b.txt", b);
    AddFixed(zip, "c.bin", c);
    CZipFileHeader h;
    h.SetFileName("b.txt");
    h.m_uModDate = kDate;
    h.m_uModTime = kTime;
    h.SetSystemAttr(FILE_ATTRIBUTE_ARCHIVE);
    // The last argument is the index of the entry to replace. The old "b.txt" goes away and the
    // new one is written at the end, hence the order a, c, b.
    ASSERT_TRUE(zip.OpenNewFile(h, 0, NULL, zip.FindFile("b.txt")));
    ASSERT_TRUE(zip.WriteNewFile(b2.data(), static_cast<DWORD>(b2.size())));
    ASSERT_TRUE(zip.CloseNewFile());
    zip.Close();
    // Equality covers the local header offsets in the directory too, which must follow "c.bin" as
    // it moves up into the gap.
    EXPECT_EQ(Bytes(mem), fresh({{"a.bin", a}, {"c.bin", c}, {"b.txt", b2}}));

    zip.Open(mem, CZipArchive::zipOpen);
    CStringArray names;
    // Names are matched without regard to case, and one that is not in the archive is passed over
    // without an error.
    names.Add("A.BIN");
    names.Add("missing.txt");
    zip.DeleteFiles(names);
    EXPECT_EQ(zip.GetCount(), 2);
    zip.Close();
    // With "a.bin" gone, both remaining entries have moved towards the start.
    EXPECT_EQ(Bytes(mem), fresh({{"c.bin", c}, {"b.txt", b2}}));
}

TEST(ZipArchive, ReplaceIndexOfAnAddedFile)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\f.txt";
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    qxtest::WriteFileBytes(path, "version one");
    ASSERT_TRUE(zip.AddNewFile(path.c_str(), "f.txt"));
    // A second entry behind the first makes sure that replacing has to move something.
    AddFixed(zip, "other.txt", "other");
    qxtest::WriteFileBytes(path, "version two, longer");
    CZipAddNewFileInfo info(path.c_str(), "f.txt");
    // Looked up just before use, because replacing and deleting shift the indexes.
    info.m_iReplaceIndex = zip.FindFile("f.txt");
    ASSERT_TRUE(zip.AddNewFile(info));
    EXPECT_EQ(zip.GetCount(), 2);
    // The content grows from 11 to 19 bytes, so it would not fit into the old entry's place. Both
    // entries are read back in the session that wrote them.
    EXPECT_EQ(ReadEntry(zip, "f.txt"), "version two, longer");
    EXPECT_EQ(ReadEntry(zip, "other.txt"), "other");
}

TEST(ZipArchive, SmartnessStoresWhatDeflateCannotShrink)
{
    struct Case {
        const char* name;
        std::string data;
        int smartness;
        WORD method;
    };
    // Method 0 is stored and 8 is deflated. Noise gains nothing from deflate, so the smart setting
    // ends up storing it while the lazy one keeps the deflated form; the repeated letter shrinks
    // and stays deflated.
    const Case kCases[] = {
        {"noise, smart", ziptest::NoiseBytes(20000, 5), CZipArchive::zipsmSmartest, 0},
        {"noise, lazy", ziptest::NoiseBytes(20000, 5), CZipArchive::zipsmLazy, 8},
        {"text, smart", std::string(20000, 'x'), CZipArchive::zipsmSmartest, 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CZipMemFile source(c.data.data(), c.data.size());
        CZipMemFile mem;
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        ASSERT_TRUE(zip.AddNewFile(source, "data.bin", 6, c.smartness));
        CZipFileHeader h;
        ASSERT_TRUE(zip.GetFileInfo(h, 0));
        // However the method was chosen, no second entry may remain from the choice.
        EXPECT_EQ(zip.GetCount(), 1);
        EXPECT_EQ(h.m_uMethod, c.method);
        EXPECT_EQ(h.m_uUncomprSize, c.data.size());
        EXPECT_EQ(ReadEntry(zip, "data.bin"), c.data);
    }
}

TEST(ZipArchive, CallbackStopCodes)
{
    struct Case {
        const char* name;
        int kind;
        size_t size;
        int refuseAt;
        int cause;
    };
    // Steps of 1000 bytes: refusing a full step with data behind it is 105,
    // refusing the last step 106; a test is stopped with 117.
    const Case kCases[] = {
        {"add, full step", CZipArchive::cbAdd, 2500, 1, CZipException::abortedAction},
        {"add, short last step", CZipArchive::cbAdd, 2500, 3, CZipException::abortedSafely},
        {"add, full last step", CZipArchive::cbAdd, 2000, 2, CZipException::abortedSafely},
        {"extract, full step", CZipArchive::cbExtract, 2500, 2, CZipException::abortedAction},
        {"extract, last step", CZipArchive::cbExtract, 2500, 3, CZipException::abortedSafely},
        {"test", CZipArchive::cbTest, 2500, 1, CZipException::abortedTest},
    };
    std::string folder = qxtest::TestFolder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string data = ziptest::NoiseBytes(c.size, 11);
        std::string src = folder + "\\src.bin";
        qxtest::WriteFileBytes(src, data);
        CZipMemFile mem;
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        // The entry to extract or test is added before the callback is set, so the callback counts
        // steps of the examined action alone.
        if (c.kind != CZipArchive::cbAdd) {
            ASSERT_TRUE(zip.AddNewFile(src.c_str(), "src.bin", 0, CZipArchive::zipsmLazy, 1000));
        }
        // New for each case, so its counts start at 0.
        RefusingCallback callback(c.refuseAt);
        zip.SetCallback(&callback, c.kind);
        int cause = CauseOf([&] {
            if (c.kind == CZipArchive::cbAdd)
                zip.AddNewFile(src.c_str(), "src.bin", 0, CZipArchive::zipsmLazy, 1000);
            else if (c.kind == CZipArchive::cbExtract)
                zip.ExtractFile(0, folder.c_str(), false, "out.bin", 1000);
            else
                zip.TestFile(0, 1000);
        });
        EXPECT_EQ(cause, c.cause);
        // The end is announced once even though the action was stopped.
        EXPECT_EQ(callback.m_ended, 1);
        // The archive stays usable: a stopped add leaves no entry behind.
        zip.SetCallback(NULL);
        // The comparison counts as 1 for an add, so 0 entries are expected there and 1 for
        // extracting and testing.
        EXPECT_EQ(zip.GetCount(), 1 - (c.kind == CZipArchive::cbAdd));
        zip.Close();
    }
}

TEST(ZipArchive, FindFileIgnoresCaseAndSeparators)
{
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    AddFixed(zip, "Data/Sub/File.TXT", "x");
    AddFixed(zip, "other.txt", "y");
    struct Case {
        const char* name;
        int sensitivity;
        bool nameOnly;
        int want;
    };
    // The first entry was added with slashes and is found with backslashes. The default ignores
    // case, and with nameOnly set just the last part of the stored path is compared, so "file.txt"
    // matches there but not as a full name.
    const Case kCases[] = {
        {"Data\\Sub\\File.TXT", CZipArchive::ffDefault, false, 0},
        {"data/sub/file.txt", CZipArchive::ffNoCaseSens, false, 0},
        {"data/sub/file.txt", CZipArchive::ffCaseSens, false, -1},
        {"file.txt", CZipArchive::ffDefault, true, 0},
        {"file.txt", CZipArchive::ffDefault, false, -1},
        {"OTHER.TXT", CZipArchive::ffDefault, false, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zip.FindFile(c.name, c.sensitivity, c.nameOnly), c.want);
    }
    zip.Close();
    // A closed archive has no entries, so the lookup answers -1 instead of failing.
    EXPECT_EQ(zip.FindFile("other.txt"), -1);
}

TEST(ZipArchive, ExtractedNamesStayInsideTheFolder)
{
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    // Two names climb out by "..", one names a drive and one starts at the root.
    const char* kNames[] = {"../escape.txt", "a/../../escape.txt", "C:\\escape.txt", "\\escape.txt"};
    for (const char* name : kNames)
        AddFixed(zip, name, "evil");
    std::string root = qxtest::TestFolder();
    // The target lies one level below the test folder, so a climb out of it would land in the test
    // folder, where it can be seen.
    std::string folder = root + "\\inner";
    for (WORD i = 0; i < 4; i++) {
        SCOPED_TRACE(kNames[i]);
        // Refusal is a FALSE result; an exception would fail the test.
        EXPECT_FALSE(zip.ExtractFile(i, folder.c_str(), true));
        EXPECT_EQ(qxtest::ReadFileBytes(root + "\\escape.txt"), "<missing>");
        // Without the path only the file name is used, inside the folder.
        EXPECT_TRUE(zip.ExtractFile(i, folder.c_str(), false));
        EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\escape.txt"), "evil");
    }
}

TEST(ZipArchive, ExtractionTargets)
{
    std::string folder = qxtest::TestFolder();
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    AddFixed(zip, "dir/part.txt", "PART");
    struct Case {
        const char* name;
        bool fullPath;
        const char* newName;
        BOOL append;
        const char* existing;  // NULL: no file there before
        const char* outName;
        const char* want;
    };
    // With fullPath off, a new name is reduced to its last part: "x\renamed.txt" becomes
    // "renamed.txt". With it on, the folder x is kept and created. Appending puts "PART" behind
    // "OLD" and creates the file when none exists.
    const Case kCases[] = {
        {"full path", true, NULL, FALSE, NULL, "dir\\part.txt", "PART"},
        {"flat", false, NULL, FALSE, NULL, "part.txt", "PART"},
        {"new name", false, "x\\renamed.txt", FALSE, NULL, "renamed.txt", "PART"},
        {"new name, full path", true, "x\\renamed.txt", FALSE, NULL, "x\\renamed.txt", "PART"},
        {"replaces", false, NULL, FALSE, "OLD", "part.txt", "PART"},
        {"appends", false, NULL, TRUE, "OLD", "part.txt", "OLDPART"},
        {"append creates", false, NULL, TRUE, NULL, "part.txt", "PART"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A subfolder per case keeps the files of one case from serving as existing files in
        // another.
        std::string out = folder + "\\" + c.name;
        CZipArchive::CreateFolders(out.c_str());
        if (c.existing != NULL)
            qxtest::WriteFileBytes(out + "\\" + c.outName, c.existing);
        // The setting stays with the archive, so it is set for each case, including back to FALSE.
        zip.SetAppendOnExtract(c.append);
        EXPECT_TRUE(zip.ExtractFile(0, out.c_str(), c.fullPath, c.newName));
        EXPECT_EQ(qxtest::ReadFileBytes(out + "\\" + c.outName), c.want);
    }
    // An empty folder together with a buffer size of 0 is answered with FALSE, not with an
    // exception.
    EXPECT_FALSE(zip.ExtractFile(0, "", false, NULL, 0));
}

TEST(ZipArchive, SourceFileErrors)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\locked.txt";
    qxtest::WriteFileBytes(path, "locked");
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    // A missing source gives FALSE, while the locked one below throws.
    EXPECT_FALSE(zip.AddNewFile((folder + "\\missing.txt").c_str(), "missing.txt"));

    // Share mode 0 keeps out further opens for reading or writing while this handle lives.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at a value that is no file error, so an add that does not throw fails the comparison
    // below.
    int cause = -1;
    try {
        zip.AddNewFile(path.c_str(), "locked.txt");
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    CloseHandle(h);
    EXPECT_EQ(cause, CFileException::sharingViolation);
    // Neither failed add may leave an entry behind.
    EXPECT_EQ(zip.GetCount(), 0);
}

// The source is read through a handle that may also clear its archive bit:
// a read-only file, or one another program reads, is still added, and its
// time and other attributes stay as they were.
TEST(ZipArchive, AddedSourceKeepsItsTimeAndAttributes)
{
    struct Case {
        const char* name;
        DWORD attributes;
        bool heldOpen;  // by another reader that lets others read too
    };
    const Case kCases[] = {
        {"plain.txt", FILE_ATTRIBUTE_NORMAL, false},
        {"readonly.txt", FILE_ATTRIBUTE_READONLY, false},
        {"hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false},
        {"shared.txt", FILE_ATTRIBUTE_NORMAL, true},
    };
    const std::string folder = qxtest::TestFolder();
    const FILETIME when = {0x12345670u, 0x01D9A000u};  // an odd second, not a DOS time
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "\\" + c.name;
        // A read-only file left by an earlier run could not be rewritten. When the file does not
        // exist yet, the call fails without harm.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        const std::string data = std::string("contents of ") + c.name;
        qxtest::WriteFileBytes(path, data);
        // SetFileTime needs no more than this access. The handle is closed before the add, since
        // the attribute change and the reader come in between.
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(h, NULL, NULL, &when));
        CloseHandle(h);
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes));
        // Read back instead of taken from the table, because the system may report other bits than
        // those asked for.
        const DWORD before = GetFileAttributesA(path.c_str());
        // This reader shares reading but not writing, so an add that asked for write access to the
        // data would meet a sharing violation.
        HANDLE reader = c.heldOpen ? CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0,
                                                 NULL)
                                   : INVALID_HANDLE_VALUE;

        CZipMemFile mem;
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        EXPECT_TRUE(zip.AddNewFile(path.c_str(), c.name));
        EXPECT_EQ(data, ReadEntry(zip, c.name));
        zip.Close();
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);

        WIN32_FILE_ATTRIBUTE_DATA after;
        // Fetches time and attributes together without opening the file's data.
        ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after));
        // Compares in units of 100 nanoseconds, so even a time rounded to the DOS step would show.
        EXPECT_EQ(0, CompareFileTime(&when, &after.ftLastWriteTime));
        // Only the archive bit may go.
        EXPECT_EQ(before & ~FILE_ATTRIBUTE_ARCHIVE, after.dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE);
        // Clears the read-only bit so that the file can be overwritten or removed later.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(ZipArchive, ReadOnlyArchiveRefusesChanges)
{
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    AddFixed(zip, "a.txt", "a");
    zip.Close();
    zip.Open(mem, CZipArchive::zipOpenReadOnly);
    CZipFileHeader h;
    h.SetFileName("b.txt");
    // The refusal comes when the entry is opened, before any data are written, and has its own
    // cause rather than a plain FALSE.
    EXPECT_EQ(CauseOf([&] { zip.OpenNewFile(h); }), CZipException::readOnlyArchive);
    EXPECT_EQ(CauseOf([&] { zip.DeleteFile(0); }), CZipException::readOnlyArchive);
}

TEST(ZipArchive, BytesAroundTheArchive)
{
    struct Case {
        const char* name;
        std::string prefix;   // a self-extractor stub in front
        std::string comment;
        std::string suffix;   // a trailer behind the end record
    };
    const Case kCases[] = {
        {"plain", "", "", ""},
        {"comment", "", "archive comment", ""},
        {"stub in front", std::string(1000, 'S'), "", ""},
        {"everything", std::string(333, 'S'), "a comment", std::string(120, 'T')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CZipMemFile mem;
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        AddFixed(zip, "in.txt", "inside", 6);
        zip.SetGlobalComment(c.comment.c_str());
        zip.Close();
        // The prefix goes in front without adjusting the stored offsets, as with a stub copied
        // before a finished archive. The reader therefore has to find out how far everything is
        // shifted, and has to look for the end record in front of the suffix.
        std::string bytes = c.prefix + Bytes(mem) + c.suffix;
        CZipMemFile file(bytes.data(), bytes.size());
        zip.Open(file, CZipArchive::zipOpenReadOnly);
        // The shift found by the reader: 1000 for the lone stub, 333 with a comment and trailer,
        // and 0 without a prefix.
        EXPECT_EQ(zip.GetBytesBeforeZip(), c.prefix.size());
        EXPECT_EQ(std::string(zip.GetGlobalComment()), c.comment);
        EXPECT_EQ(ReadEntry(zip, "in.txt"), "inside");
        zip.Close();
    }
}

// Stops delivering once the entry's compressed bytes reach a limit, as the
// pieces of big files do.
class LimitedSource : public CZipMemFile
{
public:
    LimitedSource(const std::string& data, ULONGLONG limit) : CZipMemFile(data.data(), data.size()), m_limit(limit) {}
    BOOL SetConsumed(ULONGLONG nBytes) override
    {
        // Keeps the order and values of the reports so that a test can compare them.
        m_reports.push_back(nBytes);
        m_consumed = nBytes;
        return TRUE;
    }
    UINT Read(void* lpBuf, UINT nCount) override
    {
        // The comparison keeps the unsigned difference from wrapping round once the consumed bytes
        // pass the limit. From then on reads deliver 0 bytes, which looks like the end of the
        // file.
        ULONGLONG left = m_consumed < m_limit ? m_limit - m_consumed : 0;
        // The cast loses nothing, as it is reached only when left is no larger than nCount.
        return CZipMemFile::Read(lpBuf, nCount < left ? nCount : static_cast<UINT>(left));
    }
    ULONGLONG m_limit;
    ULONGLONG m_consumed = 0;
    std::vector<ULONGLONG> m_reports;
};

TEST(ZipArchive, SourceLearnsTheCompressedBytesBeforeEachRead)
{
    std::string data = ziptest::NoiseBytes(10000, 21);
    LimitedSource source(data, 2500);
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    ASSERT_TRUE(zip.AddNewFile(source, "piece.bin", 0, CZipArchive::zipsmLazy, 1000));
    // Stored data make compressed and read bytes equal. The reads deliver 1000, 1000 and, with
    // 2000 reported against the limit of 2500, the last 500. A report coming after its read would
    // let too much through.
    EXPECT_EQ(source.m_reports, (std::vector<ULONGLONG>{0, 1000, 2000}));
    EXPECT_EQ(source.GetPosition(), 2500u);
    EXPECT_EQ(ReadEntry(zip, "piece.bin"), data.substr(0, 2500));
}

TEST(ZipArchive, LookupsStayRightWhileEntriesChange)
{
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    // Looking up after each add makes an outdated lookup table show at once, at the entry where it
    // goes wrong.
    for (int i = 0; i < 200; i++) {
        std::string name = "f" + std::to_string(i) + ".txt";
        AddFixed(zip, name.c_str(), name);
        // Each lookup answers the entry just added, whatever was looked up before.
        ASSERT_EQ(zip.FindFile(name.c_str()), i);
    }
    CStringArray names;
    // Takes 0, 3 and so on up to 198, which is 67 names, in upper case so that deleting has to
    // ignore case as well. That leaves 133 entries.
    for (int i = 0; i < 200; i += 3)
        names.Add(("F" + std::to_string(i) + ".TXT").c_str());
    zip.DeleteFiles(names);
    EXPECT_EQ(zip.GetCount(), 133);
    for (int i = 0; i < 200; i++) {
        std::string name = "f" + std::to_string(i) + ".txt";
        SCOPED_TRACE(name);
        // Each entry holds its own name as data, so a lookup that is off by some entries returns
        // the wrong text instead of passing.
        EXPECT_EQ(ReadEntry(zip, name.c_str()), i % 3 == 0 ? "<absent>" : name);
    }
    zip.Close();
    zip.Open(mem, CZipArchive::zipOpenReadOnly);
    // The last of 133 entries has index 132, now taken from the directory as written to the
    // archive.
    EXPECT_EQ(zip.FindFile("f199.txt"), 132);
}

TEST(ZipArchive, PieceOfABigFileStopsNearItsSpace)
{
    std::string path = qxtest::TestFolder() + "\\big.bin";
    std::string data = ziptest::NoiseBytes(3000000, 31);
    qxtest::WriteFileBytes(path, data);
    const ULONGLONG kSpace = 1000000;
    CZipFileSegment piece;
    ASSERT_TRUE(piece.Open(path.c_str(), CZipFile::modeRead, true));
    // The range covers the whole file, so it is the space limit that ends the piece.
    piece.SetRange(0, data.size());
    piece.SetSpaceLimit(kSpace);
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    ASSERT_TRUE(zip.AddNewFile(piece, "big.bin", 6, CZipArchive::zipsmLazy, 65536));
    CZipFileHeader h;
    ASSERT_TRUE(zip.GetFileInfo(h, 0));
    // Noise does not shrink: the piece ends close below its space.
    EXPECT_LE(h.m_uComprSize, kSpace);
    // Reads of 65536 bytes are small against the space: stopping one whole read early would still
    // leave 934464 bytes, above the 900000 required.
    EXPECT_GT(h.m_uComprSize, kSpace * 9 / 10);
    // The position in the source is where a following piece would have to begin, so it must equal
    // the bytes this entry holds, with nothing read and then dropped.
    ULONGLONG end = piece.GetPosition();
    EXPECT_EQ(h.m_uUncomprSize, end);
    EXPECT_EQ(ReadEntry(zip, "big.bin"), data.substr(0, static_cast<size_t>(end)));
}
