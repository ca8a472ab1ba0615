// The favourites item pages over the engine's favourites handler: the backup
// page counts the favourites once and publishes their totals, the restore
// page shows how many the archive holds, and both are in the data views'
// tables.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CDataFav.h"
#include "CObjectInfo.h"
#include "CObjectInfoArray.h"
#include "CKPage_ItemFavorites.h"
#include "DataViewItemPages.h"
#include "FrameFixture.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

// The totals are read back under this number, so it has to be the one the page publishes under;
// with another number the expected 2 files would not be found.
const int kCategory = 4;

// Both tests work on the one global theBackupManager, so the favourites handler and the item sizes
// are put back to a known state before and after each test.
class FavoritesPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_fav = qxtest::TestFolder() + "\\Favorites";
        // The redirect has to stand before Initialize runs, so that whatever the handler looks up
        // then comes from the test folder and not from the user's own favourites.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_FAVORITES, m_fav}}));
        theBackupManager.ClearItemSizes();
        theBackupManager.m_DataFav.Initialize();
    }
    void TearDown() override
    {
        // Cleared here and not in the test body, because a failed ASSERT leaves the body early and
        // the seam would then reach into the next test.
        theBackupManager.m_fnExtractSeam = nullptr;
        theBackupManager.m_DataFav.Initialize();
        theBackupManager.ClearItemSizes();
        // Dropped last, so the Initialize above still runs under the redirect.
        m_folders.reset();
    }
    std::string m_fav;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
};

}  // namespace

TEST_F(FavoritesPages, TheBackupPageCountsTheFavouritesOnceAndPublishesTheirTotals)
{
    SHCreateDirectoryExA(NULL, (m_fav + "\\Links").c_str(), NULL);
    const std::string url = "[InternetShortcut]\r\nURL=http://a.example/\r\n";
    qxtest::WriteFileBytes(m_fav + "\\Links\\a.url", url);
    // One file lies in a subfolder and one at the top with its extension in capitals, so the count
    // of 2 needs both a descent into folders and a match that ignores case.
    qxtest::WriteFileBytes(m_fav + "\\B.URL", url);
    // The text is 43 bytes long, so two files give "86 Bytes".
    const std::string bytes = std::to_string(2 * url.size()) + " Bytes";
    // These 11 bytes would turn the result into 3 files and 97 bytes if the extension were not
    // checked.
    qxtest::WriteFileBytes(m_fav + "\\c.lnk", "not counted");
    // SetUp ran this before the files existed, so the handler is started afresh.
    theBackupManager.m_DataFav.Initialize();

    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_FAVORITES, new CKPage_ItemFavorites, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CString count, size;
    pPage->GetDlgItemText(IDC_FAV_COUNT, count);
    pPage->GetDlgItemText(IDC_FAV_SIZE, size);
    EXPECT_STREQ("2 File(s)", count);
    EXPECT_EQ(bytes, std::string(size));
    EXPECT_EQ(2 * url.size(), theBackupManager.GetItemSize(kCategory, ""));
    EXPECT_EQ(2, theBackupManager.GetItemCount(kCategory, ""));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "favorites_backup_page");

    // Counted at the first activation only.
    qxtest::WriteFileBytes(m_fav + "\\later.url", "[InternetShortcut]\r\n");
    f.host.SetPage(0);
    pPage->GetDlgItemText(IDC_FAV_COUNT, count);
    EXPECT_STREQ("2 File(s)", count);

    RegisterFavoritesPages();
    const DataViewItemPage* pEntry = FindDataViewItemPage(CDataFav::kType);
    // An ASSERT, because the next line dereferences the entry.
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_FAVORITES), pEntry->templateId);
}

TEST_F(FavoritesPages, TheRestorePageShowsHowManyTheArchiveHolds)
{
    // The archive's list of three favourites.
    const std::string kdat = qxtest::TestFolder() + "\\favorites.kdat";
    {
        CObjectInfoArray records;
        for (const char* name : {"Fav\\a.url", "Fav\\Links\\b.url", "Fav\\c.url"}) {
            CObjectInfo* p = new CObjectInfo;
            p->m_strArchivePath = name;
            p->m_nItemType = CDataFav::kType;
            records.Add(p);
        }
        CFile file(kdat.c_str(), CFile::modeCreate | CFile::modeWrite);
        // Declared after the file, so it is destroyed first and flushes into a file that is still
        // open; the enclosing block ends before the page reads the list.
        CArchive ar(&file, CArchive::store);
        records.Serialize(ar);
    }
    theBackupManager.m_fnExtractSeam = [kdat](CString& outPath, const CString& name, const CString&) {
        // Only the favourites list is served. A request for another name gets the non-zero 13 and
        // no path, so the page cannot reach the 3 by way of a wrong file.
        if (name != "favorites.kdat")
            return 13;
        outPath = kdat.c_str();
        return 0;
    };
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_FAVORITES_RES, new CKPage_ItemFavoritesRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CString count;
    pPage->GetDlgItemText(IDC_FAV_COUNT, count);
    // The test puts no favourites on disk, so the 3 can only come from the records.
    EXPECT_STREQ("3 File(s)", count);
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "favorites_restore_page");
    RegisterFavoritesPages();
    const RestoreItemPage* pEntry = FindRestoreItemPage(CDataFav::kType);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(static_cast<UINT>(IDD_ITEM_FAVORITES_RES), pEntry->templateId);
}
