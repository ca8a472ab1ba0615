// Extraction of stored files: contents, times and attributes, volumes asked
// for, files in pieces, and names that would leave the destination.
#include <afx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CObjectInfo.h"
#include "CZipActionCallback.h"
#include "FileFunctions.h"
#include "RestoreArchiveFixture.h"
#include "TestSupport.h"

namespace {

// True for a folder as well as for a file.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class Extract : public RestoreArchiveTest
{
protected:
    // Extracts with the target taken as a folder, to which the stored file's name is added. The
    // path in pOut is set on failure too, so it does not prove that a file was written.
    int ExtractTo(const std::string& name, const std::string& target, CString* pOut = NULL,
                  CObjectInfo* pObject = NULL)
    {
        CString out;
        int code = theBackupManager.Zip_Extract(out, name.c_str(), target.c_str(), TRUE, FALSE, NULL, pObject);
        if (pOut != NULL)
            *pOut = out;
        return code;
    }
};

// What the archive reports while it writes a file: after the first block
// the output fails as a full disk does, the run is stopped, or the process
// is held there (to be killed), with a mark beside it.
class WriteInterrupt : public CZipActionCallback
{
public:
    // The three ways to break off a write: an exception, a refusal to go on, and a process that
    // stands still until it is killed. The mark is used by kHold alone.
    enum Kind { kDiskFull, kStop, kHold };
    WriteInterrupt(Kind kind, std::string mark = std::string()) : m_kind(kind), m_mark(std::move(mark)) {}
    bool OnProgress(ULONGLONG) override { return true; }
    bool AddActionBytes(ULONGLONG nBytes) override
    {
        // The base class counts the bytes first, so the interruption comes after the block has
        // been accounted for.
        CZipActionCallback::AddActionBytes(nBytes);
        if (m_kind == kDiskFull)
            AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_szExternalFile);
        if (m_kind == kHold) {
            // The mark is written before the sleep, so a parent that sees it finds this process
            // inside the write, with the file unfinished.
            qxtest::WriteFileBytes(m_mark, "writing");
            Sleep(INFINITE);
        }
        // Reached for kStop only: kDiskFull has thrown by now and kHold does not come back from
        // its sleep. False asks the archive to stop.
        return false;
    }

private:
    Kind m_kind;
    std::string m_mark;
};

// Environment variables that hand the three paths to the child process, whose command line carries
// nothing but test switches.
const char kKilledArchive[] = "QX_KILLED_RESTORE_ARCHIVE";
const char kKilledTarget[] = "QX_KILLED_RESTORE_TARGET";
const char kKilledMark[] = "QX_KILLED_RESTORE_MARK";

}  // namespace

// Takes one file through each kind of backup and checks its bytes, attributes and modification
// time after extraction.
TEST_F(Extract, ContentTimeAndAttributes)
{
    struct Case
    {
        const char* name;
        bool copy;
        // 0 is no password, 1 the zip password, 2 AES; keyType then tells AES 192 (1) from AES 256
        // (2).
        int security;
        int keyType;
    };
    const Case kCases[] = {
        {"zip", false, 0, 0},
        {"zip password", false, 1, 0},
        {"AES 192", false, 2, 1},
        {"AES 256", false, 2, 2},
        {"plain copy", true, 0, 0},
    };
    // The number after each block makes lost or exchanged blocks visible. The numbers 0 to 149 add
    // 340 characters: 10 of one digit, 90 of two and 50 of three.
    std::string data;
    for (int i = 0; i < 150; i++)
        data += qxtest::Noise(1000, 7) + std::to_string(i);
    const time_t modified = 1234567890;  // 2009-02-13, a whole even second for the FAT-style zip time
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theBackupManager.R_InitializeRestore();  // the previous case's archive is closed
        const std::string folder = Path(c.name);
        CreateDirectoryA(folder.c_str(), NULL);
        // In a plain copy the entry's volume is the name of the backup's own folder, here "plain
        // copy"; in the other cases it is the archive file.
        BackupBuilder backup;
        CCatalogNode* pNode =
            backup.AddFile("docs\\report.bin", data, c.copy ? FileNamePart(folder.c_str()).GetString() : "job.qxr");
        // The backup road records an enciphered entry under its stored name, suffix included.
        if (c.keyType == 2)
            pNode->m_csEntryName += ".kenc";
        std::string main;
        if (c.copy) {
            backup.WriteCopy(folder, "Main.qxr");
            main = folder + "\\Main.qxr";
        } else {
            backup.WriteZip(folder, "job.qxr", c.security, "pass word", c.keyType);
            // With the job's password emptied, opening the AES archive has to ask for it, and the
            // prompt list checked below depends on that question.
            theBackupManager.m_ProjectDataManager.SetPassword("");
            main = folder + "\\job.qxr";
        }
        CBackupManager& engine = theBackupManager;
        PromptScript prompts;
        if (c.security == 2)
            prompts.Type("pass word");
        ASSERT_EQ(0, engine.R_OpenFile(main.c_str()));
        // Just the AES cases ask while opening. An archive with a zip password opens without a
        // question, so its password is set by hand before the extraction.
        EXPECT_EQ(c.security == 2 ? std::vector<std::string>{"CDlg_Password"} : std::vector<std::string>(),
                  prompts.m_seen);
        if (c.security == 1)
            engine.m_ProjectDataManager.SetPassword("pass word");

        // The time and attributes expected below are handed over in this record and have to reach
        // the file on disk.
        CObjectInfo record;
        record.m_tLastWrite = modified;
        record.m_dwAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
        const std::string target = folder + "\\out";
        CString out;
        // The folder "out" has not been made here, so the extraction has to create it.
        ASSERT_EQ(0, ExtractTo("docs\\report.bin", target, &out, &record));
        EXPECT_EQ(target + "\\report.bin", std::string(out));
        EXPECT_TRUE(qxtest::ReadFileBytes(target + "\\report.bin") == data);
        // The mask includes the hidden attribute, which the record does not set, so a file that
        // wrongly became hidden fails as well.
        EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
                  GetFileAttributesA(out) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
        struct _stat64 st;
        ASSERT_EQ(0, _stat64(out, &st));
        EXPECT_EQ(modified, static_cast<time_t>(st.st_mtime));
        // Windows refuses to delete a read-only file, which would get in the way of clearing the
        // test's folder.
        SetFileAttributesA(out, FILE_ATTRIBUTE_NORMAL);
    }
}

// Follows the output path through the ways a caller can name a target; the path returned in out
// must be the one really written.
TEST_F(Extract, WhereTheFileGoes)
{
    BackupBuilder backup;
    backup.AddFile("docs\\a.txt", "alpha", "job.qxr");
    backup.WriteZip(std::string(Folder()), "job.qxr");
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));

    // A control file with no target lands in the job's work folder.
    CString out;
    ASSERT_EQ(0, engine.Zip_Extract(out, "index.kix", ""));
    EXPECT_STREQ(engine.m_ProjectDataManager.GetWorkFolder() + "\\index.kix", out);
    EXPECT_TRUE(Exists(std::string(out)));

    // A target that is a file path gives its folder and the stored file's name.
    ASSERT_EQ(0, engine.Zip_Extract(out, "docs\\a.txt", Path("dest\\other.txt").c_str(), TRUE, TRUE));
    // The fifth argument is TRUE here, so "dest\other.txt" gives only its folder and "other.txt"
    // is dropped.
    EXPECT_EQ(Path("dest\\a.txt"), std::string(out));
    EXPECT_EQ("alpha", qxtest::ReadFileBytes(Path("dest\\a.txt")));

    // A new name names the file written.
    ASSERT_EQ(0, engine.Zip_Extract(out, "docs\\a.txt", Path("dest").c_str(), TRUE, FALSE, "renamed.txt"));
    EXPECT_EQ(Path("dest\\renamed.txt"), std::string(out));
    EXPECT_EQ("alpha", qxtest::ReadFileBytes(std::string(out)));
}

// What lies at the target's place already: a file of the user's that carries
// the part suffix is never touched (the part takes another name), and a
// read-only file there is replaced and the restored file takes the stored
// attributes.
TEST_F(Extract, FilesAlreadyBesideTheTarget)
{
    BackupBuilder backup;
    backup.AddFile("docs\\a.txt", "alpha", "job.qxr");
    backup.WriteZip(std::string(Folder()), "job.qxr");
    CBackupManager& engine = theBackupManager;
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
    CreateDirectoryA(Path("dest").c_str(), NULL);
    // With the plain part name and number 1 both taken, the extraction has to go on to a further
    // name, such as "a.txt.2.qxpart".
    qxtest::WriteFileBytes(Path("dest\\a.txt.qxpart"), "mine");
    qxtest::WriteFileBytes(Path("dest\\a.txt.1.qxpart"), "mine too");
    qxtest::WriteFileBytes(Path("dest\\a.txt"), "the old a");
    // A read-only file cannot be opened for writing or replaced by a plain move, so the extraction
    // has to deal with the attribute first.
    ASSERT_TRUE(SetFileAttributesA(Path("dest\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    CObjectInfo record;
    record.m_tLastWrite = 1300000000;
    // Without read-only, unlike the old file, so the check below shows that the attributes come
    // from the record and not from the file replaced.
    record.m_dwAttributes = FILE_ATTRIBUTE_ARCHIVE;
    CString out;
    ASSERT_EQ(0, engine.Zip_Extract(out, "docs\\a.txt", Path("dest").c_str(), TRUE, FALSE, NULL, &record));
    EXPECT_EQ(Path("dest\\a.txt"), std::string(out));
    EXPECT_EQ("alpha", qxtest::ReadFileBytes(Path("dest\\a.txt")));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE),
              GetFileAttributesA(out) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    struct _stat64 st;
    ASSERT_EQ(0, _stat64(out, &st));
    EXPECT_EQ(1300000000, static_cast<time_t>(st.st_mtime));
    // Both files must keep their text, which shows that neither was used as the part nor cleaned
    // up as a leftover of an earlier restore.
    EXPECT_EQ("mine", qxtest::ReadFileBytes(Path("dest\\a.txt.qxpart")));
    EXPECT_EQ("mine too", qxtest::ReadFileBytes(Path("dest\\a.txt.1.qxpart")));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(Path("dest\\a.txt.2.qxpart"))) << "the part was moved into place";
    engine.R_InitializeRestore();
}

// A write that fails or is stopped midway over a file of the user's leaves
// that file as it was and no part beside it.
TEST_F(Extract, AnInterruptedWriteLeavesTheUsersFile)
{
    // Long enough that the first block is not the whole file; a file of one block would already be
    // complete when the callback steps in.
    const std::string data = qxtest::Noise(300000, 5);
    BackupBuilder backup;
    backup.AddFile("docs\\report.bin", data, "job.qxr");
    backup.WriteZip(std::string(Folder()), "job.qxr");
    CBackupManager& engine = theBackupManager;
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
    ASSERT_EQ(0, engine.R_LoadDBFile());  // the catalogue's own extraction is not interrupted
    const struct
    {
        const char* name;
        WriteInterrupt::Kind kind;
    } kCases[] = {{"disk full", WriteInterrupt::kDiskFull}, {"stopped", WriteInterrupt::kStop}};
    CreateDirectoryA(Path("dest").c_str(), NULL);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, so one case's damage cannot pass for the next one's
        // result.
        qxtest::WriteFileBytes(Path("dest\\report.bin"), "the user's report");
        WriteInterrupt interrupt(c.kind);
        engine.m_ZipArchive.SetCallback(&interrupt, CZipArchive::cbExtract);
        CObjectInfo record;
        record.m_tLastWrite = 1300000000;
        // Any error will do here: what counts is that the call fails and what it leaves on disk.
        EXPECT_NE(0, ExtractTo("docs\\report.bin", Path("dest"), NULL, &record));
        // The callback is a local of this loop, so the archive must let go of it before the end of
        // the body or it would keep a dangling pointer.
        engine.m_ZipArchive.SetCallback(NULL, CZipArchive::cbExtract);
        EXPECT_EQ("the user's report", qxtest::ReadFileBytes(Path("dest\\report.bin")));
        EXPECT_EQ("<missing>", qxtest::ReadFileBytes(Path("dest\\report.bin.qxpart")));
    }
    // The archive is usable after either.
    CObjectInfo record;
    // The same archive, still open, now has to give the complete file and replace the user's one.
    ASSERT_EQ(0, ExtractTo("docs\\report.bin", Path("dest"), NULL, &record));
    EXPECT_TRUE(qxtest::ReadFileBytes(Path("dest\\report.bin")) == data);
    engine.R_InitializeRestore();
}

// Run by KilledWhileWritingLeavesTheUsersFile: extracts until the first block
// is written, then waits to be killed.
TEST_F(Extract, DISABLED_KilledWhileWritingChild)
{
    char archive[MAX_PATH] = "", target[MAX_PATH] = "", mark[MAX_PATH] = "";
    // The variable is unset unless the parent test started this process, so a run of all disabled
    // tests skips here instead of sleeping for ever.
    if (GetEnvironmentVariableA(kKilledArchive, archive, MAX_PATH) == 0)
        GTEST_SKIP() << "run by KilledWhileWritingLeavesTheUsersFile";
    GetEnvironmentVariableA(kKilledTarget, target, MAX_PATH);
    GetEnvironmentVariableA(kKilledMark, mark, MAX_PATH);
    CBackupManager& engine = theBackupManager;
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(archive));
    // The catalogue is loaded before the callback is set; otherwise its own extraction would be
    // held, and the mark would appear before the user's file was in play.
    ASSERT_EQ(0, engine.R_LoadDBFile());
    WriteInterrupt hold(WriteInterrupt::kHold, mark);
    engine.m_ZipArchive.SetCallback(&hold, CZipArchive::cbExtract);
    CObjectInfo record;
    ExtractTo("docs\\report.bin", target, NULL, &record);
    // Reached only when the callback did not hold the process. The child then ends without a mark,
    // and the parent's KillChildAtMark returns false.
    ADD_FAILURE() << "not held";
}

// A restore killed while it writes a file leaves the user's file as it was;
// what it wrote lies under a part name, which the next restore leaves alone.
TEST_F(Extract, KilledWhileWritingLeavesTheUsersFile)
{
    const std::string data = qxtest::Noise(300000, 6);
    BackupBuilder backup;
    backup.AddFile("docs\\report.bin", data, "job.qxr");
    backup.WriteZip(std::string(Folder()), "job.qxr");
    CreateDirectoryA(Path("dest").c_str(), NULL);
    qxtest::WriteFileBytes(Path("dest\\report.bin"), "the user's report");
    const std::string mark = Path("killed.mark");
    // Set in this process, because the child is started with no environment of its own and
    // inherits these values.
    SetEnvironmentVariableA(kKilledArchive, Path("job.qxr").c_str());
    SetEnvironmentVariableA(kKilledTarget, Path("dest").c_str());
    SetEnvironmentVariableA(kKilledMark, mark.c_str());
    const bool marked = KillChildAtMark("Extract.DISABLED_KilledWhileWritingChild", mark.c_str());
    // Removing this one is enough, as the child test looks at it alone to decide whether to skip.
    // It is removed before the assertion, which may leave the test.
    SetEnvironmentVariableA(kKilledArchive, NULL);
    ASSERT_TRUE(marked) << "the child never wrote";

    EXPECT_EQ("the user's report", qxtest::ReadFileBytes(Path("dest\\report.bin")));
    // The size of the part depends on how much had reached the disk at the kill, so the check asks
    // just that it exists and is shorter than the whole file.
    const std::string left = qxtest::ReadFileBytes(Path("dest\\report.bin.qxpart"));
    EXPECT_TRUE(left != "<missing>" && left.size() < data.size()) << left.size() << " bytes left";

    CBackupManager& engine = theBackupManager;
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
    CObjectInfo record;
    ASSERT_EQ(0, ExtractTo("docs\\report.bin", Path("dest"), NULL, &record));
    EXPECT_TRUE(qxtest::ReadFileBytes(Path("dest\\report.bin")) == data);
    // The second restore must have written under another part name: the leftover still holds the
    // same bytes after the restored file is in place.
    EXPECT_TRUE(qxtest::ReadFileBytes(Path("dest\\report.bin.qxpart")) == left);
    engine.R_InitializeRestore();
}

// Goes through the error codes of Zip_Extract, one cause at a time, and checks that the same code
// is kept in m_nLastError.
TEST_F(Extract, Failures)
{
    CBackupManager& engine = theBackupManager;
    CString out;
    // No archive is open yet, which gives 13 before any name is looked up.
    EXPECT_EQ(13, engine.Zip_Extract(out, "docs\\a.txt", Path("dest").c_str(), TRUE));

    BackupBuilder backup;
    backup.AddFile("docs\\a.txt", "alpha", "job.qxr");
    // Two catalogue entries without data: one lost, one named to escape.
    backup.AddFile("docs\\lost.txt", "lost", "job.qxr");
    backup.AddFile("..\\..\\escape.txt", "escape", "job.qxr");
    // The volume keeps its first entry, docs\a.txt. The catalogue still lists all three, so the
    // other two are known but have no data.
    backup.m_volumes["job.qxr"].resize(1);
    backup.WriteZip(std::string(Folder()), "job.qxr", 1, "zip pass");
    ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
    engine.m_ProjectDataManager.SetPassword("zip pass");

    struct Case
    {
        const char* name;
        const char* member;
        const char* newName;
        const char* password;
        int want;
        const char* box;  // the one box shown, if any
    };
    // The entry with parent components has no data in the archive either, yet it gives 43 and not
    // the 27 of the lost file: its name is refused before the missing data counts.
    const Case kCases[] = {
        {"empty name", "", NULL, "zip pass", 19, "No files to extract"},
        {"not in the catalogue", "docs\\b.txt", NULL, "zip pass", 20, NULL},
        {"in the catalogue, not in the archive", "docs\\lost.txt", NULL, "zip pass", 27, NULL},
        {"a name with parent components", "..\\..\\escape.txt", NULL, "zip pass", 43, NULL},
        {"a new name with parent components", "docs\\a.txt", "..", "zip pass", 43, NULL},
        {"a new name that is a device", "docs\\a.txt", "nul.txt", "zip pass", 43, NULL},
        {"a new name ending in a blank", "docs\\a.txt", "a.txt ", "zip pass", 43, NULL},
        {"wrong zip password", "docs\\a.txt", NULL, "wrong", 12, NULL},
        {"no zip password", "docs\\a.txt", NULL, "", 12, NULL},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PromptScript prompts;
        if (c.box != NULL)
            prompts.Answer(IDOK);
        engine.m_ProjectDataManager.SetPassword(c.password);
        // The archive object holds a password of its own. Cleared here, the one from an earlier
        // case cannot open the entry in the wrong-password cases at the end of the table.
        engine.m_ZipArchive.SetPassword(NULL);
        const int got = engine.Zip_Extract(out, c.member, Path("dest").c_str(), TRUE, FALSE, c.newName);
        EXPECT_EQ(got, engine.m_nLastError);
        // Checks both ways: the box expected did appear, and cases without one stayed silent.
        EXPECT_EQ(c.box != NULL ? std::vector<std::string>{c.box} : std::vector<std::string>(), prompts.m_seen);
        // A wrong password passes the entry's one random check byte once in
        // 256; the CRC then refuses the entry (43) instead.
        if (c.want == 12 && *c.password != '\0' && got == 43) {
            EXPECT_FALSE(Exists(Path("dest\\a.txt")));
            continue;
        }
        EXPECT_EQ(c.want, got);
    }
    // One level above "dest" is the test's folder, and two levels above, where "..\..\escape.txt"
    // leads, is that folder's parent. Both are looked at.
    EXPECT_FALSE(Exists(Path("escape.txt")));
    EXPECT_FALSE(Exists(std::string(Folder()) + "\\..\\escape.txt"));
}

TEST_F(Extract, PlainCopyNamesStayInTheFolder)
{
    CreateDirectoryA(Path("copy").c_str(), NULL);
    BackupBuilder backup;
    backup.AddFile("a.txt", "alpha", "copy");
    backup.WriteCopy(Path("copy"), "Main.qxr");
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, engine.R_OpenFile(Path("copy\\Main.qxr").c_str()));
    // Loaded now, so that the entry can be changed in memory; the node is still found as "a.txt",
    // with just its stored name pointing elsewhere.
    ASSERT_EQ(0, engine.R_LoadDBFile());
    // A catalogue entry that points beside the backup's folder is never read.
    qxtest::WriteFileBytes(Path("secret.txt"), "not part of the backup");
    // From the folder "copy" this leads to secret.txt in the test's folder. That file exists, so
    // the 43 below is a refusal and not a missing file.
    engine.m_DBManager.FindNode("a.txt")->m_csEntryName = "..\\secret.txt";
    CString out;
    EXPECT_EQ(43, engine.Zip_Extract(out, "a.txt", Path("dest").c_str(), TRUE));
    // Looked for under both names, since the file could have been written under the stored name or
    // under the catalogue's.
    EXPECT_FALSE(Exists(Path("dest\\secret.txt")));
    EXPECT_FALSE(Exists(Path("dest\\a.txt")));
}

TEST_F(Extract, CatalogueThatCannotBeLoadedIsTriedOnce)
{
    BackupBuilder backup;
    // An ordinary text under the name index.kix, with the real catalogue left out, so the archive
    // opens but loading the catalogue fails.
    backup.AddFile("index.kix", "not a catalogue", "job.qxr");
    backup.m_withCatalogue = false;
    backup.WriteZip(std::string(Folder()), "job.qxr");
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
    PromptScript prompts;
    prompts.Answer(IDOK);
    CString out;
    // The first call tries the catalogue, shows the box and gives 18. The second gives 20, as for
    // a name not in the catalogue, and shows no box; the list below holds just one.
    EXPECT_EQ(18, engine.Zip_Extract(out, "docs\\a.txt", Path("dest").c_str(), TRUE));
    EXPECT_EQ(20, engine.Zip_Extract(out, "docs\\a.txt", Path("dest").c_str(), TRUE));
    EXPECT_EQ(std::vector<std::string>{"Failed to load backup database"}, prompts.m_seen);
}

TEST_F(Extract, MissingVolumeIsAskedFor)
{
    BackupBuilder backup;
    backup.m_mediaType = 1;  // removable disks
    backup.AddFile("docs\\first.txt", "on disk one", "job.001", 0);
    backup.AddFile("docs\\last.txt", "on the last disk", "job.qxr", 1);
    backup.WriteZip(std::string(Folder()), "job.qxr");
    CreateDirectoryA(Path("drawer").c_str(), NULL);
    // Opening needs job.qxr alone, so the missing first volume is noticed only when a file stored
    // in it is asked for.
    ASSERT_TRUE(MoveFileA(Path("job.001").c_str(), Path("drawer\\job.001").c_str()));

    CBackupManager& engine = theBackupManager;
    // Cancel comes first, while the volume is still away. The OK case puts job.001 back, after
    // which there would be no question left to cancel.
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        // Starts each answer with a closed archive, so that the volume reached in one case is not
        // still current in the next.
        engine.R_InitializeRestore();
        ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
        PromptScript prompts;
        prompts.m_onDialog = [&](const AFX_PROMPT&) {
            // The user puts the disk in: the volume is there again.
            if (answer == IDOK)
                MoveFileA(Path("drawer\\job.001").c_str(), Path("job.001").c_str());
            return answer;
        };
        CString out;
        int code = engine.Zip_Extract(out, "docs\\first.txt", Path("dest").c_str(), TRUE);
        EXPECT_EQ((std::vector<std::string>{"CDlg_InsertDisk"}), prompts.m_seen);
        if (answer == IDCANCEL) {
            EXPECT_EQ(47, code);
            continue;
        }
        ASSERT_EQ(0, code);
        EXPECT_EQ("on disk one", qxtest::ReadFileBytes(Path("dest\\first.txt")));
        // The archive stays switched to the volume it was sent to, so the next file, stored in
        // job.qxr, needs a switch back.
        EXPECT_EQ(Path("job.001"), std::string(engine.m_ArchiveState.m_csCurrentVolume));
        // The entry of another volume switches back without a question.
        ASSERT_EQ(0, engine.Zip_Extract(out, "docs\\last.txt", Path("dest").c_str(), TRUE));
        EXPECT_EQ("on the last disk", qxtest::ReadFileBytes(Path("dest\\last.txt")));
        // Still the one question from before: a volume that lies in the backup's folder is opened
        // without asking.
        EXPECT_EQ(1u, prompts.m_seen.size());
    }
}

TEST_F(Extract, FileInPiecesAcrossVolumes)
{
    // Pieces of unequal length, 70000 + 50000 + 123 = 120123 bytes, one to a volume; a piece lost,
    // doubled or out of order changes the whole.
    const std::vector<std::string> pieces = {qxtest::Noise(70000, 1), qxtest::Noise(50000, 2), qxtest::Noise(123, 3)};
    const std::string whole = pieces[0] + pieces[1] + pieces[2];
    BackupBuilder backup;
    backup.AddSplitFile("big\\movie.avi", pieces, {"job.001", "job.002", "job.qxr"});
    backup.WriteZip(std::string(Folder()), "job.qxr");

    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
    CObjectInfo record;
    record.m_tLastWrite = 1300000000;
    record.m_dwAttributes = FILE_ATTRIBUTE_READONLY;
    CString out;
    ASSERT_EQ(0, engine.Zip_Extract(out, "big\\movie.avi", Path("dest").c_str(), TRUE, FALSE, NULL, &record));
    EXPECT_EQ(Path("dest\\movie.avi"), std::string(out));
    EXPECT_TRUE(qxtest::ReadFileBytes(std::string(out)) == whole);
    // The pieces are read in order and the last one lies in job.qxr, so that is the volume left
    // open.
    EXPECT_EQ(Path("job.qxr"), std::string(engine.m_ArchiveState.m_csCurrentVolume));
    // Read-only must not go on before the last piece is in, since a read-only file could not be
    // opened again to add to it.
    EXPECT_TRUE(GetFileAttributesA(out) & FILE_ATTRIBUTE_READONLY);
    struct _stat64 st;
    ASSERT_EQ(0, _stat64(out, &st));
    EXPECT_EQ(1300000000, static_cast<time_t>(st.st_mtime));
    // Append mode must be off again afterwards, or a later extraction could add its bytes to a
    // file already there.
    EXPECT_FALSE(engine.m_ZipArchive.GetAppendOnExtract());
    SetFileAttributesA(out, FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Extract, FailedPieceLeavesTheTargetAlone)
{
    const std::vector<std::string> pieces = {"first piece ", "second piece ", "third piece"};
    BackupBuilder backup;
    backup.m_mediaType = 1;
    backup.AddSplitFile("movie.avi", pieces, {"job.001", "job.002", "job.qxr"});
    backup.WriteZip(std::string(Folder()), "job.qxr");
    // The middle volume is gone while the first is there, so the failure comes with part of the
    // file already extracted.
    ASSERT_TRUE(DeleteFileA(Path("job.002").c_str()));
    CreateDirectoryA(Path("dest").c_str(), NULL);
    qxtest::WriteFileBytes(Path("dest\\movie.avi"), "the file as it was");

    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
    PromptScript prompts;
    prompts.Answer(IDCANCEL);  // the disk with the second piece is not there
    CString out;
    EXPECT_EQ(47, engine.Zip_Extract(out, "movie.avi", Path("dest").c_str(), TRUE));
    EXPECT_EQ(std::vector<std::string>{"CDlg_InsertDisk"}, prompts.m_seen);
    EXPECT_EQ("the file as it was", qxtest::ReadFileBytes(Path("dest\\movie.avi")));
    // Lists the whole folder instead of asking for one part name, so a leftover under any name is
    // found.
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(Path("dest\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    std::vector<std::string> names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(h, &found));
    FindClose(h);
    EXPECT_EQ((std::vector<std::string>{".", "..", "movie.avi"}), names);
}

TEST_F(Extract, LengthOtherThanTheStoredBytesFailsAndLeavesTheTarget)
{
    struct Case
    {
        const char* name;
        bool split;
    };
    // Runs the same check over both ways a file is stored, as one entry and as pieces, with the
    // archive written anew for each.
    for (const Case& c : {Case{"whole file", false}, Case{"file in pieces", true}}) {
        SCOPED_TRACE(c.name);
        BackupBuilder backup;
        if (c.split)
            backup.AddSplitFile("movie.avi", {"first ", "second ", "third"}, {"job.001", "job.002", "job.qxr"});
        else
            backup.AddFile("movie.avi", "the whole film", "job.qxr");
        backup.WriteZip(std::string(Folder()), "job.qxr");
        CreateDirectoryA(Path("dest").c_str(), NULL);
        qxtest::WriteFileBytes(Path("dest\\movie.avi"), "the file as it was");

        CBackupManager& engine = theBackupManager;
        engine.R_InitializeRestore();
        ASSERT_EQ(0, engine.R_OpenFile(Path("job.qxr").c_str()));
        // The catalogue has to be in memory before its length can be changed; the archive on disk
        // stays as it was written.
        ASSERT_EQ(0, engine.R_LoadDBFile());
        // The catalogue says one byte more than the archive holds.
        CCatalogNode* pLast = engine.m_DBManager.FindNode("movie.avi");
        ASSERT_TRUE(pLast != NULL);
        // For a file in pieces, one segment's own length is changed, so a check of the entry as a
        // whole is not what is tested here.
        if (c.split)
            pLast = pLast->m_Segments.GetNode(1);
        // "the whole film" has 14 bytes and the catalogue now says 15. The stored data is intact,
        // so comparing the lengths is what can reveal the difference.
        pLast->SetFileSize(pLast->GetFileSize() + 1);
        CString out;
        EXPECT_EQ(13, engine.Zip_Extract(out, "movie.avi", Path("dest").c_str(), TRUE));
        EXPECT_EQ("the file as it was", qxtest::ReadFileBytes(Path("dest\\movie.avi")));
        EXPECT_EQ("<missing>", qxtest::ReadFileBytes(Path("dest\\movie.avi.qxpart")));
        // Closes the archive before the next case writes a new job.qxr over it.
        engine.R_InitializeRestore();
    }
}
