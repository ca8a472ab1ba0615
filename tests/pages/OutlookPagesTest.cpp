// The Outlook item pages over the Outlook handler and an Outlook written
// into the registry and folders of the test: the backup page's caption and
// totals by profile name, the restore pages' shared choice for a profile of
// the same name, and a restore tree that cannot be built.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CCaptionPanel.h"
#include "CDataOLManager.h"
#include "CDataOLProfile.h"
#include "CKPage_ItemOutlook.h"
#include "FrameFixture.h"
#include "OutlookFixture.h"
#include "resource.h"

namespace {

// Sends the command straight to the page, so the handler has finished by the time this returns.
// The message does not press the button itself, so check marks stay as they were and tests of
// radio buttons must set them first. The control must exist on the page, because its window handle
// is read without a check.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

CString ItemText(CWnd* pPage, UINT nID)
{
    CString text;
    pPage->GetDlgItemText(nID, text);
    return text;
}

class OutlookPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string folder = qxtest::TestFolder();
        m_appData.reset(new qxtest::AppDataRedirect(folder + "\\AppData"));
        m_machine.reset(new olfix::OutlookMachine((folder + "\\AppData").c_str(), (folder + "\\Local").c_str()));
        olfix::OutlookMachine& m = *m_machine;
        m.AddOfficeVersion("11.0");
        m.AddOutlookKeys(11);
        // Both profiles get a folder file of the same length, 4000 bytes, so their totals differ
        // only if a page counts something it should not.
        for (const char* name : {"Outlook", "Zada Work"}) {
            m.AddProfile(name, name, 11);
            const CString pst = m.AddFile("Local", (std::string(name) + ".pst").c_str(), std::string(4000, 'p'));
            m.AddPst(name, {"0a", pst.GetString(), name, true}, 11);
        }
        // One settings file of 1000 bytes for the whole machine; it appears in the tree of both
        // profiles.
        m.AddFile("Roaming", "Outlook.srs", std::string(1000, 's'));
        // Item sizes sit in the global manager and outlive a single test, so they are emptied
        // before any page adds to them.
        theBackupManager.ClearItemSizes();
        // Has to follow the registry and file setup above, since the profiles that Profile() looks
        // up come from this call.
        ASSERT_EQ(0, theBackupManager.m_DataOLManager.Initialize());
        m_savedMode = theBackupManager.m_nOutlookRestoreMode;
    }
    void TearDown() override
    {
        // The restore mode is global too, and the restore test changes it; putting it back keeps
        // later tests independent of run order.
        theBackupManager.m_nOutlookRestoreMode = m_savedMode;
        theBackupManager.m_DataOLManager.ClearAll();
        theBackupManager.ClearItemSizes();
        // Reverse order of SetUp: the Outlook data goes first, then the redirection it was created
        // under.
        m_machine.reset();
        m_appData.reset();
    }
    CDataOLProfile* Profile(const char* name) { return theBackupManager.m_DataOLManager.FindProfile(name); }

    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
    std::unique_ptr<olfix::OutlookMachine> m_machine;
    int m_savedMode = 0;
};

}  // namespace

TEST_F(OutlookPages, EachProfilesPageKeepsItsTotalsUnderItsName)
{
    FrameFixture f(560, 420);
    auto* pFirst = f.Add(IDD_ITEM_OUTLOOK, new CKPage_ItemOutlook, KPAGE_HIDEBAR);
    auto* pSecond = f.Add(IDD_ITEM_OUTLOOK, new CKPage_ItemOutlook, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    pFirst->SetProfile(Profile("Outlook"));
    ASSERT_TRUE(pFirst->FillProfileTree());
    ASSERT_TRUE(f.host.SetPage(1));
    pSecond->SetProfile(Profile("Zada Work"));
    ASSERT_TRUE(pSecond->FillProfileTree());
    ASSERT_TRUE(f.host.SetPage(0));

    EXPECT_STREQ("Microsoft Office Outlook - Outlook", pFirst->GetCaptionPanel().GetTitle());
    EXPECT_STREQ("Microsoft Office Outlook - Zada Work", pSecond->GetCaptionPanel().GetTitle());
    // Everything ticked: the personal folder file, the settings file and the
    // three settings exports. (The backup leaves another profile's settings
    // file out; the estimate counts what the tree shows.)
    const ULONGLONG first = 4000 + 1000 + 3 * 1067;
    // Both come to 5000 + 3201 = 8201 bytes, as the two folder files are equally long and the
    // settings file counts in each tree.
    const ULONGLONG second = first;
    // The second page is worked while the first is the one showing. Its total must drop to 0 and
    // return without touching the size stored under the other name.
    Click(pSecond, IDC_ITEM_CLEAR_ALL);
    EXPECT_EQ(0u, theBackupManager.GetItemSize(0, "Zada Work"));
    Click(pSecond, IDC_ITEM_SELECT_ALL);
    EXPECT_EQ(first, theBackupManager.GetItemSize(0, "Outlook"));
    EXPECT_EQ(second, theBackupManager.GetItemSize(0, "Zada Work"));
    EXPECT_EQ(theGlobals.FormatSize(static_cast<__int64>(first)), ItemText(pFirst, IDC_OL_PAGE_SIZE));
    // The estimate is 60 percent of the total, computed in float and cut to whole bytes: 8201 *
    // 0.6 = 4920.6 gives 4920.
    EXPECT_EQ(theGlobals.FormatSize(static_cast<__int64>(static_cast<float>(first) * 0.6f)),
              ItemText(pFirst, IDC_OL_PAGE_ESTIMATE));
    // Lets pending paint messages run so that the picture shows the finished page.
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "outlook_backup_page");

    // The same check in the other direction: clearing the first profile leaves the 8201 bytes of
    // the second in place.
    Click(pFirst, IDC_ITEM_CLEAR_ALL);
    EXPECT_EQ(0u, theBackupManager.GetItemSize(0, "Outlook"));
    EXPECT_EQ(second, theBackupManager.GetItemSize(0, "Zada Work"));
    EXPECT_EQ(theGlobals.FormatSize(0), ItemText(pFirst, IDC_OL_PAGE_SIZE));
    Click(pFirst, IDC_ITEM_SELECT_ALL);
    EXPECT_EQ(first, theBackupManager.GetItemSize(0, "Outlook"));
}

TEST_F(OutlookPages, RestorePagesShareTheChoiceForAProfileOfTheSameName)
{
    // Set before the page is created, because the page takes its initial choice from this value; 0
    // selects the create button.
    theBackupManager.m_nOutlookRestoreMode = 0;
    FrameFixture f(560, 420);
    auto* pEarlier = f.Add(IDD_ITEM_OUTLOOK_RES, new CKPage_ItemOutlookRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_EQ(0, pEarlier->GetRestoreMode());
    EXPECT_EQ(BST_CHECKED, pEarlier->IsDlgButtonChecked(IDC_OL_RES_CREATE));

    // Click() moves no check marks, so both buttons are set by hand to leave exactly one checked
    // when the handler runs.
    static_cast<CButton*>(pEarlier->GetDlgItem(IDC_OL_RES_CREATE))->SetCheck(BST_UNCHECKED);
    static_cast<CButton*>(pEarlier->GetDlgItem(IDC_OL_RES_OVERWRITE))->SetCheck(BST_CHECKED);
    Click(pEarlier, IDC_OL_RES_OVERWRITE);
    EXPECT_EQ(1, theBackupManager.m_nOutlookRestoreMode);

    // Added only after the mode became 1, so it must open with overwrite checked instead of the
    // create button the first page started with.
    auto* pLater = f.Add(IDD_ITEM_OUTLOOK_RES, new CKPage_ItemOutlookRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(1));
    EXPECT_EQ(BST_CHECKED, pLater->IsDlgButtonChecked(IDC_OL_RES_OVERWRITE));
    static_cast<CButton*>(pLater->GetDlgItem(IDC_OL_RES_OVERWRITE))->SetCheck(BST_UNCHECKED);
    static_cast<CButton*>(pLater->GetDlgItem(IDC_OL_RES_APPEND))->SetCheck(BST_CHECKED);
    Click(pLater, IDC_OL_RES_APPEND);
    EXPECT_EQ(2, theBackupManager.m_nOutlookRestoreMode);
    EXPECT_EQ(BST_CHECKED, pEarlier->IsDlgButtonChecked(IDC_OL_RES_OVERWRITE));  // its own earlier choice

    // An archived profile whose list cannot be read: error 33 in a box.
    CDataOLProfile* pArchived = theBackupManager.m_DataOLManager.AddProfile("Archived");
    // SetUp writes no file of this name, which is what makes reading the list fail.
    pArchived->m_strDataFileName = "ol.Archived.xdat";
    pLater->SetProfile(pArchived);
    {
        qxtest::ScriptedPrompts prompts;
        // The answer is queued before the call that raises the box, so the test does not wait for
        // a user.
        prompts.Answer(IDOK);
        // The result is true even though the tree could not be built; the failure shows only in
        // the message box.
        EXPECT_TRUE(pLater->FillProfileTree());
        // Stops the test here if no box appeared, as the next line reads the first entry.
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ("Could not create Outlook Data Tree", prompts.Seen()[0].text);
    }
    // The caption carries the new profile's name despite the failed list.
    EXPECT_STREQ("Microsoft Office Outlook - Archived", pLater->GetCaptionPanel().GetTitle());
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "outlook_restore_page");
}
