// The archive test on its worker: every stored file read back, each reported
// to the window, a damaged one failing the whole test.
#include <afx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "RestoreArchiveFixture.h"
#include "TestSupport.h"

namespace {

const int kControlFileType = 76;

// The report belongs to the global manager and may already hold lines of earlier runs. Tests
// therefore note its size before StartTest and read from that index on; if nothing was added the
// result is empty.
std::vector<std::string> ReportTail(INT_PTR from)
{
    std::vector<std::string> lines;
    const CStringArray& report = theBackupManager.m_arrRunReport;
    for (INT_PTR i = from; i < report.GetSize(); i++)
        lines.push_back(std::string(report[i]));
    return lines;
}

// Supplies one archive layout for several tests: five catalogue entries with 5000 + 3000 + 6000 =
// 14000 bytes of data, spread over job.001 and job.qxr.
class ArchiveTestRun : public RestoreArchiveTest
{
protected:
    // A folder, the trailer member, two files and one in pieces over two volumes.
    void Fill(BackupBuilder& backup)
    {
        backup.AddFolder("docs");
        backup.AddFile("main.qxr", "", "job.qxr")->m_dwItemType = kControlFileType;
        // Has to come before the adds below, since emptying job.qxr later would also drop what
        // they put there.
        backup.m_volumes["job.qxr"].clear();
        backup.AddFile("docs\\a.txt", std::string(5000, 'a'), "job.qxr");
        backup.AddFile("docs\\b.txt", std::string(3000, 'b'), "job.001");
        // The first 4000 bytes lie in job.001 and the last 2000 in job.qxr, so reading this file
        // back needs both volumes.
        backup.AddSplitFile("big.bin", {std::string(4000, 'x'), std::string(2000, 'y')}, {"job.001", "job.qxr"});
    }
};

}  // namespace

TEST_F(ArchiveTestRun, EveryFilePasses)
{
    BackupBuilder backup;
    Fill(backup);
    backup.WriteZip(std::string(Folder()), "job.qxr");
    NoticeWindow window;
    const INT_PTR before = theBackupManager.m_arrRunReport.GetSize();
    // The third argument is TRUE for a zip archive and FALSE for a plain copy. The fourth is FALSE
    // only in the test that uses the catalogue already in memory.
    ASSERT_EQ(0, theBackupManager.StartTest(window.Handle(), Folder() + "\\job.qxr", TRUE, TRUE));
    // The worker fills the notices and the report, so nothing is checked until it has ended.
    ASSERT_TRUE(window.WaitForTestEnd());

    // One 21 opens the run, each of the five entries gives a 22 and 24 pair, folder and empty
    // member included, and 25 closes a run without errors. A failed entry gives 23 in place of 24,
    // and a failed or stopped run closes with 26.
    EXPECT_EQ((std::vector<int>{21, 22, 24, 22, 24, 22, 24, 22, 24, 22, 24, 25}), window.Codes());
    EXPECT_EQ((std::vector<std::string>{"docs", "main.qxr", "docs\\a.txt", "docs\\b.txt", "big.bin"}),
              window.NamesOf(24));
    EXPECT_EQ(0, window.m_lastProgress);
    const std::vector<std::string> report = ReportTail(before);
    ASSERT_EQ(4u, report.size());
    EXPECT_EQ("Starting verification of 5 files", report[0]);
    // Goes through the engine's own FormatSize, so the check depends on the total of 14000 and not
    // on how sizes are written.
    EXPECT_EQ("File size : " + std::string(theGlobals.FormatSize(14000)), report[1]);
    EXPECT_EQ("", report[2]);
    EXPECT_EQ("Data verification completed successfully", report[3]);
    EXPECT_TRUE(theBackupManager.Zip_IsClosed());
    EXPECT_EQ(14000u, theBackupManager.m_Notifier.m_ullRunDone);
}

// One bad file does not end the run: big.bin comes after docs\b.txt, has a piece in the same
// volume job.001, and must still be reported as passed.
TEST_F(ArchiveTestRun, DamagedFileFailsTheTest)
{
    BackupBuilder backup;
    Fill(backup);
    backup.Corrupt("job.001", "docs\\b.txt");
    backup.WriteZip(std::string(Folder()), "job.qxr");
    NoticeWindow window;
    const INT_PTR before = theBackupManager.m_arrRunReport.GetSize();
    ASSERT_EQ(0, theBackupManager.StartTest(window.Handle(), Folder() + "\\job.qxr", TRUE, TRUE));
    ASSERT_TRUE(window.WaitForTestEnd());

    EXPECT_EQ(std::vector<std::string>{"docs\\b.txt"}, window.NamesOf(23));
    EXPECT_EQ((std::vector<std::string>{"docs", "main.qxr", "docs\\a.txt", "big.bin"}), window.NamesOf(24));
    ASSERT_EQ(26, window.m_notices.back().code);
    // One file failed and the closing notice carries 1; a run that is merely stopped carries 0.
    EXPECT_EQ(1, window.m_notices.back().value);
    EXPECT_EQ(1, window.m_lastProgress);
    const std::vector<std::string> report = ReportTail(before);
    EXPECT_NE(report.end(), std::find(report.begin(), report.end(), "Error while verifying file: docs\\b.txt"));
    EXPECT_EQ("Data verification ended with errors", report.back());
}

TEST_F(ArchiveTestRun, StopAfterTheCurrentFile)
{
    BackupBuilder backup;
    Fill(backup);
    backup.WriteZip(std::string(Folder()), "job.qxr");
    NoticeWindow window;
    // The name is compared as well as the code, because docs and main.qxr send a 24 before this
    // file does.
    window.m_onNotice = [](const NoticeWindow::Notice& n) {
        // What Abort does first; the test then ends at the file's progress step.
        if (n.code == 24 && n.text == "docs\\a.txt")
            theBackupManager.m_Notifier.m_evStop.Set();
    };
    const INT_PTR before = theBackupManager.m_arrRunReport.GetSize();
    ASSERT_EQ(0, theBackupManager.StartTest(window.Handle(), Folder() + "\\job.qxr", TRUE, TRUE));
    ASSERT_TRUE(window.WaitForTestEnd());
    // docs\b.txt and big.bin are missing here: the file in progress is finished and no further one
    // is passed.
    EXPECT_EQ((std::vector<std::string>{"docs", "main.qxr", "docs\\a.txt"}), window.NamesOf(24));
    ASSERT_EQ(26, window.m_notices.back().code);
    EXPECT_EQ(0, window.m_notices.back().value);
    EXPECT_EQ(1, window.m_lastProgress);
    const std::vector<std::string> report = ReportTail(before);
    EXPECT_NE(report.end(), std::find(report.begin(), report.end(), "Verification aborted"));
    EXPECT_EQ("Data verification ended with errors", report.back());
    EXPECT_TRUE(theBackupManager.Zip_IsClosed());
}

TEST_F(ArchiveTestRun, AfterABackupTheCatalogueInMemoryIsUsed)
{
    BackupBuilder backup;
    Fill(backup);
    backup.m_withCatalogue = false;  // nothing to read it from: the run's own is used
    backup.WriteZip(std::string(Folder()), "job.qxr");
    CDBManager& catalogue = theBackupManager.m_DBManager;
    // Moves the nodes into the engine's catalogue. Emptying the builder's array afterwards leaves
    // them listed in one place only, and WriteZip has to run earlier, while the builder still has
    // them.
    catalogue.m_Nodes.Append(backup.m_catalogue.m_Nodes);
    backup.m_catalogue.m_Nodes.RemoveAll();
    NoticeWindow window;
    ASSERT_EQ(0, theBackupManager.StartTest(window.Handle(), Folder() + "\\job.qxr", TRUE, FALSE));
    ASSERT_TRUE(window.WaitForTestEnd());
    EXPECT_EQ(5u, window.NamesOf(24).size());
    EXPECT_EQ(25, window.m_notices.back().code);
}

TEST_F(ArchiveTestRun, PlainCopyMissingFileNotLocated)
{
    CreateDirectoryA(Path("copy").c_str(), NULL);
    BackupBuilder backup;
    backup.AddFile("a.txt", "alpha", "copy");
    backup.AddFile("sub\\b.txt", "beta", "copy");
    backup.AddFile("c.txt", "gamma", "copy");
    backup.WriteCopy(Path("copy"), std::string(theBackupManager.m_ProjectDataManager.GetMainFileName()));
    ASSERT_TRUE(DeleteFileA(Path("copy\\sub\\b.txt").c_str()));
    NoticeWindow window;
    PromptScript prompts;
    // Queued before StartTest, because the worker may ask as soon as it runs.
    prompts.Answer(IDCANCEL);  // the user gives up looking for the missing file
    const INT_PTR before = theBackupManager.m_arrRunReport.GetSize();
    ASSERT_EQ(0, theBackupManager.StartTest(window.Handle(), Path("copy").c_str(), FALSE, TRUE));
    ASSERT_TRUE(window.WaitForTestEnd());
    EXPECT_EQ(std::vector<std::string>{"CDlg_LocateFileBrowse"}, prompts.m_seen);
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, window.NamesOf(24));
    EXPECT_EQ(std::vector<std::string>{"sub\\b.txt"}, window.NamesOf(23));
    EXPECT_EQ(26, window.m_notices.back().code);
    EXPECT_EQ(1, window.m_notices.back().value);
    const std::vector<std::string> report = ReportTail(before);
    EXPECT_NE(report.end(), std::find(report.begin(), report.end(), "Verification aborted"));
    EXPECT_EQ("Data verification ended with errors", report.back());
}

// The replies are used in the order queued: a wrong password, OK on the error message, then the
// right password. m_seen proves that the password dialog came back after the message.
TEST_F(ArchiveTestRun, ZipPasswordAskedUntilRight)
{
    BackupBuilder backup;
    backup.AddFile("a.txt", "alpha", "job.qxr");
    backup.WriteZip(std::string(Folder()), "job.qxr", 1, "zip pass");
    NoticeWindow window;
    PromptScript prompts;
    prompts.Type("wrong");
    prompts.Answer(IDOK);
    prompts.Type("zip pass");
    ASSERT_EQ(0, theBackupManager.StartTest(window.Handle(), Folder() + "\\job.qxr", TRUE, TRUE));
    ASSERT_TRUE(window.WaitForTestEnd());
    EXPECT_EQ((std::vector<std::string>{"CDlg_Password", "Incorrect password\nPlease try again", "CDlg_Password"}),
              prompts.m_seen);
    EXPECT_EQ(25, window.m_notices.back().code);
}

// Both failures come back from StartTest itself, 48 for a path that does not exist and 12 for a
// cancelled password. The window must then get no notice at all, so a caller cannot wait for an
// end notice after a non-zero result.
TEST_F(ArchiveTestRun, StartFailures)
{
    BackupBuilder backup;
    backup.AddFile("a.txt", "alpha", "job.qxr");
    backup.WriteZip(std::string(Folder()), "job.qxr", 1, "zip pass");
    NoticeWindow window;
    EXPECT_EQ(48, theBackupManager.StartTest(window.Handle(), Path("absent").c_str(), TRUE, TRUE));

    PromptScript prompts;
    prompts.Type(PromptScript::kCancel);
    EXPECT_EQ(12, theBackupManager.StartTest(window.Handle(), Folder() + "\\job.qxr", TRUE, TRUE));
    EXPECT_STREQ("", theBackupManager.m_ProjectDataManager.GetPassword());
    // Cancelling must not leave the archive open.
    EXPECT_TRUE(theBackupManager.Zip_IsClosed());
    EXPECT_TRUE(window.m_notices.empty());
}
