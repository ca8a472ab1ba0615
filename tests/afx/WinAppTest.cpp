/*
 * Runs the application object through the library's entry points: AfxWinMain, a modal dialog, the
 * registry profile and the command line parser. The application classes count the calls they
 * receive, and the tests compare the counts with what one run should give. Constructing an
 * application changes process-wide state, including the application name, so each test puts an
 * AppNameGuard on the stack before its application; the guard is then destroyed after it and
 * restores the name.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "test_window_res.h"

namespace {

// InitInstance returns initResult, so the same class drives a run that stops after initialisation
// (FALSE) and one that goes on to the message loop (TRUE).
class CTestApp : public CWinApp
{
public:
    CTestApp() : CWinApp("QxTestApp") {}

    BOOL initResult = FALSE;
    int nInit = 0;
    int nExit = 0;

    BOOL InitInstance() override
    {
        ++nInit;
        return initResult;
    }
    // The base version still runs, but its result is dropped. The fixed 7 lets the test see that
    // AfxWinMain's result came from here.
    int ExitInstance() override
    {
        ++nExit;
        CWinApp::ExitInstance();
        return 7;
    }
};

// Keeps the process-wide application name of the other tests.
class AppNameGuard
{
public:
    AppNameGuard() : m_name(AfxGetAppName()) {}
    ~AppNameGuard() { AfxSetAppName(m_name); }

private:
    // A copy of its own, so the saved name survives whatever the application under test does to
    // the global one.
    CString m_name;
};

// Counts the keys it sees, as the main program hands them to its main dialog.
class CKeyApp : public CTestApp
{
public:
    int nKeys = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Counted before the base call, because that call may consume the key: the Escape that
        // closes the dialog has to be counted too.
        if (pMsg->message == WM_KEYDOWN)
            ++nKeys;
        return CWinApp::PreTranslateMessage(pMsg);
    }
};

class CKeyDlg : public CDialog
{
public:
    CKeyDlg() : CDialog(IDD_TEST_DDX) {}
    // The messages are posted, not sent, so they wait for DoModal's loop and pass through
    // PreTranslateMessage; a sent message would go straight to the window procedure. The Escape
    // also ends the dialog, so no user is needed.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // a message no window translates
        ::PostMessageA(::GetDlgItem(m_hWnd, IDC_DDX_NAME), WM_KEYDOWN, VK_ESCAPE, 1);
        return TRUE;
    }
};

class CRecordingInfo : public CCommandLineInfo
{
public:
    std::vector<std::string> calls;
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override
    {
        // Turns a call into one comparable string: a switch p that is not last gives "flag p", a
        // final doc.txt gives "doc.txt (last)".
        calls.push_back(std::string(bFlag ? "flag " : "") + pszParam + (bLast ? " (last)" : ""));
        CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
};

}  // namespace

TEST(WinApp, WinMainRunsInitRunAndExit)
{
    // InitInstance FALSE: the program's dialog has run, ExitInstance ends it.
    // TRUE without a main window: the message loop ends at once.
    const BOOL kInitResults[] = {FALSE, TRUE};
    for (BOOL init : kInitResults) {
        SCOPED_TRACE(init);
        AppNameGuard guard;
        {
            // The inner scope ends the application before the guard, so the checks after it can
            // see both global pointers back at null.
            CTestApp app;
            app.initResult = init;
            // The constructor alone registers the object; AfxWinMain has not run yet.
            EXPECT_EQ(AfxGetApp(), &app);
            EXPECT_EQ(AfxGetThread(), &app);
            EXPECT_EQ(AfxGetMainWnd(), (CWnd*)NULL);
            char args[] = "-e -job Daily";
            EXPECT_EQ(AfxWinMain(::GetModuleHandleA(NULL), NULL, args, SW_SHOW), 7);
            EXPECT_EQ(app.nInit, 1);
            EXPECT_EQ(app.nExit, 1);
            EXPECT_STREQ(app.m_lpCmdLine, "-e -job Daily");
            // These two names follow the executable's file name, so renaming the test program
            // breaks them. The application name stays the one given to the constructor.
            EXPECT_STREQ(app.m_pszExeName, "test_afx");
            EXPECT_STREQ(app.m_pszProfileName, "test_afx.INI");
            EXPECT_STREQ(AfxGetAppName(), "QxTestApp");
        }
        EXPECT_EQ(AfxGetApp(), (CWinApp*)NULL);
        EXPECT_EQ(AfxGetThread(), (CWinThread*)NULL);
    }
}

TEST(WinApp, ModalDialogMessagesPassThroughTheApplication)
{
    // Also before there is a main window (a dialog shown ahead of it).
    for (BOOL asMainWindow : {TRUE, FALSE}) {
        SCOPED_TRACE(asMainWindow);
        qxtest::AllowDialogs allow;
        AppNameGuard guard;
        CKeyApp app;
        CKeyDlg dlg;
        // In the FALSE pass the pointer is null from the start, so the null check after DoModal
        // tells something only in the TRUE pass.
        app.m_pMainWnd = asMainWindow ? &dlg : NULL;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // Escape, through the dialog's own translation
        EXPECT_EQ(app.nKeys, 1);
        // The main window's end is the program's: its loop is told to quit.
        EXPECT_EQ(app.m_pMainWnd, (CWnd*)NULL);
        MSG quit;
        // WM_QUIT must be waiting in the TRUE pass and absent in the other. PM_REMOVE takes it out
        // of the queue, or the next message loop on this thread would end at once.
        EXPECT_EQ(asMainWindow, ::PeekMessageA(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
        // dlg is destroyed before app, so the application must not be left pointing at it even
        // when the check above failed.
        app.m_pMainWnd = NULL;
    }
}

TEST(WinApp, ProfileInTheRegistry)
{
    AppNameGuard guard;
    CTestApp app;
    char args[] = "";
    app.SetCurrentHandles(::GetModuleHandleA(NULL), args, SW_SHOW);
    // Moves the profile from an INI file to the registry: the profile name is now the application
    // name, where the first test, without a key, sees "test_afx.INI".
    app.SetRegistryKey("QxTest");
    EXPECT_STREQ(app.m_pszProfileName, "QxTestApp");
    EXPECT_TRUE(app.WriteProfileString("Placement", "Main", "1,2,3,4,1,0"));
    EXPECT_TRUE(app.WriteProfileInt("Placement", "Count", 12));
    EXPECT_STREQ(app.GetProfileString("Placement", "Main"), "1,2,3,4,1,0");
    EXPECT_EQ(app.GetProfileInt("Placement", "Count", 0), 12u);
    // A missing entry and a missing section both give the caller's default.
    EXPECT_STREQ(app.GetProfileString("Placement", "Missing", "dflt"), "dflt");
    EXPECT_EQ(app.GetProfileInt("Nowhere", "Count", 5), 5u);

    // Where the registry says it is.
    char value[64] = "";
    DWORD size = sizeof(value);
    // Read with the plain API, so that a wrong path used alike for writing and reading cannot go
    // unnoticed.
    EXPECT_EQ(::RegGetValueA(HKEY_CURRENT_USER, "Software\\QxTest\\QxTestApp\\Placement", "Main", RRF_RT_REG_SZ,
                             NULL, value, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(value, "1,2,3,4,1,0");
    // A null entry name removes the whole section, which is why "Main" then reads as empty.
    EXPECT_TRUE(app.WriteProfileString("Placement", NULL, NULL));
    EXPECT_STREQ(app.GetProfileString("Placement", "Main"), "");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QxTest");
}

TEST(WinApp, CommandLineInfo)
{
    struct Param
    {
        const char* text;
        BOOL bFlag;
    };
    struct Case
    {
        const char* name;
        std::vector<Param> params;
        int shellCommand;
        const char* fileName;
        BOOL bShowSplash;
    };
    // In the print row the file name follows the switch and must not turn the command back into
    // FileOpen. Unknown switches must leave the same state as no parameters.
    const Case kCases[] = {
        {"nothing", {}, CCommandLineInfo::FileNew, "", TRUE},
        {"a file", {{"C:\\a.qxr", FALSE}}, CCommandLineInfo::FileOpen, "C:\\a.qxr", TRUE},
        {"print a file", {{"p", TRUE}, {"doc.txt", FALSE}}, CCommandLineInfo::FilePrint, "doc.txt", TRUE},
        {"embedded", {{"Embedding", TRUE}}, CCommandLineInfo::FileNew, "", FALSE},
        {"unknown switch", {{"e", TRUE}, {"job", TRUE}}, CCommandLineInfo::FileNew, "", TRUE},
        {"register", {{"RegServer", TRUE}}, CCommandLineInfo::AppRegister, "", TRUE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CCommandLineInfo info;
        // Only the final parameter is marked last: with two, i = 0 compares 1 with 2 and i = 1
        // compares 2 with 2. The empty list makes no call, so its row checks the constructor's
        // defaults.
        for (size_t i = 0; i < c.params.size(); i++)
            info.ParseParam(c.params[i].text, c.params[i].bFlag, i + 1 == c.params.size());
        EXPECT_EQ(info.m_nShellCommand, c.shellCommand);
        EXPECT_STREQ(info.m_strFileName, c.fileName);
        EXPECT_EQ(info.m_bShowSplash, c.bShowSplash);
    }

    // ParseCommandLine hands over the C run time's arguments.
    AppNameGuard guard;
    CTestApp app;
    CRecordingInfo recorded;
    app.ParseCommandLine(recorded);
    std::vector<std::string> want;
    // Starts at 1 to leave out the program's own name. The expected list is built from the real
    // arguments, so the test holds however the program was started; a final "-x" becomes "flag x
    // (last)".
    for (int i = 1; i < __argc; i++) {
        std::string arg = __argv[i];
        bool flag = arg[0] == '-' || arg[0] == '/';
        want.push_back((flag ? "flag " + arg.substr(1) : arg) + (i + 1 == __argc ? " (last)" : ""));
    }
    EXPECT_EQ(recorded.calls, want);
}
