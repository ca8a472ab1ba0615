// The job manager's places on disk: job files, catalogue copies, the work
// folder and its clean-up, free space and the names of a run's archives.
#include "CProjectDataManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDiscUnitInfo.h"
#include "COutsideActions.h"
#include "FileFunctions.h"
#include "JobTestFixture.h"
#include "TestSupport.h"

namespace {

// 5 March 2004, 14:07:09: the time of every time-stamped name below.
const CTime kStampTime(2004, 3, 5, 14, 7, 9);

class ProjectDataManagerFoldersTest : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        m_job.LoadDefaults();
        m_job.m_csJobName = "Weekly";
        m_job.m_csJobFileName = "Weekly.qxr";
        m_out = Folder() + "\\B";
        CreateFolder(m_out);
        theGlobals.m_Registry.EnableCataloging = 0;
        theGlobals.m_Registry.Cata_Index = 0;
        m_savedRunNumber = theBackupManager.m_DBManager.m_nRunNumber;
    }

    void TearDown() override
    {
        theBackupManager.m_DBManager.m_nRunNumber = m_savedRunNumber;
        for (INT_PTR i = 0; i < theBackupManager.m_arrCDUnits.GetSize(); ++i)
            delete theBackupManager.m_arrCDUnits[i];
        theBackupManager.m_arrCDUnits.RemoveAll();
        m_job.DeleteWorkFolder(TRUE);
        JobTestFixture::TearDown();
    }

    static bool IsFolder(const CString& path)
    {
        DWORD attr = GetFileAttributesA(path);
        return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
    }

    CProjectDataManager m_job;
    CString m_out;
    int m_savedRunNumber = 0;
};

TEST_F(ProjectDataManagerFoldersTest, JobFilesAndCatalogueCopies)
{
    EXPECT_STREQ(JobsFolder() + "\\Weekly\\purge.dat", m_job.GetJobFilePath("purge.dat", FALSE));
    EXPECT_FALSE(Exists(JobsFolder() + "\\Weekly"));
    EXPECT_STREQ("Main.qxr", m_job.GetMainFileName());
    EXPECT_STREQ(AppData() + "\\Brannock\\QXRZada\\Restore\\restored.dat", GetRestoredListPath());
    EXPECT_TRUE(IsFolder(AppData() + "\\Brannock\\QXRZada\\Restore"));

    CString folder = JobsFolder() + "\\Weekly\\";
    struct Case
    {
        const char* name;
        std::vector<const char*> files;
        BOOL first;
        BOOL latest;
        const char* want;
    };
    const Case kCases[] = {
        {"first", {"index_kix.004"}, TRUE, FALSE, "index_kix.000"},
        {"no file", {}, FALSE, FALSE, "index_kix.000"},
        {"next", {"index_kix.000", "index_kix.004"}, FALSE, FALSE, "index_kix.005"},
        {"latest", {"index_kix.000", "index_kix.004"}, FALSE, TRUE, "index_kix.004"},
        {"case ignored", {"INDEX_KIX.011"}, FALSE, FALSE, "index_kix.012"},
        {"other files only", {"JobSettings.dat"}, FALSE, FALSE, "index_kix.001"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_job.GetJobFilePath("", TRUE);
        for (const char* file : c.files)
            Touch(folder + file);
        EXPECT_STREQ(folder + c.want, m_job.GetCatalogueCopyPath(c.first, c.latest));
        theGlobals.DeleteFolderFiles(folder);
    }

    // The run logs go to the job folder; a missing log is not shown.
    EXPECT_FALSE(m_job.ShowRestoreLog(""));
    EXPECT_TRUE(m_job.WriteBackupLog("<html>run</html>"));
    EXPECT_TRUE(Exists(folder + "backup.html"));
    EXPECT_TRUE(m_job.WriteRestoreLog("<html>restore</html>"));
    EXPECT_TRUE(Exists(folder + "restore.html"));
}

// The browser windows the logs would open.
struct OpenedPages : COutsideActions
{
    std::vector<std::string> urls;
    COutsideActions* previous;
    OpenedPages() { previous = SetOutsideActions(this); }
    ~OpenedPages() override { SetOutsideActions(previous); }
    void NavigateBrowser(LPCSTR url) override { urls.push_back(url); }
};

// A log is shown from where it was written: a named job's folder, or for a
// restore of an archive opened without a job, the jobs folder itself.
TEST_F(ProjectDataManagerFoldersTest, LogsAreShownFromWhereTheyWereWritten)
{
    OpenedPages pages;
    ASSERT_TRUE(m_job.WriteRestoreLog("<html>restore</html>"));
    EXPECT_TRUE(m_job.ShowRestoreLog(""));
    EXPECT_TRUE(m_job.ShowRestoreLog("Weekly"));
    EXPECT_FALSE(m_job.ShowBackupLog(""));
    EXPECT_FALSE(m_job.ShowRestoreLog("Other"));
    EXPECT_FALSE(m_job.ShowRestoreLog(".."));

    m_job.m_csJobName.Empty();
    EXPECT_FALSE(m_job.ShowRestoreLog(""));
    ASSERT_TRUE(m_job.WriteRestoreLog("<html>restore without a job</html>"));
    ASSERT_TRUE(Exists(JobsFolder() + "\\restore.html"));
    EXPECT_TRUE(m_job.ShowRestoreLog(""));

    const std::string weekly = (JobsFolder() + "\\Weekly\\restore.html").GetString();
    const std::string jobs = (JobsFolder() + "\\restore.html").GetString();
    EXPECT_EQ((std::vector<std::string>{weekly, weekly, jobs}), pages.urls);
}

TEST_F(ProjectDataManagerFoldersTest, RunNumberedNames)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> present;  // a trailing backslash makes a folder
        const char* path;
        int compression;
        int runNumber;  // -1: names probed on disk
        const char* next;
        const char* last;
    };
    const Case kCases[] = {
        {"nothing there", {}, "Weekly.qxr", 1, -1, "Weekly.qxr", ""},
        {"two runs", {"Weekly.qxr", "Weekly.0.qxr"}, "Weekly.qxr", 1, -1, "Weekly.1.qxr", "Weekly.0.qxr"},
        {"plain copy folder", {"Weekly\\"}, "Weekly", 0, -1, "Weekly.0", "Weekly"},
        // A plain copy's whole name is its stem, dots of a time stamp included.
        {"stamped plain copy", {"Weekly 02.07.09 PM\\", "Weekly 02.07.09 PM.0\\"}, "Weekly 02.07.09 PM", 0, -1,
         "Weekly 02.07.09 PM.1", "Weekly 02.07.09 PM.0"},
        {"stamped plain copy, first run", {}, "Weekly 02.07.09 PM", 0, -1, "Weekly 02.07.09 PM", ""},
        {"catalogue numbered", {"Weekly.qxr"}, "Weekly.qxr", 1, 3, "Weekly.3.qxr", ""},
        {"catalogue before any run", {}, "Weekly.qxr", 1, 0, "Weekly.qxr", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const char* p : c.present) {
            CString path = m_out + "\\" + p;
            if (path.Right(1) == "\\")
                CreateFolder(path.Left(path.GetLength() - 1));
            else
                Touch(path);
        }
        m_job.m_nCompressionType = c.compression;
        theGlobals.m_Registry.EnableCataloging = c.runNumber >= 0;
        theGlobals.m_Registry.Cata_Index = c.runNumber >= 0;
        theBackupManager.m_DBManager.m_nRunNumber = c.runNumber;
        CString path = m_out + "\\" + c.path;
        EXPECT_STREQ(m_out + "\\" + c.next, m_job.PredicateJobName(path, FALSE));
        CString last = m_job.PredicateJobName(path, TRUE);
        EXPECT_STREQ(*c.last ? m_out + "\\" + c.last : CString(), last);
        theGlobals.DeleteFolderContents(m_out, TRUE, TRUE);
    }

    // FTP and tape runs take the catalogue's number even without the index.
    theGlobals.m_Registry.EnableCataloging = 1;
    theGlobals.m_Registry.Cata_Index = 0;
    theBackupManager.m_DBManager.m_nRunNumber = 2;
    m_job.m_nCompressionType = 1;
    m_job.m_nMediaType = CProjectData::MEDIA_FTP;
    EXPECT_STREQ(m_out + "\\Weekly.2.qxr", m_job.PredicateJobName(m_out + "\\Weekly.qxr", FALSE));
    m_job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    EXPECT_STREQ(m_out + "\\Weekly.qxr", m_job.PredicateJobName(m_out + "\\Weekly.qxr", FALSE));
}

TEST_F(ProjectDataManagerFoldersTest, TimeStampedOutputNames)
{
    struct Case
    {
        int format;
        const char* zip;    // with compression
        const char* plain;  // plain copy
        const char* ftp;    // plain copy sent by FTP
    };
    const Case kCases[] = {
        {0, "Weekly March 05, 2004@02.07.09 PM.qxr", "Weekly March 05, 2004@02.07.09 PM",
         "Weekly_March_05,_2004@02.07.09_PM"},
        {1, "Weekly Friday, March 05, 2004.qxr", "Weekly Friday, March 05, 2004", "Weekly_Friday,_March_05,_2004"},
        {2, "Weekly March 05, 2004.qxr", "Weekly March 05, 2004", "Weekly_March_05,_2004"},
        {3, "Weekly 2004-03-05.qxr", "Weekly 2004-03-05", "Weekly_2004-03-05"},
        {4, "Weekly March 04.qxr", "Weekly March 04", "Weekly_March_04"},
        {5, "Weekly 03-05-2004@02-07 PM.qxr", "Weekly 03-05-2004@02-07 PM", "Weekly_03-05-2004@02-07_PM"},
        {6, "Weekly 03-05-2004@02-07-09 PM.qxr", "Weekly 03-05-2004@02-07-09 PM", "Weekly_03-05-2004@02-07-09_PM"},
        {7, "Weekly 02.07.09 PM.qxr", "Weekly 02.07.09 PM", "Weekly_02.07.09_PM"},
    };
    m_job.m_bTimeStamp = TRUE;
    m_job.m_csLocalLanPath = m_out;
    m_job.m_csFTPStorePath = m_out;
    m_job.m_bFTPKeepLocally = TRUE;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.format);
        m_job.m_nTimeStampFormat = c.format;
        struct Run
        {
            int media;
            int compression;
            const char* want;
        };
        for (const Run& r : {Run{CProjectData::MEDIA_LOCALLAN, 1, c.zip}, Run{CProjectData::MEDIA_LOCALLAN, 0, c.plain},
                             Run{CProjectData::MEDIA_FTP, 0, c.ftp}, Run{CProjectData::MEDIA_FTP, 1, c.zip}}) {
            m_job.m_nMediaType = r.media;
            m_job.m_nCompressionType = r.compression;
            m_job.m_csJobTimeStamp = FormatJobTimeStamp(c.format, kStampTime);
            EXPECT_STREQ(m_out + "\\" + r.want, m_job.GetRunOutputFilePath(FALSE));
            EXPECT_STREQ(m_out + "\\" + r.want, m_job.m_csJobOutputFilePath);
        }
    }

    // An Incremental plain copy whose stamped folder is there takes the next
    // number after the whole name, and keeps getting the same one.
    m_job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    m_job.m_nCompressionType = 0;
    m_job.m_nBackupType = 1;
    m_job.m_csJobTimeStamp = FormatJobTimeStamp(7, kStampTime);
    CreateFolder(m_out + "\\Weekly 02.07.09 PM");
    EXPECT_STREQ(m_out + "\\Weekly 02.07.09 PM.0", m_job.GetRunOutputFilePath(FALSE));
    EXPECT_STREQ(m_out + "\\Weekly 02.07.09 PM.0", m_job.GetRunOutputFilePath(FALSE));
    EXPECT_STREQ(m_out + "\\Weekly 02.07.09 PM", m_job.GetRunOutputFilePath(TRUE));
}

TEST_F(ProjectDataManagerFoldersTest, OutputPathPerMediaType)
{
    CDiscUnitInfo* unit = new CDiscUnitInfo;
    unit->m_csRoot = m_out + "\\";
    theBackupManager.m_arrCDUnits.Add(unit);
    Touch(m_out + "\\Weekly.qxr");
    struct Case
    {
        const char* name;
        int media;
        int backupType;
        BOOL erase;
        BOOL packet;
        BOOL importSessions;
        CString want;
    };
    const Case kCases[] = {
        {"local, normal", CProjectData::MEDIA_LOCALLAN, 0, FALSE, FALSE, FALSE, m_out + "\\Weekly.qxr"},
        {"local, incremental", CProjectData::MEDIA_LOCALLAN, 1, FALSE, FALSE, FALSE, m_out + "\\Weekly.0.qxr"},
        {"local, mirror", CProjectData::MEDIA_LOCALLAN, 2, FALSE, FALSE, FALSE, m_out + "\\Weekly.0.qxr"},
        {"removable, normal", CProjectData::MEDIA_REMOVABLE, 0, FALSE, FALSE, FALSE, m_out + "\\Weekly.qxr"},
        {"removable, incremental", CProjectData::MEDIA_REMOVABLE, 1, FALSE, FALSE, FALSE, m_out + "\\Weekly.0.qxr"},
        {"removable, erased", CProjectData::MEDIA_REMOVABLE, 1, TRUE, FALSE, FALSE, m_out + "\\Weekly.qxr"},
        {"FTP kept locally", CProjectData::MEDIA_FTP, 1, FALSE, FALSE, FALSE, m_out + "\\Weekly.0.qxr"},
        {"disc", CProjectData::MEDIA_DVDCD, 1, FALSE, FALSE, FALSE, m_out + "\\Weekly.qxr"},
        {"disc, sessions, not packet", CProjectData::MEDIA_DVDCD, 0, FALSE, FALSE, TRUE, m_out + "\\Weekly.0.qxr"},
        {"disc, sessions, packet", CProjectData::MEDIA_DVDCD, 0, FALSE, TRUE, TRUE, m_out + "\\Weekly.qxr"},
        {"disc, sessions, packet, incremental", CProjectData::MEDIA_DVDCD, 1, FALSE, TRUE, TRUE,
         m_out + "\\Weekly.0.qxr"},
        {"tape", CProjectData::MEDIA_TAPE, 1, FALSE, FALSE, FALSE, "\\\\.\\Tape0\\Weekly"},
    };
    m_job.m_csLocalLanPath = m_out;
    m_job.m_csRemovableDrive = m_out;
    m_job.m_csFTPStorePath = m_out;
    m_job.m_bFTPKeepLocally = TRUE;
    m_job.m_csTapePath = "\\\\.\\Tape0";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_job.m_nMediaType = c.media;
        m_job.m_nBackupType = c.backupType;
        m_job.m_bRemovableErase = c.erase;
        m_job.m_bDiscErase = c.erase;
        m_job.m_bDiscPacketWriting = c.packet;
        theGlobals.m_Registry.CDWXP_ImportSessions = c.importSessions;
        EXPECT_STREQ(c.want, m_job.GetRunOutputFilePath(FALSE));
    }

    // Without a local copy, an FTP run builds its archive in a new folder of
    // the work folder.
    m_job.m_nMediaType = CProjectData::MEDIA_FTP;
    m_job.m_bFTPKeepLocally = FALSE;
    CString path = m_job.GetRunOutputFilePath(FALSE);
    CString work = m_job.GetWorkFolder();
    EXPECT_STREQ(work + "\\", path.Left(work.GetLength() + 1));
    EXPECT_STREQ("\\Weekly.qxr", path.Mid(path.ReverseFind('\\')));

    // A unit index beyond the listed units gives no path.
    m_job.m_nMediaType = CProjectData::MEDIA_DVDCD;
    m_job.m_nDiscUnitIndex = 3;
    EXPECT_STREQ("", m_job.GetRunOutputFilePath(TRUE));
}

TEST_F(ProjectDataManagerFoldersTest, FreeSpace)
{
    m_job.m_nMediaType = CProjectData::MEDIA_TAPE;
    EXPECT_EQ(0x7FFFFFFFFFFFFFFFULL, m_job.Get_GetSelectedMediaFreeSize());
    EXPECT_EQ(0x7FFFFFFFFFFFFFFFULL, m_job.GetLastMediaFreeSize());

    // A folder or a disk keeps the previous archive until the new one is
    // finished: its room is not free there.
    m_job.m_csLocalLanPath = m_out;
    m_job.m_csRemovableDrive = m_out;
    m_job.m_bRemovableErase = FALSE;
    m_job.m_csJobOutputFilePath = m_out + "\\Weekly.qxr";
    Touch(m_job.m_csJobOutputFilePath, std::string(5000, 'z'));
    for (int media : {CProjectData::MEDIA_LOCALLAN, CProjectData::MEDIA_REMOVABLE}) {
        m_job.m_nMediaType = media;
        EXPECT_GT(m_job.Get_GetSelectedMediaFreeSize(), 0ULL);
        EXPECT_EQ(0ULL, m_job.m_ullOldArchiveSize) << media;
    }
    EXPECT_FALSE(m_job.GetSelectedMediaFreeSizeText().IsEmpty());

    // No disc unit listed, or no disc to ask: nothing free.
    m_job.m_nMediaType = CProjectData::MEDIA_DVDCD;
    m_job.m_nDiscUnitIndex = 0;
    EXPECT_EQ(0ULL, m_job.Get_GetSelectedMediaFreeSize());
    CDiscUnitInfo* unit = new CDiscUnitInfo;
    unit->m_csRoot = "D:\\";
    theBackupManager.m_arrCDUnits.Add(unit);
    EXPECT_EQ(0ULL, m_job.Get_GetSelectedMediaFreeSize());
    EXPECT_EQ(-1, m_job.GetDiscFreeSize());
    EXPECT_EQ("", m_job.GetSelectedMediaFreeSizeText());

    // A Normal run to a packet-written disc counts the room of the archive
    // it replaces, measured once: a file, or a plain copy's folder.
    CDiscUnitInfo* packet = new CDiscUnitInfo;
    packet->m_csRoot = m_out;
    theBackupManager.m_arrCDUnits.Add(packet);
    m_job.m_nDiscUnitIndex = 1;
    m_job.m_bDiscPacketWriting = TRUE;
    m_job.ResetRunState();
    m_job.m_csJobOutputFilePath = m_out + "\\Weekly.qxr";
    EXPECT_GT(m_job.Get_GetSelectedMediaFreeSize(), 5000ULL);
    EXPECT_EQ(5000ULL, m_job.m_ullOldArchiveSize);
    m_job.ResetRunState();
    m_job.m_nCompressionType = 0;
    m_job.m_csJobOutputFilePath = m_out + "\\Weekly";
    CreateFolder(m_out + "\\Weekly\\C");
    Touch(m_out + "\\Weekly\\C\\a.txt", std::string(300, 'a'));
    Touch(m_out + "\\Weekly\\b.txt", std::string(200, 'b'));
    m_job.Get_GetSelectedMediaFreeSize();
    EXPECT_EQ(500ULL, m_job.m_ullOldArchiveSize);
}

TEST_F(ProjectDataManagerFoldersTest, WorkFolderInTheUsersFolder)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.TempType = 1;
    settings.TempUserPath = Folder() + "\\Mine\\Temp";  // made when missing
    EXPECT_EQ(1, m_job.CreateWorkFolder());
    CString work = m_job.GetWorkFolder();
    EXPECT_STREQ(settings.TempUserPath + "\\", work.Left(settings.TempUserPath.GetLength() + 1));
    EXPECT_TRUE(IsFolder(work));
    EXPECT_STREQ(work + "\\list.kdat", m_job.GetWorkFilePath("list.kdat"));
    Touch(work + "\\list.kdat");

    // A new work folder replaces the old one; the user's folder stays.
    m_job.CreateWorkFolder();
    EXPECT_FALSE(Exists(work));
    EXPECT_STRNE(work, m_job.GetWorkFolder());
    m_job.DeleteWorkFolder(TRUE);
    EXPECT_FALSE(Exists(m_job.m_csWorkFolder));
    EXPECT_TRUE(IsFolder(settings.TempUserPath));

    // Asked for while missing, it is made again.
    EXPECT_TRUE(IsFolder(m_job.GetWorkFolder()));

    // A user's folder that cannot be made gives way to the system's
    // temporary folder, which the settings then name.
    settings.TempUserPath = "Q:\\no such drive";
    m_job.CreateWorkFolder();
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    EXPECT_STREQ(CString(temp) + "QXRHTempDir", settings.TempUserPath);
    EXPECT_STREQ(settings.TempUserPath + "\\", m_job.m_csWorkFolder.Left(settings.TempUserPath.GetLength() + 1));
    m_job.DeleteWorkFolder(TRUE);
    EXPECT_FALSE(Exists(m_job.m_csWorkFolder));
    RemoveDirectoryA(settings.TempUserPath);
}

// Other programs of the test run keep their own work folders below the
// user's temporary folder: these tests get a temporary folder of their own.
class PrivateTempFolder {
public:
    PrivateTempFolder()
    {
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        GetEnvironmentVariableA("TMP", m_saved, MAX_PATH);
        m_path.Format("%sqxtest\\wtemp%lu\\", temp, GetCurrentProcessId());
        CreateFolder(m_path);
        SetEnvironmentVariableA("TMP", m_path);
    }
    ~PrivateTempFolder()
    {
        SetEnvironmentVariableA("TMP", m_saved[0] ? m_saved : NULL);
        theGlobals.DeleteFolderContents(m_path, TRUE, TRUE);
        RemoveDirectoryA(m_path);
    }

private:
    CString m_path;
    char m_saved[MAX_PATH] = "";
};

TEST_F(ProjectDataManagerFoldersTest, WorkFolderOnTheRoomiestFixedDrive)
{
    PrivateTempFolder privateTemp;
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.TempType = 0;
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    CStringArray& fixed = theGlobals.m_Drives.m_FixedDrives;

    // The only fixed drive is not the temporary folder's: Temp\QXRHTempDir
    // there, and its Temp folder goes again with the work folder.
    fixed.RemoveAll();
    fixed.Add("W:\\");
    ASSERT_FALSE(Exists("W:\\Temp")) << "left over from an earlier run";
    m_job.CreateWorkFolder();
    EXPECT_STREQ("W:\\Temp\\QXRHTempDir", m_job.m_csTempRoot);
    EXPECT_STREQ("W:\\Temp\\QXRHTempDir\\", m_job.m_csWorkFolder.Left(20));
    EXPECT_TRUE(IsFolder(m_job.m_csWorkFolder));
    m_job.DeleteWorkFolder(TRUE);
    EXPECT_FALSE(Exists("W:\\Temp"));

    // A Temp folder that was there before is never removed.
    CreateFolder("W:\\Temp");
    m_job.CreateWorkFolder();
    m_job.DeleteWorkFolder(TRUE);
    EXPECT_FALSE(Exists("W:\\Temp\\QXRHTempDir"));
    EXPECT_TRUE(IsFolder("W:\\Temp"));
    RemoveDirectoryA("W:\\Temp");

    // No fixed drive, or the temporary folder's own: below the system's
    // temporary folder, which is never removed.
    for (bool none : {true, false}) {
        SCOPED_TRACE(none ? "no fixed drive" : "temporary folder's drive");
        fixed.RemoveAll();
        if (!none)
            fixed.Add(CString(temp).Left(3));
        m_job.CreateWorkFolder();
        EXPECT_STREQ(CString(temp) + "QXRHTempDir", m_job.m_csTempRoot);
        m_job.DeleteWorkFolder(TRUE);
        EXPECT_FALSE(Exists(CString(temp) + "QXRHTempDir"));
        EXPECT_TRUE(IsFolder(temp));
    }
}

TEST_F(ProjectDataManagerFoldersTest, InstanceEndingFirstKeepsTheOthersWorkFolders)
{
    // Two programs' jobs below one root on a drive of their own (two sessions
    // whose roots collide): the first to end leaves the root to the other,
    // whatever it counts; the root goes with the last (the Temp folder stays:
    // the last one did not make it).
    theGlobals.m_Registry.TempType = 0;
    CStringArray& fixed = theGlobals.m_Drives.m_FixedDrives;
    fixed.RemoveAll();
    fixed.Add("W:\\");
    ASSERT_FALSE(Exists("W:\\Temp")) << "left over from an earlier run";
    CProjectDataManager other;
    m_job.CreateWorkFolder();
    other.CreateWorkFolder();
    ASSERT_STREQ(m_job.m_csTempRoot, other.m_csTempRoot);

    Touch(other.m_csWorkFolder + "\\in use.dat");
    m_job.DeleteWorkFolder(TRUE);
    EXPECT_FALSE(Exists(m_job.m_csWorkFolder));
    EXPECT_TRUE(Exists(other.m_csWorkFolder + "\\in use.dat"));
    other.DeleteWorkFolder(TRUE);
    EXPECT_FALSE(Exists("W:\\Temp\\QXRHTempDir"));
    RemoveDirectoryA("W:\\Temp");
}

namespace {
CString g_linkedWorkFolder;
DWORD WorkFolderAsLink(const CString& path, DWORD attributes)
{
    return path.CompareNoCase(g_linkedWorkFolder) == 0 ? attributes | FILE_ATTRIBUTE_REPARSE_POINT : attributes;
}
}  // namespace

// A work folder that became a junction (Wine makes none: the real folder is
// shown to the clean-up as one): what it points at is left as it is.
TEST_F(ProjectDataManagerFoldersTest, WorkFolderThatIsALinkKeepsItsTarget)
{
    theGlobals.m_Registry.TempType = 1;
    theGlobals.m_Registry.TempUserPath = Folder() + "\\Temp";
    m_job.CreateWorkFolder();
    const CString work = m_job.m_csWorkFolder;
    Touch(work + "\\precious.txt");
    CreateFolder(work + "\\sub");
    Touch(work + "\\sub\\deep.txt");
    g_linkedWorkFolder = work;
    PFNFOLDERENTRYHOOK previous = SetFolderEntryHook(WorkFolderAsLink);
    m_job.DeleteWorkFolder(TRUE);
    SetFolderEntryHook(previous);
    EXPECT_TRUE(Exists(work + "\\precious.txt"));
    EXPECT_TRUE(Exists(work + "\\sub\\deep.txt"));
}

TEST_F(ProjectDataManagerFoldersTest, CleanUpLeavesOtherFoldersAlone)
{
    // Folders the program did not make, each named as the work folder.
    CMRegistryData& settings = theGlobals.m_Registry;
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    CString mine = Folder() + "\\Mine";
    CreateFolder(mine + "\\QXRHTempDir-notes");
    Touch(mine + "\\keep.txt");
    struct Case
    {
        const char* name;
        int tempType;
        CString userPath;
        CString workFolder;
        CString root;
    };
    const Case kCases[] = {
        {"outside the program's folder", 0, "", mine, ""},
        {"name that only starts alike", 0, "", mine + "\\QXRHTempDir-notes", ""},
        {"system temporary folder", 0, "", temp, temp},
        {"the user's folder itself", 1, mine, mine, mine},
        {"no user's folder", 1, "", mine, mine},
        {"beside the user's folder", 1, Folder() + "\\Min", mine, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        settings.TempType = c.tempType;
        settings.TempUserPath = c.userPath;
        m_job.m_csWorkFolder = c.workFolder;
        m_job.m_csTempRoot = c.root;
        m_job.DeleteWorkFolder(TRUE);
        EXPECT_TRUE(IsFolder(c.workFolder));
        EXPECT_TRUE(Exists(mine + "\\keep.txt"));
        EXPECT_TRUE(IsFolder(temp));
    }
    m_job.m_csWorkFolder.Empty();
    m_job.m_csTempRoot.Empty();
}

}  // namespace
