/*
 * Runs the engine's dialogs on real windows and checks what they show and return. For modal
 * dialogs, answers are queued in a ScriptedPrompts object first, then DoModalWith runs a lambda
 * against the open window; the lambda copies what it sees into locals, which are compared once the
 * dialog has closed. Queued answers are used in order, the first by the dialog itself and later
 * ones by prompts it opens. Modeless dialogs are created directly and driven by SendMessage, so an
 * effect can be checked on the next line. Tests that touch the global backup manager put its flags
 * and events back by hand.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CBackupManager.h"
#include "CBusyCounter.h"
#include "CDlg_InsertDisk.h"
#include "CDlg_LocateFileBrowse.h"
#include "CDlg_OperationProgress.h"
#include "CDlg_PleaseWait.h"
#include "CShellTreeCtrl.h"
#include "EngineMessages.h"
#include "JobTestFixture.h"
#include "ModalScript.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

using qxtest::DoModalWith;

// The buffer starts empty, so a missing control reads as an empty string; text beyond 511
// characters is cut.
std::string ItemText(HWND hDlg, int id)
{
    char text[512] = "";
    GetDlgItemTextA(hDlg, id, text, sizeof(text));
    return text;
}

std::string WindowText(HWND hWnd)
{
    char text[512] = "";
    GetWindowTextA(hWnd, text, sizeof(text));
    return text;
}

// Reads the control's own style bit. IsWindowVisible would also need the dialog and its parents to
// be visible. A missing control gives style 0 and so false.
bool HasVisibleStyle(HWND hDlg, int id)
{
    return (GetWindowLongA(GetDlgItem(hDlg, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// Sends the notification a button would send, with the id in the low word and the code in the high
// word. SendMessage returns only after the handler has run, so the caller can look at the result
// at once, even if the click destroyed the window.
void Click(HWND hDlg, int id)
{
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
}

class EngineDialogs : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        // A popup that is never shown; it serves only as owner for the dialogs.
        m_parent.CreateEx(0, "STATIC", "owner", WS_POPUP, CRect(0, 0, 100, 100), NULL, 0);
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        JobTestFixture::TearDown();
    }
    CWnd m_parent;
};

}  // namespace

TEST_F(EngineDialogs, InsertDiskPromptByMediaType)
{
    struct Case
    {
        const char* name;
        int type, number;
        const char* label;
        BOOL labelling;
        const char* caption;
        const char* text;
        UINT icon;
    };
    // The number -1 depends on the type: for the removable disk it switches to asking for the disk
    // that holds a file, for the tape it counts as 1. With labelling on, the user is told to write
    // the label; with it off, a label is quoted and an empty one leaves just the number.
    const Case kCases[] = {
        {"backup, removable disk to label", 1, 3, "Weekly", TRUE, "Insert Disk",
         "Label a disk: Weekly - disk 3\n\nAnd insert it", IDI_INSERT_DISK},
        {"restore, labelled disc", 3, 2, "Set A", FALSE, "Insert disc", "Insert disk labeled \"Set A\"\nDisk number:2",
         IDI_INSERT_DISC},
        {"restore, disc without label", 3, 4, "", FALSE, "Insert disc", "Insert disk number 4", IDI_INSERT_DISC},
        {"the disk holding the file", 1, -1, "Weekly", FALSE, "Insert Disk",
         "Please Insert disk contaning file : vol.z03", IDI_INSERT_DISK},
        {"tape with a negative number counts as 1", 4, -1, "", FALSE, "Insert Tape", "Insert tape number 1",
         IDI_INSERT_TAPE},
        {"labelled tape", 4, 2, "T", FALSE, "Insert Tape", "Insert tape labeled \"T\"\nDisk number:2", IDI_INSERT_TAPE},
        {"tape to label", 4, 1, "T", TRUE, "Insert Tape", "Label a tape: T - disk 1\n\nAnd insert it into the drive",
         IDI_INSERT_TAPE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDlg_InsertDisk dlg(&m_parent);
        dlg.SetMediaType(c.type);
        dlg.SetDiskNumber(c.number);
        dlg.m_strMediaLabel = c.label;
        dlg.m_bLabelling = c.labelling;
        // Set for all cases, but only the removable disk with number -1 shows it, cut down to
        // vol.z03.
        dlg.m_strFilePath = "D:\\backup\\vol.z03";
        CString caption, text;
        UINT icon = 0;
        ASSERT_TRUE(dlg.BuildPrompt(caption, text, icon));
        EXPECT_STREQ(c.caption, caption);
        EXPECT_STREQ(c.text, text);
        EXPECT_EQ(c.icon, icon);
    }
    CDlg_InsertDisk other(&m_parent);
    // Type 2 has no prompt, so BuildPrompt reports FALSE.
    other.SetMediaType(2);
    CString caption, text;
    UINT icon = 0;
    EXPECT_FALSE(other.BuildPrompt(caption, text, icon));
}

TEST_F(EngineDialogs, InsertDiskShownForABackupClosesAtOnce)
{
    qxtest::AllowDialogs allow;
    qxtest::ScriptedPrompts prompts;
    // This answer lets the real dialog open; an ordinary button id would be returned without a
    // window.
    prompts.Answer(AFX_PROMPT_SHOW);
    CDlg_InsertDisk dlg(&m_parent);
    dlg.SetMediaType(CDlg_InsertDisk::kRemovable);
    dlg.SetDiskNumber(3);
    dlg.m_strMediaLabel = "Weekly";
    dlg.m_bLabelling = TRUE;
    std::string caption, text;
    // Both flags start at the value the test does not want, so the checks fail if the script never
    // ran.
    bool icon = false, browseVisible = true;
    const INT_PTR result = DoModalWith(dlg, [&] {
        HWND h = dlg.GetSafeHwnd();
        caption = WindowText(h);
        text = ItemText(h, IDC_INSERT_TEXT);
        icon = SendDlgItemMessageA(h, IDC_INSERT_ICON, STM_GETICON, 0, 0) != 0;
        browseVisible = HasVisibleStyle(h, IDC_INSERT_BROWSE);
        Click(h, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("Insert Disk", caption);
    EXPECT_EQ("Label a disk: Weekly - disk 3\n\nAnd insert it", text);
    EXPECT_TRUE(icon);
    EXPECT_FALSE(browseVisible);
    // One entry means OK closed the dialog without asking anything further.
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(AFX_PROMPT::dialog, prompts.Seen()[0].kind);
    EXPECT_EQ("CDlg_InsertDisk", prompts.Seen()[0].text);
    EXPECT_EQ(static_cast<UINT>(IDD_INSERT_DISK), prompts.Seen()[0].templateId);
}

TEST_F(EngineDialogs, InsertDiskKeepsAskingUntilTheFileIsThere)
{
    qxtest::AllowDialogs allow;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(IDOK);  // the "can't locate" box
    const CString folder = Folder();
    CDlg_InsertDisk dlg(&m_parent);
    dlg.SetMediaType(CDlg_InsertDisk::kDisc);
    dlg.SetDiskNumber(2);
    dlg.m_strFilePath = folder;
    // The path holds just the folder, and the file name is joined to it for the check, as the
    // expected message shows.
    dlg.m_bCompletePath = FALSE;
    dlg.m_strFileName = "vol.z02";
    std::string text;
    bool stayed = false;
    const INT_PTR result = DoModalWith(dlg, [&] {
        HWND h = dlg.GetSafeHwnd();
        text = ItemText(h, IDC_INSERT_TEXT);
        Click(h, IDOK);
        // Two entries are the dialog itself and the "can't locate" box. The first OK must leave
        // the window open, because the file does not exist yet.
        stayed = IsWindow(h) && prompts.Seen().size() == 2;
        // Creating the file now stands for inserting the right disk, so the second OK finds it and
        // ends the dialog.
        Touch(folder + "\\vol.z02");
        Click(h, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("Insert disk number 2", text);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ(AFX_PROMPT::messageBox, prompts.Seen()[1].kind);
    EXPECT_EQ("Can't locate file " + std::string(folder) + "\\vol.z02, please insert medium number 2",
              prompts.Seen()[1].text);
}

TEST_F(EngineDialogs, InsertDiskBrowseCancelledStaysOpen)
{
    qxtest::AllowDialogs allow;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(IDCANCEL);  // the locate dialog
    CDlg_InsertDisk dlg(&m_parent);
    dlg.SetMediaType(CDlg_InsertDisk::kRemovable);
    dlg.SetDiskNumber(1);
    dlg.m_bShowBrowse = TRUE;
    // A path left from earlier must not survive a cancelled browse, or the caller could take it
    // for a fresh choice.
    dlg.m_strLocatedPath = "stale";
    bool browseVisible = false, stayed = false;
    const INT_PTR result = DoModalWith(dlg, [&] {
        HWND h = dlg.GetSafeHwnd();
        browseVisible = HasVisibleStyle(h, IDC_INSERT_BROWSE);
        Click(h, IDC_INSERT_BROWSE);
        // Cancelling the nested dialog must return to this one, not close it; the next click then
        // ends it with IDCANCEL.
        stayed = IsWindow(h) && prompts.Seen().size() == 2;
        Click(h, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(browseVisible);
    EXPECT_TRUE(stayed);
    EXPECT_STREQ("", dlg.m_strLocatedPath);
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ("CDlg_LocateFileBrowse", prompts.Seen()[1].text);
    EXPECT_EQ(static_cast<UINT>(IDD_LOCATE_FILE), prompts.Seen()[1].templateId);
}

TEST_F(EngineDialogs, InsertDiskThroughTheSeamAndUnattended)
{
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        qxtest::ScriptedPrompts prompts;
        // With a plain button id as the answer, DoModal returns that id and no window opens, so
        // AllowDialogs is not needed.
        prompts.Answer(answer);
        CDlg_InsertDisk dlg(&m_parent);
        dlg.SetMediaType(CDlg_InsertDisk::kRemovable);
        EXPECT_EQ(answer, dlg.DoModal());
        EXPECT_EQ(1u, prompts.Seen().size());
    }

    // An unattended run asks nobody: the request becomes an error line of the run.
    qxtest::ScriptedPrompts none;
    const BOOL bWasUnattended = theBackupManager.m_bUnattendedRun;
    theBackupManager.m_bUnattendedRun = TRUE;
    // The report is global and may already hold lines, so the new one is looked up at the old size
    // rather than at index 0.
    const INT_PTR nLines = theBackupManager.m_arrRunReport.GetSize();
    CDlg_InsertDisk dlg(&m_parent);
    dlg.SetMediaType(CDlg_InsertDisk::kTape);
    dlg.SetDiskNumber(2);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // Restored before the checks, since a failed ASSERT leaves the test early and would keep the
    // global run unattended for later tests.
    theBackupManager.m_bUnattendedRun = bWasUnattended;
    EXPECT_TRUE(none.Seen().empty());
    ASSERT_EQ(nLines + 1, (INT_PTR)theBackupManager.m_arrRunReport.GetSize());
    EXPECT_STREQ("Insert tape number 2", theBackupManager.m_arrRunReport[nLines]);
}

TEST_F(EngineDialogs, LocateFileNames)
{
    struct Case
    {
        const char* name;
        const char* path;
        const char* folderName;
        BOOL nameOnly;
        const char* search;
        const char* display;
    };
    const Case kCases[] = {
        {"name only", "D:\\sets\\vol.z02", "", TRUE, "vol.z02", "vol.z02"},
        {"path below the drive", "D:\\sets\\vol.z02", "", FALSE, "sets\\vol.z02", "vol.z02"},
        {"path below the share", "\\\\srv\\share\\sets\\vol.z02", "", FALSE, "sets\\vol.z02", "vol.z02"},
        {"a bare root keeps the whole path", "D:\\", "", FALSE, "D:\\", ""},
        {"folder search", "D:\\sets", "Outlook", FALSE, "sets", "D:\\sets"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDlg_LocateFileBrowse dlg;
        dlg.SetFileToLocate(c.path, c.folderName, c.nameOnly);
        EXPECT_STREQ(c.search, dlg.m_strSearchName);
        EXPECT_STREQ(c.display, dlg.m_strDisplayName);
        EXPECT_STREQ(c.folderName, dlg.m_strFolderName);
    }
}

TEST_F(EngineDialogs, LocateFileInTheShellTree)
{
    const CString folder = Folder();
    CreateDirectoryA(folder + "\\empty", NULL);
    CreateDirectoryA(folder + "\\set", NULL);
    Touch(folder + "\\set\\vol.z02");

    qxtest::AllowDialogs allow;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(IDOK);  // "could not locate" for the empty folder
    CDlg_LocateFileBrowse dlg(&m_parent);
    // Only vol.z02 is searched for; the old drive and folder play no part, so the file may turn up
    // anywhere.
    dlg.SetFileToLocate("E:\\old\\vol.z02", "", TRUE);
    std::string caption, edit;
    bool treeInFrame = false;
    // Usable only from inside the script, because the tree exists just while the dialog is open.
    // The item list from PathToPidl belongs to the caller and is freed here. A failed ASSERT
    // leaves this lambda only, not the test.
    auto select = [&](const CString& path) {
        LPITEMIDLIST pidl = dlg.m_pTree->PathToPidl(path);
        ASSERT_TRUE(pidl != NULL);
        EXPECT_TRUE(dlg.m_pTree->SelectItemByPidl(pidl, NULL));
        CoTaskMemFree(pidl);
    };
    const INT_PTR result = DoModalWith(dlg, [&] {
        HWND h = dlg.GetSafeHwnd();
        caption = WindowText(h);
        edit = ItemText(h, IDC_LOCATE_SEARCH_NAME);
        // Without a tree the rest would dereference null. Cancelling ends the modal loop, which
        // would otherwise never return.
        if (dlg.m_pTree == nullptr) {
            ADD_FAILURE() << "no tree";
            Click(h, IDCANCEL);
            return;
        }
        RECT frame, tree;
        GetWindowRect(GetDlgItem(h, IDC_LOCATE_TREE_FRAME), &frame);
        GetWindowRect(dlg.m_pTree->GetSafeHwnd(), &tree);
        // The tree is created at run time and must cover the placeholder frame exactly and carry
        // its own control id.
        treeInFrame = EqualRect(&frame, &tree) && GetDlgCtrlID(dlg.m_pTree->GetSafeHwnd()) == IDC_LOCATE_TREE;
        // The empty folder uses up the queued IDOK for the "could not locate" box and leaves the
        // dialog open; only the folder that holds the file ends it.
        select(folder + "\\empty");
        Click(h, IDOK);
        select(folder + "\\set");
        Click(h, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("Specify File Location", caption);
    EXPECT_EQ("vol.z02", edit);
    EXPECT_TRUE(treeInFrame);
    EXPECT_STREQ(folder + "\\set\\vol.z02", dlg.m_strLocatedPath);
    EXPECT_STREQ(folder + "\\set", dlg.m_strSelectedFolder);
    EXPECT_TRUE(dlg.m_pTree == nullptr) << "the tree goes with the window";
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ("Could not locate file vol.z02, please select another location", prompts.Seen()[1].text);
}

TEST_F(EngineDialogs, OperationProgressFollowsTheEngine)
{
    qxtest::AllowDialogs allow;  // modeless: it may become the active window
    CDlg_OperationProgress dlg(&m_parent);
    ASSERT_TRUE(dlg.Create(IDD_OPERATION_PROGRESS, &m_parent));
    HWND h = dlg.GetSafeHwnd();
    int lower = -1, upper = -1;
    dlg.m_ctlProgress.GetRange(lower, upper);
    EXPECT_EQ(100, upper);
    EXPECT_EQ(0, dlg.m_ctlProgress.GetPos());
    EXPECT_EQ((DWORD)PBS_SHOW_PERCENT, dlg.m_ctlProgress.GetStyle() & PBS_TEXTMASK);
    EXPECT_EQ(RGB(200, 200, 200), dlg.m_ctlProgress.m_clrBackground);

    // Status lines: a CString handed over, a text of the sender, a bad pointer.
    SendMessageA(h, WM_ENGINE_NOTIFY, 13, reinterpret_cast<LPARAM>(new CString("Restoring My Folders")));
    EXPECT_EQ("Restoring My Folders", ItemText(h, IDC_OPERATION_STATUS));
    // Unlike the CString above, this text stays the sender's. It is a literal here, so a dialog
    // that tried to free it would fail.
    SendMessageA(h, WM_ENGINE_NOTIFY, 15, reinterpret_cast<LPARAM>("C:\\Data\\a.txt"));
    EXPECT_EQ("C:\\Data\\a.txt", ItemText(h, IDC_OPERATION_STATUS));
    // Address 0x10 lies in the low region that Windows keeps unmapped. The dialog must survive it
    // and keep the last good line.
    SendMessageA(h, WM_ENGINE_NOTIFY, 15, static_cast<LPARAM>(0x10));
    EXPECT_EQ("C:\\Data\\a.txt", ItemText(h, IDC_OPERATION_STATUS));
    SendMessageA(h, WM_ENGINE_NOTIFY, 4, 0);  // not this dialog's
    EXPECT_EQ("C:\\Data\\a.txt", ItemText(h, IDC_OPERATION_STATUS));

    struct Step
    {
        const char* name;
        bool running;
        int kind;
        BYTE rangeChanged;
        ULONGLONG actionTotal, actionDone, runTotal, runDone;
        BYTE code;
        int wantUpper, wantPos;
        BOOL wantSection;
    };
    // The steps build on each other, as all use one dialog. Kind 0 leaves the bar at 250 although
    // the run is at 400. Kind 2 opens a section and shows the action's 10, then 30, on the
    // unchanged range of 1000. Kind 0x20 takes its range of 80 from the action but its position of
    // 60 from the run. At the end, code 0 fills the bar to 1000 and code 1 empties it.
    const Step kSteps[] = {
        {"range from the run", true, 1, 1, 0, 0, 1000, 250, 1, 1000, 250, FALSE},
        {"kind 0 changes nothing", true, 0, 0, 0, 0, 1000, 400, 1, 1000, 250, FALSE},
        {"a sub-action opens a section", true, 2, 0, 50, 10, 1000, 400, 1, 1000, 10, TRUE},
        {"inside the section", true, 2, 0, 50, 30, 1000, 400, 1, 1000, 30, TRUE},
        {"delete counts against its own total", true, 0x20, 1, 80, 5, 1000, 60, 1, 80, 60, FALSE},
        {"back to the run", true, 1, 1, 0, 0, 1000, 700, 1, 1000, 700, FALSE},
        {"the run ended well: full bar", false, 1, 1, 0, 0, 1000, 700, 0, 1000, 1000, FALSE},
        {"the run failed: empty bar", false, 1, 0, 0, 0, 1000, 700, 1, 1000, 0, FALSE},
    };
    CProgressNotifier n;
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.name);
        if (s.running)
            n.SetRunning();
        else
            n.m_evRunning.Reset();
        n.m_nActionKind = s.kind;
        n.m_bRangeChanged = s.rangeChanged;
        n.m_ullActionTotal = s.actionTotal;
        n.m_ullActionDone = s.actionDone;
        n.m_ullRunTotal = s.runTotal;
        n.m_ullRunDone = s.runDone;
        // Passing the address of a local is fine because SendMessage waits for the handler; a
        // posted message could outlive it.
        SendMessageA(h, WM_ENGINE_PROGRESS, reinterpret_cast<WPARAM>(&n), s.code);
        dlg.m_ctlProgress.GetRange(lower, upper);
        EXPECT_EQ(s.wantUpper, upper);
        EXPECT_EQ(s.wantPos, dlg.m_ctlProgress.GetPos());
        EXPECT_EQ(s.wantSection, dlg.m_bSection);
        // The dialog clears the flag once it has taken the new range, so the next step does not
        // set it again. Kind 0 is left out of this check.
        if (s.kind != 0) {
            EXPECT_EQ(0, n.m_bRangeChanged);
        }
    }

    // The worker's closing code ends the dialog and gives the owner back.
    m_parent.EnableWindow(FALSE);
    // The owner was disabled above as it would be during a run, and the dialog must enable it
    // again when it closes, or the user could not get back to it.
    SendMessageA(h, WM_ENGINE_NOTIFY, 17, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(m_parent.IsWindowEnabled());
}

TEST_F(EngineDialogs, OperationProgressAbort)
{
    qxtest::AllowDialogs allow;  // modeless: it may become the active window
    CDlg_OperationProgress dlg(&m_parent);
    ASSERT_TRUE(dlg.Create(IDD_OPERATION_PROGRESS, &m_parent));
    HWND h = dlg.GetSafeHwnd();

    // The wait cursor stays while aborting and the application is busy.
    dlg.m_bAborting = TRUE;
    // Paired with the Decrement below, since the counter is global and a count left over would
    // keep the application busy for later tests.
    g_BusyCounter.Increment();
    EXPECT_EQ(TRUE, SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(LoadCursor(NULL, IDC_WAIT), GetCursor());
    g_BusyCounter.Decrement();
    dlg.m_bAborting = FALSE;

    // Aborting acts on the global engine's notifier, so that one is prepared here instead of a
    // local.
    CProgressNotifier& n = theBackupManager.m_Notifier;
    n.m_pWnd = &dlg;
    n.SetRunning();
    n.m_evStop.Reset();
    dlg.m_ctlProgress.SetPos((ULONGLONG)60);
    Click(h, IDC_OPERATION_ABORT);
    // One click has to do it all: mark the abort, signal stop to the worker, end the running
    // state, close the window and detach it, so that no later progress goes to a destroyed window.
    EXPECT_TRUE(dlg.m_bAborting);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(n.m_pWnd == NULL);
    EXPECT_TRUE(n.m_evStop.IsSet());
    EXPECT_FALSE(n.m_evRunning.IsSet());
    // The stop event is global; left set, it would make later AddProgress calls on this notifier
    // report a stop.
    n.m_evStop.Reset();
    // Drains messages still queued while the dialog object is alive.
    qxtest::PumpMessages();
}

TEST_F(EngineDialogs, PleaseWaitShowsItsLine)
{
    qxtest::AllowDialogs allow;  // modeless: it may become the active window
    struct Case
    {
        UINT id;
        const char* text;
    };
    // Pins each string resource to its exact wording, including the differing case of "Please
    // Wait".
    const Case kCases[] = {
        {198, "Loading backup file...Please wait"},
        {267, "Sending E-mail Message...Please Wait"},
        {307, "Analyzing your CD/DVD drives...Please wait"},
        {637, "Failed to get OFM status...trying to unsync..."},
        {899, "Preparing data... Please wait"},
        {930, "Please wait while loading catalog database..."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        CDlg_PleaseWait dlg(&m_parent);
        ASSERT_TRUE(dlg.Create(IDD_PLEASE_WAIT, &m_parent));
        dlg.SetMessage(c.id);
        EXPECT_EQ(c.text, ItemText(dlg.GetSafeHwnd(), IDC_PLEASE_WAIT_TEXT));
        // The window is destroyed before the dialog object goes out of scope at the end of each
        // pass.
        dlg.DestroyWindow();
    }
}

TEST(ProgressNotifier, SubActionsAndFinish)
{
    struct Case
    {
        int kind;
        ULONGLONG wantRunDone;
        int wantFinish;
    };
    // In this table only kinds 1 and 8 move the run's own total, so adding 100 gives 100 for them
    // and 0 for the others. Finish returns 1 for kinds 1, 2 and 4, and the kind itself for 8, 16
    // and 1024.
    const Case kCases[] = {
        {1, 100, 1}, {2, 0, 1}, {4, 0, 1}, {8, 100, 8}, {16, 0, 16}, {1024, 0, 1024},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        CProgressNotifier n;
        n.Reset(1000);
        n.m_nActionKind = c.kind;
        EXPECT_TRUE(n.AddProgress(100));
        EXPECT_EQ(c.wantRunDone, n.m_ullRunDone);
        n.SetRunning();
        EXPECT_EQ(c.wantFinish, n.Finish(0, 0));
        EXPECT_FALSE(n.m_evRunning.IsSet());
        // The run has already finished here, so the stop event alone must make AddProgress return
        // false.
        n.m_evStop.Set();
        EXPECT_FALSE(n.AddProgress(1)) << "a stopped run stops its steps";
    }
}
