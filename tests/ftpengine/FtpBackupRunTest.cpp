// Whole backups delivered to a real FTP server (pyftpdlib, started beside the
// program by run_with_server.sh): the volumes as each closes, the restore
// stub, plain copies, the server cutting the connection once, and the report
// of an upload that fails. The server's copies go to the Linux-side check
// (backup_archive_check.sh), which tests them with Info-ZIP and restores
// them with Python's zipfile.
#include <afxwin.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BackupOracle.h"
#include "CBackupManager.h"
#include "CCatalogNode.h"
#include "CFTPSettings.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "FtpTestServer.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const char kUser[] = "quill";
// Both passwords hold characters that HTML escapes, so the report could show them in two
// spellings; ExpectNoSecret looks for both.
const char kPassword[] = "s3cret&pw";
const char kProxyPassword[] = "Pr0xy<pass>";
const char kRemoteFolder[] = "backups\\qx";
const char kMainData[] =
    "ProjectName=FtpRoad\n"
    "ProjectDescription=Ftp & <road>\n"
    "ProjectDate=05/03/2004\n"
    "ProjectTime=02:07 PM\n";

// Drives the program's global backup manager and job against the test server. These objects
// outlive a test, so SetUp saves the settings it changes and TearDown puts them back. The tests
// adjust the job, call Run, and then compare the server's files and command log with what the run
// wrote locally.
class FtpBackupRunTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before the base class is set up and before the old settings are
        // saved. GoogleTest still calls TearDown, which therefore makes the same check; otherwise
        // it would write the zeros of the unset members into the registry settings.
        if (!FtpTestServer::Available())
            GTEST_SKIP() << "needs the test FTP server (run through run_with_server.sh)";
        EngineTestFixture::SetUp();
        FtpTestServer::Reset();
        CMRegistryData& settings = theGlobals.m_Registry;
        m_nCataloging = settings.EnableCataloging;
        m_nCataIndex = settings.Cata_Index;
        m_nAutoExclude = settings.AutoExclude;
        settings.EnableCataloging = 1;
        settings.Cata_Index = 0;
        settings.AutoExclude = 0;

        NewLocalJob("FtpRoad", Out(), "ftproad.qxr");
        CProjectDataManager& job = Job();
        job.m_csDescription = "Ftp & <road>";
        job.m_nMediaType = CProjectData::MEDIA_FTP;
        // The scheme in capitals makes the runs depend on MapFTPSettings stripping it whatever its
        // case.
        job.m_csFTPHost = "FTP://127.0.0.1";
        job.m_nFTPPort = FtpTestServer::Port();
        job.m_csFTPUser = kUser;
        job.m_csFTPPassword = kPassword;
        job.m_csFTPFolder = kRemoteFolder;
        job.m_bFTPPassive = TRUE;
        job.m_bFTPUsePreConfig = FALSE;
        job.m_bFTPUseProxy = FALSE;
        job.m_csFTPProxyUser = "proxyuser";
        job.m_csFTPProxyPassword = kProxyPassword;
        job.m_bFTPKeepLocally = TRUE;
        job.m_csFTPStorePath = Out();
        job.m_nFTPTimeout = 10;
        job.m_bFTPRetry = TRUE;
        job.m_nFTPTries = 3;
        job.m_csFTPSizeText = "0";

        CBackupManager& engine = theBackupManager;
        m_ullCapacity = engine.m_ullFTPVolumeCapacity;
        // A countdown of 1 with a tick of 20, in place of the 60 and 1000 that TearDown sets,
        // keeps the wait before a retry short.
        engine.m_nFTPRetryCountdown = 1;
        engine.m_nFTPCountdownTick = 20;
        m_src = Folder() + "\\Src";
    }

    void TearDown() override
    {
        if (!FtpTestServer::Available())
            return;
        ResetEngineRun();
        CBackupManager& engine = theBackupManager;
        engine.m_ullFTPVolumeCapacity = m_ullCapacity;
        engine.m_nFTPRetryCountdown = 60;
        engine.m_nFTPCountdownTick = 1000;
        engine.m_fnRunStepSeam = nullptr;
        Job().m_csFTPPassword.Empty();
        Job().m_csFTPProxyPassword.Empty();
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_nCataloging;
        settings.Cata_Index = m_nCataIndex;
        settings.AutoExclude = m_nAutoExclude;
        EngineTestFixture::TearDown();
    }

    void Write(const CString& rel, const std::string& bytes) { WriteBelow(m_src, rel, bytes); }

    // Three incompressible files of 70,000 bytes, a small one and an empty one.
    void MakeSource()
    {
        // Different seeds give the three files different contents, so a mix-up between them shows
        // in the comparison.
        Write("one.bin", qxtest::Noise(70000, 11));
        Write("Sub Dir\\two.bin", qxtest::Noise(70000, 12));
        Write("Sub Dir\\three.bin", qxtest::Noise(70000, 13));
        Write("small.txt", "small & plain");
        Write("empty.dat", "");
    }

    // Rebuilds the selection from m_src, starts the backup and waits for message 6, whose value is
    // the result; 0 is success. The negative codes belong to this helper: -101 when the selection
    // cannot be built, -100 when the backup does not start, -1 when message 6 does not come in
    // time.
    int Run(EngineRunWindow& sink, DWORD timeoutMs = 120000)
    {
        CBackupManager& engine = theBackupManager;
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        if (engine.m_DataShellFolders.BuildSelectedItems() != 0)
            return -101;
        // A test may run twice, as the refused login does; emptied here, the report starts anew
        // for the second run.
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        engine.CheckDestinationSpace(0);
        qxtest::AllowDialogs allow;
        if (engine.StartBackup(sink.Handle()) != 0)
            return -100;
        const bool ended = sink.WaitFor({6}, timeoutMs);
        // Message 6 alone does not show that the run has reset its event. Waiting for that, and
        // then handling the messages still queued, keeps the tail of this run out of the checks
        // that follow.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return ended ? static_cast<int>(sink.Value(6)) : -1;
    }

    static std::string Remote(const std::string& relative)
    {
        return FtpTestServer::RootPath("backups/qx/" + relative);
    }

    static std::string Bytes(const CString& path) { return qxtest::ReadFileBytes(path.GetString()); }

    static std::string ReportHtml()
    {
        std::string bytes = qxtest::ReadFileBytes(Job().GetJobFilePath("backup.html", FALSE).GetString());
        if (bytes.size() < 2)
            return std::string();
        // The report is UTF-16 behind a two-byte mark. Cutting each character to one byte is
        // enough for the plain ASCII text the tests search for.
        std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return std::string(wide.begin(), wide.end());
    }

    // The local volumes of the run in order: base.000, base.001 ... and the
    // archive's own name last.
    std::vector<CString> LocalVolumes(const CString& folder, const CString& stem, const CString& last) const
    {
        // Counting stops at the first number with no file, so a gap shortens the list and shows in
        // the caller's count. The last name is added without a look at the disk; the caller has to
        // check that it exists.
        std::vector<CString> volumes;
        for (int i = 0;; ++i) {
            CString name;
            name.Format("%s\\%s.%.3d", folder.GetString(), stem.GetString(), i);
            if (!PathExists(name))
                break;
            volumes.push_back(name);
        }
        volumes.push_back(folder + "\\" + last);
        return volumes;
    }

    // No password, plain or as the report escapes it, in these bytes.
    static void ExpectNoSecret(const std::string& where, const std::string& bytes)
    {
        // The plain spelling is not part of the escaped one ("s3cret&pw" does not occur in
        // "s3cret&amp;pw"), so both are searched for. The UTF-16 form is needed because there a
        // zero byte follows each of these letters, which hides the text from a search for single
        // bytes.
        for (const char* secret : {kPassword, "s3cret&amp;pw", kProxyPassword, "Pr0xy&lt;pass&gt;"}) {
            EXPECT_EQ(std::string::npos, bytes.find(secret)) << secret << " in " << where;
            std::wstring wide(secret, secret + strlen(secret));
            std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
            EXPECT_EQ(std::string::npos, bytes.find(wideBytes)) << secret << " (UTF-16) in " << where;
        }
    }

    // Every catalogue copy the job folder holds.
    static std::vector<CString> CatalogueCopies()
    {
        std::vector<CString> copies;
        CString folder = Job().GetJobFilePath(CString(), TRUE);
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(folder + "\\index_kix.*", &fd);
        if (h == INVALID_HANDLE_VALUE)
            return copies;
        // The copies come in the order the file system lists them. The refused-login test compares
        // two such lists by position, so the order has to stay the same between calls.
        do {
            copies.push_back(folder + "\\" + fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        return copies;
    }

    CString m_src;
    ULONGLONG m_ullCapacity = 0;
    int m_nCataloging = 0;
    int m_nCataIndex = 0;
    int m_nAutoExclude = 0;
};

}  // namespace

TEST_F(FtpBackupRunTest, SettingsComeFromTheJob)
{
    struct HostCase
    {
        const char* job;
        const char* host;
    };
    // The prefix goes in any mix of case and with either kind of slash, but only with two of them:
    // "ftp:/x..." has one and stays whole.
    const HostCase kHosts[] = {
        {"ftp://files.example.org", "files.example.org"},
        {"FtP:\\\\files.example.org", "files.example.org"},
        {"ftp:/xfiles.example.org", "ftp:/xfiles.example.org"},
        {"files.example.org", "files.example.org"},
    };
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = Job();
    for (const HostCase& c : kHosts) {
        job.m_csFTPHost = c.job;
        CFTPSettings s;
        engine.MapFTPSettings(s, "C:\\Out\\copy");
        EXPECT_STREQ(c.host, s.m_csHost) << c.job;
    }
    struct RateCase
    {
        const char* text;
        double rate;
    };
    // The rate is in units of 1024 bytes. A bare number counts as bytes, so 65536 / 1024 is 64; "2
    // MB" is 2 * 1024 = 2048; text without digits gives 0.
    const RateCase kRates[] = {{"64 KB", 64.0}, {"65536", 64.0}, {"no digits", 0.0}, {"0", 0.0}, {"2 MB", 2048.0}};
    for (const RateCase& c : kRates) {
        job.m_csFTPSizeText = c.text;
        CFTPSettings s;
        engine.MapFTPSettings(s, "C:\\Out\\copy");
        EXPECT_DOUBLE_EQ(c.rate, s.m_dMaxRate) << c.text;
    }

    // These values differ from the defaults (15000 ms, 5 tries, retry on) and from those of SetUp
    // (10 and 3), so a field that is not carried over shows. The job holds seconds and the
    // settings milliseconds: 7 becomes 7000.
    job.m_nFTPTimeout = 7;
    job.m_nFTPTries = 4;
    job.m_bFTPRetry = FALSE;
    job.m_bFTPUseProxy = TRUE;
    job.m_bFTPProxyLogon = TRUE;
    job.m_csFTPProxyHost = "proxy:8021";
    CFTPSettings zip;
    engine.MapFTPSettings(zip, "C:\\Out\\copy");
    EXPECT_EQ(FtpTestServer::Port(), zip.m_nPort);
    EXPECT_STREQ(kUser, zip.m_csUsername);
    EXPECT_STREQ(kPassword, zip.m_csPassword);
    EXPECT_EQ(7000u, zip.m_dwTimeout);
    EXPECT_EQ(4, zip.m_nMaxTries);
    EXPECT_FALSE(zip.m_bRetryOnError);
    EXPECT_TRUE(zip.m_bUseFTPProxy);
    EXPECT_TRUE(zip.m_bFTPProxyAuth);
    EXPECT_STREQ("proxy:8021", zip.m_csFTPProxy);
    EXPECT_STREQ(kProxyPassword, zip.m_csFTPProxyPass);
    EXPECT_STREQ(kRemoteFolder, zip.m_csFolder);
    EXPECT_TRUE(zip.m_bBinary) << "the library's defaults stay";
    EXPECT_FALSE(zip.m_bAskOverwrite);

    // A plain copy goes into a folder of the backup's name.
    job.m_nCompressionType = 0;
    CFTPSettings plain;
    // The trailing backslash must not produce an empty folder name: the last real part, "copy", is
    // joined to the job's "backups\qx".
    engine.MapFTPSettings(plain, "C:\\Out\\copy\\");
    EXPECT_STREQ("backups\\qx\\copy", plain.m_csFolder);
}

// A plain copy whose files were all kept from an earlier run, or removed
// since, sends nothing and never reaches the server.
TEST_F(FtpBackupRunTest, PlainCopyOfOnlyKeptOrRemovedFilesHasNothingToSend)
{
    CBackupManager& engine = theBackupManager;
    Job().m_nCompressionType = 0;
    // With the restore stub asked for as well, the result is still 41 below: the stub alone does
    // not count as something to send.
    Job().m_bSelfExtracting = TRUE;
    const CString kept = WriteBelow(Folder(), "kept.txt", "kept");
    const CString removed = WriteBelow(Folder(), "removed.txt", "removed");
    // The state decides what is sent. Nodes marked unchanged or removed are passed over, while the
    // node added further down keeps its initial state and counts as a file of this run.
    engine.m_DBManager.AddFileNode(kept, 0, "kept.txt", CString())->m_dwState = CCatalogNode::kUnchanged;
    engine.m_DBManager.AddFileNode(removed, 0, "removed.txt", CString())->m_dwState = CCatalogNode::kRemoved;
    engine.m_RunState.m_csArchivePath = Out() + "\\ftproad";
    qxtest::AllowDialogs allow;
    EXPECT_EQ(41, engine.Zip_UploadToFTP(engine.m_RunState.m_csArchivePath));
    // SetUp cleared the log, so an empty one means that not even a login took place.
    EXPECT_TRUE(FtpTestServer::Commands().empty());

    // One file of this run is enough.
    engine.m_DBManager.AddFileNode(kept, 0, "Sub Dir\\new.txt", CString());
    // The remote name comes from the entry name and not from the local path: the contents of
    // kept.txt arrive as "Sub Dir/new.txt". The blank survives, so the upload itself does not turn
    // it into "_".
    EXPECT_EQ(0, engine.Zip_UploadToFTP(engine.m_RunState.m_csArchivePath));
    EXPECT_EQ("kept", qxtest::ReadFileBytes(Remote("ftproad/Sub Dir/new.txt")));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(Remote("ftproad/kept.txt")));
    EXPECT_NE("<missing>", qxtest::ReadFileBytes(Remote("ftproad/QXRZada_SFX.exe")));
}

// Three volumes sent as each closes, the server cutting the second one once:
// the retry resumes it where the server's copy ends.
TEST_F(FtpBackupRunTest, ZipJobInThreeVolumesWithTheRestoreStubSurvivesACut)
{
    MakeSource();
    Job().m_bSelfExtracting = TRUE;
    // The source holds 210,000 bytes of noise that does not compress. Two volumes of 100,000
    // cannot take it and three can, which gives the count checked below.
    theBackupManager.m_ullFTPVolumeCapacity = 100000;
    // 30,000 bytes is well inside a volume of 100,000, so the cut falls in the middle of the
    // transfer.
    FtpTestServer::Control(R"({"cut": {"name": "ftproad.001", "after": 30000}})");
    // A string of the program's own, loaded while the upload library is in use.
    CString loaded;
    // The hook runs at the engine's named steps and loads the text once, at the first "upload". It
    // holds a reference to a local variable, so it must be gone when the test ends; TearDown
    // clears it.
    theBackupManager.m_fnRunStepSeam = [&loaded](const char* step, const CString&) {
        if (strcmp(step, "upload") == 0 && loaded.IsEmpty())
            loaded = CBackupManager::LoadText(123);
    };

    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink)) << ReportHtml();
    EXPECT_STREQ(Text(123), loaded);
    EXPECT_STREQ("Data verification completed successfully", loaded);

    std::vector<CString> volumes = LocalVolumes(Out(), "ftproad", "ftproad.qxr");
    ASSERT_EQ(3u, volumes.size());
    std::vector<CString> remote;
    for (const CString& v : volumes) {
        const std::string name = FileNamePart(v).GetString();
        SCOPED_TRACE(name);
        const std::string local = Bytes(v);
        // A file that cannot be read comes back as the nine characters "<missing>", so two absent
        // files would compare as equal. The minimum length rules that out.
        ASSERT_GT(local.size(), 1000u);
        EXPECT_TRUE(qxtest::ReadFileBytes(Remote(name)) == local) << "the server's copy differs";
        remote.push_back(Remote(name).c_str());
    }
    // The cut was resumed from the server's size, after a new login.
    EXPECT_EQ(1u, FtpTestServer::CountCommands("REST"));
    // Each volume is an upload of its own with its own login, which makes three, and the retry
    // after the cut adds the fourth.
    EXPECT_EQ(4u, FtpTestServer::CountCommands("USER"));

    // Each upload call sends the bare stub again.
    CString stub;
    // The engine writes a fresh stub into the test folder as the pattern; the server's copy must
    // match it byte for byte, with no archive data attached.
    ASSERT_TRUE(theBackupManager.CreateEXEFile_Extract(stub, Folder()));
    EXPECT_TRUE(qxtest::ReadFileBytes(Remote("QXRZada_SFX.exe")) == Bytes(stub));
    // Each match adds 1, because a true condition counts as 1 in the sum. Three volumes mean three
    // upload calls, hence three stores of the stub.
    size_t stubStores = 0;
    for (const std::string& line : FtpTestServer::Commands())
        stubStores += line.find("STOR") == 0 && line.find("QXRZada_SFX.exe") != std::string::npos;
    EXPECT_EQ(3u, stubStores);

    // The server's copies are handed over, not the local ones, in volume order with the archive's
    // own name last.
    BackupHandOver handOver{"ftpzip", remote, m_src, kMainData};
    HandOverBackup(handOver);
}

TEST_F(FtpBackupRunTest, PlainCopyArrivesInAFolderOfItsNameAfterTheConnectionIsCut)
{
    MakeSource();
    Job().m_nCompressionType = 0;
    FtpTestServer::Control(R"({"cut": {"name": "two.bin", "after": 20000, "control": true}})");
    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink)) << ReportHtml();

    // The local copy folder and the server's one hold the same files.
    const CString local = Out() + "\\ftproad";
    const std::string remote = Remote("ftproad");
    // Walking the catalogue rather than the source folder gives the names as they were stored,
    // with "_" for blanks, and takes in maindata.ini too.
    const CDBManager& catalogue = theBackupManager.m_DBManager;
    int files = 0;
    for (int i = 0; i < catalogue.GetNodeCount(); ++i) {
        const CCatalogNode* pNode = catalogue.GetNode(i);
        if (pNode->m_dwDirectory != 0)
            continue;
        const std::string entry = pNode->m_csEntryName.GetString();
        SCOPED_TRACE(entry);
        const std::string bytes = Bytes(local + "\\" + pNode->m_csEntryName);
        // Without this, a file absent on both sides would read as "<missing>" twice and pass.
        ASSERT_NE("<missing>", bytes);
        EXPECT_TRUE(qxtest::ReadFileBytes(remote + "\\" + entry) == bytes);
        ++files;
    }
    // The lower bound also fails a catalogue without files, for which the loop would have compared
    // nothing.
    EXPECT_GE(files, 6) << "the five files and maindata.ini";
    // A plain copy sends all its files in one session, so there is one login at the start and one
    // after the cut, unlike the zip job with a login per volume.
    EXPECT_EQ(2u, FtpTestServer::CountCommands("USER")) << "a new login after the cut";
    EXPECT_EQ(1u, FtpTestServer::CountCommands("REST"));
    // On an FTP server a plain copy's folders have "_" for blanks.
    const CString expected = Folder() + "\\Expected";
    CopyTree(m_src, expected);
    ASSERT_TRUE(MoveFileA(expected + "\\Sub Dir", expected + "\\Sub_Dir"));
    BackupHandOver handOver{"ftpplain", {CString(remote.c_str())}, expected, kMainData};
    HandOverBackup(handOver);
}

TEST_F(FtpBackupRunTest, WithoutKeepLocallyNoLocalCopyRemains)
{
    MakeSource();
    CProjectDataManager& job = Job();
    job.m_bFTPKeepLocally = FALSE;
    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink)) << ReportHtml();
    const CString written = theBackupManager.m_RunState.m_csArchivePath;
    // Find returns the position of the match, so 0 means that the path begins with the work
    // folder.
    EXPECT_EQ(0, written.Find(job.GetWorkFolder())) << written << " is not in the work folder";
    EXPECT_TRUE(qxtest::ReadFileBytes(Remote("ftproad.qxr")) == Bytes(written));
    EXPECT_FALSE(PathExists(Out() + "\\ftproad.qxr"));
    // The program's exit takes the work folder, and the archive with it.
    job.DeleteWorkFolder(TRUE);
    EXPECT_FALSE(PathExists(written));
}

// A refused login: the run fails with the library's log and the server's
// reply in the report, escaped, and no password anywhere it writes.
TEST_F(FtpBackupRunTest, RefusedLoginFailsTheRunWithTheFtpLogAndTheReason)
{
    MakeSource();
    EngineRunWindow good;
    // The good run comes first so that there are catalogue copies to compare with after the failed
    // one.
    ASSERT_EQ(0, Run(good)) << ReportHtml();
    std::vector<CString> copies = CatalogueCopies();
    ASSERT_FALSE(copies.empty());
    std::vector<std::string> copyBytes;
    for (const CString& copy : copies) {
        copyBytes.push_back(Bytes(copy));
        ExpectNoSecret(copy.GetString(), copyBytes.back());
    }

    FtpTestServer::Control(R"({"refuse": {"PASS": "530 No <entry> & \"out\"."}})");
    // With a changed source the second run has something new to record, so a catalogue saved in
    // spite of the failure would differ from the first.
    Write("small.txt", "changed before the refused run");
    EngineRunWindow sink;
    EXPECT_NE(0, Run(sink));
    EXPECT_GE(sink.Count(10), 1);

    const std::string html = ReportHtml();
    EXPECT_NE(std::string::npos, html.find(Text(581).GetString())) << html;
    EXPECT_NE(std::string::npos, html.find("<b>----------- FTP log ----------- </b>")) << html;
    EXPECT_NE(std::string::npos, html.find("<b>-------------------------------</b>")) << html;
    EXPECT_NE(std::string::npos, html.find("530 No &lt;entry&gt; &amp; &quot;out&quot;.")) << html;
    // Finding the escaped reply is not enough, as the raw one might stand elsewhere in the report
    // and be read as markup.
    EXPECT_EQ(std::string::npos, html.find("<entry>")) << html;
    ExpectNoSecret("backup.html", html);
    // The failed run leaves the catalogue copies as they were.
    std::vector<CString> after = CatalogueCopies();
    // Equal counts come first, since the loop reads both lists by the same index.
    ASSERT_EQ(copies.size(), after.size());
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_TRUE(Bytes(after[i]) == copyBytes[i]) << after[i];
}
