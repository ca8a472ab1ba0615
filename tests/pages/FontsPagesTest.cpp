// The fonts item pages over the engine's fonts handler: a row per font file
// with its size, the counter and totals of the ticked rows, updated at once by
// "Select All" and "Clear All".
#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataFonts.h"
#include "CKPage_ItemFonts.h"
#include "CObjectInfo.h"
#include "CObjectInfoArray.h"
#include "DataViewItemPages.h"
#include "FrameFixture.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

const int kCategory = 5;

// SendMessage returns after the page has handled the click, so a caller can check the results on
// its next line without pumping messages. The control must exist, since its handle is read without
// a check.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

CString Counter(CWnd* pPage)
{
    CString text;
    pPage->GetDlgItemText(IDC_FONTS_COUNTER, text);
    return text;
}

// Each test starts with an empty set of totals and a redirected fonts folder. The handler is
// global, so it is started again both before and after a test to keep one test's rows out of the
// next.
class FontsPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_fonts = qxtest::TestFolder() + "\\Fonts";
        // Set before Initialize, which then runs against the test folder instead of the system's
        // fonts.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_FONTS, m_fonts}}));
        theBackupManager.ClearItemSizes();
        theBackupManager.m_DataFonts.Initialize();
    }
    void TearDown() override
    {
        theBackupManager.m_DataFonts.Initialize();
        theBackupManager.ClearItemSizes();
        // The handler is reinitialized before the redirect goes, so it does not turn to the real
        // fonts folder during the clean-up.
        m_folders.reset();
    }
    std::string m_fonts;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
};

}  // namespace

TEST_F(FontsPages, SelectAllAndClearAllUpdateTheCountAndTotalsAtOnce)
{
    // The two sizes differ, so the sum of 1300 tells both files apart from one file counted twice,
    // which would give 2000 or 600.
    qxtest::WriteFileBytes(m_fonts + "\\a.ttf", std::string(1000, 'a'));
    qxtest::WriteFileBytes(m_fonts + "\\b.ttf", std::string(300, 'b'));
    // The files were written after SetUp had initialized the handler, so it has to start over to
    // list them.
    theBackupManager.m_DataFonts.Initialize();
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_FONTS, new CKPage_ItemFonts, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(2, pList->GetItemCount());
    EXPECT_STREQ("Font(s)", qxtest::ResourceText(IDS_FONTS_COUNT));
    // No click has happened yet: the rows start out ticked and their totals are published on the
    // first activation.
    EXPECT_STREQ("2 Font(s)", Counter(pPage));
    EXPECT_EQ(1300u, theBackupManager.GetItemSize(kCategory, ""));
    EXPECT_EQ(2, theBackupManager.GetItemCount(kCategory, ""));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "fonts_backup_page");

    Click(pPage, IDC_ITEM_CLEAR_ALL);
    // Nothing is pumped between the click and this check, so an update posted for later would
    // still show 2 here.
    EXPECT_STREQ("0 Font(s)", Counter(pPage));
    EXPECT_EQ(0u, theBackupManager.GetItemSize(kCategory, ""));
    EXPECT_EQ(0, theBackupManager.GetItemCount(kCategory, ""));
    Click(pPage, IDC_ITEM_SELECT_ALL);
    EXPECT_STREQ("2 Font(s)", Counter(pPage));
    // Ticking everything again has to give the first sum back, not add 1300 to an old total.
    EXPECT_EQ(1300u, theBackupManager.GetItemSize(kCategory, ""));
    // One call fills both the backup and the restore table, which is why both lookups follow it.
    RegisterFontsPages();
    ASSERT_NE(nullptr, FindDataViewItemPage(CDataFonts::kType));
    ASSERT_NE(nullptr, FindRestoreItemPage(CDataFonts::kType));
}

TEST_F(FontsPages, TheRestorePageCountsWhatIsTickedAndPublishesNothing)
{
    // The archive's list of one font.
    const std::string kdat = qxtest::TestFolder() + "\\Fonts.kdat";
    {
        CObjectInfoArray records;
        CObjectInfo* p = new CObjectInfo;
        // The source lies in a folder of another installation; the row is expected to show just
        // the file name, so the full path must not reach the list.
        p->m_strSourcePath = "C:\\Old\\Fonts\\DejaVuSans.ttf";
        p->m_strArchivePath = "Fonts\\DejaVuSans.ttf";
        p->m_nItemType = CDataFonts::kType;
        records.Add(p);
        CFile file(kdat.c_str(), CFile::modeCreate | CFile::modeWrite);
        // Goes out of scope before the file and writes its buffer on the way, so the list is
        // complete on disk when the page asks for it.
        CArchive ar(&file, CArchive::store);
        records.Serialize(ar);
    }
    theBackupManager.m_fnExtractSeam = [kdat](CString& outPath, const CString& name, const CString&) {
        // Any name but the fonts list is answered with the non-zero 13 and leaves outPath
        // untouched.
        if (name != "Fonts.kdat")
            return 13;
        outPath = kdat.c_str();
        return 0;
    };
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_FONTS_RES, new CKPage_ItemFontsRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    // The list is checked for null before its rows are read, and the row count before row 0 is
    // used.
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(1, pList->GetItemCount());
    EXPECT_STREQ("DejaVuSans.ttf", pList->GetItemText(0, 0));
    EXPECT_STREQ("1 Font(s)", Counter(pPage));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "fonts_restore_page");
    Click(pPage, IDC_ITEM_CLEAR_ALL);
    EXPECT_STREQ("0 Font(s)", Counter(pPage));
    EXPECT_EQ(0, theBackupManager.GetItemCount(kCategory, ""));
    theBackupManager.m_fnExtractSeam = nullptr;
}
