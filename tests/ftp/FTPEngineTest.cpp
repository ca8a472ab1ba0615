/*
 * Runs the FTP engine against a live test server and judges each run from several sides: the bytes
 * that arrived, the commands the server received, and the result, error text and log the engine
 * kept. A test resets the server, may then tell it which commands to refuse or which transfer to
 * cut, and fills settings with local files of generated bytes. The settings go to an engine, which
 * uploads or tests the connection. Faults have to be set after the reset and before the engine
 * runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFTPEngine.h"
#include "FtpTestServer.h"
#include "TestSupport.h"

namespace {

const char kUser[] = "quill";
// Searched for in the log and in error texts as well, where it must not turn up.
const char kPassword[] = "s3cret&pw";

// Keeps the content in memory next to the path, so a later comparison doesn't depend on the local
// file still holding the same bytes.
struct LocalFile
{
    std::string remoteName;  // as given to AddFile
    std::string path;
    std::string bytes;
};

// An engine with its retry countdown cut short, so an automatic retry comes
// within a fraction of a second.
class QuickEngine : public CFTPEngine
{
public:
    // One tick of 20 ms: the error dialog presses its own Retry almost at once, so tests that
    // break a transfer need nobody to answer it.
    QuickEngine()
    {
        m_nRetryCountdown = 1;
        m_nCountdownTick = 20;
    }
};

class FTPEngineTest : public ::testing::Test
{
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests here need no IsSkipped
    // check of their own.
    void SetUp() override
    {
        if (!FtpTestServer::Available())
            GTEST_SKIP() << "needs the test FTP server (run through run_with_server.sh)";
        FtpTestServer::Reset();
        m_dir = qxtest::TestFolder();
    }

    // Writes the file flat into the test folder while remoteName keeps its folders:
    // "a\\b\\one.bin" is stored locally as "a_b_one.bin". Calling it again with the same name
    // overwrites the local file, but an earlier LocalFile still holds the old bytes.
    LocalFile MakeFile(const std::string& remoteName, size_t size, unsigned seed)
    {
        LocalFile f;
        f.remoteName = remoteName;
        std::string flat = remoteName;
        for (char& c : flat) {
            if (c == '\\' || c == '/')
                c = '_';
        }
        f.path = m_dir + "\\" + flat;
        f.bytes = qxtest::Noise(size, seed);
        qxtest::WriteFileBytes(f.path, f.bytes);
        return f;
    }

    static void Fill(CFTPSettings& s, BOOL bPassive = TRUE)
    {
        s.m_csHost = "127.0.0.1";
        s.m_nPort = static_cast<WORD>(FtpTestServer::Port());
        s.m_csUsername = kUser;
        s.m_csPassword = kPassword;
        s.m_bUsePreConfig = FALSE;
        s.m_bPassiveMode = bPassive;
        s.m_dwTimeout = 10000;
    }

    static void AddAll(CFTPSettings& s, const std::vector<LocalFile>& files)
    {
        for (const LocalFile& f : files)
            s.AddFile(f.remoteName.c_str(), f.path.c_str(), 0);
    }

    // Leaves the engine logged on with its dialog open, so the caller can still inspect it before
    // calling Logoff. Use it once per engine, since SetSettings adds to the list already there and
    // a second call would send the files twice.
    BOOL Upload(CFTPEngine& engine, CFTPSettings& s)
    {
        qxtest::AllowDialogs allow;
        engine.SetSettings(s);
        BOOL ok = engine.UploadFiles(NULL);
        return ok;
    }

    static void ExpectOnServer(const std::string& relative, const LocalFile& f)
    {
        std::string got = qxtest::ReadFileBytes(FtpTestServer::RootPath(relative));
        EXPECT_EQ(f.bytes.size(), got.size()) << relative;
        // Compared inside EXPECT_TRUE so that a mismatch prints the name and not megabytes of
        // binary data.
        EXPECT_TRUE(got == f.bytes) << relative << " differs";
    }

    std::string m_dir;
};

// The parameter is the passive mode flag that Fill takes: true for passive, false for active.
class FTPEngineModeTest : public FTPEngineTest, public ::testing::WithParamInterface<bool>
{
};

}  // namespace

TEST_P(FTPEngineModeTest, ListArrivesIdenticalBelowTheBaseFolder)
{
    // An empty file, a single byte, and a size just past 3 MB that is no round multiple of a
    // transfer block.
    std::vector<LocalFile> files = {
        MakeFile("empty.bin", 0, 1),
        MakeFile("a\\b\\one.bin", 1, 2),
        MakeFile("a\\b\\big.bin", 3 * 1024 * 1024 + 17, 3),
    };
    CFTPSettings s;
    Fill(s, GetParam());
    // Together with a\b from the file names this makes three folders to create: up, up/a and
    // up/a/b.
    s.m_csFolder = "/up";
    AddAll(s, files);

    CFTPEngine engine;
    ASSERT_TRUE(Upload(engine, s)) << engine.GetLastFTPError();
    engine.Logoff();

    ExpectOnServer("up/empty.bin", files[0]);
    ExpectOnServer("up/a/b/one.bin", files[1]);
    ExpectOnServer("up/a/b/big.bin", files[2]);
    // Each folder is made once; the second file into a\b finds it known.
    EXPECT_EQ(3u, FtpTestServer::CountCommands("MKD"));
    // Files are addressed by their path, without changing the server's current folder.
    EXPECT_EQ(0u, FtpTestServer::CountCommands("CWD"));

    CString log = engine.GetFTPLog();
    EXPECT_GE(log.Find("Created folder successfully\r\n"), 0) << log;
    EXPECT_GE(log.Find("big.bin to 127.0.0.1\r\n"), 0) << log;
    EXPECT_STREQ("", engine.GetLastFTPError());
    EXPECT_LT(log.Find(kPassword), 0);
}

INSTANTIATE_TEST_SUITE_P(PassiveAndActive, FTPEngineModeTest, ::testing::Values(true, false));

TEST_F(FTPEngineTest, TwoSetSettingsDoubleTheListAndTheProgramKeepsItsResources)
{
    LocalFile f = MakeFile("twice.bin", 1000, 4);
    CFTPSettings s;
    Fill(s);
    AddAll(s, {f});
    // Taken before the engine exists, so a constructor that switched the handle and left it
    // switched would show.
    HINSTANCE hBefore = AfxGetResourceHandle();
    CFTPEngine engine;
    // The program's strings and dialogs still load from its own module.
    EXPECT_EQ(hBefore, AfxGetResourceHandle());
    engine.SetSettings(s);
    engine.SetSettings(s);
    EXPECT_EQ(2u, engine.m_settings.GetFilesSize());
    engine.Logoff();
    // Logoff resets the connection members but keeps the list.
    EXPECT_EQ(2u, engine.m_settings.GetFilesSize());
}

TEST_F(FTPEngineTest, ConnectionTestSucceedsAndFailsWithTheReason)
{
    // Returns FALSE without touching error if the test can't even start, so the text printed then
    // is the one from the case before.
    auto check = [](CFTPSettings& s, CString& error) {
        qxtest::AllowDialogs allow;
        CFTPEngine engine;
        engine.SetSettings(s);
        if (!engine.CheckConnection())
            return FALSE;
        // CheckConnection returns while the test is still running; m_bConnectionOK holds the
        // answer once this event is reset.
        engine.m_evRunning.WaitUntilReset(INFINITE);
        BOOL ok = engine.m_bConnectionOK;
        engine.Logoff();
        error = engine.GetLastFTPError();
        return ok;
    };
    CString error;
    CFTPSettings good;
    Fill(good);
    EXPECT_TRUE(check(good, error)) << error;

    FtpTestServer::Control(R"({"refuse": {"PASS": "530 Login refused by the test."}})");
    CFTPSettings refused;
    Fill(refused);
    EXPECT_FALSE(check(refused, error));
    EXPECT_EQ(0, error.Find("An error occurred connecting to the server, Error:")) << error;
    EXPECT_GE(error.Find("Login refused by the test."), 0) << error;
    EXPECT_LT(error.Find(kPassword), 0);
    FtpTestServer::Control("{}");

    CFTPSettings silent;
    Fill(silent);
    // This port accepts a connection but sends no greeting, so the time-out has to end the
    // attempt.
    silent.m_nPort = static_cast<WORD>(FtpTestServer::BarePort());
    silent.m_dwTimeout = 2000;
    DWORD start = GetTickCount();
    EXPECT_FALSE(check(silent, error));
    // 1460 is the Windows code ERROR_TIMEOUT.
    EXPECT_STREQ("An error occurred connecting to the server, Error:1460", error);
    EXPECT_LT(GetTickCount() - start, 30000u);
}

TEST_F(FTPEngineTest, BrokenTransfersResumeFromTheServersSize)
{
    struct Case
    {
        const char* name;
        const char* control;
        bool resumed;  // REST accepted
    };
    const Case cases[] = {
        {"data connection cut", R"({"cut": {"name": "f2.bin", "after": 300000}})", true},
        {"whole connection cut", R"({"cut": {"name": "f2.bin", "after": 300000, "control": true}})", true},
        {"SIZE and REST refused",
         R"({"cut": {"name": "f2.bin", "after": 300000}, "refuse": {"SIZE": "502 No SIZE here.", "REST": "502 No REST here."}})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same file names and count commands exactly, so nothing may carry
        // over from the case before.
        FtpTestServer::Reset();
        std::vector<LocalFile> files = {
            MakeFile("f1.bin", 200000, 11),
            MakeFile("f2.bin", 1200000, 12),
            MakeFile("f3.bin", 5000, 13),
        };
        FtpTestServer::Control(c.control);
        CFTPSettings s;
    Fill(s);
        AddAll(s, files);
        QuickEngine engine;
        EXPECT_TRUE(Upload(engine, s)) << engine.GetLastFTPError();
        engine.Logoff();
        for (const LocalFile& f : files)
            ExpectOnServer(f.remoteName, f);

        // A fresh login after the break, the size asked, and REST with it.
        // A refused REST costs one more login.
        EXPECT_EQ(c.resumed ? 2u : 3u, FtpTestServer::CountCommands("USER"));
        std::vector<std::string> commands = FtpTestServer::Commands();
        size_t rest = 0;
        for (const std::string& line : commands) {
            if (line.rfind("REST ", 0) == 0) {
                // Expected even where SIZE is refused, so the engine must be able to learn the
                // offset by some other means than the SIZE reply.
                EXPECT_EQ("REST 300000", line);
                rest++;
            }
        }
        EXPECT_EQ(1u, rest);
        if (c.resumed) {
            EXPECT_GE(FtpTestServer::CountCommands("SIZE"), 1u);
        } else {
            EXPECT_GE(engine.GetFTPLog().Find("Failed to resume, will try to upload the file from begining"), 0);
        }
    }
}

TEST_F(FTPEngineTest, AFailedFileFailsTheRunEvenWhenALaterOneGoesThrough)
{
    std::vector<LocalFile> files = {MakeFile("bad.bin", 400000, 21), MakeFile("good.bin", 1000, 22)};
    FtpTestServer::Control(R"({"cut": {"name": "bad.bin", "after": 100000}})");
    CFTPSettings s;
    Fill(s);
    // With retries off the cut file is given up after its first failure, and the run moves on to
    // good.bin.
    s.m_bRetryOnError = FALSE;
    AddAll(s, files);
    CFTPEngine engine;
    EXPECT_FALSE(Upload(engine, s));
    engine.Logoff();
    ExpectOnServer("good.bin", files[1]);
    EXPECT_NE(files[0].bytes.size(), qxtest::ReadFileBytes(FtpTestServer::RootPath("bad.bin")).size());
}

TEST_F(FTPEngineTest, WithoutPwdFilesLandRelativeToTheLoginFolder)
{
    std::vector<LocalFile> files = {MakeFile("p.bin", 3000, 31), MakeFile("q.bin", 0, 32)};
    FtpTestServer::Control(R"({"refuse": {"PWD": "550 No PWD here."}})");
    CFTPSettings s;
    Fill(s);
    // Written with a backslash, yet expected on the server as the nested folders a/b.
    s.m_csFolder = "a\\b";
    AddAll(s, files);
    CFTPEngine engine;
    EXPECT_TRUE(Upload(engine, s)) << engine.GetLastFTPError();
    engine.Logoff();
    ExpectOnServer("a/b/p.bin", files[0]);
    ExpectOnServer("a/b/q.bin", files[1]);
    EXPECT_EQ(0u, FtpTestServer::CountCommands("CWD"));
}

TEST_F(FTPEngineTest, RefusedFolderEndsTheFileWithTheFolderError)
{
    LocalFile f = MakeFile("x\\y.bin", 10, 41);
    FtpTestServer::Control(R"({"refuse": {"MKD": "550 No folders today."}})");
    CFTPSettings s;
    Fill(s);
    s.m_bRetryOnError = FALSE;
    AddAll(s, {f});
    CFTPEngine engine;
    EXPECT_FALSE(Upload(engine, s));
    // 7 is the result for a folder that could not be created; GetFTPError takes the same numbers.
    EXPECT_EQ(7, engine.m_nLastResult);
    engine.Logoff();
    CString error = engine.GetLastFTPError();
    EXPECT_EQ(0, error.Find("Failed to create folder: ")) << error;
    EXPECT_GE(error.Find("No folders today."), 0) << error;
    // The text for 7 includes the server's reply, so it matches the last error in full. 8 has no
    // text and gives an empty string, while 5 is the general write failure.
    EXPECT_STREQ(error, engine.GetFTPError(7));
    EXPECT_STREQ("", engine.GetFTPError(8));
    EXPECT_STREQ("Failed to write to remote file, make sure you have the right write permissions and that your "
                 "connection is active",
                 engine.GetFTPError(5));
}

// A claimed size of 1 for a 2 MB file would put plain sent/total at 209,715,200 percent, and a
// total of 0 would divide by zero. The bars must stay within 0 to 100 in both cases.
TEST_F(FTPEngineTest, FiguresStayWithinBoundsWhenTheTotalsLie)
{
    LocalFile f = MakeFile("liar.bin", 2 * 1024 * 1024, 51);
    LocalFile g = MakeFile("zero.bin", 0, 52);
    for (unsigned __int64 given : {1ull, 0ull}) {
        SCOPED_TRACE(given);
        FtpTestServer::Reset();
        CFTPSettings s;
    Fill(s);
        s.AddFile("liar.bin", f.path.c_str(), given);
        if (given == 0) {
            // A list whose total is 0.
            s.m_arrFiles.RemoveAll();
            s.AddFile("zero.bin", g.path.c_str(), 0);
        }
        qxtest::AllowDialogs allow;
        CFTPEngine engine;
        engine.SetSettings(s);
        EXPECT_TRUE(engine.UploadFiles(NULL)) << engine.GetLastFTPError();
        HWND dlg = engine.m_dlgUpload.GetSafeHwnd();
        ASSERT_NE(nullptr, dlg);
        EXPECT_TRUE(IsWindowVisible(dlg));
        for (int bar : {1003, 1006}) {
            LRESULT pos = SendDlgItemMessageA(dlg, bar, PBM_GETPOS, 0, 0);
            EXPECT_GE(pos, 0);
            EXPECT_LE(pos, 100);
        }
        engine.Logoff();
        EXPECT_EQ(nullptr, engine.m_dlgUpload.GetSafeHwnd());
    }
    // Checks the upload of the last round, where the list held just zero.bin.
    ExpectOnServer("zero.bin", g);
}

// The same refusal to overwrite counts differently by who gave it: a person's No leaves the run
// successful, an unanswered prompt makes it fail. In both, the old file stays and after.bin is
// still sent.
TEST_F(FTPEngineTest, OverwriteRefusedByAPersonSkipsTheFileButUnansweredFailsTheRun)
{
    LocalFile old = MakeFile("there.bin", 3000, 41);
    {
        CFTPSettings s;
        Fill(s);
        AddAll(s, {old});
        CFTPEngine engine;
        ASSERT_TRUE(Upload(engine, s)) << engine.GetLastFTPError();
    }
    // Replaces the local there.bin with 5000 other bytes; old.bytes still holds the 3000 that the
    // server must keep.
    LocalFile next = MakeFile("there.bin", 5000, 42);
    LocalFile after = MakeFile("after.bin", 100, 43);
    // Builds new settings and a new engine for each call, so the two runs share only the local
    // files and what is on the server.
    auto upload = [&]() {
        CFTPSettings s;
        Fill(s);
        s.m_bAskOverwrite = TRUE;
        s.m_bRetryOnError = FALSE;
        AddAll(s, {next, after});
        CFTPEngine engine;
        return Upload(engine, s);
    };
    {
        qxtest::ScriptedPrompts person;
        person.Answer(IDNO);
        EXPECT_TRUE(upload()) << "a file the user chose to keep is no failure";
        ASSERT_EQ(1u, person.Seen().size());
        EXPECT_NE(std::string::npos, person.Seen()[0].text.find("there.bin"));
    }
    ExpectOnServer("there.bin", old);
    ExpectOnServer("after.bin", after);

    // Unattended, nobody answers: the file is not on the server, so the run
    // fails, and the next file is still sent.
    DeleteFileA(FtpTestServer::RootPath("after.bin").c_str());
    CCancelAllPrompts unattended;
    CPromptHandler* pPrevious = AfxSetPromptHandler(&unattended);
    EXPECT_FALSE(upload());
    // Put back before the remaining checks, because the handler is a local object and must not
    // stay installed after the test returns. For the same reason the check above is an EXPECT: a
    // failing ASSERT would return past this line.
    AfxSetPromptHandler(pPrevious);
    ExpectOnServer("there.bin", old);
    ExpectOnServer("after.bin", after);
}
