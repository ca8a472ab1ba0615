// Damaged archives are reported, never crash and never make the reader
// allocate what a damaged size field claims.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "CZipArchive.h"
#include "CZipMemFile.h"
#include "ZipFormat.h"
#include "ZipTestTree.h"

using namespace ZipFormat;

namespace {

// Turns whatever the action does into text that can be compared: its return value as "ok" or
// "false", a CZipException as its cause number, and another MFC exception as "other". Anything
// else thrown passes through to the test framework.
std::string Result(const std::function<bool()>& action)
{
    try {
        return action() ? "ok" : "false";
    } catch (CZipException* e) {
        // The cause is copied into the string first, because Delete may free the exception object.
        std::string r = std::to_string(e->m_iCause);
        e->Delete();
        return r;
    } catch (CException* e) {
        e->Delete();
        return "other";
    }
}

// "open <cause>" or, per entry, the results of its test and its extraction.
std::string Outcome(const std::string& bytes)
{
    // Declared before the archive that is opened on it, so it is destroyed after it.
    CZipMemFile file(bytes.data(), bytes.size());
    CZipArchive zip;
    std::string open = Result([&] {
        zip.Open(file, CZipArchive::zipOpenReadOnly);
        // Open's failure shows only as an exception here, so reaching this line counts as "ok".
        return true;
    });
    if (open != "ok")
        return "open " + open;
    std::string out;
    for (int i = 0; i < zip.GetCount(); i++) {
        // A new target for each entry, so that no extraction sees bytes left by the one before.
        CZipMemFile target;
        out += std::string(zip.GetFileInfo(static_cast<WORD>(i))->GetFileName()) + " " +
               Result([&] { return zip.TestFile(static_cast<WORD>(i)); }) + "/" +
               Result([&] { return zip.ExtractFile(static_cast<WORD>(i), target); }) + ";";
    }
    return out;
}

// The offsets describe the intact archive and are not updated when a case shortens or clears the
// bytes.
struct Layout
{
    std::string bytes;
    size_t centralStart;  // first central record
    size_t endStart;      // end record
    size_t dataA;         // a.txt's data
};

// a.txt deflated, then b.bin stored.
Layout MakeArchive()
{
    CZipMemFile mem;
    CZipArchive zip;
    zip.Open(mem, CZipArchive::zipCreate);
    std::string text;
    for (int i = 0; i < 500; i++)
        text += "some text " + std::to_string(i) + "\n";
    CZipMemFile a(text.data(), text.size());
    zip.AddNewFile(a, "a.txt", 6);
    std::string noise = ziptest::NoiseBytes(300, 9);
    CZipMemFile b(noise.data(), noise.size());
    zip.AddNewFile(b, "b.bin", 0);
    zip.Close();
    Layout l;
    // Copied after Close, since the directory and end record that the offsets below rely on are
    // written at the end.
    l.bytes.assign(reinterpret_cast<const char*>(mem.GetData()), static_cast<size_t>(mem.GetLength()));
    // Holds because the archive gets no comment, so the end record is its last bytes.
    l.endStart = l.bytes.size() - kEndRecordSize;
    l.centralStart = GetDword(reinterpret_cast<const BYTE*>(&l.bytes[l.endStart + 16]));
    // The first local header is at offset 0, followed by the five characters of "a.txt" and then
    // the data.
    l.dataA = kLocalHeaderSize + 5;
    return l;
}

// Overwrites four bytes in place, so the other offsets stay valid; at + 4 must not pass the end of
// the string.
void Put32(std::string& s, size_t at, DWORD v)
{
    PutDword(reinterpret_cast<BYTE*>(&s[at]), v);
}

void Put16(std::string& s, size_t at, WORD v)
{
    PutWord(reinterpret_cast<BYTE*>(&s[at]), v);
}

}  // namespace

// The baseline for the cases below: it shows that their failures come from the damage and not from
// the archive itself.
TEST(ZipDamage, IntactArchiveReads)
{
    EXPECT_EQ(Outcome(MakeArchive().bytes), "a.txt ok/ok;b.bin ok/ok;");
}

// Damage to the directory's structure must fail in Open, while damage to one entry must show only
// in that entry's results, with b.bin still reading "ok/ok".
TEST(ZipDamage, CorruptionsAreReported)
{
    struct Case {
        const char* name;
        std::function<void(Layout&)> damage;
        const char* want;
    };
    const std::string kBad = std::to_string(CZipException::badZipFile);
    const Case kCases[] = {
        {"empty file", [](Layout& l) { l.bytes.clear(); }, "open 116"},
        {"cut inside the end record", [](Layout& l) { l.bytes.resize(l.bytes.size() - 5); }, "open 116"},
        {"cut inside the directory", [](Layout& l) { l.bytes.resize(l.centralStart + 10); }, "open 116"},
        {"wrong crc", [](Layout& l) { l.bytes[l.centralStart + 16] ^= 0x55; }, "a.txt false/false;b.bin ok/ok;"},
        {"wrong local signature", [](Layout& l) { l.bytes[0] = 'X'; }, "a.txt 101/101;b.bin ok/ok;"},
        {"damaged deflate data", [](Layout& l) { l.bytes.replace(l.dataA, 16, 16, '\xFF'); },
         "a.txt 101/101;b.bin ok/ok;"},
        {"uncompressed size too small", [](Layout& l) { Put32(l.bytes, l.centralStart + 24, 10); },
         "a.txt 101/101;b.bin ok/ok;"},
        {"compressed size past the directory",
         [](Layout& l) { Put32(l.bytes, l.centralStart + 20, 0x7FFFFFF0); }, "a.txt 101/101;b.bin ok/ok;"},
        {"directory offset past its start", [](Layout& l) { Put32(l.bytes, l.endStart + 16, 0x7FFFFFF0); },
         "open 101"},
        {"directory size past the file", [](Layout& l) { Put32(l.bytes, l.endStart + 12, 0x7FFFFFF0); },
         "open 116"},
        {"too many entries", [](Layout& l) {
             // Both counts in the end record are set alike, so they agree with each other but
             // claim 32767 entries where the directory holds two.
             Put16(l.bytes, l.endStart + 8, 0x7FFF);
             Put16(l.bytes, l.endStart + 10, 0x7FFF);
         }, "open 101"},
        {"name longer than the directory", [](Layout& l) { Put16(l.bytes, l.centralStart + 28, 0xFFFF); },
         "open 101"},
        {"local offset inside the directory",
         [](Layout& l) { Put32(l.bytes, l.centralStart + 42, static_cast<DWORD>(l.centralStart + 4)); },
         "open 101"},
        {"spanned archive", [](Layout& l) { Put16(l.bytes, l.endStart + 4, 1); }, "open 101"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so damage does not add up.
        Layout l = MakeArchive();
        c.damage(l);
        EXPECT_EQ(Outcome(l.bytes), c.want);
    }
}

TEST(ZipDamage, EveryTruncationFails)
{
    Layout l = MakeArchive();
    // Lengths 0, 13, 26 and so on, each short of the full size, so every pass really cuts
    // something off.
    for (size_t n = 0; n < l.bytes.size(); n += 13) {
        SCOPED_TRACE(n);
        std::string outcome = Outcome(l.bytes.substr(0, n));
        // An archive that opened would give a text starting with "a.txt" instead, or an empty one
        // if it listed no entries.
        EXPECT_EQ(outcome.substr(0, 5), "open ");
        // The failure must arrive as a CZipException, not as some other MFC exception.
        EXPECT_EQ(outcome.find("other"), std::string::npos);
    }
}
