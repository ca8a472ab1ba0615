// The 120-byte archive trailer: its bytes as written, reading it back, and the
// archive password prompt behind it.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "CBackupManager.h"
#include "RestoreArchiveFixture.h"
#include "TestSupport.h"

namespace {

// Zip_EndofFileWrite always leaves a record of this size as the last bytes of the file, so the
// tests check both the total length and the last 120 bytes against it.
const size_t kTrailer = 120;

// Two lowercase digits a byte, so that a mismatch in unprintable bytes can be read in the test
// output. The loop variable must be unsigned: as a signed char, a byte such as 0x87 would be
// negative and index outside the digit table.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// A file shorter than 120 bytes comes back whole. Without that case the unsigned subtraction would
// wrap round and substr would throw.
std::string Tail(const std::string& path)
{
    std::string content = qxtest::ReadFileBytes(path);
    return content.size() < kTrailer ? content : content.substr(content.size() - kTrailer);
}

class Trailer : public RestoreArchiveTest
{
protected:
    // A file with some bytes ahead of the trailer, as a closed archive has.
    std::string WriteTrailer(int security, const char* password, int keyType)
    {
        // The write call takes no more than a path and an open mode, so security, key type and
        // password have to be in the job before it runs.
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        job.m_nSecurity = security;
        job.m_nAESKeyType = keyType;
        job.SetPassword(password);
        const std::string path = Path("archive.qxr");
        qxtest::WriteFileBytes(path, "zip bytes");
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(0, theBackupManager.Zip_EndofFileWrite(path.c_str(), CFile::modeReadWrite));
        return path;
    }
};

}  // namespace

TEST_F(Trailer, PlainArchiveBytes)
{
    const std::string path = WriteTrailer(1, "zip password", 0);
    const std::string content = qxtest::ReadFileBytes(path);
    ASSERT_EQ(9 + kTrailer, content.size());
    EXPECT_EQ("zip bytes", content.substr(0, 9));
    // The adjacent literals join into nine characters. The flags here are the digit '0' (0x30),
    // whereas the AES record holds binary values in the same places.
    std::string want = "KBH100"  // magic
                       "0"       // 6: not AES
                       "0"       // 7: no key type
                       "0";      // 8: no verifier
    // The first filler byte is 9 + 100 = 109 (0x6d) and the last 119 + 100 = 219 (0xdb), so no
    // value overflows a byte.
    for (int i = 9; i < 120; i++)  // filler: each byte holds its offset + 100
        want += static_cast<char>(i + 100);
    EXPECT_EQ(Hex(want), Hex(Tail(path)));
}

TEST_F(Trailer, AesArchiveBytes)
{
    // 16-byte key type; the verifier of this password is a fixed value of the cipher engine.
    const std::string path = WriteTrailer(2, "0123456789abcdef", 0);
    const std::string trailer = Tail(path);
    EXPECT_EQ(Hex("KBH100"), Hex(trailer.substr(0, 6)));                                       // magic
    EXPECT_EQ("01", Hex(trailer.substr(6, 1)));                                                // AES flag
    EXPECT_EQ("00", Hex(trailer.substr(7, 1)));                                                // key type 0
    // 64 hex digits stand for 32 bytes, offsets 8 to 39. With the 80 zeros after them the record
    // adds up to 8 + 32 + 80 = 120.
    EXPECT_EQ("87b8df92e8df32c03f84ed9074a26c322c9525fb19e89310b43d53ed784102a5",
              Hex(trailer.substr(8, 32)));                                                     // verifier
    EXPECT_EQ(std::string(80, '\0'), trailer.substr(40));                                      // zeros
}

TEST_F(Trailer, OldRecordIsReplacedInPlace)
{
    const std::string path = Path("old.qxr");
    // 6 + 114 = 120 bytes, the size of a whole record. It differs from the current magic in the
    // third letter, and the write must still take it for a trailer: the file ends at 4 + 120
    // bytes, not 4 + 240.
    const std::string old = "KBP100" + std::string(114, 'x');
    qxtest::WriteFileBytes(path, "data" + old);
    ASSERT_EQ(0, theBackupManager.Zip_EndofFileWrite(path.c_str(), CFile::modeReadWrite));
    const std::string content = qxtest::ReadFileBytes(path);
    ASSERT_EQ(4 + kTrailer, content.size());
    EXPECT_EQ("dataKBH1000", content.substr(0, 11));
}

TEST_F(Trailer, UnwritableFileIsReported)
{
    // modeCreate makes a file but not the folder above it, so opening this path has to fail.
    const CString missing = CString(Folder()) + "\\no such folder\\Main.qxr";
    EXPECT_EQ(21, theBackupManager.Zip_EndofFileWrite(missing, CFile::modeCreate | CFile::modeWrite));
    // Stops here when the report is empty, as the next check indexes its last line with size - 1.
    ASSERT_GT(theBackupManager.m_arrRunReport.GetSize(), 0);
    EXPECT_STREQ("Failed to create main.qxr file",
                 theBackupManager.m_arrRunReport[theBackupManager.m_arrRunReport.GetSize() - 1]);
}

TEST_F(Trailer, ReadingRecognisesTheRecord)
{
    struct Case
    {
        const char* name;
        std::string content;
        int want;
    };
    // 111 bytes, which together with the nine characters "KBH100000" make a full trailer of 120.
    std::string filler;
    for (int i = 9; i < 120; i++)
        filler += static_cast<char>(i + 100);
    // 54 is the answer whenever the last 120 bytes do not begin with the magic. In the last case
    // the extra "!" shifts that window by one, so it begins with "BH1" and the record is missed.
    const Case kCases[] = {
        {"shorter than a trailer", "KBH100000", 54},
        {"no magic", std::string(200, 'z'), 54},
        {"exactly a trailer", "KBH100000" + filler, 0},
        {"trailer behind data", std::string(1000, 'd') + "KBH100000" + filler, 0},
        {"only the first three bytes count", "KBHxyz000" + filler, 0},
        {"magic not at the end", "KBH100000" + filler + "!", 54},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("read.qxr");
        qxtest::WriteFileBytes(path, c.content);
        // Set beforehand, so that the check below proves that reading a plain trailer clears the
        // flag and does not merely find it unset.
        theBackupManager.m_ArchiveState.m_bEncrypted = TRUE;
        EXPECT_EQ(c.want, theBackupManager.Zip_EndofFileRead(path.c_str()));
        if (c.want == 0) {
            EXPECT_FALSE(theBackupManager.m_ArchiveState.m_bEncrypted);
        }
    }
    // A file that cannot be opened shows a message box, unlike a file without a trailer, so an
    // answer must be queued before the call.
    PromptScript prompts;
    prompts.Answer(IDOK);
    EXPECT_EQ(16, theBackupManager.Zip_EndofFileRead(Path("missing.qxr").c_str()));
    EXPECT_EQ(std::vector<std::string>{"Failed to open exsiting backup file"}, prompts.m_seen);
}

TEST_F(Trailer, KnownPasswordOpensWithoutAPrompt)
{
    // WriteTrailer leaves the right password in the job, which is why the read finds it. Reset
    // then wipes the archive state, so the flag and key size checked below can only come from the
    // file.
    const std::string path = WriteTrailer(2, "right one", 1);
    theBackupManager.m_ArchiveState.Reset();
    PromptScript prompts;
    EXPECT_EQ(0, theBackupManager.Zip_EndofFileRead(path.c_str()));
    EXPECT_TRUE(prompts.m_seen.empty());
    EXPECT_TRUE(theBackupManager.m_ArchiveState.m_bEncrypted);
    EXPECT_EQ(1, theBackupManager.m_ArchiveState.m_byKeySize);
}

TEST_F(Trailer, PasswordPromptLoop)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> typed;
        int want;
        std::vector<std::string> seen;
        const char* passwordAfter;
    };
    const std::string dlg = "CDlg_Password";
    const std::string again = "Incorrect password\nPlease try again";
    // A wrong entry adds the box and another dialog to the expected list. "Right one" counts as
    // wrong, since case matters. Cancelling gives 12 and leaves the job with an empty password.
    const Case kCases[] = {
        {"right at once", {"right one"}, 0, {dlg}, "right one"},
        {"right at the third try", {"wrong", "Right one", "right one"}, 0, {dlg, again, dlg, again, dlg}, "right one"},
        {"cancelled", {"wrong", PromptScript::kCancel}, 12, {dlg, again, dlg, "Wrong backup password"}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, because the job must hold the right password while the
        // trailer is made. Putting "stale" there afterwards makes the silent first attempt fail,
        // and the dialog appears.
        const std::string path = WriteTrailer(2, "right one", 2);
        theBackupManager.m_ProjectDataManager.SetPassword("stale");
        theBackupManager.m_ArchiveState.Reset();
        PromptScript prompts;
        for (const std::string& p : c.typed)
            prompts.Type(p);
        // Entries other than the dialog are message boxes and need an answer of their own. The
        // cancelled case has two: the retry message and the final "Wrong backup password".
        for (const std::string& seen : c.seen) {
            if (seen != dlg)
                prompts.Answer(IDOK);
        }
        EXPECT_EQ(c.want, theBackupManager.Zip_EndofFileRead(path.c_str()));
        EXPECT_EQ(c.seen, prompts.m_seen);
        EXPECT_STREQ(c.passwordAfter, theBackupManager.m_ProjectDataManager.GetPassword());
        EXPECT_EQ(c.want == 0, theBackupManager.m_ArchiveState.m_bEncrypted != FALSE);
    }
}

TEST_F(Trailer, SixWrongPasswordsCloseTheProgram)
{
    const std::string path = WriteTrailer(2, "right one", 2);
    theBackupManager.m_ProjectDataManager.SetPassword("");
    // A permanent window object: a temporary one goes at the next idle time.
    CWnd main;
    main.CreateEx(0, "STATIC", "main", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0);
    CWinThread thread;
    thread.m_pMainWnd = &main;
    // The thread object lives in this function, so the previous one is kept and set again before
    // the function ends.
    CWinThread* pPrevious = AfxGetThread();
    AfxSetThread(&thread);
    {
        PromptScript prompts;
        // Six rounds of one dialog and one box give twelve entries. Index 9 is the box of the
        // fifth round, still the ordinary message; index 11 is the farewell.
        for (int i = 0; i < 6; i++) {
            prompts.Type("wrong " + std::to_string(i));
            prompts.Answer(IDOK);  // "Incorrect password", the last time the farewell
        }
        EXPECT_EQ(12, theBackupManager.Zip_EndofFileRead(path.c_str()));
        ASSERT_EQ(12u, prompts.m_seen.size()) << ::testing::PrintToString(prompts.m_seen);
        EXPECT_EQ("You have reached your maximum password attempts\nFor security reasons, QXR will exit",
                  prompts.m_seen.back());
        EXPECT_EQ("Incorrect password\nPlease try again", prompts.m_seen[9]);
    }
    AfxSetThread(pPrevious);
    thread.m_pMainWnd = NULL;
    EXPECT_EQ(1u, theBackupManager.m_dwPasswordExit);
    MSG msg;
    // The close request is posted, not carried out, so it still waits in the queue. PM_REMOVE
    // takes it out without dispatching it.
    EXPECT_TRUE(PeekMessageA(&msg, main.GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
    main.DestroyWindow();
}

TEST_F(Trailer, UnattendedRunAsksNobody)
{
    const std::string path = WriteTrailer(2, "right one", 2);
    theBackupManager.m_ProjectDataManager.SetPassword("");
    theBackupManager.m_bUnattendedRun = TRUE;
    // No answers are queued. The read ends with the same code 12 as a cancelled prompt, but its
    // message goes to the run report instead of a box.
    PromptScript prompts;
    EXPECT_EQ(12, theBackupManager.Zip_EndofFileRead(path.c_str()));
    EXPECT_TRUE(prompts.m_seen.empty());
    ASSERT_GT(theBackupManager.m_arrRunReport.GetSize(), 0);
    EXPECT_STREQ("Wrong backup password",
                 theBackupManager.m_arrRunReport[theBackupManager.m_arrRunReport.GetSize() - 1]);
}

// Left for Info-ZIP and Python's zipfile, which read the archives on the
// Linux side after the test program (zip_trailer_check.sh).
TEST_F(Trailer, ArchivesForZipReaders)
{
    const std::string oracle = qxtest::OracleFolder();
    if (oracle.empty())
        GTEST_SKIP() << "no oracle folder";
    const std::string out = oracle + "-zip";
    CreateDirectoryA(out.c_str(), NULL);
    struct Case
    {
        const char* name;
        int security;
        const char* names;
    };
    // The expected names include index.kix besides the one file added below. In the AES archive
    // both names carry the suffix ".kenc".
    const Case kCases[] = {
        {"plain", 0, "docs\\a.txt\nindex.kix\n"},
        {"aes", 2, "docs\\a.txt.kenc\nindex.kix.kenc\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Path(c.name);
        CreateDirectoryA(folder.c_str(), NULL);
        BackupBuilder backup;
        backup.AddFile("docs\\a.txt", std::string(3000, 'a') + "end", "job.qxr");
        backup.WriteZip(folder, "job.qxr", c.security, "oracle pass", 1);
        // FALSE lets the copy replace an archive left by an earlier run.
        ASSERT_TRUE(CopyFileA((folder + "\\job.qxr").c_str(), (out + "\\" + c.name + ".qxr").c_str(), FALSE));
        qxtest::WriteFileBytes(out + "\\" + c.name + ".names", c.names);
    }
}
