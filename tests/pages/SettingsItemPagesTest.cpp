// The Internet Explorer and Windows settings item pages: the backup pages'
// options as job fields with their size estimates, published at the first
// activation and on every click, and the restore pages' lists of what the
// archive holds. Also the pictures of every item restore page.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataIE.h"
#include "CDataWinSettings.h"
#include "CKPage_ItemDesktop.h"
#include "CKPage_ItemFavorites.h"
#include "CKPage_ItemFonts.h"
#include "CKPage_ItemIESettings.h"
#include "CKPage_ItemMediaPlaylist.h"
#include "CKPage_ItemMyDocuments.h"
#include "CKPage_ItemOutlookExpress.h"
#include "CKPage_ItemRegistry.h"
#include "CKPage_ItemWAB.h"
#include "CKPage_ItemWinSettings.h"
#include "CObjectInfo.h"
#include "CObjectInfoArray.h"
#include "DataViewItemPages.h"
#include "FrameFixture.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

// The categories under which the backup manager holds the two pages' published totals. The tests
// ask GetItemSize and GetItemCount for them with an empty second argument.
const int kIECategory = 11;
const int kWinCategory = 12;
const char kDesktopKey[] = "Control Panel\\Desktop";
const char kPhoneBooks[] = "\\Microsoft\\Network\\Connections\\Pbk";
// The check boxes of the groups, in the job's order.
const UINT kGroupBoxes[] = {IDC_WS_ADVANCED, IDC_WS_APPEARANCE, IDC_WS_CONSOLE,    IDC_WS_DIALUP,
                            IDC_WS_INTERNATIONAL, IDC_WS_KEYBOARD, IDC_WS_CURSORS, IDC_WS_MOUSE_PREFS,
                            IDC_WS_MULTIMEDIA, IDC_WS_POWER, IDC_WS_WALLPAPER};

// CheckDlgButton changes a box without sending BN_CLICKED, so a test first sets the state and then
// calls this to have the page react. SendMessage returns after the page has handled the click, so
// totals can be checked on the next line. The control must exist: its handle is read without a
// test for NULL.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

// Writes a file of exactly the given length, so that expected totals can be added up by hand. The
// path must be absolute and contain a backslash, since the part before the last one is created as
// the folder, parents included. The result of that call is ignored because it also reports an
// error when the folder already exists.
void WriteSized(const std::string& path, size_t bytes)
{
    const size_t slash = path.rfind('\\');
    SHCreateDirectoryExA(NULL, path.substr(0, slash).c_str(), NULL);
    qxtest::WriteFileBytes(path, std::string(bytes, 'x'));
}

// An archive's item list of the records given, handed out by the extraction
// seam under the handler's name.
void ServeItemList(const std::string& file, const char* name, const std::vector<std::pair<int, const char*>>& records)
{
    {
        // The inner block closes the file before the seam is set: locals are destroyed in reverse
        // order, so the archive flushes into the file while that is still open, and then the file
        // closes.
        CObjectInfoArray items;
        for (const auto& r : records) {
            CObjectInfo* p = new CObjectInfo;
            p->m_strSourcePath = r.second;
            p->m_strArchivePath = r.second;
            p->m_nItemType = r.first;
            items.Add(p);
        }
        CFile out(file.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&out, CArchive::store);
        items.Serialize(ar);
    }
    // The seam outlives this call, so the lambda keeps its own copies of the file path and the
    // name instead of the caller's pointer. It stays in force until another one is set or TearDown
    // drops it.
    const std::string wanted = name;
    theBackupManager.m_fnExtractSeam = [file, wanted](CString& outPath, const CString& asked, const CString&) {
        // A request for another name fails with a non-zero result and leaves outPath alone, so a
        // page that asks for the wrong list gets no rows.
        if (wanted != asked.GetString())
            return 13;
        outPath = file.c_str();
        return 0;
    };
}

// Turns each row into its text plus its check state, so that a whole list compares in one go.
// Check state 2 counts as ticked, anything else as unticked. A NULL list gives no rows.
std::vector<std::string> Rows(CCheckListCtrl* pList)
{
    std::vector<std::string> rows;
    for (int row = 0; pList != NULL && row < pList->GetItemCount(); ++row)
        rows.push_back(std::string(pList->GetItemText(row, 0)) + (pList->GetCheck(row) == 2 ? " [x]" : " [ ]"));
    return rows;
}

// The user's wallpaper value, put back afterwards.
class SavedWallpaper
{
public:
    // Must be constructed before the first Set, because the constructor reads the value that the
    // destructor writes back.
    SavedWallpaper()
    {
        DWORD size = sizeof(m_value);
        m_bHad = RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", RRF_RT_REG_SZ, NULL, m_value, &size) ==
                 ERROR_SUCCESS;
    }
    ~SavedWallpaper()
    {
        // A value that was not read at the start is deleted rather than left empty, so that a user
        // without one ends up without one again.
        if (m_bHad)
            Set(m_value);
        else
            RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper");
    }
    static void Set(const std::string& path)
    {
        // The registry wants the size of a string with its terminating zero, hence the extra byte;
        // an empty path is stored as a one-byte value.
        RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", REG_SZ, path.c_str(),
                        static_cast<DWORD>(path.size() + 1));
    }

private:
    char m_value[MAX_PATH] = "";
    bool m_bHad = false;
};

// Points the special folders at the test's own folder and saves the job's options. The backup
// manager is a global shared by all tests, so whatever a test changes in it has to be put back in
// TearDown.
class SettingsItemPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's folder, emptied once: every call of TestFolder() empties it.
        m_root = qxtest::TestFolder();
        const std::string root = m_root + "\\SettingsPages";
        m_windows = root + "\\Windows";
        m_common = root + "\\AllUsers";
        m_user = root + "\\User";
        m_cookies = root + "\\Cookies";
        // While this object lives, lookups of these four folders lead into the test's folder, so
        // the estimates depend on the files a test writes and not on the machine.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_WINDOWS, m_windows},
                                                           {CSIDL_COMMON_APPDATA, m_common},
                                                           {CSIDL_APPDATA, m_user},
                                                           {CSIDL_COOKIES, m_cookies}}));
        CProjectData& job = theBackupManager.m_ProjectDataManager;
        for (int i = 0; i < CKPage_ItemWinSettings::kGroups; ++i)
            m_savedGroups[i] = job.m_bWinSettingsGroups[i];
        m_savedIE[0] = job.m_bIESettings;
        m_savedIE[1] = job.m_bIECookies;
        theBackupManager.ClearItemSizes();
    }
    void TearDown() override
    {
        CProjectData& job = theBackupManager.m_ProjectDataManager;
        for (int i = 0; i < CKPage_ItemWinSettings::kGroups; ++i)
            job.m_bWinSettingsGroups[i] = m_savedGroups[i];
        job.m_bIESettings = m_savedIE[0];
        job.m_bIECookies = m_savedIE[1];
        // The seam holds paths of the finished test, and the two data handlers belong to the same
        // global manager, so both are reset before the next test runs.
        theBackupManager.m_fnExtractSeam = nullptr;
        theBackupManager.m_DataIE.Initialize();
        theBackupManager.m_DataWinSettings.Initialize();
        theBackupManager.ClearItemSizes();
        m_folders.reset();
    }

    std::string m_root, m_windows, m_common, m_user, m_cookies;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
    BOOL m_savedGroups[CKPage_ItemWinSettings::kGroups] = {};
    BOOL m_savedIE[2] = {};
};

}  // namespace

// Groups in the job's order: 0 advanced, 1 appearance, 2 console, 3 dial-up,
// 4 international, 5 keyboard, 6 cursors, 7 mouse, 8 multimedia, 9 power,
// 10 wallpaper.
TEST_F(SettingsItemPages, WindowsSettingsEstimateTheCheckedGroupsAtTheFirstActivation)
{
    // Cursors: two files in the folder and one below it (size only).
    WriteSized(m_windows + "\\Cursors\\arrow.cur", 100);
    // Cursors come to 100 + 50 + 25 = 175 bytes but count as 2 items, as the file in the Scheme
    // folder adds to the size alone.
    WriteSized(m_windows + "\\Cursors\\busy.ani", 50);
    WriteSized(m_windows + "\\Cursors\\Scheme\\hand.cur", 25);
    WriteSized(m_windows + "\\Media\\ding.wav", 300);
    WriteSized(m_common + kPhoneBooks + "\\rasphone.pbk", 40);
    WriteSized(m_user + kPhoneBooks + "\\rasphone.pbk", 60);
    // Not a phone book: its 7 bytes must not show up, so the dial-up group stays at 40 + 60 = 100
    // bytes and 2 items.
    WriteSized(m_user + kPhoneBooks + "\\notes.txt", 7);
    const std::string image = m_root + "\\wall.bmp";
    WriteSized(image, 100000);
    SavedWallpaper savedWallpaper;

    struct Case
    {
        const char* name;
        std::vector<int> groups;
        const char* wallpaper;  // the value of "Wallpaper"; NULL: none
        ULONGLONG size;
        int count;
    };
    const std::string missing = m_root + "\\gone.bmp";
    // The totals add up across the cases. The wallpaper is 3491 bytes without a picture and 3491 +
    // 100000 = 103491 with it. Keyboard with cursors is 1449, which leaves 1449 - 175 = 1274 for
    // the keyboard. All eleven are 4120 + 5581 + 103491 + 175 + 300 + 100 = 113767 bytes and 3 + 4
    // + 2 + 2 + 1 + 2 = 14 items.
    const std::vector<Case> cases = {
        {"nothing checked", {}, NULL, 0, 0},
        {"advanced, appearance and console", {0, 1, 2}, NULL, 4120, 3},
        {"international, keyboard, mouse and power", {4, 5, 7, 9}, NULL, 5581, 4},
        {"wallpaper without a value", {10}, "", 3491, 1},
        {"wallpaper naming a missing file", {10}, missing.c_str(), 3491, 1},
        {"wallpaper with its picture", {10}, image.c_str(), 103491, 2},
        {"cursors by their folder, with keyboard", {5, 6}, NULL, 1449, 3},
        {"multimedia by its folder", {8}, NULL, 300, 1},
        {"phone books of both folders", {3}, NULL, 100, 2},
        {"all eleven", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, image.c_str(), 113767, 14},
    };
    CProjectData& job = theBackupManager.m_ProjectDataManager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NULL is written as an empty string too, so cases without the wallpaper group do not see
        // the value of the case before.
        SavedWallpaper::Set(c.wallpaper != NULL ? c.wallpaper : "");
        for (BOOL& b : job.m_bWinSettingsGroups)
            b = FALSE;
        for (int g : c.groups)
            job.m_bWinSettingsGroups[g] = TRUE;
        // Clears the totals of the previous case, so that the figures checked below must come from
        // this page's activation. The job has to be filled in before SetPage, which is when the
        // page reads it.
        theBackupManager.ClearItemSizes();
        FrameFixture f;
        auto* pPage = f.Add(IDD_ITEM_WINSET, new CKPage_ItemWinSettings, KPAGE_HIDEBAR);
        ASSERT_TRUE(f.host.SetPage(0));
        EXPECT_EQ(c.size, theBackupManager.GetItemSize(kWinCategory, ""));
        EXPECT_EQ(c.count, theBackupManager.GetItemCount(kWinCategory, ""));
        for (int g = 0; g < CKPage_ItemWinSettings::kGroups; ++g) {
            const bool bChecked = std::find(c.groups.begin(), c.groups.end(), g) != c.groups.end();
            EXPECT_EQ(bChecked ? BST_CHECKED : BST_UNCHECKED, pPage->IsDlgButtonChecked(kGroupBoxes[g])) << g;
        }
    }
}

// Every click writes all eleven groups into the job and estimates afresh:
// unchecking and checking again gives the totals of before.
TEST_F(SettingsItemPages, WindowsSettingsClicksKeepTheJobAndTheTotalsInStep)
{
    WriteSized(m_windows + "\\Cursors\\arrow.cur", 100);
    // One folder for both: each phone book once.
    m_folders.reset();
    // The old redirection is released first on purpose: reset(new ...) alone would construct the
    // new object while the old one still lived, and destroy the old one afterwards. Both
    // application data folders now lead to the same place, so the 60-byte phone book must be
    // counted once, not as 120 bytes.
    m_folders.reset(new qxtest::SpecialFolderRedirect(
        {{CSIDL_WINDOWS, m_windows}, {CSIDL_COMMON_APPDATA, m_user}, {CSIDL_APPDATA, m_user}}));
    WriteSized(m_user + kPhoneBooks + "\\rasphone.pbk", 60);
    CProjectData& job = theBackupManager.m_ProjectDataManager;
    for (BOOL& b : job.m_bWinSettingsGroups)
        b = FALSE;
    job.m_bWinSettingsGroups[0] = TRUE;
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_WINSET, new CKPage_ItemWinSettings, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_EQ(BST_CHECKED, pPage->IsDlgButtonChecked(IDC_WS_ADVANCED));
    EXPECT_EQ(BST_UNCHECKED, pPage->IsDlgButtonChecked(IDC_WS_CURSORS));
    EXPECT_EQ(1089u, theBackupManager.GetItemSize(kWinCategory, ""));

    pPage->CheckDlgButton(IDC_WS_CURSORS, BST_CHECKED);
    Click(pPage, IDC_WS_CURSORS);
    pPage->CheckDlgButton(IDC_WS_DIALUP, BST_CHECKED);
    Click(pPage, IDC_WS_DIALUP);
    EXPECT_TRUE(job.m_bWinSettingsGroups[6]);
    EXPECT_TRUE(job.m_bWinSettingsGroups[3]);
    // One item of 1089 bytes for the advanced group, the 100-byte cursor and the 60-byte phone
    // book: 1249 bytes in 3 items.
    EXPECT_EQ(1089u + 100 + 60, theBackupManager.GetItemSize(kWinCategory, ""));
    EXPECT_EQ(3, theBackupManager.GetItemCount(kWinCategory, ""));
    // Handles pending messages, painting among them, before the window's picture is taken.
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "winsettings_backup_page");

    // One click per box, so the totals pass through partly checked states and must reach exactly
    // zero, with no remainder from a group already unchecked.
    for (UINT id : {IDC_WS_ADVANCED, IDC_WS_CURSORS, IDC_WS_DIALUP}) {
        pPage->CheckDlgButton(id, BST_UNCHECKED);
        Click(pPage, id);
    }
    EXPECT_EQ(0u, theBackupManager.GetItemSize(kWinCategory, ""));
    EXPECT_EQ(0, theBackupManager.GetItemCount(kWinCategory, ""));
    for (BOOL b : job.m_bWinSettingsGroups)
        EXPECT_FALSE(b);
    for (UINT id : {IDC_WS_ADVANCED, IDC_WS_CURSORS, IDC_WS_DIALUP}) {
        pPage->CheckDlgButton(id, BST_CHECKED);
        Click(pPage, id);
    }
    EXPECT_EQ(1089u + 100 + 60, theBackupManager.GetItemSize(kWinCategory, ""));
    EXPECT_EQ(3, theBackupManager.GetItemCount(kWinCategory, ""));

    // A later change on the disk waits for the next click.
    WriteSized(m_windows + "\\Cursors\\more.cur", 11);
    // Showing the page again is not a first activation, so the new 11-byte cursor is left out: the
    // total stays 1249 rather than 1260.
    f.host.SetPage(0);
    EXPECT_EQ(1089u + 100 + 60, theBackupManager.GetItemSize(kWinCategory, ""));
    // After registration, both the backup and the restore page must be found under the handler's
    // type.
    RegisterWinSettingsPages();
    ASSERT_NE(nullptr, FindDataViewItemPage(CDataWinSettings::kType));
    ASSERT_NE(nullptr, FindRestoreItemPage(CDataWinSettings::kType));
}

// Runs the four combinations of the two check boxes on fresh pages, then changes the options by
// clicks and checks that a page created later picks them up from the job.
TEST_F(SettingsItemPages, InternetExplorerEstimatesItsTwoOptions)
{
    WriteSized(m_cookies + "\\user@a[1].txt", 120);
    WriteSized(m_cookies + "\\user@b[1].txt", 80);
    // Like the cursors, a cookie in a subfolder adds to the size but not to the count: 120 + 80 +
    // 30 = 230 bytes in 2 items. With the settings that makes 1089 + 230 = 1319 bytes in 3 items.
    WriteSized(m_cookies + "\\Low\\user@c[1].txt", 30);
    struct Case
    {
        BOOL settings, cookies;
        ULONGLONG size;
        int count;
    };
    const Case cases[] = {
        {FALSE, FALSE, 0, 0},
        {TRUE, FALSE, 1089, 1},
        {FALSE, TRUE, 230, 2},
        {TRUE, TRUE, 1319, 3},
    };
    CProjectData& job = theBackupManager.m_ProjectDataManager;
    for (const Case& c : cases) {
        // The trace shows the two flags as digits, for example 10 for settings without cookies.
        SCOPED_TRACE(testing::Message() << c.settings << c.cookies);
        job.m_bIESettings = c.settings;
        job.m_bIECookies = c.cookies;
        theBackupManager.ClearItemSizes();
        FrameFixture f;
        auto* pPage = f.Add(IDD_ITEM_IE, new CKPage_ItemIESettings, KPAGE_HIDEBAR);
        ASSERT_TRUE(f.host.SetPage(0));
        EXPECT_EQ(c.size, theBackupManager.GetItemSize(kIECategory, ""));
        EXPECT_EQ(c.count, theBackupManager.GetItemCount(kIECategory, ""));
        EXPECT_EQ(c.settings ? BST_CHECKED : BST_UNCHECKED, pPage->IsDlgButtonChecked(IDC_IE_SETTINGS));
        EXPECT_EQ(c.cookies ? BST_CHECKED : BST_UNCHECKED, pPage->IsDlgButtonChecked(IDC_IE_COOKIES));
    }

    // The options live in the job: a click there, a new page shows it.
    job.m_bIESettings = TRUE;
    job.m_bIECookies = FALSE;
    {
        // The block destroys this frame before the next one is built, so the last page can get its
        // check marks from the job alone.
        FrameFixture f;
        auto* pPage = f.Add(IDD_ITEM_IE, new CKPage_ItemIESettings, KPAGE_HIDEBAR);
        ASSERT_TRUE(f.host.SetPage(0));
        pPage->CheckDlgButton(IDC_IE_COOKIES, BST_CHECKED);
        Click(pPage, IDC_IE_COOKIES);
        EXPECT_TRUE(job.m_bIECookies);
        EXPECT_EQ(1319u, theBackupManager.GetItemSize(kIECategory, ""));
        qxtest::PumpMessages(100);
        qxtest::SaveWindowShot(f.wnd.m_hWnd, "iesettings_backup_page");
        pPage->CheckDlgButton(IDC_IE_SETTINGS, BST_UNCHECKED);
        Click(pPage, IDC_IE_SETTINGS);
        EXPECT_FALSE(job.m_bIESettings);
        EXPECT_EQ(230u, theBackupManager.GetItemSize(kIECategory, ""));
        EXPECT_EQ(2, theBackupManager.GetItemCount(kIECategory, ""));
    }
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_IE, new CKPage_ItemIESettings, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_EQ(BST_UNCHECKED, pPage->IsDlgButtonChecked(IDC_IE_SETTINGS));
    EXPECT_EQ(BST_CHECKED, pPage->IsDlgButtonChecked(IDC_IE_COOKIES));
    RegisterIESettingsPages();
    ASSERT_NE(nullptr, FindDataViewItemPage(CDataIE::kTypeSettings));
    ASSERT_NE(nullptr, FindRestoreItemPage(CDataIE::kTypeSettings));
}

// The restore pages list what the archive holds, all checked; "Select All"
// and "Clear All" tick and untick every row.
TEST_F(SettingsItemPages, TheRestorePagesListWhatTheArchiveHolds)
{
    struct Case
    {
        const char* shot;
        UINT templateId;
        // A function and not a finished page, so that each page is created inside the loop, after
        // its item list is being served.
        std::function<CKPageItem*()> create;
        const char* listName;
        std::vector<std::pair<int, const char*>> records;
        std::vector<std::string> rows;
        const char* column;
    };
    // Several records can share a row: the two cookies give one, and the five Windows records give
    // three, with the wallpaper's .reg file beside its picture and MouseCur.reg beside the cursor
    // file. The Windows rows follow the order in which the records first appear, not the job's
    // order of groups, where cursors come before power and wallpaper.
    const std::vector<Case> cases = {
        {"iesettings_restore_page",
         IDD_ITEM_IE_RES,
         [] { return new CKPage_ItemIESettingsRes; },
         "iesettings.kdat",
         {{44, "C:\\Work\\iesettings.reg"}, {45, "C:\\Cookies\\a.txt"}, {45, "C:\\Cookies\\b.txt"}},
         {"Internet Explorer Settings [x]", "Internet Explorer Cookies [x]"},
         "Internet Explorer Settings to Restore"},
        {"winsettings_restore_page",
         IDD_ITEM_WINSET_RES,
         [] { return new CKPage_ItemWinSettingsRes; },
         "winsettings.kdat",
         {{59, "C:\\Work\\WallPapers.reg"}, {48, "C:\\Pictures\\wall.bmp"}, {55, "C:\\Work\\power.reg"},
          {52, "C:\\Work\\MouseCur.reg"}, {60, "C:\\windows\\Cursors\\arrow.cur"}},
         {"Desktop Wallpaper [x]", "Power Settings [x]", "Mouse Cursors [x]"},
         "Windows Settings to Restore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        // Must come before SetPage, as the list is already expected to be filled right after it.
        // The file is created anew for each case, replacing the previous list.
        ServeItemList(m_root + "\\list.kdat", c.listName, c.records);
        FrameFixture f;
        CKPageItem* pPage = f.Add(c.templateId, c.create(), KPAGE_HIDEBAR);
        ASSERT_TRUE(f.host.SetPage(0));
        CCheckListCtrl* pList = pPage->GetList();
        ASSERT_NE(nullptr, pList);
        EXPECT_EQ(c.rows, Rows(pList));
        char column[100] = "";
        LVCOLUMNA col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = column;
        col.cchTextMax = sizeof(column);
        ASSERT_TRUE(ListView_GetColumn(pList->m_hWnd, 0, &col));
        EXPECT_STREQ(c.column, column);
        EXPECT_EQ(300, col.cx);
        qxtest::PumpMessages(100);
        qxtest::SaveWindowShot(f.wnd.m_hWnd, c.shot);
        Click(pPage, IDC_ITEM_CLEAR_ALL);
        // The last four characters of a row are its check state, so this looks at the marks
        // without the texts.
        for (const std::string& row : Rows(pList))
            EXPECT_EQ(" [ ]", row.substr(row.size() - 4));
        Click(pPage, IDC_ITEM_SELECT_ALL);
        EXPECT_EQ(c.rows, Rows(pList));
        // A restore page must not publish estimates: both backup categories stay as empty as SetUp
        // left them, even after the clicks.
        EXPECT_EQ(0, theBackupManager.GetItemCount(kIECategory, ""));
        EXPECT_EQ(0, theBackupManager.GetItemCount(kWinCategory, ""));
    }
}

// Every item restore page shows the picture of its type beside its heading.
TEST_F(SettingsItemPages, EveryRestorePageShowsItsPicture)
{
    // Extraction fails for every name, so the pictures must appear even when a page gets no item
    // list.
    theBackupManager.m_fnExtractSeam = [](CString&, const CString&, const CString&) { return 13; };
    struct Case
    {
        const char* name;
        UINT templateId;
        std::function<CKPageDlg*()> create;
        UINT iconControl;
    };
    const std::vector<Case> cases = {
        {"desktop", IDD_ITEM_DESKTOP_RES, [] { return new CKPage_ItemDesktopRes; }, IDC_DESK_ICON},
        {"My Documents", IDD_ITEM_MYDOC_RES, [] { return new CKPage_ItemMyDocumentsRes; }, IDC_MYDOC_ICON},
        {"fonts", IDD_ITEM_FONTS_RES, [] { return new CKPage_ItemFontsRes; }, IDC_FONTS_ICON},
        {"favourites", IDD_ITEM_FAVORITES_RES, [] { return new CKPage_ItemFavoritesRes; }, IDC_FAV_ICON},
        {"browser", IDD_ITEM_IE_RES, [] { return new CKPage_ItemIESettingsRes; }, IDC_IE_ICON},
        {"Windows settings", IDD_ITEM_WINSET_RES, [] { return new CKPage_ItemWinSettingsRes; }, IDC_WINSET_ICON},
        {"playlists", IDD_ITEM_PLAYLIST_RES, [] { return new CKPage_ItemMediaPlaylistRes; }, IDC_PLAYLIST_ICON},
        {"registry", IDD_ITEM_REGISTRY_RES, [] { return new CKPage_ItemRegistryRes; }, IDC_REGISTRY_ICON},
        {"address book", IDD_ITEM_WAB_RES, [] { return new CKPage_ItemWABRes; }, IDC_WAB_ICON},
        {"Outlook Express", IDD_ITEM_OE_RES, [] { return new CKPage_ItemOutlookExpressRes; }, IDC_OE_ICON},
    };
    std::vector<HICON> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        CKPageDlg* pPage = f.Add(c.templateId, c.create(), KPAGE_HIDEBAR);
        ASSERT_TRUE(f.host.SetPage(0));
        CWnd* pIcon = pPage->GetDlgItem(c.iconControl);
        ASSERT_NE(nullptr, pIcon);
        // The message returns the handle the control is using and not a copy, so the test must not
        // destroy it.
        const HICON hIcon = (HICON)pIcon->SendMessage(STM_GETICON);
        EXPECT_TRUE(hIcon != NULL);
        // True only if the parent windows are visible too, so this also needs the page and its
        // frame to be on show.
        EXPECT_TRUE(pIcon->IsWindowVisible());
        // GetIconInfo succeeds only for a valid icon. It creates new bitmaps that the caller has
        // to delete; a black and white icon has no colour bitmap, hence the tests for NULL.
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(hIcon, &info));
        if (info.hbmColor != NULL)
            DeleteObject(info.hbmColor);
        if (info.hbmMask != NULL)
            DeleteObject(info.hbmMask);
        // Compares handles, not pixels, with those of all earlier cases, so two pages sharing one
        // loaded icon would fail here.
        for (HICON other : seen)
            EXPECT_NE(other, hIcon) << "each type has a picture of its own";
        seen.push_back(hIcon);
    }
}
