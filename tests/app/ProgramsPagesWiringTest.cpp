// The main window with its real data pages: the "My Programs" buttons of the
// backup and restore data views lead to the My Programs pages of the page
// table, and the playlist pages are in the data views' tables.
#include "MainDialogFixture.h"

#include "CKPropertiesPages.h"
#include "DataPageParts.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "WizardPages.h"
#include "resource.h"

using namespace mainfixture;

namespace {

template <UINT id>
CKPageDlg* MakeFixturePage()
{
    return new CFixturePage(id);
}

class ProgramsPagesWiring : public MainDialogTest
{
protected:
    // What the real pages install is taken out again.
    void TearDown() override
    {
        MainDialogTest::TearDown();
        SetMyProgramsPageHook(m_previousHook);
        SetDataViewItemPage(85, m_previousBackup);
        SetRestoreItemPage(85, m_previousRestore);
    }

    // Fixture pages but for the data views and the My Programs pages.
    void OpenWithDataPages()
    {
        m_previousHook = SetMyProgramsPageHook(nullptr);
        m_previousBackup = SetDataViewItemPage(85, DataViewItemPage());
        m_previousRestore = SetRestoreItemPage(85, RestoreItemPage());
        static const CQXRProDlg::PageFactory kFixtures[] = {
            MakeFixturePage<2001>, MakeFixturePage<2002>, MakeFixturePage<2174>, MakeFixturePage<2022>,
            MakeFixturePage<2031>, MakeFixturePage<2186>, MakeFixturePage<2033>, MakeFixturePage<2243>,
            MakeFixturePage<2039>, MakeFixturePage<2054>, MakeFixturePage<2058>, MakeFixturePage<2056>,
            MakeFixturePage<2225>, MakeFixturePage<2069>,
        };
        CQXRProDlg::PageFactory previous[CQXRProDlg::kPageCount];
        for (int i = 0; i < CQXRProDlg::kPageCount; i++) {
            const UINT id = CQXRProDlg::GetPageTable()[i].templateId;
            CQXRProDlg::PageFactory real = id == 2022   ? NewDataViewPage
                                           : id == 2186 ? NewMyProgramsPage
                                           : id == 2058 ? NewRestoreDataViewPage
                                           : id == 2225 ? NewRestoreProgramsPage
                                                        : kFixtures[i];
            previous[i] = CQXRProDlg::SetPageFactory(id, real);
        }
        OpenWithTheTableAsItIs();
        for (int i = 0; i < CQXRProDlg::kPageCount; i++)
            CQXRProDlg::SetPageFactory(CQXRProDlg::GetPageTable()[i].templateId, previous[i]);
    }

    void ClickOnPage(UINT pageId, UINT button)
    {
        CWnd* pPage = CWnd::FromHandle(m_pDlg->m_Pages.GetPageDlgHandle(pageId));
        ASSERT_TRUE(pPage != NULL && pPage->GetDlgItem(button) != NULL) << pageId << "/" << button;
        pPage->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)pPage->GetDlgItem(button)->m_hWnd);
        qxtest::PumpMessages(50);
    }

    MyProgramsPageHook m_previousHook;
    DataViewItemPage m_previousBackup = {};
    RestoreItemPage m_previousRestore;
};

}  // namespace

TEST_F(ProgramsPagesWiring, MyProgramsButtonsLeadToTheMyProgramsPages)
{
    // Any box here fails the test instead of waiting.
    qxtest::ScriptedPrompts prompts;
    OpenWithDataPages();
    Show(2022);
    ASSERT_EQ(2022u, Current());
    ClickOnPage(2022, IDC_DATA_MY_PROGRAMS);
    EXPECT_EQ(2186u, Current());
    ClickOnPage(2186, IDC_DATA_MY_PROFILE);
    EXPECT_EQ(2022u, Current());

    // No archive is open: the restore data view says its tree is missing.
    prompts.Answer(IDOK);
    Show(2058);
    ASSERT_EQ(2058u, Current());
    ClickOnPage(2058, IDC_DATA_MY_PROGRAMS);
    EXPECT_EQ(2225u, Current());
    ClickOnPage(2225, IDC_DATA_MY_PROFILE);
    EXPECT_EQ(2058u, Current());

    const DataViewItemPage* pBackup = FindDataViewItemPage(85);
    ASSERT_TRUE(pBackup != NULL);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_PLAYLIST), pBackup->templateId);
    const RestoreItemPage* pRestore = FindRestoreItemPage(85);
    ASSERT_TRUE(pRestore != NULL);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_PLAYLIST_RES), pRestore->templateId);
    // Outlook Express: a page per identity on both sides; a restored one needs its target.
    const DataViewItemPage* pGroup = FindDataViewItemPage(16);
    ASSERT_TRUE(pGroup != NULL);
    EXPECT_TRUE(static_cast<bool>(pGroup->isAvailable));
    const DataViewItemPage* pIdentity = FindDataViewItemPage(17);
    ASSERT_TRUE(pIdentity != NULL);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_OE), pIdentity->templateId);
    EXPECT_TRUE(static_cast<bool>(pIdentity->bind));
    const RestoreItemPage* pArchived = FindRestoreItemPage(17);
    ASSERT_TRUE(pArchived != NULL);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_OE_RES), pArchived->templateId);
    EXPECT_EQ(RestoreCheck::NeedsTarget, RestoreCheckOf(17));
}
