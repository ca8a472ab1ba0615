// The desktop item pages over the engine's desktop handler: the tree of the
// desktop with and without its shortcut files, the totals of what is ticked,
// and the restore page's destination with its check before the start-restore
// page.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CDataDesktop.h"
#include "CKPage_ItemDesktop.h"
#include "CObjectInfo.h"
#include "CObjectInfoArray.h"
#include "COutsideActions.h"
#include "DataViewItemPages.h"
#include "FrameFixture.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

// The engine's category for the desktop, under which the page's counts and sizes are read back.
const int kCategory = 3;

// Takes the place of message boxes and dialogs while it lives and keeps their texts, so a test can
// check them and nothing waits for a person. The earlier handler returns with the destructor, so
// these objects have to end in reverse order of their making.
class Boxes : public CPromptHandler
{
public:
    Boxes() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Boxes() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        // A std::string cannot be built from a null pointer, so a prompt without text is kept as
        // an empty entry and still counts.
        texts.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        return prompt.kind == AFX_PROMPT::dialog ? IDCANCEL : IDOK;
    }
    std::vector<std::string> texts;

private:
    CPromptHandler* m_pPrevious;
};

// Answers the folder dialog with whatever folder holds at that moment. It starts out empty, which
// stands for a cancelled dialog.
class FolderChoice : public COutsideActions
{
public:
    FolderChoice() : m_pPrevious(SetOutsideActions(this)) {}
    ~FolderChoice() override { SetOutsideActions(m_pPrevious); }
    CString BrowseForFolder(HWND, LPCSTR, UINT) override { return folder; }
    CString folder;

private:
    COutsideActions* m_pPrevious;
};

// Lists the items in tree order without their depth, so a child simply follows its parent: "Work",
// then "a.txt".
std::vector<std::string> Texts(CItemsTreeWnd& tree)
{
    std::vector<std::string> texts;
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h))
        texts.push_back(tree.GetItemText(h).GetString());
    return texts;
}

class DesktopPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_desktop = qxtest::TestFolder() + "\\Desktop";
        // The redirect comes before Initialize, so the handler meets the test's folder and not the
        // real desktop.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_DESKTOP, m_desktop}}));
        theBackupManager.ClearItemSizes();
        Handler().Initialize();
        m_bListShortcuts = theBackupManager.m_ProjectDataManager.m_bDesktopListShortcuts;
    }
    void TearDown() override
    {
        theBackupManager.m_ProjectDataManager.m_bDesktopListShortcuts = m_bListShortcuts;
        // The engine outlives the test, so an extract function left here would answer the next
        // one. The redirect is lifted last, after Initialize has run under it.
        theBackupManager.m_fnExtractSeam = nullptr;
        Handler().Initialize();
        theBackupManager.ClearItemSizes();
        m_folders.reset();
    }
    static CDataDesktop& Handler() { return theBackupManager.m_DataDesktop; }

    std::string m_desktop;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
    BOOL m_bListShortcuts = TRUE;
};

}  // namespace

TEST_F(DesktopPages, TheBackupPageLeavesShortcutsOutWhenAskedAndTotalsWhatIsTicked)
{
    SHCreateDirectoryExA(NULL, (m_desktop + "\\Work").c_str(), NULL);
    qxtest::WriteFileBytes(m_desktop + "\\Work\\a.txt", "twelve bytes");
    qxtest::WriteFileBytes(m_desktop + "\\Mail.lnk", "link");
    // The extension in capitals checks that shortcuts are recognised whatever the case of their
    // names.
    qxtest::WriteFileBytes(m_desktop + "\\OLD.LNK", "link");
    // SetUp ran Initialize before these files existed, so it is repeated to start from the filled
    // folder.
    Handler().Initialize();
    theBackupManager.m_ProjectDataManager.m_bDesktopListShortcuts = TRUE;

    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_DESKTOP, new CKPage_ItemDesktop, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    ASSERT_NE(nullptr, pPage->GetTree());
    CItemsTreeWnd& tree = *pPage->GetTree();
    EXPECT_EQ((std::vector<std::string>{"Desktop", "Work", "a.txt", "Mail.lnk", "OLD.LNK"}), Texts(tree));
    EXPECT_EQ(BST_UNCHECKED, pPage->IsDlgButtonChecked(IDC_DESK_NOSHORTCUTS));
    // Folders count without a size.
    EXPECT_EQ(4, theBackupManager.GetItemCount(kCategory, ""));
    // The four items are Work, a.txt and the two shortcuts; the root is not counted. The sizes are
    // 12 + 4 + 4 = 20, with nothing for the folder.
    EXPECT_EQ(20u, theBackupManager.GetItemSize(kCategory, ""));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "desktop_backup_page");

    // CheckDlgButton changes the box without telling the page, so the click is sent separately.
    // The box says the opposite of the stored flag: checked means m_bDesktopListShortcuts is
    // FALSE.
    pPage->CheckDlgButton(IDC_DESK_NOSHORTCUTS, BST_CHECKED);
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DESK_NOSHORTCUTS, BN_CLICKED),
                       (LPARAM)pPage->GetDlgItem(IDC_DESK_NOSHORTCUTS)->m_hWnd);
    EXPECT_EQ((std::vector<std::string>{"Desktop", "Work", "a.txt"}), Texts(tree));
    EXPECT_FALSE(theBackupManager.m_ProjectDataManager.m_bDesktopListShortcuts);
    EXPECT_EQ(4, theBackupManager.GetItemCount(kCategory, "")) << "the totals wait for the next tick";

    RegisterDesktopPages();
    const DataViewItemPage* pEntry = FindDataViewItemPage(CDataDesktop::kType);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_DESKTOP), pEntry->templateId);
}

TEST_F(DesktopPages, TheRestorePageNeedsAFolderForTheAlternateLocation)
{
    const std::string kdat = qxtest::TestFolder() + "\\Desktop.kdat";
    {
        // The inner block ends the archive before the file, in reverse order of declaration, so
        // the records are flushed and the file is closed before the page reads it.
        CObjectInfoArray records;
        for (const char* path : {"Desktop|Work", "Desktop|Work|a.txt", "Desktop|note.txt"}) {
            CObjectInfo* p = new CObjectInfo;
            // The bars separate the levels of the tree. Three records give four lines, because
            // "Desktop" is only the shared first part of the paths and has no record of its own.
            p->m_strTreePath = path;
            p->m_nItemType = CDataDesktop::kType;
            records.Add(p);
        }
        CFile file(kdat.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        records.Serialize(ar);
    }
    // Stands in for extraction from the backup: the one expected name yields the prepared file and
    // 0, any other name a nonzero result. The path is captured by value because the function stays
    // in the engine until TearDown, when the local string is gone.
    theBackupManager.m_fnExtractSeam = [kdat](CString& outPath, const CString& name, const CString&) {
        if (name != "Desktop.kdat")
            return 13;
        outPath = kdat.c_str();
        return 0;
    };
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_DESKTOP_RES, new CKPage_ItemDesktopRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    ASSERT_NE(nullptr, pPage->GetTree());
    EXPECT_EQ((std::vector<std::string>{"Desktop", "Work", "a.txt", "note.txt"}), Texts(*pPage->GetTree()));
    EXPECT_FALSE(pPage->GetDlgItem(IDC_DESK_FOLDER)->IsWindowEnabled());
    EXPECT_FALSE(pPage->GetDlgItem(IDC_DESK_BROWSE)->IsWindowEnabled());
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "desktop_restore_page");

    // CheckRadioButton only moves the mark, so the click is sent too; the page enables the folder
    // controls and stores the choice in its handler.
    auto choose = [pPage](UINT id) {
        pPage->CheckRadioButton(IDC_DESK_TO_DESKTOP, IDC_DESK_TO_OTHER, id);
        pPage->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)pPage->GetDlgItem(id)->m_hWnd);
    };
    FolderChoice browse;
    choose(IDC_DESK_TO_OTHER);
    EXPECT_TRUE(pPage->GetDlgItem(IDC_DESK_BROWSE)->IsWindowEnabled());
    {
        // Each block has its own Boxes, so the list holds only the prompts of that attempt:
        // exactly one while no folder is set, none once there is one.
        Boxes boxes;
        EXPECT_FALSE(pPage->OnKillActive(1, 2069));
        EXPECT_EQ(std::vector<std::string>{std::string(qxtest::ResourceText(IDS_INVALID_PATH))}, boxes.texts);
        EXPECT_TRUE(pPage->OnKillActive(1, 2058)) << "going back needs no folder";
    }
    // A cancelled folder dialog changes nothing; a chosen folder is the handler's.
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DESK_BROWSE, BN_CLICKED),
                       (LPARAM)pPage->GetDlgItem(IDC_DESK_BROWSE)->m_hWnd);
    EXPECT_TRUE(Handler().m_strRestorePath.IsEmpty());
    browse.folder = "D:\\Old";
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DESK_BROWSE, BN_CLICKED),
                       (LPARAM)pPage->GetDlgItem(IDC_DESK_BROWSE)->m_hWnd);
    // The handler stores the destination as a number, 1 for the other folder and 0 for the
    // desktop, apart from the path itself.
    EXPECT_EQ(1, Handler().m_nRestoreTo);
    EXPECT_STREQ("D:\\Old", Handler().m_strRestorePath);
    {
        Boxes boxes;
        EXPECT_TRUE(pPage->OnKillActive(1, 2069));
        EXPECT_TRUE(boxes.texts.empty());
    }
    // Back to the desktop: the folder stays stored.
    choose(IDC_DESK_TO_DESKTOP);
    EXPECT_EQ(0, Handler().m_nRestoreTo);
    EXPECT_STREQ("D:\\Old", Handler().m_strRestorePath);
    EXPECT_FALSE(pPage->GetDlgItem(IDC_DESK_FOLDER)->IsWindowEnabled());

    // The same call that fills the backup page's table also fills the one for restore pages, which
    // is looked up here.
    RegisterDesktopPages();
    const RestoreItemPage* pEntry = FindRestoreItemPage(CDataDesktop::kType);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(RestoreCheck::AskPage, pEntry->check);
}
