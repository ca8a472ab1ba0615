// Helpers shared by the test programs: scripted answers for the prompt seam
// and the safety net that closes stray dialogs.
#pragma once
#include <afx.h>
#include <time.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace qxtest {

struct SeenPrompt
{
    AFX_PROMPT::Kind kind;
    std::string text;
    std::string caption;
    UINT type;
    UINT templateId;
};

// Answers the system's prompts from a queue while it lives. A prompt with no
// queued answer fails the test and takes the cancel path.
class ScriptedPrompts : public CPromptHandler
{
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    void Answer(int answer) { m_answers.push_back(answer); }
    const std::vector<SeenPrompt>& Seen() const { return m_seen; }
    int Prompt(const AFX_PROMPT& prompt) override;

private:
    CPromptHandler* m_pPrevious;
    std::deque<int> m_answers;
    std::vector<SeenPrompt> m_seen;
};

// While one lives, dialogs closed by the safety net are collected here instead
// of failing the test.
class StrayDialogProbe
{
public:
    StrayDialogProbe();
    ~StrayDialogProbe();
    const std::vector<std::string>& Texts() const;
};

// While one lives, the safety net leaves dialogs alone (tests that drive a
// real dialog).
class AllowDialogs
{
public:
    AllowDialogs();
    ~AllowDialogs();
};

// Installs the safety net on the calling thread.
void InstallDialogNet();

// Runs the thread's message queue until it is empty or ms have passed.
void PumpMessages(DWORD ms = 0);

// A fresh empty folder for the running test (under the prefix's TEMP).
std::string TestFolder();

// Removes a folder with everything in it; nothing when it is not there.
void RemoveTree(const std::string& path);

// The index-th of the blank-separated port numbers a server script put into
// the environment variable; 0 when it is not set.
int PortFromEnvironment(const char* variable, int index);

// Where a test leaves files for a check on the Linux side by a program we did
// not write (QX_ORACLE_OUT, set by CTest); empty when no such check runs.
std::string OracleFolder();

// The Windows path of a fixture folder a CTest fixture named in the
// environment variable (written with '/'); empty when it is not set.
std::string FixtureFolder(const char* variable);

// A string of the current resource module. A missing or empty one fails the
// test: expected texts taken from it would otherwise match anything.
CString ResourceText(UINT id);

// Photographs a window as it has painted itself, frame and children included,
// into <QX_SHOT_DIR>\<name>.bmp; does nothing when QX_SHOT_DIR is not set
// (tools/window-shots sets it and turns the files into PNG).
void SaveWindowShot(HWND hWnd, const char* name);

// A top-level dialog of this test program with the caption: other test
// programs running beside it on the same display may show theirs too.
HWND FindOwnDialog(const char* caption);

// What a window layer leaves behind, counted without GetGuiResources (a stub
// that answers 0 under Wine): GDI objects are the live entries of the
// process's GDI handle table (stock objects left out); USER objects are the
// process's windows plus the window wrappers and temporary handle objects of
// the class library's maps.
struct GuiCounts
{
    int gdi;
    int user;
    bool operator==(const GuiCounts& o) const { return gdi == o.gdi && user == o.user; }
    bool operator!=(const GuiCounts& o) const { return !(*this == o); }
};
int GdiObjectCount();  // -1 when the table cannot be found
int UserObjectCount();
GuiCounts CountGuiObjects();
std::ostream& operator<<(std::ostream& os, const GuiCounts& c);

std::string ReadFileBytes(const std::string& path);  // "<missing>" when it cannot be read
// n bytes that deflate cannot shrink, the same for the same seed.
std::string Noise(size_t n, unsigned seed);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// A file's (or folder's) last-write time, in seconds since 1970; 0 when it
// cannot be read.
void SetFileTimeTo(const CString& path, time_t when);
time_t FileTimeOf(const CString& path);

// The threads of this process, as the system lists them.
int ThreadsOfProcess();

// A mail program's main window in a process of its own: the mailwindow
// program beside the test programs shows a top-level window of the class and
// title; it closes on WM_CLOSE unless told to stay. The constructor waits
// until the window is there; the destructor ends the process when it still
// runs. Test programs that use it depend on the mailwindow target.
class MailProgram
{
public:
    MailProgram(const char* windowClass, const char* title, bool closes);
    ~MailProgram();
    MailProgram(const MailProgram&) = delete;
    MailProgram& operator=(const MailProgram&) = delete;
    bool Shown() const;
    // Waits up to ms for the process to end; TRUE when it has.
    bool Ended(DWORD ms = 0) const;

private:
    std::string m_class;
    std::string m_title;
    HANDLE m_hProcess = NULL;
};

}  // namespace qxtest
