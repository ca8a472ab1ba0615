// The My Documents item pages over the engine's handler: every folder under
// its whole name with its files ticked and totalled, and the restore page's
// alternate location refused towards the start-restore page while empty.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CDataMyDoc.h"
#include "CKPage_ItemMyDocuments.h"
#include "DataViewItemPages.h"
#include "FrameFixture.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

// Both totals below are asked for with this category and an empty second argument.
const int kCategory = 13;

// Installs itself as the prompt handler for as long as it lives, records the texts and answers
// IDOK. The destructor puts back the handler it displaced, so nested instances must be destroyed
// in reverse order of creation.
class Boxes : public CPromptHandler
{
public:
    Boxes() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Boxes() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        // A std::string may not be built from NULL, so a prompt without text is kept as an empty
        // entry and still counts as one box.
        texts.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        return IDOK;
    }
    std::vector<std::string> texts;

private:
    CPromptHandler* m_pPrevious;
};

class MyDocumentsPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_docs = qxtest::TestFolder() + "\\Documents";
        // The redirect goes in before Initialize, so a lookup of the personal folder made there
        // ends in the test folder.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_PERSONAL, m_docs}}));
        theBackupManager.ClearItemSizes();
        theBackupManager.m_DataMyDoc.Initialize();
    }
    void TearDown() override
    {
        // theBackupManager is global and outlives the test, so a seam left set would answer for
        // later tests too.
        theBackupManager.m_fnExtractSeam = nullptr;
        theBackupManager.m_DataMyDoc.Initialize();
        theBackupManager.ClearItemSizes();
        // Removed last, so that the Initialize call above still runs under the redirect.
        m_folders.reset();
    }
    std::string m_docs;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
};

}  // namespace

TEST_F(MyDocumentsPages, EveryFolderShowsUnderItsWholeNameAndIsTotalled)
{
    // The names differ only after the dot: cut there, both would read "a". SHCreateDirectoryExA
    // also creates the missing parents, so m_docs need not exist yet.
    for (const char* folder : {"\\a.1", "\\a.2"}) {
        SHCreateDirectoryExA(NULL, (m_docs + folder).c_str(), NULL);
        qxtest::WriteFileBytes(m_docs + folder + "\\f.txt", "five!");
    }
    // SetUp ran Initialize before these folders existed, so it is run again.
    theBackupManager.m_DataMyDoc.Initialize();
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_MYDOC, new CKPage_ItemMyDocuments, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    ASSERT_NE(nullptr, pPage->GetTree());
    CItemsTreeWnd& tree = *pPage->GetTree();
    std::multiset<std::string> texts;
    // The root may be in any check state; the items below it must be ticked. A multiset keeps both
    // "f.txt" entries and ignores their order.
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        texts.insert(tree.GetItemText(h).GetString());
        EXPECT_TRUE(tree.IsItemChecked(h) || h == tree.GetRootItem());
    }
    EXPECT_EQ((std::multiset<std::string>{"My Documents", "a.1", "a.2", "f.txt", "f.txt"}), texts);
    // Two folders and two files make 4, without the root; two files of 5 bytes make 10.
    EXPECT_EQ(4, theBackupManager.GetItemCount(kCategory, ""));
    EXPECT_EQ(10u, theBackupManager.GetItemSize(kCategory, ""));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "mydocuments_backup_page");
    RegisterMyDocumentsPages();
    ASSERT_NE(nullptr, FindDataViewItemPage(CDataMyDoc::kType));
}

TEST_F(MyDocumentsPages, AnEmptyAlternateLocationIsRefusedTowardsTheStartRestorePage)
{
    theBackupManager.m_fnExtractSeam = [](CString&, const CString&, const CString&) { return 13; };
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_MYDOC_RES, new CKPage_ItemMyDocumentsRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_FALSE(pPage->GetDlgItem(IDC_DESK_FOLDER)->IsWindowEnabled());
    // CheckRadioButton sends no BN_CLICKED, so the click is sent by hand to make the page react to
    // the choice.
    pPage->CheckRadioButton(IDC_DESK_TO_DESKTOP, IDC_DESK_TO_OTHER, IDC_DESK_TO_OTHER);
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DESK_TO_OTHER, BN_CLICKED),
                       (LPARAM)pPage->GetDlgItem(IDC_DESK_TO_OTHER)->m_hWnd);
    EXPECT_TRUE(theBackupManager.m_DataMyDoc.m_bRestoreElsewhere);
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "mydocuments_restore_page");
    Boxes boxes;
    // Both OnKillActive calls take the same arguments, so the folder text alone turns the refusal
    // into acceptance.
    EXPECT_FALSE(pPage->OnKillActive(1, 2069));
    EXPECT_EQ(std::vector<std::string>{std::string(qxtest::ResourceText(IDS_INVALID_PATH))}, boxes.texts);
    pPage->SetDlgItemText(IDC_DESK_FOLDER, "D:\\Restore");
    EXPECT_TRUE(pPage->OnKillActive(1, 2069));
    EXPECT_STREQ("D:\\Restore", theBackupManager.m_DataMyDoc.m_strOtherLocation);
    RegisterMyDocumentsPages();
    const RestoreItemPage* pEntry = FindRestoreItemPage(CDataMyDoc::kType);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(RestoreCheck::AskPage, pEntry->check);
}
