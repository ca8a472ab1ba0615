/*
 * Checks the process list twice over: its static parsers on data built in memory, and a live
 * CProcessList against the running test program. BuildPerfData lays out a performance data block
 * with known processes, which ParsePerfData must turn into a map from decimal id to name; the same
 * block is then cut short and overwritten field by field to show that bad lengths and offsets are
 * survived. The live tests use the test program itself as the known process, since its id and path
 * can be asked of the system, and end a suspended second copy of it.
 */
#include "CProcessList.h"

#include <gtest/gtest.h>

#include <string.h>
#include <winperf.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const DWORD kProcessObject = 230;  // "Process"
const DWORD kIdCounter = 784;      // "ID Process"
const DWORD kTimeCounter = 6;      // "% Processor Time", a counter before the id

// Only points at the name, so the string behind it must outlive the instance and each
// BuildPerfData call that uses it.
struct Instance
{
    const wchar_t* name;
    DWORD id;
};

// Writes a value at any offset and grows the buffer as needed, with zeros in any gap. That permits
// writing out of order: headers can follow once the sizes in them are known. The bytes are copied
// because an offset need not suit the alignment of T.
template <typename T>
void Put(std::vector<BYTE>& buf, size_t offset, const T& value)
{
    if (buf.size() < offset + sizeof(T))
        buf.resize(offset + sizeof(T));
    memcpy(&buf[offset], &value, sizeof(T));
}

// A performance data block as the system returns it for the process object:
// the data header, one object with two counter definitions, then per instance
// its definition, its UTF-16 name (padded to 8 bytes) and its counter block
// (length, 8 bytes of processor time, the 4-byte process id, 4 bytes padding).
std::vector<BYTE> BuildPerfData(const std::vector<Instance>& instances)
{
    std::vector<BYTE> buf;
    PERF_DATA_BLOCK header = {};
    memcpy(header.Signature, L"PERF", sizeof(header.Signature));
    header.LittleEndian = 1;
    header.Version = PERF_DATA_VERSION;
    header.HeaderLength = sizeof(PERF_DATA_BLOCK);
    header.NumObjectTypes = 1;
    // The object starts straight after the data header, and the later offsets are built up from
    // here.
    const size_t object = sizeof(PERF_DATA_BLOCK);

    // CounterOffset counts from the start of an instance's counter block: the time takes bytes 8
    // to 15 and the id bytes 16 to 19. A parser that took the first counter instead of the one
    // asked for would read the time as an id.
    PERF_COUNTER_DEFINITION time = {};
    time.ByteLength = sizeof(PERF_COUNTER_DEFINITION);
    time.CounterNameTitleIndex = kTimeCounter;
    time.CounterSize = 8;
    time.CounterOffset = 8;
    // Starts as a copy of the time definition, so only the index, size and offset need replacing.
    PERF_COUNTER_DEFINITION id = time;
    id.CounterNameTitleIndex = kIdCounter;
    id.CounterSize = 4;
    id.CounterOffset = 16;
    Put(buf, object + sizeof(PERF_OBJECT_TYPE), time);
    Put(buf, object + sizeof(PERF_OBJECT_TYPE) + sizeof(time), id);

    PERF_OBJECT_TYPE type = {};
    type.HeaderLength = sizeof(PERF_OBJECT_TYPE);
    // Covers the object header and both counter definitions, and thereby also gives the distance
    // from the object to its first instance.
    type.DefinitionLength = sizeof(PERF_OBJECT_TYPE) + 2 * sizeof(PERF_COUNTER_DEFINITION);
    type.ObjectNameTitleIndex = kProcessObject;
    type.NumCounters = 2;
    type.NumInstances = static_cast<LONG>(instances.size());

    size_t at = object + type.DefinitionLength;
    for (const Instance& i : instances) {
        // Counts bytes, not characters, and includes the terminating NUL: "Idle" gives (4 + 1) * 2
        // = 10.
        DWORD nameBytes = static_cast<DWORD>((wcslen(i.name) + 1) * sizeof(wchar_t));
        PERF_INSTANCE_DEFINITION def = {};
        def.NameOffset = sizeof(PERF_INSTANCE_DEFINITION);
        def.NameLength = nameBytes;
        // Rounds up to a multiple of 8 so that the counter block behind the name is aligned. For
        // "Idle" the 24-byte definition plus 10 name bytes is 34; 34 + 7 = 41, and clearing the
        // low three bits leaves 40.
        def.ByteLength = (sizeof(PERF_INSTANCE_DEFINITION) + nameBytes + 7) & ~7u;
        def.UniqueID = PERF_NO_UNIQUE_ID;
        Put(buf, at, def);
        for (DWORD k = 0; k < nameBytes / 2; ++k)
            Put(buf, at + def.NameOffset + 2 * k, static_cast<WORD>(i.name[k]));
        size_t block = at + def.ByteLength;
        // The block length of 24 includes the length field itself, the 4-byte gap after it and the
        // trailing padding. The next instance is found by adding it, so it must agree with the
        // offsets written below.
        PERF_COUNTER_BLOCK counters = {24};
        Put(buf, block, counters);
        Put(buf, block + 8, 12345678ULL);
        Put(buf, block + 16, i.id);
        Put(buf, block + 20, DWORD(0));
        at = block + counters.ByteLength;
    }
    // The totals are known only after the last instance, so both headers are written at the end,
    // into the space that the earlier writes left for them.
    type.TotalByteLength = static_cast<DWORD>(at - object);
    Put(buf, object, type);
    header.TotalByteLength = static_cast<DWORD>(at);
    Put(buf, 0, header);
    return buf;
}

std::string Listed(const CMapStringToString& processes)
{
    // Sorted by id, so the text does not depend on the map's order.
    std::vector<std::pair<unsigned long, std::string>> items;
    // GetNextAssoc moves pos on and sets it to NULL after the last pair, which ends the loop.
    for (POSITION pos = processes.GetStartPosition(); pos != NULL;) {
        CString id, name;
        processes.GetNextAssoc(pos, id, name);
        // The id becomes a number so that it sorts by value; as text, "1234" would come before
        // "4".
        items.emplace_back(strtoul(id, NULL, 10), std::string(name));
    }
    std::sort(items.begin(), items.end());
    std::string s;
    for (const auto& i : items)
        s += (s.empty() ? "" : "|") + std::to_string(i.first) + "=" + i.second;
    return s;
}

// "_Total" carries a nonzero id, so only its name can exclude it, whereas "Idle" can be dropped
// for its id 0. The accented name shows the conversion from UTF-16, and the order differs from the
// sorted result.
const std::vector<Instance> kInstances = {
    {L"Idle", 0}, {L"System", 4}, {L"explorer", 1234}, {L"_Total", 99}, {L"qu\u00e9ry", 77},
};

TEST(ProcessListTest, PerfDataGivesIdsAndNames)
{
    std::vector<BYTE> data = BuildPerfData(kInstances);
    CMapStringToString processes;
    ASSERT_TRUE(CProcessList::ParsePerfData(data.data(), static_cast<DWORD>(data.size()), kProcessObject,
                                            kIdCounter, processes));
    // Id 0 and "_Total" are left out; names come to the process code page.
    EXPECT_EQ("4=System|77=qu\xe9ry|1234=explorer", Listed(processes));

    CMapStringToString none;
    // An object index that is not in the block, a counter index that the object does not define,
    // and no data at all must each be refused.
    EXPECT_FALSE(CProcessList::ParsePerfData(data.data(), static_cast<DWORD>(data.size()), 232, kIdCounter, none));
    EXPECT_FALSE(CProcessList::ParsePerfData(data.data(), static_cast<DWORD>(data.size()), kProcessObject, 785, none));
    EXPECT_FALSE(CProcessList::ParsePerfData(NULL, 0, kProcessObject, kIdCounter, none));
}

// With 300 instances the result must stop at 256 entries without failing, and must keep the first
// ones in block order.
TEST(ProcessListTest, PerfDataStopsAt256Instances)
{
    std::vector<std::wstring> names;
    std::vector<Instance> instances;
    for (DWORD i = 1; i <= 300; ++i)
        names.push_back(L"p" + std::to_wstring(i));
    // A separate loop on purpose: adding to names can move its strings, and pointers taken before
    // the vector was complete could dangle.
    for (DWORD i = 1; i <= 300; ++i)
        instances.push_back({names[i - 1].c_str(), i});
    std::vector<BYTE> data = BuildPerfData(instances);
    CMapStringToString processes;
    ASSERT_TRUE(CProcessList::ParsePerfData(data.data(), static_cast<DWORD>(data.size()), kProcessObject,
                                            kIdCounter, processes));
    EXPECT_EQ(256, processes.GetCount());
    CString name;
    // Ids start at 1, so instance 256 is the last one kept and 257 the first one dropped.
    EXPECT_TRUE(processes.Lookup("256", name));
    EXPECT_FALSE(processes.Lookup("257", name));
}

TEST(ProcessListTest, DamagedPerfDataIsRefused)
{
    const std::vector<BYTE> good = BuildPerfData(kInstances);
    const size_t object = sizeof(PERF_DATA_BLOCK);
    const size_t firstInstance = object + sizeof(PERF_OBJECT_TYPE) + 2 * sizeof(PERF_COUNTER_DEFINITION);

    // Every truncation: never a read past the end, never a success.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        // A vector of exactly n bytes, so a read beyond the end leaves the allocation instead of
        // landing in the rest of the good block. With n = 0 it also covers an empty buffer.
        std::vector<BYTE> cut(good.begin(), good.begin() + n);
        CMapStringToString processes;
        EXPECT_FALSE(CProcessList::ParsePerfData(cut.data(), static_cast<DWORD>(n), kProcessObject, kIdCounter,
                                                 processes));
    }

    struct Case
    {
        const char* name;
        size_t offset;
        DWORD value;
    };
    // Each row overwrites four bytes of the good block. The large values are picked near the top
    // of the range so that a careless 32-bit sum wraps round: 0xFFFFFFFE plus the 4 bytes of an id
    // gives 2, which looks as if it were inside the block.
    const Case kCases[] = {
        {"signature", 0, 0x0058},
        {"object header length far out", object + offsetof(PERF_OBJECT_TYPE, HeaderLength), 0xFFFFFFF0},
        {"definition length far out", object + offsetof(PERF_OBJECT_TYPE, DefinitionLength), 0xFFFFFFF0},
        {"counter length zero",
         object + sizeof(PERF_OBJECT_TYPE) + offsetof(PERF_COUNTER_DEFINITION, ByteLength), 0},
        {"id offset outside its block",
         object + sizeof(PERF_OBJECT_TYPE) + sizeof(PERF_COUNTER_DEFINITION) +
             offsetof(PERF_COUNTER_DEFINITION, CounterOffset),
         0xFFFFFFFE},
        {"instance count huge", object + offsetof(PERF_OBJECT_TYPE, NumInstances), 0x7FFFFFFF},
        {"instance length zero", firstInstance + offsetof(PERF_INSTANCE_DEFINITION, ByteLength), 0},
        {"name offset far out", firstInstance + offsetof(PERF_INSTANCE_DEFINITION, NameOffset), 0xFFFFFFFF},
        {"name length far out", firstInstance + offsetof(PERF_INSTANCE_DEFINITION, NameLength), 0x7FFFFFFF},
        {"no process object", object + offsetof(PERF_OBJECT_TYPE, ObjectNameTitleIndex), 231},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bad = good;
        memcpy(&bad[c.offset], &c.value, sizeof(c.value));
        CMapStringToString processes;
        // The result is ignored, because some of the damage may still leave usable instances. What
        // counts is that the call returns and yields no more than the three names the good block
        // holds.
        CProcessList::ParsePerfData(bad.data(), static_cast<DWORD>(bad.size()), kProcessObject, kIdCounter,
                                    processes);
        EXPECT_LE(processes.GetCount(), 3);
    }
}

TEST(ProcessListTest, CounterNames)
{
    // The names are split into separate literals because a digit directly after \0 would be read
    // as part of the octal escape: "\01847" would begin with the character \01. The list
    // alternates index and name, and the NUL that ends the literal closes it.
    static const char kNames[] = "1\0" "1847\0" "230\0" "Process\0" "784\0" "ID Process\0" "6\0" "% Processor Time\0";
    const DWORD size = sizeof(kNames);
    // The search ignores case, and an index of 0 means that the name was not found.
    EXPECT_EQ(230u, CProcessList::FindCounterIndex(kNames, size, "process"));
    EXPECT_EQ(784u, CProcessList::FindCounterIndex(kNames, size, "id process"));
    EXPECT_EQ(0u, CProcessList::FindCounterIndex(kNames, size, "thread"));
    // A list cut inside a name and without its final NUL ends the search.
    EXPECT_EQ(0u, CProcessList::FindCounterIndex(kNames, 24, "id process"));
    // The first 19 bytes reach just past the NUL of "Process", so this name is complete and must
    // be found although the next entry is cut.
    EXPECT_EQ(230u, CProcessList::FindCounterIndex(kNames, 20, "process"));
}

TEST(ProcessListTest, ToolHelpNames)
{
    struct Case
    {
        const char* exeFile;
        const char* name;
    };
    // The folder is dropped in every case. An .exe or .dll extension stays, whatever its case;
    // another extension is removed, but only the last one, so "archive.tar.gz" becomes
    // "archive.tar".
    const Case kCases[] = {
        {"notepad.exe", "notepad.exe"},       {"C:\\WINDOWS\\EXPLORER.EXE", "EXPLORER.EXE"},
        {"helper.Dll", "helper.Dll"},         {"daemon", "daemon"},
        {"tool.bin", "tool"},                 {"archive.tar.gz", "archive.tar"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.exeFile);
        EXPECT_STREQ(c.name, CProcessList::ProcessNameFromExeFile(c.exeFile));
    }
}

std::string OwnModulePath()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    return path;
}

TEST(ProcessListTest, FindsItsOwnProcess)
{
    CString ownId;
    // The map is keyed by the id as decimal text, so the own id has to be formatted the same way
    // for the lookup.
    ownId.Format("%u", static_cast<unsigned>(GetCurrentProcessId()));
    std::string own = OwnModulePath();
    std::string ownName = own.substr(own.rfind('\\') + 1);

    struct Case
    {
        const char* name;
        bool toolHelp;
    };
    const Case kCases[] = {{"bound for the platform", false}, {"tool help", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case: the first runs with the binding the class picks by itself,
        // the second switches to tool help before anything is listed.
        CProcessList list;
        if (c.toolHelp) {
            ASSERT_TRUE(list.BindToolHelp());
        }

        CMapStringToString processes;
        ASSERT_TRUE(list.GetProcesses(processes));
        CString name;
        ASSERT_TRUE(processes.Lookup(ownId, name));
        // The performance data names a process without its extension.
        EXPECT_EQ(0, CString(ownName.c_str()).Left(name.GetLength()).CompareNoCase(name)) << name;
        if (c.toolHelp) {
            EXPECT_STREQ(ownName.c_str(), name);
        }

        CStringList modules;
        // Id 0 stands for the calling process here, as the list is expected to hold the path of
        // this program, in upper case.
        ASSERT_TRUE(list.GetModules(0, modules));
        CString upper(own.c_str());
        upper.MakeUpper();
        EXPECT_TRUE(modules.Find(upper) != NULL);
        CString previous;
        for (POSITION pos = modules.GetHeadPosition(); pos != NULL;) {
            const CString& m = modules.GetNext(pos);
            // The modules must come in ascending order. The comparison starts from an empty
            // string, which no entry can precede, and equal neighbours are accepted.
            EXPECT_LE(previous.Compare(m), 0) << m;
            previous = m;
        }

        EXPECT_EQ(0, list.GetProcessExePath(GetCurrentProcessId()).CompareNoCase(own.c_str()));
        // A search lists the modules of every process it is given, which is
        // slow under Wine: the searches run over a short list, once.
        if (c.toolHelp)
            continue;
        // Tool help lists the idle process as id 0; it never runs our program.
        CMapStringToString few;
        few.SetAt("0", "[System Process]");
        few.SetAt(ownId, name);
        EXPECT_EQ(GetCurrentProcessId(), list.GetProcessIdByPath(own.c_str(), few));
        // The same program is searched for by its short 8.3 path, so the search must recognise two
        // spellings of one file. Only the own process may be found, not the idle entry next to it.
        char shortOwn[MAX_PATH] = "";
        ASSERT_GT(GetShortPathNameA(own.c_str(), shortOwn, MAX_PATH), 0u);
        CMapStringToString found;
        EXPECT_TRUE(list.FindProcessesByPath(shortOwn, few, found));
        EXPECT_EQ(1, found.GetCount());
        EXPECT_TRUE(found.Lookup(ownId, name));
        // A path that no process runs gives id 0, which therefore cannot be told from a match on
        // the idle process.
        EXPECT_EQ(0u, list.GetProcessIdByPath("C:\\no such program.exe", few));
    }
}

TEST(ProcessListTest, TerminatesAProcess)
{
    std::string own = OwnModulePath();
    // The quotes keep a path with spaces together as one argument. The option would make the copy
    // list its tests and quit, so even a resumed child could not run this test again and start
    // further children.
    std::string command = "\"" + own + "\" --gtest_list_tests";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // Started suspended, the child cannot finish by itself, so its end must come from
    // TerminateProcessById. The writable &command[0] is needed because the command line parameter
    // is not const.
    ASSERT_TRUE(CreateProcessA(own.c_str(), &command[0], NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL, &si, &pi));
    CProcessList list;
    EXPECT_FALSE(list.TerminateProcessById(0));
    EXPECT_TRUE(list.TerminateProcessById(pi.dwProcessId));
    // Termination completes asynchronously, so the exit code is read only after the process handle
    // is signalled; before that it could still be the code for a running process.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    // Exit code 1 is the one given by the termination.
    EXPECT_EQ(1u, code);
    // Both handles belong to the test. The process handle remains usable after the child has
    // ended, which the wait and the exit code query rely on.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace
