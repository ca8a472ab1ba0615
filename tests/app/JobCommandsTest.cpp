// The main window's Manage Jobs command with the real job page among fixture
// pages: on the saved-jobs list the page runs the dialog itself (and refills
// its list after a change); anywhere else the command's own hook does.
#include "MainDialogFixture.h"

#include "CBackupManager.h"
#include "CKPropertiesPages.h"
#include "WizardPages.h"
#include "resource.h"

using namespace mainfixture;

namespace {

template <UINT id>
CKPageDlg* MakeFixturePage()
{
    return new CFixturePage(id);
}

class JobCommandsTest : public MainDialogTest
{
protected:
    // Fixture pages everywhere but the job page, which is the real one.
    void OpenWithJobPage()
    {
        static const CQXRProDlg::PageFactory kFixtures[] = {
            MakeFixturePage<2001>, MakeFixturePage<2002>, MakeFixturePage<2174>, MakeFixturePage<2022>,
            MakeFixturePage<2031>, MakeFixturePage<2186>, MakeFixturePage<2033>, MakeFixturePage<2243>,
            MakeFixturePage<2039>, MakeFixturePage<2054>, MakeFixturePage<2058>, MakeFixturePage<2056>,
            MakeFixturePage<2225>, MakeFixturePage<2069>,
        };
        CQXRProDlg::PageFactory previous[CQXRProDlg::kPageCount];
        for (int i = 0; i < CQXRProDlg::kPageCount; i++) {
            const UINT id = CQXRProDlg::GetPageTable()[i].templateId;
            previous[i] = CQXRProDlg::SetPageFactory(id, id == 2002 ? NewJobPage : kFixtures[i]);
        }
        OpenWithTheTableAsItIs();
        for (int i = 0; i < CQXRProDlg::kPageCount; i++)
            CQXRProDlg::SetPageFactory(CQXRProDlg::GetPageTable()[i].templateId, previous[i]);
    }
    void ChooseJobRadio(UINT radio)
    {
        CWnd* pJobPage = CWnd::FromHandlePermanent(m_pDlg->m_Pages.GetPageDlgHandle(2002));
        ASSERT_TRUE(pJobPage != NULL);
        pJobPage->CheckRadioButton(IDC_JOB_NEW, IDC_JOB_SAVED, radio);
        pJobPage->SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), (LPARAM)pJobPage->GetDlgItem(radio)->m_hWnd);
    }
};

}  // namespace

TEST_F(JobCommandsTest, ManageJobsGoesToTheSavedJobsListWhenItIsShown)
{
    // Any box not expected here fails the test instead of waiting.
    qxtest::ScriptedPrompts prompts;
    theBackupManager.m_ProjectDataManager.CreateNewProject();
    OpenWithJobPage();
    Show(2002);
    LaterDialogRecorder later(IDOK);
    ChooseJobRadio(IDC_JOB_SAVED);
    prompts.Answer(IDCANCEL);
    Command(ID_CMD_MANAGE_JOBS);
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(static_cast<UINT>(IDD_MANAGE_JOBS), prompts.Seen()[0].templateId);
    EXPECT_TRUE(later.calls.empty());
    ChooseJobRadio(IDC_JOB_NEW);
    Command(ID_CMD_MANAGE_JOBS);
    ASSERT_EQ(1u, later.calls.size());
    EXPECT_EQ(LaterDialog::ManageJobs, later.calls[0].first);
}
