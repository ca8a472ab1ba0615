// The job dialogs shown for real and driven from the thread's timer while
// their modal loops run: the manage dialog (delete, delete all, log, rename
// through the rename dialog) and the purge settings of the current job.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CDlg_ManageJobs.h"
#include "CDlg_PurgeSettings.h"
#include "COutsideActions.h"
#include "FileFunctions.h"
#include "LaterDialogs.h"
#include "TestSupport.h"
#include "TimerSteps.h"
#include "resource.h"

namespace {

// Puts itself in place of the program's outside actions for as long as it lives and records what
// would have been opened, so viewing a log starts no browser. It has to be created before the
// dialog runs.
class RecordedActions : public COutsideActions
{
public:
    // SetOutsideActions hands back the previous object, which the destructor installs again. The
    // pointer is kept for that alone and is not owned.
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void NavigateBrowser(LPCSTR url) override { browsed.push_back(url); }
    void DisplayHelpTopic(HWND, LPCSTR path) override { help.push_back(path); }
    std::vector<std::string> browsed;
    std::vector<std::string> help;

private:
    COutsideActions* m_pPrevious;
};

// Finds the window whether visible or not. Shown adds the test for visibility, while Gone needs
// this plain form: a dialog that is merely hidden has not gone.
HWND Dialog(const char* caption)
{
    return qxtest::FindOwnDialog(caption);
}

std::function<bool()> Shown(const char* caption)
{
    return [caption] { return Dialog(caption) != NULL && ::IsWindowVisible(Dialog(caption)); };
}

std::function<bool()> Gone(const char* caption)
{
    return [caption] { return Dialog(caption) == NULL; };
}

// The condition of a step that waits for no window and just runs at its turn, on a later tick than
// the step before it.
bool Always()
{
    return true;
}

// Sent to the dialog, so its handler has finished when this returns. A check box keeps its state;
// the tests set that with CheckDlgButton first and then call this to make the dialog react.
void Click(HWND hDlg, int id)
{
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, id)));
}

std::string ItemText(HWND hDlg, int id)
{
    char text[512] = "";
    ::GetDlgItemTextA(hDlg, id, text, sizeof(text));
    return text;
}

bool Enabled(HWND hDlg, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(hDlg, id)) != FALSE;
}

const char kManage[] = "Manage Backup Jobs";
const char kRename[] = "Rename Backup Job";
const char kPurge[] = "Backup File Naming";

// Looked up afresh on each call, since every test, and every case of the rename test, opens a new
// dialog with a new list.
HWND List()
{
    return ::GetDlgItem(Dialog(kManage), IDC_MANAGE_LIST);
}

// The texts of column 0 from top to bottom; index i is the row number that SelectRow takes.
std::vector<std::string> Rows()
{
    std::vector<std::string> rows;
    for (int i = 0; i < ListView_GetItemCount(List()); ++i) {
        char text[260] = "";
        ListView_GetItemText(List(), i, 0, text, sizeof(text));
        rows.push_back(text);
    }
    return rows;
}

// Setting the state makes the list view notify its parent of the change, so the dialog updates its
// buttons as after a click. Focus is set with the selection, as a click would do.
void SelectRow(int row)
{
    ListView_SetItemState(List(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

class JobDialogs : public ::testing::Test
{
protected:
    // m_redirect is built from m_appData and m_appData from m_folder, so the three have to stay
    // declared in this order.
    JobDialogs() : m_folder(qxtest::TestFolder()), m_appData(m_folder + "\\AppData") {}
    void TearDown() override { qxtest::RemoveTree(m_folder); }

    CString JobsFolder() const { return CString(m_appData.c_str()) + "\\Brannock\\QXRZada\\Jobs"; }
    // A job counts as present if its folder, or anything else of that name, exists under Jobs; the
    // settings file is not looked at.
    bool JobExists(const char* name) const
    {
        return ::GetFileAttributesA(JobsFolder() + "\\" + name) != INVALID_FILE_ATTRIBUTES;
    }
    void MakeJobs(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            CreateFolder(JobsFolder() + "\\" + name);
            // The settings file gets a stub text, not real job data, so these jobs are fit for
            // listing, renaming and deleting but not for loading.
            qxtest::WriteFileBytes(std::string(JobsFolder() + "\\" + name) + "\\JobSettings.dat", "job");
        }
    }

    std::string m_folder;
    std::string m_appData;
    qxtest::AppDataRedirect m_redirect{m_appData};
    qxtest::AllowDialogs m_allow;
};

TEST_F(JobDialogs, ManageDeletesOneWithoutAskingAndAllAfterOneQuestion)
{
    MakeJobs({"Alpha", "Beta", "Gamma"});
    // Beta alone gets a log, since it is the job whose log is viewed below.
    qxtest::WriteFileBytes(std::string(JobsFolder()) + "\\Beta\\backup.html", "<html></html>");
    RecordedActions actions;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);  // the manage dialog
    prompts.Answer(IDNO);             // delete all? no
    prompts.Answer(IDYES);            // delete all? yes
    std::vector<std::string> before, afterDelete, afterNo;
    LVCOLUMNA column = {};
    char header[64] = "";
    int image = -1, width = 0;
    // Each flag starts as the opposite of what is expected, so the test fails if the step that
    // fills them is not taken.
    bool buttonsBefore = true, deleteAllBefore = false, buttonsSelected = false, deleteAllAfter = true;
    CDlg_ManageJobs dialog;
    qxtest::TimerSteps script({
        {Shown(kManage),
         [&] {
             HWND h = Dialog(kManage);
             before = Rows();
             column.mask = LVCF_TEXT;
             column.pszText = header;
             // With LVCF_TEXT the list copies the column title into the buffer given here; the
             // size keeps it within the array.
             column.cchTextMax = sizeof(header);
             ListView_GetColumn(List(), 0, &column);
             width = ListView_GetColumnWidth(List(), 0);
             // Zeroed, so it asks about item 0, subitem 0: the image of the first row.
             LVITEMA item = {};
             item.mask = LVIF_IMAGE;
             ListView_GetItem(List(), &item);
             image = item.iImage;
             // Joined with "or", so the expected false means that all four buttons are disabled.
             // After the selection they are joined with "and", so true means that all four are
             // enabled.
             buttonsBefore = Enabled(h, IDC_MANAGE_DELETE) || Enabled(h, IDC_MANAGE_RENAME) ||
                             Enabled(h, IDC_MANAGE_SHORTCUT) || Enabled(h, IDC_MANAGE_VIEW_LOG);
             deleteAllBefore = Enabled(h, IDC_MANAGE_DELETE_ALL);
             // Row 1 is Beta, the second of the three names.
             SelectRow(1);
             buttonsSelected = Enabled(h, IDC_MANAGE_DELETE) && Enabled(h, IDC_MANAGE_RENAME) &&
                               Enabled(h, IDC_MANAGE_SHORTCUT) && Enabled(h, IDC_MANAGE_VIEW_LOG);
             qxtest::SaveWindowShot(h, "manage_jobs_dialog");
             // The log comes before the deletion, because deleting the job removes the folder that
             // holds it.
             Click(h, IDC_MANAGE_VIEW_LOG);
             Click(h, IDC_MANAGE_DELETE);
             afterDelete = Rows();
             // Answered with No, so the rows must stay as they were; the same click further down
             // is answered with Yes.
             Click(h, IDC_MANAGE_DELETE_ALL);
             afterNo = Rows();
             Click(h, IDC_MANAGE_DELETE_ALL);
             // Nothing is left to delete, so the button must be disabled. WM_CLOSE is then posted
             // and not sent, so that this step has ended before the dialog closes.
             deleteAllAfter = Enabled(h, IDC_MANAGE_DELETE_ALL);
             ::PostMessageA(h, WM_CLOSE, 0, 0);
         }},
    });
    // Closing the window ends this dialog with IDOK, not IDCANCEL.
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Gamma"}), before);
    EXPECT_STREQ(qxtest::ResourceText(IDS_MANAGE_JOBS_COLUMN), header);
    EXPECT_EQ(270, width);
    EXPECT_EQ(47, image);
    EXPECT_FALSE(buttonsBefore);
    EXPECT_TRUE(deleteAllBefore);
    EXPECT_TRUE(buttonsSelected);
    ASSERT_EQ(1u, actions.browsed.size());
    EXPECT_EQ(std::string(JobsFolder()) + "\\Beta\\backup.html", actions.browsed[0]);
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Gamma"}), afterDelete);
    EXPECT_EQ(afterDelete, afterNo);
    EXPECT_FALSE(deleteAllAfter);
    EXPECT_TRUE(dialog.m_bJobsChanged);
    EXPECT_FALSE(JobExists("Alpha") || JobExists("Beta") || JobExists("Gamma"));
    // The dialog, then the question twice; deleting one job asked nothing.
    ASSERT_EQ(3u, prompts.Seen().size());
    EXPECT_EQ(static_cast<UINT>(IDD_MANAGE_JOBS), prompts.Seen()[0].templateId);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_STREQ(qxtest::ResourceText(IDS_DELETE_ALL_JOBS), prompts.Seen()[i].text.c_str());
        // Compares the button set and the default button and leaves the icon bits out. The second
        // button, No, must be the default.
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2),
                  prompts.Seen()[i].type & (MB_TYPEMASK | MB_DEFMASK));
    }
}

// Esc reaches a dialog as command 2, which is Delete here: it must close the
// dialog and delete nothing.
TEST_F(JobDialogs, ManageEscapeClosesWithoutDeleting)
{
    MakeJobs({"Alpha"});
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    CDlg_ManageJobs dialog;
    qxtest::TimerSteps script({
        {Shown(kManage),
         [] {
             // With a row selected Delete has a job to act on; without it nothing could be deleted
             // and the test would show nothing. The key is then posted, because the dialog's
             // message loop turns Esc into a command, and a sent message would bypass that loop.
             SelectRow(0);
             ::SetFocus(List());
             ::PostMessageA(List(), WM_KEYDOWN, VK_ESCAPE, 0);
         }},
        // Only when Esc left the dialog open.
        {Always, [] { ::PostMessageA(Dialog(kManage), WM_CLOSE, 0, 0); }},
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The second step is there to close a dialog that Esc left open, so the test does not hang.
    // One step taken means that it was not needed.
    EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
    EXPECT_TRUE(JobExists("Alpha"));
    EXPECT_FALSE(dialog.m_bJobsChanged);
}

TEST_F(JobDialogs, RenameThroughTheManageDialog)
{
    struct Case
    {
        const char* name;
        const char* typed;
        UINT renameDialogMessage;  // 159 keeps the rename dialog open
        UINT manageMessage;        // 160 after a failed rename
        bool renamed;
    };
    const Case kCases[] = {
        {"a free name", "Weekly", 0, 0, true},
        {"the same name renames nothing", "Alpha", 0, 0, false},
        {"another job's name", "Beta", IDS_RENAME_JOB_EXISTS, 0, false},
        {"an empty name fails in the rename", "", 0, IDS_RENAME_JOB_FAILED, false},
        {"a name that leaves the Jobs folder", "..\\Out", 0, IDS_RENAME_JOB_FAILED, false},
        {"a name with a full stop", "a.b", 0, IDS_RENAME_JOB_FAILED, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts again with exactly Alpha and Beta, whatever the previous one renamed.
        qxtest::RemoveTree(std::string(JobsFolder()));
        MakeJobs({"Alpha", "Beta"});
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);  // manage
        prompts.Answer(AFX_PROMPT_SHOW);  // rename
        // A third answer is scripted just for the cases that bring up a message box. The other two
        // answers are for the dialogs themselves.
        if (c.renameDialogMessage != 0 || c.manageMessage != 0)
            prompts.Answer(IDOK);
        std::string shownName, row;
        bool stayed = false;
        CDlg_ManageJobs dialog;
        std::vector<qxtest::TimerSteps::Step> steps = {
            {Shown(kManage),
             [] {
                 SelectRow(0);
                 // Returns only after the rename dialog has ended, so the steps below are taken
                 // while this click is still being handled.
                 Click(Dialog(kManage), IDC_MANAGE_RENAME);
             }},
            {Shown(kRename),
             [&] {
                 HWND h = Dialog(kRename);
                 shownName = ItemText(h, IDC_RENAME_NAME);
                 ::SetDlgItemTextA(h, IDC_RENAME_NAME, c.typed);
                 Click(h, IDOK);
             }},
            // An accepted name has ended the rename dialog by the next tick.
            {Always,
             [&] {
                 // True for "Beta" alone: a name already taken is refused inside the rename
                 // dialog. Cancelling then lets the manage dialog continue. The other failures end
                 // the rename dialog first and are reported after it.
                 stayed = Dialog(kRename) != NULL;
                 if (stayed)
                     Click(Dialog(kRename), IDCANCEL);
             }},
            {Gone(kRename),
             [&] {
                 // Read once the rename dialog is gone, when the list shows the outcome.
                 row = Rows()[0];
                 ::PostMessageA(Dialog(kManage), WM_CLOSE, 0, 0);
             }},
        };
        qxtest::TimerSteps script(steps);
        EXPECT_EQ(IDOK, dialog.DoModal());
        // Four steps in every case, since the third one is taken whether or not the rename dialog
        // is still open.
        EXPECT_EQ(4u, qxtest::TimerSteps::Taken());
        EXPECT_EQ("Alpha", shownName);
        EXPECT_EQ(c.renameDialogMessage != 0, stayed);
        EXPECT_EQ(c.renamed, dialog.m_bJobsChanged != FALSE);
        // The renamed job keeps its row: "Weekly" is expected first, above "Beta", so the list is
        // not sorted again.
        EXPECT_EQ(c.renamed ? std::string(c.typed) : std::string("Alpha"), row);
        EXPECT_EQ(!c.renamed, JobExists("Alpha"));
        EXPECT_TRUE(JobExists("Beta"));
        if (c.renamed) {
            EXPECT_TRUE(JobExists(c.typed));
        }
        // Where "..\Out" would have put the job: beside the Jobs folder instead of in it.
        EXPECT_FALSE(::GetFileAttributesA(JobsFolder() + "\\..\\Out") != INVALID_FILE_ATTRIBUTES);
        // No case sets both messages, so this picks the one expected, or 0 for none, which means
        // two prompts instead of three.
        const UINT message = c.renameDialogMessage != 0 ? c.renameDialogMessage : c.manageMessage;
        ASSERT_EQ(message != 0 ? 3u : 2u, prompts.Seen().size());
        EXPECT_EQ(static_cast<UINT>(IDD_RENAME_JOB), prompts.Seen()[1].templateId);
        if (message != 0) {
            EXPECT_STREQ(qxtest::ResourceText(message), prompts.Seen()[2].text.c_str());
        }
    }
}

// The main window's Manage Jobs command runs the dialog through its hook.
TEST_F(JobDialogs, ManageJobsIsPartOfThisBuild)
{
    EXPECT_TRUE(IsLaterDialogAvailable(LaterDialog::ManageJobs));
    qxtest::ScriptedPrompts prompts;
    // IDOK instead of AFX_PROMPT_SHOW: the dialog is recorded but not shown, and this answer
    // becomes the result of the command.
    prompts.Answer(IDOK);
    EXPECT_EQ(IDOK, RunLaterDialog(LaterDialog::ManageJobs));
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(static_cast<UINT>(IDD_MANAGE_JOBS), prompts.Seen()[0].templateId);
}

// Adds a known current job to the fixture. The job is the global one that the dialog works on, so
// it is set up before each test and put back to defaults after it.
class PurgeSettings : public JobDialogs
{
protected:
    void SetUp() override
    {
        CProjectDataManager& job = Job();
        job.LoadDefaults();
        job.m_csJobName = "Nightly";
        // The stored values differ from one another (format 3, mode 2, 45 days, 7 runs), so a
        // field shown or written in the wrong place gives a wrong number.
        job.m_bOutputNameFollowsJobName = TRUE;
        job.m_csJobFileName = "Nightly.qxr";
        job.m_bTimeStamp = FALSE;
        job.m_nTimeStampFormat = 3;
        job.m_nPurgeMode = 2;
        job.m_nPurgeDays = 45;
        job.m_nPurgeRuns = 7;
    }
    void TearDown() override
    {
        // The global job outlives the test; without this its values would carry over into others.
        // The base class then removes the folder.
        Job().LoadDefaults();
        JobDialogs::TearDown();
    }
    static CProjectDataManager& Job() { return theBackupManager.m_ProjectDataManager; }
};

TEST_F(PurgeSettings, WithoutATimeStampThePurgeCannotBeEditedAndStaysAsStored)
{
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    bool nameEnabled = true, stampControlEnabled = true;
    int formats = 0, format = -1;
    std::string runs, days;
    CDlg_PurgeSettings dialog;
    qxtest::TimerSteps script({
        {Shown(kPurge),
         [&] {
             HWND h = Dialog(kPurge);
             nameEnabled = Enabled(h, IDC_PURGE_FILE_NAME);
             for (int id : {IDC_PURGE_STAMP_FORMAT, IDC_PURGE_NONE, IDC_PURGE_KEEP_RUNS, IDC_PURGE_OLDER_THAN,
                            IDC_PURGE_RUNS, IDC_PURGE_DAYS, IDC_PURGE_RUNS_SPIN, IDC_PURGE_DAYS_SPIN,
                            IDC_PURGE_RUNS_LABEL, IDC_PURGE_DAYS_LABEL})
                 stampControlEnabled = stampControlEnabled && Enabled(h, id);
             formats = static_cast<int>(::SendDlgItemMessageA(h, IDC_PURGE_STAMP_FORMAT, CB_GETCOUNT, 0, 0));
             format = static_cast<int>(::SendDlgItemMessageA(h, IDC_PURGE_STAMP_FORMAT, CB_GETCURSEL, 0, 0));
             // The stored numbers are expected in the fields even though the purge cannot be
             // edited.
             runs = ItemText(h, IDC_PURGE_RUNS);
             days = ItemText(h, IDC_PURGE_DAYS);
             qxtest::SaveWindowShot(h, "purge_settings_dialog");
             // Closed with OK and not Cancel, so the checks below show that writing back leaves
             // the stored values as they were.
             Click(h, IDOK);
         }},
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_FALSE(nameEnabled);
    EXPECT_FALSE(stampControlEnabled);
    EXPECT_EQ(8, formats);
    EXPECT_EQ(3, format);
    EXPECT_EQ("7", runs);
    EXPECT_EQ("45", days);
    EXPECT_EQ(2, Job().m_nPurgeMode);
    EXPECT_EQ(45, Job().m_nPurgeDays);
    EXPECT_EQ(7, Job().m_nPurgeRuns);
    EXPECT_EQ(3, Job().m_nTimeStampFormat);
    EXPECT_FALSE(Job().m_bTimeStamp);
    EXPECT_TRUE(Job().m_bOutputNameFollowsJobName);
    EXPECT_STREQ("Nightly.qxr", Job().m_csJobFileName);
}

TEST_F(PurgeSettings, AnOwnFileNameMustBeAFileNameAndTheRestIsWrittenOnOk)
{
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(IDOK);  // 954 for "a/b"
    prompts.Answer(IDOK);  // 954 for ".."
    bool nameEnabled = false, stayed = false, stampEnabled = false;
    CDlg_PurgeSettings dialog;
    qxtest::TimerSteps script({
        {Shown(kPurge),
         [&] {
             HWND h = Dialog(kPurge);
             ::CheckDlgButton(h, IDC_PURGE_FOLLOW_JOB, BST_UNCHECKED);
             // CheckDlgButton changes the box without telling the dialog. This sends the
             // notification, on which the dialog enables the file name field.
             Click(h, IDC_PURGE_FOLLOW_JOB);
             nameEnabled = Enabled(h, IDC_PURGE_FILE_NAME);
             ::CheckDlgButton(h, IDC_PURGE_TIME_STAMP, BST_CHECKED);
             Click(h, IDC_PURGE_TIME_STAMP);
             stampEnabled = Enabled(h, IDC_PURGE_RUNS) && Enabled(h, IDC_PURGE_STAMP_FORMAT);
             ::SendDlgItemMessageA(h, IDC_PURGE_STAMP_FORMAT, CB_SETCURSEL, 5, 0);
             ::CheckRadioButton(h, IDC_PURGE_NONE, IDC_PURGE_OLDER_THAN, IDC_PURGE_KEEP_RUNS);
             ::SetDlgItemTextA(h, IDC_PURGE_RUNS, "12");
             ::SetDlgItemTextA(h, IDC_PURGE_FILE_NAME, "a/b");
             // Refused because of the slash. The box is answered by the script within this call,
             // so the next name can be entered at once. The name ".." has no forbidden character
             // and must be refused all the same.
             Click(h, IDOK);
             ::SetDlgItemTextA(h, IDC_PURGE_FILE_NAME, "..");
             Click(h, IDOK);
             // After the refusal the dialog must still be open and the focus back in the field to
             // be corrected.
             stayed = Dialog(kPurge) != NULL && ::GetFocus() == ::GetDlgItem(h, IDC_PURGE_FILE_NAME);
             ::SetDlgItemTextA(h, IDC_PURGE_FILE_NAME, "Mine");
             Click(h, IDOK);
         }},
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(nameEnabled);
    EXPECT_TRUE(stampEnabled);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(3u, prompts.Seen().size());
    EXPECT_STREQ(qxtest::ResourceText(IDS_OUTPUT_NAME_INVALID), prompts.Seen()[1].text.c_str());
    EXPECT_STREQ(qxtest::ResourceText(IDS_OUTPUT_NAME_INVALID), prompts.Seen()[2].text.c_str());
    EXPECT_STREQ("Mine.qxr", Job().m_csJobFileName);  // the archive extension is added
    EXPECT_FALSE(Job().m_bOutputNameFollowsJobName);
    EXPECT_TRUE(Job().m_bTimeStamp);
    EXPECT_EQ(5, Job().m_nTimeStampFormat);
    // Choosing IDC_PURGE_KEEP_RUNS is stored as mode 1, where the job had 2.
    EXPECT_EQ(1, Job().m_nPurgeMode);
    EXPECT_EQ(12, Job().m_nPurgeRuns);
    // The field for the days was not touched, so OK must write back the 45 it was filled with.
    EXPECT_EQ(45, Job().m_nPurgeDays);
}

TEST_F(PurgeSettings, CancelAndAFieldThatIsNoNumberWriteNothing)
{
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(IDOK);  // the integer message
    bool stayed = false;
    CDlg_PurgeSettings dialog;
    qxtest::TimerSteps script({
        {Shown(kPurge),
         [&] {
             HWND h = Dialog(kPurge);
             ::CheckDlgButton(h, IDC_PURGE_TIME_STAMP, BST_CHECKED);
             Click(h, IDC_PURGE_TIME_STAMP);
             ::SetDlgItemTextA(h, IDC_PURGE_DAYS, "ten");
             // "ten" cannot be read as an integer, so the message comes up and the dialog stays
             // open.
             Click(h, IDOK);
             stayed = Dialog(kPurge) != NULL;
             ::SetDlgItemTextA(h, IDC_PURGE_DAYS, "10");
             // The field has been corrected to 10 first, so it is the Cancel, and not the bad
             // number, that must keep the values from being written.
             Click(h, IDCANCEL);
         }},
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_TRUE(stayed);
    // The dialog and the one message about the number; Cancel adds no prompt.
    EXPECT_EQ(2u, prompts.Seen().size());
    // The box was checked in the dialog, yet the job keeps FALSE, and 45 days instead of 10.
    EXPECT_FALSE(Job().m_bTimeStamp);
    EXPECT_EQ(45, Job().m_nPurgeDays);
}

}  // namespace
