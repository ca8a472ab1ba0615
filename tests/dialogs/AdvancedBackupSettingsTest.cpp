// The advanced backup settings dialog on the live job, and the three answers
// of the run-now-or-save question, each driven as a real modal dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDlg_AdvancedBackupSettings.h"
#include "CDlg_RunNowOrSave.h"
#include "COutsideActions.h"
#include "ModalScript.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

using qxtest::DoModalWith;

// BM_CLICK acts like a user's click: an automatic check box changes state and the dialog gets its
// notification. It returns after the handlers have run, so the effect can be read straight away.
void Click(HWND hDlg, int id)
{
    ::SendDlgItemMessageA(hDlg, id, BM_CLICK, 0, 0);
}

std::string ItemText(HWND hDlg, int id)
{
    char text[256] = "";
    ::GetDlgItemTextA(hDlg, id, text, sizeof(text));
    return text;
}

// A control that does not exist also reads as disabled.
bool Enabled(HWND hDlg, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(hDlg, id)) != FALSE;
}

// Does not install itself; the test hands it to SetOutsideActions and restores the previous one.
class RecordedHelp : public COutsideActions
{
public:
    void DisplayHelpTopic(HWND, LPCSTR path) override { topics.push_back(path); }
    std::vector<std::string> topics;
};

class AdvancedBackupSettingsTest : public ::testing::Test
{
protected:
    // The dialog edits the one job held by theBackupManager, so defaults are loaded before each
    // test to keep changes from leaking into the next. The job name is set because it stands in
    // for an empty label.
    void SetUp() override
    {
        CProjectDataManager& job = Job();
        job.LoadDefaults();
        job.m_csJobName = "Weekly Job";
    }
    static CProjectDataManager& Job() { return theBackupManager.m_ProjectDataManager; }

    qxtest::AllowDialogs m_allow;
};

// The field opens with the job's label, or the job name if that is empty. On OK, text equal to the
// job name, compared with case, leaves the stored label alone, while other text replaces it. With
// "Disk 1" stored, typing "Weekly Job" keeps "Disk 1", but "weekly job" over an empty label is
// stored.
TEST_F(AdvancedBackupSettingsTest, TheLabelRule)
{
    struct Case
    {
        const char* name;
        const char* jobLabel;
        BOOL jobOwnLabel;
        const char* typed;  // NULL: the field is left as shown
        // Turns over whatever state the job started with, so in these rows wantOwnLabel is the
        // opposite of jobOwnLabel.
        bool toggleOwnLabel;
        const char* shown;
        const char* wantLabel;
        BOOL wantOwnLabel;
    };
    const Case kCases[] = {
        {"no label shows the job name and keeps the label empty", "", FALSE, NULL, false, "Weekly Job", "", FALSE},
        {"a label of the user's own", "", FALSE, "Tape set A", true, "Weekly Job", "Tape set A", TRUE},
        {"a label equal to the job name leaves the job's label", "Disk 1", TRUE, "Weekly Job", false, "Disk 1",
         "Disk 1", TRUE},
        {"the job name in another case is a label", "", TRUE, "weekly job", false, "Weekly Job", "weekly job", TRUE},
        {"clearing the check keeps the label", "Disk 1", TRUE, NULL, true, "Disk 1", "Disk 1", FALSE},
        {"a label typed before clearing the check is written", "", TRUE, "Disk 2", true, "Weekly Job", "Disk 2",
         FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The job is set before the dialog opens, since the checks on the opening state depend on
        // these values.
        Job().m_csMediaLabel = c.jobLabel;
        Job().m_bAdvancedOption = c.jobOwnLabel;
        CDlg_AdvancedBackupSettings dlg;
        std::string shown;
        bool enabledAtStart = false, enabledAfterToggle = false, textEnabledAfterToggle = false;
        // Made anew for each case, so the count of seen prompts covers this dialog alone.
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        const INT_PTR result = DoModalWith(dlg, [&] {
            HWND h = dlg.GetSafeHwnd();
            shown = ItemText(h, IDC_ADVANCED_LABEL);
            qxtest::SaveWindowShot(h, "advanced_backup_settings");
            enabledAtStart = Enabled(h, IDC_ADVANCED_LABEL);
            EXPECT_EQ(enabledAtStart, Enabled(h, IDC_ADVANCED_LABEL_TEXT));
            // Typed before the check box is clicked, so the last row shows that text survives the
            // field being disabled. Setting text also works while the field is still disabled, as
            // in the second row.
            if (c.typed != NULL)
                ::SetDlgItemTextA(h, IDC_ADVANCED_LABEL, c.typed);
            if (c.toggleOwnLabel) {
                Click(h, IDC_ADVANCED_OWN_LABEL);
                enabledAfterToggle = Enabled(h, IDC_ADVANCED_LABEL);
                textEnabledAfterToggle = Enabled(h, IDC_ADVANCED_LABEL_TEXT);
            }
            Click(h, IDOK);
        });
        EXPECT_EQ(IDOK, result);
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(static_cast<UINT>(IDD_ADVANCED_BACKUP_SETTINGS), prompts.Seen()[0].templateId);
        EXPECT_EQ(c.shown, shown);
        EXPECT_EQ(c.jobOwnLabel != FALSE, enabledAtStart);
        if (c.toggleOwnLabel) {
            // The field and its caption follow the check box at once, without waiting for OK.
            EXPECT_EQ(!c.jobOwnLabel, enabledAfterToggle);
            EXPECT_EQ(!c.jobOwnLabel, textEnabledAfterToggle);
        }
        EXPECT_STREQ(c.wantLabel, Job().m_csMediaLabel);
        EXPECT_EQ(c.wantOwnLabel, Job().m_bAdvancedOption);
        // The label the run asks for.
        EXPECT_STREQ(*c.wantLabel ? c.wantLabel : "Weekly Job", Job().GetMediaLabel());
    }
}

TEST_F(AdvancedBackupSettingsTest, OkWritesTheShutdownChoicesAndCancelWritesNothing)
{
    // Both buttons go through the same edits from the same starting values, so the only difference
    // is whether the job is written.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        Job().m_bExitAfterRun = FALSE;
        Job().m_bShutdownAfterRun = TRUE;
        Job().m_bAdvancedOption = FALSE;
        Job().m_csMediaLabel = "";
        CDlg_AdvancedBackupSettings dlg;
        // Start as the opposite of what is expected, so the checks fail if the script never ran.
        bool exitShown = true, shutdownShown = false;
        const INT_PTR result = DoModalWith(dlg, [&] {
            HWND h = dlg.GetSafeHwnd();
            exitShown = ::IsDlgButtonChecked(h, IDC_ADVANCED_EXIT) == BST_CHECKED;
            shutdownShown = ::IsDlgButtonChecked(h, IDC_ADVANCED_SHUTDOWN) == BST_CHECKED;
            Click(h, IDC_ADVANCED_EXIT);
            Click(h, IDC_ADVANCED_SHUTDOWN);
            Click(h, IDC_ADVANCED_OWN_LABEL);
            ::SetDlgItemTextA(h, IDC_ADVANCED_LABEL, "Changed");
            Click(h, button);
        });
        EXPECT_EQ(button, result);
        EXPECT_FALSE(exitShown);
        EXPECT_TRUE(shutdownShown);
        const bool ok = button == IDOK;
        // Each value was turned over in the dialog. With OK, exit goes from FALSE to TRUE and
        // shutdown from TRUE to FALSE; with Cancel both keep their starting values, hence the !ok
        // for shutdown.
        EXPECT_EQ(ok, Job().m_bExitAfterRun != FALSE);
        EXPECT_EQ(!ok, Job().m_bShutdownAfterRun != FALSE);
        EXPECT_EQ(ok, Job().m_bAdvancedOption != FALSE);
        EXPECT_STREQ(ok ? "Changed" : "", Job().m_csMediaLabel);
    }
}

TEST_F(AdvancedBackupSettingsTest, TheHelpButtonsOpenTheirTopics)
{
    RecordedHelp help;
    COutsideActions* pPrevious = SetOutsideActions(&help);
    CDlg_AdvancedBackupSettings dlg;
    DoModalWith(dlg, [&] {
        HWND h = dlg.GetSafeHwnd();
        Click(h, IDC_ADVANCED_HELP_SECURITY);
        Click(h, IDC_ADVANCED_HELP);
        Click(h, IDCANCEL);
    });
    // Restored before help goes out of scope, so no pointer to it remains installed.
    SetOutsideActions(pPrevious);
    const char* const kTopics[] = {"::/help/Backup/Backup%20Settings/Security%20and%20Encryption/encryption.htm",
                                   "::/help/Backup/Backup%20Settings/advanced.htm"};
    ASSERT_EQ(2u, help.topics.size());
    for (size_t i = 0; i < 2; ++i) {
        const std::string want = kTopics[i];
        // Checked first and fatally, because the subtraction on the next line would wrap for a
        // shorter path.
        ASSERT_GE(help.topics[i].size(), want.size());
        // Only the end is compared, as the front of the path depends on where the help file lies.
        EXPECT_EQ(want, help.topics[i].substr(help.topics[i].size() - want.size()));
    }
}

// The id of the clicked button comes back unchanged from DoModal, so callers can tell run, save
// and cancel apart. A single seen prompt shows that no button asks a further question.
TEST(RunNowOrSave, EachButtonIsItsAnswer)
{
    qxtest::AllowDialogs allow;
    for (int button : {IDOK, static_cast<int>(CDlg_RunNowOrSave::kSaveJob), IDCANCEL}) {
        SCOPED_TRACE(button);
        CDlg_RunNowOrSave dlg;
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        const INT_PTR result = DoModalWith(dlg, [&] { Click(dlg.GetSafeHwnd(), button); });
        EXPECT_EQ(button, result);
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(static_cast<UINT>(IDD_RUN_NOW_OR_SAVE), prompts.Seen()[0].templateId);
    }
}

}  // namespace
