// Whole runs of KelvaneUpdateA.exe: the test drives it as a user would,
// pressing Next and Cancel, reading the status line and the message boxes.
#include <afx.h>
#include <gtest/gtest.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "UpdateTestSupport.h"

using namespace updtest;

namespace {

// FindTop compares this with the whole window text, so a change to the program's title makes the
// constructor of Program time out after its 20 seconds.
const char kCaption[] = "KelvaneUpdate 1.0";

std::string Text(HWND hWnd)
{
    char text[512] = "";
    GetWindowTextA(hWnd, text, sizeof(text));
    return text;
}

// Passed to FindTop through the LPARAM of EnumWindows. The caller fills the first three fields and
// sets found to NULL, which still stands afterwards if no window matched.
struct Search
{
    DWORD pid;
    HWND exclude;
    const char* caption;  // NULL: any dialog other than exclude
    HWND found;
};

// Returning TRUE goes on to the next top-level window and FALSE ends the enumeration at the first
// match. "#32770" is the window class Windows gives to dialogs and message boxes alike, so one
// filter serves both. The process id keeps dialogs of other programs out.
BOOL CALLBACK FindTop(HWND hWnd, LPARAM lParam)
{
    Search* s = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    char cls[32] = "";
    GetClassNameA(hWnd, cls, sizeof(cls));
    if (pid != s->pid || strcmp(cls, "#32770") != 0 || !IsWindowVisible(hWnd) || hWnd == s->exclude)
        return TRUE;
    if (s->caption != NULL && Text(hWnd) != s->caption)
        return TRUE;
    s->found = hWnd;
    return FALSE;
}

struct ChildSearch
{
    int id;
    HWND found;
};

// EnumChildWindows also reaches children of children, so this finds a control on a page nested in
// the main window, where GetDlgItem sees direct children only. The visibility test passes over a
// control with the same id on a hidden page.
BOOL CALLBACK FindChild(HWND hWnd, LPARAM lParam)
{
    ChildSearch* s = reinterpret_cast<ChildSearch*>(lParam);
    if (GetDlgCtrlID(hWnd) == s->id && IsWindowVisible(hWnd)) {
        s->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The running program, seen from outside.
class Program
{
public:
    // Starts the program from the folder of the test executable and waits up to 20 seconds for its
    // window. A constructor cannot stop the test, so on failure m_main stays NULL and the tests
    // assert on it before they press anything.
    Program()
    {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string exe = path;
        // Keeps the path up to and including the last backslash: "C:\t\tests.exe" becomes
        // "C:\t\KelvaneUpdateA.exe".
        exe = exe.substr(0, exe.rfind('\\') + 1) + "KelvaneUpdateA.exe";
        STARTUPINFOA si = {sizeof(si)};
        if (!CreateProcessA(exe.c_str(), NULL, NULL, NULL, FALSE, 0, NULL, NULL, &si, &m_pi)) {
            ADD_FAILURE() << "cannot start " << exe;
            return;
        }
        m_main = WaitForWindow(kCaption, NULL, 20000);
        EXPECT_TRUE(m_main != NULL) << "no main window";
    }
    // The tests are expected to have brought the program to its end by now. One that still runs
    // counts as a failure and is terminated, so that it cannot disturb the next test. The NULL
    // handle means the process was never started.
    ~Program()
    {
        if (m_pi.hProcess == NULL)
            return;
        if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) {
            ADD_FAILURE() << "the program was still running";
            TerminateProcess(m_pi.hProcess, 1);
        }
        CloseHandle(m_pi.hProcess);
        CloseHandle(m_pi.hThread);
    }

    HWND WaitForWindow(const char* caption, HWND exclude, DWORD ms)
    {
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        for (DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
            Search s = {m_pi.dwProcessId, exclude, caption, NULL};
            EnumWindows(FindTop, reinterpret_cast<LPARAM>(&s));
            if (s.found != NULL)
                return s.found;
            // Serves as the 50 ms pause between two looks and also ends the wait at once if the
            // program exits, since no window can appear after that.
            if (WaitForSingleObject(m_pi.hProcess, 50) == WAIT_OBJECT_0)
                return NULL;
        }
        return NULL;
    }
    // The next message box's text; it is answered with OK.
    std::string NextBox(DWORD ms = 60000)
    {
        // With a NULL caption and the main window excluded, whichever other visible dialog the
        // process owns is taken for the message box.
        HWND hBox = WaitForWindow(NULL, m_main, ms);
        if (hBox == NULL)
            return "<no box>";
        Sleep(100);
        char text[512] = "";
        // 0xFFFF is the control id of the text in a standard message box. Read it before OK is
        // posted, because the box is gone afterwards.
        GetDlgItemTextA(hBox, 0xFFFF, text, sizeof(text));
        PostMessageA(hBox, WM_COMMAND, IDOK, 0);
        return text;
    }
    HWND Control(int id)
    {
        ChildSearch s = {id, NULL};
        EnumChildWindows(m_main, FindChild, reinterpret_cast<LPARAM>(&s));
        return s.found;
    }
    // Posted and not sent, so the test goes on at once even if the handler opens a message box and
    // waits in it. The command goes straight to the main window, so this does not prove that the
    // button was enabled; tests that care check IsWindowEnabled themselves.
    void Press(int id) { PostMessageA(m_main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(m_main, id)); }
    bool Ended(DWORD ms) { return WaitForSingleObject(m_pi.hProcess, ms) == WAIT_OBJECT_0; }
    // Waits until the status line reads text.
    bool WaitForStatus(const std::string& text, DWORD ms)
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(50)) {
            // The control is looked up again on each pass, because it is found only once it is
            // visible. Until then the handle is NULL and the text read is empty.
            if (Text(Control(1008)) == text)
                return true;
        }
        return false;
    }

    HWND m_main = NULL;
    // Zeroed so that the destructor can tell from hProcess whether there is a process to wait for
    // and handles to close.
    PROCESS_INFORMATION m_pi = {};
};

class ProgramFixture : public ::testing::Test
{
protected:
    // A skip leaves m_world empty, and TearDown then resets an empty pointer, which does nothing.
    void SetUp() override
    {
        if (!HttpServer::Available())
            GTEST_SKIP() << "no test HTTP server";
        m_world.reset(new UpdateWorld);
        m_one = m_world->Install("qxupd1.exe");
        // The program keeps its cache in the real application-data folder.
        TrustCa();
    }
    void TearDown() override { m_world.reset(); }
    // The machine's root store is used because the program under test is a separate process and
    // must accept the test signatures too. Writing there needs administrator rights. Replacing an
    // existing certificate lets the tests be repeated.
    static void TrustCa()
    {
        std::string der = qxtest::ReadFileBytes(Fixture("testca.cer"));
        HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
        CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                         static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, NULL);
        CertCloseStore(store, 0);
    }
    void ProgramOne(const std::vector<std::string>& files)
    {
        m_world->Descriptor("one.aupdate", "Program One", "{UPD-PROG-ONE}", "qxupd1.exe",
                            m_world->ServeList("one.xml", files));
    }

    std::unique_ptr<UpdateWorld> m_world;
    std::string m_one;
};

// An "N" entry carries neither a version nor a date to compare: the file is fetched and replaced
// whatever is installed.
std::string N(const char* file, const std::string& url)
{
    return FileEntry(Field("filename", file) + Field("updateaction", "N") + Field("downloadlocation", url));
}

}  // namespace

// Files, package and descriptor are put in place before Program is constructed, since that starts
// the process at once. Answering the success box is the last thing the test does to the program,
// so Ended shows that it then closes without another press.
TEST_F(ProgramFixture, UpdatesAndClosesItself)
{
    qxtest::WriteFileBytes(m_one + "\\new.dll", "old");
    HttpServer::Put("p1/new.zip", MakeZip({Entry("new.dll", qxtest::ReadFileBytes(Fixture("signed.dll")))}));
    ProgramOne({N("new.dll", HttpServer::Url("p1/new.zip"))});
    Program program;
    ASSERT_TRUE(program.m_main != NULL);
    EXPECT_EQ(Text(GetDlgItem(program.m_main, 1001)), "&Next");
    qxtest::SaveWindowShot(program.m_main, "update_welcome");
    program.Press(1001);
    EXPECT_EQ(program.NextBox(), "KelvaneUpdate updated your files successfully.");
    EXPECT_TRUE(program.Ended(10000)) << "the program closes itself";
    EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\new.dll"), qxtest::ReadFileBytes(Fixture("signed.dll")));
}

TEST_F(ProgramFixture, NothingToUpdate)
{
    HttpServer::Put("short.xml", "<updates/>");
    m_world->Descriptor("one.aupdate", "Program One", "{UPD-PROG-ONE}", "qxupd1.exe", HttpServer::Url("short.xml"));
    Program program;
    ASSERT_TRUE(program.m_main != NULL);
    program.Press(1001);
    EXPECT_EQ(program.NextBox(), "Your files are up to date. KelvaneUpdate could not detect any new updates");
    EXPECT_TRUE(program.Ended(10000));
}

// Nothing is served under p1/none.zip, so the download fails. Unlike after a success, the window
// stays open: the reason stands in the status line, Cancel now reads Close, and the program ends
// when it is pressed. The installed file must be untouched.
TEST_F(ProgramFixture, FailureShowsItsText)
{
    ProgramOne({N("new.dll", HttpServer::Url("p1/none.zip"))});
    qxtest::WriteFileBytes(m_one + "\\new.dll", "old");
    Program program;
    ASSERT_TRUE(program.m_main != NULL);
    program.Press(1001);
    EXPECT_EQ(program.NextBox(), "Failed to update");
    EXPECT_TRUE(program.WaitForStatus("Failed to download", 5000)) << Text(program.Control(1008));
    EXPECT_EQ(Text(GetDlgItem(program.m_main, IDCANCEL)), "&Close");
    qxtest::SaveWindowShot(program.m_main, "update_progress_failed");
    program.Press(IDCANCEL);
    EXPECT_TRUE(program.Ended(10000));
    EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\new.dll"), "old");
}

// The slow fault keeps the 300000-byte download going long enough to cancel it. Cancel passes
// through two states checked here: disabled while the abort is under way, then enabled again as
// Close once the status says the update was aborted.
TEST_F(ProgramFixture, CancelDuringASlowDownload)
{
    qxtest::WriteFileBytes(m_one + "\\big.dll", "old");
    HttpServer::Put("p1/big.zip", MakeZip({Entry("big.dll", qxtest::Noise(300000, 9))}));
    HttpServer::Fault("/p1/big.zip", "slow");
    ProgramOne({N("big.dll", HttpServer::Url("p1/big.zip"))});
    Program program;
    ASSERT_TRUE(program.m_main != NULL);
    program.Press(1001);
    // The status shows the engine's texts, addresses hidden, while it loads.
    ASSERT_TRUE(program.WaitForStatus("Downloading KelvaneUpdate...", 15000)) << Text(program.Control(1008));
    Sleep(1000);  // past the list, into the package
    qxtest::SaveWindowShot(program.m_main, "update_progress_running");
    program.Press(IDCANCEL);
    // Press only posts the command, so the program needs a moment to handle it before the button
    // is looked at.
    Sleep(300);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(program.m_main, IDCANCEL)));
    EXPECT_TRUE(program.WaitForStatus("Update Aborted...", 15000)) << Text(program.Control(1008));
    EXPECT_EQ(Text(GetDlgItem(program.m_main, IDCANCEL)), "&Close");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(program.m_main, IDCANCEL)));
    program.Press(IDCANCEL);
    EXPECT_TRUE(program.Ended(10000));
    EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\big.dll"), "old");
}

TEST_F(ProgramFixture, FileInUseShowsOnlyTheRestartMessage)
{
    std::string held = m_one + "\\held.txt";
    qxtest::WriteFileBytes(held, "old");
    HttpServer::Put("p1/held.zip", MakeZip({Entry("held.txt", "new")}));
    ProgramOne({N("held.txt", HttpServer::Url("p1/held.zip"))});
    // Created before the holder starts, so that the event already exists when the holder signals
    // that it has the file open. Starting the update earlier could find the file free and replace
    // it.
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, "QxUpdProgHold-ready");
    std::string cmd = "\"" + Fixture("..\\upd_holder.exe") + "\" \"" + held + "\" QxUpdProgHold";
    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION holder = {};
    ASSERT_TRUE(CreateProcessA(NULL, &cmd[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &holder));
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    CloseHandle(ready);
    {
        // The inner block ends the program's part before the holder is released, so the file stays
        // in use for the whole update.
        Program program;
        ASSERT_TRUE(program.m_main != NULL);
        program.Press(1001);
        EXPECT_EQ(program.NextBox(), "For update to take effect you need to restart your computer");
        EXPECT_TRUE(program.Ended(10000));
    }
    HANDLE release = OpenEventA(EVENT_MODIFY_STATE, FALSE, "QxUpdProgHold");
    SetEvent(release);
    CloseHandle(release);
    // Waits for the holder to exit, so the file is read after it has let go. The old content must
    // still be there, because the replacement is left for the restart.
    WaitForSingleObject(holder.hProcess, 10000);
    CloseHandle(holder.hProcess);
    CloseHandle(holder.hThread);
    EXPECT_EQ(qxtest::ReadFileBytes(held), "old");
    // Removes the scheduled replacement, which Windows would otherwise carry out on the test's
    // files at the next start.
    qxtest::RunReg("delete \"HKLM\\System\\CurrentControlSet\\Control\\Session Manager\" "
                   "/v PendingFileRenameOperations /f");
}

// No box is answered here, so a question before closing would keep the program open and fail the
// test after 10 seconds.
TEST_F(ProgramFixture, CancelOnTheWelcomePageCloses)
{
    Program program;
    ASSERT_TRUE(program.m_main != NULL);
    program.Press(IDCANCEL);
    EXPECT_TRUE(program.Ended(10000));
}
