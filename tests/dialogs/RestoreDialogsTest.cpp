// The restore-side dialogs as the user meets them: each runs modally from
// the resource module, is driven from a thread timer, photographed, and
// answered; refusals are checked through the prompt seam. Settings and
// identities written by the dialogs are read back with Wine's reg.exe.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDataMSN.h"
#include "CDataOEManager.h"
#include "CDlg_CreateIdentity.h"
#include "CDlg_FileInformation.h"
#include "CDlg_MailAuthentication.h"
#include "CDlg_MsnUsers.h"
#include "CDlg_OutlookRestoreOptions.h"
#include "CDlg_Password.h"
#include "CDlg_RestoreConfirmation.h"
#include "CDlg_RestoreDestinationError.h"
#include "CDlg_RestoreIdentityWizard.h"
#include "CDlg_SelectIdentity.h"
#include "CDlg_ViewFolderEmails.h"
#include "CDataOEIdentity.h"
#include "CCheckListCtrl.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "COutsideActions.h"
#include "HtmlPrint.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "TimerSteps.h"
#include "resource.h"

namespace {

// Holds the script from DoModalWith until RunScript takes it out. Whether it is still filled after
// DoModal tells if the script ever ran.
std::function<void(HWND)> g_script;
HWND g_hDlg = NULL;

// Timer callback, dispatched by the message loop inside DoModal, so the script runs on the
// dialog's own thread while DoModal is still on the stack. Returning early leaves the timer alive,
// and the next tick tries again.
void CALLBACK RunScript(HWND, UINT, UINT_PTR id, DWORD)
{
    // The timer belongs to no window and carries no handle, so the dialog is found as this
    // thread's active window.
    HWND hDlg = ::GetActiveWindow();
    if (hDlg == NULL || !::IsWindowVisible(hDlg))
        return;  // not up yet
    ::KillTimer(NULL, id);
    // Taken out before the call: an empty g_script is how DoModalWith knows the script started.
    // The explicit null is needed because a moved-from std::function is not guaranteed to be
    // empty.
    std::function<void(HWND)> script = std::move(g_script);
    g_script = nullptr;
    g_hDlg = hDlg;
    if (script)
        script(hDlg);
}

// Runs the dialog modally; the script gets its window once it is up.
INT_PTR DoModalWith(CDialog& dlg, std::function<void(HWND)> script)
{
    // Must be filled before the timer starts, since an empty script would make RunScript do
    // nothing and leave the dialog waiting for an answer.
    g_script = std::move(script);
    // With no window given, Windows ignores the requested id 0 and returns a new one. RunScript
    // receives that same id and kills the timer by it.
    const UINT_PTR timer = ::SetTimer(NULL, 0, 10, RunScript);
    const INT_PTR result = dlg.DoModal();
    // Still filled means no tick found the dialog visible, for instance because it failed to open.
    // The timer is stopped here so that it cannot fire into the next dialog, and the test fails
    // instead of passing unchecked.
    if (g_script) {
        ::KillTimer(NULL, timer);
        g_script = nullptr;
        ADD_FAILURE() << "the dialog ended before its script ran";
    }
    return result;
}

// Sends the command straight to the dialog, as a button would. SendMessage returns only after the
// handler has finished, message boxes included, so a test can check the outcome on the next line.
// The button's enabled state plays no part; tests check that separately through Enabled.
void Click(HWND hDlg, int id)
{
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, id)));
}

// Replaces the whole text of the control rather than adding to it, so a refused entry need not be
// cleared before the next one is typed.
void Type(HWND hDlg, int id, const char* text)
{
    ::SetDlgItemTextA(hDlg, id, text);
}

// Reads a control's text as the user sees it; text beyond 511 characters is cut off.
std::string ItemText(HWND hDlg, int id)
{
    char text[512] = "";
    ::GetDlgItemTextA(hDlg, id, text, sizeof(text));
    return text;
}

// An id that is not in the dialog also reads as disabled, since IsWindowEnabled gives FALSE for a
// null window.
bool Enabled(HWND hDlg, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(hDlg, id)) != FALSE;
}

// The prompt seam records the dialogs themselves as well as message boxes. Only the boxes are kept
// here, in the order they came up, so a test can compare the exact sequence of refusals.
std::vector<std::string> BoxTexts(const qxtest::ScriptedPrompts& prompts)
{
    std::vector<std::string> texts;
    for (const qxtest::SeenPrompt& p : prompts.Seen()) {
        if (p.kind == AFX_PROMPT::messageBox)
            texts.push_back(p.text);
    }
    return texts;
}

// Loads the expected wording from the resources, so the tests follow a changed string without
// being edited. It returns a std::string to be compared by content with what BoxTexts gives.
std::string Text(UINT id)
{
    return static_cast<LPCSTR>(qxtest::ResourceText(id));
}

// Stands in for the program's outside actions while it lives: folder browsing is answered with a
// fixed folder and counted, and help requests are recorded instead of opened.
class FolderChoice : public COutsideActions
{
public:
    // The base and the other members are initialised before m_pPrevious, because members are set
    // up in the order they are declared. The object is therefore ready for calls when
    // SetOutsideActions installs it.
    explicit FolderChoice(std::string folder) : m_folder(std::move(folder)), m_pPrevious(SetOutsideActions(this)) {}
    // Puts back the handler found at construction, so nested instances must end in the reverse
    // order of their creation, as locals do.
    ~FolderChoice() override { SetOutsideActions(m_pPrevious); }
    CString BrowseForFolder(HWND, LPCSTR, UINT) override
    {
        ++asked;
        return m_folder.c_str();
    }
    void DisplayHelpTopic(HWND, LPCSTR path) override { help.push_back(path); }
    int asked = 0;
    std::vector<std::string> help;

private:
    std::string m_folder;
    COutsideActions* m_pPrevious;
};

// Shared base of the dialog tests. The answers in m_prompts are used up in the order they are
// queued: first one that shows the dialog, then one for each message box it is expected to raise.
class RestoreDialogsTest : public ::testing::Test
{
protected:
    qxtest::AllowDialogs m_allow;
    qxtest::ScriptedPrompts m_prompts;

    // The dialog itself goes through the seam too: show it.
    void ShowDialogs(int count)
    {
        // Queue these before the answers for the dialog's own boxes; the other way round, the
        // dialog would take an answer meant for a box.
        for (int i = 0; i < count; ++i)
            m_prompts.Answer(AFX_PROMPT_SHOW);
    }
};

TEST_F(RestoreDialogsTest, PasswordRefusesOnlyTheEmptyText)
{
    struct Case
    {
        const char* name;
        // A nullptr entry means Cancel is clicked instead of typing and pressing OK.
        std::vector<const char*> typed;  // one OK per text
        INT_PTR want;
        const char* wantPassword;
        int refusals;  // string 83 boxes
    };
    const Case cases[] = {
        {"typed", {"Secret"}, IDOK, "Secret", 0},
        {"blanks are a password", {"   "}, IDOK, "   ", 0},
        {"empty then typed", {"", "pw"}, IDOK, "pw", 1},
        {"empty only, then cancel", {"", nullptr}, IDCANCEL, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh seam for each case, so BoxTexts below sees only this case's boxes and not those
        // of earlier ones.
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        for (int i = 0; i < c.refusals; ++i)
            prompts.Answer(IDOK);
        CDlg_Password dlg;
        const std::vector<const char*> typed = c.typed;
        const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
            EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(hDlg, IDC_PASSWORD_EDIT), GWL_STYLE) & ES_PASSWORD);
            qxtest::SaveWindowShot(hDlg, "password");
            // A refused OK leaves the dialog open and the loop goes on. For {"", "pw"} the first
            // OK raises the box and the second ends the dialog with IDOK.
            for (const char* text : typed) {
                if (text == nullptr) {
                    Click(hDlg, IDCANCEL);
                    break;
                }
                Type(hDlg, IDC_PASSWORD_EDIT, text);
                Click(hDlg, IDOK);
            }
        });
        EXPECT_EQ(c.want, result);
        if (result == IDOK)
            EXPECT_STREQ(c.wantPassword, dlg.m_strPassword);
        // Expects one copy of the string per refusal. With 0 refusals the expected list is empty,
        // so the check also proves that blanks raise no box.
        EXPECT_EQ(std::vector<std::string>(c.refusals, Text(IDS_INVALID_PASSWORD)), BoxTexts(prompts));
    }
}

TEST_F(RestoreDialogsTest, ConfirmationAnswersRestoreNowOrCancel)
{
    // Both ways out are tried; the id of the clicked button is what DoModal must return.
    for (int button : {IDOK, IDCANCEL}) {
        ShowDialogs(1);
        CDlg_RestoreConfirmation dlg;
        const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
            char caption[64] = "";
            ::GetWindowTextA(hDlg, caption, sizeof(caption));
            EXPECT_STREQ("Restore Confirmation", caption);
            EXPECT_EQ("&Restore Now", ItemText(hDlg, IDOK));
            // F1 does nothing.
            HELPINFO help = {sizeof(help)};
            ::SendMessageA(hDlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
            qxtest::SaveWindowShot(hDlg, "restore_confirmation");
            Click(hDlg, button);
        });
        EXPECT_EQ(button, result);
    }
    // m_prompts lives through both rounds, so this covers both of them and also shows that the
    // help request raised no box.
    EXPECT_TRUE(BoxTexts(m_prompts).empty());
}

TEST_F(RestoreDialogsTest, DestinationErrorTakesTheChosenFolder)
{
    FolderChoice folder("C:\\Elsewhere");
    ShowDialogs(1);
    CDlg_RestoreDestinationError dlg;
    dlg.m_csOriginalPath = "K:\\Data\\report.doc";
    dlg.m_csDrive = "K:\\";
    const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
        EXPECT_EQ("K:\\Data\\report.doc", ItemText(hDlg, IDC_ORIGINAL_PATH));
        EXPECT_EQ("K:\\", ItemText(hDlg, IDC_ORIGINAL_DRIVE));
        EXPECT_EQ("", ItemText(hDlg, IDC_NEW_LOCATION));
        // There is nowhere to restore to yet, so OK stays disabled until a folder has been picked.
        EXPECT_FALSE(Enabled(hDlg, IDOK));
        Click(hDlg, IDC_SELECT_NEW_LOCATION);
        EXPECT_EQ("C:\\Elsewhere", ItemText(hDlg, IDC_NEW_LOCATION));
        EXPECT_TRUE(Enabled(hDlg, IDOK));
        qxtest::SaveWindowShot(hDlg, "restore_destination_error");
        Click(hDlg, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_STREQ("C:\\Elsewhere", dlg.m_csNewLocation);
    // Only the click on the select button may ask for a folder; opening the dialog or pressing OK
    // must not.
    EXPECT_EQ(1, folder.asked);
}

TEST_F(RestoreDialogsTest, OutlookOptionsCheckOnlyACustomPath)
{
    const std::string existing = qxtest::TestFolder();
    // A path below the fresh test folder that nobody creates, so it is known not to exist.
    const std::string missing = existing + "\\not-there";
    struct Case
    {
        const char* name;
        int choice;  // radio clicked: IDC_OL_DEFAULT_LOCATION or IDC_OL_CUSTOM_LOCATION
        std::string path;
        BOOL useForAll;
        INT_PTR want;  // IDCANCEL: refused with 192, then cancelled
    };
    const Case cases[] = {
        {"custom, missing", IDC_OL_CUSTOM_LOCATION, missing, TRUE, IDCANCEL},
        {"custom, empty", IDC_OL_CUSTOM_LOCATION, "", FALSE, IDCANCEL},
        {"default, missing path kept", IDC_OL_DEFAULT_LOCATION, missing, FALSE, IDOK},
        {"custom, existing", IDC_OL_CUSTOM_LOCATION, existing, TRUE, IDOK},
    };
    CMRegistryData& settings = theGlobals.m_Registry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case because the settings are global and a successful case stores into
        // them. "C:\\Before" serves as a marker: finding it afterwards shows that nothing was
        // written.
        settings.OLRestoreType = 0;
        settings.OLRestoreLocation = "C:\\Before";
        settings.OLSaveSettings = 0;
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        // Only a refused case raises a box, so only then is a second answer queued.
        if (c.want == IDCANCEL)
            prompts.Answer(IDOK);
        CDlg_OutlookRestoreOptions dlg;
        const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
            EXPECT_EQ("C:\\Before", ItemText(hDlg, IDC_OL_LOCATION));
            // Restore type 0 is the default location, which has nothing to browse for.
            EXPECT_FALSE(Enabled(hDlg, IDC_OL_BROWSE));
            ::SendDlgItemMessageA(hDlg, c.choice, BM_CLICK, 0, 0);
            EXPECT_EQ(c.choice == IDC_OL_CUSTOM_LOCATION, Enabled(hDlg, IDC_OL_BROWSE));
            // The path can be edited under either choice; only the browse button follows the radio
            // buttons.
            EXPECT_TRUE(Enabled(hDlg, IDC_OL_LOCATION));
            ::CheckDlgButton(hDlg, IDC_OL_USE_FOR_ALL, c.useForAll ? BST_CHECKED : BST_UNCHECKED);
            Type(hDlg, IDC_OL_LOCATION, c.path.c_str());
            qxtest::SaveWindowShot(hDlg, "outlook_restore_options");
            Click(hDlg, IDOK);
            if (c.want == IDCANCEL) {
                EXPECT_TRUE(::IsWindow(hDlg));  // refused: still open with the input
                EXPECT_EQ(c.path, ItemText(hDlg, IDC_OL_LOCATION));
                Click(hDlg, IDCANCEL);
            }
        });
        EXPECT_EQ(c.want, result);
        if (c.want == IDOK) {
            // This includes the default location with a missing path: the path is not checked when
            // it is not going to be used, yet it is still stored as typed.
            EXPECT_TRUE(BoxTexts(prompts).empty());
            EXPECT_STREQ(c.path.c_str(), settings.OLRestoreLocation);
            // The radio choice is stored as a number: 0 for the default location, 1 for a custom
            // one.
            EXPECT_EQ(c.choice == IDC_OL_CUSTOM_LOCATION ? 1 : 0, settings.OLRestoreType);
            EXPECT_EQ(c.useForAll ? 1 : 0, settings.OLSaveSettings);
        } else {
            EXPECT_EQ(std::vector<std::string>{Text(IDS_OL_PATH_NOT_FOUND)}, BoxTexts(prompts));
            EXPECT_STREQ("C:\\Before", settings.OLRestoreLocation);  // Cancel changes nothing
            EXPECT_EQ(0, settings.OLRestoreType);
        }
    }
}

TEST_F(RestoreDialogsTest, MsnUsersKeepTheHandlersOrder)
{
    CDataMSN msn;
    msn.AddUser("zed@example.org");
    msn.AddUser("abe@example.org");
    msn.AddUser("max@example.org");
    struct Case
    {
        const char* name;
        int select;  // -1: nothing selected
        int button;
        INT_PTR want;
        int wantIndex;
    };
    // The cancel case selects row 2 first and still expects -1: the selection counts only when OK
    // confirms it.
    const Case cases[] = {
        {"nothing selected", -1, IDOK, IDOK, -1},
        {"second user", 1, IDOK, IDOK, 1},
        {"cancel", 2, IDCANCEL, IDCANCEL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowDialogs(1);
        CDlg_MsnUsers dlg(NULL, &msn);
        const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
            HWND hList = ::GetDlgItem(hDlg, IDC_MSN_USER_LIST);
            ASSERT_EQ(3, ::SendMessageA(hList, LB_GETCOUNT, 0, 0));
            char first[64] = "";
            ::SendMessageA(hList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
            EXPECT_STREQ("zed@example.org", first);
            ::SendMessageA(hList, LB_SETCURSEL, c.select, 0);
            qxtest::SaveWindowShot(hDlg, "msn_users");
            Click(hDlg, c.button);
        });
        EXPECT_EQ(c.want, result);
        // The result is an index into the handler's users, with -1 for none. OK without a
        // selection is accepted and also gives -1.
        EXPECT_EQ(c.wantIndex, dlg.m_nSelected);
    }
}

class CreateIdentityTest : public RestoreDialogsTest
{
protected:
    // The tests below create real identities under this key and count on starting from none: the
    // fresh manager at the end of the first test must find exactly two.
    qxtest::SavedKey m_identities{HKEY_CURRENT_USER, CDataOEManager::kIdentitiesKey, 0};
};

TEST_F(CreateIdentityTest, RefusesEmptyAndTakenNamesAndCreatesANewOne)
{
    CDataOEManager manager;
    CString existingId;
    // CreateIdentity reports success with a value of zero or more and hands back the new
    // identity's id through its second argument.
    ASSERT_LE(0, manager.CreateIdentity("Main Identity", existingId));

    ShowDialogs(1);
    // One answer for each refusal the script provokes: the empty name and the taken one.
    m_prompts.Answer(IDOK);
    m_prompts.Answer(IDOK);
    CDlg_CreateIdentity dlg(NULL, &manager);
    // Present only to record the help request; no folder is asked for here, hence the empty one.
    FolderChoice help("");
    const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
        Click(hDlg, IDOK);
        EXPECT_TRUE(::IsWindow(hDlg));
        // Differs from "Main Identity" only in case, which must still count as taken. After the
        // refusal the typed text has to stay so the user can correct it.
        Type(hDlg, IDC_IDENTITY_NAME, "main IDENTITY");
        Click(hDlg, IDOK);
        EXPECT_TRUE(::IsWindow(hDlg));
        EXPECT_EQ("main IDENTITY", ItemText(hDlg, IDC_IDENTITY_NAME));
        HELPINFO info = {sizeof(info)};
        ::SendMessageA(hDlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        Type(hDlg, IDC_IDENTITY_NAME, "Travel");
        qxtest::SaveWindowShot(hDlg, "create_identity");
        Click(hDlg, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ((std::vector<std::string>{Text(IDS_IDENTITY_NAME_EMPTY), Text(IDS_IDENTITY_NAME_EXISTS)}),
              BoxTexts(m_prompts));
    ASSERT_EQ(1u, help.help.size());
    EXPECT_NE(std::string::npos, help.help[0].find("help/Restore/My%20Profile/outlookexpress.htm"));

    // The dialog creates the identity through the manager it was given, so that manager knows the
    // new one without loading again.
    ASSERT_EQ(2, manager.GetIdentityCount());
    const std::string id = static_cast<LPCSTR>(dlg.m_strId);
    // A GUID in text form with its braces: 36 characters plus 2.
    ASSERT_EQ(38u, id.size());
    const auto values = qxtest::RegQuery("HKCU\\Identities\\" + id);
    ASSERT_EQ(1u, values.count("Username"));
    EXPECT_EQ("Travel", values.at("Username").data);
    EXPECT_EQ("REG_SZ", values.at("Username").type);
    // The id appears twice, as the name of the key and as a value inside it, and the two must
    // agree.
    EXPECT_EQ(id, values.at("User ID").data);
    const auto mail = qxtest::RegQuery("HKCU\\Identities\\" + id + "\\Software\\Microsoft\\Outlook Express\\5.0");
    ASSERT_EQ(1u, mail.count("Store Root"));
    EXPECT_EQ("REG_EXPAND_SZ", mail.at("Store Root").type);
    // The store path contains the identity's own id, which keeps the mail folders of different
    // identities apart.
    EXPECT_NE(std::string::npos, mail.at("Store Root").data.find(id));

    // A fresh manager finds both in the registry.
    CDataOEManager reread;
    // Asked before LoadIdentities, so the lookup must not rely on the caller having loaded the
    // list. The different case checks again that names are compared without regard to it.
    EXPECT_TRUE(reread.IdentityExists("TRAVEL"));
    reread.LoadIdentities();
    EXPECT_EQ(2, reread.GetIdentityCount());
}

// Sends the dialog a page link the way a click in the page would arrive: as a posted message
// carrying a global memory handle. The block is not freed here, because the message is handled
// only after this function has returned.
void PostPageCommand(HWND hDlg, const char* link)
{
    // Counts the terminating zero, as the receiver gets no length along with the handle.
    const size_t n = strlen(link) + 1;
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(::GlobalLock(h), link, n);
    ::GlobalUnlock(h);
    ::PostMessageA(hDlg, WM_USER + 121, 0, reinterpret_cast<LPARAM>(h));
}

TEST_F(RestoreDialogsTest, IdentityWizardFollowsItsPageCommands)
{
    // The wizard's pages are in the pages module beside the program.
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, exe, MAX_PATH);
    *strrchr(exe, '\\') = 0;
    const CString savedPages = theGlobals.m_strPagesModule;
    // The path of the test program was cut at its last backslash above, which leaves its folder.
    // The old setting is kept and put back at the end, because the module path is global.
    theGlobals.m_strPagesModule = CString(exe) + "\\QXRPages.dll";
    struct Case
    {
        const char* name;
        // Every link but the last must leave the wizard open; the last one ends it. The list
        // therefore needs at least one entry.
        std::vector<const char*> links;
        INT_PTR want;
        const char* wantPage;  // the page shown at the end, when the view exists
    };
    // The second case ends with a link in lower case, so commands must match in any case. The
    // third feeds an unknown command, an empty one and text without a colon, none of which may
    // close the wizard or change the page.
    const Case cases[] = {
        {"empty identity", {"KEVENT:KE_IDEMPTY"}, IDOK, "oewiz1.html"},
        {"second page, then new identity", {"KEVENT:KE_IDNOTEMPTY", "kevent:ke_sync_getit"}, 5010, "oewiz2.html"},
        {"unknown command ignored", {"KEVENT:KE_WHATEVER", "KEVENT:", "nocolon", "KEVENT:KE_CANCEL"}, IDCANCEL,
         "oewiz1.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowDialogs(1);
        CDlg_RestoreIdentityWizard dlg;
        std::string pageBeforeLast;
        const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
            qxtest::SaveWindowShot(hDlg, "restore_identity_wizard");
            // Written as i + 1 < size so that nothing is subtracted from an unsigned size. With a
            // single link the loop posts nothing, and only the final command below is sent.
            for (size_t i = 0; i + 1 < c.links.size(); ++i)
                PostPageCommand(hDlg, c.links[i]);
            // The commands were posted, so they are not handled until messages are pumped; without
            // this the checks below would run too early.
            qxtest::PumpMessages(50);
            EXPECT_TRUE(::IsWindow(hDlg));  // none of those ends it
            // Noted before the last command goes out, since that one ends the dialog.
            pageBeforeLast = static_cast<LPCSTR>(dlg.m_strPage);
            // Posted rather than sent: the modal loop handles it after the script has returned, so
            // the dialog does not end underneath the script.
            PostPageCommand(hDlg, c.links.back());
        });
        EXPECT_EQ(c.want, result);
        // The page name stays empty when the browser view could not be created; then only the
        // dialog's result is checked.
        if (!dlg.m_strPage.IsEmpty())
            EXPECT_EQ(c.wantPage, pageBeforeLast);
    }
    theGlobals.m_strPagesModule = savedPages;
}

TEST_F(RestoreDialogsTest, FileInformationShowsWhatTheCallerSet)
{
    ShowDialogs(1);
    CDlg_FileInformation dlg;
    dlg.m_strFolderName = "Inbox";
    dlg.m_strFileName = "Inbox.dbx";
    dlg.m_strFilePath = "C:\\Mail\\Inbox.dbx";
    dlg.m_strFileSize = "1.5 MB";
    // Given as a number, unlike the other fields, and turned into text by the dialog itself.
    dlg.m_nMessages = 42;
    const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
        EXPECT_EQ("Inbox", ItemText(hDlg, IDC_FI_FOLDER_NAME));
        EXPECT_EQ("Inbox.dbx", ItemText(hDlg, IDC_FI_FILE_NAME));
        EXPECT_EQ("C:\\Mail\\Inbox.dbx", ItemText(hDlg, IDC_FI_FILE_PATH));
        EXPECT_EQ("1.5 MB", ItemText(hDlg, IDC_FI_FILE_SIZE));
        EXPECT_EQ("42", ItemText(hDlg, IDC_FI_MESSAGES));
        qxtest::SaveWindowShot(hDlg, "file_information");
        Click(hDlg, IDOK);
    });
    EXPECT_EQ(IDOK, result);
}

// Saves the global mail login settings before each test and puts them back afterwards, because a
// confirmed dialog writes straight into them.
class MailAuthenticationTest : public RestoreDialogsTest
{
protected:
    void SetUp() override
    {
        CMRegistryData& settings = theGlobals.m_Registry;
        m_savedType = settings.SmtpAuthType;
        m_savedName = settings.SmtpAuthName;
        m_savedPass = settings.SmtpAuthPass;
    }
    void TearDown() override
    {
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.SmtpAuthType = m_savedType;
        settings.SmtpAuthName = m_savedName;
        settings.SmtpAuthPass = m_savedPass;
    }
    int m_savedType = 0;
    CString m_savedName, m_savedPass;
};

TEST_F(MailAuthenticationTest, EnablesLoginOnlyForAMethodAndStoresTheUserAsUserName)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.SmtpAuthType = 0;
    settings.SmtpAuthName.Empty();
    settings.SmtpAuthPass.Empty();

    ShowDialogs(1);
    m_prompts.Answer(IDOK);
    m_prompts.Answer(IDOK);
    CDlg_MailAuthentication dlg;
    const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
        EXPECT_EQ(4, ::SendDlgItemMessageA(hDlg, IDC_MA_TYPE, CB_GETCOUNT, 0, 0));
        // CB_SETCURSEL changes the selection without notifying the dialog, so CBN_SELCHANGE is
        // sent by hand for each type. Type 0 must disable the name, the password and their labels;
        // types 1 to 3 must enable them.
        for (int type = 0; type < 4; ++type) {
            SCOPED_TRACE(type);
            ::SendDlgItemMessageA(hDlg, IDC_MA_TYPE, CB_SETCURSEL, type, 0);
            ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_MA_TYPE, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, IDC_MA_TYPE)));
            for (int id : {IDC_MA_USER, IDC_MA_PASSWORD, IDC_MA_USER_LABEL, IDC_MA_PASSWORD_LABEL})
                EXPECT_EQ(type != 0, Enabled(hDlg, id)) << id;
        }
        ::SendDlgItemMessageA(hDlg, IDC_MA_TYPE, CB_SETCURSEL, 2, 0);
        // The loop ended on type 3, so the fields are already enabled when the selection moves to
        // 2.
        Click(hDlg, IDOK);  // no user name
        // A refusal puts the focus on the field that is missing, so the user can type at once.
        EXPECT_EQ(::GetDlgItem(hDlg, IDC_MA_USER), ::GetFocus());
        Type(hDlg, IDC_MA_USER, "mailer");
        Click(hDlg, IDOK);  // no password
        EXPECT_EQ(::GetDlgItem(hDlg, IDC_MA_PASSWORD), ::GetFocus());
        Type(hDlg, IDC_MA_PASSWORD, "s3cret");
        qxtest::SaveWindowShot(hDlg, "mail_authentication");
        Click(hDlg, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ((std::vector<std::string>{Text(IDS_ENTER_USERNAME), Text(IDS_ENTER_PASSWORD)}), BoxTexts(m_prompts));
    // The stored type is the position in the combo box, here the third entry.
    EXPECT_EQ(2, settings.SmtpAuthType);
    EXPECT_STREQ("mailer", settings.SmtpAuthName);
    EXPECT_STREQ("s3cret", settings.SmtpAuthPass);

    // Stored as the mailer reads it: the user in the clear, the password protected.
    const std::string key = "HKCU\\" + std::string(static_cast<LPCSTR>(settings.GetMainKeyPath()));
    qxtest::SavedKey saved(HKEY_CURRENT_USER, settings.GetMainKeyPath(), 1);
    HKEY hKey = NULL;
    // Makes sure the settings key exists before SaveRegistry writes to it.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, settings.GetMainKeyPath(), 0, NULL, 0, KEY_WRITE, NULL,
                                               &hKey, NULL));
    ::RegCloseKey(hKey);
    settings.SaveRegistry();
    const auto values = qxtest::RegQuery(key);
    ASSERT_EQ(1u, values.count("SmtpAuthName"));
    EXPECT_EQ("REG_SZ", values.at("SmtpAuthName").type);
    EXPECT_EQ("mailer", values.at("SmtpAuthName").data);
    ASSERT_EQ(1u, values.count("SmtpAuthPass"));
    EXPECT_EQ("REG_BINARY", values.at("SmtpAuthPass").type);
    // The password must not be readable in the stored bytes.
    EXPECT_EQ(std::string::npos, values.at("SmtpAuthPass").data.find("s3cret"));
    // reg.exe prints a DWORD in hexadecimal, so type 2 reads as 0x2.
    EXPECT_EQ("0x2", values.at("SmtpAuthType").data);
}

TEST_F(MailAuthenticationTest, NoMethodNeedsNoLoginAndCancelChangesNothing)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.SmtpAuthType = 1;
    settings.SmtpAuthName = "before";
    settings.SmtpAuthPass = "old";
    // Cancel has to come first: it leaves the settings alone, so the second round still finds
    // "before" in the name field. In the other order OK would already have stored type 0.
    for (int button : {IDCANCEL, IDOK}) {
        ShowDialogs(1);
        CDlg_MailAuthentication dlg;
        DoModalWith(dlg, [&](HWND hDlg) {
            EXPECT_EQ("before", ItemText(hDlg, IDC_MA_USER));
            ::SendDlgItemMessageA(hDlg, IDC_MA_TYPE, CB_SETCURSEL, 0, 0);
            Type(hDlg, IDC_MA_USER, "");
            Type(hDlg, IDC_MA_PASSWORD, "");
            Click(hDlg, button);
        });
        // After Cancel the type is still 1. After OK it is 0, accepted although name and password
        // are both empty.
        EXPECT_EQ(button == IDOK ? 0 : 1, settings.SmtpAuthType);
    }
    EXPECT_TRUE(BoxTexts(m_prompts).empty());
}

}  // namespace

namespace {

// The sample mail folders lie outside the test program, in a folder named by an environment
// variable. The tests that need them fail at their start when it is not set.
std::string DbxFixtures()
{
    return qxtest::FixtureFolder("QX_DBX_FIXTURES");
}

// Reads column 1, the subject, from top to bottom, giving the current sort order in a form that
// can be compared.
std::vector<std::string> SubjectColumn(CCheckListCtrl* pList)
{
    std::vector<std::string> subjects;
    for (int row = 0; row < pList->GetItemCount(); ++row)
        subjects.push_back(std::string(pList->GetItemText(row, 1)));
    return subjects;
}

// Clears the old selection first, so exactly the given rows end up selected. An empty list of rows
// simply clears it.
void SelectRows(CCheckListCtrl* pList, const std::vector<int>& rows)
{
    for (int row = 0; row < pList->GetItemCount(); ++row)
        pList->SetItemState(row, 0, LVIS_SELECTED);
    for (int row : rows)
        pList->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

// Finds a row by its subject, because sorting moves the messages and a fixed row number would not
// stay valid. Gives -1 when there is no such subject.
int RowOf(CCheckListCtrl* pList, const char* subject)
{
    for (int row = 0; row < pList->GetItemCount(); ++row)
        if (pList->GetItemText(row, 1) == subject)
            return row;
    return -1;
}

}  // namespace

TEST(ViewFolderEmailsNames, SubjectsMakeSafeFileNames)
{
    struct Case
    {
        const char* subject;
        // Whether the name is for one of several messages. For a single one the text after the
        // last dot is dropped as an extension before .eml is added; for several the subject is
        // kept whole.
        BOOL several;
        const char* want;
    };
    // Characters that Windows forbids in names, and control characters, are dropped: "Re: a/b?"
    // becomes "Re ab". Device names get an underscore in front, even after an extension is cut, so
    // "con.txt" gives "_con.eml". COM10 is not a device name and stays. A subject with nothing
    // left becomes "_", and an existing .EML is not doubled.
    const Case kCases[] = {
        {"Re: a/b?", FALSE, "Re ab.eml"},          {"a.b.c", FALSE, "a.b.eml"},
        {"a.b.c", TRUE, "a.b.c.eml"},              {"x.EML", TRUE, "x.EML"},
        {"Say \"hello\"", TRUE, "Say hello.eml"},  {"tab\there\x01", FALSE, "tabhere.eml"},
        {"CON", TRUE, "_CON.eml"},                 {"con.txt", FALSE, "_con.eml"},
        {"LPT1", FALSE, "_LPT1.eml"},              {"COM10", FALSE, "COM10.eml"},
        {"", FALSE, "_.eml"},                      {"???", TRUE, "_.eml"},
        {"<|*>", FALSE, "_.eml"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.subject);
        EXPECT_EQ(c.want, std::string(CDlg_ViewFolderEmails::MessageFileName(c.subject, c.several)));
    }
}

// A fixture folder's messages: listed, sorted by Received both ways,
// previewed, and saved alone and together; the .eml files are read by
// Python's email package afterwards (eml_check.py).
TEST_F(RestoreDialogsTest, ViewFolderEmailsListsSortsAndSavesMessages)
{
    ASSERT_FALSE(DbxFixtures().empty()) << "QX_DBX_FIXTURES is not set";
    const std::string out = qxtest::TestFolder();
    // SaveSelected is tried in both its forms: with a full file name for a single message, and
    // with a folder for several.
    const std::string one = out + "\\one";
    const std::string all = out + "\\all";
    CreateDirectoryA(one.c_str(), NULL);
    CreateDirectoryA(all.c_str(), NULL);
    theColors.LoadColors();  // the header band's colours, as at the program's start
    ShowDialogs(1);
    CDlg_ViewFolderEmails dlg;
    dlg.SetFolderFile((DbxFixtures() + "\\messages\\inbox.dbx").c_str());
    dlg.m_strFolderName = "Inbox";
    dlg.m_strFileName = "Inbox.dbx";
    std::string preview;
    const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
        CCheckListCtrl* pList = dlg.GetList();
        ASSERT_EQ(4, pList->GetItemCount());
        EXPECT_EQ("4 Message(s)", ItemText(hDlg, IDC_VFE_COUNT));
        EXPECT_EQ("Ann Example", std::string(pList->GetItemText(0, 0)));
        EXPECT_EQ("Work", std::string(pList->GetItemText(0, 2)));
        // Only the date part is compared; the time of day after it is left out.
        EXPECT_EQ("03/01/2004", std::string(pList->GetItemText(0, 3)).substr(0, 10));
        EXPECT_FALSE(Enabled(hDlg, IDC_VFE_SAVE));
        // By Received: the undated one counts as time 0.
        const std::vector<std::string> oldestFirst = {"Say \"hello\"", "Re: a/b?", "Quarterly report", "CON"};
        // The test does not assume which direction the first sort takes. It asks that the second
        // sort be the exact reverse of the first and that one of the two be oldest first.
        pList->Sort(3);
        const std::vector<std::string> first = SubjectColumn(pList);
        pList->Sort(3);
        const std::vector<std::string> second = SubjectColumn(pList);
        EXPECT_EQ(std::vector<std::string>(first.rbegin(), first.rend()), second);
        EXPECT_TRUE(first == oldestFirst || second == oldestFirst);

        SelectRows(pList, {RowOf(pList, "Quarterly report")});
        // Lets the dialog handle the new selection before the button and the preview are checked.
        qxtest::PumpMessages(50);
        EXPECT_TRUE(Enabled(hDlg, IDC_VFE_SAVE));
        // Kept outside the script so that the file can be looked for again once the dialog has
        // closed.
        preview = dlg.GetPreviewPath();
        EXPECT_NE(std::string::npos, qxtest::ReadFileBytes(preview).find("Subject: Quarterly report\n"));
        qxtest::SaveWindowShot(hDlg, "view_folder_emails");

        SelectRows(pList, {RowOf(pList, "Re: a/b?")});
        dlg.SaveSelected((one + "\\" + std::string(CDlg_ViewFolderEmails::MessageFileName("Re: a/b?", FALSE))).c_str());
        // With all four rows selected, their order after sorting does not matter.
        SelectRows(pList, {0, 1, 2, 3});
        dlg.SaveSelected(all.c_str());
        dlg.SaveSelected(all.c_str());  // again: the second copies get "(1)"
        Click(hDlg, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(preview));  // gone with the dialog
    EXPECT_EQ(1u, m_prompts.Seen().size());  // the dialog itself, no failure box

    struct Saved
    {
        std::string file;
        const char* subject;
        const char* from;
    };
    // A selection of the files written. Names ending in "(1)" come from the second save into the
    // same folder, which must not overwrite the first.
    const std::vector<Saved> saved = {
        {one + "\\Re ab.eml", "Re: a/b?", "Bob Example <bob@example.org>"},
        {all + "\\Quarterly report.eml", "Quarterly report", "Ann Example <ann@example.org>"},
        {all + "\\Quarterly report(1).eml", "Quarterly report", "Ann Example <ann@example.org>"},
        {all + "\\Re ab.eml", "Re: a/b?", "Bob Example <bob@example.org>"},
        {all + "\\Say hello.eml", "Say \"hello\"", "Cid Example <cid@example.org>"},
        {all + "\\_CON.eml", "CON", "Dee Example <dee@example.org>"},
        {all + "\\_CON(1).eml", "CON", "Dee Example <dee@example.org>"},
    };
    std::string manifest;
    // Optional: when this variable names a folder, copies of the messages are left there for the
    // separate check. Without it the test still verifies that the files exist and how their lines
    // end.
    const char* pOracle = getenv("QX_EML_ORACLE");
    const std::string oracle = pOracle != NULL ? pOracle : "";
    if (!oracle.empty())
        SHCreateDirectoryExA(NULL, (oracle + "\\eml").c_str(), NULL);
    int n = 0;
    for (const Saved& s : saved) {
        SCOPED_TRACE(s.file);
        const std::string bytes = qxtest::ReadFileBytes(s.file);
        ASSERT_NE("<missing>", bytes);
        // Lines end in a bare line feed, with no carriage return anywhere.
        EXPECT_EQ(std::string::npos, bytes.find('\r'));
        if (!oracle.empty()) {
            // Numbered names are needed because "Re ab.eml" exists in both source folders and
            // would collide in the single output folder.
            const std::string name = "m" + std::to_string(n++) + ".eml";
            qxtest::WriteFileBytes(oracle + "\\eml\\" + name, bytes);
            // One line per message, separated by tabs: file name, expected subject, expected
            // sender. The first line begins with "m0.eml", followed by "Re: a/b?".
            manifest += name + "\t" + s.subject + "\t" + s.from + "\n";
        }
    }
    if (!oracle.empty())
        qxtest::WriteFileBytes(oracle + "\\eml\\manifest.txt", manifest);
}

// Print and Print Preview work on the message shown: nothing without a row;
// with one, Print asks for a printer (none chosen here: nothing printed) and
// Print Preview shows the message on its sheet until closed.
TEST_F(RestoreDialogsTest, ViewFolderEmailsPrintsAndPreviewsTheShownMessage)
{
    ASSERT_FALSE(DbxFixtures().empty()) << "QX_DBX_FIXTURES is not set";
    int printers = 0;
    // Replaces the printer dialog: it counts the requests and returns no device context, as when
    // the user cancels. The previous chooser is put back at the end.
    HtmlPrinterChooser previous = SetHtmlPrinterChooser([&](HWND) {
        ++printers;
        return static_cast<HDC>(NULL);
    });
    ShowDialogs(1);
    CDlg_ViewFolderEmails dlg;
    dlg.SetFolderFile((DbxFixtures() + "\\messages\\inbox.dbx").c_str());
    std::string caption;
    bool dialogDisabled = false;
    const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
        CCheckListCtrl* pList = dlg.GetList();
        ASSERT_EQ(4, pList->GetItemCount());
        // Nothing is selected, so neither button may ask for a printer or open a preview window.
        SelectRows(pList, {});
        Click(hDlg, IDC_VFE_PRINT);
        Click(hDlg, IDC_VFE_PRINT_PREVIEW);
        EXPECT_EQ(0, printers);
        EXPECT_EQ(nullptr, ::FindWindowA(kHtmlPreviewClass, NULL));

        SelectRows(pList, {RowOf(pList, "Quarterly report")});
        qxtest::PumpMessages(50);
        Click(hDlg, IDC_VFE_PRINT);
        EXPECT_EQ(1, printers);
        {
            // Prepared before the click because the click does not return while the preview is
            // open. The first function tells when the preview is visible; the second then examines
            // it and closes it.
            qxtest::TimerSteps steps({{[] {
                                           HWND hPreview = ::FindWindowA(kHtmlPreviewClass, NULL);
                                           return hPreview != NULL && ::IsWindowVisible(hPreview);
                                       },
                                       [&] {
                                           HWND hPreview = ::FindWindowA(kHtmlPreviewClass, NULL);
                                           char text[128] = "";
                                           ::GetWindowTextA(hPreview, text, sizeof(text));
                                           caption = text;
                                           // The preview is modal: the mail dialog must be
                                           // disabled while it is open and enabled again
                                           // afterwards, which is checked after the click returns.
                                           dialogDisabled = !::IsWindowEnabled(hDlg);
                                           ::UpdateWindow(hPreview);
                                           qxtest::SaveWindowShot(hPreview, "view_folder_emails_print_preview");
                                           ::PostMessageA(hPreview, WM_KEYDOWN, VK_ESCAPE, 0);
                                       }}});
            // Returns only after the posted Escape key has closed the preview, so the step must
            // have been taken by the next line.
            Click(hDlg, IDC_VFE_PRINT_PREVIEW);
            EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
        }
        EXPECT_TRUE(::IsWindowEnabled(hDlg));
        Click(hDlg, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("Print Preview - Page 1 of 1", caption);
    EXPECT_TRUE(dialogDisabled);
    SetHtmlPrinterChooser(previous);
}

// Damaged folders: a count the file cannot back lists nothing; a message
// whose text cannot be read is named after the save instead of passing
// silently, and the others are saved.
TEST_F(RestoreDialogsTest, ViewFolderEmailsOverDamagedFolders)
{
    ASSERT_FALSE(DbxFixtures().empty()) << "QX_DBX_FIXTURES is not set";
    {
        ShowDialogs(1);
        CDlg_ViewFolderEmails dlg;
        dlg.SetFolderFile((DbxFixtures() + "\\messages\\huge_count.dbx").c_str());
        DoModalWith(dlg, [&](HWND hDlg) {
            // The count claimed by the file is not believed: the dialog opens normally with an
            // empty list and reports 0 messages.
            EXPECT_EQ(0, dlg.GetList()->GetItemCount());
            EXPECT_EQ("0 Message(s)", ItemText(hDlg, IDC_VFE_COUNT));
            Click(hDlg, IDOK);
        });
    }
    const std::string all = qxtest::TestFolder();
    ShowDialogs(1);
    // One answer for each of the two saves below, as both end with a box naming the messages that
    // failed.
    m_prompts.Answer(IDOK);
    m_prompts.Answer(IDOK);
    CDlg_ViewFolderEmails dlg;
    dlg.SetFolderFile((DbxFixtures() + "\\messages\\text_loop.dbx").c_str());
    DoModalWith(dlg, [&](HWND hDlg) {
        CCheckListCtrl* pList = dlg.GetList();
        // All four messages are listed although the text of one cannot be read; the damage shows
        // only when that message is saved.
        ASSERT_EQ(4, pList->GetItemCount());
        SelectRows(pList, {0, 1, 2, 3});
        dlg.SaveSelected(all.c_str());
        // A folder that is not there: nothing can be written.
        dlg.SaveSelected((all + "\\gone").c_str());
        Click(hDlg, IDOK);
    });
    const std::vector<qxtest::SeenPrompt>& seen = m_prompts.Seen();
    // m_prompts also recorded the dialog of the first block, so the entries are dialog, dialog,
    // box, box, and the boxes are at 2 and 3.
    ASSERT_EQ(4u, seen.size());  // both dialogs, then the two boxes
    EXPECT_EQ("These messages could not be saved:\nCON\n", seen[2].text);
    // With no folder to write to, all four fail and are named in a single box rather than in one
    // box each.
    EXPECT_EQ("These messages could not be saved:\nQuarterly report\nRe: a/b?\nSay \"hello\"\nCON\n", seen[3].text);
    EXPECT_NE("<missing>", qxtest::ReadFileBytes(all + "\\Quarterly report.eml"));
    // A message that failed must not leave a file behind that looks like a saved one.
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(all + "\\_CON.eml"));
}

// The identity a backed-up one goes into: nothing chosen without a row, a
// taken identity refused with its message each time, a free one chosen;
// Cancel chooses nothing.
TEST_F(CreateIdentityTest, SelectIdentityRefusesATakenOne)
{
    CDataOEManager manager;
    CString freeId, takenId;
    ASSERT_LE(0, manager.CreateIdentity("Main Identity", takenId));
    ASSERT_LE(0, manager.CreateIdentity("Travel", freeId));
    // Stands for an identity from the backup. The dialog must leave it out of the list, which is
    // why only two rows are expected below although the manager holds three identities.
    CDataOEIdentity* pArchived = manager.AddIdentity("Old laptop", "{0}");
    // Pointing the archived identity at the first one is what makes that one taken.
    pArchived->SetTargetIdentity(manager.GetIdentity(0));

    ShowDialogs(1);
    m_prompts.Answer(IDOK);
    m_prompts.Answer(IDOK);
    CDlg_SelectIdentity dlg(NULL, &manager);
    const INT_PTR result = DoModalWith(dlg, [&](HWND hDlg) {
        CCheckListCtrl* pList = dlg.GetList();
        ASSERT_EQ(2, pList->GetItemCount());
        EXPECT_EQ("Main Identity", std::string(pList->GetItemText(0, 0)));
        Click(hDlg, IDOK);  // no row: nothing
        EXPECT_TRUE(::IsWindow(hDlg));
        SelectRows(pList, {0});
        qxtest::SaveWindowShot(hDlg, "select_identity");
        // Pressed twice on the same row to show that the refusal is repeated and the first one did
        // not let the choice through.
        Click(hDlg, IDOK);
        Click(hDlg, IDOK);
        EXPECT_TRUE(::IsWindow(hDlg));
        SelectRows(pList, {1});
        Click(hDlg, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    // Row 1 is the manager's identity 1, the free one. The dialog hands back the manager's own
    // object, not a copy.
    EXPECT_EQ(manager.GetIdentity(1), dlg.m_pSelected);
    EXPECT_EQ((std::vector<std::string>{Text(IDS_IDENTITY_TAKEN), Text(IDS_IDENTITY_TAKEN)}), BoxTexts(m_prompts));

    ShowDialogs(1);
    // A second dialog over the same manager, so the choice made in the first one must not carry
    // over.
    CDlg_SelectIdentity cancelled(NULL, &manager);
    EXPECT_EQ(IDCANCEL, DoModalWith(cancelled, [&](HWND hDlg) { Click(hDlg, IDCANCEL); }));
    EXPECT_TRUE(cancelled.m_pSelected == NULL);
}
