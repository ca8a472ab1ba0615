// The backup settings page in a wizard host: how its controls follow each
// other and the job's medium, the password checks on the way out, and the
// run-now-or-save question with the saved job.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

#include "CBackupManager.h"
#include "CCaptionPanel.h"
#include "CDlg_RunNowOrSave.h"
#include "CGlobals.h"
#include "CKPage_Settings.h"
#include "COutsideActions.h"
#include "CWizardHost.h"
#include "FrameFixture.h"
#include "LaterDialogs.h"
#include "PreferencesProbe.h"
#include "resource.h"

namespace {

// SetPage takes a page's position in the host, while GetCurrentPageDlg, the overrides and GoToPage
// work with these ids. SetUp inserts the pages so that position 0 is the data page, 1 the settings
// page, 2 the start page and 3 the home page.
const UINT kDataPage = 2022;
const UINT kSettingsPage = 2033;
const UINT kStartPage = 2039;
const UINT kHomePage = 2001;

// A neighbour of the settings page: an empty child under its page id.
class StandInPage : public CKPageDlg
{
public:
    explicit StandInPage(UINT nID) : CKPageDlg(nID) {}
    using CKPageDlg::Create;
    BOOL Create(UINT, CWnd* pParent) override { return CKPageDlg::Create(IDD_FRAME_SUB_A, pParent); }
    void OnSetActive() override { ++m_nActivations; }
    int m_nActivations = 0;
};

// The main window as the pages see it: it goes to pages the way the program's
// does (through the host, from inside a move when a page asks during its leave).
// Not a dialog, so the test net still closes every box the test did not answer.
class WizardWindow : public CWnd, public CWizardHost
{
public:
    // The request is noted before it is carried out, so wentTo holds it even if the host refuses.
    // SendMessage returns after the host has handled the message, which nests the move inside the
    // caller's own leave.
    void GoToPage(UINT pageId) override
    {
        wentTo.push_back(pageId);
        m_pPages->SendMessage(WM_KPAGES_GOTOPAGE, 0, (LPARAM)pageId);
    }
    int UpdateSideBar(int, BOOL) override { return 0; }
    int UpdateSideBarPage(int group, UINT pageId) override
    {
        sideBar.push_back({group, pageId});
        return 0;
    }
    UINT GetCurrentPageId() override { return m_pPages->GetCurrentPageDlg(); }
    void ResetPages(UINT) override {}
    CKPropertiesPages* GetWizardPages() override { return m_pPages; }

    // Set by SetUp once the host window exists and before a page is inserted; GoToPage and
    // GetCurrentPageId use it without a check.
    CKPropertiesPages* m_pPages = nullptr;
    std::vector<UINT> wentTo;
    std::vector<std::pair<int, UINT>> sideBar;
};

class RecordedHelp : public COutsideActions
{
public:
    void DisplayHelpTopic(HWND, LPCSTR path) override { topics.push_back(path); }
    std::vector<std::string> topics;
};

// Application data and the desktop are folders of the test.
class FolderRedirect
{
public:
    // The hook is a bare function pointer without context, so the folders and the real function
    // live in statics and one redirect at a time can be alive. Real() is taken before the hook
    // goes in: folders other than the two are passed on to it, and taken afterwards it would be
    // the hook calling itself without end.
    explicit FolderRedirect(const std::string& root)
    {
        AppData() = root + "\\AppData";
        Desktop() = root + "\\Desktop";
        ::CreateDirectoryA(AppData().c_str(), NULL);
        ::CreateDirectoryA(Desktop().c_str(), NULL);
        Real() = GetSHGetFolderPath();
        m_pfnPrevious = SetSHGetFolderPath(&FolderPath);
    }
    ~FolderRedirect() { SetSHGetFolderPath(m_pfnPrevious); }
    static std::string& AppData()
    {
        static std::string folder;
        return folder;
    }
    static std::string& Desktop()
    {
        static std::string folder;
        return folder;
    }

private:
    static PFNSHGETFOLDERPATHA& Real()
    {
        static PFNSHGETFOLDERPATHA pfn = NULL;
        return pfn;
    }
    static HRESULT WINAPI FolderPath(HWND hWnd, int csidl, HANDLE hToken, DWORD flags, LPSTR path)
    {
        // Callers may add flags to the folder number, as in CSIDL_APPDATA | CSIDL_FLAG_CREATE,
        // 0x801A; masking leaves 0x1A to compare. The unmasked value goes on to the real function,
        // so the flags keep their effect there.
        const int folder = csidl & ~CSIDL_FLAG_MASK;
        if (folder == CSIDL_APPDATA || folder == CSIDL_DESKTOPDIRECTORY) {
            // lstrcpynA cuts at MAX_PATH characters including the terminator, the buffer size
            // SHGetFolderPath demands of its callers.
            lstrcpynA(path, (folder == CSIDL_APPDATA ? AppData() : Desktop()).c_str(), MAX_PATH);
            return S_OK;
        }
        return Real()(hWnd, csidl, hToken, flags, path);
    }

    PFNSHGETFOLDERPATHA m_pfnPrevious;
};

bool Exists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

class SettingsPageTest : public ::testing::Test
{
protected:
    // m_folders is the first member, so the redirection is in force before the window, host and
    // thread members are built and ends after they are gone.
    SettingsPageTest() : m_folders(qxtest::TestFolder()) {}

    void SetUp() override
    {
        ::CoInitialize(NULL);  // the desktop shortcut
        m_savedSmtp = theGlobals.m_Registry.SMTPEnable;
        theGlobals.m_Registry.SMTPEnable = 1;
        m_pPreviousActions = SetOutsideActions(&m_help);
        CProjectDataManager& job = Job();
        // The job belongs to the global manager, so without this reset an earlier test's values
        // would still be in it.
        job.ResetPages();
        job.LoadDefaults();
        job.m_csJobName = "Settings Job";
        theBackupManager.m_nCurrentDataPage = kDataPage;

        ASSERT_TRUE(m_wnd.CreateEx(0, AfxRegisterWndClass(0), "Settings page", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                   CRect(0, 0, 580, 500), NULL, 0));
        SetClientSize(m_wnd.m_hWnd, 560, 460);
        m_host.Create(&m_wnd, CRect(0, 0, 560, 460), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF);
        m_wnd.m_pPages = &m_host;
        m_thread.m_pMainWnd = &m_wnd;
        m_pPreviousThread = AfxGetThread();
        // The current thread object is swapped for one whose main window is m_wnd, so code that
        // asks the thread for its main window finds the recorder.
        AfxSetThread(&m_thread);

        m_host.InsertPage(kDataPage, m_pData = new StandInPage(kDataPage), KPAGE_SHOWBAR, FALSE);
        m_host.InsertPage(kSettingsPage, m_pPage = new CKPage_Settings, KPAGE_SHOWBAR, FALSE);
        m_host.InsertPage(kStartPage, m_pStart = new StandInPage(kStartPage), KPAGE_HIDEBAR, FALSE);
        m_host.InsertPage(kHomePage, m_pHome = new StandInPage(kHomePage), KPAGE_HIDEBAR, FALSE);
        ASSERT_TRUE(m_host.SetPage(0));
    }

    void TearDown() override
    {
        // TearDown runs even when an ASSERT stopped SetUp, so the window may not exist. It is
        // destroyed before the thread is put back, while m_wnd is still the main window.
        if (::IsWindow(m_wnd.m_hWnd))
            m_wnd.DestroyWindow();
        AfxSetThread(m_pPreviousThread);
        Job().ResetPages();
        SetOutsideActions(m_pPreviousActions);
        theGlobals.m_Registry.SMTPEnable = m_savedSmtp;
        ::CoUninitialize();
    }

    static CProjectDataManager& Job() { return theBackupManager.m_ProjectDataManager; }

    // Comes to the page from the data page, as the wizard does.
    void Activate()
    {
        // The page reads the job when it is activated, so calling this with the page already up
        // loads nothing new; tests that change the job go back to the data page first. An ASSERT
        // in this helper ends the helper, not the test.
        if (m_host.GetCurrentPageDlg() != kSettingsPage) {
            ASSERT_TRUE(m_host.SetPage(1));
        }
        qxtest::PumpMessages();
    }
    HWND Item(int id) { return ::GetDlgItem(m_pPage->m_hWnd, id); }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    // The style bit of the control itself is read, since IsWindowVisible would also say no when a
    // window around it is hidden.
    bool Shown(int id) { return (::GetWindowLongA(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Checked(int id) { return ::SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void Click(int id)
    {
        ::SendMessageA(Item(id), BM_CLICK, 0, 0);
        qxtest::PumpMessages();
    }
    void Type(int id, const char* text) { ::SetWindowTextA(Item(id), text); }
    // This and Shortcut() are built from the current job name, so a test must set m_csJobName
    // before it asks for them.
    CString JobFolder() { return CProjectDataManager::GetJobFolderPath(Job().GetJobName(), FALSE); }
    CString Shortcut() { return CString(FolderRedirect::Desktop().c_str()) + "\\" + Job().GetJobName() + ".lnk"; }
    // Chooses a ZIP password that every check accepts.
    void ValidPassword()
    {
        // The job is set before Activate because the page takes its choices from it then. A ZIP
        // password needs compression 1, or the page would drop it, and "secret1" has seven
        // characters where six are enough.
        Job().m_nCompressionType = 1;
        Job().m_nSecurity = 1;
        Activate();
        Type(IDC_SETTINGS_PASSWORD, "secret1");
        Type(IDC_SETTINGS_CONFIRM, "secret1");
    }

    FolderRedirect m_folders;
    RecordedHelp m_help;
    COutsideActions* m_pPreviousActions = nullptr;
    int m_savedSmtp = 0;
    WizardWindow m_wnd;
    CKPropertiesPages m_host;
    CWinThread m_thread;
    CWinThread* m_pPreviousThread = nullptr;
    StandInPage* m_pData = nullptr;
    CKPage_Settings* m_pPage = nullptr;
    StandInPage* m_pStart = nullptr;
    StandInPage* m_pHome = nullptr;
};

TEST_F(SettingsPageTest, ActivationArmsTheButtonsMarksTheSideBarAndFillsTheLevels)
{
    // 2031 is not the neighbouring page, so the check below shows that Previous follows
    // m_nCurrentDataPage and not the order of the pages in the host.
    theBackupManager.m_nCurrentDataPage = 2031;
    Job().m_nCompressionLevel = 42;  // out of range: shows and stores 6
    Activate();
    EXPECT_EQ(2031u, m_host.GetPreviousOverride());
    EXPECT_EQ(kStartPage, m_host.GetNextOverride());
    ASSERT_EQ(1u, m_wnd.sideBar.size());
    EXPECT_EQ(std::make_pair(1, kSettingsPage), m_wnd.sideBar[0]);
    // The ten entries are indexed 0 to 9 and the index is the level, so 42 has no entry and the
    // page falls back to 6.
    EXPECT_EQ(10, ::SendMessageA(Item(IDC_SETTINGS_LEVEL), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(6, ::SendMessageA(Item(IDC_SETTINGS_LEVEL), CB_GETCURSEL, 0, 0));
    EXPECT_EQ(kSettingsPage, m_host.GetCurrentPageDlg());
    EXPECT_EQ(m_pPage->m_hWnd, Job().GetPageWnd(CProjectDataManager::PAGE_BACKUP_SETTINGS));
    EXPECT_STREQ("Backup Settings", m_pPage->GetCaptionPanel().GetTitle());
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "settings_page");
}

TEST_F(SettingsPageTest, TheSectionTitlesTakeTheirColoursAgainAfterAColourChange)
{
    Activate();
    SavedColors saved;
    // Colours are numbered from 1 and stored from 0: number 13 sits at index 12.
    theColors.m_Slots[13 - 1] = RGB(1, 2, 3);
    theColors.m_Slots[14 - 1] = RGB(4, 5, 6);
    m_pPage->SendMessage(WM_COLORS_CHANGED, 0, 0);
    // The loop relies on the title ids being consecutive numbers.
    for (int id = IDC_SETTINGS_TITLE_TYPE; id <= IDC_SETTINGS_TITLE_REPORT; ++id) {
        SCOPED_TRACE(id);
        // FromHandlePermanent gives NULL for a control that no object is attached to, where
        // FromHandle would make a temporary CWnd, so a title that was never subclassed fails the
        // next line.
        CStaticTitle* pTitle = dynamic_cast<CStaticTitle*>(CWnd::FromHandlePermanent(Item(id)));
        ASSERT_NE(nullptr, pTitle);
        EXPECT_EQ(theColors.GetColor(2), pTitle->m_clrFace);
        EXPECT_EQ(RGB(1, 2, 3), pTitle->m_clrHighlight);
        EXPECT_EQ(RGB(4, 5, 6), pTitle->m_clrText);
    }
}

TEST_F(SettingsPageTest, TheControlsFollowTheMediumTheCompressionAndTheMailSetting)
{
    struct Case
    {
        const char* name;
        // In the rows 0 is a local folder, 2 FTP, 3 DVD and 4 tape. Compression is 1 for a zip and
        // 0 for a plain copy; security is 0 for none, 1 for a ZIP password and 2 for AES.
        int media;
        BOOL packetWriting;
        int compression, security;
        BOOL rollback, smtp, mail;
        // What the page shows.
        int wantCompression, wantSecurity;
        bool zipEnabled, tipCompression;
        bool rollbackChecked, rollbackEnabled, tipRollback;
        bool zipPasswordEnabled, passwordEnabled, aesHelp;
        bool mailEnabled, conditionEnabled;
    };
    // The rules build on each other. In the second row tape turns compression 1 into 0, and since
    // a ZIP password needs a zip, security 1 then becomes 0; AES survives on tape in the third
    // row. Rollback is ticked and locked for tape, FTP and a DVD without packet writing although
    // the job says FALSE. The report condition needs both SMTPEnable and the mail tick.
    const Case kCases[] = {
        {"local zip password", 0, FALSE, 1, 1, FALSE, 1, 1, 1, 1, true, false, false, true, false, true, true, false,
         true, true},
        {"tape forces plain copy, no ZIP password", 4, FALSE, 1, 1, FALSE, 1, 1, 0, 0, false, true, true, false,
         true, false, false, false, true, true},
        {"tape keeps AES", 4, FALSE, 0, 2, FALSE, 1, 1, 0, 2, false, true, true, false, true, false, true, true,
         true, true},
        {"FTP locks the rollback on", 2, FALSE, 1, 2, FALSE, 1, 1, 1, 2, true, false, true, false, true, true, true,
         true, true, true},
        {"DVD without packet writing", 3, FALSE, 1, 0, FALSE, 1, 1, 1, 0, true, false, true, false, true, true,
         false, false, true, true},
        {"DVD with packet writing", 3, TRUE, 1, 0, FALSE, 1, 1, 1, 0, true, false, false, true, false, true, false,
         false, true, true},
        {"plain copy drops the ZIP password", 0, FALSE, 0, 1, TRUE, 1, 1, 0, 0, true, false, true, true, false,
         false, false, false, true, true},
        {"SMTPEnable off", 0, FALSE, 1, 0, FALSE, 0, 1, 1, 0, true, false, false, true, false, true, false, false,
         false, false},
        {"report mail unticked", 1, FALSE, 1, 0, FALSE, 1, 0, 1, 0, true, false, false, true, false, true, false,
         false, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Leaving copies the controls into the job, so the page must be left before the next row's
        // values are written; otherwise that leave would overwrite them.
        if (m_host.GetCurrentPageDlg() == kSettingsPage) {
            ASSERT_TRUE(m_host.SetPage(0));
        }
        CProjectDataManager& job = Job();
        job.m_nMediaType = c.media;
        job.m_bDiscPacketWriting = c.packetWriting;
        job.m_nCompressionType = c.compression;
        job.m_nSecurity = c.security;
        job.m_csPassword = "secret1";
        job.m_bNewArchiveEachRun = c.rollback;
        job.m_bMailReport = c.mail;
        job.m_nReportCondition = 1;
        theGlobals.m_Registry.SMTPEnable = c.smtp;
        Activate();
        if (c.media == CProjectData::MEDIA_TAPE && c.security == 2)
            qxtest::SaveWindowShot(m_wnd.m_hWnd, "settings_page_tape");

        EXPECT_EQ(c.wantCompression, m_pPage->m_nCompression);
        EXPECT_EQ(c.wantSecurity, m_pPage->m_nSecurity);
        EXPECT_EQ(c.wantCompression == 1, Checked(IDC_SETTINGS_COMPRESS));
        EXPECT_EQ(c.wantSecurity == 0, Checked(IDC_SETTINGS_NO_SECURITY));
        EXPECT_EQ(c.zipEnabled, Enabled(IDC_SETTINGS_COMPRESS));
        EXPECT_EQ(c.zipEnabled, Enabled(IDC_SETTINGS_LEVEL));
        EXPECT_EQ(c.zipEnabled, Enabled(IDC_SETTINGS_LEVEL_LABEL));
        EXPECT_EQ(c.tipCompression, Shown(IDC_SETTINGS_TIP_COMPRESSION));
        EXPECT_EQ(c.rollbackChecked, Checked(IDC_SETTINGS_NEW_ARCHIVE));
        EXPECT_EQ(c.rollbackEnabled, Enabled(IDC_SETTINGS_NEW_ARCHIVE));
        EXPECT_EQ(c.tipRollback, Shown(IDC_SETTINGS_TIP_ROLLBACK));
        // The locked rows give the job FALSE. The lock must change the job itself at once and not
        // just the tick, so this is read before the page is left.
        if (c.tipRollback) {
            EXPECT_TRUE(job.m_bNewArchiveEachRun);
        }
        EXPECT_EQ(c.zipPasswordEnabled, Enabled(IDC_SETTINGS_ZIP_PASSWORD));
        EXPECT_EQ(c.passwordEnabled, Enabled(IDC_SETTINGS_PASSWORD));
        EXPECT_EQ(c.passwordEnabled, Enabled(IDC_SETTINGS_CONFIRM));
        EXPECT_EQ(c.aesHelp, Shown(IDC_SETTINGS_AES_HELP));
        EXPECT_EQ(c.mailEnabled, Enabled(IDC_SETTINGS_MAIL_REPORT));
        EXPECT_EQ(c.conditionEnabled, Enabled(IDC_SETTINGS_REPORT_ALWAYS));
        EXPECT_EQ(c.conditionEnabled, Enabled(IDC_SETTINGS_REPORT_ERRORS));
        // The mail choice is shown as the job has it, usable or not.
        EXPECT_EQ(c.mail != FALSE, Checked(IDC_SETTINGS_MAIL_REPORT));
    }
}

TEST_F(SettingsPageTest, ClicksApplyTheRulesAgainAndTheJobTakesThePageOnLeave)
{
    Job().m_nCompressionType = 1;
    Job().m_nSecurity = 1;
    Job().m_csPassword = "secret1";
    Activate();
    ASSERT_TRUE(Enabled(IDC_SETTINGS_PASSWORD));

    // Plain copy while a ZIP password is chosen: no security at all.
    Click(IDC_SETTINGS_NO_COMPRESS);
    EXPECT_TRUE(Checked(IDC_SETTINGS_NO_SECURITY));
    EXPECT_FALSE(Enabled(IDC_SETTINGS_ZIP_PASSWORD));
    EXPECT_FALSE(Enabled(IDC_SETTINGS_PASSWORD));
    Click(IDC_SETTINGS_AES);
    EXPECT_TRUE(Enabled(IDC_SETTINGS_PASSWORD));
    EXPECT_TRUE(Shown(IDC_SETTINGS_AES_HELP));
    // Compression coming back makes the ZIP password available again but does not bring back the
    // earlier choice: AES, picked in between, stays.
    Click(IDC_SETTINGS_COMPRESS);
    EXPECT_TRUE(Enabled(IDC_SETTINGS_ZIP_PASSWORD));
    EXPECT_TRUE(Checked(IDC_SETTINGS_AES));

    // Unticking the mail greys its condition.
    Click(IDC_SETTINGS_MAIL_REPORT);
    // The default job has the mail off, so the first click ticks it and the second unticks it.
    EXPECT_TRUE(Checked(IDC_SETTINGS_MAIL_REPORT));
    EXPECT_TRUE(Enabled(IDC_SETTINGS_REPORT_ERRORS));
    Click(IDC_SETTINGS_MAIL_REPORT);
    EXPECT_FALSE(Enabled(IDC_SETTINGS_REPORT_ERRORS));

    // The job began with security 1, so the 2 found after this move shows that the leave copied
    // the page.
    ASSERT_TRUE(m_host.SetPage(0));
    EXPECT_EQ(1, Job().m_nCompressionType);
    EXPECT_EQ(2, Job().m_nSecurity);
    EXPECT_FALSE(Job().m_bMailReport);
}

TEST_F(SettingsPageTest, PasswordsAreCheckedOnLeaveWithTheFocusOnTheEditToCorrect)
{
    struct Case
    {
        const char* name;
        int security;
        const char* password;
        const char* confirm;
        UINT message;  // 0: accepted
        int focus;
    };
    // An empty edit has its own message: "" is not reported as too short, nor an empty
    // confirmation as a mismatch. The length fails at five characters and passes at six, and the
    // comparison minds case, as "abcdef" against "abcdeF" shows.
    const Case kCases[] = {
        {"five characters", 1, "abcde", "abcde", IDS_PASSWORD_TOO_SHORT, IDC_SETTINGS_PASSWORD},
        {"five characters, AES", 2, "abcde", "abcde", IDS_PASSWORD_TOO_SHORT, IDC_SETTINGS_PASSWORD},
        {"mismatch", 1, "abcdef", "abcdeF", IDS_PASSWORD_MISMATCH, IDC_SETTINGS_CONFIRM},
        {"empty password", 1, "", "abcdef", IDS_INVALID_PASSWORD, IDC_SETTINGS_PASSWORD},
        {"empty confirmation", 2, "abcdef", "", IDS_INVALID_PASSWORD, IDC_SETTINGS_CONFIRM},
        {"six characters", 1, "abcdef", "abcdef", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (m_host.GetCurrentPageDlg() == kSettingsPage) {
            Click(IDC_SETTINGS_NO_SECURITY);  // the refused password stays in the edits
            ASSERT_TRUE(m_host.SetPage(0));
        }
        Job().m_nCompressionType = 1;
        Job().m_nSecurity = c.security;
        // Emptied so that the check for "" further down proves that a refused password did not
        // reach the job.
        Job().m_csPassword = "";
        Activate();
        Type(IDC_SETTINGS_PASSWORD, c.password);
        Type(IDC_SETTINGS_CONFIRM, c.confirm);

        qxtest::ScriptedPrompts prompts;
        if (c.message != 0) {
            prompts.Answer(IDOK);
            m_host.GoNextPage();
            // Exactly one prompt: a refused password must stop the move before the run-now-or-save
            // question is asked.
            ASSERT_EQ(1u, prompts.Seen().size());
            EXPECT_EQ(std::string(qxtest::ResourceText(c.message)), prompts.Seen()[0].text);
            EXPECT_EQ(kSettingsPage, m_host.GetCurrentPageDlg());
            EXPECT_EQ(Item(c.focus), ::GetFocus());
            EXPECT_STREQ("", Job().m_csPassword);
            // The refused move used up the targets: they are armed again.
            EXPECT_EQ(kDataPage, m_host.GetPreviousOverride());
            EXPECT_EQ(kStartPage, m_host.GetNextOverride());
        } else {
            prompts.Answer(IDCANCEL);  // the run-now-or-save question
            m_host.GoNextPage();
            ASSERT_EQ(1u, prompts.Seen().size());
            EXPECT_EQ(static_cast<UINT>(IDD_RUN_NOW_OR_SAVE), prompts.Seen()[0].templateId);
            // The question was cancelled, yet the job has the password, so the page is copied into
            // the job before the question is asked.
            EXPECT_STREQ(c.password, Job().m_csPassword);
        }
    }
}

TEST_F(SettingsPageTest, RunNowGoesOnAndCancelStays)
{
    ValidPassword();
    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDCANCEL);
        m_host.GoNextPage();
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(AFX_PROMPT::dialog, prompts.Seen()[0].kind);
        EXPECT_EQ(static_cast<UINT>(IDD_RUN_NOW_OR_SAVE), prompts.Seen()[0].templateId);
        EXPECT_EQ(kSettingsPage, m_host.GetCurrentPageDlg());
        EXPECT_EQ(kDataPage, m_host.GetPreviousOverride());
        EXPECT_EQ(kStartPage, m_host.GetNextOverride());
        EXPECT_FALSE(Exists(JobFolder() + "\\JobSettings.dat"));
    }
    // Back to a data page asks nothing.
    m_host.GoPreviousPage();
    EXPECT_EQ(kDataPage, m_host.GetCurrentPageDlg());
    // The password need not be typed again: leaving stored it in the job, and this activation
    // loads it back into the page.
    Activate();

    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    m_host.GoNextPage();
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(kStartPage, m_host.GetCurrentPageDlg());
    EXPECT_EQ(1, m_pStart->m_nActivations);
    // Running now is an ordinary Next move of the host to the armed target, so GoToPage is not
    // called and no settings file is written on the way.
    EXPECT_TRUE(m_wnd.wentTo.empty());
    EXPECT_FALSE(Exists(JobFolder() + "\\JobSettings.dat"));
    EXPECT_STREQ("secret1", Job().m_csPassword);
}

TEST_F(SettingsPageTest, SavingTheJobShowsTheHomePageAndMakesTheShortcutOnlyWhenAsked)
{
    for (BOOL shortcut : {FALSE, TRUE}) {
        SCOPED_TRACE(shortcut ? "with shortcut" : "without shortcut");
        if (m_host.GetCurrentPageDlg() != kDataPage) {
            ASSERT_TRUE(m_host.SetPage(0));
        }
        // Both rounds share one fixture, so these counts start over. The start page's count is
        // left alone because that page must not be shown in either round.
        m_wnd.wentTo.clear();
        m_pHome->m_nActivations = 0;
        // Each round has its own job name, and with it its own folder and link, so files of the
        // first round cannot satisfy the checks of the second.
        Job().m_csJobName = shortcut ? "Saved With Link" : "Saved Plain";
        Job().m_bDesktopShortcut = shortcut;
        ValidPassword();

        qxtest::ScriptedPrompts prompts;
        prompts.Answer(CDlg_RunNowOrSave::kSaveJob);
        m_host.GoNextPage();
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(kHomePage, m_host.GetCurrentPageDlg());
        EXPECT_EQ(1, m_pHome->m_nActivations);
        // Next was armed for the start page, but the page turns the move to the home page from
        // inside its leave. One entry in wentTo and one activation of the home page mean that this
        // happened once and that the first move did not go on afterwards.
        EXPECT_EQ(0, m_pStart->m_nActivations);
        EXPECT_EQ(std::vector<UINT>{kHomePage}, m_wnd.wentTo);
        EXPECT_FALSE(::IsWindowVisible(m_pPage->m_hWnd));
        EXPECT_TRUE(Exists(JobFolder() + "\\JobSettings.dat"));
        EXPECT_EQ(shortcut != FALSE, Exists(Shortcut()));

        // What was saved is what the page showed.
        CProjectData saved;
        // Loading into a second object tests the file and not the job in memory.
        ASSERT_EQ(CProjectData::kLoadOk, saved.LoadProject(JobFolder()));
        EXPECT_EQ(1, saved.m_nSecurity);
        EXPECT_STREQ("secret1", saved.m_csPassword);
    }
}

TEST_F(SettingsPageTest, AJobThatCannotBeSavedKeepsThePageAndMakesNoShortcut)
{
    Job().m_csJobName = "Unwritable";
    Job().m_bDesktopShortcut = TRUE;
    // CreateDirectory makes one level at a time, so the folder that holds the jobs comes before
    // the job's own; it may already be there.
    ASSERT_TRUE(::CreateDirectoryA(CProjectDataManager::GetJobFolderPath(CString(), TRUE), NULL) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(::CreateDirectoryA(JobFolder(), NULL));
    // A folder under the settings file's own name keeps a file from being written there, whatever
    // rights the test runs with.
    ASSERT_TRUE(::CreateDirectoryA(JobFolder() + "\\JobSettings.dat", NULL));
    ValidPassword();

    qxtest::ScriptedPrompts prompts;
    prompts.Answer(CDlg_RunNowOrSave::kSaveJob);
    prompts.Answer(IDOK);
    m_host.GoNextPage();
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ(AFX_PROMPT::messageBox, prompts.Seen()[1].kind);
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_JOB_NOT_SAVED)), prompts.Seen()[1].text);
    EXPECT_EQ(kSettingsPage, m_host.GetCurrentPageDlg());
    EXPECT_TRUE(m_wnd.wentTo.empty());
    EXPECT_EQ(0, m_pHome->m_nActivations);
    EXPECT_FALSE(Exists(Shortcut()));
    EXPECT_EQ(kDataPage, m_host.GetPreviousOverride());
    EXPECT_EQ(kStartPage, m_host.GetNextOverride());
    // Nothing but the folder in the way was left behind.
    WIN32_FIND_DATAA found;
    // FindFirstFile gives INVALID_HANDLE_VALUE when no name matches, which is the result wanted
    // here; an unexpected match still has its handle closed below.
    HANDLE hFind = ::FindFirstFileA(JobFolder() + "\\*.tmp", &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, hFind);
    if (hFind != INVALID_HANDLE_VALUE)
        ::FindClose(hFind);
}

TEST_F(SettingsPageTest, PreferencesApplyTheRulesAgainOnlyWhenConfirmed)
{
    Job().m_nCompressionType = 1;
    Activate();
    std::vector<std::string> arguments;
    // The runner captures this by reference, so one runner answers the three clicks differently:
    // -1, then IDCANCEL, then IDOK.
    int answer = -1;
    LaterDialogRunner previous = SetLaterDialogRunner(LaterDialog::Preferences, [&](const CString& argument) {
        arguments.push_back(argument.GetString());
        // The job's medium changes meanwhile: only a confirmed dialog lets the page see it.
        Job().m_nMediaType = CProjectData::MEDIA_TAPE;
        return answer;
    });
    Click(IDC_SETTINGS_PREFERENCES);  // the hook's "not available"
    EXPECT_TRUE(Checked(IDC_SETTINGS_COMPRESS));
    EXPECT_TRUE(Enabled(IDC_SETTINGS_COMPRESS));
    answer = IDCANCEL;
    Click(IDC_SETTINGS_PREFERENCES);
    EXPECT_TRUE(Checked(IDC_SETTINGS_COMPRESS));
    answer = IDOK;
    Click(IDC_SETTINGS_PREFERENCES);
    // The medium has been tape since the first click. The page applies the tape rule now, after
    // IDOK, and not after the two answers before it.
    EXPECT_TRUE(Checked(IDC_SETTINGS_NO_COMPRESS));
    EXPECT_FALSE(Enabled(IDC_SETTINGS_COMPRESS));
    EXPECT_TRUE(Shown(IDC_SETTINGS_TIP_COMPRESSION));
    // The runner refers to locals of this test, so it must be taken out before they go; the
    // program's own runner is also what the next test needs.
    SetLaterDialogRunner(LaterDialog::Preferences, previous);
    EXPECT_EQ((std::vector<std::string>{"6", "6", "6"}), arguments);
}

TEST_F(SettingsPageTest, PreferencesButtonOpensTheRealDialogOnTheMailPage)
{
    ASSERT_TRUE(IsLaterDialogAvailable(LaterDialog::Preferences));
    Activate();
    EXPECT_EQ(static_cast<UINT>(IDD_PREF_EMAIL),
              preferences_probe::PageShownBy([&] { Click(IDC_SETTINGS_PREFERENCES); }));
}

TEST_F(SettingsPageTest, HelpAndAdvancedSettingsOpenTheirTopicAndDialog)
{
    Job().m_nCompressionType = 1;
    Job().m_nSecurity = 2;
    Activate();
    Click(IDC_SETTINGS_AES_HELP);
    ASSERT_EQ(1u, m_help.topics.size());
    const std::string topic = "::/help/Backup/Backup%20Settings/Security%20and%20Encryption/encryption.htm";
    // Just the end of the topic is compared, so the test does not depend on where the help file
    // lies.
    EXPECT_EQ(topic, m_help.topics[0].substr(m_help.topics[0].size() - topic.size()));

    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDCANCEL);
    Click(IDC_SETTINGS_ADVANCED);
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(static_cast<UINT>(IDD_ADVANCED_BACKUP_SETTINGS), prompts.Seen()[0].templateId);
}

TEST(SettingsPageTips, TheTipsNameHtmlPagesOfThePagesModule)
{
    // Loaded as data, the module runs none of its code, but its resources can still be found.
    HMODULE hPages = ::LoadLibraryExA("QXRPages.dll", NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, hPages);
    for (const char* page : {"bsettings_dim_comp.html", "bsettings_dim_rollback.html"}) {
        SCOPED_TRACE(page);
        HRSRC hRes = ::FindResourceA(hPages, page, RT_HTML);
        ASSERT_NE(nullptr, hRes);
        // Resource bytes have no terminating zero to rely on, so the length comes from
        // SizeofResource.
        const std::string text(static_cast<const char*>(::LockResource(::LoadResource(hPages, hRes))),
                               ::SizeofResource(hPages, hRes));
        EXPECT_NE(std::string::npos, text.find("</html>"));
    }
    ::FreeLibrary(hPages);
}

}  // namespace
