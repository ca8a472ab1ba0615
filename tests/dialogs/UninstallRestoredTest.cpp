// The dialog that removes restored programs again, driven as the user does:
// only what a program's restore wrote goes; a program that is not wholly
// removed keeps its record; a record that may not be uninstalled is neither
// listed nor lost; a damaged list is reported and left alone.
#include <afxwin.h>
#include <afxcmn.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CCheckListCtrl.h"
#include "CDataApp_Files.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "CDataApplicationObject.h"
#include "CDlg_UninstallRestored.h"
#include "CRestoredProgramList.h"
#include "FileFunctions.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The scratch key that WriteList creates and TearDown deletes. WriteList also spells this path out
// literally, with the root in front, so a change here has to be made there too.
const char kKey[] = "Software\\QxUninstallDialogTest";

// Answers the dialog's boxes: Yes (or what the test says) to the question,
// OK to the rest; every text is kept.
class Answers : public CPromptHandler
{
public:
    // The handler that was installed before is remembered and put back on destruction, so objects
    // of this class have to end in the reverse order of their creation; the tests keep them in
    // narrow scopes for that.
    Answers() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Answers() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        texts.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        // The mask strips icon and default-button bits before the comparison: MB_YESNO with
        // MB_ICONQUESTION is 0x24, and masked it is 0x04, which is MB_YESNO.
        return (prompt.nType & MB_TYPEMASK) == MB_YESNO ? question : IDOK;
    }
    std::vector<std::string> texts;
    int question = IDYES;

private:
    CPromptHandler* m_pPrevious;
};

// Builds the expected text from the same string resource the program uses, so the tests check
// which message appeared and for which program, not its wording.
std::string Format(UINT id, const char* name)
{
    CString text;
    AfxFormatString1(text, id, name);
    return text.GetString();
}

// Another process holds the file open without sharing while this lives.
class HeldByAnotherProgram
{
public:
    // Starts fileholder.exe from the folder of the test program and waits up to 20 seconds for its
    // ready event. If the start or the wait fails, Held() stays false, so a test has to check it
    // before relying on the lock.
    explicit HeldByAnotherProgram(const CString& path)
    {
        // The event names are repeated in the command line below and must agree with it. They are
        // fixed, so two of these objects alive at once would share the same events.
        m_hReady = CreateEventA(NULL, TRUE, FALSE, "QxUninstallHeldReady");
        m_hRelease = CreateEventA(NULL, TRUE, FALSE, "QxUninstallHeldRelease");
        char own[MAX_PATH] = "";
        GetModuleFileNameA(NULL, own, MAX_PATH);
        const CString program = FolderPart(own) + "\\fileholder.exe";
        // Both paths are quoted so that a folder name with spaces still arrives as one argument.
        std::string command = "\"" + std::string(program) + "\" \"" + std::string(path) +
                              "\" QxUninstallHeldReady QxUninstallHeldRelease";
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        if (CreateProcessA(program, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &m_pi))
            m_bHeld = WaitForSingleObject(m_hReady, 20000) == WAIT_OBJECT_0;
    }
    ~HeldByAnotherProgram() { Release(); }
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;
    bool Held() const { return m_bHeld; }
    // Signals the other process and waits for it to end before returning, because its file handle
    // is certain to be closed only then. The members are cleared afterwards, so the destructor
    // does nothing more when a test has already called this.
    void Release()
    {
        if (m_hRelease != NULL)
            SetEvent(m_hRelease);
        if (m_pi.hProcess != NULL) {
            WaitForSingleObject(m_pi.hProcess, 20000);
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
            m_pi = PROCESS_INFORMATION();
        }
        if (m_hReady != NULL)
            CloseHandle(m_hReady);
        if (m_hRelease != NULL)
            CloseHandle(m_hRelease);
        m_hReady = m_hRelease = NULL;
    }

private:
    HANDLE m_hReady = NULL;
    HANDLE m_hRelease = NULL;
    PROCESS_INFORMATION m_pi = {};
    // Records that the file was taken at the start; Release does not reset it.
    bool m_bHeld = false;
};

// A timer callback gets no pointer of the caller's own, so the function to run is passed through
// this global. It has room for one pending script.
std::function<void()> g_script;

// Makes a repeating timer fire once by killing it first; otherwise it would tick again inside the
// message loops that the script's boxes and pumping run.
void CALLBACK RunScript(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(NULL, id);
    // Taken out of the global before the call, because a script may store its successor there
    // while it is still running, as whenShown does.
    std::function<void()> script = std::move(g_script);
    g_script = nullptr;
    if (script)
        script();
}

class UninstallRestoredTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qxtest::TestFolder().c_str();
        m_list = m_folder + "\\Restore\\restored.dat";
        CreateDirectoryA(m_folder + "\\Restore", NULL);
        m_hHost = CreateWindowExA(0, "STATIC", "uninstall test", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
    }
    void TearDown() override
    {
        // The window goes while its C++ object still exists, and before the host window that is
        // its parent.
        if (m_dialog && m_dialog->GetSafeHwnd() != NULL)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        DestroyWindow(m_hHost);
        // Clears the key even when a test stopped before the uninstall removed it.
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    }

    // Creates the missing folders, writes the file and returns its full path, ready to be stored
    // in a program's record.
    CString File(const CString& relative, const std::string& bytes = "x")
    {
        const CString path = m_folder + "\\" + relative;
        SHCreateDirectoryExA(NULL, FolderPart(path), NULL);
        qxtest::WriteFileBytes(path.GetString(), bytes);
        return path;
    }

    // Three restored programs: one to remove, one whose file is held open,
    // one that may not be uninstalled.
    void WriteList()
    {
        CDataApplicationObject editor, locked, hidden;
        editor.m_csName = "Editor";
        editor.m_csProgramFolder = m_folder + "\\Editor";
        editor.m_csProgramFile = File("Editor\\editor.exe");
        File("Editor\\sub\\data.dat");
        // Lies in the program's folder but is not added to editorFiles, so it has to survive the
        // uninstall.
        File("Editor\\mine.txt", "the user's own");
        File("Kept\\keep.ini", "never uninstalled");
        File("Editor\\Links\\Start Editor.lnk", "shortcut");
        CDataApp_Links* link = new CDataApp_Links;
        // Holds a placeholder and no extension, while the file on disk is Editor\Links\Start
        // Editor.lnk. The shortcut is found only if the placeholder becomes the program folder and
        // .lnk is appended.
        link->m_csSavePath = "$$P_APPPATH$$\\Links\\Start Editor";
        editor.m_arrLinks.Add(link);
        CDataApp_Files* kept = new CDataApp_Files;
        kept->m_csSource = m_folder + "\\Kept\\keep.ini";
        kept->m_csDestination = m_folder + "\\Kept";
        kept->m_bNeverUninstall = TRUE;
        editor.m_arrFiles.Add(kept);
        // Two spellings of a bare root, then the one real key. With m_bIncludeSub set, accepting
        // either of the first two would mean deleting the user's whole hive.
        for (const char* path : {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\", "HKEY_CURRENT_USER\\Software\\QxUninstallDialogTest"}) {
            CDataApp_Registry* key = new CDataApp_Registry;
            key->m_csKeyPath = path;
            key->m_bIncludeSub = TRUE;
            editor.m_arrRegistryKeys.Add(key);
        }
        HKEY h = NULL;
        // A subkey makes the removal prove that it is recursive, since RegDeleteKey refuses a key
        // that still has children.
        RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Sub").c_str(), &h);
        RegCloseKey(h);

        locked.m_csName = "Locked";
        locked.m_csProgramFolder = m_folder + "\\Locked";
        locked.m_csProgramFile = File("Locked\\locked.exe");
        hidden.m_csName = "Hidden";
        hidden.m_bUninstall = FALSE;
        hidden.m_csProgramFolder = m_folder + "\\Hidden";
        hidden.m_csProgramFile = File("Hidden\\hidden.exe");

        CStringArray editorFiles, lockedFiles, none;
        editorFiles.Add(editor.m_csProgramFile);
        editorFiles.Add(m_folder + "\\Editor\\sub\\data.dat");
        lockedFiles.Add(locked.m_csProgramFile);
        CRestoredProgramList list;
        // The hidden program goes in first so that rows and records do not line up: Editor is row
        // 0 but record 1. Code that used the row number as an index into the list would hit the
        // wrong program.
        list.AddRestored(&hidden, none);
        list.AddRestored(&editor, editorFiles);
        list.AddRestored(&locked, lockedFiles);
        ASSERT_TRUE(list.Save(m_list));
    }

    // The path has to be set before Create, because the list is read during creation; a message
    // about a damaged list already appears inside this call.
    void Open()
    {
        m_dialog.reset(new CDlg_UninstallRestored(CWnd::FromHandle(m_hHost)));
        m_dialog->m_csListPath = m_list;
        ASSERT_TRUE(m_dialog->Create(IDD_UNINSTALL_PROGRAMS, CWnd::FromHandle(m_hHost)));
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        CCheckListCtrl* pList = m_dialog->GetList();
        for (int i = 0; pList != NULL && i < pList->GetItemCount(); ++i)
            rows.push_back(pList->GetItemText(i, 0).GetString());
        return rows;
    }
    BOOL ButtonEnabled() const { return m_dialog->GetDlgItem(IDC_UNINSTALL_BUTTON)->IsWindowEnabled(); }
    void Select(int row) { m_dialog->GetList()->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }
    // Sent, not posted, so the question, the removal and the closing message are all over when
    // this returns.
    void Click() { m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UNINSTALL_BUTTON, BN_CLICKED), 0); }
    // Loads the file into a fresh list, so it shows what was saved to disk, including records the
    // dialog does not display.
    std::vector<std::string> Stored() const
    {
        CRestoredProgramList list;
        EXPECT_EQ(CRestoredProgramList::kLoaded, list.Load(m_list));
        std::vector<std::string> names;
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetAt(i)->m_csName.GetString());
        return names;
    }

    CString m_folder, m_list;
    HWND m_hHost = NULL;
    std::unique_ptr<CDlg_UninstallRestored> m_dialog;
};

TEST_F(UninstallRestoredTest, RemovesOnlyWhatTheRestoreWroteAndKeepsWhatCannotGo)
{
    WriteList();
    Open();
    EXPECT_EQ((std::vector<std::string>{"Editor", "Locked"}), Rows());
    EXPECT_FALSE(ButtonEnabled());

    // No: nothing changes.
    Select(0);
    EXPECT_TRUE(ButtonEnabled());
    {
        Answers answers;
        answers.question = IDNO;
        Click();
        // A single text: after No, no result message follows.
        EXPECT_EQ(std::vector<std::string>{Format(IDS_UNINSTALL_ASK, "Editor")}, answers.texts);
    }
    EXPECT_TRUE(PathExists(m_folder + "\\Editor\\editor.exe"));

    {
        Answers answers;
        // Row 0 is still selected from before the refusal, so no new selection is needed.
        Click();
        EXPECT_EQ((std::vector<std::string>{Format(IDS_UNINSTALL_ASK, "Editor"), Format(IDS_UNINSTALL_DONE, "Editor")}),
                  answers.texts);
    }
    EXPECT_FALSE(PathExists(m_folder + "\\Editor\\editor.exe"));
    // data.dat was the one file in this folder, so the emptied folder goes as well. The Editor
    // folder has to stay because mine.txt is in it.
    EXPECT_FALSE(PathExists(m_folder + "\\Editor\\sub"));
    EXPECT_FALSE(PathExists(m_folder + "\\Editor\\Links\\Start Editor.lnk"));
    EXPECT_EQ("the user's own", qxtest::ReadFileBytes(std::string(m_folder) + "\\Editor\\mine.txt"));
    EXPECT_EQ("never uninstalled", qxtest::ReadFileBytes(std::string(m_folder) + "\\Kept\\keep.ini"));
    HKEY h = NULL;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, kKey, &h));
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, "Software", &h));  // a bare root is refused
    RegCloseKey(h);
    EXPECT_EQ(std::vector<std::string>{"Locked"}, Rows());
    EXPECT_FALSE(ButtonEnabled());
    EXPECT_EQ((std::vector<std::string>{"Hidden", "Locked"}), Stored());

    // A file another program holds open: 537, and the record stays.
    HANDLE hHeld = CreateFileA(m_folder + "\\Locked\\locked.exe", GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    // Row 0 is now Locked, since Editor has left the list.
    Select(0);
    {
        Answers answers;
        Click();
        EXPECT_EQ((std::vector<std::string>{Format(IDS_UNINSTALL_ASK, "Locked"), Format(IDS_UNINSTALL_FAILED, "Locked")}),
                  answers.texts);
    }
    CloseHandle(hHeld);
    EXPECT_TRUE(PathExists(m_folder + "\\Locked\\locked.exe"));
    EXPECT_EQ(std::vector<std::string>{"Locked"}, Rows());
    EXPECT_EQ((std::vector<std::string>{"Hidden", "Locked"}), Stored());
}

TEST_F(UninstallRestoredTest, ADamagedListIsReportedAndLeftAlone)
{
    // The length is given because the bytes contain zeros: 8 + 22 + 1 = 31. The literal is split
    // before the name because C, D and a are hex digits and would otherwise be read as part of the
    // preceding escape.
    const std::string damaged("\x02\x00\xff\xff\x00\x00\x16\x00" "CDataApplicationObject\x05", 31);
    qxtest::WriteFileBytes(std::string(m_list), damaged);
    {
        Answers answers;
        Open();
        EXPECT_EQ(std::vector<std::string>{Format(IDS_RESTORED_LIST_DAMAGED, m_list)}, answers.texts);
    }
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(ButtonEnabled());
    EXPECT_EQ(damaged, qxtest::ReadFileBytes(std::string(m_list)));

    // No list at all: nothing listed, nothing said.
    m_dialog->DestroyWindow();
    DeleteFileA(m_list);
    // In place before Open, so that a box shown during creation would be caught.
    Answers answers;
    Open();
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_TRUE(Rows().empty());
}

// The dialog as the user meets it: shown modally, rows picked and the button
// clicked; the program file of one program is held by another program.
TEST_F(UninstallRestoredTest, ShownModallyAFileHeldByAnotherProgramKeepsItsProgram)
{
    WriteList();
    HeldByAnotherProgram held(m_folder + "\\Locked\\locked.exe");
    ASSERT_TRUE(held.Held());
    qxtest::AllowDialogs allow;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);  // the dialog itself
    // Three clicks on the button, each with Yes to the question and OK to the result.
    for (int answer : {IDYES, IDOK, IDYES, IDOK, IDYES, IDOK})
        prompts.Answer(answer);
    CDlg_UninstallRestored dialog(CWnd::FromHandle(m_hHost));
    dialog.m_csListPath = m_list;
    std::vector<std::vector<std::string>> rowsSeen;
    // Runs from a timer inside DoModal's message loop. It captures locals by reference, which is
    // sound because they outlive that call.
    std::function<void()> script = [&]() {
        const HWND h = dialog.GetSafeHwnd();
        const HWND hList = GetDlgItem(h, IDC_UNINSTALL_LIST);
        const HWND hButton = GetDlgItem(h, IDC_UNINSTALL_BUTTON);
        auto rows = [&]() {
            std::vector<std::string> names;
            for (int i = 0; i < ListView_GetItemCount(hList); ++i) {
                char text[128] = "";
                ListView_GetItemText(hList, i, 0, text, sizeof(text));
                names.push_back(text);
            }
            return names;
        };
        auto pick = [&](int row) {
            ListView_SetItemState(hList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        };
        rowsSeen.push_back(rows());
        EXPECT_FALSE(IsWindowEnabled(hButton));
        pick(1);
        EXPECT_TRUE(IsWindowEnabled(hButton));
        // Lets pending paint messages through before the picture is taken.
        qxtest::PumpMessages(100);
        qxtest::SaveWindowShot(h, "uninstall_restored_programs");
        // "Locked": its file is held, so it stays.
        SendMessageA(hButton, BM_CLICK, 0, 0);
        rowsSeen.push_back(rows());
        // "Editor" goes.
        pick(0);
        SendMessageA(hButton, BM_CLICK, 0, 0);
        rowsSeen.push_back(rows());
        // Released, "Locked" goes too.
        held.Release();
        pick(0);
        SendMessageA(hButton, BM_CLICK, 0, 0);
        rowsSeen.push_back(rows());
        qxtest::PumpMessages(50);
        qxtest::SaveWindowShot(h, "uninstall_restored_programs_empty");
        // Closes the dialog; without this DoModal would not return.
        SendDlgItemMessageA(h, IDCANCEL, BM_CLICK, 0, 0);
    };
    // The script starts once the dialog is on the screen.
    int waits = 0;
    std::function<void()> whenShown = [&]() {
        // Tries again every 10 ms, up to 200 times, so for at least 2 seconds. After that the
        // expectation fails, but the script still runs.
        if (IsWindowVisible(dialog.GetSafeHwnd()) || ++waits > 200) {
            EXPECT_TRUE(IsWindowVisible(dialog.GetSafeHwnd()));
            script();
            return;
        }
        // RunScript has already killed the timer and emptied the global, so both are set again for
        // the next try.
        g_script = whenShown;
        SetTimer(NULL, 0, 10, RunScript);
    };
    g_script = whenShown;
    SetTimer(NULL, 0, 10, RunScript);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // Drops a script that has not run, since it would refer to locals of this test after they are
    // gone.
    g_script = nullptr;

    const std::vector<std::vector<std::string>> kRows = {
        {"Editor", "Locked"}, {"Editor", "Locked"}, {"Locked"}, {}};
    EXPECT_EQ(kRows, rowsSeen);
    const std::vector<qxtest::SeenPrompt>& seen = prompts.Seen();
    std::vector<std::string> texts;
    // Starts at 1 because entry 0 is the dialog itself, which was answered with AFX_PROMPT_SHOW.
    for (size_t i = 1; i < seen.size(); ++i)
        texts.push_back(seen[i].text);
    EXPECT_EQ((std::vector<std::string>{Format(IDS_UNINSTALL_ASK, "Locked"), Format(IDS_UNINSTALL_FAILED, "Locked"),
                                        Format(IDS_UNINSTALL_ASK, "Editor"), Format(IDS_UNINSTALL_DONE, "Editor"),
                                        Format(IDS_UNINSTALL_ASK, "Locked"), Format(IDS_UNINSTALL_DONE, "Locked")}),
              texts);
    EXPECT_FALSE(PathExists(m_folder + "\\Locked\\locked.exe"));
    EXPECT_FALSE(PathExists(m_folder + "\\Editor\\editor.exe"));
    EXPECT_EQ("the user's own", qxtest::ReadFileBytes(std::string(m_folder) + "\\Editor\\mine.txt"));
    EXPECT_EQ(std::vector<std::string>{"Hidden"}, Stored());
}

}  // namespace
