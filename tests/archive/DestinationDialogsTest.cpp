// The custom split-size dialog and the FTP advanced settings dialog of the
// destination pages, driven as a person would through their controls.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CBackupManager.h"
#include "CDlg_CustomSplitSize.h"
#include "CDlg_FTPAdvancedSettings.h"
#include "COutsideActions.h"
#include "CProjectData.h"
#include "JobTestFixture.h"
#include "ModalScript.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

using qxtest::DoModalWith;

// Reads the text through the window, as a person would see it, and not through the dialog's
// members. Text beyond 511 characters is cut off.
std::string ItemText(HWND hDlg, int id)
{
    char text[512] = "";
    GetDlgItemTextA(hDlg, id, text, sizeof(text));
    return text;
}

// Sends the notification a button sends to its dialog. SendMessage returns after the handler has
// run, so the caller can look at the result on the next line. It does not change the state of a
// check box.
void Click(HWND hDlg, int id)
{
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
}

// A check box as a click leaves it.
void SetCheck(HWND hDlg, int id, bool on)
{
    // CheckDlgButton sets the mark without telling the dialog, so the click has to follow for the
    // handler to run. The mark comes first because a handler that reads the box must find the new
    // state.
    CheckDlgButton(hDlg, id, on ? BST_CHECKED : BST_UNCHECKED);
    Click(hDlg, id);
}

// A control that does not exist counts as disabled too, since IsWindowEnabled gives FALSE for a
// null handle.
bool Enabled(HWND hDlg, int id)
{
    return IsWindowEnabled(GetDlgItem(hDlg, id)) != FALSE;
}

// Takes the place of the current outside actions while it lives and puts the previous ones back at
// the end. Help requests and folder choices are recorded or answered from the fields below, so no
// help window or folder picker opens during a test.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void DisplayHelpTopic(HWND, LPCSTR path) override { helpPaths.push_back(path); }
    CString BrowseForFolder(HWND, LPCSTR, UINT) override
    {
        browsed++;
        return chosen.c_str();
    }
    std::vector<std::string> helpPaths;
    // The folder the next browse returns. An empty string plays the part of a browse the person
    // cancelled.
    std::string chosen;
    int browsed = 0;

private:
    COutsideActions* m_pPrevious;
};

// The dialogs read and write the one global job, so the fixture copies it before each test and
// puts it back afterwards. Tests can then overwrite any option without affecting the next one.
class DestinationDialogs : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        // Copied after the base set-up, so that whatever the base prepares is part of what gets
        // restored.
        m_saved = Job();
    }
    void TearDown() override
    {
        // Undone in the reverse order: the job is restored while the base fixture is still set up.
        Job() = m_saved;
        JobTestFixture::TearDown();
    }

    static CProjectData& Job() { return theBackupManager.m_ProjectDataManager; }

    // A job with every FTP option set to something of its own.
    static void FillJob()
    {
        // These values differ from the ones the save test types in later, so an option that is not
        // written back shows up as a difference.
        CProjectData& j = Job();
        j.m_bFTPPassive = TRUE;
        j.m_bFTPUsePreConfig = FALSE;
        j.m_bFTPKeepLocally = TRUE;
        j.m_csFTPStorePath = "C:\\Kept";
        j.m_bFTPUseProxy = TRUE;
        j.m_csFTPProxyHost = "proxy.test";
        j.m_nFTPProxyPort = 2121;
        j.m_bFTPProxyLogon = TRUE;
        j.m_csFTPProxyUser = "puser";
        j.m_csFTPProxyPassword = "ppass";
        j.m_nFTPTimeout = 15;
        j.m_bFTPRetry = TRUE;
        j.m_nFTPTries = 5;
        j.m_csFTPSizeText = "100 KB";
    }

    // A snapshot of the FTP options for comparing the job before and after a dialog. It is filled
    // by position, both in Options() and in the expected value of the save test, so a new or moved
    // field has to be changed in both places and added to operator== as well.
    struct FtpOptions
    {
        BOOL passive, preConfig, keep, proxy, login, retry;
        std::string store, host, user, password, rate;
        int port, timeout, tries;
        bool operator==(const FtpOptions& o) const
        {
            return passive == o.passive && preConfig == o.preConfig && keep == o.keep && proxy == o.proxy &&
                   login == o.login && retry == o.retry && store == o.store && host == o.host && user == o.user &&
                   password == o.password && rate == o.rate && port == o.port && timeout == o.timeout &&
                   tries == o.tries;
        }
    };
    // Copies the strings into std::string, so the snapshot keeps its values when the dialog later
    // changes the job.
    static FtpOptions Options()
    {
        const CProjectData& j = Job();
        return {j.m_bFTPPassive,     j.m_bFTPUsePreConfig,
                j.m_bFTPKeepLocally, j.m_bFTPUseProxy,
                j.m_bFTPProxyLogon,  j.m_bFTPRetry,
                j.m_csFTPStorePath.GetString(),       j.m_csFTPProxyHost.GetString(),
                j.m_csFTPProxyUser.GetString(),       j.m_csFTPProxyPassword.GetString(),
                j.m_csFTPSizeText.GetString(),        j.m_nFTPProxyPort,
                j.m_nFTPTimeout,     j.m_nFTPTries};
    }

    qxtest::AllowDialogs m_allow;
    CProjectData m_saved;
};

}  // namespace

// Types each text into the dialog and presses OK. An accepted size closes the dialog; a refused
// one must show a message, keep the dialog open and put the focus back on the size field.
TEST_F(DestinationDialogs, SplitSizeAcceptsOneMegabyteToTwoGigabytes)
{
    struct Case
    {
        const char* text;
        unsigned long long size;  // 0: refused with string 17
    };
    // The limits are 1000000 and 2147483648 bytes, both included. 976 KB is 976 * 1024 = 999424
    // and falls short, while 977 KB is 1000448 and passes. 2 GB is exactly the upper limit, so one
    // byte more is refused.
    const Case cases[] = {
        {"1 MB", 1048576ull},
        {"2 GB", 2147483648ull},
        {"2047 MB", 2146435072ull},
        {"3 GB", 0},
        {"650", 0},  // no unit parses to 0
        {"976 KB", 0},
        {"977 KB", 1000448ull},
        {"1000000 Bytes", 1000000ull},
        {"999999 bytes", 0},
        {"2147483649 bytes", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qxtest::ScriptedPrompts prompts;
        // Answers are used in order: the first is for the dialog itself, the second, queued just
        // for refused sizes, is for the message box. The same order explains the indexes into
        // Seen() below.
        prompts.Answer(AFX_PROMPT_SHOW);
        if (c.size == 0)
            prompts.Answer(IDOK);
        CDlg_CustomSplitSize dlg;
        dlg.m_csSizeText = "650 MB";
        // Filled inside the script and checked after it, because the controls are gone once the
        // modal call has returned.
        bool stayed = false, focused = false;
        std::string shown;
        INT_PTR result = DoModalWith(dlg, [&] {
            HWND h = dlg.GetSafeHwnd();
            shown = ItemText(h, IDC_SPLIT_SIZE);
            SetDlgItemTextA(h, IDC_SPLIT_SIZE, c.text);
            // The size picks out the 2047 MB row, so one picture is taken and not one per row.
            if (c.size == 2146435072ull) {
                ::ShowWindow(h, SW_SHOW);  // a modal dialog shows at its first idle
                qxtest::PumpMessages(100);
                qxtest::SaveWindowShot(h, "split_size");
            }
            Click(h, IDOK);
            // Still true after OK means that the dialog refused to close. Cancel then has to end
            // it, or the modal loop would go on waiting.
            if (dlg.ContinueModal()) {
                stayed = true;
                HWND focus = GetFocus();
                // The size field is a combo box, and the focus may sit in the edit control inside
                // it, so a child window counts as well.
                focused = focus == GetDlgItem(h, IDC_SPLIT_SIZE) || IsChild(GetDlgItem(h, IDC_SPLIT_SIZE), focus);
                Click(h, IDCANCEL);
            }
        });
        EXPECT_EQ("650 MB", shown);
        if (c.size != 0) {
            EXPECT_EQ(IDOK, result);
            EXPECT_FALSE(stayed);
            EXPECT_EQ(c.size, dlg.m_nSize);
            EXPECT_STREQ(c.text, dlg.m_csSizeText);
            EXPECT_EQ(1u, prompts.Seen().size());
        } else {
            EXPECT_EQ(IDCANCEL, result);
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focused);
            // A refused text must leave no size behind, even though the dialog has tried to read
            // it.
            EXPECT_EQ(0u, dlg.m_nSize);
            ASSERT_EQ(2u, prompts.Seen().size());
            EXPECT_EQ(AFX_PROMPT::messageBox, prompts.Seen()[1].kind);
            EXPECT_STREQ(Text(IDS_BAD_SPLIT_SIZE), prompts.Seen()[1].text.c_str());
        }
    }
}

// Looks into the list of the combo box, then presses OK without typing anything, so the text the
// caller put in has to be accepted and converted as it stands.
TEST_F(DestinationDialogs, SplitSizeOffersTheCommonSizes)
{
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    CDlg_CustomSplitSize dlg;
    dlg.m_csSizeText = "700 MB";
    // Starts at a value the list cannot give, so a script that never ran fails the check.
    LRESULT count = -1;
    std::string second;
    EXPECT_EQ(IDOK, DoModalWith(dlg, [&] {
                  HWND combo = GetDlgItem(dlg.GetSafeHwnd(), IDC_SPLIT_SIZE);
                  count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
                  // CB_GETLBTEXT takes no buffer size, so the buffer has to be large enough for
                  // the entry. Index 1 is the second entry, as the list counts from 0.
                  char text[32] = "";
                  SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
                  second = text;
                  Click(dlg.GetSafeHwnd(), IDOK);
              }));
    EXPECT_EQ(4, count);
    EXPECT_EQ("700 MB", second);
    EXPECT_EQ(700ull * 1024 * 1024, dlg.m_nSize);
}

// The proxy checks of OK, as a table: what is filled in, which string is
// shown and which field gets the focus; a refused OK saves nothing.
TEST_F(DestinationDialogs, FtpAdvancedProxyChecks)
{
    // The focus field has a meaning just for refused rows; accepted ones leave it at 0.
    struct Case
    {
        const char* name;
        bool proxy, login;
        const char *host, *user, *password;
        UINT refusal;  // 0: accepted
        int focus;
    };
    // Each refused row lacks exactly one needed value, so the message shown can be tied to that
    // value. The first row has the login on with no user or password and is still accepted,
    // because those checks do not apply while the proxy is off.
    const Case cases[] = {
        {"proxy off, no address", false, true, "", "", "", 0, 0},
        {"proxy on, no address", true, false, "", "u", "p", IDS_ENTER_PROXY_ADDRESS, IDC_FTPADV_PROXY_ADDRESS},
        {"login on, no user name", true, true, "proxy", "", "p", IDS_ENTER_PROXY_USER, IDC_FTPADV_PROXY_USER},
        {"login on, no password", true, true, "proxy", "u", "", IDS_ENTER_PROXY_PASSWORD,
         IDC_FTPADV_PROXY_PASSWORD},
        {"login off, no user or password", true, false, "proxy", "", "", 0, 0},
        {"everything filled", true, true, "proxy", "u", "p", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Done again for every row, as an accepted row has overwritten the job. The snapshot must
        // come after it.
        FillJob();
        const FtpOptions before = Options();
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        if (c.refusal != 0)
            prompts.Answer(IDOK);
        CDlg_FTPAdvancedSettings dlg;
        bool stayed = false, focused = false, proxyFieldsOn = true;
        INT_PTR result = DoModalWith(dlg, [&] {
            HWND h = dlg.GetSafeHwnd();
            SetDlgItemTextA(h, IDC_FTPADV_PROXY_ADDRESS, c.host);
            SetDlgItemTextA(h, IDC_FTPADV_PROXY_USER, c.user);
            SetDlgItemTextA(h, IDC_FTPADV_PROXY_PASSWORD, c.password);
            // Both boxes are set in every row, whatever the job held, so the state does not depend
            // on the values from FillJob.
            SetCheck(h, IDC_FTPADV_PROXY_LOGIN, c.login);
            SetCheck(h, IDC_FTPADV_USE_PROXY, c.proxy);
            proxyFieldsOn = false;
            // Becomes true if at least one control in the range is enabled. With the proxy off,
            // therefore, all of them must be disabled. The loop relies on the resource ids from
            // the address to the password being consecutive.
            for (int id = IDC_FTPADV_PROXY_ADDRESS; id <= IDC_FTPADV_PROXY_PASSWORD; id++)
                proxyFieldsOn = proxyFieldsOn || Enabled(h, id);
            if (c.refusal == IDS_ENTER_PROXY_PASSWORD) {
                ::ShowWindow(h, SW_SHOW);  // a modal dialog shows at its first idle
                qxtest::PumpMessages(100);
                qxtest::SaveWindowShot(h, "ftp_advanced_proxy_login");
            }
            Click(h, IDOK);
            if (dlg.ContinueModal()) {
                stayed = true;
                // These are plain edit fields that hold the focus themselves, so no child window
                // has to be considered as for the split size.
                focused = GetFocus() == GetDlgItem(h, c.focus);
                Click(h, IDCANCEL);
            }
        });
        if (c.refusal == 0) {
            EXPECT_EQ(IDOK, result);
            EXPECT_EQ(c.proxy, Job().m_bFTPUseProxy != FALSE);
            // The texts are stored whether or not the proxy is used: the first row turns it off
            // and still expects its empty address to replace proxy.test.
            EXPECT_STREQ(c.host, Job().m_csFTPProxyHost);
            EXPECT_STREQ(c.password, Job().m_csFTPProxyPassword);
            EXPECT_EQ(1u, prompts.Seen().size());
        } else {
            EXPECT_EQ(IDCANCEL, result);
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focused);
            EXPECT_TRUE(before == Options()) << "a refused OK wrote into the job";
            ASSERT_EQ(2u, prompts.Seen().size());
            EXPECT_STREQ(Text(c.refusal), prompts.Seen()[1].text.c_str());
        }
        // The proxy's fields follow its check box.
        EXPECT_EQ(c.proxy, proxyFieldsOn);
        // The password does not outlive the window.
        EXPECT_STREQ("", dlg.m_csProxyPassword);
    }
}

// Every field shows the job's option, and OK writes every change back;
// Cancel after the same changes leaves the job as it was.
TEST_F(DestinationDialogs, FtpAdvancedShowsAndSavesEveryOption)
{
    // Both rounds make the same changes, so the button pressed at the end is the one thing that
    // can make the results differ.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        FillJob();
        const FtpOptions before = Options();
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        CDlg_FTPAdvancedSettings dlg;
        // Collects what the window shows before anything is changed: one digit per check box, then
        // each text after a bar. From FillJob the boxes give 101111, where the 0 is the
        // pre-configured option.
        std::string shown;
        INT_PTR result = DoModalWith(dlg, [&] {
            HWND h = dlg.GetSafeHwnd();
            for (int id : {IDC_FTPADV_PASSIVE, IDC_FTPADV_USE_PRECONFIG, IDC_FTPADV_KEEP_LOCALLY, IDC_FTPADV_USE_PROXY,
                           IDC_FTPADV_PROXY_LOGIN, IDC_FTPADV_RETRY})
                shown += IsDlgButtonChecked(h, id) ? "1" : "0";
            for (int id : {IDC_FTPADV_STORE_PATH, IDC_FTPADV_PROXY_ADDRESS, IDC_FTPADV_PROXY_PORT,
                           IDC_FTPADV_PROXY_USER, IDC_FTPADV_PROXY_PASSWORD, IDC_FTPADV_TIMEOUT,
                           IDC_FTPADV_MAX_TRIES, IDC_FTPADV_RATE_LIMIT})
                shown += "|" + ItemText(h, id);
            if (ok) {
                ::ShowWindow(h, SW_SHOW);  // a modal dialog shows at its first idle
                qxtest::PumpMessages(100);
                qxtest::SaveWindowShot(h, "ftp_advanced");
            }
            SetCheck(h, IDC_FTPADV_PASSIVE, false);
            SetCheck(h, IDC_FTPADV_USE_PRECONFIG, true);
            SetDlgItemTextA(h, IDC_FTPADV_STORE_PATH, "D:\\Copies");
            SetDlgItemTextA(h, IDC_FTPADV_PROXY_ADDRESS, "other.proxy");
            SetDlgItemTextA(h, IDC_FTPADV_PROXY_PORT, "8021");
            SetDlgItemTextA(h, IDC_FTPADV_PROXY_USER, "u2");
            SetDlgItemTextA(h, IDC_FTPADV_PROXY_PASSWORD, "p2");
            SetDlgItemTextA(h, IDC_FTPADV_TIMEOUT, "40");
            // The number of tries is typed after its box is cleared, and the folder's box is
            // cleared after the folder is typed. Both values are still expected in the job, so
            // clearing a box must not drop the value that goes with it.
            SetCheck(h, IDC_FTPADV_RETRY, false);
            SetDlgItemTextA(h, IDC_FTPADV_MAX_TRIES, "2");
            SetDlgItemTextA(h, IDC_FTPADV_RATE_LIMIT, "64 KB");
            SetCheck(h, IDC_FTPADV_KEEP_LOCALLY, false);
            Click(h, ok ? IDOK : IDCANCEL);
        });
        EXPECT_EQ("101111|C:\\Kept|proxy.test|2121|puser|ppass|15|5|100 KB", shown);
        if (ok) {
            EXPECT_EQ(IDOK, result);
            // In the order of the FtpOptions fields. The proxy and its login stay TRUE because the
            // script leaves those two boxes alone.
            const FtpOptions expected = {FALSE, TRUE,  FALSE,     TRUE, TRUE, FALSE,   "D:\\Copies",
                                         "other.proxy", "u2", "p2", "64 KB", 8021, 40, 2};
            EXPECT_TRUE(expected == Options());
        } else {
            EXPECT_EQ(IDCANCEL, result);
            EXPECT_TRUE(before == Options());
        }
    }
}

// Which fields the check boxes switch on, after each click.
TEST_F(DestinationDialogs, FtpAdvancedFieldsFollowTheirCheckBoxes)
{
    struct Case
    {
        bool proxy, login, keep;
    };
    // The rows run one after another in the same window, so each also tests the change from the
    // row before. Fields must be switched off again as well as on.
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    FillJob();
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    CDlg_FTPAdvancedSettings dlg;
    std::vector<std::string> states;
    DoModalWith(dlg, [&] {
        HWND h = dlg.GetSafeHwnd();
        for (const Case& c : cases) {
            // All three boxes are clicked before the states are read, so a row is judged by the
            // combination and not by the last click alone.
            SetCheck(h, IDC_FTPADV_USE_PROXY, c.proxy);
            SetCheck(h, IDC_FTPADV_PROXY_LOGIN, c.login);
            SetCheck(h, IDC_FTPADV_KEEP_LOCALLY, c.keep);
            std::string s;
            for (int id : {IDC_FTPADV_PROXY_ADDRESS, IDC_FTPADV_PROXY_PORT, IDC_FTPADV_PROXY_LOGIN,
                           IDC_FTPADV_PROXY_USER, IDC_FTPADV_PROXY_PASSWORD, IDC_FTPADV_STORE_PATH, IDC_FTPADV_BROWSE})
                s += Enabled(h, id) ? "1" : "0";
            states.push_back(s);
        }
        Click(h, IDCANCEL);
    });
    // address, port, login box, user, password, folder, browse
    const std::vector<std::string> expected = {"0000000", "0000011", "1110011", "1111100"};
    // In the second row the login box is ticked but the proxy is off, giving 0000011: user and
    // password need both boxes, the folder and its button just the third. The third row, with the
    // proxy on and the login off, gives 1110011.
    EXPECT_EQ(expected, states);
}

// An empty local folder starts as the default one; Browse puts the chosen
// folder in, a cancelled browse changes nothing; F1 opens the FTP help page.
TEST_F(DestinationDialogs, FtpAdvancedFolderBrowseAndHelp)
{
    FillJob();
    // Overrides the folder from FillJob, so the dialog has to fill in the default by itself.
    Job().m_csFTPStorePath.Empty();
    RecordedActions actions;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    CDlg_FTPAdvancedSettings dlg;
    std::string initial, afterCancel, afterChoice;
    LRESULT helpAnswer = 0;
    EXPECT_EQ(IDOK, DoModalWith(dlg, [&] {
                  HWND h = dlg.GetSafeHwnd();
                  initial = ItemText(h, IDC_FTPADV_STORE_PATH);
                  // The cancelled browse comes first, while the field still holds the default, so
                  // a wrongly cleared field would be noticed.
                  actions.chosen = "";
                  Click(h, IDC_FTPADV_BROWSE);
                  afterCancel = ItemText(h, IDC_FTPADV_STORE_PATH);
                  actions.chosen = "E:\\Local copies";
                  Click(h, IDC_FTPADV_BROWSE);
                  afterChoice = ItemText(h, IDC_FTPADV_STORE_PATH);
                  // Sets the structure's size and zeroes the rest. Sending WM_HELP directly stands
                  // for the F1 key and also gives back the handler's answer.
                  HELPINFO info = {sizeof(info)};
                  info.iContextType = HELPINFO_WINDOW;
                  helpAnswer = SendMessageA(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                  Click(h, IDOK);
              }));
    EXPECT_STREQ(GetDefaultBackupFolder(), initial.c_str());
    EXPECT_EQ(initial, afterCancel);
    EXPECT_EQ("E:\\Local copies", afterChoice);
    EXPECT_EQ(2, actions.browsed);
    EXPECT_STREQ("E:\\Local copies", Job().m_csFTPStorePath);
    // The browse button's picture is in the language module.
    EXPECT_NE(nullptr, LoadImageA(m_hLang, MAKEINTRESOURCEA(IDI_BROWSE_FOLDER), IMAGE_ICON, 0, 0, 0));
    EXPECT_EQ(TRUE, helpAnswer);
    ASSERT_EQ(1u, actions.helpPaths.size());
    const std::string topic = "::/help/Backup/where%20to%20backup/FTP/ftp.htm";
    // Compares the end of the path alone, so the test does not depend on where the help file lies.
    EXPECT_EQ(topic, actions.helpPaths[0].substr(actions.helpPaths[0].size() - topic.size()));
}

// A number field that does not read as a number keeps the dialog open.
TEST_F(DestinationDialogs, FtpAdvancedRefusesANonNumber)
{
    FillJob();
    const FtpOptions before = Options();
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    // This second answer closes the message box about the bad number; the first one belongs to the
    // dialog.
    prompts.Answer(IDOK);
    CDlg_FTPAdvancedSettings dlg;
    bool stayed = false;
    EXPECT_EQ(IDCANCEL, DoModalWith(dlg, [&] {
                  HWND h = dlg.GetSafeHwnd();
                  SetDlgItemTextA(h, IDC_FTPADV_TIMEOUT, "soon");
                  Click(h, IDOK);
                  // Read before Cancel, which ends the dialog and would make the answer false in
                  // either case.
                  stayed = dlg.ContinueModal() != FALSE;
                  Click(h, IDCANCEL);
              }));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ(AFX_PROMPT::messageBox, prompts.Seen()[1].kind);
    // One unreadable number must stop the whole save, so the valid fields must not have reached
    // the job either.
    EXPECT_TRUE(before == Options());
}
