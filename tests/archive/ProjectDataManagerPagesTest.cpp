// The job manager's transfer to and from the backup wizard's pages, on real
// pages made from the page module's templates.
#include "CProjectDataManager.h"

#include <gtest/gtest.h>

#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDiscUnitInfo.h"
#include "FileFunctions.h"
#include "JobTestFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// Answering TRUE to WM_INITDIALOG lets the dialog manager set the initial focus. For any other
// message the FALSE result leaves the work to the default dialog handling, so a page only holds
// its controls and does nothing by itself.
INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// Holds one job manager and nine real dialog pages. gtest builds a new fixture object for each
// test, so m_job and the windows start fresh, while theBackupManager and theGlobals are global and
// keep what a test puts into them. A test sets job fields or controls, shows some pages, then
// calls UpdateWndData to carry the job to the page or UpdateWndData_Leave to carry the page back
// to the job.
class ProjectDataManagerPagesTest : public JobTestFixture
{
public:
    // The order matters: the module must be loaded before a template can be used, the host must
    // exist before the pages that hang from it, and the pages must exist before their handles are
    // registered with the manager.
    void SetUp() override
    {
        JobTestFixture::SetUp();
        char path[MAX_PATH] = "";
        GetModuleFileNameA(NULL, path, MAX_PATH);
        // Keeps the path up to and including the last backslash: for "C:\out\t.exe" rfind gives 6
        // and substr(0, 7) leaves "C:\out\". Without a backslash npos + 1 wraps to 0, which leaves
        // the bare module name.
        std::string dll(path);
        // The page templates live in the language module, beside the strings.
        m_hPages = LoadLibraryA((dll.substr(0, dll.rfind('\\') + 1) + "QXRLang.dll").c_str());
        // A failed ASSERT leaves SetUp at once. gtest then skips the test body but still runs
        // TearDown, which is why the handles start as NULL and are tested there.
        ASSERT_TRUE(m_hPages != NULL);
        // The host has to be visible because IsWindowVisible also looks at the parents: under a
        // hidden host a child page would count as hidden even after ShowWindow. STATIC is a system
        // class, so no window class has to be registered.
        m_hHost = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(m_hHost != NULL);
        m_ps = Page(IDD_PROJECT_SETTINGS);
        m_create = Page(IDD_PROJECT_CREATEJOB);
        m_edit = Page(IDD_PROJECT_SETTINGS_EDIT);
        m_media = Page(IDD_MEDIA_TYPE);
        m_local = Page(IDD_BTYPE_LOCALLAN);
        m_removable = Page(IDD_BTYPE_REMOVABLE);
        m_ftp = Page(IDD_BTYPE_FTP);
        m_dvd = Page(IDD_BTYPE_DVDCD);
        m_settings = Page(IDD_BACKUP_SETTINGS);
        m_job.SetProjectSettingsWnd(m_ps);
        m_job.SetCreateProjectWnd(m_create);
        m_job.SetProjectSettingsEditWnd(m_edit);
        m_job.SetMediaTypesWnd(m_media);
        m_job.SetMediaTypes_Local_Wnd(m_local);
        m_job.SetMediaTypes_Removable_Wnd(m_removable);
        m_job.SetMediaTypes_FTP_Wnd(m_ftp);
        m_job.SetMediaTypes_DVD_Wnd(m_dvd);
        m_job.SetBackupSettingsWnd(m_settings);
        m_job.LoadDefaults();
    }

    void TearDown() override
    {
        // The array holds plain pointers to units that DiscPage makes with new, so RemoveAll alone
        // would leak them. The array is global, and units left in it would turn up in the next
        // test.
        for (INT_PTR i = 0; i < theBackupManager.m_arrCDUnits.GetSize(); ++i)
            delete theBackupManager.m_arrCDUnits[i];
        theBackupManager.m_arrCDUnits.RemoveAll();
        // Destroying the host takes its child and owned windows with it, so the pages need no
        // calls of their own. This comes before FreeLibrary, so that no page outlives the module
        // its template came from.
        if (m_hHost != NULL)
            DestroyWindow(m_hHost);
        if (m_hPages != NULL)
            FreeLibrary(m_hPages);
        m_job.DeleteWorkFolder(TRUE);
        JobTestFixture::TearDown();
    }

    // Uses EXPECT and not ASSERT, because ASSERT needs a function that returns void. A missing
    // template is reported with its id, and SetUp goes on with a NULL handle for that page.
    HWND Page(UINT id)
    {
        HWND h = CreateDialogParamA(m_hPages, MAKEINTRESOURCEA(id), m_hHost, PageProc, 0);
        EXPECT_TRUE(h != NULL) << id;
        return h;
    }

    // Shows these pages and hides every other one.
    void Show(std::vector<HWND> shown)
    {
        // Goes through all nine pages each time, so nothing stays visible from an earlier case,
        // and an empty list hides them all. SW_SHOWNA shows a page without activating it, so that
        // showing does not disturb the focus the tests look at.
        for (HWND h : {m_ps, m_create, m_edit, m_media, m_local, m_removable, m_ftp, m_dvd, m_settings}) {
            bool on = false;
            for (HWND s : shown)
                on = on || s == h;
            ShowWindow(h, on ? SW_SHOWNA : SW_HIDE);
        }
    }

    // The control of that id on the one shown page that has it.
    HWND FindVisibleItem(int id)
    {
        for (HWND h : {m_ps, m_create, m_edit, m_media, m_local, m_removable, m_ftp, m_dvd, m_settings}) {
            // Visibility has to decide, because an id can occur on more than one page:
            // IDC_JOB_NAME is on both the create page and the edit page.
            if (IsWindowVisible(h) && GetDlgItem(h, id) != NULL)
                return GetDlgItem(h, id);
        }
        return NULL;
    }

    // Text beyond 511 characters is cut to fit the buffer.
    static CString ItemText(HWND page, int id)
    {
        char text[512] = "";
        GetDlgItemTextA(page, id, text, sizeof(text));
        return text;
    }

    static void Fill(HWND page, int id, const char* text) { SetDlgItemTextA(page, id, text); }
    static void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
    // Empties the list first, so filling it again does not double the entries. The tests do this
    // for lists whose entries they need to know, as PageProc fills none.
    static void AddEntries(HWND page, int id, std::vector<const char*> entries)
    {
        SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
        for (const char* e : entries)
            SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
    }
    // Gives -1 (CB_ERR) when no entry is selected.
    static int Selection(HWND page, int id) { return static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }
    static bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

    CProjectDataManager m_job;
    qxtest::AllowDialogs m_allow;
    HMODULE m_hPages = NULL;
    HWND m_hHost = NULL;
    HWND m_ps = NULL, m_create = NULL, m_edit = NULL, m_media = NULL, m_local = NULL, m_removable = NULL,
         m_ftp = NULL, m_dvd = NULL, m_settings = NULL;
};

// Every refusal of a page, and the input just inside each rule.
TEST_F(ProjectDataManagerPagesTest, LeaveRules)
{
    struct Case
    {
        const char* name;
        // The fixture comes in as an argument, so the lambdas in the table need no capture to
        // reach the pages.
        std::function<void(ProjectDataManagerPagesTest&)> fill;
        // The flag does not silence every refusal: the job name and DVD size cases expect their
        // message even with FALSE, while the password and FTP host cases expect none.
        BOOL showMessages;
        // 0 means the page may be left. Otherwise the number tells the kind of refusal: 2 for the
        // job name, 3 for the local folder and also for the DVD size, 25 for the password and 40
        // for the FTP host.
        int result;
        UINT message;  // 0: no message
        int focus;     // 0: not checked
    };
    // Returns a filler that runs later, inside the loop. It captures only the pointer and not the
    // text, so the text must live until the loop is over.
    auto jobPage = [](const char* name) {
        return [name](ProjectDataManagerPagesTest& t) {
            t.Show({t.m_ps, t.m_create});
            Fill(t.m_create, IDC_JOB_NAME, name);
        };
    };
    // Adds the security number to the first radio id, which relies on consecutive ids: 0 is no
    // security, 1 the ZIP password and 2 AES.
    auto settings = [](int security, const char* password, const char* confirm) {
        return [=](ProjectDataManagerPagesTest& t) {
            t.Show({t.m_settings});
            CheckRadioButton(t.m_settings, IDC_SETTINGS_NO_SECURITY, IDC_SETTINGS_AES, IDC_SETTINGS_NO_SECURITY + security);
            Fill(t.m_settings, IDC_SETTINGS_PASSWORD, password);
            Fill(t.m_settings, IDC_SETTINGS_CONFIRM, confirm);
        };
    };
    auto dvdSize = [](const char* size) {
        return [size](ProjectDataManagerPagesTest& t) {
            t.Show({t.m_media, t.m_dvd});
            CheckRadioButton(t.m_dvd, IDC_DVD_SPACE_DISC, IDC_DVD_SPACE_FIXED, IDC_DVD_SPACE_FIXED);
            Fill(t.m_dvd, IDC_DVD_SIZE, size);
        };
    };
    // 60 characters is the longest name accepted and 61 the shortest refused. Both strings are
    // named locals because the table keeps pointers into them; a temporary would be gone before
    // its case runs.
    const std::string longest(60, 'j');
    const std::string tooLong(61, 'j');
    // The cases run in order on the same job and pages, so each filler sets up the controls its
    // own rule looks at. The password rows also fix the order of the checks and the field that
    // gets the focus: with both fields empty it is the password, "secret1" against "Secret1" is a
    // mismatch because case counts, and five characters are too few where six pass.
    const Case kCases[] = {
        {"job name empty", jobPage(""), TRUE, 2, IDS_INVALID_NAME, IDC_JOB_NAME},
        {"job name of blanks", jobPage("   "), TRUE, 2, IDS_INVALID_NAME, IDC_JOB_NAME},
        {"job name with a dot", jobPage("a.b"), TRUE, 2, IDS_JOB_NAME_INVALID, IDC_JOB_NAME},
        {"job name with a separator", jobPage("a\\b"), TRUE, 2, IDS_JOB_NAME_INVALID, IDC_JOB_NAME},
        {"job name with a colon", jobPage("a:b"), TRUE, 2, IDS_JOB_NAME_INVALID, IDC_JOB_NAME},
        {"job name of 61 characters", jobPage(tooLong.c_str()), TRUE, 2, IDS_JOB_NAME_TOO_LONG, IDC_JOB_NAME},
        {"job name of 60 characters", jobPage(longest.c_str()), TRUE, 0, 0, 0},
        {"job name messages whatever the flag", jobPage(""), FALSE, 2, IDS_INVALID_NAME, IDC_JOB_NAME},
        {"password empty", settings(2, "", "secret1"), TRUE, 25, IDS_INVALID_PASSWORD, IDC_SETTINGS_PASSWORD},
        {"confirmation empty", settings(1, "secret1", ""), TRUE, 25, IDS_INVALID_PASSWORD, IDC_SETTINGS_CONFIRM},
        {"both empty", settings(1, "", ""), TRUE, 25, IDS_INVALID_PASSWORD, IDC_SETTINGS_PASSWORD},
        {"confirmation differs", settings(2, "secret1", "Secret1"), TRUE, 25, IDS_PASSWORD_MISMATCH,
         IDC_SETTINGS_CONFIRM},
        {"password of five", settings(2, "abcde", "abcde"), TRUE, 25, IDS_PASSWORD_TOO_SHORT, IDC_SETTINGS_PASSWORD},
        {"password of five, silent", settings(2, "abcde", "abcde"), FALSE, 25, 0, IDC_SETTINGS_PASSWORD},
        {"password of six", settings(2, "abcdef", "abcdef"), TRUE, 0, 0, 0},
        {"no security, no password", settings(0, "", ""), TRUE, 0, 0, 0},
        {"local folder empty",
         [](ProjectDataManagerPagesTest& t) {
             t.Show({t.m_media, t.m_local});
             Fill(t.m_local, IDC_LOCAL_FOLDER, "");
         },
         TRUE, 3, IDS_INVALID_PATH, IDC_LOCAL_FOLDER},
        {"local folder given",
         [](ProjectDataManagerPagesTest& t) {
             t.Show({t.m_media, t.m_local});
             Fill(t.m_local, IDC_LOCAL_FOLDER, "D:\\B");
         },
         TRUE, 0, 0, 0},
        {"FTP host empty",
         [](ProjectDataManagerPagesTest& t) {
             t.Show({t.m_media, t.m_ftp});
             Fill(t.m_ftp, IDC_FTP_HOST, "");
         },
         TRUE, 40, IDS_FTP_NO_HOST, 0},
        {"FTP host empty, silent",
         [](ProjectDataManagerPagesTest& t) {
             t.Show({t.m_media, t.m_ftp});
             Fill(t.m_ftp, IDC_FTP_HOST, "");
         },
         FALSE, 40, 0, 0},
        {"DVD fixed size of 0, silent", dvdSize("0 mb"), FALSE, 3, IDS_DVD_BAD_FIXED_SIZE, IDC_DVD_SIZE},
        {"DVD fixed size not a size", dvdSize("abc"), TRUE, 3, IDS_DVD_BAD_FIXED_SIZE, IDC_DVD_SIZE},
        {"DVD fixed size", dvdSize("700 mb"), TRUE, 0, 0, 0},
        {"removable",
         [](ProjectDataManagerPagesTest& t) { t.Show({t.m_media, t.m_removable}); }, TRUE, 0, 0, 0},
        {"no registered page shown", [](ProjectDataManagerPagesTest& t) { t.Show({}); }, TRUE, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.fill(*this);
        // Made anew for each case, so Seen() counts only the messages of this one leave. An answer
        // is queued only where a message is expected.
        qxtest::ScriptedPrompts prompts;
        if (c.message != 0)
            prompts.Answer(IDOK);
        EXPECT_EQ(c.result, m_job.UpdateWndData_Leave(c.showMessages));
        if (c.message != 0) {
            // Must be an ASSERT, since the lines below index the first prompt and would read past
            // an empty list.
            ASSERT_EQ(1u, prompts.Seen().size());
            EXPECT_EQ(std::string(Text(c.message)), prompts.Seen()[0].text);
            // The low four bits of a message box type hold the button set, and the icon sits above
            // them: MB_OK with a warning icon is 0x30, and 0x30 & 0xF is 0, which is MB_OK.
            EXPECT_EQ(static_cast<UINT>(MB_OK), prompts.Seen()[0].type & 0xF);
        } else {
            EXPECT_TRUE(prompts.Seen().empty());
        }
        if (c.focus != 0) {
            // An editable combo box hands the focus to its edit field.
            HWND focus = GetFocus();
            HWND item = FindVisibleItem(c.focus);
            // The NULL test is needed: with no such control and no focus window, both handles
            // would be NULL and the comparison would pass.
            EXPECT_TRUE(item != NULL && (focus == item || GetParent(focus) == item));
        }
    }
}

TEST_F(ProjectDataManagerPagesTest, JobPage)
{
    m_job.m_csJobName = "Weekly";
    m_job.m_csDescription = "Backup Created on 05/03/2004 at 02:07 PM";
    // Equal texts stand for a generated description that the user has not touched.
    m_job.m_csGeneratedDescription = m_job.m_csDescription;
    m_job.m_bDesktopShortcut = TRUE;

    // The job page without its create sub-page: nothing to fill.
    Show({m_ps});
    EXPECT_EQ(1, m_job.UpdateWndData());

    Show({m_ps, m_create});
    EXPECT_EQ(0, m_job.UpdateWndData());
    EXPECT_STREQ("Weekly", ItemText(m_create, IDC_JOB_NAME));
    EXPECT_STREQ(m_job.m_csDescription, ItemText(m_create, IDC_JOB_DESCRIPTION));
    EXPECT_TRUE(IsChecked(m_create, IDC_JOB_SHORTCUT));
    // Filling the page also puts the focus on the name field.
    EXPECT_EQ(GetDlgItem(m_create, IDC_JOB_NAME), GetFocus());

    // The same description keeps the edited flag off; the output name
    // follows the trimmed job name.
    Fill(m_create, IDC_JOB_NAME, "  Daily  ");
    Check(m_create, IDC_JOB_SHORTCUT, false);
    EXPECT_EQ(0, m_job.UpdateWndData_Leave(TRUE));
    EXPECT_STREQ("Daily", m_job.GetJobName());
    EXPECT_STREQ("Daily.qxr", m_job.m_csJobFileName);
    EXPECT_FALSE(m_job.m_bDesktopShortcut);
    EXPECT_FALSE(m_job.m_bDescriptionEdited);

    Fill(m_create, IDC_JOB_DESCRIPTION, "My own words");
    // With the flag off, the new name "Monthly" must leave the output file at "Daily.qxr", the
    // name it got from the leave before.
    m_job.m_bOutputNameFollowsJobName = FALSE;
    Fill(m_create, IDC_JOB_NAME, "Monthly");
    EXPECT_EQ(0, m_job.UpdateWndData_Leave(TRUE));
    EXPECT_STREQ("My own words", m_job.m_csDescription);
    EXPECT_TRUE(m_job.m_bDescriptionEdited);
    EXPECT_STREQ("Daily.qxr", m_job.m_csJobFileName);

    // A loaded job is shown on the edit page, which takes the sub-page's role.
    Show({m_edit});
    EXPECT_EQ(0, m_job.UpdateWndData());
    EXPECT_STREQ("Monthly", ItemText(m_edit, IDC_JOB_NAME));
    // SetUp passed m_create to SetCreateProjectWnd, yet with the edit page on screen the lookup
    // gives m_edit, so whoever asks for the create page reaches the controls the user sees.
    EXPECT_EQ(m_edit, m_job.GetPageWnd(CProjectDataManager::PAGE_CREATE_PROJECT));
}

TEST_F(ProjectDataManagerPagesTest, LoadedJobRenameTakesItsFolder)
{
    // A second saved job, there only so that its name is already taken when the rename is tried.
    m_job.m_csJobName = "Other";
    ASSERT_TRUE(m_job.SaveJob());
    m_job.m_csJobName = "Weekly";
    ASSERT_TRUE(m_job.SaveJob());
    // An extra file beside the saved job, to show later that the rename moves the whole folder and
    // not just the job's own file.
    Touch(JobsFolder() + "\\Weekly\\backup.html");
    ASSERT_EQ(0, m_job.LoadPreviousProject("Weekly"));
    // The leaves below are meant to see a loaded job, for which a new name also means moving a
    // folder on disk.
    m_job.m_dwLoadedJob = 1;
    // Loading a job forgets the pages; the edit page registers itself.
    EXPECT_EQ(NULL, m_job.GetPageWnd(CProjectDataManager::PAGE_PROJECT_SETTINGS));
    m_job.SetProjectSettingsEditWnd(m_edit);
    Show({m_edit});

    // The name column is the job's name after the leave. A refusal must keep "Weekly", so the next
    // case starts from the same state; the accepted rename changes the job and the disk and
    // therefore has to come last.
    struct Case
    {
        const char* typed;
        int result;
        UINT message;
        const char* name;
    };
    // "OTHER" is refused just like "Other", because Windows file names do not differ by case and
    // both would mean the same folder.
    const Case kCases[] = {
        {"Other", 2, IDS_JOB_NAME_EXISTS, "Weekly"},
        {"OTHER", 2, IDS_JOB_NAME_EXISTS, "Weekly"},
        {"Renamed", 0, 0, "Renamed"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        Fill(m_edit, IDC_JOB_NAME, c.typed);
        qxtest::ScriptedPrompts prompts;
        if (c.message != 0)
            prompts.Answer(IDOK);
        EXPECT_EQ(c.result, m_job.UpdateWndData_Leave(TRUE));
        EXPECT_STREQ(c.name, m_job.GetJobName());
        ASSERT_EQ(c.message != 0 ? 1u : 0u, prompts.Seen().size());
        if (c.message != 0) {
            EXPECT_EQ(std::string(Text(c.message)), prompts.Seen()[0].text);
        }
    }
    // The folder moved with its files, and the job was saved under its new name.
    EXPECT_FALSE(Exists(JobsFolder() + "\\Weekly"));
    EXPECT_TRUE(Exists(JobsFolder() + "\\Renamed\\backup.html"));
    // Read back into a separate object, so the check looks at what was saved and not at the name
    // m_job holds in memory.
    CProjectData saved;
    ASSERT_TRUE(m_job.LoadJobByName(&saved, "Renamed"));
    EXPECT_STREQ("Renamed", saved.m_csJobName);

    // A loaded job whose folder is gone cannot be renamed.
    m_job.m_csJobName = "Vanished";
    // No folder was made for "Vanished", so there is nothing to move. The leave gives 2 with its
    // own message, and the job keeps its old name instead of taking one that has no folder.
    Fill(m_edit, IDC_JOB_NAME, "Elsewhere");
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    EXPECT_EQ(2, m_job.UpdateWndData_Leave(TRUE));
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(std::string(Text(IDS_JOB_RENAME_FAILED)), prompts.Seen()[0].text);
    EXPECT_STREQ("Vanished", m_job.GetJobName());
}

TEST_F(ProjectDataManagerPagesTest, BackupSettingsPage)
{
    Show({m_settings});
    // Ten entries in order, so that the index of an entry equals its compression level.
    AddEntries(m_settings, IDC_SETTINGS_LEVEL, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    m_job.m_nBackupType = 1;
    m_job.m_nCompressionType = 0;
    // Out of range on purpose. Filling the page corrects the job's own field as well as the
    // selection, so UpdateWndData can change the job and not only the controls.
    m_job.m_nCompressionLevel = 12;
    m_job.m_nSecurity = 2;
    m_job.m_csPassword = "secret1";
    m_job.m_nReportCondition = 1;
    m_job.m_bMailReport = TRUE;
    m_job.m_bNewArchiveEachRun = FALSE;
    EXPECT_EQ(0, m_job.UpdateWndData());
    EXPECT_TRUE(IsChecked(m_settings, IDC_SETTINGS_INCREMENTAL));
    EXPECT_TRUE(IsChecked(m_settings, IDC_SETTINGS_NO_COMPRESS));
    EXPECT_EQ(6, m_job.m_nCompressionLevel);  // a level outside 0..9 becomes 6
    EXPECT_EQ(6, Selection(m_settings, IDC_SETTINGS_LEVEL));
    EXPECT_TRUE(IsChecked(m_settings, IDC_SETTINGS_AES));
    EXPECT_STREQ("secret1", ItemText(m_settings, IDC_SETTINGS_PASSWORD));
    EXPECT_STREQ("secret1", ItemText(m_settings, IDC_SETTINGS_CONFIRM));
    EXPECT_TRUE(IsChecked(m_settings, IDC_SETTINGS_REPORT_ERRORS));
    EXPECT_TRUE(IsChecked(m_settings, IDC_SETTINGS_MAIL_REPORT));
    EXPECT_FALSE(IsChecked(m_settings, IDC_SETTINGS_NEW_ARCHIVE));

    // A refused password keeps what was read before it, and nothing after.
    CheckRadioButton(m_settings, IDC_SETTINGS_NORMAL, IDC_SETTINGS_MIRROR, IDC_SETTINGS_MIRROR);
    CheckRadioButton(m_settings, IDC_SETTINGS_NO_COMPRESS, IDC_SETTINGS_COMPRESS, IDC_SETTINGS_COMPRESS);
    SendDlgItemMessageA(m_settings, IDC_SETTINGS_LEVEL, CB_SETCURSEL, 3, 0);
    CheckRadioButton(m_settings, IDC_SETTINGS_NO_SECURITY, IDC_SETTINGS_AES, IDC_SETTINGS_ZIP_PASSWORD);
    Fill(m_settings, IDC_SETTINGS_PASSWORD, "abc");
    Fill(m_settings, IDC_SETTINGS_CONFIRM, "abc");
    CheckRadioButton(m_settings, IDC_SETTINGS_REPORT_ALWAYS, IDC_SETTINGS_REPORT_ERRORS, IDC_SETTINGS_REPORT_ALWAYS);
    Check(m_settings, IDC_SETTINGS_NEW_ARCHIVE, true);
    // FALSE keeps the refusal silent, as no answer is scripted here. A refused leave is not rolled
    // back, so the job now mixes new and old values.
    EXPECT_EQ(25, m_job.UpdateWndData_Leave(FALSE));
    // Backup type, compression, level and security come before the password check and are already
    // the new ones: the mirror button gives 2, compress gives 1, the fourth level entry gives 3
    // and the ZIP password gives 1.
    EXPECT_EQ(2, m_job.m_nBackupType);
    EXPECT_EQ(1, m_job.m_nCompressionType);
    EXPECT_EQ(3, m_job.m_nCompressionLevel);
    EXPECT_EQ(1, m_job.m_nSecurity);
    // The password, the report condition and the new-archive flag come after the check, so they
    // still have the values set at the start of the test.
    EXPECT_STREQ("secret1", m_job.GetPassword());
    EXPECT_EQ(1, m_job.m_nReportCondition);
    EXPECT_FALSE(m_job.m_bNewArchiveEachRun);

    Fill(m_settings, IDC_SETTINGS_PASSWORD, "abcdefg");
    Fill(m_settings, IDC_SETTINGS_CONFIRM, "abcdefg");
    // An index of -1 clears the selection, so the leave finds no level to read and falls back to
    // 6, the same value an out-of-range level gets.
    SendDlgItemMessageA(m_settings, IDC_SETTINGS_LEVEL, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(0, m_job.UpdateWndData_Leave(TRUE));
    EXPECT_STREQ("abcdefg", m_job.GetPassword());
    EXPECT_TRUE(m_job.IsPasswordSet());
    EXPECT_EQ(6, m_job.m_nCompressionLevel);  // nothing selected
    EXPECT_EQ(0, m_job.m_nReportCondition);
    EXPECT_TRUE(m_job.m_bNewArchiveEachRun);

    // Without security the stored password stays as it was.
    CheckRadioButton(m_settings, IDC_SETTINGS_NO_SECURITY, IDC_SETTINGS_AES, IDC_SETTINGS_NO_SECURITY);
    // The confirmation field still holds "abcdefg", so this leave also shows that the two fields
    // are not compared when no security is chosen.
    Fill(m_settings, IDC_SETTINGS_PASSWORD, "");
    EXPECT_EQ(0, m_job.UpdateWndData_Leave(TRUE));
    EXPECT_STREQ("abcdefg", m_job.GetPassword());
    // IsPasswordSet depends on the chosen security and not just on the text: "abcdefg" is still
    // stored, but it is not in use.
    EXPECT_FALSE(m_job.IsPasswordSet());
}

TEST_F(ProjectDataManagerPagesTest, MediaPages)
{
    struct Case
    {
        const char* name;
        int radio;  // 0: none checked
        bool sfx;
        int mediaType;
    };
    // No radio is checked for a tape job, which stays one.
    const Case kCases[] = {
        {"none checked", 0, false, 4},
        {"removable", IDC_MEDIA_REMOVABLE, true, 1},
        {"FTP", IDC_MEDIA_FTP, false, 2},
        {"DVD/CD", IDC_MEDIA_DVDCD, true, 3},
    };
    Show({m_media, m_local});
    // The local sub-page stays visible through the loop and is checked whatever radio button is
    // chosen. An empty folder here would make each leave give 3.
    Fill(m_local, IDC_LOCAL_FOLDER, "D:\\B");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // With an id of 0 no button in the range matches, so the call clears them all and checks
        // none.
        CheckRadioButton(m_media, IDC_MEDIA_LOCALLAN, IDC_MEDIA_DVDCD, c.radio);
        Check(m_media, IDC_MEDIA_SFX, c.sfx);
        // Set back before each leave, so that a result of 1, 2 or 3 can only come from the radio
        // button, and a 4 shows that the field was left alone.
        m_job.m_nMediaType = 4;
        EXPECT_EQ(0, m_job.UpdateWndData_Leave(TRUE));
        EXPECT_EQ(c.mediaType, m_job.m_nMediaType);
        EXPECT_EQ(c.sfx, m_job.m_bSelfExtracting != FALSE);
    }
    EXPECT_STREQ("D:\\B", m_job.m_csLocalLanPath);
    // Now the other way: a value changed in the job must replace the "D:\B" still standing in the
    // field.
    m_job.m_csLocalLanPath = "E:\\Backups";
    EXPECT_EQ(0, m_job.UpdateWndData());
    EXPECT_STREQ("E:\\Backups", ItemText(m_local, IDC_LOCAL_FOLDER));

    // Several sub-pages shown: the first in the order Local/Lan, Removable,
    // FTP, DVD/CD is served.
    Show({m_media, m_ftp, m_dvd});
    m_job.m_csFTPHost = "ftp.example.org";
    m_job.m_nFTPPort = 2121;
    m_job.m_csFTPUser = "anna";
    m_job.m_csFTPPassword = "pw";
    m_job.m_csFTPFolder = "/backups";
    EXPECT_EQ(0, m_job.UpdateWndData());
    EXPECT_STREQ("ftp.example.org", ItemText(m_ftp, IDC_FTP_HOST));
    EXPECT_STREQ("2121", ItemText(m_ftp, IDC_FTP_PORT));
    EXPECT_STREQ("anna", ItemText(m_ftp, IDC_FTP_USER));
    EXPECT_STREQ("pw", ItemText(m_ftp, IDC_FTP_PASSWORD));
    EXPECT_STREQ("/backups", ItemText(m_ftp, IDC_FTP_FOLDER));
    // The port is text on the page and a number in the job: 2121 was shown as "2121", and "21"
    // must come back as 21.
    Fill(m_ftp, IDC_FTP_PORT, "21");
    Fill(m_ftp, IDC_FTP_USER, "bob");
    EXPECT_EQ(0, m_job.UpdateWndData_Leave(TRUE));
    EXPECT_EQ(21, m_job.m_nFTPPort);
    EXPECT_STREQ("bob", m_job.m_csFTPUser);

    // Removable: an index beyond the drive list becomes the first drive.
    theGlobals.m_Drives.m_RemovableDrives.RemoveAll();
    // Replaces the global drive list with two known drives, so the result does not depend on the
    // machine. The combo box below gets the same entries in the same order, because one index
    // serves both.
    theGlobals.m_Drives.m_RemovableDrives.Add("E:\\");
    theGlobals.m_Drives.m_RemovableDrives.Add("F:\\");
    Show({m_media, m_removable});
    AddEntries(m_removable, IDC_REMOVABLE_DRIVE, {"E:\\", "F:\\"});
    // Only indexes 0 and 1 exist. Filling the page turns the 5 into 0 in the job too, not just in
    // the selection.
    m_job.m_nRemovableDriveIndex = 5;
    m_job.m_bRemovableErase = TRUE;
    EXPECT_EQ(0, m_job.UpdateWndData());
    EXPECT_EQ(0, m_job.m_nRemovableDriveIndex);
    EXPECT_EQ(0, Selection(m_removable, IDC_REMOVABLE_DRIVE));
    EXPECT_TRUE(IsChecked(m_removable, IDC_REMOVABLE_ERASE));
    SendDlgItemMessageA(m_removable, IDC_REMOVABLE_DRIVE, CB_SETCURSEL, 1, 0);
    Check(m_removable, IDC_REMOVABLE_ERASE, false);
    EXPECT_EQ(0, m_job.UpdateWndData_Leave(TRUE));
    EXPECT_EQ(1, m_job.m_nRemovableDriveIndex);
    // The leave stores the drive as text beside its index: entry 1 is "F:\".
    EXPECT_STREQ("F:\\", m_job.m_csRemovableDrive);
    EXPECT_FALSE(m_job.m_bRemovableErase);
}

TEST_F(ProjectDataManagerPagesTest, DiscPage)
{
    // The units go into the global array as heap objects, and TearDown deletes them.
    for (const char* text : {"D: (h1 id0) Maker Writer", "E: (h1 id1) Maker Burner"}) {
        CDiscUnitInfo* unit = new CDiscUnitInfo;
        unit->m_csDisplayText = text;
        theBackupManager.m_arrCDUnits.Add(unit);
    }
    Show({m_media, m_dvd});
    // The test fills the size list itself, while the unit list is left for UpdateWndData to fill
    // from the units added above.
    AddEntries(m_dvd, IDC_DVD_SIZE, {"650 mb", "700 mb", "4.7 GB"});
    m_job.m_nDiscUnitIndex = 7;
    m_job.m_nDiscSpaceType = 0;
    m_job.m_bDiscPacketWriting = TRUE;
    m_job.m_bDiscErase = FALSE;
    m_job.m_csDiscVolumeSize = "";
    EXPECT_EQ(0, m_job.UpdateWndData());
    ASSERT_EQ(2, SendDlgItemMessageA(m_dvd, IDC_DVD_UNIT, CB_GETCOUNT, 0, 0));
    char text[256] = "";
    SendDlgItemMessageA(m_dvd, IDC_DVD_UNIT, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("E: (h1 id1) Maker Burner", text);
    EXPECT_EQ(0, Selection(m_dvd, IDC_DVD_UNIT));  // an index beyond the units shows the first
    EXPECT_TRUE(IsChecked(m_dvd, IDC_DVD_SPACE_DISC));
    EXPECT_TRUE(IsChecked(m_dvd, IDC_DVD_PACKET));
    EXPECT_FALSE(IsChecked(m_dvd, IDC_DVD_ERASE));
    EXPECT_EQ(2, Selection(m_dvd, IDC_DVD_SIZE));  // an empty size text shows the third entry

    // Filled once: a second visit keeps the list as it is.
    m_job.m_nDiscUnitIndex = 1;
    // This size is not in the list, so it must appear as text in the edit field of the combo box.
    m_job.m_csDiscVolumeSize = "800 mb";
    EXPECT_EQ(0, m_job.UpdateWndData());
    EXPECT_EQ(2, SendDlgItemMessageA(m_dvd, IDC_DVD_UNIT, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(1, Selection(m_dvd, IDC_DVD_UNIT));
    EXPECT_STREQ("800 mb", ItemText(m_dvd, IDC_DVD_SIZE));

    CheckRadioButton(m_dvd, IDC_DVD_SPACE_DISC, IDC_DVD_SPACE_FIXED, IDC_DVD_SPACE_FIXED);
    Check(m_dvd, IDC_DVD_PACKET, false);
    Check(m_dvd, IDC_DVD_ERASE, true);
    Fill(m_dvd, IDC_DVD_SIZE, "700 mb");
    EXPECT_EQ(0, m_job.UpdateWndData_Leave(TRUE));
    EXPECT_EQ(1, m_job.m_nDiscUnitIndex);
    EXPECT_EQ(1, m_job.m_nDiscSpaceType);
    EXPECT_FALSE(m_job.m_bDiscPacketWriting);
    EXPECT_TRUE(m_job.m_bDiscErase);
    EXPECT_STREQ("700 mb", m_job.m_csDiscVolumeSize);
    // The size text is also turned into bytes, with mb counted as 1024 * 1024: "700 mb" becomes
    // 734003200.
    EXPECT_EQ(700ULL * 1024 * 1024, m_job.m_ullDiscVolumeSize);
}

// Both a window and a receiver of summary changes, since the manager is given only a window handle
// and must get from it to Update. CWnd stands first among the bases, as MFC requires for a window
// class with several of them.
class SummaryPanel : public CWnd, public CJobSummarySink
{
public:
    int Update(int item, HWND hSource) override
    {
        m_item = item;
        m_hSource = hSource;
        // Any value but 0 would do. UpdateSummary gives 0 when there is no panel, so a 7 proves
        // that the call arrived and its result was passed on.
        return 7;
    }
    int m_item = -1;
    HWND m_hSource = NULL;
};

TEST_F(ProjectDataManagerPagesTest, SummaryPanelGetsTheChanges)
{
    EXPECT_EQ(0, m_job.UpdateSummary(5, m_ps));  // no panel registered
    SummaryPanel panel;
    ASSERT_TRUE(panel.CreateEx(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, m_hHost, NULL));
    m_job.SetSummaryWnd(panel.GetSafeHwnd());
    EXPECT_EQ(7, m_job.UpdateSummary(3, m_ps));
    EXPECT_EQ(3, panel.m_item);
    EXPECT_EQ(m_ps, panel.m_hSource);
    // Taken off before the window is destroyed, so the manager is not left with the handle of a
    // dead window.
    m_job.SetSummaryWnd(NULL);
    EXPECT_EQ(0, m_job.UpdateSummary(1, m_ps));
    // Destroyed here while the panel object is still whole; left to the CWnd destructor, it would
    // happen after the derived part is gone.
    panel.DestroyWindow();
}

}  // namespace
