/*
 * Checks how R_GetTargetFolder turns a stored file path into the folder to restore to. The root, a
 * drive or a server and share, is split off, and the folders below it are joined to a new place:
 * mode 1 joins them to the given folder, mode 2 takes that folder alone, mode 0 keeps the original
 * root. In mode 0 a missing root brings up a dialog. The engine remembers chosen folders in
 * m_mapRedirectedRoots and roots found present in m_lstCheckedRoots, so calls on one engine depend
 * on the earlier ones.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "COutsideActions.h"
#include "JobTestFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// A drive letter that names nothing in this prefix, as Windows reports it.
char MissingDrive()
{
    // Bit 0 stands for A, so Y is bit 24. The search runs from Y down to E and wants both answers
    // to agree: no bit in the mask and no root directory.
    DWORD drives = ::GetLogicalDrives();
    for (char letter = 'Y'; letter > 'D'; letter--) {
        char root[] = {letter, ':', '\\', '\0'};
        if (!(drives & (1u << (letter - 'A'))) && ::GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR)
            return letter;
    }
    // No letter in that range is free. Callers assert on this before they build a path from the
    // result.
    return '\0';
}

// The folder browser as the user would answer it.
class CChosenFolder : public COutsideActions
{
public:
    // The same answer is given to each call, so the counter is what reveals a repeated question.
    CString folder;
    int calls = 0;
    CString BrowseForFolder(HWND, LPCSTR, UINT) override
    {
        calls++;
        return folder;
    }
};

// What the dialog showed, and the user's clicks: "Select New Location",
// then OK when it became enabled.
struct DialogRun
{
    std::string originalPath;
    std::string drive;
    // Both defaults are the reverse of what the test expects, so a run in which the timer never
    // reached the dialog fails instead of passing.
    bool okEnabledBefore = true;
    bool okEnabledAfter = false;
    std::string newLocation;
};
// A timer procedure gets no context pointer, so the current run is handed over here. It points to
// an object local to the loop and is valid only while a case runs.
DialogRun* g_pRun = NULL;

std::string ItemText(HWND hDlg, int id)
{
    char text[MAX_PATH * 2] = "";
    ::GetDlgItemTextA(hDlg, id, text, sizeof(text));
    return text;
}

void CALLBACK DriveDialog(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    // Until the dialog is up and visible the timer is left running, and the next tick tries again.
    HWND hDlg = qxtest::FindOwnDialog("Restore Destination Error");
    if (hDlg == NULL || !::IsWindowVisible(hDlg))
        return;
    ::KillTimer(NULL, idEvent);
    // Read before the click. The timer is already gone, so messages handled during the click can't
    // start this a second time.
    g_pRun->originalPath = ItemText(hDlg, IDC_ORIGINAL_PATH);
    g_pRun->drive = ItemText(hDlg, IDC_ORIGINAL_DRIVE);
    g_pRun->okEnabledBefore = ::IsWindowEnabled(::GetDlgItem(hDlg, IDOK)) != FALSE;
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_SELECT_NEW_LOCATION, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, IDC_SELECT_NEW_LOCATION)));
    // SendMessage returns once the click has been handled, browsing included, so this is the state
    // it left. OK is posted instead, which lets this procedure return before the dialog closes.
    g_pRun->okEnabledAfter = ::IsWindowEnabled(::GetDlgItem(hDlg, IDOK)) != FALSE;
    g_pRun->newLocation = ItemText(hDlg, IDC_NEW_LOCATION);
    ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, IDOK)));
}

using EngineTargetFolder = JobTestFixture;

TEST_F(EngineTargetFolder, NewFolderModes)
{
    CBackupManager engine;
    struct Case
    {
        const char* name;
        const char* path;
        int mode;
        const char* newFolder;
        const char* want;
    };
    // In mode 1 the root and the file name drop out: D:\Data\Mail\box.pst leaves Data\Mail, which
    // is joined to E:\Restore with a single backslash. When nothing is left in between, as for
    // D:\box.pst, the result keeps its trailing backslash.
    const Case kCases[] = {
        {"below the root", "D:\\Data\\Mail\\box.pst", 1, "E:\\Restore", "E:\\Restore\\Data\\Mail"},
        {"new folder with its backslash", "D:\\Data\\Mail\\box.pst", 1, "E:\\Restore\\", "E:\\Restore\\Data\\Mail"},
        {"file at the root", "D:\\box.pst", 1, "E:\\Restore", "E:\\Restore\\"},
        {"below a share", "\\\\server\\share\\Docs\\a.txt", 1, "E:\\Restore", "E:\\Restore\\Docs"},
        {"new folder alone", "D:\\Data\\Mail\\box.pst", 2, "E:\\Restore", "E:\\Restore"},
        {"unknown mode keeps the folder", "D:\\Data\\Mail\\box.pst", 5, "E:\\Restore", "D:\\Data\\Mail"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CString target = "unchanged";
        EXPECT_EQ(0, engine.R_GetTargetFolder(c.path, &target, c.mode, c.newFolder));
        EXPECT_STREQ(c.want, target);
    }
    // Neither mode looks at the drive.
    EXPECT_EQ(0, engine.m_lstCheckedRoots.GetCount());
    EXPECT_EQ(0, engine.m_mapRedirectedRoots.GetCount());
}

TEST_F(EngineTargetFolder, NewFolderThatIsNoFullPathGivesNoTarget)
{
    // Each would be taken from the current drive or folder: "\\Data\\Mail"
    // on the files' own drive is where they came from.
    const char* const kFolders[] = {"", "Restore", "\\", "\\Restore", "E:Restore", "E:", "\\\\"};
    for (int mode : {1, 2}) {
        for (const char* folder : kFolders) {
            SCOPED_TRACE(std::to_string(mode) + " \"" + folder + "\"");
            // A new engine each time, so the single report line and the failed flag belong to this
            // folder alone.
            CBackupManager engine;
            CString target = "unchanged";
            // The result is 0, the same as for success. The empty target, the report line and
            // m_bRunFailed are what carry the refusal.
            EXPECT_EQ(0, engine.R_GetTargetFolder("D:\\Data\\Mail\\box.pst", &target, mode, folder));
            EXPECT_STREQ("", target);
            ASSERT_EQ(1, engine.m_arrRunReport.GetSize());
            EXPECT_NE(-1, engine.m_arrRunReport[0].Find("D:\\Data\\Mail\\box.pst"));
            EXPECT_TRUE(engine.m_bRunFailed);
        }
    }
}

TEST_F(EngineTargetFolder, OriginalPlaceAsksOncePerMissingDrive)
{
    const char letter = MissingDrive();
    ASSERT_NE('\0', letter);
    const CString root = CString(letter) + ":\\";
    const CString mail = root + "Data\\Mail\\box.pst";
    const CString notes = root + "Notes\\todo.txt";
    const CString present = "C:\\windows\\win.ini";

    CBackupManager engine;
    CChosenFolder browser;
    browser.folder = "F:\\Old";
    // The browser is a local object, so the previous actions must be back before the test ends.
    // The checks in between are EXPECTs, since a failed ASSERT would return early and skip that.
    COutsideActions* pPrevious = SetOutsideActions(&browser);
    qxtest::AllowDialogs allow;
    qxtest::ScriptedPrompts prompts;

    enum Answer { none, chooseFolder, cancel };
    struct Case
    {
        const char* name;
        CString path;
        Answer answer;
        int wantResult;
        CString wantTarget;
        size_t wantPrompts;  // dialogs asked so far
    };
    // One engine serves all rows, so their order counts: the cancel leaves nothing behind, the
    // choice is stored, and the third row lives on it. With Y: missing and F:\Old chosen,
    // Y:\Data\Mail\box.pst keeps Data\Mail and goes to F:\Old\Data\Mail.
    const Case kCases[] = {
        {"cancel gives 9", mail, cancel, 9, "unchanged", 1},
        {"asked again after a cancel", mail, chooseFolder, 0, "F:\\Old\\Data\\Mail", 2},
        {"same drive, not asked again", notes, none, 0, "F:\\Old\\Notes", 2},
        {"present drive", present, none, 0, "C:\\windows", 2},
        {"present drive, remembered", present, none, 0, "C:\\windows", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        g_pRun = &run;
        if (c.answer == chooseFolder) {
            // The timer is started before the engine is called because that call blocks in the
            // dialog, whose message loop then delivers the ticks.
            prompts.Answer(AFX_PROMPT_SHOW);
            ::SetTimer(NULL, 0, 20, DriveDialog);
        } else if (c.answer == cancel) {
            prompts.Answer(IDCANCEL);
        }
        CString target = "unchanged";
        // The new folder plays no part in mode 0: E:\Restore turns up in none of the expected
        // targets.
        EXPECT_EQ(c.wantResult, engine.R_GetTargetFolder(c.path, &target, 0, "E:\\Restore"));
        EXPECT_STREQ(c.wantTarget, target);
        EXPECT_EQ(c.wantPrompts, prompts.Seen().size());
        if (c.answer == cancel) {
            // Neither checked nor redirected.
            EXPECT_EQ(0, engine.m_lstCheckedRoots.GetCount());
            EXPECT_EQ(0, engine.m_mapRedirectedRoots.GetCount());
        }
        if (c.answer == chooseFolder) {
            EXPECT_EQ(std::string(c.path), run.originalPath);
            EXPECT_EQ(std::string(root), run.drive);
            EXPECT_FALSE(run.okEnabledBefore);
            EXPECT_TRUE(run.okEnabledAfter);
            EXPECT_EQ("F:\\Old", run.newLocation);
        }
    }
    g_pRun = NULL;
    SetOutsideActions(pPrevious);

    for (const qxtest::SeenPrompt& seen : prompts.Seen()) {
        EXPECT_EQ(AFX_PROMPT::dialog, seen.kind);
        EXPECT_EQ(static_cast<UINT>(IDD_RESTORE_DESTINATION_ERROR), seen.templateId);
        EXPECT_EQ("Restore Destination Error", seen.caption);
    }
    // The script answered the cancelled row without showing the dialog, so there is one browse for
    // two recorded prompts.
    EXPECT_EQ(1, browser.calls);
    CString redirected;
    EXPECT_TRUE(engine.m_mapRedirectedRoots.Lookup(root, redirected));
    EXPECT_STREQ("F:\\Old", redirected);
    EXPECT_EQ(1, engine.m_lstCheckedRoots.GetCount());
    EXPECT_STREQ("C:\\", engine.m_lstCheckedRoots.GetHead());
}

TEST_F(EngineTargetFolder, RootsFoundOnceStayFound)
{
    const char letter = MissingDrive();
    ASSERT_NE('\0', letter);
    const CString root = CString(letter) + ":\\";
    CBackupManager engine;
    qxtest::ScriptedPrompts prompts;

    // A root seen present earlier counts as present after it went away.
    engine.m_lstCheckedRoots.AddTail(root);
    CString target;
    EXPECT_EQ(0, engine.R_GetTargetFolder(root + "Data\\a.txt", &target, 0, ""));
    EXPECT_STREQ(root + "Data", target);

    // A share root is its server and share name.
    engine.m_mapRedirectedRoots.SetAt("\\\\nobody\\gone", "G:\\Shares");
    EXPECT_EQ(0, engine.R_GetTargetFolder("\\\\nobody\\gone\\Docs\\b.txt", &target, 0, ""));
    EXPECT_STREQ("G:\\Shares\\Docs", target);

    // Roots compare with case.
    prompts.Answer(IDCANCEL);
    // The upper-case root is in the list and the lower-case one is not, so the drive is looked for
    // again and, being missing, leads to the prompt.
    CString lower = root;
    lower.MakeLower();
    EXPECT_EQ(9, engine.R_GetTargetFolder(lower + "Data\\a.txt", &target, 0, ""));
    EXPECT_EQ(1u, prompts.Seen().size());

    // An OK that came without the dialog on screen names no folder.
    prompts.Answer(IDOK);
    EXPECT_EQ(9, engine.R_GetTargetFolder(lower + "Data\\a.txt", &target, 0, ""));
    // This is the share entry put in above. Neither answer added a redirect.
    EXPECT_EQ(1, engine.m_mapRedirectedRoots.GetCount());
}

TEST_F(EngineTargetFolder, UnattendedRunLogsAndCancels)
{
    const char letter = MissingDrive();
    ASSERT_NE('\0', letter);
    const CString path = CString(letter) + ":\\Data\\Mail\\box.pst";
    CBackupManager engine;
    engine.m_bUnattendedRun = TRUE;
    qxtest::ScriptedPrompts prompts;  // any prompt would fail the test

    CString target = "unchanged";
    // The same result as a cancelled dialog, with the target left alone, but the path goes into
    // the report because nobody is there to answer.
    EXPECT_EQ(9, engine.R_GetTargetFolder(path, &target, 0, "E:\\Restore"));
    EXPECT_STREQ("unchanged", target);
    EXPECT_TRUE(prompts.Seen().empty());
    ASSERT_EQ(1, engine.m_arrRunReport.GetSize());
    EXPECT_NE(-1, engine.m_arrRunReport[0].Find(path));
    EXPECT_EQ(0, engine.m_mapRedirectedRoots.GetCount());
}

}  // namespace
