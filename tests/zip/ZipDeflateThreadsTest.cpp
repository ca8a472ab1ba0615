// Deflate on several threads: archives written with one thread and with
// eight are the same bytes (the traditional cipher's random header aside),
// read back here and, through the oracle folder, by unzip, 7z and Python's
// zipfile; a stopped add leaves no worker behind.
#include <gtest/gtest.h>
#include <TestSupport.h>
#include <tlhelp32.h>
#include "CZipArchive.h"
#include "CZipFileSegment.h"
#include "ZipTestTree.h"

using ziptest::TreeFile;

namespace {

const int kThreads = 8;
const DWORD kBlock = 131072;

// Text that deflates to about a third, with some noise so that the blocks'
// sizes vary.
std::string MixedBytes(size_t n, unsigned seed)
{
    std::string s;
    std::string noise = ziptest::NoiseBytes(4096, seed);
    for (unsigned i = 0; s.size() < n; i++) {
        s += "record " + std::to_string(i * 7919u % 100003u) + " value " + std::to_string(i * seed % 977u) + "\r\n";
        if (i % 50 == 0)
            s += noise.substr(i % 4000, 40);
    }
    s.resize(n);
    return s;
}

std::vector<TreeFile> BlockTree()
{
    std::vector<TreeFile> tree = ziptest::SampleTree();
    tree.push_back({"big\\mixed.txt", MixedBytes(1500000, 3)});
    tree.push_back({"big\\noise.bin", ziptest::NoiseBytes(3 * kBlock + 17, 11)});   // stored again
    tree.push_back({"big\\two_blocks.txt", MixedBytes(2 * kBlock, 5)});              // ends on a block
    tree.push_back({"big\\one_over.txt", MixedBytes(kBlock + 1, 9)});
    tree.push_back({"big\\zeros.dat", std::string(700000, '\0')});
    // Small files, read ahead of the writer on many threads: empty, stored
    // again, one read buffer, one block exactly.
    for (unsigned i = 0; i < 150; i++) {
        const size_t size = i % 10 == 0 ? 0 : (i * 977u) % 9000u;
        std::string name = "small\\s" + std::to_string(i) + ".txt";
        tree.push_back({name, i % 7 == 3 ? ziptest::NoiseBytes(size, i) : MixedBytes(size, i + 1)});
    }
    tree.push_back({"small\\buffer.txt", MixedBytes(CZipAddNewFileInfo::kDefaultBufSize, 43)});
    tree.push_back({"small\\block.txt", MixedBytes(kBlock, 47)});
    tree.push_back({"small\\block.bin", ziptest::NoiseBytes(kBlock, 53)});
    return tree;
}

// Adds the tree's files in order, telling the archive ahead of the next
// ones as the backup does; the number of files it took on.
int AddReadingAhead(CZipArchive& zip, const std::string& src, const std::vector<TreeFile>& tree, int level)
{
    int queued = 0;
    size_t next = 0;
    for (size_t i = 0; i < tree.size(); i++) {
        for (next = std::max(next, i); next < tree.size() && zip.CanReadAhead(); next++) {
            if (tree[next].name.back() != '\\' && zip.ReadAhead((src + "\\" + tree[next].name).c_str(), level))
                ++queued;
        }
        std::string path = src + "\\" + tree[i].name;
        if (!zip.AddNewFile(path.c_str(), tree[i].name.c_str(), level))
            ADD_FAILURE() << tree[i].name;
    }
    return queued;
}

// The archive's bytes with each traditionally enciphered entry deciphered
// and its random header bytes blanked, so that two archives can be compared.
std::string ComparableBytes(const std::string& path, const char* password)
{
    std::string bytes = qxtest::ReadFileBytes(path);
    if (!*password)
        return bytes;
    CZipArchive zip;
    zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
    for (int i = 0; i < zip.GetCount(); i++) {
        CZipFileHeader* h = zip.GetFileInfo(static_cast<WORD>(i));
        if (!h->IsEncrypted())
            continue;
        size_t local = h->m_uOffset;
        size_t nameLength = static_cast<BYTE>(bytes[local + 26]) | static_cast<BYTE>(bytes[local + 27]) << 8;
        size_t extraLength = static_cast<BYTE>(bytes[local + 28]) | static_cast<BYTE>(bytes[local + 29]) << 8;
        BYTE* data = reinterpret_cast<BYTE*>(&bytes[local + 30 + nameLength + extraLength]);
        CZipCryptograph crypt;
        crypt.Init(password, strlen(password));
        crypt.Decode(data, h->m_uComprSize);
        memset(data, 0, CZipCryptograph::kHeaderSize - 1);
    }
    zip.Close();
    return bytes;
}

// A one-entry archive without its entry's time (a stream's entry takes the
// time of the add).
std::string WithoutTime(std::string zip)
{
    const size_t kEndSize = 22;  // end record without comment
    if (zip.size() < 30 + kEndSize)
        return zip;
    zip.replace(10, 4, 4, '\0');  // local header: time and date
    const BYTE* end = reinterpret_cast<const BYTE*>(zip.data() + zip.size() - kEndSize);
    size_t central = end[16] | end[17] << 8 | end[18] << 16 | static_cast<size_t>(end[19]) << 24;
    if (central + 16 <= zip.size())
        zip.replace(central + 12, 4, 4, '\0');
    return zip;
}

std::vector<DWORD> ThreadIds()
{
    std::vector<DWORD> ids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te = {};
    te.dwSize = sizeof(te);
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == GetCurrentProcessId())
            ids.push_back(te.th32ThreadID);
    CloseHandle(snap);
    return ids;
}

class StoppingCallback : public CZipActionCallback
{
public:
    explicit StoppingCallback(ULONGLONG stopAfter) : m_stopAfter(stopAfter) {}
    bool OnProgress(ULONGLONG) override { return m_uTotalSoFar < m_stopAfter; }

private:
    ULONGLONG m_stopAfter;
};

}  // namespace

TEST(ZipDeflateThreads, ArchivesAreTheSameForAnyThreadCount)
{
    struct Case {
        const char* name;
        int level;
        const char* password;  // the traditional one
        int kencKeySize;       // 0: no ".kenc" entries
    };
    const Case kCases[] = {
        {"mt_default", -1, "", 0},
        {"mt_fast", 1, "", 0},
        {"mt_best", 9, "", 0},
        {"mt_password", -1, "Zip2 Secret", 0},
        {"mt_kenc", -1, "", 16},
    };
    std::string oracle = qxtest::OracleFolder();
    std::string base = oracle.empty() ? qxtest::TestFolder() : oracle;
    std::string work = qxtest::TestFolder();
    std::vector<TreeFile> tree = BlockTree();
    std::string src = work + "\\mt.src";
    ziptest::WriteTree(src, tree);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string paths[2];
        const int threads[2] = {1, kThreads};
        for (int t = 0; t < 2; t++) {
            paths[t] = (t == 0 ? work : base) + "\\" + c.name + ".zip";
            CZipArchive zip;
            zip.SetDeflateThreads(threads[t]);
            zip.Open(paths[t].c_str(), CZipArchive::zipCreate);
            zip.SetPassword(c.password);
            if (c.kencKeySize != 0)
                zip.SetEncryption(true, "kenc password", "", c.kencKeySize);
            const int queued = AddReadingAhead(zip, src, tree, c.level);
            // Read ahead with workers only, and never beside the cipher.
            EXPECT_EQ(t == 1 && c.kencKeySize == 0, queued > 100) << queued;
            EXPECT_EQ(0u, zip.GetReadAheadCount());
            zip.Close();
        }
        ASSERT_EQ(ComparableBytes(paths[0], c.password), ComparableBytes(paths[1], c.password));

        // Read back through the layer, then left for the other tools with the
        // tree they must extract (".kenc" entries as the layer reads them
        // with the cipher off).
        CZipArchive zip;
        zip.Open(paths[1].c_str(), CZipArchive::zipOpenReadOnly);
        zip.SetPassword(c.password);
        if (c.kencKeySize != 0)
            zip.SetEncryption(true, "kenc password", "", c.kencKeySize);
        std::string out = work + "\\" + c.name + ".out";
        for (const TreeFile& f : tree) {
            SCOPED_TRACE(f.name);
            if (f.name.back() == '\\')
                continue;  // the other tools see the folders
            int index = zip.FindFile(f.name.c_str());
            ASSERT_GE(index, 0);
            EXPECT_TRUE(zip.TestFile(static_cast<WORD>(index)));
            ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(index), out.c_str(), true, NULL, 65536,
                                        static_cast<DWORD>(f.bytes.size())));
            EXPECT_EQ(qxtest::ReadFileBytes(out + "\\" + f.name), f.bytes);
        }
        if (oracle.empty())
            continue;
        std::string expected = base + "\\" + c.name + ".src";
        if (c.kencKeySize == 0) {
            ziptest::WriteTree(expected, tree);
        } else {
            zip.SetEncryption(false, "", "", c.kencKeySize);
            for (int i = 0; i < zip.GetCount(); i++)
                ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(i), expected.c_str(), true));
        }
        if (*c.password)
            qxtest::WriteFileBytes(base + "\\" + c.name + ".password", c.password);
        zip.Close();
    }
}

TEST(ZipDeflateThreads, SegmentsStopAtTheSameByteForAnyThreadCount)
{
    // A big file stored in pieces, each piece bounded by the space of its
    // volume, as the backup stores files that cross a volume's end.
    const ULONGLONG kSpace = 400000;
    std::string work = qxtest::TestFolder();
    std::string oracle = qxtest::OracleFolder();
    std::string big = work + "\\segments.bin";
    std::string bytes = MixedBytes(3000000, 13) + ziptest::NoiseBytes(600000, 17) + MixedBytes(400000, 19);
    qxtest::WriteFileBytes(big, bytes);

    std::vector<ULONGLONG> ends[2];
    std::vector<std::string> volumes[2];
    const int threads[2] = {1, kThreads};
    for (int t = 0; t < 2; t++) {
        SCOPED_TRACE(threads[t]);
        ULONGLONG pos = 0;
        for (int piece = 1; pos < bytes.size(); piece++) {
            ASSERT_LT(piece, 100);
            std::string name = "segments.bin." + std::string(piece < 10 ? "00" : "0") + std::to_string(piece);
            std::string path = work + "\\seg" + std::to_string(t) + "_" + std::to_string(piece) + ".zip";
            CZipFileSegment segment;
            ASSERT_TRUE(segment.Open(big.c_str(), CFile::modeRead | CFile::shareDenyWrite, false));
            segment.SetRange(pos, std::min<ULONGLONG>(pos + kSpace, bytes.size()));
            segment.SetSpaceLimit(kSpace);
            {
                CZipArchive zip;
                zip.SetDeflateThreads(threads[t]);
                zip.Open(path.c_str(), CZipArchive::zipCreate);
                CZipAddNewFileInfo info(&segment, name.c_str());
                info.m_iComprLevel = 6;
                info.m_nBufSize = CZipArchive::zipDefaultBufSize;
                ASSERT_TRUE(zip.AddNewFile(info));
                CZipFileHeader* h = zip.GetFileInfo(0);
                EXPECT_LE(h->m_uComprSize, kSpace - kSpace / 100);
                ULONGLONG reached = segment.GetPosition();
                // Only the last piece may leave much of its volume free.
                if (reached < bytes.size()) {
                    EXPECT_GT(h->m_uComprSize, kSpace / 2) << name;
                }
                zip.Close();
            }
            ULONGLONG reached = segment.GetPosition();
            ASSERT_GT(reached, pos);
            if (t == 1 && !oracle.empty()) {
                std::string dir = oracle + "\\mt_seg" + std::to_string(piece);
                qxtest::WriteFileBytes(oracle + "\\mt_seg" + std::to_string(piece) + ".zip",
                                       qxtest::ReadFileBytes(path));
                ziptest::WriteTree(dir + ".src", {{name, bytes.substr(pos, reached - pos)}});
            }
            ends[t].push_back(reached);
            volumes[t].push_back(WithoutTime(qxtest::ReadFileBytes(path)));

            // The piece reads back as its bytes of the file.
            CZipArchive zip;
            zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
            std::string out = work + "\\seg_out" + std::to_string(t);
            ASSERT_TRUE(zip.ExtractFile(0, out.c_str(), false));
            EXPECT_TRUE(qxtest::ReadFileBytes(out + "\\" + name) == bytes.substr(pos, reached - pos)) << name;
            zip.Close();
            pos = reached;
        }
    }
    EXPECT_GE(ends[0].size(), 4u);
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_TRUE(volumes[0] == volumes[1]);
}

TEST(ZipDeflateThreads, StoppedAddLeavesNoWorkerAndTheArchiveUsable)
{
    std::string work = qxtest::TestFolder();
    std::string big = work + "\\stop.txt";
    std::string small = work + "\\small.txt";
    qxtest::WriteFileBytes(big, MixedBytes(6000000, 23));
    qxtest::WriteFileBytes(small, MixedBytes(5000, 29));
    std::string path = work + "\\stop.zip";

    const int before = qxtest::ThreadsOfProcess();
    {
        CZipArchive zip;
        zip.SetDeflateThreads(kThreads);
        zip.Open(path.c_str(), CZipArchive::zipCreate);
        ASSERT_TRUE(zip.AddNewFile(small.c_str(), "small.txt", 6));
        StoppingCallback stop(2000000);
        zip.SetCallback(&stop, CZipArchive::cbAdd);
        try {
            zip.AddNewFile(big.c_str(), "stop.txt", 6);
            ADD_FAILURE() << "the add was not stopped";
        } catch (CZipException* e) {
            EXPECT_EQ(e->m_iCause, CZipException::abortedAction);
            e->Delete();
        }
        EXPECT_EQ(qxtest::ThreadsOfProcess(), before);
        zip.SetCallback(NULL);
        zip.Close();
    }
    CZipArchive zip;
    zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
    ASSERT_EQ(zip.GetCount(), 1);
    EXPECT_TRUE(zip.TestFile(0));
    zip.Close();
}

TEST(ZipDeflateThreads, WorkersFollowTheCallersPriorityAndEndWithTheArchive)
{
    std::string work = qxtest::TestFolder();
    std::string big = work + "\\prio.txt";
    qxtest::WriteFileBytes(big, MixedBytes(4 * kBlock, 31));
    std::string path = work + "\\prio.zip";
    auto contains = [](const std::vector<DWORD>& ids, DWORD id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };

    struct Case {
        int threads;
        int workers;
    };
    const Case kCases[] = {{1, 0}, {3, 3}};
    HANDLE self = GetCurrentThread();
    const int priority = GetThreadPriority(self);
    const int kPriorities[] = {THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_LOWEST};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.threads);
        const std::vector<DWORD> before = ThreadIds();
        // Per priority, the threads that came with the archive and theirs.
        std::vector<std::vector<std::pair<DWORD, int>>> seen;
        CZipArchive zip;
        zip.SetDeflateThreads(c.threads);
        zip.Open(path.c_str(), CZipArchive::zipCreate);
        // Every worker, also one that got no block, runs at the adding
        // thread's priority, and follows it when it changes.
        for (int p : kPriorities) {
            SetThreadPriority(self, p);
            bool added = zip.AddNewFile(big.c_str(), ("prio" + std::to_string(p) + ".txt").c_str(), 6);
            SetThreadPriority(self, priority);
            ASSERT_TRUE(added);
            seen.emplace_back();
            for (DWORD id : ThreadIds()) {
                if (contains(before, id))
                    continue;
                HANDLE h = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
                seen.back().emplace_back(id, h != NULL ? GetThreadPriority(h) : THREAD_PRIORITY_ERROR_RETURN);
                if (h != NULL)
                    CloseHandle(h);
            }
        }
        zip.Close();
        // The system may start threads of its own meanwhile, which stay; the
        // workers end with the archive.
        const std::vector<DWORD> after = ThreadIds();
        for (size_t i = 0; i < seen.size(); i++) {
            std::vector<int> workers;
            for (const auto& t : seen[i])
                if (!contains(after, t.first))
                    workers.push_back(t.second);
            EXPECT_EQ(workers, std::vector<int>(c.workers, kPriorities[i]));
        }
        for (DWORD id : after)
            if (!contains(before, id)) {
                HANDLE h = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
                EXPECT_EQ(h != NULL ? GetThreadPriority(h) : 0, THREAD_PRIORITY_NORMAL) << "a worker outlived its archive";
                if (h != NULL)
                    CloseHandle(h);
            }
    }
}

// A disk file whose reads past a given offset fail, as on a bad sector. (Under
// Wine a byte-range lock held by another handle does not stop reads.)
class FailingFile : public CZipFile
{
public:
    explicit FailingFile(ULONGLONG failAt) : m_failAt(failAt) {}
    UINT Read(void* lpBuf, UINT nCount) override
    {
        if (GetPosition() + nCount > m_failAt)
            CFileException::ThrowOsError(ERROR_CRC, GetFilePath());
        return CZipFile::Read(lpBuf, nCount);
    }

private:
    ULONGLONG m_failAt;
};

TEST(ZipDeflateThreads, FileUnreadableMidwayFailsItsEntryAndLeavesNoWorker)
{
    std::string work = qxtest::TestFolder();
    std::string big = work + "\\midway.txt";
    std::string small = work + "\\before.txt";
    const std::string bytes = MixedBytes(3000000, 37);
    qxtest::WriteFileBytes(big, bytes);
    qxtest::WriteFileBytes(small, MixedBytes(5000, 41));
    std::string path = work + "\\midway.zip";

    CZipArchive zip;
    zip.SetDeflateThreads(kThreads);
    zip.Open(path.c_str(), CZipArchive::zipCreate);
    ASSERT_TRUE(zip.AddNewFile(small.c_str(), "before.txt", 6));
    const int before = qxtest::ThreadsOfProcess();
    {
        // The read fails well past the first blocks, with workers busy on
        // what came before.
        FailingFile source(2000000);
        ASSERT_TRUE(source.Open(big.c_str(), CZipFile::modeRead | CZipFile::shareDenyWrite, false));
        CZipAddNewFileInfo info(&source, "midway.txt");
        info.m_iComprLevel = 6;
        int cause = -1;
        try {
            zip.AddNewFile(info);
        } catch (CFileException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, CFileException::hardIO);
        EXPECT_GT(source.GetPosition(), 4 * kBlock) << "the entry had blocks in flight";
    }
    EXPECT_EQ(zip.GetCount(), 1);
    EXPECT_EQ(qxtest::ThreadsOfProcess(), before);

    // The archive goes on: the same file, readable again, is added whole.
    ASSERT_TRUE(zip.AddNewFile(big.c_str(), "midway.txt", 6));
    zip.Close();
    zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
    ASSERT_EQ(zip.GetCount(), 2);
    std::string out = work + "\\midway.out";
    ASSERT_TRUE(zip.ExtractFile(1, out.c_str(), false));
    EXPECT_TRUE(qxtest::ReadFileBytes(out + "\\midway.txt") == bytes);
    EXPECT_TRUE(zip.TestFile(0));
    zip.Close();
}

// A file of 3 GB (past the 2 GB a signed 32-bit offset reaches), written sparse
// with data around 0, 2 GB and its end, so that it costs little disk and
// time: one thread and eight give the same archive, which tests whole. Takes
// a minute, so it runs only when QX_BIG_TESTS is set.
TEST(ZipDeflateThreads, ThreeGigabyteFileIsTheSameForAnyThreadCount)
{
    char flag[8] = "";
    if (GetEnvironmentVariableA("QX_BIG_TESTS", flag, sizeof(flag)) == 0)
        GTEST_SKIP() << "set QX_BIG_TESTS=1 to run it";
    const ULONGLONG kSize = 3ULL << 30;
    std::string work = qxtest::TestFolder();
    std::string big = work + "\\three.bin";
    {
        HANDLE h = CreateFileA(big.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        const std::string data = MixedBytes(3 * kBlock + 99, 31);
        const ULONGLONG at[] = {0, (2ULL << 30) - kBlock, kSize - data.size()};
        for (ULONGLONG offset : at) {
            LARGE_INTEGER pos;
            pos.QuadPart = static_cast<LONGLONG>(offset);
            ASSERT_TRUE(SetFilePointerEx(h, pos, NULL, FILE_BEGIN));
            DWORD n = 0;
            ASSERT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, NULL));
        }
        CloseHandle(h);
    }
    std::string bytes[2];
    const int threads[2] = {1, kThreads};
    for (int t = 0; t < 2; t++) {
        SCOPED_TRACE(threads[t]);
        std::string path = work + "\\three" + std::to_string(threads[t]) + ".zip";
        CZipArchive zip;
        zip.SetDeflateThreads(threads[t]);
        zip.Open(path.c_str(), CZipArchive::zipCreate);
        ASSERT_TRUE(zip.AddNewFile(big.c_str(), "three.bin", 6));
        zip.Close();
        zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
        CZipFileHeader header;
        ASSERT_TRUE(zip.GetFileInfo(header, 0));
        EXPECT_EQ(kSize, static_cast<ULONGLONG>(header.m_uUncomprSize));
        EXPECT_TRUE(zip.TestFile(0));
        zip.Close();
        bytes[t] = qxtest::ReadFileBytes(path);
        DeleteFileA(path.c_str());
    }
    DeleteFileA(big.c_str());
    EXPECT_TRUE(bytes[0] == bytes[1]);
}

// A file read ahead and then changed, removed or locked before its add is
// added as the add finds it: the archive is the one a single thread writes
// from the files as they are then, and a file that cannot be opened fails
// as it does without reading ahead.
TEST(ZipDeflateThreads, FileChangedAfterItWasReadAheadIsAddedAsItIsNow)
{
    enum Change { kNone, kGrown, kSameSizeNewTime, kGone, kLocked };
    struct Case {
        const char* name;
        Change change;
    };
    const Case kCases[] = {
        {"unchanged", kNone},
        {"grown", kGrown},
        {"same size, later time", kSameSizeNewTime},
        {"removed", kGone},
        {"opened by another program", kLocked},
    };
    const std::string work = qxtest::TestFolder() + "\\changed";
    const char* const kNames[] = {"a.txt", "b.txt", "c.txt"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        qxtest::RemoveTree(work);
        CZipArchive::CreateFolders(work.c_str());
        for (int i = 0; i < 3; i++)
            qxtest::WriteFileBytes(work + "\\" + kNames[i], MixedBytes(3000 + i, 60 + i));
        const std::string b = work + "\\b.txt";

        std::string bytes[2];
        HANDLE hHeld = INVALID_HANDLE_VALUE;
        for (int t = 1; t >= 0; t--) {
            const std::string path = work + "\\out" + std::to_string(t) + ".zip";
            CZipArchive zip;
            zip.SetDeflateThreads(t == 1 ? kThreads : 1);
            zip.Open(path.c_str(), CZipArchive::zipCreate);
            if (t == 1) {
                for (const char* name : kNames)
                    ASSERT_TRUE(zip.ReadAhead((work + "\\" + name).c_str(), 6));
                zip.WaitReadAhead();
                if (c.change == kGrown) {
                    qxtest::WriteFileBytes(b, MixedBytes(5000, 70));
                } else if (c.change == kSameSizeNewTime) {
                    HANDLE h = CreateFileA(b.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
                    ASSERT_NE(INVALID_HANDLE_VALUE, h);
                    FILETIME ft;
                    GetFileTime(h, NULL, NULL, &ft);
                    ULARGE_INTEGER later = {{ft.dwLowDateTime, ft.dwHighDateTime}};
                    later.QuadPart += 20000000;  // two seconds
                    ft = {later.LowPart, later.HighPart};
                    const std::string other = MixedBytes(3001, 80);
                    DWORD n = 0;
                    WriteFile(h, other.data(), static_cast<DWORD>(other.size()), &n, NULL);
                    SetFileTime(h, NULL, NULL, &ft);
                    CloseHandle(h);
                } else if (c.change == kGone) {
                    ASSERT_TRUE(DeleteFileA(b.c_str()));
                } else if (c.change == kLocked) {
                    hHeld = CreateFileA(b.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
                    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
                }
            }
            for (const char* name : kNames) {
                const std::string file = work + "\\" + name;
                int cause = -1;
                bool added = false;
                try {
                    added = zip.AddNewFile(file.c_str(), name, 6);
                } catch (CFileException* e) {
                    cause = e->m_cause;
                    e->Delete();
                }
                const bool bIsB = file == b;
                EXPECT_EQ(!bIsB || (c.change != kGone && c.change != kLocked), added) << name;
                EXPECT_EQ(bIsB && c.change == kLocked ? CFileException::sharingViolation : -1, cause) << name;
                if (bIsB && hHeld != INVALID_HANDLE_VALUE)
                    EXPECT_EQ(0u, zip.GetReadAheadCount()) << "a failure drops what was read ahead";
            }
            zip.Close();
            bytes[t] = qxtest::ReadFileBytes(path);
        }
        if (hHeld != INVALID_HANDLE_VALUE)
            CloseHandle(hHeld);
        EXPECT_TRUE(bytes[0] == bytes[1]);
        // What b holds in the archive is the file as it is now.
        CZipArchive zip;
        zip.Open((work + "\\out1.zip").c_str(), CZipArchive::zipOpenReadOnly);
        const int index = zip.FindFile("b.txt");
        if (c.change == kGone || c.change == kLocked) {
            EXPECT_EQ(-1, index);
        } else {
            ASSERT_GE(index, 0);
            ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(index), (work + "\\x").c_str(), false));
            EXPECT_TRUE(qxtest::ReadFileBytes(work + "\\x\\b.txt") == qxtest::ReadFileBytes(b));
        }
        zip.Close();
    }
}

// A stop while files are read ahead ends the add with no worker left, and
// the archive keeps what was added before.
TEST(ZipDeflateThreads, StopWithFilesReadAheadLeavesNoWorker)
{
    const std::string work = qxtest::TestFolder() + "\\readahead_stop";
    qxtest::RemoveTree(work);
    CZipArchive::CreateFolders(work.c_str());
    std::vector<std::string> files;
    for (int i = 0; i < 12; i++) {
        files.push_back(work + "\\f" + std::to_string(i) + ".txt");
        qxtest::WriteFileBytes(files.back(), MixedBytes(20000, 90 + i));
    }
    const std::string path = work + "\\stop.zip";
    const int before = qxtest::ThreadsOfProcess();
    {
        CZipArchive zip;
        zip.SetDeflateThreads(kThreads);
        zip.Open(path.c_str(), CZipArchive::zipCreate);
        for (const std::string& f : files)
            zip.ReadAhead(f.c_str(), 6);
        ASSERT_TRUE(zip.AddNewFile(files[0].c_str(), "f0.txt", 6));
        EXPECT_GT(zip.GetReadAheadCount(), 0u);
        StoppingCallback stop(0);
        zip.SetCallback(&stop, CZipArchive::cbAdd);
        int cause = -1;
        try {
            zip.AddNewFile(files[1].c_str(), "f1.txt", 6);
        } catch (CZipException* e) {
            cause = e->m_iCause;
            e->Delete();
        }
        EXPECT_EQ(CZipException::abortedSafely, cause);
        EXPECT_EQ(0u, zip.GetReadAheadCount());
        EXPECT_EQ(before, qxtest::ThreadsOfProcess());
        zip.SetCallback(NULL);
        zip.Close();
    }
    CZipArchive zip;
    zip.Open(path.c_str(), CZipArchive::zipOpenReadOnly);
    ASSERT_EQ(1, zip.GetCount());
    EXPECT_TRUE(zip.TestFile(0));
    zip.Close();
}
