// Twenty rounds of the main window opened and closed, each with its views,
// folds, pages and About box: what a round leaves behind adds up.
#include "MainDialogFixture.h"

#include "CDlg_About.h"
#include "resource.h"

using namespace mainfixture;

namespace {

class MainWindowLeakTest : public MainDialogTest
{
protected:
    void Round()
    {
        Open();
        CCollapsibleView& bar = m_pDlg->m_SideBar;
        bar.m_nAnimationTime = 0;
        for (int view : {0, 1, 2, 3, 0}) {
            m_pDlg->UpdateSideBar(view, TRUE);
            bar.ExpandPanel(0, FALSE, TRUE);
            bar.ExpandPanel(0, TRUE, FALSE);
            m_pDlg->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
        for (UINT page : {2002u, 2022u, 2054u, 2001u})
            m_pDlg->GoToPage(page);
        CDlg_About about;
        ASSERT_TRUE(about.Create(IDD_ABOUTBOX, m_pDlg.get()));
        about.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        about.DestroyWindow();
        Close();
        // What the closed windows still had queued runs first, and the
        // temporary handle objects go at idle time.
        qxtest::PumpMessages(50);
        CWinThread thread;
        thread.OnIdle(0);
    }
};

}  // namespace

TEST_F(MainWindowLeakTest, TwentyRoundsLeaveWhatTwoLeft)
{
    Round();
    Round();
    const qxtest::GuiCounts afterTwo = qxtest::CountGuiObjects();
    ASSERT_GT(afterTwo.gdi, 0) << "the GDI handle table was not found";
    for (int i = 2; i < 20; i++)
        Round();
    // In a full test run one object more shows up now and then, never one a
    // round: eighteen rounds that each leak still fail by far.
    const qxtest::GuiCounts after = qxtest::CountGuiObjects();
    EXPECT_LE(after.gdi - afterTwo.gdi, 2) << afterTwo << " then " << after;
    EXPECT_EQ(afterTwo.user, after.user) << afterTwo << " then " << after;
}
