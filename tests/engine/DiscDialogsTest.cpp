// The write-speed and erase dialogs against the stand-in recorder, driven as a
// person would through their controls, and the write dialog's animation.
#include <afxwin.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "CColorScheme.h"
#include "CDlg_CD_AdvSettings.h"
#include "CDlg_EraseDisc.h"
#include "DiscTestFixture.h"

namespace {

using namespace disctest;

// Runs a script inside the modal loop of the dialog.
std::function<void()> g_script;

// Timer callback that the dialog's own message loop dispatches, which is how the script gets to
// run while DoModal is still waiting.
void CALLBACK RunScript(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    // A timer repeats until it is killed. It goes first because a script may open a message box,
    // whose loop would dispatch the next tick.
    KillTimer(NULL, idEvent);
    std::function<void()> script;
    // Swapping empties g_script, which tells DoModalWith that the script ran and its timer is
    // gone.
    script.swap(g_script);
    if (script)
        script();
}

// Shows the dialog and runs the script inside it, then returns what DoModal returned. The script
// has to bring about the end of the dialog, by a click or an erase that succeeds, or this call
// does not return. It may capture the caller's locals by reference, since the caller waits here
// meanwhile.
INT_PTR DoModalWith(CDialog& dlg, std::function<void()> script)
{
    g_script = std::move(script);
    // A timer without a window gets a new id from the system, which is kept for killing it below.
    UINT_PTR timer = SetTimer(NULL, 0, 10, RunScript);
    INT_PTR result = dlg.DoModal();
    if (g_script)
        KillTimer(NULL, timer);  // the dialog ended before the script ran
    g_script = nullptr;
    return result;
}

// Sends the notification straight to the dialog, even when the button is disabled, so tests can
// show that the handler itself refuses. It returns only when the handler is done, message boxes
// included.
void Click(HWND hDlg, int id)
{
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
}

void SelectItem(HWND hDlg, int id, int index)
{
    SendDlgItemMessageA(hDlg, id, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL changes the selection without telling the parent, so the notification a user's
    // choice would cause is sent by hand.
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
}

bool Enabled(HWND hDlg, int id)
{
    return IsWindowEnabled(GetDlgItem(hDlg, id)) != FALSE;
}

std::vector<std::string> ComboItems(HWND hDlg, int id)
{
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessageA(hDlg, id, CB_GETCOUNT, 0, 0);
    // If the control is missing, the count is 0 and the list stays empty; an error value of -1
    // ends the loop at once too.
    for (LRESULT i = 0; i < count; ++i) {
        // CB_GETLBTEXT is given no buffer size, so the items have to stay below 128 characters.
        char text[128] = "";
        SendDlgItemMessageA(hDlg, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

std::string ComboSelection(HWND hDlg, int id)
{
    const LRESULT selected = SendDlgItemMessageA(hDlg, id, CB_GETCURSEL, 0, 0);
    // Keeps "nothing selected" apart from an item with an empty text.
    if (selected == CB_ERR)
        return "<none>";
    char text[128] = "";
    SendDlgItemMessageA(hDlg, id, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
    return text;
}

// A modal dialog shows at its first idle moment; a photograph needs it up.
void Photograph(HWND hDlg, const char* name)
{
    ShowWindow(hDlg, SW_SHOW);
    qxtest::PumpMessages(50);
    qxtest::SaveWindowShot(hDlg, name);
}

std::string S(UINT id)
{
    return qxtest::ResourceText(id).GetString();
}

// Adds to the disc fixture what the dialogs need: loaded colours, leave to show dialogs, a
// recorder of all prompts, and a job without a stored speed.
class DiscDialogsTest : public DiscWriteTest
{
protected:
    void SetUp() override
    {
        DiscWriteTest::SetUp();
        // The program loads its colours at start; the erase bar paints with them.
        theColors.LoadColors();
        // The dialogs are shown; every box is recorded and answered OK.
        m_prompts.m_answer = [](const AFX_PROMPT& p, const std::string&) {
            return p.kind == AFX_PROMPT::dialog ? AFX_PROMPT_SHOW : IDOK;
        };
        // Speed 0 with medium -1 is how the job says that the drive chooses for itself.
        Job().m_dwDiscCopyCache = 0;
        Job().m_nDiscCopyMediaType = -1;
    }

    // Message boxes seen, without the dialogs themselves.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> boxes;
        for (const std::string& s : m_prompts.Seen()) {
            // rfind with position 0 looks only at the start of the string, so this drops the
            // entries that begin with "dialog ".
            if (s.rfind("dialog ", 0) != 0)
                boxes.push_back(s);
        }
        return boxes;
    }

    // A second recorder, L, beside K.
    void AddRecorderL(const std::string& lines)
    {
        // Replaces the list of units and the whole section of L, so calling it again in a loop
        // leaves nothing of the case before. The given lines go at the end of that section, each
        // closed by its own line break.
        m_sdk["Units"] = "K,L,C2";
        m_moreUnits = "[Unit L]\r\nHost=1\r\nId=1\r\nType=515\r\nDescription=Second\r\nFolder=" +
                      std::string((Folder() + "\\discL").GetString()) + "\r\n" + lines;
        WriteConfig();
    }

    qxtest::AllowDialogs m_allow;
    // Its answer function is copied into the local PromptScript objects of tests that count
    // prompts for each case.
    PromptScript m_prompts;
};

// The speeds of the disc in the drive, as the Part formats them, and the
// stored one preselected only for the medium it was chosen for.
TEST_F(DiscDialogsTest, SpeedDialogListsTheDiscSpeedsAndPreselectsTheStoredOne)
{
    // The first entry of the speed list, which leaves the speed to the drive.
    const std::string drive = S(IDS_CD_DRIVE_SPEED);
    struct Case
    {
        const char* name;
        const char* disc;
        DWORD jobSpeed;
        int jobMedium;
        std::vector<std::string> items;
        std::string selected;
        const char* shot;
    };
    // Speeds are kept in hundredths: 2400 reads 24.0x and 150 reads 1.50x. The disc is of type
    // 516, so a speed of 150 stored for 516 is preselected, while the same speed stored for 519
    // leaves the first entry chosen. Without a disc no speeds are listed, and the stored 2400
    // finds no entry.
    const Case kCases[] = {
        {"stored for this medium", "1", 150, 516, {drive, " 24.0x", "  1.50x"}, "  1.50x", "cd_speed_preselected"},
        {"stored for another medium", "1", 150, 519, {drive, " 24.0x", "  1.50x"}, drive, nullptr},
        {"no disc in the drive", "0", 2400, 516, {drive}, drive, nullptr},
    };
    m_unit["Speeds"] = "2400,150";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_unit["Disc"] = c.disc;
        WriteConfig();
        // Reads the drives again after the configuration has changed, since each case sets the
        // disc anew.
        ASSERT_TRUE(theBackupManager.DVD_InitCDDrives(FALSE));
        Job().m_dwDiscCopyCache = c.jobSpeed;
        Job().m_nDiscCopyMediaType = c.jobMedium;
        CDlg_CD_AdvSettings dlg;
        dlg.m_nUnitIndex = 0;
        std::vector<std::string> items;
        std::string selected, unitText;
        EXPECT_EQ(IDCANCEL, DoModalWith(dlg, [&] {
                      HWND h = dlg.GetSafeHwnd();
                      items = ComboItems(h, IDC_CD_ADV_SPEED);
                      selected = ComboSelection(h, IDC_CD_ADV_SPEED);
                      unitText = ControlText(h, IDC_CD_ADV_UNIT);
                      if (c.shot != nullptr) {
                          Photograph(h, c.shot);
                          // The open list is a window of its own.
                          SendDlgItemMessageA(h, IDC_CD_ADV_SPEED, CB_SHOWDROPDOWN, TRUE, 0);
                          // The structure has to carry its own size before the call, or
                          // GetComboBoxInfo fails.
                          COMBOBOXINFO info = {sizeof(info)};
                          GetComboBoxInfo(GetDlgItem(h, IDC_CD_ADV_SPEED), &info);
                          qxtest::PumpMessages(50);
                          qxtest::SaveWindowShot(info.hwndList, "cd_speed_list");
                          SendDlgItemMessageA(h, IDC_CD_ADV_SPEED, CB_SHOWDROPDOWN, FALSE, 0);
                      }
                      Click(h, IDCANCEL);
                  }));
        EXPECT_EQ(c.items, items);
        EXPECT_EQ(c.selected, selected);
        EXPECT_EQ("K: (h1 id0) Stand-in", unitText);
        // The dialog was left with Cancel, so the job must hold the values of the case and not
        // those on show.
        EXPECT_EQ(c.jobSpeed, Job().m_dwDiscCopyCache) << "Cancel keeps the job";
        EXPECT_EQ(c.jobMedium, Job().m_nDiscCopyMediaType);
    }
    EXPECT_TRUE(Boxes().empty());
}

// OK writes the speed with its medium type, or the drive's own choice as 0
// and -1; the write dialog then uses it (DiscWriteTest reads it back).
TEST_F(DiscDialogsTest, SpeedDialogOkStoresTheSpeedWithItsMediumType)
{
    struct Case
    {
        const char* name;
        int item;
        DWORD speed;
        int medium;
    };
    // The item is the place in the list: 0 for the drive's own choice, 1 for 2400 and 2 for 150.
    // The job is not reset between cases, so the second one also shows that 0 and -1 replace a
    // stored speed and its medium.
    const Case kCases[] = {
        {"a speed", 1, 2400, 519},
        {"the drive's own choice", 0, 0, -1},
        {"another speed", 2, 150, 519},
    };
    m_unit["Speeds"] = "2400,150";
    m_unit["Medium"] = "519";
    WriteConfig();
    ASSERT_TRUE(theBackupManager.DVD_InitCDDrives(FALSE));
    // Values that none of the cases wants, so an OK that stored nothing would be noticed.
    Job().m_dwDiscCopyCache = 800;
    Job().m_nDiscCopyMediaType = 516;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDlg_CD_AdvSettings dlg;
        dlg.m_nUnitIndex = 0;
        EXPECT_EQ(IDOK, DoModalWith(dlg, [&] {
                      HWND h = dlg.GetSafeHwnd();
                      // No change notification is sent here, so the right speed is stored only if
                      // OK takes the selection from the list itself.
                      SendDlgItemMessageA(h, IDC_CD_ADV_SPEED, CB_SETCURSEL, c.item, 0);
                      Click(h, IDOK);
                  }));
        EXPECT_EQ(c.speed, Job().m_dwDiscCopyCache);
        EXPECT_EQ(c.medium, Job().m_nDiscCopyMediaType);
    }
}

TEST_F(DiscDialogsTest, SpeedDialogOffersNothingForAUnitWithoutSpeedControl)
{
    ASSERT_TRUE(theBackupManager.DVD_InitCDDrives(FALSE));
    // Changes the unit object directly and so has to follow DVD_InitCDDrives, which sets up the
    // units.
    theBackupManager.m_arrCDUnits[0]->m_dwUnitType = 0xFFFFFFFF;
    Job().m_dwDiscCopyCache = 800;
    Job().m_nDiscCopyMediaType = 516;
    struct Case
    {
        const char* name;
        int unitIndex;
        std::vector<std::string> boxes;
    };
    // Index 1 lies past the only recorder, K. Both cases leave the list empty, but only a unit
    // that exists gets the message about speed control.
    const Case kCases[] = {
        {"unit without speed control", 0, {S(IDS_CD_NO_SPEED_CONTROL)}},
        {"a recorder that is gone", 1, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A recorder of its own for each case, so the boxes of one case are not counted in the
        // next.
        PromptScript prompts;
        prompts.m_answer = m_prompts.m_answer;
        CDlg_CD_AdvSettings dlg;
        dlg.m_nUnitIndex = c.unitIndex;
        // Starts at -1, so a count of 0 can only come from the list itself.
        LRESULT count = -1;
        EXPECT_EQ(IDOK, DoModalWith(dlg, [&] {
                      HWND h = dlg.GetSafeHwnd();
                      count = SendDlgItemMessageA(h, IDC_CD_ADV_SPEED, CB_GETCOUNT, 0, 0);
                      Click(h, IDOK);
                  }));
        EXPECT_EQ(0, count);
        std::vector<std::string> boxes;
        for (const std::string& s : prompts.Seen()) {
            if (s.rfind("dialog ", 0) != 0)
                boxes.push_back(s);
        }
        EXPECT_EQ(c.boxes, boxes);
        EXPECT_EQ(800u, Job().m_dwDiscCopyCache) << "nothing chosen, nothing stored";
        EXPECT_EQ(516, Job().m_nDiscCopyMediaType);
    }
}

// Quick erase is the engine's mode 1, full erase mode 2; the erase ends only
// after three further ticks once the recorder has stopped reporting it runs
// (a write stops at the first: DiscWriteTest counts 2 polls after its end,
// this one 5).
TEST_F(DiscDialogsTest, EraseDialogErasesInTheChosenMode)
{
    struct Case
    {
        int button;
        const char* mode;
        const char* shot;
    };
    const Case kCases[] = {
        {IDC_ERASE_MODE_QUICK, "1", "erase_mode_quick"},
        {IDC_ERASE_MODE_FULL, "2", "erase_mode_full"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        // The erase removes this file, so each case writes it again; its absence afterwards proves
        // that the disc was emptied.
        qxtest::WriteFileBytes((m_disc + "\\old.txt").GetString(), "old session");
        m_unit["Used"] = "5000";
        WriteConfig();
        PromptScript prompts;
        std::string statusDuring;
        // Starts as true, so the check below also fails if the box never came and nothing was
        // looked at.
        bool inputsDuring = true;
        HWND hDlg = NULL;
        // Called for each prompt. The first is the dialog itself, which is shown; the next is the
        // closing box, and while that is open the function notes the state of the dialog behind
        // it. hDlg is captured by reference because the script fills it in only once the dialog
        // exists.
        prompts.m_answer = [&](const AFX_PROMPT& p, const std::string&) {
            if (p.kind == AFX_PROMPT::dialog)
                return AFX_PROMPT_SHOW;
            // The box comes when the erase is over, before anything is given back.
            statusDuring = ControlText(hDlg, IDC_ERASE_STATUS);
            // One control that is still enabled makes this true; all five have to be locked until
            // the box is answered.
            inputsDuring = Enabled(hDlg, IDC_ERASE_BUTTON) || Enabled(hDlg, IDCANCEL) ||
                           Enabled(hDlg, IDC_ERASE_UNIT) || Enabled(hDlg, IDC_ERASE_MODE_QUICK) ||
                           Enabled(hDlg, IDC_ERASE_MODE_FULL);
            qxtest::SaveWindowShot(hDlg, (std::string(c.shot) + "_done").c_str());
            return IDOK;
        };
        CDlg_EraseDisc dlg;
        std::string statusBefore;
        EXPECT_EQ(IDOK, DoModalWith(dlg, [&] {
                      hDlg = dlg.GetSafeHwnd();
                      CheckRadioButton(hDlg, IDC_ERASE_MODE_QUICK, IDC_ERASE_MODE_FULL, c.button);
                      statusBefore = ControlText(hDlg, IDC_ERASE_STATUS);
                      Photograph(hDlg, c.shot);
                      // The script does not close the dialog. A successful erase ends it with IDOK
                      // once the box is answered.
                      Click(hDlg, IDC_ERASE_BUTTON);
                  }));
        EXPECT_EQ(S(IDS_CD_READY_TO_ERASE), statusBefore);
        EXPECT_EQ(S(IDS_CD_ERASING), statusDuring);
        EXPECT_FALSE(inputsDuring);
        // Entry 0 is the dialog and entry 1 the closing box. The ASSERT also keeps the index on
        // the next line inside the list.
        ASSERT_EQ(2u, prompts.Seen().size());
        EXPECT_EQ(S(IDS_CD_ERASE_DONE), prompts.Seen()[1]);
        EXPECT_EQ(c.mode, Ini(m_record, "Erase", "Mode"));
        // Two polls after the end, as for a write, and the three further ticks of the erase make
        // 5.
        EXPECT_EQ("5", Ini(m_record, "Status", "PollsAfterEnd")) << "three extra ticks";
        EXPECT_FALSE(PathExists(m_disc + "\\old.txt"));
        EXPECT_EQ("0", Ini(m_config, "Unit K", "Used"));
        EXPECT_TRUE(theBackupManager.m_CDEngine.GetWindow() == NULL) << "the dialog let go of the engine";
        // The engine ejected the erased disc; it goes back in for the next case.
        BOOL ready = FALSE;
        // The engine addresses a drive by its unit address, not by its place in the array.
        DWORD unit = theBackupManager.m_arrCDUnits[0]->m_dwUnitAddress;
        theBackupManager.m_CDEngine.MoveMedium(unit, FALSE, FALSE, &ready);
    }
}

// The status tells what the chosen drive holds; Erase is offered only for a
// rewritable disc, and pressing it otherwise does nothing.
TEST_F(DiscDialogsTest, EraseDialogChecksTheDiscOfTheChosenDrive)
{
    struct Case
    {
        const char* name;
        std::string unitL;
        UINT status;
        bool erase;
        const char* shot;
    };
    // The text in the second field goes into the section of L only. K keeps a rewritable disc, so
    // the status has to change when L is chosen.
    const Case kCases[] = {
        {"not rewritable", "Erasable=0\r\n", IDS_CD_NOT_REWRITABLE, false, "erase_not_rewritable"},
        {"no disc", "Disc=0\r\n", IDS_CD_DISC_UNREADABLE, false, nullptr},
        {"rewritable", "Erasable=1\r\n", IDS_CD_READY_TO_ERASE, true, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        AddRecorderL(c.unitL);
        PromptScript prompts;
        prompts.m_answer = m_prompts.m_answer;
        CDlg_EraseDisc dlg;
        std::vector<std::string> drives;
        std::string statusK, statusL;
        bool eraseK = false, eraseL = true;
        EXPECT_EQ(IDCANCEL, DoModalWith(dlg, [&] {
                      HWND h = dlg.GetSafeHwnd();
                      drives = ComboItems(h, IDC_ERASE_UNIT);
                      statusK = ControlText(h, IDC_ERASE_STATUS);
                      eraseK = Enabled(h, IDC_ERASE_BUTTON);
                      // K is selected when the dialog opens; index 1 is L, and choosing it makes
                      // the dialog check that drive's disc.
                      SelectItem(h, IDC_ERASE_UNIT, 1);
                      statusL = ControlText(h, IDC_ERASE_STATUS);
                      eraseL = Enabled(h, IDC_ERASE_BUTTON);
                      if (c.shot != nullptr)
                          Photograph(h, c.shot);
                      // Pressed although it is disabled, to show that the handler refuses as well.
                      // With a rewritable disc the click is left out, because it would start an
                      // erase.
                      if (!c.erase)
                          Click(h, IDC_ERASE_BUTTON);
                      Click(h, IDCANCEL);
                  }));
        // The host and id in the second name come from Host=1 and Id=1 in AddRecorderL.
        EXPECT_EQ((std::vector<std::string>{"K: (h1 id0) Stand-in", "L: (h1 id1) Second"}), drives);
        EXPECT_EQ(S(IDS_CD_READY_TO_ERASE), statusK);
        EXPECT_TRUE(eraseK);
        EXPECT_EQ(S(c.status), statusL);
        EXPECT_EQ(c.erase, eraseL);
        // The one entry is the dialog itself.
        EXPECT_EQ(1u, prompts.Seen().size()) << "no box";
        EXPECT_EQ("", Ini(m_record, "Erase", "Mode")) << "nothing erased";
    }
}

TEST_F(DiscDialogsTest, EraseDialogWithoutRecorderOrEngineErasesNothing)
{
    // No recorder: an empty list, and Erase does nothing.
    m_sdk["Units"] = "C2";
    WriteConfig();
    {
        // The block ends the life of this dialog before the engine is released further down.
        CDlg_EraseDisc dlg;
        LRESULT count = -1;
        bool erase = true;
        EXPECT_EQ(IDCANCEL, DoModalWith(dlg, [&] {
                      HWND h = dlg.GetSafeHwnd();
                      count = SendDlgItemMessageA(h, IDC_ERASE_UNIT, CB_GETCOUNT, 0, 0);
                      erase = Enabled(h, IDC_ERASE_BUTTON);
                      Click(h, IDC_ERASE_BUTTON);
                      Click(h, IDCANCEL);
                  }));
        EXPECT_EQ(0, count);
        EXPECT_FALSE(erase);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ("", Ini(m_record, "Erase", "Mode"));
    }

    // The engine cannot start: its message, once, and the dialog ends.
    theBackupManager.ReleaseCDEngine();
    m_sdk["Init"] = m_sdk["PlainInit"] = "3";
    WriteConfig();
    CDlg_EraseDisc dlg;
    bool scripted = false;
    // The script only notes that it ran. The dialog ends while it is being set up, so DoModalWith
    // finds the script unused and kills its timer.
    EXPECT_EQ(IDCANCEL, DoModalWith(dlg, [&] { scripted = true; }));
    EXPECT_FALSE(scripted) << "the dialog ended before it was shown";
    // The part without a recorder showed no box, so this single entry belongs to the failed start.
    EXPECT_EQ(std::vector<std::string>{S(IDS_CD_ENGINE_FAILED)}, Boxes());
}

// A failed erase: message 695, the controls back, and the user can erase
// again once the disc is back in (the engine ejects it after every erase).
TEST_F(DiscDialogsTest, FailedEraseShowsItsMessageAndGivesTheControlsBack)
{
    m_unit["EraseError"] = "13";
    WriteConfig();
    CDlg_EraseDisc dlg;
    std::string statusAfter, statusReloaded;
    bool controlsBack = false;
    std::vector<std::string> boxesAfterFailure;
    // Both attempts run in one script, since a failed erase leaves the dialog open. IDOK comes
    // from the second one, which succeeds.
    EXPECT_EQ(IDOK, DoModalWith(dlg, [&] {
                  HWND h = dlg.GetSafeHwnd();
                  Click(h, IDC_ERASE_BUTTON);
                  // Read right after the click, which returns only when the erase is over and its
                  // box has been answered.
                  boxesAfterFailure = Boxes();
                  // The Erase button is not in this list: the disc was ejected, so there is
                  // nothing to erase until one is back in.
                  controlsBack = Enabled(h, IDCANCEL) && Enabled(h, IDC_ERASE_UNIT) &&
                                 Enabled(h, IDC_ERASE_MODE_QUICK) && Enabled(h, IDC_ERASE_MODE_FULL);
                  statusAfter = ControlText(h, IDC_ERASE_STATUS);
                  Photograph(h, "erase_failed");

                  // The user puts the disc back and picks the drive again.
                  m_unit.erase("EraseError");
                  WriteConfig();
                  BOOL ready = FALSE;
                  // Stands for the user's hand: it loads the disc again without the dialog hearing
                  // of it, so the drive has to be chosen anew below.
                  theBackupManager.m_CDEngine.MoveMedium(theBackupManager.m_arrCDUnits[0]->m_dwUnitAddress, FALSE,
                                                         FALSE, &ready);
                  // The index does not change, but SelectItem sends the notification all the same,
                  // and that makes the dialog check the disc again.
                  SelectItem(h, IDC_ERASE_UNIT, 0);
                  statusReloaded = ControlText(h, IDC_ERASE_STATUS);
                  CheckRadioButton(h, IDC_ERASE_MODE_QUICK, IDC_ERASE_MODE_FULL, IDC_ERASE_MODE_FULL);
                  Click(h, IDC_ERASE_BUTTON);
              }));
    EXPECT_EQ(std::vector<std::string>{S(IDS_CD_ERASE_FAILED)}, boxesAfterFailure);
    EXPECT_TRUE(controlsBack);
    EXPECT_EQ(S(IDS_CD_DISC_UNREADABLE), statusAfter) << "the failed disc was ejected";
    EXPECT_EQ(S(IDS_CD_READY_TO_ERASE), statusReloaded);
    EXPECT_EQ((std::vector<std::string>{S(IDS_CD_ERASE_FAILED), S(IDS_CD_ERASE_DONE)}), Boxes());
    // The second attempt chose full erase, so mode 2 in the record belongs to the one that worked.
    EXPECT_EQ("2", Ini(m_record, "Erase", "Mode"));
}

// The write dialog's animation is ours, and the animation control plays it.
TEST_F(DiscDialogsTest, WriteAnimationPlaysInTheAnimationControl)
{
    // A plain host that is never shown; the animation control is a child window and needs a
    // parent.
    HWND hHost = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 64, 64, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(hHost != NULL);
    HWND hAnimate = CreateWindowA(ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, 0, 0, 48, 48, hHost,
                                  NULL, NULL, NULL);
    ASSERT_TRUE(hAnimate != NULL);
    // The control finds the clip by module and resource id and answers zero if it cannot open it.
    // It plays only silent AVI clips that are uncompressed or RLE8, so a replacement for this
    // resource has to keep to that.
    EXPECT_TRUE(SendMessageA(hAnimate, ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                             reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDR_CD_ANIMATION))));
    // A count of -1 repeats the clip until it is stopped, and the range 0 to 0xFFFF means from the
    // first frame to the last.
    EXPECT_TRUE(SendMessageA(hAnimate, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF)));
    SendMessageA(hAnimate, ACM_STOP, 0, 0);
    // Destroying the host takes the animation control with it.
    DestroyWindow(hHost);
}

}  // namespace
