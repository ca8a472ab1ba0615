// KScript's window: driven in this process through its controls (with the
// prompt and outside-actions seams answering), and the program itself run
// whole under the display.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "COutsideActions.h"
#include "CScriptCompilerDlg.h"
#include "CompilerTestSupport.h"
#include "KScriptResource.h"
#include "TestSupport.h"

namespace {

// A complete source that compiles without a report. Its file name, not the program name inside it,
// decides the name of the output.
const char kGood[] =
    "<Backup><Program><Main><Name>Office</Name></Main><Version><Min>ALL</Min><Max>ALL</Max></Version>"
    "<Path><FileName>office.exe</FileName><Type>1</Type><KeyName>office.exe</KeyName></Path>"
    "<Restore><RestorePath>$$P_PROGRAMFILES$$\\Office</RestorePath></Restore></Program></Backup>";
// Complete except for a File that has To but no From. The empty Version tag is enough to count as
// present, so the report is about the To element.
const char kToWithoutFrom[] =
    "<Backup><Program><Main><Name>Office</Name></Main><Version/>"
    "<Path><FileName>office.exe</FileName><Type>1</Type><KeyName>office.exe</KeyName></Path>"
    "<Files><File><To>C:\\Out</To></File></Files>"
    "<Restore><RestorePath>C:\\Office</RestorePath></Restore></Program></Backup>";
const char kToReport[] = "To wihtout From, Must write from tag\r\nIn Line:\r\n<To>C:\\Out</To>";
// The trailing space belongs to the caption, which FindWindowOf compares exactly.
const char kAppTitle[] = "Compilateur Kelvane Script ";

// The steps to run while DoModal blocks the test. They capture the test's locals by reference, so
// the function must not outlive the test that set it.
std::function<void()> g_script;

// Called from the dialog's own message loop, since the timer has no window and its message is
// dispatched to this function.
void CALLBACK RunScript(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    // Stopped first, because the script can open further modal boxes whose loops would deliver the
    // timer again.
    KillTimer(NULL, idEvent);
    std::function<void()> script;
    // Empties the global before the script runs, so a second entry would find nothing to do.
    script.swap(g_script);
    if (script)
        script();
}

// WM_GETTEXT is used because the system copies its text between processes, so this reads controls
// of the launched program as well as those of a dialog in this process. Text beyond 2047
// characters is cut.
std::string ItemText(HWND hDlg, int id)
{
    char text[2048] = "";
    SendMessageA(GetDlgItem(hDlg, id), WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

void SetItemText(HWND hDlg, int id, const std::string& text)
{
    SendMessageA(GetDlgItem(hDlg, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Returns only when the handler has finished, so results can be read on the next line. That suits
// a dialog in this process whose boxes are answered by the scripted prompts; with the launched
// program the tests post the command instead.
void Click(HWND hDlg, int id)
{
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
}

// Installs itself on construction and puts the previous actions back on destruction, so it must
// live as long as the dialog that may ask for help.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void DisplayHelpTopic(HWND, LPCSTR path) override { helpPaths.push_back(path); }
    std::vector<std::string> helpPaths;

private:
    COutsideActions* m_pPrevious;
};

// Returns the folder without a trailing backslash: C:\bin\tests.exe gives C:\bin.
std::string BinFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir = path;
    return dir.substr(0, dir.rfind('\\'));
}

class KScriptWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kstest::UseCompilerResources();
        m_folder = qxtest::TestFolder();
    }
    std::string m_folder;
};

// Runs one dialog through two good compiles, a faulty source, an absent source and the help
// button, in that order. Later steps rely on what earlier ones left in the folder and in the
// fields.
TEST_F(KScriptWindow, CompilesReportsAndOpensHelp)
{
    const std::string good = kstest::WriteSource(m_folder, "office.xml", kGood);
    const std::string bad = kstest::WriteSource(m_folder, "broken.xml", kToWithoutFrom);
    qxtest::AllowDialogs allow;
    // Answers are used up in the order the prompts appear. The two successful compiles raise none,
    // which leaves three in all.
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);  // the window itself
    prompts.Answer(IDOK);             // "Error" after the broken source
    prompts.Answer(IDOK);             // no such source
    RecordedActions actions;

    CScriptCompilerDlg dlg;
    g_script = [&]() {
        // Fetched inside the script, because the window exists only while DoModal is running.
        HWND h = dlg.GetSafeHwnd();
        // The About item sits in the system menu.
        char about[64] = "";
        GetMenuStringA(GetSystemMenu(h, FALSE), IDM_KS_ABOUTBOX, about, sizeof(about), MF_BYCOMMAND);
        EXPECT_STREQ("&About KScript...", about);

        SetItemText(h, IDC_KS_SOURCE, good);
        CheckDlgButton(h, IDC_KS_UNIQUE, BST_CHECKED);
        Click(h, IDC_KS_COMPILE);
        EXPECT_EQ("The operation was successful", ItemText(h, IDC_KS_RESULT));
        EXPECT_EQ(m_folder + "\\office.kpc", ItemText(h, IDC_KS_OUTPUT));
        qxtest::SaveWindowShot(h, "kscript_success");
        // The same source again: office.kpc now exists and the unique box is checked, so the name
        // moves on to office(1).kpc.
        Click(h, IDC_KS_COMPILE);
        EXPECT_EQ(m_folder + "\\office(1).kpc", ItemText(h, IDC_KS_OUTPUT));

        SetItemText(h, IDC_KS_SOURCE, bad);
        Click(h, IDC_KS_COMPILE);
        EXPECT_EQ(kToReport, ItemText(h, IDC_KS_RESULT));
        // The name that would have been written; nothing is.
        EXPECT_EQ(m_folder + "\\broken.kpc", ItemText(h, IDC_KS_OUTPUT));
        qxtest::SaveWindowShot(h, "kscript_error");

        // An absent source is answered by a prompt before anything is compiled, so the result
        // field should still show the report for broken.xml.
        SetItemText(h, IDC_KS_SOURCE, m_folder + "\\absent.xml");
        Click(h, IDC_KS_COMPILE);
        EXPECT_EQ(kToReport, ItemText(h, IDC_KS_RESULT));  // untouched

        Click(h, IDC_KS_HELP);
        Click(h, IDOK);
    };
    // Has to be set before DoModal, which returns only after the script has clicked OK.
    SetTimer(NULL, 0, 10, RunScript);
    EXPECT_EQ(IDOK, dlg.DoModal());
    // Drops the references to locals in case the timer never fired.
    g_script = nullptr;

    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(m_folder + "\\broken.kpc"));
    EXPECT_NE("<missing>", qxtest::ReadFileBytes(m_folder + "\\office(1).kpc"));
    const std::vector<qxtest::SeenPrompt>& seen = prompts.Seen();
    // Fatal, because the lines below index the list.
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(static_cast<UINT>(IDD_KS_MAIN), seen[0].templateId);
    EXPECT_EQ("Error", seen[1].text);
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_KS_NO_SOURCE)), seen[2].text);
    ASSERT_EQ(1u, actions.helpPaths.size());
    EXPECT_EQ(BinFolder() + "\\help.chm::/KScript/introduction.html", actions.helpPaths[0]);
}

// The search conditions and the result passed through EnumWindows. The strings are borrowed from
// the caller and must not be NULL; an empty string matches any text.
struct WindowSearch
{
    DWORD pid;
    const std::string* caption;
    const std::string* message;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match. The process id keeps out dialogs of
// other programs with the same caption, and #32770 is the window class of standard dialogs and
// message boxes.
BOOL CALLBACK FindWindowOf(HWND h, LPARAM l)
{
    WindowSearch* s = reinterpret_cast<WindowSearch*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char cls[32] = "", text[256] = "", body[512] = "";
    GetClassNameA(h, cls, sizeof(cls));
    GetWindowTextA(h, text, sizeof(text));
    // A dialog without this control leaves body empty, which can match only when no message was
    // asked for.
    GetDlgItemTextA(h, 0xFFFF, body, sizeof(body));
    if (pid == s->pid && strcmp(cls, "#32770") == 0 && IsWindowVisible(h) &&
        (s->caption->empty() || *s->caption == text) && (s->message->empty() || *s->message == body)) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

// Every fault of a source, through the window: its report in the result
// field, the "Error" box, and no output file.
TEST_F(KScriptWindow, EveryFaultShowsItsReport)
{
    const std::vector<kstest::FaultCase>& cases = kstest::FaultCases();
    qxtest::AllowDialogs allow;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    // One answer for each fault after the one for the window. The count checked at the end then
    // shows a fault that raised no box, or one box too many.
    for (size_t i = 0; i < cases.size(); ++i)
        prompts.Answer(IDOK);
    CScriptCompilerDlg dlg;
    g_script = [&]() {
        HWND h = dlg.GetSafeHwnd();
        for (size_t i = 0; i < cases.size(); ++i) {
            // Puts the source text into the failure output, since the loop index alone would not
            // tell which fault failed.
            SCOPED_TRACE(cases[i].source);
            // A separate name for each row, so the check for a missing output cannot be confused
            // by a file from another row: row 0 reads fault0.xml and would write fault0.kpc.
            const std::string name = "fault" + std::to_string(i);
            SetItemText(h, IDC_KS_SOURCE, kstest::WriteSource(m_folder, (name + ".xml").c_str(), cases[i].source));
            Click(h, IDC_KS_COMPILE);
            EXPECT_EQ(kstest::ExpectedReport(cases[i]), ItemText(h, IDC_KS_RESULT));
            EXPECT_EQ(m_folder + "\\" + name + ".kpc", ItemText(h, IDC_KS_OUTPUT));
            EXPECT_EQ("<missing>", qxtest::ReadFileBytes(m_folder + "\\" + name + ".kpc"));
        }
        Click(h, IDOK);
    };
    SetTimer(NULL, 0, 10, RunScript);
    EXPECT_EQ(IDOK, dlg.DoModal());
    g_script = nullptr;
    ASSERT_EQ(cases.size() + 1, prompts.Seen().size());
    for (size_t i = 1; i < prompts.Seen().size(); ++i)
        EXPECT_EQ("Error", prompts.Seen()[i].text);
}

// The program run whole: its boxes answered from here, as a person would.
class ProgramRun
{
public:
    explicit ProgramRun(const std::string& program)
    {
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        std::string folder = program.substr(0, program.rfind('\\'));
        // The path is passed as the application name with no command line, so spaces in it need no
        // quoting. The program starts in its own folder.
        m_started = CreateProcessA(program.c_str(), NULL, NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si, &m_pi) != 0;
    }
    // Gives the program ten seconds to end, then reports a failure and kills it, so a hung run
    // does not stay behind after the test. Nothing is waited for or closed if the start failed.
    ~ProgramRun()
    {
        if (!m_started)
            return;
        if (WaitForSingleObject(m_pi.hProcess, 10000) == WAIT_TIMEOUT) {
            ADD_FAILURE() << "the program did not end";
            TerminateProcess(m_pi.hProcess, 99);
        }
        CloseHandle(m_pi.hThread);
        CloseHandle(m_pi.hProcess);
    }
    bool Started() const { return m_started; }
    // Returns STILL_ACTIVE if the program has not ended within ms, which is the value callers test
    // against.
    DWORD ExitCode(DWORD ms)
    {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_pi.hProcess, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_pi.hProcess, &code);
        return code;
    }

    // A visible dialog window of the program whose caption or message is
    // what is asked for ("" = any).
    HWND WaitWindow(const std::string& caption, const std::string& message = "")
    {
        WindowSearch search = {m_pi.dwProcessId, &caption, &message, NULL};
        // Looks again every 50 ms for up to 20 seconds. The unsigned subtraction stays right when
        // the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
        for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(50)) {
            EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
            if (search.found)
                return search.found;
        }
        // Records the failure but goes on, so callers must check for NULL before they use the
        // handle.
        ADD_FAILURE() << "no window \"" << caption << "\" with \"" << message << "\"";
        return NULL;
    }

private:
    PROCESS_INFORMATION m_pi = {};
    bool m_started = false;
};

// Needed after a posted command, which returns before the program has handled it. A timeout only
// returns false; the caller reports it.
bool WaitText(HWND hDlg, int id, const std::string& text)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(20)) {
        if (ItemText(hDlg, id) == text)
            return true;
    }
    return false;
}

TEST_F(KScriptWindow, ProgramCompilesUniqueNamesAndShowsErrors)
{
    const std::string source = kstest::WriteSource(m_folder, "office.xml", kGood);
    const std::string bad = kstest::WriteSource(m_folder, "broken.xml", kToWithoutFrom);
    qxtest::AllowDialogs allow;
    ProgramRun run(BinFolder() + "\\KScript.exe");
    ASSERT_TRUE(run.Started());
    HWND h = run.WaitWindow("KScript");
    ASSERT_NE(nullptr, h);

    SetItemText(h, IDC_KS_SOURCE, source);
    SendMessageA(GetDlgItem(h, IDC_KS_UNIQUE), BM_SETCHECK, BST_CHECKED, 0);
    const char* const kNames[] = {"office.kpc", "office(1).kpc", "office(2).kpc"};
    for (const char* name : kNames) {
        // Cleared before each compile; otherwise the success text of the previous round would
        // satisfy WaitText at once.
        SetItemText(h, IDC_KS_RESULT, "");
        PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_KS_COMPILE, BN_CLICKED), 0);
        EXPECT_TRUE(WaitText(h, IDC_KS_RESULT, "The operation was successful")) << name;
        EXPECT_EQ(m_folder + "\\" + name, ItemText(h, IDC_KS_OUTPUT));
        EXPECT_NE("<missing>", qxtest::ReadFileBytes(m_folder + "\\" + name));
    }

    // A fault: its report in the window, then the "Error" box under the
    // program's title.
    SetItemText(h, IDC_KS_SOURCE, bad);
    // Posted, because the handler opens a modal box and a sent message would block this thread,
    // which has to answer that box.
    PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_KS_COMPILE, BN_CLICKED), 0);
    HWND box = run.WaitWindow(kAppTitle, "Error");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kToReport, ItemText(h, IDC_KS_RESULT));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(m_folder + "\\broken.kpc"));
    PostMessageA(box, WM_COMMAND, IDOK, 0);

    // Closing the window ends the program.
    EXPECT_TRUE(WaitText(h, IDC_KS_OUTPUT, m_folder + "\\broken.kpc"));
    // Lets the box go away first, so the OK for the main window is not handled inside the box's
    // message loop.
    for (DWORD start = GetTickCount(); IsWindow(box) && GetTickCount() - start < 5000;)
        Sleep(20);
    PostMessageA(h, WM_COMMAND, IDOK, 0);
    // Any exit code will do; the check is that the program ended within ten seconds.
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), run.ExitCode(10000));
}

TEST_F(KScriptWindow, ProgramWithoutItsResourceModuleSaysSoAndEnds)
{
    // The program and the libraries it needs, without KScriptLang.dll.
    const char* const kFiles[] = {"KScript.exe", "afxport.dll", "libstdc++-6.dll", "libgcc_s_dw2-1.dll",
                                  "libgcc_s_seh-1.dll", "libwinpthread-1.dll"};
    // Copy results are not checked, because the list names runtime libraries for more than one
    // kind of build and those not present are passed over.
    for (const char* file : kFiles)
        CopyFileA((BinFolder() + "\\" + file).c_str(), (m_folder + "\\" + file).c_str(), FALSE);
    qxtest::AllowDialogs allow;
    ProgramRun run(m_folder + "\\KScript.exe");
    ASSERT_TRUE(run.Started());
    // The message is matched whole, line break included.
    HWND box =
        run.WaitWindow(kAppTitle, "Error missing Reource file KScriptStrings.dll\nPlease re-install the Application");
    ASSERT_NE(nullptr, box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), run.ExitCode(10000));
}

}  // namespace
