/*
 * Runs the real burner_setup.exe beside a fake PXSETUP.EXE and checks the message boxes it shows.
 * Each test prepares a folder, writes the fake's exit behaviour to behaviour.txt and calls
 * RunLauncher, which polls for the launcher's boxes and answers them until the process ends. What
 * the fake leaves in ran.txt then shows where and how it was started. The launcher itself must
 * exit with 0 whatever the installer did.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

const char kRestart[] = "You must restart your computer before using the program.";
const char kFailed[] = "Failed to install CD/DVD recording engine.";

std::string BinFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir = path;
    return dir.substr(0, dir.rfind('\\') + 1);
}

// Passed to FindBox through the LPARAM of EnumWindows: processId goes in, and found stays NULL
// when no box matches.
struct BoxSearch
{
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    BoxSearch* search = reinterpret_cast<BoxSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    char cls[32] = "";
    GetClassNameA(hWnd, cls, sizeof(cls));
    // #32770 is the system's window class for dialogs, message boxes included. The process id
    // keeps dialogs of other programs out.
    if (pid == search->processId && strcmp(cls, "#32770") == 0 && IsWindowVisible(hWnd)) {
        search->found = hWnd;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

struct Outcome
{
    std::vector<std::string> boxes;  // "caption|text" of each box, closed in turn
    // Keeps this value when the launcher cannot be started, so a check for 0 fails as well.
    DWORD exitCode = STILL_ACTIVE;
};

// Runs the launcher from folder with the current folder cwd, answers every
// box it shows with OK and returns what the boxes said and its exit code.
Outcome RunLauncher(const std::string& folder, const std::string& cwd)
{
    Outcome outcome;
    std::string program = folder + "\\burner_setup.exe";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // The path is given as the application name, not in a command line, so blanks in the folder
    // need no quotes.
    if (!CreateProcessA(program.c_str(), NULL, NULL, NULL, FALSE, 0, NULL, cwd.c_str(), &si,
                        &pi)) {
        ADD_FAILURE() << "cannot start " << program;
        return outcome;
    }
    CloseHandle(pi.hThread);
    const DWORD deadline = GetTickCount() + 30000;
    // The wait is also the polling pause: about every 50 ms the loop looks for a box, and it ends
    // once the process has exited.
    while (WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT) {
        if (GetTickCount() > deadline) {
            ADD_FAILURE() << "the launcher did not end";
            TerminateProcess(pi.hProcess, 99);
            break;
        }
        BoxSearch search = {pi.dwProcessId, NULL};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            continue;
        char caption[256] = "";
        char text[512] = "";
        GetWindowTextA(search.found, caption, sizeof(caption));
        GetDlgItemTextA(search.found, 0xFFFF, text, sizeof(text));  // the box's message
        if (!text[0])
            continue;  // not painted yet
        outcome.boxes.push_back(std::string(caption) + "|" + text);
        EXPECT_EQ(GetWindow(search.found, GW_OWNER), (HWND)NULL);
        // Same message as a click on OK. It is posted, so this call does not wait for the box to
        // close.
        PostMessageA(search.found, WM_COMMAND, IDOK, 0);
        // Wait until the box is gone or the process has ended; otherwise the next round could find
        // the same box and record it twice.
        while (IsWindow(search.found) && WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
        }
    }
    GetExitCodeProcess(pi.hProcess, &outcome.exitCode);
    CloseHandle(pi.hProcess);
    return outcome;
}

}  // namespace

TEST(BurnerSetup, ExitCodesOfTheInstallerGiveTheirBoxes)
{
    struct Case
    {
        const char* behaviour;
        const char* box;  // NULL: none
    } cases[] = {
        {"0", NULL},
        {"3010", kRestart},
        {"1", kFailed},
        {"crash", kFailed},
        {"3011", kFailed},
    };
    const std::string bin = BinFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // TestFolder must give a fresh folder in each round, as CreateDirectoryA fails for one
        // that exists.
        const std::string folder = qxtest::TestFolder() + "\\Disc Engine Setup";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
        ASSERT_TRUE(CopyFileA((bin + "burner_setup.exe").c_str(), (folder + "\\burner_setup.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((bin + "fake_pxsetup.exe").c_str(), (folder + "\\PXSETUP.EXE").c_str(), FALSE));
        qxtest::WriteFileBytes(folder + "\\behaviour.txt", c.behaviour);

        // The current folder is bin, not the installer's folder, so the path in ran.txt proves
        // that the launcher set it.
        Outcome outcome = RunLauncher(folder, bin);
        EXPECT_EQ(outcome.exitCode, 0u);
        std::vector<std::string> expected;
        if (c.box)
            expected.push_back(std::string("Error|") + c.box);
        // Comparing whole vectors checks the number of boxes as well as their texts.
        EXPECT_EQ(outcome.boxes, expected);

        // The installer in the folder with blanks ran there, hidden.
        std::string ran = qxtest::ReadFileBytes(folder + "\\ran.txt");
        // The fake writes its current folder as the first line, in binary mode, so no carriage
        // return is left before the line feed.
        std::string cwd = ran.substr(0, ran.find('\n'));
        EXPECT_EQ(_stricmp(cwd.c_str(), folder.c_str()), 0) << ran;
        EXPECT_NE(ran.find("\n1 0\n"), std::string::npos) << ran;  // STARTF_USESHOWWINDOW, SW_HIDE
    }
}

TEST(BurnerSetup, MissingInstallerGivesTheFailureBox)
{
    const std::string cwd = qxtest::TestFolder();
    const std::string folder = cwd + "\\No Engine Here";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    ASSERT_TRUE(CopyFileA((BinFolder() + "burner_setup.exe").c_str(), (folder + "\\burner_setup.exe").c_str(), FALSE));
    // A willing installer in the current folder must not be the one found.
    ASSERT_TRUE(CopyFileA((BinFolder() + "fake_pxsetup.exe").c_str(), (cwd + "\\PXSETUP.EXE").c_str(), FALSE));
    // With 0 the installer in cwd would succeed without a box, so running it by mistake would show
    // as a missing failure box.
    qxtest::WriteFileBytes(cwd + "\\behaviour.txt", "0");
    Outcome outcome = RunLauncher(folder, cwd);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_EQ(outcome.boxes, std::vector<std::string>{std::string("Error|") + kFailed});
}
