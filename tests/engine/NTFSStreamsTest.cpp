/*
 * Checks how a file's named streams are collected, saved to a ".streams" file and restored from
 * one, with an in-memory store in place of the system's. A CNTFSStreamSet is given a path first;
 * it then either collects from the store and saves, or reads a streams file and writes through the
 * store, and the tests compare the resulting bytes and recorded writes. The fake store registers
 * itself when built and puts the earlier one back when destroyed, so sets must be used within its
 * lifetime. One test briefly brings back the system's store to run it on plain files, and the last
 * part asks the process token about a privilege.
 */
#include <afx.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CNTFSStreamSet.h"
#include "CNTFSStreamStore.h"
#include "EngineTestFixture.h"
#include "TestSupport.h"

namespace {

// Named streams kept in memory, since Wine has none: the listing per file,
// and the content per "file:name".
class FakeStreamStore : public CNTFSStreamStore
{
public:
    // The store in force until now is kept, because the destructor hands it back; overlapping
    // stores must therefore be destroyed in reverse order.
    FakeStreamStore() { m_pPrevious = SetNTFSStreamStore(this); }
    ~FakeStreamStore() override { SetNTFSStreamStore(m_pPrevious); }

    // The lookup is by exact path, case included. On a miss "out" keeps its old content, so
    // callers have to go by the result.
    BOOL ListStreams(const CString& path, std::vector<Record>& out) override
    {
        auto it = lists.find(path.GetString());
        if (it == lists.end())
            return FALSE;
        out = it->second;
        return TRUE;
    }
    // Copies the smaller of the two sizes and still reports success, so a buffer larger than the
    // content keeps its old bytes at the end.
    BOOL ReadStream(const CString& streamPath, BYTE* buffer, DWORD size) override
    {
        auto it = streams.find(streamPath.GetString());
        if (it == streams.end())
            return FALSE;
        // The template argument is spelled out because DWORD and size() have different types, and
        // std::min cannot deduce one from both.
        memcpy(buffer, it->second.data(), std::min<size_t>(size, it->second.size()));
        return TRUE;
    }
    // Logs the path in call order and replaces the content whole. The string is built from pointer
    // and size, so zero bytes inside the data are kept.
    BOOL WriteStream(const CString& streamPath, const BYTE* data, DWORD size) override
    {
        writes.push_back(streamPath.GetString());
        streams[streamPath.GetString()] = std::string(reinterpret_cast<const char*>(data), size);
        return TRUE;
    }
    BOOL SupportsNamedStreams(const CString& path) override
    {
        volumesAsked.push_back(path.GetString());
        return namedStreams;
    }

    std::map<std::string, std::vector<Record>> lists;
    std::map<std::string, std::string> streams;
    std::vector<std::string> writes;
    std::vector<std::string> volumesAsked;
    BOOL namedStreams = TRUE;

private:
    CNTFSStreamStore* m_pPrevious;
};

// "My Notes.txt.streams" with the streams "Zone" (3 bytes "abc") and
// "empty" (size 0).
const std::string kTwoStreams = std::string(
    "\x02\x00"                   // stream count
    "\xFF\xFF"                   // new class
    "\x00\x00"                   // schema 0
    "\x0E\x00"                   // name length 14
    "CNTFSStreamObj"             //
    "\x00\x00\x00\x00"           // reserved
    "\x04" "Zone"                // name
    "\x03\x00\x00\x00"           // size 3
    "abc"                        // data
    "\x01\x80"                   // the class written first
    "\x00\x00\x00\x00"           // reserved
    "\x05" "empty"               // name
    "\x00\x00\x00\x00",          // size 0, no data
    2 + 2 + 2 + 2 + 14 + 4 + 5 + 4 + 3 + 2 + 4 + 6 + 4);

// One stream record after the class record, for the damaged-file cases.
std::string OneStream(const std::string& nameField, const std::string& sizeAndData)
{
    // The length 8 is passed because the literal holds zero bytes and would otherwise end after
    // its first byte. It spells count 1, the new-class tag, schema 0 and name length 14, the
    // length of "CNTFSStreamObj".
    return std::string("\x01\x00\xFF\xFF\x00\x00\x0E\x00", 8) + "CNTFSStreamObj" + std::string(4, '\0') +
           nameField + sizeAndData;
}

// The raw bytes of n, lowest first: 3 gives 03 00 00 00 and -1 gives FF FF FF FF.
std::string Size(LONG n)
{
    return std::string(reinterpret_cast<const char*>(&n), 4);
}

class NTFSStreamsTest : public EngineTestFixture
{
protected:
    // The path is the same on every call, so the cases of a loop reuse one file and must be done
    // with it before the next call.
    CString WriteStreamsFile(const std::string& bytes)
    {
        CString path = Folder() + "\\in.streams";
        qxtest::WriteFileBytes(path.GetString(), bytes);
        return path;
    }
    // Built with the fixture, so it is already registered when a test body starts, and
    // unregistered only when the fixture object goes.
    FakeStreamStore store;
};

// Three records go in and two streams come out, as the unnamed one is the file's own content. The
// saved file must match kTwoStreams byte for byte, 54 bytes, with the empty stream recorded beside
// the one that has data.
TEST_F(NTFSStreamsTest, CollectsNamedStreamsAndSavesThemInTheStoredFormat)
{
    const CString file = "C:\\data\\My Notes.txt";
    store.lists[file.GetString()] = {
        {L"::$DATA", 100},            // the main content
        {L":Zone:$DATA", 3},
        {L":empty:$DATA", 0},
    };
    store.streams["C:\\data\\My Notes.txt:Zone"] = "abc";

    CNTFSStreamSet set;
    set.SetPath(file);
    ASSERT_TRUE(set.CollectStreams());
    ASSERT_EQ(2, set.m_arrStreams.GetSize());
    CString out;
    ASSERT_TRUE(set.SaveStreamsFile(out));
    EXPECT_STREQ("My Notes.txt.streams", PathFindFileNameA(out));
    EXPECT_EQ(kTwoStreams, qxtest::ReadFileBytes(out.GetString()));
    DeleteFileA(out);
    // RemoveDirectoryA takes only an empty folder, hence the file is deleted first.
    RemoveDirectoryA(out.Left(out.ReverseFind('\\')));
}

// Of four records two may stay. Cut to 32 bits, 0x100000005 would become 5 and pass for a small
// stream, so the size has to be checked before it is narrowed.
TEST_F(NTFSStreamsTest, ListingKeepsNamedStreamsOnly)
{
    const CString file = "C:\\f.bin";
    store.lists[file.GetString()] = {
        {L"::$data", 9},                  // main content, any case
        {L":a:$DATA", 1},
        {L":b", 0x100000005ull},          // 4 GiB and more: cannot be kept
        {L":c:$DATA", 0x7FFFFFFF},        // the largest size that fits
    };
    CNTFSStreamSet set;
    set.SetPath(file);
    ASSERT_TRUE(set.CollectStreams());
    ASSERT_EQ(2, set.m_arrStreams.GetSize());
    EXPECT_STREQ("a", set.m_arrStreams.GetStream(0)->m_csName);
    EXPECT_EQ(1, set.m_arrStreams.GetStream(0)->m_nSize);
    EXPECT_STREQ("c", set.m_arrStreams.GetStream(1)->m_csName);
    EXPECT_EQ(0x7FFFFFFF, set.m_arrStreams.GetStream(1)->m_nSize);
    // Listing alone must not set aside a buffer, which for this stream would take 2,147,483,647
    // bytes.
    EXPECT_TRUE(set.m_arrStreams.GetStream(1)->m_pData == NULL);

    // A file the lister cannot open.
    set.SetPath("C:\\missing.bin");
    // The set still holds two streams from the first listing; a failed one must drop them, not
    // leave another file's streams under the new path.
    EXPECT_FALSE(set.CollectStreams());
    EXPECT_EQ(0, set.m_arrStreams.GetSize());
}

// Without a single byte of stream data there is nothing to save: the call answers FALSE and leaves
// the output path alone, which the "unchanged" text shows. An empty stream is saved only next to
// one with data.
TEST_F(NTFSStreamsTest, NothingIsSavedWithoutStreamData)
{
    struct Case
    {
        const char* name;
        std::vector<CNTFSStreamStore::Record> records;
    };
    const Case kCases[] = {
        {"main content only", {{L"::$DATA", 5}}},
        {"empty streams only", {{L"::$DATA", 5}, {L":x:$DATA", 0}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        store.lists["C:\\f"] = c.records;
        CNTFSStreamSet set;
        set.SetPath("C:\\f");
        ASSERT_TRUE(set.CollectStreams());
        CString out = "unchanged";
        EXPECT_FALSE(set.SaveStreamsFile(out));
        EXPECT_STREQ("unchanged", out);
    }
}

// The set's path differs from the one the data came from, which shows that the target is built
// from SetPath and the stream name, not from anything in the streams file.
TEST_F(NTFSStreamsTest, RestoreWritesStreamsWithData)
{
    CString in = WriteStreamsFile(kTwoStreams);
    CNTFSStreamSet set;
    set.SetPath("D:\\back\\My Notes.txt");
    ASSERT_TRUE(set.RestoreStreams(in));
    // The empty stream is listed but not written back.
    ASSERT_EQ(1u, store.writes.size());
    EXPECT_EQ("D:\\back\\My Notes.txt:Zone", store.writes[0]);
    EXPECT_EQ("abc", store.streams["D:\\back\\My Notes.txt:Zone"]);
    // Leaving out the empty stream is normal and must not add a line to the run report.
    EXPECT_EQ(0, theBackupManager.m_arrRunReport.GetSize());
}

// A bad name is not a damaged file: the restore still answers TRUE, but writes nothing and leaves
// one report line that names the target file.
TEST_F(NTFSStreamsTest, RestoreRefusesNamesThatLeaveTheFile)
{
    struct Case
    {
        const char* name;
        std::string nameField;
    };
    // The first byte of a field is the name's length, so the lengths passed are one more: "a/b"
    // has 3 characters and a field of 4. Literals are split where the name starts with a hex
    // digit, since "\x03a" would be read as one escape.
    const Case kCases[] = {
        {"parent folder", std::string("\x06..\\x.t", 7)},
        {"slash", std::string("\x03" "a/b", 4)},
        {"second colon", std::string("\x06" "a:$BAD", 7)},
        {"drive", std::string("\x05" "C:\\xx", 6)},
        {"empty name is the main content", std::string("\x00", 1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The writes and the global report outlive a case, so both are emptied to make the counts
        // below belong to this case alone.
        store.writes.clear();
        theBackupManager.m_arrRunReport.RemoveAll();
        CString in = WriteStreamsFile(OneStream(c.nameField, Size(2) + "zz"));
        CNTFSStreamSet set;
        set.SetPath("D:\\f.txt");
        EXPECT_TRUE(set.RestoreStreams(in));
        EXPECT_TRUE(store.writes.empty());
        ASSERT_EQ(1, theBackupManager.m_arrRunReport.GetSize());
        EXPECT_NE(-1, theBackupManager.m_arrRunReport[0].Find("D:\\f.txt"));
    }
}

// A file that cannot be read to its end must answer FALSE, write no stream and leave the set
// empty, even if some of its records were whole.
TEST_F(NTFSStreamsTest, DamagedStreamsFileRestoresNothing)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Size(100) is followed by 3 bytes, so 97 are missing. In the count case substr(2) drops the
    // true count and 5 takes its place: "Zone" is whole there, yet must not be written, so reading
    // has to finish before writing begins. The last case has a matching name length, 15, and
    // differs by class alone.
    const Case kCases[] = {
        {"empty file", ""},
        {"data shorter than its size", OneStream("\x01" "a", Size(100) + "abc")},
        {"size far beyond the file", OneStream("\x01" "a", Size(0x7FFFFFFF) + "abc")},
        {"negative size", OneStream("\x01" "a", Size(-1) + "abc")},
        {"count larger than the records", std::string("\x05\x00", 2) + kTwoStreams.substr(2)},
        {"another class", std::string("\x01\x00\xFF\xFF\x00\x00\x0F\x00", 8) + "CAutoExcludeObj" +
                              std::string(4, '\0') + "\x01" "a"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        store.writes.clear();
        CString in = WriteStreamsFile(c.bytes);
        CNTFSStreamSet set;
        set.SetPath("D:\\f.txt");
        EXPECT_FALSE(set.RestoreStreams(in));
        EXPECT_TRUE(store.writes.empty());
        EXPECT_EQ(0, set.m_arrStreams.GetSize());
    }

    CNTFSStreamSet set;
    set.SetPath("D:\\f.txt");
    CString missing = Folder() + "\\none.streams";
    EXPECT_FALSE(set.RestoreStreams(missing));
}

// 70000 bytes do not fit a 16-bit length, which would leave 4464. As 7 is odd, i * 7 runs through
// all 256 byte values, zero included, so text handling would show.
TEST_F(NTFSStreamsTest, RoundTripKeepsBinaryContent)
{
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>(i * 7);
    // "unreadable" is listed with 4 bytes but has no content in the store, so reading it fails.
    store.lists["C:\\a"] = {{L":big:$DATA", big.size()}, {L":unreadable:$DATA", 4}};
    store.streams["C:\\a:big"] = big;

    CNTFSStreamSet set;
    set.SetPath("C:\\a");
    ASSERT_TRUE(set.CollectStreams());
    CString out;
    ASSERT_TRUE(set.SaveStreamsFile(out));

    // A second set is used so that the restored bytes can come from the saved file alone.
    CNTFSStreamSet restore;
    restore.SetPath("E:\\b");
    ASSERT_TRUE(restore.RestoreStreams(out));
    EXPECT_EQ(big, store.streams["E:\\b:big"]);
    // A stream that could not be read is kept as zeros of its size.
    EXPECT_EQ(std::string(4, '\0'), store.streams["E:\\b:unreadable"]);
    DeleteFileA(out);
    RemoveDirectoryA(out.Left(out.ReverseFind('\\')));
}

// The system's store, on what Wine has: plain files stand in for streams.
TEST_F(NTFSStreamsTest, SystemStoreOnPlainFiles)
{
    // With no store set, the getter yields the system's. The fake goes back at once, as the end of
    // this test needs it; the system's store is then used through the reference.
    SetNTFSStreamStore(NULL);
    CNTFSStreamStore& system = GetNTFSStreamStore();
    SetNTFSStreamStore(&store);

    const CString path = Folder() + "\\plain.bin";
    qxtest::WriteFileBytes(path.GetString(), "0123456789");
    // Writing replaces a longer content whole: no old tail stays behind.
    ASSERT_TRUE(system.WriteStream(path, reinterpret_cast<const BYTE*>("abc"), 3));
    EXPECT_EQ("abc", qxtest::ReadFileBytes(path.GetString()));
    BYTE buffer[3] = {};
    ASSERT_TRUE(system.ReadStream(path, buffer, 3));
    EXPECT_EQ(0, memcmp(buffer, "abc", 3));
    EXPECT_FALSE(system.ReadStream(Folder() + "\\none", buffer, 3));

    // Listing a plain file never fails, whatever the system answers about streams.
    std::vector<CNTFSStreamStore::Record> records;
    EXPECT_TRUE(system.ListStreams(path, records));
    for (const CNTFSStreamStore::Record& r : records)
        EXPECT_EQ(0, _wcsicmp(L"::$DATA", r.name.c_str())) << "no named streams on this file";
    EXPECT_FALSE(system.ListStreams(Folder() + "\\none", records));

    // The system's answer for the volume; Wine reports no volume with named
    // streams, so only the "no" answer is ever seen here.
    char root[MAX_PATH];
    // The first three characters form the root, such as "C:\", with the trailing backslash that
    // GetVolumeInformationA requires.
    lstrcpynA(root, path.Left(3), MAX_PATH);
    DWORD flags = 0;
    ASSERT_TRUE(GetVolumeInformationA(root, NULL, 0, NULL, NULL, &flags, NULL, 0));
    // Both sides are reduced to bool, because a BOOL may hold any nonzero value for yes.
    EXPECT_EQ((flags & FILE_NAMED_STREAMS) != 0, system.SupportsNamedStreams(path) != FALSE);

    // A stream set asks the store about its file's volume, both answers.
    CNTFSStreamSet set;
    set.SetPath(path);
    for (BOOL namedStreams : {TRUE, FALSE}) {
        store.namedStreams = namedStreams;
        EXPECT_EQ(namedStreams, set.IsStreamVolume());
    }
    // Two questions must give two entries: the answer is asked for anew each time, so a change of
    // the store's answer is seen.
    EXPECT_EQ((std::vector<std::string>{path.GetString(), path.GetString()}), store.volumesAsked);
}

}  // namespace

namespace {

// Whether the process token holds the privilege switched on, as the system says.
bool PrivilegeEnabled(const char* name)
{
    LUID luid = {};
    if (!LookupPrivilegeValueA(NULL, name, &luid))
        return false;
    HANDLE token = NULL;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    // This first call fails by design and yields the size needed; the second one fills the buffer.
    GetTokenInformation(token, TokenPrivileges, NULL, 0, &size);
    std::vector<BYTE> buffer(size);
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        const TOKEN_PRIVILEGES* p = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        // A privilege the token does not list at all leaves the result false, the same as one that
        // is listed but switched off.
        for (DWORD i = 0; i < p->PrivilegeCount; i++)
            if (p->Privileges[i].Luid.LowPart == luid.LowPart && p->Privileges[i].Luid.HighPart == luid.HighPart)
                enabled = (p->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    CloseHandle(token);
    return enabled;
}

// The token is asked as well, since AdjustTokenPrivileges can report success without granting a
// privilege that the token does not hold. The account running the test must therefore have the
// backup privilege.
TEST(NTFSStreamsPrivilege, EnablesANamedPrivilege)
{
    ASSERT_TRUE(EnablePrivilege(SE_BACKUP_NAME));
    EXPECT_TRUE(PrivilegeEnabled(SE_BACKUP_NAME));
    EXPECT_FALSE(EnablePrivilege("SeNoSuchPrivilege"));
}

}  // namespace
