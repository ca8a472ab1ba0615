// The job manager's jobs: names, creating, saving, loading, deleting and the
// job lists.
#include "CProjectDataManager.h"

#include <gtest/gtest.h>

#include <afxwin.h>
#include <commctrl.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "CDateTimeFormat.h"
#include "CSortedObArray.h"
#include "FileFunctions.h"
#include "ItemListBoxItem.h"
#include "JobTestFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// One row as the job list asked for it. The texts are copied into strings, so a row stays readable
// after the message that carried its pointers has returned.
struct InsertedRow
{
    std::string text;
    std::string subText;
    UINT style;
};
// Rows in the order they arrive, which need not be the order in which they end up in the list. It
// sits outside the fixture because the subclass procedure is a free function, so a test clears it
// before filling a list.
std::vector<InsertedRow> g_insertedRows;

// Lets a plain list box answer the item list box's insert message. It notes the row, then passes
// its title on as LB_INSERTSTRING at the index asked for, so that LB_GETCOUNT and LB_GETTEXT see
// the same rows. Other messages go through unchanged.
LRESULT CALLBACK ItemListBoxProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (msg != ILBM_INSERTITEM)
        return DefSubclassProc(hWnd, msg, wParam, lParam);
    const ITEMLISTBOX_ITEM* pItem = reinterpret_cast<const ITEMLISTBOX_ITEM*>(lParam);
    // Both texts must be non-null here, since strings are built from them.
    g_insertedRows.push_back({pItem->pszText, pItem->pszSubText, pItem->nStyle});
    return DefSubclassProc(hWnd, LB_INSERTSTRING, static_cast<WPARAM>(pItem->nIndex),
                           reinterpret_cast<LPARAM>(pItem->pszText));
}

class ProjectDataManagerTest : public JobTestFixture
{
protected:
    // The job's work folder goes first, while the base fixture is still set up.
    void TearDown() override
    {
        m_job.DeleteWorkFolder(TRUE);
        JobTestFixture::TearDown();
    }

    // Writes a job file the way the job record stores it, with a job time
    // of our choosing (saving would stamp the current time).
    void WriteJob(const CString& name, CTime jobTime, const CString& output = CString())
    {
        // Fields not set below keep their default values.
        CProjectData job;
        job.LoadDefaults();
        job.m_csJobName = name;
        job.m_tJobTime = jobTime;
        job.m_csJobOutputFilePath = output;
        // Folder and stored name start out the same; the renaming test relies on this to tell the
        // two apart later.
        CString folder = JobsFolder() + "\\" + name;
        ASSERT_EQ(0, CreateFolder(folder));
        CFile file;
        ASSERT_TRUE(file.Open(folder + "\\JobSettings.dat", CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        job.Serialize(ar);
        // Closing the archive flushes its buffer into the file, so it has to come before the file
        // is closed.
        ar.Close();
        file.Close();
    }

    CProjectDataManager m_job;
};

TEST_F(ProjectDataManagerTest, JobsFolderIsBelowTheApplicationDataFolder)
{
    // Asked of the platform itself, not through the test's stand-in folder.
    SetSHGetFolderPath(NULL);
    char appData[MAX_PATH] = "";
    ASSERT_HRESULT_SUCCEEDED(SHGetFolderPathA(NULL, CSIDL_APPDATA, NULL, 0, appData));
    CString jobs = CString(appData) + "\\Brannock\\QXRZada\\Jobs";
    // An empty name gives the Jobs folder itself, without a trailing backslash. That is why
    // deleting or renaming with an empty name has to be refused elsewhere.
    EXPECT_STREQ(jobs, CProjectDataManager::GetJobFolderPath("", FALSE));
    EXPECT_STREQ(jobs + "\\Weekly", CProjectDataManager::GetJobFolderPath("Weekly", FALSE));
}

TEST_F(ProjectDataManagerTest, JobNameRules)
{
    struct Case
    {
        const char* name;
        // Zero for an accepted name, otherwise the string id of the message that explains the
        // refusal.
        UINT refusal;
    };
    // The limit lies between these two: 60 characters pass, 61 are refused. Both strings must
    // outlive the table, which only keeps pointers into them.
    const std::string longest(60, 'j');
    const std::string tooLong(61, 'j');
    // An empty name has a message of its own, as has one that is too long; the other refusals
    // share one. A dot within a name is refused just like the bare "..".
    const Case kCases[] = {
        {"Weekly backup", 0},
        {longest.c_str(), 0},
        {tooLong.c_str(), IDS_JOB_NAME_TOO_LONG},
        {"", IDS_INVALID_NAME},
        {"a.b", IDS_JOB_NAME_INVALID},
        {"..", IDS_JOB_NAME_INVALID},
        {"a\\b", IDS_JOB_NAME_INVALID},
        {"a/b", IDS_JOB_NAME_INVALID},
        {"C:b", IDS_JOB_NAME_INVALID},
        {"a*b", IDS_JOB_NAME_INVALID},
        {"a?b", IDS_JOB_NAME_INVALID},
        {"a<b", IDS_JOB_NAME_INVALID},
        {"a>b", IDS_JOB_NAME_INVALID},
        {"a|b", IDS_JOB_NAME_INVALID},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.refusal, CProjectDataManager::CheckJobName(c.name));
    }
}

// The name is chosen by looking at the folders present. With "New Backup Job", "(1)" and "(3)"
// taken, the number 2 is the first gap and is used, rather than 4 after the highest.
TEST_F(ProjectDataManagerTest, NewJobTakesAFreeName)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> folders;
        const char* want;
    };
    const Case kCases[] = {
        {"no jobs yet", {}, "New Backup Job"},
        {"other jobs", {"Weekly"}, "New Backup Job"},
        {"case ignored", {"new backup job"}, "New Backup Job(1)"},
        {"first free number", {"New Backup Job", "NEW BACKUP JOB(1)", "New Backup Job(3)"}, "New Backup Job(2)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // From the second case on the Jobs folder is already there, so the answer is not checked.
        CreateFolder(JobsFolder());
        for (const char* folder : c.folders)
            ASSERT_EQ(0, CreateFolder(JobsFolder() + "\\" + folder));
        EXPECT_EQ(0, m_job.CreateNewProject());
        EXPECT_STREQ(c.want, m_job.GetJobName());
        // The output name follows the job name only once the job page is left.
        EXPECT_STREQ("New Backup Job.qxr", m_job.m_csJobFileName);
        // The cases share one Jobs folder, so each clears away its own jobs. RemoveDirectory takes
        // empty folders only, which these still are. The new job itself leaves no folder behind:
        // the second case expects the plain name again after the first has used it.
        for (const char* folder : c.folders)
            RemoveDirectoryA(JobsFolder() + "\\" + folder);
    }
}

// Follows one job through its whole life: saved under its name, read back by two routes, then
// deleted.
TEST_F(ProjectDataManagerTest, SaveLoadAndDelete)
{
    m_job.CreateNewProject();
    m_job.m_csJobName = "Weekly";
    m_job.m_csLocalLanPath = "D:\\Backups";
    m_job.m_nBackupType = 2;
    ASSERT_TRUE(m_job.SaveJob());
    EXPECT_TRUE(Exists(JobsFolder() + "\\Weekly\\JobSettings.dat"));
    // 0 means the name is taken, 1 that it is free. "WEEKLY" collides with the saved "Weekly"
    // because case does not count.
    EXPECT_EQ(0, m_job.CheckJobNameAvailable("", "WEEKLY"));
    EXPECT_EQ(1, m_job.CheckJobNameAvailable("", "Daily"));

    // A second manager, so the values checked come from the file and not from the memory of the
    // one that saved them.
    CProjectDataManager loaded;
    EXPECT_EQ(0, loaded.LoadPreviousProject("Weekly"));
    EXPECT_STREQ("Weekly", loaded.GetJobName());
    EXPECT_STREQ("D:\\Backups", loaded.m_csLocalLanPath);
    EXPECT_EQ(2, loaded.m_nBackupType);
    // A failed load answers with a string id: 14 is "Please enter a valid name", as the message
    // table at the end shows. Success is 0.
    EXPECT_EQ(14, loaded.LoadPreviousProject("Missing"));
    // TearDown only looks after the fixture's own manager, so this one removes its work folder
    // here.
    loaded.DeleteWorkFolder(TRUE);

    CProjectData other;
    EXPECT_TRUE(m_job.LoadJobByName(&other, "Weekly"));
    EXPECT_STREQ("D:\\Backups", other.m_csLocalLanPath);

    // Plain files go; a folder that still holds something stays.
    Touch(JobsFolder() + "\\Weekly\\backup.html");
    EXPECT_FALSE(m_job.DeleteJob(""));
    EXPECT_TRUE(m_job.DeleteJob("Weekly"));
    EXPECT_FALSE(Exists(JobsFolder() + "\\Weekly"));
    // Two levels are made in one call. The subfolder keeps "Kept" from being removed, yet
    // DeleteJob still answers TRUE once the plain files are gone.
    ASSERT_EQ(0, CreateFolder(JobsFolder() + "\\Kept\\sub"));
    Touch(JobsFolder() + "\\Kept\\JobSettings.dat");
    EXPECT_TRUE(m_job.DeleteJob("Kept"));
    EXPECT_FALSE(Exists(JobsFolder() + "\\Kept\\JobSettings.dat"));
    EXPECT_TRUE(Exists(JobsFolder() + "\\Kept\\sub"));
}

TEST_F(ProjectDataManagerTest, JobNamesNeverLeaveTheJobsFolder)
{
    // A file beside the Jobs folder that a job name of ".." would reach.
    CreateFolder(JobsFolder());
    CString outside = AppData() + "\\Brannock\\QXRZada\\settings.ini";
    Touch(outside);
    // From the Jobs folder, "..\JobSettings.dat" resolves to this file, so the name ".." has
    // something to find.
    Touch(AppData() + "\\Brannock\\QXRZada\\JobSettings.dat");
    // The parent folder, the Jobs folder itself, a path that climbs out and goes down again, and
    // an absolute path.
    for (const char* name : {"..", ".", "..\\QXRZada", "C:\\Windows"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_job.DeleteJob(name));
        EXPECT_EQ(14, m_job.LoadPreviousProject(name));
        CProjectData other;
        EXPECT_FALSE(m_job.LoadJobByName(&other, name));
    }
    EXPECT_TRUE(Exists(outside));
}

// A job renamed in the job list keeps its old name in its file; loaded, it
// is the job of its folder, so that saving it does not bring back the old one.
TEST_F(ProjectDataManagerTest, RenamingMovesTheFolderAndTheLoadedJobTakesItsName)
{
    WriteJob("Weekly", CTime(2004, 3, 4, 10, 0, 0));
    WriteJob("Daily", CTime(2004, 3, 4, 10, 0, 0));
    struct Case
    {
        const char* to;
        BOOL renamed;
    };
    const std::string tooLong(61, 'x');
    const Case kCases[] = {
        {"Daily", FALSE},                       // taken
        {"", FALSE},                            // the Jobs folder itself
        {"a.b", FALSE},                         // the job-name rule
        {"..\\Out", FALSE},                     // outside the Jobs folder
        {tooLong.c_str(), FALSE},  // too long
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.to);
        // A refused rename must also leave the source job where it was, hence the check of its
        // file after each case.
        EXPECT_EQ(c.renamed, m_job.RenameJob("Weekly", c.to));
        EXPECT_TRUE(Exists(JobsFolder() + "\\Weekly\\JobSettings.dat"));
    }
    // Joined to the Jobs folder, "..\Out" would have ended up here.
    EXPECT_FALSE(Exists(AppData() + "\\Brannock\\QXRZada\\Out"));
    // The source name is held to the same rule as the target name.
    EXPECT_FALSE(m_job.RenameJob("..", "Escaped"));
    ASSERT_TRUE(m_job.RenameJob("Weekly", "Monthly"));
    EXPECT_FALSE(Exists(JobsFolder() + "\\Weekly"));
    EXPECT_TRUE(Exists(JobsFolder() + "\\Monthly\\JobSettings.dat"));

    // The file moved along unchanged and still says "Weekly"; the name checked next therefore
    // comes from the folder.
    ASSERT_EQ(0, m_job.LoadPreviousProject("Monthly"));
    EXPECT_STREQ("Monthly", m_job.GetJobName());
    ASSERT_TRUE(m_job.SaveJob());
    // Had the stored name won, the save would have created this folder again.
    EXPECT_FALSE(Exists(JobsFolder() + "\\Weekly"));
    // A name that differs only in case keeps the file's spelling.
    EXPECT_EQ(0, m_job.LoadPreviousProject("DAILY"));
    EXPECT_STREQ("Daily", m_job.GetJobName());
}

// Fills the three lists from the same four folders. They differ in what they do with the damaged
// job and with jobs whose archive is missing.
TEST_F(ProjectDataManagerTest, JobListsShowSavedJobs)
{
    // Only Beta's archive exists; the other two jobs name files that are not there.
    CString archive = Folder() + "\\Beta.qxr";
    Touch(archive);
    // By date the order is Beta, Gamma, Alpha, which differs from both the alphabetical order and
    // the order of writing, so a list that does not sort is noticed.
    WriteJob("Alpha", CTime(2004, 3, 4, 10, 0, 0), Folder() + "\\Alpha.qxr");
    WriteJob("Beta", CTime(2004, 3, 6, 10, 0, 0), archive);
    WriteJob("Gamma", CTime(2004, 3, 5, 10, 0, 0), Folder() + "\\Gamma.qxr");
    // A job whose file is damaged is left out of the job lists.
    CreateFolder(JobsFolder() + "\\Broken");
    Touch(JobsFolder() + "\\Broken\\JobSettings.dat", "\x01");

    qxtest::AllowDialogs allow;
    // The host is never shown. It owns the child windows, so destroying it at the end takes them
    // along.
    HWND hHost = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
    HWND hList = CreateWindowExA(0, "LISTBOX", "", WS_CHILD, 0, 0, 200, 200, hHost, NULL, NULL, NULL);
    // The job list is an item list box: its rows come by its own insert
    // message, which this list box answers with the row's title.
    SetWindowSubclass(hList, ItemListBoxProc, 1, 0);
    HWND hView = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 200, 200, hHost, NULL, NULL, NULL);
    ASSERT_TRUE(hList != NULL && hView != NULL);
    // Filling has to empty the list first: with this row left in place the count below would be 4,
    // not 3.
    SendMessageA(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale row"));

    g_insertedRows.clear();
    // The format is loaded before any list is filled, and the expected date further down is made
    // with it too, so both sides agree whatever the date settings are.
    theDateTimeFormat.Load();
    m_job.FillJobListBox(hList);
    ASSERT_EQ(3, SendMessageA(hList, LB_GETCOUNT, 0, 0));
    char text[256] = "";
    SendMessageA(hList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("Beta", text);  // the most recently saved job comes first
    ASSERT_EQ(3u, g_insertedRows.size());
    // Created and last-backup lines; the last backup is the job time.
    const CString lastDate = theDateTimeFormat.FormatDate(CTime(2004, 3, 6, 10, 0, 0));
    // Guards the search that follows: an empty date would be found in any text. Index 1 is the
    // second row to arrive, Beta, although its insert index puts it on top of the list.
    ASSERT_NE(-1, lastDate.Find("2004"));
    EXPECT_NE(std::string::npos, g_insertedRows[1].subText.find(lastDate.GetString()));
    EXPECT_EQ(0x12u, g_insertedRows[1].style);

    // This list goes by the folders and not by their contents, so "Broken" counts as well: 3
    // readable jobs and 1 damaged make 4.
    m_job.FillJobFolderList(hView);
    ASSERT_EQ(4, ListView_GetItemCount(hView));
    LVITEMA item = {};
    item.mask = LVIF_IMAGE | LVIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    for (int i = 0; i < 4; ++i) {
        item.iItem = i;
        ASSERT_TRUE(SendMessageA(hView, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(47, item.iImage);
    }

    // The restore side lists every job with its archive; the jobs whose
    // archive is there are handed over, each row knowing its record.
    HWND hRestore = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 200, 200, hHost, NULL, NULL, NULL);
    // The three columns exist before the fill because the state and the path are read back as
    // subitems of columns 1 and 2.
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 60;
    for (int i = 0; i < 3; ++i)
        SendMessageA(hRestore, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    CSortedObArray available;
    available.Add(new CProjectData);  // an earlier listing, deleted on the way
    m_job.FillJobListCtrl(hRestore, &available);
    ASSERT_EQ(1, available.GetSize());
    EXPECT_STREQ("Beta", static_cast<CProjectData*>(available[0])->m_csJobName);
    ASSERT_EQ(3, ListView_GetItemCount(hRestore));
    // The row order is left open; the name in column 0 decides what the rest of the row must hold.
    for (int i = 0; i < 3; ++i) {
        char name[64] = "", state[64] = "", path[MAX_PATH] = "";
        ListView_GetItemText(hRestore, i, 0, name, sizeof(name));
        ListView_GetItemText(hRestore, i, 1, state, sizeof(state));
        ListView_GetItemText(hRestore, i, 2, path, sizeof(path));
        LVITEMA value = {};
        value.mask = LVIF_PARAM;
        value.iItem = i;
        SendMessageA(hRestore, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&value));
        SCOPED_TRACE(name);
        bool beta = strcmp(name, "Beta") == 0;
        EXPECT_STREQ(beta ? "Available" : "Not available", state);
        EXPECT_STREQ(Folder() + "\\" + name + ".qxr", path);
        // The row's value is the record's position plus one: Beta is available[0] and carries 1.
        // That leaves 0 for a row without a record.
        EXPECT_EQ(beta ? 1 : 0, value.lParam);
    }
    DestroyWindow(hHost);

    CProjectData job;
    job.LoadDefaults();
    job.m_tCreationTime = CTime(2004, 3, 4, 10, 0, 0);
    job.m_tJobTime = CTime(2004, 3, 6, 14, 7, 0);
    CString sub = CProjectDataManager::FormatJobListSubText(job);
    // The creation part comes first, at position 0, and the last-backup part somewhere after it.
    // Dates and times are not compared, as they depend on the format settings.
    EXPECT_EQ(0, sub.Find("Backup Created on "));
    EXPECT_GT(sub.Find(" last backup performed on "), 0);
}

// Pins texts to their numbers, since numbers such as 14 are also compared directly as results in
// the tests above.
TEST_F(ProjectDataManagerTest, MessagesSitAtTheirIds)
{
    // Read straight from the language module, past the class library.
    struct Case
    {
        UINT id;
        const char* text;
    };
    const Case kCases[] = {
        {14, "Please enter a valid name"},
        {15, "Please enter a valid path"},
        {77, "Backup Created on %1 at %2"},
        {78, " last backup performed on %1 at %2"},
        {83, "Please enter a valid password"},
        {84, "Password and confirmation do not match"},
        {85, "Password cannot be less than 6 characters long."},
        {109, "Available"},
        {110, "Not available"},
        {289, "Please enter a host name"},
        {392, "QXR"},
        {397, "Invalid fixed split size for CD/DVD backup"},
        {418, "Invalid job name, maximum length for valid job name is 60 characters"},
        {860, "A backup job with the same name already exists, please choose another job"},
        {861, "Failed to rename backup job"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        char text[256] = "";
        // LoadString answers the number of characters copied, and 0 when the id does not exist.
        ASSERT_GT(LoadStringA(m_hLang, c.id, text, sizeof(text)), 0);
        EXPECT_STREQ(c.text, text);
    }
    char text[256] = "";
    // For this id only its presence is checked, not its wording.
    EXPECT_GT(LoadStringA(m_hLang, 955, text, sizeof(text)), 0);
    EXPECT_STREQ("QXR", m_job.GetDiscVolumeLabel());
}

}  // namespace
