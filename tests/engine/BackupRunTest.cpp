// The backup road through StartBackup: the worker runs on its own thread and
// reports to a real window while the test keeps its messages flowing. The
// archives are checked here for what only the engine knows (trailer, names of
// the volumes, what stayed in place) and copied out for Info-ZIP unzip and
// Python's zipfile (backup_archive_check.sh), which check their entries.
#include <afxwin.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BackupOracle.h"
#include "CBackupManager.h"
#include "CCatalogNode.h"
#include "EngineMessages.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "CKException.h"
#include "CZipDeflatePool.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

class BackupRunTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        m_nCataloging = settings.EnableCataloging;
        m_nCataIndex = settings.Cata_Index;
        m_nAutoExclude = settings.AutoExclude;
        m_nDeflateThreads = settings.DeflateThreads;
        settings.EnableCataloging = 0;
        settings.Cata_Index = 0;
        settings.AutoExclude = 0;

        NewLocalJob("BackupRoad", Folder() + "\\Out", "road.qxr");
        Job().m_csDescription = "Road & <test>";
        m_src = Folder() + "\\Src";
    }

    void TearDown() override
    {
        ResetEngineRun();
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_nCataloging;
        settings.Cata_Index = m_nCataIndex;
        settings.AutoExclude = m_nAutoExclude;
        settings.DeflateThreads = m_nDeflateThreads;
        EngineTestFixture::TearDown();
    }


    void Write(const CString& rel, const std::string& bytes) { WriteBelow(m_src, rel, bytes); }

    // The sample selection: text, an empty file, a sub-folder and a file
    // that deflate cannot shrink.
    void MakeSource()
    {
        Write("a.txt", "alpha alpha alpha alpha");
        Write("empty.dat", "");
        Write("Sub Dir\\b.txt", "bravo");
        Write("Sub Dir\\noise.bin", qxtest::Noise(20000, 7));
    }

    // What the verification does before a run: every handler collects its
    // items, the report gets its header.
    void Collect()
    {
        CBackupManager& engine = theBackupManager;
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        ASSERT_EQ(0, engine.m_DataShellFolders.BuildSelectedItems());
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
    }

    // A whole run as the start page does it; the result of code 6.
    int Run(EngineRunWindow& sink, DWORD timeoutMs = 60000)
    {
        CBackupManager& engine = theBackupManager;
        Collect();
        engine.CheckDestinationSpace(0);
        if (engine.StartBackup(sink.Handle()) != 0)
            return -100;
        const bool ended = sink.WaitFor({6}, timeoutMs);
        // The worker posts code 6 last; its running event is reset by then.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return ended ? static_cast<int>(sink.Value(6)) : -1;
    }

    int Count(const EngineRunWindow& sink, int code) const { return sink.Count(code); }
    // A stopped run: no item failed, the report says so, the archive of the
    // run before is as it was and no volume is left.
    void ExpectStoppedWithThePreviousArchive(const EngineRunWindow& sink, const std::string& before)
    {
        EXPECT_EQ(0, Count(sink, 10)) << "a stop fails no item";
        EXPECT_NE(std::string::npos, ReportText().find(Text(IDS_ABORT_BACKUP).GetString()));
        EXPECT_EQ(before, qxtest::ReadFileBytes((Out() + "\\road.qxr").GetString()));
        EXPECT_FALSE(PathExists(Out() + "\\road.000")) << "the unfinished volume is removed";
    }
    // The file names of the paths of one code.
    std::vector<std::string> PathsOf(const EngineRunWindow& sink, int code) const
    {
        std::vector<std::string> names;
        for (const std::string& path : sink.NamesOf(code))
            names.push_back(path.substr(path.rfind('\\') + 1));
        return names;
    }

    static std::string Trailer(const CString& path)
    {
        std::string bytes = qxtest::ReadFileBytes(path.GetString());
        return bytes.size() >= 120 ? bytes.substr(bytes.size() - 120) : std::string();
    }

    static std::string ReportText() { return theBackupManager.m_HtmlReport.GetText().GetString(); }

    // Leaves the archive (file or volume set) and the source for the check
    // on the Linux side.
    void HandOver(const char* name, const std::vector<CString>& files, const char* password = NULL,
                  BOOL bKenc = FALSE, const char* only = NULL)
    {
        BackupHandOver handOver{name, files, m_src,
                                "ProjectName=BackupRoad\n"
                                "ProjectDescription=Road & <test>\n"
                                "ProjectDate=05/03/2004\n"
                                "ProjectTime=02:07 PM\n",
                                password, bKenc, only};
        HandOverBackup(handOver);
    }

    CString m_src;
    int m_nCataloging = 0;
    int m_nCataIndex = 0;
    int m_nDeflateThreads = 0;
    int m_nAutoExclude = 0;
};

// The 120-byte trailer of an archive without AES: magic, three '0' and the
// filler i + 100 at offset i.
void ExpectPlainTrailer(const std::string& t)
{
    ASSERT_EQ(120u, t.size());
    EXPECT_EQ("KBH100", t.substr(0, 6));
    EXPECT_EQ("000", t.substr(6, 3));
    for (int i = 9; i < 120; ++i)
        ASSERT_EQ(i + 100, static_cast<BYTE>(t[i])) << "offset " << i;
}

TEST_F(BackupRunTest, NormalZipRunWritesOneArchiveWithTrailerReportAndStatusCodes)
{
    MakeSource();
    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink));
    EXPECT_EQ(0, sink.m_lastProgress);

    const CString archive = Out() + "\\road.qxr";
    ASSERT_TRUE(PathExists(archive));
    EXPECT_FALSE(PathExists(Out() + "\\road.000")) << "the written volume takes the final name";
    ExpectPlainTrailer(Trailer(archive));

    // 5 first with the item count (control files excluded), one 0 per file, 6 last.
    ASSERT_FALSE(sink.m_notices.empty());
    EXPECT_EQ(5, sink.m_notices.front().code);
    EXPECT_EQ(6, sink.m_notices.back().code);
    std::vector<std::string> added = PathsOf(sink, 0);
    std::sort(added.begin(), added.end());
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "empty.dat", "noise.bin"}), added);
    EXPECT_EQ(0, Count(sink, 10));
    // The item numbers are not all sent, but the last one heard is the last item.
    LPARAM lastNumber = -1;
    for (const EngineRunWindow::Notice& note : sink.m_notices)
        lastNumber = note.code == 4 ? note.value : lastNumber;
    EXPECT_EQ(4, lastNumber);

    // The job folder keeps the run's report.
    CString log = Job().GetJobFilePath("backup.html", FALSE);
    std::string bytes = qxtest::ReadFileBytes(log.GetString());
    ASSERT_GE(bytes.size(), 2u);
    // Written as UTF-16 with its byte-order mark.
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
    std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    std::string html(wide.begin(), wide.end());
    EXPECT_NE(std::string::npos, html.find("Road &amp; &lt;test&gt;")) << html;

    HandOver("normal", {archive});
}

// The window hears of each file without the worker waiting for it: a run of
// many more files than the notes it may fall behind on still names each
// file once, under its own name.
TEST_F(BackupRunTest, LongRunNamesEveryFileInItsOwnNote)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "file" + std::to_string(i) + ".txt";
        Write(name.c_str(), "data " + name);
        expected.push_back(name);
    }
    EngineRunWindow sink;
    // A slow window: the worker runs ahead of it.
    sink.m_onNotice = [](const EngineRunWindow::Notice& note) {
        if (note.code == 0)
            Sleep(1);
    };
    ASSERT_EQ(0, Run(sink));
    std::vector<std::string> added = PathsOf(sink, 0);
    std::sort(added.begin(), added.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, added);
}

TEST_F(BackupRunTest, PasswordAesAndPlainCopyJobs)
{
    struct Case
    {
        const char* name;
        int compression;
        int security;
        const char* password;
    };
    const Case kCases[] = {
        {"zip20", 1, 1, "s3cret pass"},
        {"aes", 1, 2, "Kelp-42-forest"},
        {"plain", 0, 0, NULL},
    };
    MakeSource();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CProjectDataManager& job = Job();
        job.m_nCompressionType = c.compression;
        job.m_nSecurity = c.security;
        job.m_nAESKeyType = 2;
        job.SetPassword(c.password != NULL ? c.password : "");
        job.SetJobFileName(CString(c.name) + ".qxr");
        job.m_csJobOutputFilePath.Empty();
        EngineRunWindow sink;
        ASSERT_EQ(0, Run(sink));

        if (c.compression == 0) {
            // A folder named by the whole stem, the files below it as their
            // relative names, and the 120-byte "Main" file beside them.
            const CString folder = Out() + "\\plain";
            ASSERT_TRUE(GetFileAttributesA(folder) & FILE_ATTRIBUTE_DIRECTORY);
            const CString mainFile = folder + "\\" + job.GetMainFileName();
            std::string trailer = qxtest::ReadFileBytes(mainFile.GetString());
            EXPECT_EQ(120u, trailer.size());
            ExpectPlainTrailer(trailer);
            HandOver(c.name, {folder});
            continue;
        }
        const CString archive = Out() + "\\" + c.name + ".qxr";
        std::string trailer = Trailer(archive);
        ASSERT_EQ(120u, trailer.size());
        EXPECT_EQ("KBH100", trailer.substr(0, 6));
        if (c.security == 2) {
            EXPECT_EQ(0x01, trailer[6]);
            EXPECT_EQ(2, trailer[7]);
        } else {
            ExpectPlainTrailer(trailer);
        }
        HandOver(c.name, {archive}, c.security == 1 ? c.password : NULL, c.security == 2);
    }
    Job().SetPassword("");
}

TEST_F(BackupRunTest, PlainCopyRunAgainReplacesThePreviousCopyWhole)
{
    Job().m_nCompressionType = 0;
    MakeSource();
    Write("gone.txt", "only in the first copy");
    EngineRunWindow first;
    ASSERT_EQ(0, Run(first));
    const CString folder = Out() + "\\road";
    std::vector<std::string> copied;
    for (const EngineRunWindow::Notice& n : first.m_notices) {
        if (n.code == 0)
            copied.push_back(n.text);
    }
    ASSERT_FALSE(copied.empty());

    DeleteFileA(m_src + "\\gone.txt");
    Write("a.txt", "second copy");
    EngineRunWindow second;
    ASSERT_EQ(0, Run(second));
    EXPECT_FALSE(PathExists(Out() + "\\road.000")) << "the new copy took the folder's name";
    EXPECT_FALSE(PathExists(Out() + "\\road.old"));
    EXPECT_TRUE(PathExists(folder + "\\" + Job().GetMainFileName()));
    // Nothing of the first copy is left: the removed file is gone from it.
    CString relative = CDataBase::ShellRelativeName(m_src + "\\gone.txt");
    EXPECT_FALSE(PathExists(folder + "\\" + relative));
    EXPECT_EQ("second copy",
              qxtest::ReadFileBytes((folder + "\\" + CDataBase::ShellRelativeName(m_src + "\\a.txt")).GetString()));
    HandOver("plain2", {folder});
}

TEST_F(BackupRunTest, ExistingFolderOfSomethingElseIsNoPlaceForACopy)
{
    Job().m_nCompressionType = 0;
    MakeSource();
    const CString folder = Out() + "\\road";
    CreateDirectoryA(folder, NULL);
    qxtest::WriteFileBytes((folder + "\\letter.doc").GetString(), "keep me");
    EngineRunWindow sink;
    EXPECT_NE(0, Run(sink));
    EXPECT_EQ("keep me", qxtest::ReadFileBytes((folder + "\\letter.doc").GetString()));
    EXPECT_FALSE(PathExists(Out() + "\\road.000"));
}

TEST_F(BackupRunTest, SmallSplitSizeWritesNumberedVolumesAndSplitsTheBigFile)
{
    // Incompressible: 60,000 bytes cannot fit into volumes of 25,000.
    Write("big.bin", qxtest::Noise(60000, 3));
    Write("small.txt", "small");
    Job().m_ullSplitSize = 25000;
    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink));

    // base.000, base.001, ... and the last one under the job's name.
    std::vector<CString> volumes;
    for (int i = 0;; ++i) {
        CString name;
        name.Format("%s\\road.%.3d", Out().GetString(), i);
        if (!PathExists(name))
            break;
        volumes.push_back(name);
    }
    ASSERT_GE(volumes.size(), 2u);
    volumes.push_back(Out() + "\\road.qxr");
    for (const CString& v : volumes) {
        SCOPED_TRACE(v.GetString());
        EXPECT_TRUE(PathExists(v));
        // Room for the central directory is kept: no volume passes the size.
        EXPECT_LE(qxtest::ReadFileBytes(v.GetString()).size(), 25000u + 120u);
    }
    EXPECT_EQ(static_cast<int>(volumes.size()) - 1, Count(sink, 12)) << "one code 12 per volume change";
    EXPECT_TRUE(Job().m_bNewArchiveEachRun) << "a run bigger than a volume keeps every run";
    HandOver("split", volumes);
}

TEST_F(BackupRunTest, IncrementalRunStoresOnlyChangedAndNewFiles)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.EnableCataloging = 1;
    settings.Cata_Index = 1;
    CProjectDataManager& job = Job();
    job.m_nBackupType = 1;
    job.m_bNewArchiveEachRun = TRUE;
    MakeSource();
    Write("gone.txt", "removed before the second run");
    EngineRunWindow first;
    ASSERT_EQ(0, Run(first));
    EXPECT_EQ(0, Count(first, 3)) << "no catalogue yet: a normal backup";

    // Changed content and time, a new file, a removed one.
    Write("a.txt", "alpha changed");
    FILETIME ft;
    SYSTEMTIME st = {2031, 1, 0, 2, 3, 4, 5, 0};
    SystemTimeToFileTime(&st, &ft);
    HANDLE h = CreateFileA(m_src + "\\a.txt", FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
    SetFileTime(h, NULL, NULL, &ft);
    CloseHandle(h);
    Write("Sub Dir\\new.txt", "new");
    DeleteFileA(m_src + "\\gone.txt");

    EngineRunWindow second;
    ASSERT_EQ(0, Run(second));
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), PathsOf(second, 11));
    EXPECT_EQ((std::vector<std::string>{"new.txt"}), PathsOf(second, 0));
    std::vector<std::string> unchanged = PathsOf(second, 3);
    std::sort(unchanged.begin(), unchanged.end());
    EXPECT_EQ((std::vector<std::string>{"b.txt", "empty.dat", "noise.bin"}), unchanged);

    // The removed file's entry is marked, not stored again.
    CDBManager& catalogue = theBackupManager.m_DBManager;
    int removed = 0;
    for (int i = 0; i < catalogue.GetNodeCount(); ++i) {
        const CCatalogNode* pNode = catalogue.GetNode(i);
        if (pNode->m_csSourcePath.Right(8) == "gone.txt")
            removed += pNode->m_dwState == CCatalogNode::kRemoved;
    }
    EXPECT_EQ(1, removed);
    // The second run's archive sits beside the first one.
    EXPECT_TRUE(PathExists(Out() + "\\road.qxr"));
    EXPECT_TRUE(PathExists(theBackupManager.m_csWrittenArchivePath));
    EXPECT_NE(Out() + "\\road.qxr", theBackupManager.m_csWrittenArchivePath);
    HandOver("incremental2", {theBackupManager.m_csWrittenArchivePath}, NULL, FALSE, "a.txt\nSub Dir/new.txt\n");
}

TEST_F(BackupRunTest, CatalogueCopyThatCannotBeReplacedFailsTheRunAndTheNextRunStartsFromTheOldOne)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.EnableCataloging = 1;
    settings.Cata_Index = 1;
    CProjectDataManager& job = Job();
    job.m_bNewArchiveEachRun = TRUE;
    MakeSource();
    EngineRunWindow first;
    ASSERT_EQ(0, Run(first));
    const CString copy = job.GetCatalogueCopyPath(TRUE);
    const std::string before = qxtest::ReadFileBytes(copy.GetString());
    ASSERT_NE("<missing>", before);

    // Held open without delete sharing, the copy cannot be replaced.
    HANDLE hCopy = CreateFileA(copy, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hCopy);
    EngineRunWindow second;
    EXPECT_NE(0, Run(second));
    CloseHandle(hCopy);
    EXPECT_NE(std::string::npos, ReportText().find("Failed to create index.kix")) << ReportText();
    EXPECT_EQ(before, qxtest::ReadFileBytes(copy.GetString()));

    Write("a.txt", "alpha changed");
    job.m_nBackupType = 1;
    EngineRunWindow third;
    ASSERT_EQ(0, Run(third));
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), PathsOf(third, 11));
    std::vector<std::string> unchanged = PathsOf(third, 3);
    std::sort(unchanged.begin(), unchanged.end());
    EXPECT_EQ((std::vector<std::string>{"b.txt", "empty.dat", "noise.bin"}), unchanged);
}

TEST_F(BackupRunTest, MirrorIntoTheSameArchiveReplacesChangedAndDropsRemovedFiles)
{
    CProjectDataManager& job = Job();
    job.m_nBackupType = 2;
    job.m_bNewArchiveEachRun = FALSE;
    MakeSource();
    Write("gone.txt", "removed before the second run");
    // Names the OEM code page cannot spell lie under a new substitute name in
    // each run: the changed one's earlier entry and the removed one's go.
    Write("caf\xE9 \x80.txt", "first version");
    Write("gone \x80.txt", "removed as well");
    EngineRunWindow first;
    ASSERT_EQ(0, Run(first));

    Write("Sub Dir\\b.txt", "bravo, second version");
    Write("caf\xE9 \x80.txt", "second version");
    DeleteFileA(m_src + "\\gone.txt");
    DeleteFileA(m_src + "\\gone \x80.txt");
    EngineRunWindow second;
    ASSERT_EQ(0, Run(second));
    std::vector<std::string> changed = PathsOf(second, 11);
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ((std::vector<std::string>{"b.txt", "caf\xE9 \x80.txt"}), changed);
    EXPECT_FALSE(PathExists(Out() + "\\road.000"));
    ExpectPlainTrailer(Trailer(Out() + "\\road.qxr"));
    // The oracle finds the new contents and nothing of the removed files.
    HandOver("mirror", {Out() + "\\road.qxr"});
}

TEST_F(BackupRunTest, AbortedRunLeavesThePreviousArchiveInPlace)
{
    MakeSource();
    EngineRunWindow first;
    ASSERT_EQ(0, Run(first));
    const CString archive = Out() + "\\road.qxr";
    const std::string before = qxtest::ReadFileBytes(archive.GetString());

    for (int i = 0; i < 8; ++i) {
        CString name;
        name.Format("More\\f%d.bin", i);
        Write(name, qxtest::Noise(300000, 10 + i));
    }
    EngineRunWindow second;
    // A stop given by the window while the first file is being added.
    second.m_onNotice = [](const EngineRunWindow::Notice& n) {
        if (n.code == 0)
            theBackupManager.m_Notifier.m_evStop.Set();
    };
    EXPECT_NE(0, Run(second));
    EXPECT_EQ(1, second.m_lastProgress);
    EXPECT_EQ(before, qxtest::ReadFileBytes(archive.GetString()));
    EXPECT_FALSE(PathExists(Out() + "\\road.000")) << "the unfinished volume is removed";
    EXPECT_NE(std::string::npos, ReportText().find(Text(IDS_ABORT_BACKUP).GetString()));
}

// Compressible text of n bytes, different for each seed.
std::string Words(size_t n, unsigned seed)
{
    static const char* const kWords[] = {"volume ", "archive ", "restore ", "catalogue ", "folder ", "backup "};
    std::string text;
    text.reserve(n + 16);
    for (unsigned x = seed; text.size() < n;) {
        x = x * 1103515245u + 12345u;
        text += kWords[(x >> 16) % 6];
    }
    text.resize(n);
    return text;
}

// Sets the stop once the run has taken two more megabytes (or after 20 s).
DWORD WINAPI StopAfterTwoMegabytes(LPVOID)
{
    CProgressNotifier& notifier = theBackupManager.m_Notifier;
    const ULONGLONG start = notifier.m_ullRunDone;
    for (int i = 0; i < 20000 && notifier.m_ullRunDone < start + 2000000; ++i)
        ::Sleep(1);
    notifier.m_evStop.Set();
    return 0;
}

TEST_F(BackupRunTest, DeflateThreadsSettingOnlyLowersTheWorkers)
{
    MakeSource();
    const int all = CZipDeflatePool::DefaultThreads();
    const struct {
        int setting;
        int want;  // as the archive is told: 0 is one per processor
    } kCases[] = {{0, 0}, {1, 1}, {2, std::min(2, all)}, {64, all}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.setting);
        theGlobals.m_Registry.DeflateThreads = c.setting;
        EngineRunWindow sink;
        ASSERT_EQ(0, Run(sink));
        EXPECT_EQ(c.want, theBackupManager.m_ZipArchive.GetDeflateThreads());
    }
}

// Waits (bounded) until the process has no more threads than before: the
// engine's own thread may still be on its way out.
int ThreadsSettledTo(int before)
{
    int threads = qxtest::ThreadsOfProcess();
    for (int i = 0; i < 3000 && threads > before; ++i) {
        ::Sleep(10);
        threads = qxtest::ThreadsOfProcess();
    }
    return threads;
}

// A stop while a big file's blocks are being deflated on every worker ends
// the run as stopped, with no worker left behind and the previous archive
// untouched.
TEST_F(BackupRunTest, StopDuringAManyThreadedAddLeavesNoWorkerAndThePreviousArchive)
{
    MakeSource();
    EngineRunWindow first;
    ASSERT_EQ(0, Run(first));
    const CString archive = Out() + "\\road.qxr";
    const std::string before = qxtest::ReadFileBytes(archive.GetString());

    Write("More\\big.txt", Words(24000000, 5));
    theGlobals.m_Registry.DeflateThreads = 8;
    const int threadsBefore = qxtest::ThreadsOfProcess();
    // Set from a thread of its own once the big file's first megabytes are
    // in: by then blocks are queued and being deflated.
    HANDLE hStopper = NULL;
    EngineRunWindow second;
    second.m_onNotice = [&hStopper](const EngineRunWindow::Notice& n) {
        if (n.code != 0 || n.text.find("big.txt") == std::string::npos || hStopper != NULL)
            return;
        hStopper = ::CreateThread(NULL, 0, &StopAfterTwoMegabytes, NULL, 0, NULL);
    };
    EXPECT_NE(0, Run(second));
    ASSERT_NE((HANDLE)NULL, hStopper);
    ::WaitForSingleObject(hStopper, INFINITE);
    ::CloseHandle(hStopper);
    ExpectStoppedWithThePreviousArchive(second, before);
    // The workers were joined before the archive was closed.
    EXPECT_LE(ThreadsSettledTo(threadsBefore), threadsBefore);
}

// A stop while small files are read ahead of the writer ends the run as
// stopped, joins the workers and leaves the previous archive untouched.
TEST_F(BackupRunTest, StopWithSmallFilesReadAheadLeavesNoWorkerAndThePreviousArchive)
{
    MakeSource();
    EngineRunWindow first;
    ASSERT_EQ(0, Run(first));
    const CString archive = Out() + "\\road.qxr";
    const std::string before = qxtest::ReadFileBytes(archive.GetString());

    for (int i = 0; i < 40; ++i) {
        CString name;
        name.Format("More\\s%02d.txt", i);
        Write(name, Words(12000, 20 + i));
    }
    theGlobals.m_Registry.DeflateThreads = 8;
    const int threadsBefore = qxtest::ThreadsOfProcess();
    CBackupManager& engine = theBackupManager;
    int seen = 0;
    size_t inFlight = 0;
    // On the worker, just before the sixth new file is added.
    engine.m_fnBeforeStoreSeam = [&](const CString& source, int) {
        if (source.Find("\\More\\") < 0 || ++seen != 6)
            return;
        inFlight = engine.m_ZipArchive.GetReadAheadCount();
        engine.m_Notifier.m_evStop.Set();
    };
    EngineRunWindow second;
    const int result = Run(second);
    engine.m_fnBeforeStoreSeam = nullptr;
    EXPECT_NE(0, result);
    EXPECT_GT(inFlight, 1u) << "files were read ahead when the stop came";
    EXPECT_EQ(0u, engine.m_ZipArchive.GetReadAheadCount());
    ExpectStoppedWithThePreviousArchive(second, before);
    EXPECT_LE(ThreadsSettledTo(threadsBefore), threadsBefore);
}

// Files read ahead that change or go before their turn: the changed one is
// stored as it is then, the one gone fails its item and the run.
TEST_F(BackupRunTest, FileThatChangesOrGoesAfterItWasReadAheadIsStoredAsItIsThen)
{
    MakeSource();
    const char* const kNames[] = {"m0.txt", "m1.txt", "m2.txt", "m3.txt"};
    for (const char* name : kNames)
        Write(CString("More\\") + name, Words(12000, 7));
    theGlobals.m_Registry.DeflateThreads = 8;
    CBackupManager& engine = theBackupManager;
    std::string gone, changed;
    const std::string newer = Words(15000, 9);
    size_t inFlight = 0;
    // Before the run's first file is added, the other new files are read ahead.
    engine.m_fnBeforeStoreSeam = [&](const CString& source, int) {
        if (!gone.empty())
            return;
        inFlight = engine.m_ZipArchive.GetReadAheadCount();
        engine.m_ZipArchive.WaitReadAhead();
        std::vector<std::string> others;
        for (const char* name : kNames) {
            const std::string path = (m_src + "\\More\\" + name).GetString();
            if (path != source.GetString())
                others.push_back(path);
        }
        gone = others[0];
        changed = others[1];
        DeleteFileA(gone.c_str());
        qxtest::WriteFileBytes(changed, newer);
    };
    EngineRunWindow sink;
    const int result = Run(sink);
    engine.m_fnBeforeStoreSeam = nullptr;
    EXPECT_EQ(1, result) << ReportText();
    EXPECT_GE(inFlight, 4u);
    EXPECT_EQ(std::vector<std::string>{gone}, sink.NamesOf(10));

    CZipArchive zip;
    zip.Open(Out() + "\\road.qxr", CZipArchive::zipOpenReadOnly);
    const std::string name = changed.substr(changed.rfind('\\') + 1);
    int index = -1;
    for (int i = 0; i < zip.GetCount(); ++i) {
        CZipFileHeader h;
        zip.GetFileInfo(h, static_cast<WORD>(i));
        const std::string stored = h.GetFileName().GetString();
        if (stored.size() > name.size() && stored.compare(stored.size() - name.size(), name.size(), name) == 0)
            index = i;
    }
    ASSERT_GE(index, 0);
    const CString out = Out() + "\\x";
    ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(index), out, false));
    EXPECT_EQ(newer, qxtest::ReadFileBytes((out + "\\" + name.c_str()).GetString()));
    zip.Close();
}

// Stops the run while the split-size question is open, then answers OK as
// if the user had freed space meanwhile.
class StopWhileAsked : public CPromptHandler
{
public:
    StopWhileAsked() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~StopWhileAsked() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        ++asked;
        text = prompt.lpszText != NULL ? prompt.lpszText : "";
        // The box is open on the worker: the stop request is all Abort gives
        // it before it waits, and waiting here would wait for itself.
        theBackupManager.m_Notifier.m_evStop.Set();
        theBackupManager.m_ProjectDataManager.m_ullSplitSize = 2000000000ULL;
        return IDOK;
    }
    int asked = 0;
    std::string text;

private:
    CPromptHandler* m_pPrevious;
};

TEST_F(BackupRunTest, StopGivenWhileAVolumeIsAskedForEndsTheRun)
{
    MakeSource();
    Job().m_ullSplitSize = 0;
    EngineRunWindow sink;
    StopWhileAsked prompts;
    EXPECT_NE(0, Run(sink));
    EXPECT_EQ(1, prompts.asked);
    EXPECT_EQ(std::string(Text(IDS_INSERT_NEW_DISK)), prompts.text);
    EXPECT_EQ(0, Count(sink, 0)) << "nothing was stored after the stop";
    EXPECT_FALSE(PathExists(Out() + "\\road.qxr"));
    EXPECT_FALSE(PathExists(Out() + "\\road.000"));
}

TEST_F(BackupRunTest, UnattendedRunAnswersTheVolumeQuestionWithCancelAndAnErrorLine)
{
    MakeSource();
    Job().m_ullSplitSize = 0;
    theBackupManager.m_bUnattendedRun = TRUE;
    EngineRunWindow sink;
    qxtest::ScriptedPrompts prompts;  // any box would fail the test
    EXPECT_NE(0, Run(sink));
    EXPECT_TRUE(prompts.Seen().empty());
    std::string report = ReportText();
    EXPECT_NE(std::string::npos, report.find(Text(IDS_INSERT_NEW_DISK).GetString()));
    EXPECT_NE(std::string::npos, report.find(LoadErrorString(39).GetString()));
}

TEST_F(BackupRunTest, FileThatCannotBeReadFailsTheRunButNotTheOtherFiles)
{
    MakeSource();
    // Held without sharing for the whole run.
    HANDLE hLock = CreateFileA(m_src + "\\a.txt", GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EngineRunWindow sink;
    int result = Run(sink);
    CloseHandle(hLock);
    EXPECT_NE(0, result);
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), PathsOf(sink, 10));
    EXPECT_TRUE(PathExists(Out() + "\\road.qxr")) << "the other files are stored";
    CString line;
    AfxFormatString1(line, IDS_BACKUP_FILE_ERROR, m_src + "\\a.txt");
    EXPECT_NE(std::string::npos, ReportText().find(line.GetString()));
}

TEST_F(BackupRunTest, ExistingOutputThatIsNoArchiveIsReportedAndLeftAlone)
{
    MakeSource();
    const CString output = Out() + "\\road.qxr";
    qxtest::WriteFileBytes(output.GetString(), "my own notes, not a zip");
    EngineRunWindow sink;
    EXPECT_NE(0, Run(sink));
    EXPECT_EQ("my own notes, not a zip", qxtest::ReadFileBytes(output.GetString()));
    EXPECT_FALSE(PathExists(Out() + "\\road.000"));
    CString line;
    AfxFormatString1(line, IDS_OUTPUT_NOT_ARCHIVE, output);
    EXPECT_NE(std::string::npos, ReportText().find(line.GetString()));
}

TEST_F(BackupRunTest, VolumeCapacityByMediaType)
{
    struct Case
    {
        const char* name;
        int media;
        int compression;
        int spaceType;
        ULONGLONG discVolume;
        __int64 discFree;
        int files;
        ULONGLONG want;
    };
    const Case kCases[] = {
        {"local: the split size", CProjectData::MEDIA_LOCALLAN, 1, 0, 0, 0, 0, 123456789ULL},
        {"ftp: fixed", CProjectData::MEDIA_FTP, 1, 0, 0, 0, 0, 2000000000ULL},
        {"disc, configured size below free", CProjectData::MEDIA_DVDCD, 1, 1, 700000000ULL, 4700000000LL, 0,
         700000000ULL},
        {"disc, configured size above free", CProjectData::MEDIA_DVDCD, 1, 1, 900000000ULL, 800000000LL, 0,
         800000000ULL},
        {"disc free less 15 MiB", CProjectData::MEDIA_DVDCD, 1, 0, 0, 4400000000LL, 0, 4400000000ULL - 15728640ULL},
        {"small disc less 1.5 MiB", CProjectData::MEDIA_DVDCD, 1, 0, 0, 10000000LL, 0, 10000000ULL - 1572864ULL},
        {"disc below the reserve is full", CProjectData::MEDIA_DVDCD, 1, 0, 0, 1000000LL, 0, 0},
        {"plain copy to disc: 2,024 per file", CProjectData::MEDIA_DVDCD, 0, 0, 0, 10000000LL, 100,
         10000000ULL - 1572864ULL - 202400ULL},
        {"unknown medium", 9, 1, 0, 0, 0, 0, 0},
    };
    CProjectDataManager& job = Job();
    job.m_ullSplitSize = 123456789ULL;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        job.m_nMediaType = c.media;
        job.m_nCompressionType = c.compression;
        job.m_nDiscSpaceType = c.spaceType;
        job.m_ullDiscVolumeSize = c.discVolume;
        job.m_llDiscFreeSize = c.discFree;
        EXPECT_EQ(c.want, theBackupManager.CalcVolumeCapacity(c.files));
        EXPECT_EQ(c.want, theBackupManager.GetVolumeCapacity());
    }
}

TEST_F(BackupRunTest, CatalogueCompareCountsTimeOrSizeAsChange)
{
    struct Case
    {
        const char* name;
        const char* archivePath;
        DWORD time;
        ULONGLONG size;
        BOOL changed;
        BOOL found;
    };
    const Case kCases[] = {
        {"same time and size", "C\\x\\a.txt", 1000, 10, FALSE, TRUE},
        {"newer", "C\\x\\a.txt", 2000, 10, TRUE, TRUE},
        {"older (restored from elsewhere)", "C\\x\\a.txt", 500, 10, TRUE, TRUE},
        {"same time, other size", "C\\x\\a.txt", 1000, 11, TRUE, TRUE},
        {"not in the catalogue", "C\\x\\new.txt", 1000, 10, TRUE, FALSE},
    };
    CDBManager& catalogue = theBackupManager.m_DBManager;
    catalogue.RemoveAll();
    CObjectInfo stored;
    stored.m_strArchivePath = "C\\x\\a.txt";
    stored.m_strSourcePath = "C:\\x\\a.txt";
    stored.m_tLastWrite = 1000;
    stored.SetFileSize(10, 0, 0);
    catalogue.AddNode(&stored, CString(), 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CObjectInfo item;
        item.m_strArchivePath = c.archivePath;
        item.m_tLastWrite = c.time;
        item.SetFileSize(c.size, 0, 0);
        BOOL changed = -1;
        BOOL found = -1;
        EXPECT_EQ(0, theBackupManager.CompareWithCatalogue(&item, changed, found));
        EXPECT_EQ(c.changed, changed);
        EXPECT_EQ(c.found, found);
    }
}

}  // namespace
