// The desktop, favourites and My Documents handlers against folders of the
// test standing in for the user's: what each collection stores (names, types,
// tree paths, its ".kdat"), what a stop leaves, where stored items come back
// and what a damaged list gives.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupTreeItem.h"
#include "CCheckListCtrl.h"
#include "CDataDesktop.h"
#include "CDataFav.h"
#include "CDataFonts.h"
#include "CDataIE.h"
#include "CDataMyDoc.h"
#include "CDataWinSettings.h"
#include "CItemsTreeWnd.h"
#include "CObjectInfo.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "TestSupport.h"

namespace {

using Names = std::set<std::string>;

// The result is a set, so the tests compare what was stored and not in which order; a name stored
// twice counts once.
Names ArchiveNames(const CDataBase& handler)
{
    Names names;
    for (INT_PTR i = 0; i < handler.m_arrItems.GetSize(); ++i)
        names.insert(handler.m_arrItems[i]->m_strArchivePath.GetString());
    return names;
}

class UserFoldersTest : public HandlerTestFixture
{
protected:
    // The base SetUp comes first because Folder() and m_hHost are used right after it. The folders
    // are then redirected before a handler is initialized, and the category view is filled and
    // handed to theBackupManager before a test builds anything.
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        m_desktop = Folder() + "\\User\\Desktop";
        m_docs = Folder() + "\\User\\Documents";
        m_fav = Folder() + "\\User\\Favorites";
        m_fonts = Folder() + "\\User\\Fonts";
        m_cookies = Folder() + "\\User\\Cookies";
        // Handlers that ask for these CSIDL folders get folders below Folder(), so nothing is read
        // from the real profile. The redirect holds until TearDown resets the pointer.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_DESKTOP, m_desktop.GetString()},
                                                           {CSIDL_FONTS, m_fonts.GetString()},
                                                           {CSIDL_COOKIES, m_cookies.GetString()},
                                                           {CSIDL_COMMON_APPDATA, (Folder() + "\\Common").GetString()},
                                                           {CSIDL_PERSONAL, m_docs.GetString()},
                                                           {CSIDL_FAVORITES, m_fav.GetString()}}));
        // The stop event belongs to the global manager. If it were still set from earlier,
        // BuildSelectedItems would return 9 instead of collecting.
        theBackupManager.m_evVerifyStop.Reset();
        ASSERT_TRUE(m_dataView.Create(WS_CHILD, CRect(0, 0, 200, 200), CWnd::FromHandle(m_hHost), 5000));
        m_dataView.Intilize();
        // The rows stand for the backup categories and all start out checked, so a test that never
        // calls Tick runs with its category on. The item data points into m_records, which
        // therefore has to outlive the rows.
        for (CTreeItemData& record : m_records)
            m_dataView.InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, "category", 0, 0,
                                  INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK,
                                  reinterpret_cast<LPARAM>(&record), TVI_ROOT, TVI_LAST);
        theBackupManager.m_pDataView = &m_dataView;
        // The length before a handler has run; ForgetTreeItems cuts the global array back to it.
        m_nTreeItems = theBackupManager.m_arrBackupTreeItems.GetSize();
        ASSERT_TRUE(m_tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5001));
        m_tree.Intilize();
    }
    // Takes back what a test left in the global manager: the view pointer goes before its window
    // does, the extraction hook is dropped, and the unattended flag goes back to FALSE because
    // several tests switch it on and leave it so. The folder redirect ends before the base class
    // cleans up.
    void TearDown() override
    {
        theBackupManager.m_pDataView = NULL;
        theBackupManager.m_fnExtractSeam = nullptr;
        theBackupManager.m_evVerifyStop.Reset();
        theBackupManager.m_bUnattendedRun = FALSE;
        m_tree.DestroyWindow();
        m_dataView.DestroyWindow();
        ForgetTreeItems();
        m_folders.reset();
        HandlerTestFixture::TearDown();
    }
    // Removes from the end until the array has the length SetUp measured. An array already that
    // short is left alone, so calling this twice does no harm.
    void ForgetTreeItems()
    {
        CSortedObArray& items = theBackupManager.m_arrBackupTreeItems;
        while (items.GetSize() > m_nTreeItems)
            items.RemoveAt(items.GetSize() - 1);
    }
    // Between the cases of a table: no control file, source path or
    // category entry of the case before.
    void NextCase()
    {
        theBackupManager.m_DataMainFiles.ClearAll();
        theBackupManager.EmptySourcePaths();
        // A case that sets the stop event must not stop the case after it.
        theBackupManager.m_evVerifyStop.Reset();
        ForgetTreeItems();
        ResetTotals();
    }
    // Sets the check image of the category whose record has this type. BuildSelectedItems depends
    // on it: with the category unchecked the tables below expect 6 and no items, with a stop 9,
    // and otherwise 0.
    void Tick(int type, BOOL bTicked)
    {
        // The categories were all inserted at the root, so walking the siblings reaches each of
        // them.
        for (HTREEITEM h = m_dataView.GetRootItem(); h != NULL; h = m_dataView.GetNextSiblingItem(h)) {
            if (reinterpret_cast<CTreeItemData*>(m_dataView.GetItemData(h))->type == type)
                m_dataView.SetItemState(h,
                                        INDEXTOSTATEIMAGEMASK(bTicked ? CItemsTreeWnd::CHECK_CHECKED
                                                                      : CItemsTreeWnd::CHECK_UNCHECKED),
                                        TVIS_STATEIMAGEMASK);
        }
    }
    // The stored list of the control files, or "" when none was written.
    static CString KdatOf(const char* name)
    {
        // The array holds plain CObject pointers; the cast below relies on the control files being
        // CObjectInfo records.
        const CObArray& files = theBackupManager.m_DataMainFiles.m_arrItems;
        for (INT_PTR i = 0; i < files.GetSize(); ++i) {
            const CObjectInfo* p = static_cast<const CObjectInfo*>(files[i]);
            // The letter case of the name is ignored. What comes back is the path of the list file
            // on disk, not its content, so the tests can read it, copy it or hand it to
            // ExtractFrom.
            if (p->m_strArchivePath.CompareNoCase(name) == 0)
                return p->m_strSourcePath;
        }
        return CString();
    }
    static CString Write(const CString& path, const std::string& bytes = "x", DWORD attributes = 0)
    {
        // Creates the parent folders one after the other. The search starts at 3 to pass the
        // backslash of the drive: for C:\T\User\a.txt it stops at 4 and 9, creating C:\T and then
        // C:\T\User. A folder that already exists just makes the call fail, which is ignored.
        for (int n = path.Find('\\', 3); n >= 0; n = path.Find('\\', n + 1))
            ::CreateDirectoryA(path.Left(n), NULL);
        qxtest::WriteFileBytes(path.GetString(), bytes);
        // The attributes are set after the bytes are written, since a read-only file could not be
        // opened for writing.
        if (attributes != 0)
            ::SetFileAttributesA(path, attributes);
        return path;
    }
    // Gives an empty but existing folder: whether or not the deletion takes the folder itself
    // away, the call after it makes sure that it is there.
    static void Empty(const CString& folder)
    {
        theGlobals.DeleteFolderContents(folder, TRUE, TRUE);
        ::CreateDirectoryA(folder, NULL);
    }
    // Stands in for unpacking the archive: a handler that asks for the member gets the path of
    // kdat. A second call replaces the first, so one member at a time can be found, until TearDown
    // clears the hook.
    void ExtractFrom(const CString& kdat, const char* member)
    {
        const CString name = member;
        // Both strings are captured by value because the function is called long after ExtractFrom
        // has returned.
        theBackupManager.m_fnExtractSeam = [kdat, name](CString& outPath, const CString& asked, const CString&) {
            // Any other member is answered with an error code, and outPath stays as it was.
            if (asked.CompareNoCase(name) != 0)
                return 13;
            outPath = kdat;
            return 0;
        };
    }
    // Joins the report lines from index from on. Callers note the size of the report before they
    // act, so a message left by an earlier case cannot satisfy their search. With nothing added
    // since, the result is empty.
    std::string ReportSince(INT_PTR from) const
    {
        std::string text;
        const CStringArray& report = theBackupManager.m_arrRunReport;
        for (INT_PTR i = from; i < report.GetSize(); ++i)
            text += std::string(report[i]) + "\n";
        return text;
    }

    CString m_desktop, m_docs, m_fav, m_fonts, m_cookies;
    // Held by pointer because it can be built no sooner than Folder() is known and has to end
    // before the base TearDown.
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
    CItemsTreeWnd m_dataView;
    CItemsTreeWnd m_tree;
    // The second number is the type that Tick looks for. Type 84 is not passed to Tick in these
    // tests, so its row stays checked.
    CTreeItemData m_records[6] = {{0, 14}, {0, 27}, {0, 84}, {0, 25}, {0, 44}, {0, 47}};
    INT_PTR m_nTreeItems = 0;
};

TEST_F(UserFoldersTest, DesktopCollectsWhatIsTickedAndNothingWhenStopped)
{
    // files says whether the desktop is filled, shortcuts is passed on to FillBackupData, and
    // ticked and stop set up the two ways in which nothing may be stored. stored is the whole
    // expected list, so an extra item fails the case as well.
    struct Case
    {
        const char* name;
        bool files;
        BOOL shortcuts;
        BOOL ticked;
        bool stop;
        int result;
        Names stored;
    } const kCases[] = {
        {"shortcuts left out", true, FALSE, TRUE, false, 0,
         {"Desktop\\Work", "Desktop\\Work\\a.txt", "Desktop\\hidden.txt", "Desktop\\desktop.ini"}},
        {"shortcuts listed", true, TRUE, TRUE, false, 0,
         {"Desktop\\Work", "Desktop\\Work\\a.txt", "Desktop\\hidden.txt", "Desktop\\desktop.ini",
          "Desktop\\Mail.lnk"}},
        {"empty desktop", false, FALSE, TRUE, false, 0, {}},
        {"not ticked", true, FALSE, FALSE, false, 6, {}},
        {"stopped", true, FALSE, TRUE, true, 9, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        NextCase();
        Empty(m_desktop);
        if (c.files) {
            Write(m_desktop + "\\Mail.lnk", "shortcut");
            Write(m_desktop + "\\Work\\a.txt", "work a");
            Write(m_desktop + "\\hidden.txt", "h", FILE_ATTRIBUTE_HIDDEN);
            Write(m_desktop + "\\desktop.ini", "[.ShellClassInfo]");
        }
        Tick(27, c.ticked);
        CDataDesktop handler;
        ASSERT_EQ(0, handler.Initialize());
        EXPECT_STREQ(m_desktop, handler.m_strDesktopFolder);
        ASSERT_EQ(0, handler.FillBackupData(m_tree.m_hWnd, c.shortcuts));
        ULONGLONG size = 0;
        int count = 0;
        handler.GetSelectedSize(size, count);
        // The folder Work counts as an item of its own: Work, a.txt, hidden.txt and desktop.ini
        // make 4, and Mail.lnk makes 5 when shortcuts are listed. The count comes from the page's
        // tree, so it is the same in the unticked case.
        EXPECT_EQ(static_cast<int>(c.files ? (c.shortcuts ? 5 : 4) : 0), count);
        // The stop comes after the tree has been filled, so it is the building of the items that
        // has to notice it.
        if (c.stop)
            theBackupManager.m_evVerifyStop.Set();
        EXPECT_EQ(c.result, handler.BuildSelectedItems());
        EXPECT_EQ(c.stored, ArchiveNames(handler));
        // The list file is expected exactly when the run succeeded with at least one item; an
        // empty desktop returns 0 and still writes none.
        EXPECT_EQ(c.stored.empty() || c.result != 0, KdatOf("Desktop.kdat").IsEmpty());
        for (INT_PTR i = 0; i < handler.m_arrItems.GetSize(); ++i) {
            const CObjectInfo* p = handler.m_arrItems[i];
            EXPECT_EQ(27u, p->m_nItemType);
            // The desktop folder travels with each item. The favourites restore test below shows
            // the use of this text: it is the part taken off the source path to find the relative
            // one.
            EXPECT_STREQ(m_desktop, p->m_strExtra);
            // Mid(8) cuts off "Desktop\", which is 7 letters and a backslash. Desktop\Work\a.txt
            // becomes Work\a.txt, then Work|a.txt, and so has to match the tree path
            // Desktop|Work|a.txt.
            CString below = p->m_strArchivePath.Mid(8);
            below.Replace('\\', '|');
            EXPECT_STREQ("Desktop|" + below, p->m_strTreePath);
        }
    }
}

// The tree lists the desktop when it is shown; the run records each ticked
// file as it is when the backup runs: grown, made read-only, or gone.
TEST_F(UserFoldersTest, DesktopRecordsEachFileAsItIsWhenTheBackupRuns)
{
    NextCase();
    Empty(m_desktop);
    Write(m_desktop + "\\Work\\a.txt", "work a");
    Write(m_desktop + "\\gone.txt", "soon gone");
    Tick(27, TRUE);
    CDataDesktop handler;
    ASSERT_EQ(0, handler.Initialize());
    ASSERT_EQ(0, handler.FillBackupData(m_tree.m_hWnd, FALSE));
    // The tree was filled while this file had 6 bytes and no read-only attribute. A record made
    // from what the tree saw then would fail the two checks in the loop below.
    Write(m_desktop + "\\Work\\a.txt", std::string(5000, 'a'), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(DeleteFileA(m_desktop + "\\gone.txt"));
    // A ticked file that has vanished is left out and does not turn the run into an error.
    EXPECT_EQ(0, handler.BuildSelectedItems());
    EXPECT_EQ((Names{"Desktop\\Work", "Desktop\\Work\\a.txt"}), ArchiveNames(handler));
    for (INT_PTR i = 0; i < handler.m_arrItems.GetSize(); ++i) {
        CObjectInfo* p = handler.m_arrItems[i];
        if (p->m_strArchivePath.Right(5) != "a.txt")
            continue;
        EXPECT_EQ(5000u, p->GetFileSize());
        EXPECT_TRUE(p->m_dwAttributes & FILE_ATTRIBUTE_READONLY);
    }
    // DeleteFile refuses a read-only file, so the attribute comes off again before anything clears
    // the folder.
    SetFileAttributesA(m_desktop + "\\Work\\a.txt", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(UserFoldersTest, UnattendedDesktopTakesTheSavedTicksAndRefusesADamagedFile)
{
    Write(m_desktop + "\\keep.txt", "keep");
    Write(m_desktop + "\\drop.txt", "drop");
    CDataDesktop handler;
    handler.Initialize();
    handler.FillBackupData(m_tree.m_hWnd, FALSE);
    // One of the two files is unticked, so the saved state differs from the default in which both
    // are ticked.
    for (HTREEITEM h = m_tree.GetRootItem(); h != NULL; h = m_tree.GetNextItemEx(h)) {
        if (m_tree.GetItemText(h) == "drop.txt")
            m_tree.CheckItem(h, CItemsTreeWnd::CT_UNCHECK);
    }
    handler.SaveCheckState();
    const CString saved = theBackupManager.m_ProjectDataManager.GetJobFilePath("desktop.xsel", FALSE);
    ASSERT_TRUE(Exists(saved));
    // The bytes are kept because the cases overwrite the saved file, the second one with half of
    // them and three stray bytes.
    const std::string good = qxtest::ReadFileBytes(saved.GetString());
    // A hidden tree of the engine takes the page's place.
    m_tree.DestroyWindow();
    // With the good file the saved ticks decide and drop.txt stays out. With the damaged file they
    // are discarded as a whole and both files are stored, so damage leads to too much in the
    // backup rather than too little.
    struct Case
    {
        const char* name;
        std::string xsel;
        Names stored;
    } const kCases[] = {
        {"saved ticks", good, {"Desktop\\keep.txt"}},
        {"damaged file", good.substr(0, good.size() / 2) + "\x7f\xff\xff", {"Desktop\\keep.txt", "Desktop\\drop.txt"}},
    };
    theBackupManager.m_bUnattendedRun = TRUE;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        NextCase();
        qxtest::WriteFileBytes(saved.GetString(), c.xsel);
        // The same handler serves both cases, so the second run must not reuse the ticks that the
        // first one loaded.
        EXPECT_EQ(0, handler.BuildSelectedItems());
        EXPECT_EQ(c.stored, ArchiveNames(handler));
        EXPECT_TRUE(handler.GetTree() == NULL) << "the hidden tree is gone";
    }
}

TEST_F(UserFoldersTest, FavoritesStoreEveryInternetShortcutWithItsFolder)
{
    Write(m_fav + "\\Links\\a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    Write(m_fav + "\\B.URL", "[InternetShortcut]\r\nURL=http://b.example/\r\n", FILE_ATTRIBUTE_HIDDEN);
    Write(m_fav + "\\c.lnk", "shortcut");
    Write(m_fav + "\\desktop.ini", "[.ShellClassInfo]");
    // The four files written above cover the choice by extension: a.url and B.URL are taken,
    // whatever the letter case and although one is hidden, while c.lnk and desktop.ini are not.
    // The folder Links is not an item of its own; it appears in the archive name of a.url.
    struct Case
    {
        const char* name;
        BOOL ticked;
        bool stop;
        bool empty;
        int result;
        Names stored;
    } const kCases[] = {
        {"ticked", TRUE, false, false, 0, {"Fav\\Links\\a.url", "Fav\\B.URL"}},
        {"not ticked", FALSE, false, false, 6, {}},
        {"stopped", TRUE, true, false, 9, {}},
        {"no favourites", TRUE, false, true, 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        NextCase();
        Tick(14, c.ticked);
        CDataFav handler;
        handler.Initialize();
        // Set after Initialize, which would otherwise fill in the redirected folder. A folder that
        // does not exist counts as having no favourites: result 0, no items and no list file.
        if (c.empty)
            handler.m_strFavFolder = m_fav + "\\Links\\None";
        if (c.stop)
            theBackupManager.m_evVerifyStop.Set();
        EXPECT_EQ(c.result, handler.BuildSelectedItems());
        if (c.result == 0)
            EXPECT_EQ(c.stored, ArchiveNames(handler));
        EXPECT_EQ(c.result != 0 || c.stored.empty(), KdatOf("favorites.kdat").IsEmpty());
    }
    // A fresh handler, so that its counters start from nothing. Two calls over the two shortcuts
    // give 2 + 2 = 4 files and twice their combined size.
    CDataFav handler;
    handler.Initialize();
    handler.FillBackupData();
    handler.FillBackupData();
    EXPECT_EQ(4, handler.GetFileCount()) << "the counters add up";
    EXPECT_EQ(static_cast<DWORD>(2 * (theGlobals.GetFileSize(m_fav + "\\Links\\a.url") +
                                      theGlobals.GetFileSize(m_fav + "\\B.URL"))),
              handler.GetTotalSize());
}

TEST_F(UserFoldersTest, MyDocumentsFoldersDifferingAfterADotKeepTheirOwnFiles)
{
    // Both folders hold a file of the same name and differ just in what follows the dot. If a
    // folder name were cut at the dot, both would become "a" and the two f.txt would fall
    // together.
    Write(m_docs + "\\a.1\\f.txt", "first");
    Write(m_docs + "\\a.2\\f.txt", "second");
    ::CreateDirectoryA(m_docs + "\\Empty", NULL);
    CDataMyDoc handler;
    handler.Initialize();
    ASSERT_EQ(0, handler.FillBackupData(m_tree.m_hWnd));
    ASSERT_EQ(0, handler.BuildSelectedItems());
    Names trees;
    for (INT_PTR i = 0; i < handler.m_arrItems.GetSize(); ++i)
        trees.insert(handler.m_arrItems[i]->m_strTreePath.GetString());
    // An item carries two paths of the same shape: the tree path with bars below My Documents, and
    // the archive path with backslashes below MyDoc. The empty folder is an item too, or it could
    // not come back on restore.
    EXPECT_EQ((Names{"My Documents|a.1", "My Documents|a.1|f.txt", "My Documents|a.2", "My Documents|a.2|f.txt",
                     "My Documents|Empty"}),
              trees);
    EXPECT_EQ((Names{"MyDoc\\a.1", "MyDoc\\a.1\\f.txt", "MyDoc\\a.2", "MyDoc\\a.2\\f.txt", "MyDoc\\Empty"}),
              ArchiveNames(handler));
    const CString kdat = KdatOf("mydoc.kdat");
    ASSERT_FALSE(kdat.IsEmpty());

    // The restore tree keeps both files apart, and each goes to its folder.
    ExtractFrom(kdat, "mydoc.kdat");
    CDataMyDoc restore;
    restore.Initialize();
    CItemsTreeWnd tree;
    tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5002);
    tree.Intilize();
    ASSERT_TRUE(restore.FillRestoreData(tree.m_hWnd));
    // With another location chosen, the stored path below My Documents is appended to it:
    // MyDoc\a.1\f.txt goes to D:\Restore\a.1\f.txt. The test compares the planned targets.
    restore.m_bRestoreElsewhere = TRUE;
    restore.m_strOtherLocation = "D:\\Restore";
    EXPECT_EQ(0, restore.R_StartRestore());
    Names targets;
    for (INT_PTR i = 0; i < restore.m_arrRestoreItems.GetSize(); ++i)
        targets.insert(restore.m_arrRestoreItems[i]->m_strRestorePath.GetString());
    EXPECT_EQ((Names{"D:\\Restore\\a.1", "D:\\Restore\\a.1\\f.txt", "D:\\Restore\\a.2", "D:\\Restore\\a.2\\f.txt",
                     "D:\\Restore\\Empty"}),
              targets);

    // A stop leaves no list.
    NextCase();
    // NextCase has just removed the list of the first run; without that, KdatOf would still find
    // it and the check below could not tell what the stopped run did.
    theBackupManager.m_evVerifyStop.Set();
    EXPECT_EQ(9, handler.BuildSelectedItems());
    EXPECT_TRUE(KdatOf("mydoc.kdat").IsEmpty());
    tree.DestroyWindow();
}

TEST_F(UserFoldersTest, StoredNamesNeverDecideWhereAFavouriteGoes)
{
    // A favourites folder of another profile, different from m_fav, so a target that kept the old
    // location would show.
    const CString old = "C:\\Old\\Favorites";
    const char* const kLong = "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.url";
    // If the source lies below extra, ignoring letter case, the rest of the source is the relative
    // path: C:\Old\Favorites\My Links\a.url gives My Links\a.url although the archive says
    // My_Links. If it does not, or extra is empty, the archive name without its first folder is
    // used: Fav\Sub\g.url gives Sub\g.url. A path with dot-dot is refused either way.
    struct Case
    {
        const char* name;
        CString source, extra, archive, given;
        const char* relative;  // NULL: refused
    } const kCases[] = {
        {"plain", old + "\\Links\\a.url", old, "Fav\\Links\\a.url", "", "Links\\a.url"},
        {"FTP plain copy", old + "\\My Links\\a.url", old, "Fav\\My_Links\\a.url", "", "My Links\\a.url"},
        {"outside the OEM code page", old + "\\Caf\xE9 \x80\\b.url", old, "KRename\\0123456789ABCDEF0123456789ABCDEF",
         "Fav\\Caf\xE9 \x80\\b.url", "Caf\xE9 \x80\\b.url"},
        {"61-character CD name", old + "\\" + kLong, old, "Fav\\0123456789ABCDEF0123456789ABCDEF",
         CString("Fav\\") + kLong, kLong},
        {"duplicate of My Folders", old + "\\d.url", old, "C\\Old\\Favorites\\d.url", "", "d.url"},
        {"other letter case of the folder", "c:\\OLD\\favorites\\e.url", old, "Fav\\e.url", "", "e.url"},
        {"no extra text", old + "\\My Links\\f.url", "", "Fav\\My_Links\\f.url", "", "My_Links\\f.url"},
        {"source outside the folder", "C:\\Elsewhere\\g.url", old, "Fav\\Sub\\g.url", "", "Sub\\g.url"},
        {"dot-dot below the folder", old + "\\..\\..\\Windows\\h.url", old, "Fav\\h.url", "", NULL},
        {"dot-dot in the archive name", "", "", "Fav\\..\\i.url", "", NULL},
    };
    CDataFav handler;
    handler.Initialize();
    for (const Case& c : kCases) {
        // The records go straight into the handler's list, as if they had been read from a stored
        // one, so no list file or extraction is needed here.
        CObjectInfo* p = new CObjectInfo;
        p->m_strSourcePath = c.source;
        p->m_strExtra = c.extra;
        p->m_strArchivePath = c.archive;
        p->m_strGivenName = c.given;
        p->m_nItemType = 14;
        handler.m_arrItems.Add(p);
    }
    const INT_PTR lines = theBackupManager.m_arrRunReport.GetSize();
    // Refused items do not make the restore fail as a whole; they are left out and reported.
    ASSERT_EQ(0, handler.R_StartRestore());
    // Refused rows have no entry in m_arrRestoreItems, so this index moves on just for accepted
    // ones. That keeps the table and the array in step, provided the order is kept.
    INT_PTR next = 0;
    int refused = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.relative == NULL) {
            ++refused;
            continue;
        }
        ASSERT_LT(next, handler.m_arrRestoreItems.GetSize());
        const CObjectInfo* p = handler.m_arrRestoreItems[next++];
        EXPECT_STREQ(m_fav + "\\" + c.relative, p->m_strRestorePath);
        EXPECT_EQ(14u, p->m_nItemType);
    }
    // The array must end where the accepted rows end; a refused item that slipped in at the end
    // would be caught here.
    EXPECT_EQ(next, handler.m_arrRestoreItems.GetSize());
    EXPECT_EQ(2, refused);
    // The report names a refused item by its archive name, which is why the two rows have
    // different ones.
    const std::string report = ReportSince(lines);
    EXPECT_NE(std::string::npos, report.find("Refused restore target of Fav\\h.url")) << report;
    EXPECT_NE(std::string::npos, report.find("Refused restore target of Fav\\..\\i.url")) << report;
}

TEST_F(UserFoldersTest, DamagedListsGiveAnErrorAndRestoreNothing)
{
    Write(m_desktop + "\\a.txt", "a");
    CDataDesktop desktop;
    desktop.Initialize();
    desktop.FillBackupData(m_tree.m_hWnd, FALSE);
    ASSERT_EQ(0, desktop.BuildSelectedItems());
    // A real list serves as the starting point, so that the first damaged kind differs from a
    // valid file just by its missing end.
    const std::string good = qxtest::ReadFileBytes(std::string(KdatOf("Desktop.kdat")));
    // An object array holding a record of another class.
    const CString wrong = Folder() + "\\wrong.kdat";
    {
        // CObArray stores the class of each object with it, so this file loads as a well-formed
        // array and is wrong in the type of its element. The array does not own its elements, so a
        // local item will do.
        CObArray array;
        CBackupTreeItem item;
        array.Add(&item);
        CFile file(wrong, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        array.Serialize(ar);
        // Closing the archive flushes its buffer into the file, and the end of the block closes
        // the file before it is read back below.
        ar.Close();
    }
    // The first kind loses its last 7 bytes, so reading runs into the end of the file; the second
    // can be read but holds the wrong class. A handler has to turn both down.
    const std::string kinds[] = {good.substr(0, good.size() - 7), qxtest::ReadFileBytes(std::string(wrong))};
    theBackupManager.m_bUnattendedRun = TRUE;  // the error is a line of the report, not a box
    CItemsTreeWnd tree;
    tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5002);
    tree.Intilize();
    // Result 18 is reported with text 539 + 18 = 557; the favourites handler below returns that 18
    // directly.
    const CString error = Text(539 + 18);
    for (const std::string& bytes : kinds) {
        // The same bytes are offered under the name that each handler asks for, because the
        // extraction hook answers just to that name.
        for (const char* member : {"Desktop.kdat", "mydoc.kdat", "favorites.kdat"}) {
            SCOPED_TRACE(member);
            const CString damaged = Folder() + "\\" + member;
            qxtest::WriteFileBytes(damaged.GetString(), bytes);
            ExtractFrom(damaged, member);
            const INT_PTR lines = theBackupManager.m_arrRunReport.GetSize();
            // Starts at a value that cannot pass the check for 0, so the number has to come from a
            // handler.
            int restored = -1;
            if (std::string(member) == "Desktop.kdat") {
                CDataDesktop h;
                EXPECT_FALSE(h.FillRestoreData(tree.m_hWnd));
                EXPECT_TRUE(tree.GetRootItem() == NULL);
                // Called although loading failed: records read before the damage was met must not
                // be left over for the restore.
                h.R_StartRestore();
                restored = h.GetRestoreCount();
            } else if (std::string(member) == "mydoc.kdat") {
                CDataMyDoc h;
                EXPECT_FALSE(h.FillRestoreData(tree.m_hWnd));
                EXPECT_TRUE(tree.GetRootItem() == NULL);
                h.R_StartRestore();
                restored = h.GetRestoreCount();
            } else {
                CDataFav h;
                // This handler returns the error number itself, where the other two return FALSE.
                EXPECT_EQ(18, h.FillRestoreData());
                EXPECT_EQ(0, h.GetItemCount());
                h.R_StartRestore();
                restored = h.GetRestoreCount();
            }
            EXPECT_EQ(0, restored);
            EXPECT_NE(std::string::npos, ReportSince(lines).find(std::string(error))) << ReportSince(lines);
        }
    }
    tree.DestroyWindow();
}

TEST_F(UserFoldersTest, FontsCollectTheTickedOrSavedFontsAndNothingWhenStopped)
{
    Write(m_fonts + "\\a.ttf", "font a");
    Write(m_fonts + "\\b.ttf", "font b");
    Write(m_fonts + "\\desktop.ini", "[.ShellClassInfo]", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ::CreateDirectoryA(m_fonts + "\\Sub", NULL);
    const CString xsel = theBackupManager.m_ProjectDataManager.GetJobFilePath("fonts.xsel", TRUE);
    // Writes the names as a serialized CStringList, the form in which the handler reads saved
    // fonts. The archive is declared after the file and so is destroyed first, which flushes it
    // while the file is still open.
    auto save = [&xsel](std::vector<const char*> names) {
        CStringList list;
        for (const char* n : names)
            list.AddTail(n);
        CFile file(xsel, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
    };
    CCheckListCtrl list;
    ASSERT_TRUE(list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 300, 200), WS_CHILD | LVS_REPORT, 5006));
    list.AddColumn("Font", 150);
    list.AddColumn("Size", 80);
    list.EnableCheckBoxes(TRUE);
    // page tells whether the font list on the page is filled first, script what
    // m_fnIsScriptDefinedJob answers. Without page and saved file it is script that decides: a
    // script job takes all fonts, a saved job none. With the page and nothing saved, all fonts are
    // ticked.
    struct Case
    {
        const char* name;
        std::vector<const char*> saved;  // empty: no file
        bool page, script, ticked, stop;
        int result;
        Names stored;
    } const kCases[] = {
        {"page, nothing saved", {}, true, false, true, false, 0, {"Fonts\\a.ttf", "Fonts\\b.ttf"}},
        // Exact names: a removed font and another letter case tick nothing.
        {"page, saved names", {"b.ttf", "gone.ttf", "A.TTF"}, true, false, true, false, 0, {"Fonts\\b.ttf"}},
        {"saved job, unattended", {"b.ttf", "gone.ttf"}, false, false, true, false, 0, {"Fonts\\b.ttf"}},
        {"saved job without a file", {}, false, false, true, false, 0, {}},
        {"run script", {}, false, true, true, false, 0, {"Fonts\\a.ttf", "Fonts\\b.ttf"}},
        {"not ticked", {}, true, false, false, false, 6, {}},
        {"stopped", {}, true, false, true, true, 9, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        NextCase();
        ::DeleteFileA(xsel);
        if (!c.saved.empty())
            save(c.saved);
        Tick(25, c.ticked);
        CDataFonts handler;
        handler.Initialize();
        EXPECT_STREQ(m_fonts, handler.m_strFontsFolder);
        const bool script = c.script;
        handler.m_fnIsScriptDefinedJob = [script] { return script ? TRUE : FALSE; };
        if (c.page) {
            ASSERT_EQ(0, handler.FillBackupData(list.m_hWnd));
            ASSERT_EQ(2, list.GetItemCount()) << "neither the hidden file nor the folder";
            // Two fonts of 6 bytes each, "font a" and "font b"; the hidden file adds nothing.
            EXPECT_EQ(12u, handler.m_ullTotalSize);
        }
        if (c.stop)
            theBackupManager.m_evVerifyStop.Set();
        EXPECT_EQ(c.result, handler.BuildSelectedItems());
        EXPECT_EQ(c.stored, ArchiveNames(handler));
        EXPECT_EQ(c.stored.empty() || c.result != 0, KdatOf("Fonts.kdat").IsEmpty());
    }
    // A damaged file is ignored: the page ticks every font.
    qxtest::WriteFileBytes(xsel.GetString(), "\x05\x00garbage");
    CDataFonts handler;
    handler.Initialize();
    ASSERT_EQ(0, handler.FillBackupData(list.m_hWnd));
    EXPECT_EQ(2, list.GetCheckedCount());
    // Without a fonts folder the filling ends with error 31.
    handler.m_strFontsFolder.Empty();
    EXPECT_EQ(31, handler.FillBackupData(list.m_hWnd));
    list.DestroyWindow();
}

TEST_F(UserFoldersTest, FontNamesComeFromTheNameTableWithinTheFile)
{
    char own[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, own, MAX_PATH);
    const CString font = FolderPart(own) + "\\DejaVuSans.ttf";
    if (!Exists(font))
        GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not beside the test program";
    // The real font is read once and copied under Names, so the cut version never touches the file
    // beside the program.
    const std::string bytes = qxtest::ReadFileBytes(font.GetString());
    // The first row shows that the name comes from inside the font: DejaVu Sans has a space that
    // the file name lacks. In the other rows no name can be read within the bytes of the file, and
    // the file name without its extension takes its place, as Cut Short for Cut Short.ttf.
    struct Case
    {
        const char* file;
        std::string bytes;
        const char* name;
    } const kCases[] = {
        {"DejaVuSans.ttf", bytes, "DejaVu Sans"},
        {"Cut Short.ttf", bytes.substr(0, 300), "Cut Short"},
        {"Garbage.otf", std::string(5000, '\xff'), "Garbage"},
        {"Empty.ttf", "", "Empty"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const CString path = Write(Folder() + "\\Names\\" + c.file, c.bytes);
        EXPECT_STREQ(c.name, CDataFonts::FontFullName(path));
    }
}

TEST_F(UserFoldersTest, InternetExplorerCookiesAloneOrNothing)
{
    CProjectData& job = theBackupManager.m_ProjectDataManager;
    // Both flags belong to the global job, so their values are kept here and put back at the end
    // of the test.
    const BOOL savedSettings = job.m_bIESettings, savedCookies = job.m_bIECookies;
    // With the settings off and the cookies on, a cookie file is all that can be stored, and an
    // empty cookies folder leads to no list at all.
    job.m_bIESettings = FALSE;
    job.m_bIECookies = TRUE;
    struct Case
    {
        const char* name;
        bool cookie, ticked, stop;
        int result;
        Names stored;
    } const kCases[] = {
        {"empty cookies folder", false, true, false, 0, {}},
        {"one cookie", true, true, false, 0, {"IE\\Cookies\\me@example[1].txt"}},
        {"not ticked", true, false, false, 6, {}},
        {"stopped", true, true, true, 9, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        NextCase();
        Empty(m_cookies);
        if (c.cookie)
            Write(m_cookies + "\\me@example[1].txt", "id\n1\n");
        Tick(44, c.ticked);
        if (c.stop)
            theBackupManager.m_evVerifyStop.Set();
        CDataIE handler;
        handler.Initialize();
        EXPECT_EQ(c.result, handler.BuildSelectedItems());
        EXPECT_EQ(c.stored, ArchiveNames(handler));
        EXPECT_EQ(c.stored.empty() || c.result != 0, KdatOf("iesettings.kdat").IsEmpty());
    }
    // An archive with cookies alone shows their row alone.
    NextCase();
    Tick(44, TRUE);
    // The cookie written by the last case is still in the folder, as NextCase does not touch
    // files, so this backup has one item.
    CDataIE backup;
    ASSERT_EQ(0, backup.BuildSelectedItems());
    ExtractFrom(KdatOf("iesettings.kdat"), "iesettings.kdat");
    CCheckListCtrl list;
    ASSERT_TRUE(list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 300, 200), WS_CHILD | LVS_REPORT, 5006));
    list.AddColumn("Item", 150);
    list.EnableCheckBoxes(TRUE);
    CDataIE restore;
    ASSERT_EQ(0, restore.FillRestoreList(list.m_hWnd));
    ASSERT_EQ(1, list.GetItemCount());
    EXPECT_STREQ("Internet Explorer Cookies", list.GetItemText(0, 0));
    ASSERT_EQ(0, restore.R_StartRestore());
    ASSERT_EQ(1, restore.GetRestoreCount());
    // The target is the cookies folder of this profile with the stored file name below it.
    EXPECT_STREQ(m_cookies + "\\me@example[1].txt", restore.m_arrRestoreItems[0]->m_strRestorePath);
    list.DestroyWindow();
    job.m_bIESettings = savedSettings;
    job.m_bIECookies = savedCookies;
}

TEST_F(UserFoldersTest, DamagedFontAndBrowserListsGiveAnErrorAndAnEmptyList)
{
    CCheckListCtrl list;
    ASSERT_TRUE(list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 300, 200), WS_CHILD | LVS_REPORT, 5006));
    list.AddColumn("Font", 150);
    list.AddColumn("Size", 80);
    list.EnableCheckBoxes(TRUE);
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one.
    const CString damaged = Write(Folder() + "\\Fonts.kdat", std::string("\x03\x00\x00\x00\xff\xff", 6));
    ExtractFrom(damaged, "Fonts.kdat");
    theBackupManager.m_bUnattendedRun = TRUE;
    const INT_PTR lines = theBackupManager.m_arrRunReport.GetSize();
    CDataFonts handler;
    handler.Initialize();
    EXPECT_EQ(18, handler.FillRestoreList(list.m_hWnd));
    // A failed load leaves the control without rows, and the restore that follows has nothing to
    // do and returns 0.
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(0, handler.R_StartRestore());
    EXPECT_EQ(0, handler.GetRestoreCount());
    EXPECT_NE(std::string::npos, ReportSince(lines).find(std::string(Text(539 + 18)))) << ReportSince(lines);

    // The browser's list likewise.
    const CString damagedIE = Write(Folder() + "\\iesettings.kdat", std::string("\x03\x00\x00\x00\xff\xff", 6));
    ExtractFrom(damagedIE, "iesettings.kdat");
    CDataIE ie;
    EXPECT_EQ(18, ie.FillRestoreList(list.m_hWnd));
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(0, ie.R_StartRestore());
    EXPECT_EQ(0, ie.GetRestoreCount());
    list.DestroyWindow();
}

// A fake Active Desktop: each call answers as told, and the calls are kept.
class FakeDesktop : public CActiveDesktopLink
{
public:
    // The four results are fixed beforehand, so a test can let any one step fail. bHtml stays as
    // given even after EnableActiveDesktop, as the fake keeps no state but the calls.
    FakeDesktop(BOOL bHtml, HRESULT open, HRESULT enable, HRESULT set, HRESULT apply)
        : m_bHtml(bHtml), m_open(open), m_enable(enable), m_set(set), m_apply(apply)
    {
    }
    BOOL IsDesktopHtml() override { return m_bHtml; }
    HRESULT Open() override { return Note("open", m_open); }
    HRESULT EnableActiveDesktop() override { return Note("enable", m_enable); }
    HRESULT SetWallpaper(LPCWSTR) override { return Note("set", m_set); }
    HRESULT ApplyChanges() override { return Note("apply", m_apply); }
    // Has no result to return, so it adds its name by itself, in the same form as Note.
    void Close() override { m_calls += "close "; }
    std::string m_calls;

private:
    // Each name is followed by a space, so a run reads like "open set apply close " and both the
    // calls and their order can be compared as one string.
    HRESULT Note(const char* call, HRESULT hr)
    {
        m_calls += std::string(call) + " ";
        return hr;
    }
    BOOL m_bHtml;
    HRESULT m_open, m_enable, m_set, m_apply;
};

TEST_F(UserFoldersTest, WindowsSettingsStoreTheChosenGroupsWithTheirFiles)
{
    const char kPower[] = "Control Panel\\PowerCfg";
    // Remembers whether the key was there before the test adds its value. The clean-up depends on
    // it: an existing key loses just the test's value, a key made by the test goes as a whole.
    const bool bHadPower = [&] {
        HKEY h = NULL;
        const bool had = ::RegOpenKeyExA(HKEY_CURRENT_USER, kPower, 0, KEY_READ, &h) == ERROR_SUCCESS;
        if (had)
            ::RegCloseKey(h);
        return had;
    }();
    ::RegSetKeyValueA(HKEY_CURRENT_USER, kPower, "QxCurrentPolicy", REG_SZ, "3", 2);
    HKEY hDial = NULL;
    const bool bHadDialup = ::RegOpenKeyExA(HKEY_CURRENT_USER, "RemoteAccess", 0, KEY_READ, &hDial) == ERROR_SUCCESS;
    if (bHadDialup)
        ::RegCloseKey(hDial);
    ::RegSetKeyValueA(HKEY_CURRENT_USER, "RemoteAccess", "QxDialTest", REG_SZ, "1", 2);
    // Both phone-book folders, the user's below the test's application data.
    Write(Folder() + "\\Common\\Microsoft\\Network\\Connections\\Pbk\\rasphone.pbk", "[Office]\r\n");
    Write(AppData() + "\\Microsoft\\Network\\Connections\\Pbk\\rasphone.pbk", "[Home]\r\n");
    // Lies beside the user's phone book and must not appear among the stored names, which shows
    // that the folder is not taken whole.
    Write(AppData() + "\\Microsoft\\Network\\Connections\\Pbk\\notes.txt", "not a phone book");
    // The wallpaper value is the prefix's own: put back afterwards.
    char wallpaper[MAX_PATH] = "";
    DWORD wallpaperSize = sizeof(wallpaper);
    ::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", RRF_RT_REG_SZ, NULL, wallpaper,
                   &wallpaperSize);
    const CString image = Write(Folder() + "\\Pictures\\wall.bmp", "BM fake bitmap");

    CProjectData& job = theBackupManager.m_ProjectDataManager;
    // A copy of the job's group flags; the cases overwrite the global ones, and the copy is
    // written back after the loop.
    BOOL saved[CProjectData::kWinSettingsGroups];
    memcpy(saved, job.m_bWinSettingsGroups, sizeof(saved));
    struct Case
    {
        const char* name;
        // Indexes into m_bWinSettingsGroups. As they become flags, their order here has no effect:
        // the case lists 9 before 5, yet the keyboard of group 5 comes before the power settings
        // of group 9 in the restore list below.
        std::vector<int> groups;
        // One path holds an environment variable and is written as REG_EXPAND_SZ, so the image is
        // found when the handler expands it. The other names a file that does not exist: its
        // registry file is stored all the same, and the result stays 0.
        const char* wallpaper;  // NULL: the wallpaper value is left alone
        BOOL ticked;
        bool stop;
        int result;
        // The two phone books have the same file name; the folders common and app keep them apart
        // in the archive.
        Names stored;
    } const kCases[] = {
        {"no group", {}, NULL, TRUE, false, 0, {}},
        {"power and keyboard", {9, 5}, NULL, TRUE, false, 0, {"WinSet\\KB\\kb.reg", "WinSet\\Power\\power.reg"}},
        {"wallpaper with its image", {10}, "%QX_TEST_PICTURES%\\wall.bmp", TRUE, false, 0,
         {"WinSet\\Desktop\\WallPapers.reg", "WinSet\\Desktop\\DSFiles\\wall.bmp"}},
        {"missing wallpaper image", {10}, "C:\\no\\such\\wall.bmp", TRUE, false, 0,
         {"WinSet\\Desktop\\WallPapers.reg"}},
        {"both phone-book folders", {3}, NULL, TRUE, false, 0,
         {"WinSet\\Dialup\\dialup.reg", "WinSet\\Dialup\\dialup\\common\\rasphone.pbk",
          "WinSet\\Dialup\\dialup\\app\\rasphone.pbk"}},
        {"not ticked", {9}, NULL, FALSE, false, 6, {}},
        {"stopped", {9}, NULL, TRUE, true, 9, {}},
    };
    ::SetEnvironmentVariableA("QX_TEST_PICTURES", Folder() + "\\Pictures");
    CString powerKdat;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        NextCase();
        for (BOOL& b : job.m_bWinSettingsGroups)
            b = FALSE;
        for (int g : c.groups)
            job.m_bWinSettingsGroups[g] = TRUE;
        if (c.wallpaper != NULL)
            ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", REG_EXPAND_SZ, c.wallpaper,
                              lstrlenA(c.wallpaper) + 1);
        Tick(47, c.ticked);
        if (c.stop)
            theBackupManager.m_evVerifyStop.Set();
        CDataWinSettings handler;
        handler.Initialize();
        EXPECT_EQ(c.result, handler.BuildSelectedItems());
        EXPECT_EQ(c.stored, ArchiveNames(handler));
        EXPECT_EQ(c.stored.empty() || c.result != 0, KdatOf("winsettings.kdat").IsEmpty());
        // The case with two groups is the one whose list the restore part needs. It is copied now
        // because NextCase clears the control files before the next case.
        if (c.groups.size() == 2 && c.result == 0) {
            powerKdat = Folder() + "\\power.kdat";
            ::CopyFileA(KdatOf("winsettings.kdat"), powerKdat, FALSE);
            // Each file is REGEDIT4 text.
            for (INT_PTR i = 0; i < handler.m_arrItems.GetSize(); ++i)
                EXPECT_EQ(0u, qxtest::ReadFileBytes(std::string(handler.m_arrItems[i]->m_strSourcePath)).find("REGEDIT4"));
        }
    }
    ::SetEnvironmentVariableA("QX_TEST_PICTURES", NULL);
    ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", REG_SZ, wallpaper,
                      lstrlenA(wallpaper) + 1);
    if (bHadDialup)
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, "RemoteAccess", "QxDialTest");
    else
        ::RegDeleteTreeA(HKEY_CURRENT_USER, "RemoteAccess");
    if (bHadPower)
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kPower, "QxCurrentPolicy");
    else
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kPower);
    memcpy(job.m_bWinSettingsGroups, saved, sizeof(saved));

    // The restore list names the groups in the order they were stored.
    ASSERT_FALSE(powerKdat.IsEmpty());
    ExtractFrom(powerKdat, "winsettings.kdat");
    CCheckListCtrl list;
    ASSERT_TRUE(list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 300, 200), WS_CHILD | LVS_REPORT, 5006));
    list.AddColumn("Group", 150);
    list.EnableCheckBoxes(TRUE);
    CDataWinSettings restore;
    ASSERT_EQ(0, restore.FillRestoreList(list.m_hWnd));
    ASSERT_EQ(2, list.GetItemCount());
    EXPECT_STREQ("Keyboard Settings", list.GetItemText(0, 0));
    EXPECT_STREQ("Power Settings", list.GetItemText(1, 0));
    EXPECT_EQ(2, list.GetCheckedCount());
    // Row 0 is the keyboard. Unticking it leaves one item for the restore, which shows that the
    // rows are matched to the right groups.
    list.SetCheck(0, CCheckListCtrl::CHECK_OP_UNCHECK);
    ASSERT_EQ(0, restore.R_StartRestore());
    ASSERT_EQ(1, restore.GetRestoreCount());
    EXPECT_STREQ("power.reg", FileNamePart(restore.m_arrRestoreItems[0]->m_strRestorePath));

    // A damaged list gives the error and no row.
    ExtractFrom(Write(Folder() + "\\winsettings.kdat", std::string("\x02\x00\x00\x00\x01", 5)), "winsettings.kdat");
    theBackupManager.m_bUnattendedRun = TRUE;
    // The same handler and control still hold the two groups loaded above, so both have to be
    // emptied when the new list turns out to be damaged.
    EXPECT_EQ(18, restore.FillRestoreList(list.m_hWnd));
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(0, restore.R_StartRestore());
    EXPECT_EQ(0, restore.GetRestoreCount());
    list.DestroyWindow();
}

TEST_F(UserFoldersTest, WallpaperIsSetThroughTheActiveDesktopOnlyWhenEveryCallSucceeds)
{
    const HRESULT ok = S_OK, no = E_NOTIMPL;
    // The expected calls show the rules: enable comes in just when the desktop is not yet on, the
    // first failure ends the sequence, and close follows whenever open succeeded, but not when it
    // failed.
    struct Case
    {
        const char* name;
        BOOL html;
        HRESULT open, enable, set, apply;
        BOOL result;
        const char* calls;
    } const kCases[] = {
        {"all succeed, switched on first", FALSE, ok, ok, ok, ok, TRUE, "open enable set apply close "},
        {"already on", TRUE, ok, ok, ok, ok, TRUE, "open set apply close "},
        {"no object", FALSE, no, ok, ok, ok, FALSE, "open "},
        {"cannot switch on", FALSE, ok, no, ok, ok, FALSE, "open enable close "},
        {"wallpaper refused", TRUE, ok, ok, no, ok, FALSE, "open set close "},
        {"changes not applied", TRUE, ok, ok, ok, no, FALSE, "open set apply close "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDataWinSettings handler;
        FakeDesktop* pFake = new FakeDesktop(c.html, c.open, c.enable, c.set, c.apply);
        // The handler takes ownership of the fake. pFake stays usable for reading the calls
        // because the handler lives until the end of the loop body.
        handler.m_pDesktopLink.reset(pFake);
        EXPECT_EQ(c.result, handler.SetWallpaper("C:\\windows\\wall.bmp"));
        EXPECT_EQ(c.calls, pFake->m_calls);
        // The answer comes from the link, so it is the html value of the case, even where the
        // enabling call succeeded.
        EXPECT_EQ(c.html, handler.IsActiveDesktopOn());
    }
    // With the Active Desktop on, its failure is an error line of the run.
    CDataWinSettings handler;
    // Here SetWallpaper is the call that fails, with the Active Desktop already on; the report
    // then has to name the picture.
    handler.m_pDesktopLink.reset(new FakeDesktop(TRUE, ok, ok, no, ok));
    const INT_PTR lines = theBackupManager.m_arrRunReport.GetSize();
    EXPECT_FALSE(handler.R_ApplyWallpaper("C:\\windows\\wall.bmp"));
    EXPECT_NE(std::string::npos, ReportSince(lines).find("Failed to set the wallpaper C:\\windows\\wall.bmp"));
}

}  // namespace
