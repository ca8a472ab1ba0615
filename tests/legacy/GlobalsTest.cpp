// The utility's helpers, settings record, drive lists and work folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <thread>

#include "COutsideActions.h"
#include "CDriveList.h"
#include "CProjectDataManager.h"
#include "CSAStatusLog.h"
#include "Globals.h"
#include "TestSupport.h"

using namespace extractor;

// The sizes sit on both sides of each unit limit. Exactly 1024 is still shown in bytes and exactly
// 1048576 still as "1024.00 KB", so FormatSize moves to the next unit only when the size is above
// the limit, not when it equals it.
TEST(LegacyGlobals, FormatSize)
{
    struct Case
    {
        __int64 bytes;
        const char* want;
    };
    const Case kCases[] = {
        {0, "0 Bytes"},          {1024, "1024 Bytes"},    {1025, "1.00 KB"},
        {1048576, "1024.00 KB"}, {1048577, "1.00 MB"},    {3221225472LL, "3.00 GB"},
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(c.want, theGlobals.FormatSize(c.bytes)) << c.bytes;
}

TEST(LegacyGlobals, FileNamesAndFolders)
{
    const std::string dir = qxtest::TestFolder();
    qxtest::WriteFileBytes(dir + "\\a.qxr", "x");
    qxtest::WriteFileBytes(dir + "\\a.qxr.001", "x");
    qxtest::WriteFileBytes(dir + "\\report.html", "x");
    // a.qxr and a.qxr.001 exist, so the first free number is 002. b.qxr does not exist, and its
    // name comes back without a number.
    EXPECT_STREQ((dir + "\\a.qxr.002").c_str(), theGlobals.GetNextNumberedFileName((dir + "\\a.qxr").c_str()));
    EXPECT_STREQ((dir + "\\b.qxr").c_str(), theGlobals.GetNextNumberedFileName((dir + "\\b.qxr").c_str()));
    EXPECT_STREQ((dir + "\\report(1).html").c_str(), theGlobals.GetUniqueFileName((dir + "\\report.html").c_str()));
    CStringArray used;
    used.Add("Name");
    used.Add("name(1)");
    // Names are compared without regard to case: "Name" takes NAME and "name(1)" takes NAME(1), so
    // 2 is the first free number. The result keeps the caller's spelling.
    EXPECT_STREQ("NAME(2)", theGlobals.GetUniqueName("NAME", used));
    EXPECT_EQ(0u, theGlobals.GetFileSize(dir.c_str())) << "a folder";
    EXPECT_EQ(1u, theGlobals.GetFileSize((dir + "\\a.qxr").c_str()));

    CreateDirectoryA((dir + "\\sub").c_str(), NULL);
    qxtest::WriteFileBytes(dir + "\\sub\\c.txt", "x");
    // Windows refuses to delete a read-only file, so emptying the folder has to clear the
    // attribute first, here one level down.
    SetFileAttributesA((dir + "\\sub\\c.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(theGlobals.DeleteFolderContents(dir.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.c_str())) << "the folder itself stays";
    CStringArray left;
    // A search that finds nothing may return FALSE or an empty list, and both pass. The folder
    // must hold no entry after the call above.
    EXPECT_FALSE(theGlobals.FindFiles(dir.c_str(), left, "*", TRUE) && left.GetSize() > 0);
    EXPECT_FALSE(theGlobals.DeleteFolderContents((dir + "\\gone").c_str()));
}

TEST(LegacyGlobals, DebugOutputKeepsPercentSigns)
{
    const std::string log = qxtest::TestFolder() + "\\debug.log";
    CSAStatusLog& status = GetDebugStatusLog();
    status.InitFullPath(log.c_str());
    status.Enable(TRUE);
    DebugPrintf("%s at 100%%", "done");
    // The argument itself looks like a format. If the finished line were formatted a second time,
    // %d and %s would read arguments that nobody passed.
    DebugPrintf("%s", "50% %d %s");
    DebugPrintf("%s", std::string(5000, 'x').c_str());
    status.Enable(FALSE);
    // The log object is shared with the two-thread test below, so it is switched off and loses its
    // path before the file is read.
    status.InitFullPath("");
    const std::string text = qxtest::ReadFileBytes(log);
    EXPECT_EQ(0u, text.find("done at 100%\r\n50% %d %s\r\n"));
    // Of the 5000 characters 2999 are kept, and the 2 are the line's CR and LF. No earlier line
    // contains "xxx", so the search finds the start of the long line.
    EXPECT_EQ(2999u + 2, text.size() - text.find("xxx")) << "a long line is cut";
}

TEST(LegacyGlobals, SettingsDefaults)
{
    CMRegistryData r;
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, r.m_nRestorePriority);
    EXPECT_STREQ("C:\\", r.m_strFoldersAlternate);
    EXPECT_EQ(0, r.m_nReplaceExisting);
    EXPECT_TRUE(r.m_bWabSaveBackup);
    EXPECT_FALSE(r.m_bRestoreOnExisting);
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    EXPECT_STREQ(exe, r.m_strProgramFile);
    EXPECT_STREQ(r.m_strProgramFolder + "\\", r.m_strProgramFile.Left(r.m_strProgramFolder.GetLength() + 1));
}

namespace {

// Replaces the two system queries, so that Refresh sorts a drive list chosen by the test and not
// the drives of this computer.
struct FakeDrives : CDriveList
{
    std::string drives;  // NUL-separated
    DWORD QueryDriveStrings(DWORD size, char* buffer) override
    {
        // Keeps the contract of GetLogicalDriveStrings: a buffer that is too small gets the needed
        // size with the final NUL, a large enough one the length without it. For the 20-byte list
        // below, a size of 20 returns 21 and writes nothing, while 21 returns 20.
        if (drives.size() + 1 > size)
            return static_cast<DWORD>(drives.size() + 1);
        memcpy(buffer, drives.data(), drives.size());
        // Each root already ends with its own NUL; this second one marks the end of the list.
        buffer[drives.size()] = 0;
        return static_cast<DWORD>(drives.size());
    }
    UINT QueryDriveType(const char* root) override
    {
        switch (root[0]) {
        case 'A': case 'F':
            return DRIVE_REMOVABLE;
        case 'E': case 'D':
            return DRIVE_CDROM;
        default:
            return DRIVE_FIXED;
        }
    }
};

}  // namespace

TEST(LegacyGlobals, DriveListsKeepTheSystemsOrder)
{
    FakeDrives d;
    // The length is given because the text holds NULs: five roots of four bytes each. Without it
    // the string would stop after "A:\". E stands before D so that a sorted result would fail.
    d.drives = std::string("A:\\\0C:\\\0E:\\\0D:\\\0F:\\\0", 20);
    EXPECT_TRUE(d.Refresh());
    ASSERT_EQ(2, d.m_CDRomDrives.GetSize());
    EXPECT_STREQ("E:\\", d.m_CDRomDrives[0]);
    EXPECT_STREQ("D:\\", d.m_CDRomDrives[1]);
    ASSERT_EQ(2, d.m_RemovableDrives.GetSize());
    EXPECT_STREQ("A:\\", d.m_RemovableDrives[0]);
    // Refresh has to drop the earlier entries. A fixed drive belongs to neither list, so both must
    // be empty now.
    d.drives = std::string("C:\\\0", 4);
    EXPECT_TRUE(d.Refresh());
    EXPECT_EQ(0, d.m_CDRomDrives.GetSize() + d.m_RemovableDrives.GetSize());
}

TEST(LegacyGlobals, WorkFolder)
{
    CProjectDataManager manager;
    const CString work = manager.GetWorkFolder();
    EXPECT_STREQ("QXREXETempDir", work.Mid(work.ReverseFind('\\') + 1));
    // Asking for the work folder also stores its path in the global settings.
    EXPECT_STREQ(work, theGlobals.m_Registry.m_strTempFolder);
    qxtest::WriteFileBytes(std::string(work) + "\\member.txt", "x");
    EXPECT_EQ(1, manager.DeleteWorkFolder());
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(std::string(work) + "\\member.txt"));
    // The folder itself goes too, so that the next call has to create it again.
    RemoveDirectoryA(work);
    EXPECT_STREQ(work, manager.GetWorkFolder()) << "recreated";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(work));

    // A work folder outside the temporary folder is never emptied.
    const std::string outside = "C:\\qx-outside-work";
    CreateDirectoryA(outside.c_str(), NULL);
    qxtest::WriteFileBytes(outside + "\\keep.txt", "x");
    manager.m_strWorkFolder = outside.c_str();
    // The result is 1 here as well, so it does not tell whether anything was deleted. The file
    // below shows that.
    EXPECT_EQ(1, manager.DeleteWorkFolder());
    EXPECT_EQ("x", qxtest::ReadFileBytes(outside + "\\keep.txt"));
    qxtest::RemoveTree(outside);
}

namespace {

// Keeps the addresses in call order and opens no browser.
struct RecordedActions : COutsideActions
{
    std::vector<std::string> urls;
    void NavigateBrowser(LPCSTR url) override { urls.push_back(url); }
};

}  // namespace

// The restore report and the restored-programs list live in the user's
// application-data folder.
TEST(LegacyGlobals, ReportAndListPaths)
{
    CProjectDataManager manager;
    EXPECT_EQ(1, manager.InitializeOnStartup());
    const CString appData = theGlobals.GetSpecialFolder(CSIDL_APPDATA);
    ASSERT_FALSE(appData.IsEmpty());
    EXPECT_STREQ(appData + "\\Brannock\\Quillmoor", manager.GetAppDataPath(""));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(manager.GetAppDataPath("")));
    const CString report = manager.GetAppDataPath("Restore.html");
    EXPECT_STREQ(appData + "\\Brannock\\Quillmoor\\Restore.html", report);
    // This is the user's real folder, where a report of an earlier run may still lie.
    DeleteFileA(report);

    RecordedActions actions;
    COutsideActions* previous = SetOutsideActions(&actions);
    manager.ShowRestoreReport();
    EXPECT_TRUE(actions.urls.empty()) << "no report yet";
    EXPECT_TRUE(manager.SaveRestoreReport("<html>done</html>"));
    EXPECT_EQ("<html>done</html>", qxtest::ReadFileBytes(report.GetString()));
    manager.ShowRestoreReport();
    // The global must stop pointing at the local object before that object goes out of scope.
    SetOutsideActions(previous);
    // One address for two calls: the first, made without a report, opened nothing.
    EXPECT_EQ(std::vector<std::string>{report.GetString()}, actions.urls);
    DeleteFileA(report);

    const CString list = GetRestoredListPath();
    EXPECT_STREQ(appData + "\\Brannock\\QXRData\\Restore\\restored.dat", list);
    // Asking for the list's path also creates its folder.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(appData + "\\Brannock\\QXRData\\Restore"));
}

TEST(LegacyGlobals, TemporaryNames)
{
    const std::string parent = qxtest::TestFolder();
    const CString folder = theGlobals.CreateTempFolder(parent.c_str());
    EXPECT_STREQ((parent + "\\").c_str(), folder.Left(static_cast<int>(parent.size()) + 1));
    const CString name = folder.Mid(folder.ReverseFind('\\') + 1);
    EXPECT_STREQ("QXR", name.Left(3));
    EXPECT_STREQ("Temp", name.Right(4));
    EXPECT_EQ(-1, name.Find('.'));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder));

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    EXPECT_STREQ((std::string(temp) + "x.txt").c_str(), theGlobals.GetTempFilePath("x.txt"));
    // An empty name asks for a new, unused one. No file may be created for it.
    const CString fresh = theGlobals.GetTempFilePath("");
    EXPECT_FALSE(fresh.IsEmpty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(fresh)) << "the name only";
    EXPECT_EQ(-2, theGlobals.GetSysIconIndex(7));
}

// The user-interface thread and the restore worker write at once: every line
// stays whole and each writer's lines keep their order.
TEST(LegacyGlobals, DebugOutputFromTwoThreadsGivesWholeLines)
{
    // OpenMutex finds only a mutex that exists, so the name must be there before this test writes
    // its first line.
    HANDLE named = OpenMutexA(SYNCHRONIZE, FALSE, "Kelvane_DebugKLogMutex");
    EXPECT_NE(nullptr, named) << "the debug output's named mutex";
    if (named != NULL)
        CloseHandle(named);
    const std::string log = qxtest::TestFolder() + "\\debug.log";
    CSAStatusLog& status = GetDebugStatusLog();
    status.InitFullPath(log.c_str());
    status.Enable(TRUE);
    const int kLines = 200;
    // kLines needs no capture, because it is a constant whose value alone is used.
    auto writer = [](char tag) {
        const std::string payload(300, tag);
        for (int i = 0; i < kLines; ++i)
            DebugPrintf("%c %03d %s", tag, i, payload.c_str());
    };
    std::thread worker(writer, 'w');
    writer('u');
    // The worker has to finish before the log is switched off, or its last lines would be missing
    // from the count.
    worker.join();
    status.Enable(FALSE);
    status.InitFullPath("");

    const std::string text = qxtest::ReadFileBytes(log);
    // The next number expected from each writer: index 0 for 'w', index 1 for 'u'.
    int next[2] = {0, 0};
    size_t lines = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(std::string::npos, end);
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        ++lines;
        // Six characters stand before the payload, as in "w 007 ": the tag, a space, three digits
        // and a space. A line mixed from both writers would have another length or fail the
        // comparison below.
        ASSERT_EQ(6u + 300u, line.size()) << line;
        const int who = line[0] == 'w' ? 0 : 1;
        char want[8];
        // The number must be the next one of the same writer, which shows both a lost and a
        // swapped line. Seven bytes with the terminator fit the buffer.
        sprintf(want, "%c %03d ", line[0], next[who]++);
        EXPECT_EQ(std::string(want) + std::string(300, line[0]), line);
    }
    EXPECT_EQ(2u * kLines, lines);
}
