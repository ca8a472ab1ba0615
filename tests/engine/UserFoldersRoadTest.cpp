// Whole runs of the desktop, favourites and My Documents categories through
// the engine, with folders of the test standing in for the user's: backed up
// unattended, the files deleted, restored to their places and into another
// folder, byte for byte with their times. The archive is left for Info-ZIP
// and Python's zipfile (program_road_check.sh).
#include <afxwin.h>
#include <shlobj.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CItemsTreeWnd.h"
#include "COutsideActions.h"
#include "CTreeItemData.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// 2009-02-13 23:31:30: a whole even second, as the zip time keeps it.
const time_t kFileTime = 1234567890;

// The folder number indexes m_roots and the array given to ExpectFiles, so the same list serves
// for the original places and for another folder. The stored name matters only to the files left
// for the oracle.
struct UserFile
{
    int folder;  // 0 desktop, 1 favourites, 2 My Documents
    const char* relative;
    std::string bytes;
    const char* stored;  // its archive name; NULL for a substitute name
};

// Built once and shared: SetUp writes these files, ExpectFiles compares against them and
// LeaveForTheOracle lists them, so an entry added here is covered in all three places.
const std::vector<UserFile>& Files()
{
    // The list holds cases that can go wrong one by one: the same file name in two folders, folder
    // names with a dot, an extension in capitals, a name with a blank and contents of 40000 and
    // 70000 bytes.
    static const std::vector<UserFile> files = {
        {0, "note.txt", "desktop note", "Desktop\\note.txt"},
        {0, "Work\\a.txt", qxtest::Noise(40000, 2), "Desktop\\Work\\a.txt"},
        {1, "Links\\a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n", "Fav\\Links\\a.url"},
        {1, "B.URL", "[InternetShortcut]\r\nURL=http://b.example/\r\n", "Fav\\B.URL"},
        {2, "a.1\\f.txt", "first f", "MyDoc\\a.1\\f.txt"},
        {2, "a.2\\f.txt", "second f", "MyDoc\\a.2\\f.txt"},
        {2, "Letters\\My Letter.doc", qxtest::Noise(70000, 9), "MyDoc\\Letters\\My Letter.doc"},
        // The OEM code page cannot spell it: stored under a substitute name.
        {2, "Caf\xE9 \x80.txt", "umlaut", NULL},
    };
    return files;
}

using qxtest::FileTimeOf;
using qxtest::SetFileTimeTo;

// Walks the whole tree, not just the top level, and returns the first item of the type. Items
// without a data record are passed over; NULL means that no item has the type.
HTREEITEM FindByType(CItemsTreeWnd& tree, int type)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pRecord != NULL && static_cast<int>(pRecord->type) == type)
            return h;
    }
    return NULL;
}

// Desktop, favourites and My Documents, in the order of the folder numbers of UserFile.
const int kTypes[] = {27, 14, 84};
const int kTypeFonts = 25;
// RegQuery wants the root as part of the name, the Windows calls want it as a handle. Those calls
// use kFontsKey + 5, which skips the five characters "HKLM\".
const char kFontsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char kFontFile[] = "DejaVuSans.ttf";

// The values of the system's font list that name the file.
std::vector<std::string> FontValuesNaming(const char* file)
{
    std::vector<std::string> names;
    // In this key the value's name is the font's full name and its data the file. The comparison
    // ignores case, as file names do, and matches the bare name only, so a value holding a full
    // path is not counted.
    for (const auto& v : qxtest::RegQuery(kFontsKey)) {
        if (_stricmp(v.second.data.c_str(), file) == 0)
            names.push_back(v.first);
    }
    return names;
}

void ForgetFont(const char* file)
{
    HKEY hKey = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kFontsKey + 5, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    // The names are collected in full before the first deletion, so the key does not change while
    // it is being listed.
    for (const std::string& name : FontValuesNaming(file))
        RegDeleteValueA(hKey, name.c_str());
    RegCloseKey(hKey);
}

// A file beside the test program (the test font, the font probe).
CString BesideTheProgram(const char* name)
{
    char own[MAX_PATH] = "";
    GetModuleFileNameA(NULL, own, MAX_PATH);
    return FolderPart(own) + "\\" + name;
}

// The prefix may list the host's copy of the test font under the name the
// restore enters: put back as it was.
class SavedFontValue
{
public:
    // Only a string value is taken, and m_bHad records whether there was one. The tests call
    // ForgetFont first, so what is found here is an entry with other data than the bare file name.
    SavedFontValue()
    {
        DWORD size = sizeof(m_before);
        m_bHad = RegGetValueA(HKEY_LOCAL_MACHINE, kFontsKey + 5, kValue, RRF_RT_REG_SZ, NULL, m_before, &size) ==
                 ERROR_SUCCESS;
    }
    // Runs when the test's locals go, after ForgetFont has removed the entry made by the restore.
    // If there was no value before, nothing is written. The length counts the closing zero.
    ~SavedFontValue()
    {
        if (m_bHad)
            RegSetKeyValueA(HKEY_LOCAL_MACHINE, kFontsKey + 5, kValue, REG_SZ, m_before, lstrlenA(m_before) + 1);
    }
    static constexpr const char* kValue = "DejaVu Sans (TrueType)";

private:
    char m_before[MAX_PATH] = "";
    bool m_bHad = false;
};

// A top-level window that counts the font-change announcements it gets.
class FontChangeCounter
{
public:
    // The window is top-level because broadcasts do not reach child windows, and it is never
    // shown. When a second counter is made the class is already registered; that call fails
    // without effect and the window is created all the same. The count starts from zero for each
    // object.
    FontChangeCounter()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "QxFontChangeCounter";
        RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, wc.hInstance, NULL);
        Count() = 0;
    }
    ~FontChangeCounter() { DestroyWindow(m_hWnd); }
    // The window procedure is static and has no object to count in, so the counter is shared. Two
    // of these objects alive at once would count into the same number.
    static int& Count()
    {
        static int n = 0;
        return n;
    }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_FONTCHANGE)
            ++Count();
        return DefWindowProcA(h, msg, wp, lp);
    }
    HWND m_hWnd;
};

// Counts the cursor reloads a run asks for; everything else as usual.
class CursorReloads : public COutsideActions
{
public:
    // Replaces the program's outside actions for as long as the object lives and puts the previous
    // ones back when it goes. It must therefore be created before the run it watches.
    CursorReloads() : m_pPrevious(SetOutsideActions(this)) {}
    ~CursorReloads() override { SetOutsideActions(m_pPrevious); }
    // Reports success without reloading anything, so the run carries on as after a real reload.
    BOOL ReloadCursors() override
    {
        ++count;
        return TRUE;
    }
    LONG count = 0;

private:
    COutsideActions* m_pPrevious;
};

}  // namespace

// Gives each test a set of user folders below the test's own folder, a job and a host window. A
// test then goes through Backup, DeleteFiles, a restore and ExpectFiles. The restore opens the
// archive the backup has just written, so the order cannot be changed.
class UserFoldersRoadTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        // The order here is the one TearDown relies on when it puts the four settings back by
        // index.
        m_saved = {settings.EnableCataloging, settings.Cata_Index, settings.AutoExclude, settings.R_Attrib};
        settings.EnableCataloging = 1;
        settings.Cata_Index = 1;
        settings.AutoExclude = 0;
        settings.R_Attrib = 1;
        m_roots[0] = Folder() + "\\User\\Desktop";
        m_roots[1] = Folder() + "\\User\\Favorites";
        m_roots[2] = Folder() + "\\User\\Documents";
        m_fonts = Folder() + "\\User\\Fonts";
        m_cookies = Folder() + "\\User\\Cookies";
        // From here until TearDown the five folders resolve to paths below the test's folder. The
        // registry is not redirected, so tests that write values have to clean up after
        // themselves.
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_DESKTOP, m_roots[0].GetString()},
                                                           {CSIDL_FAVORITES, m_roots[1].GetString()},
                                                           {CSIDL_PERSONAL, m_roots[2].GetString()},
                                                           {CSIDL_FONTS, m_fonts.GetString()},
                                                           {CSIDL_COOKIES, m_cookies.GetString()}}));
        CBackupManager& engine = theBackupManager;
        // The engine is global and keeps its state between tests, so the categories are emptied
        // and set up afresh before the job is described.
        engine.ClearAll();
        engine.m_DataDesktop.Initialize();
        engine.m_DataFav.Initialize();
        engine.m_DataMyDoc.Initialize();
        engine.m_DataFonts.Initialize();
        engine.m_DataIE.Initialize();
        engine.m_DataWinSettings.Initialize();
        engine.m_DataShellFolders.ClearAll();
        // Parent of the trees and check lists of the tests; it is a popup that stays hidden.
        m_hHost = CreateWindowExA(0, "STATIC", "user folders road", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL,
                                  NULL);
        ASSERT_TRUE(m_hHost != NULL);
        ASSERT_TRUE(m_dataView.Create(WS_CHILD, CRect(0, 0, 200, 300), CWnd::FromHandle(m_hHost), 5000));
        m_dataView.Intilize();
        // Creates the job whose switches the following lines and the tests then change; the
        // archive goes to Out() as folders.qxr.
        NewLocalJob("UserFolders", Out(), "folders.qxr");
        Job().m_bWholeRegistry = FALSE;
        Job().m_listRegistryKeys.RemoveAll();
        Job().m_bDesktopListShortcuts = FALSE;
        // The time is set after the contents, since writing the file would give it the current
        // time.
        for (const UserFile& f : Files()) {
            const CString path = WriteBelow(m_roots[f.folder], f.relative, f.bytes);
            SetFileTimeTo(path, kFileTime);
        }
        // Left out: a shortcut on the desktop, anything but ".url" among the
        // favourites.
        WriteBelow(m_roots[0], "Mail.lnk", "shortcut");
        WriteBelow(m_roots[1], "c.lnk", "shortcut");
        WriteBelow(m_roots[1], "desktop.ini", "[.ShellClassInfo]");
    }

    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        // The run and the restore are ended first, while the windows and redirected folders they
        // worked with still exist.
        ResetEngineRun();
        engine.R_ResetRestore();
        // The engine must not keep a pointer to a tree that is destroyed further down.
        engine.m_pDataView = NULL;
        engine.ClearAll();
        // What the run collected is no business of the tests after it.
        for (CDataBase* p : {static_cast<CDataBase*>(&engine.m_DataDesktop), static_cast<CDataBase*>(&engine.m_DataFav),
                             static_cast<CDataBase*>(&engine.m_DataMyDoc), static_cast<CDataBase*>(&engine.m_DataFonts),
                             static_cast<CDataBase*>(&engine.m_DataIE),
                             static_cast<CDataBase*>(&engine.m_DataWinSettings)})
            p->ClearAll();
        // SetUp and some tests switch these off; they go back on so that a later test does not
        // inherit a job with half of its groups missing.
        Job().m_bDesktopListShortcuts = TRUE;
        for (BOOL& b : Job().m_bWinSettingsGroups)
            b = TRUE;
        m_dataView.DestroyWindow();
        if (m_hHost != NULL)
            DestroyWindow(m_hHost);
        // The real folders apply again only after the engine has been cleared.
        m_folders.reset();
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_saved[0];
        settings.Cata_Index = m_saved[1];
        settings.AutoExclude = m_saved[2];
        settings.R_Attrib = m_saved[3];
        EngineTestFixture::TearDown();
    }

    // An unattended backup of the categories; the result of code 6.
    int Backup(std::vector<int> types = {std::begin(kTypes), std::end(kTypes)})
    {
        // The types are the numbers of the tree items, such as 27 for the desktop; without an
        // argument the three folder categories are taken.
        return UnattendedBackup(m_dataView, types);
    }

    // Backs up the types with the fonts the fonts page shows ticked (only
    // the file named, when one is); the result of Backup, or -10 when the page
    // did not fill or ticks anything but one font.
    int BackUpWithFontsPage(std::vector<int> types, const char* only = nullptr)
    {
        // The answer -10 is kept apart from the run's own results, so a page that did not show the
        // expected font is not mistaken for a failed backup.
        CBackupManager& engine = theBackupManager;
        engine.m_DataFonts.Initialize();
        CCheckListCtrl page;
        page.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5011);
        page.AddColumn("Font", 150);
        page.AddColumn("Size", 50);
        page.EnableCheckBoxes(TRUE);
        if (engine.m_DataFonts.FillBackupData(page.m_hWnd) != 0)
            return -10;
        // With no file named the loop does not start and the ticks stay as the page set them.
        // Otherwise every other row is unticked, which matters when the real fonts folder is
        // listed.
        for (int row = 0; only != nullptr && row < page.GetItemCount(); ++row) {
            if (page.GetItemText(row, 0).CompareNoCase(only) != 0)
                page.SetCheck(row, CCheckListCtrl::CHECK_OP_UNCHECK);
        }
        // Exactly one tick is demanded: none would mean that the font was not found, several that
        // fonts of the machine would get into the archive.
        if (page.GetCheckedCount() != 1)
            return -10;
        // The page is destroyed only after the run, since the ticks that say what to back up live
        // in it.
        const int result = Backup(types);
        page.DestroyWindow();
        return result;
    }

    // Leaves the archive just written for program_road_check.sh in the
    // oracle's folder (with suffix): the user files and the others given
    // (a stored name, its bytes) it must hold, the shortcuts it must not, the
    // members and the REGEDIT4 files named one a line.
    void LeaveForTheOracle(const char* suffix, const char* archive,
                           const std::vector<std::pair<std::string, std::string>>& others, const char* members,
                           const char* regFiles = "")
    {
        // Without the variable the test passes and simply leaves nothing behind, so the suite also
        // runs where the script is not used.
        const char* pOracle = getenv("QX_FOLDERS_ORACLE");
        if (pOracle == NULL || *pOracle == '\0')
            return;
        const std::string dir = std::string(pOracle) + suffix;
        SHCreateDirectoryExA(NULL, dir.c_str(), NULL);
        CopyFileA(theBackupManager.m_csWrittenArchivePath, (dir + "\\" + archive).c_str(), FALSE);
        // The file without a fixed archive name is left out, as its substitute cannot be predicted
        // here; the other seven are listed.
        std::vector<std::pair<std::string, std::string>> stored;
        for (const UserFile& f : Files()) {
            if (f.stored != NULL)
                stored.emplace_back(f.stored, f.bytes);
        }
        stored.insert(stored.end(), others.begin(), others.end());
        std::string entries;
        // The expected contents are written under running numbers, so no folder tree is needed. A
        // line of entries.txt pairs the two, for example "Desktop\note.txt", a tab and "content0".
        int n = 0;
        for (const auto& e : stored) {
            const std::string file = "content" + std::to_string(n++);
            qxtest::WriteFileBytes(dir + "\\" + file, e.second);
            entries += e.first + "\t" + file + "\n";
        }
        qxtest::WriteFileBytes(dir + "\\entries.txt", entries);
        // These are the three files SetUp writes that the job has to leave out.
        qxtest::WriteFileBytes(dir + "\\absent.txt", "Desktop\\Mail.lnk\nFav\\c.lnk\nFav\\desktop.ini\n");
        qxtest::WriteFileBytes(dir + "\\members.txt", members);
        // The list is written only when the run stored registry files; otherwise no regedit4.txt
        // appears.
        if (*regFiles != '\0')
            qxtest::WriteFileBytes(dir + "\\regedit4.txt", regFiles);
    }

    // A restore page that is a check list: its type, the handler's fill and,
    // when wanted, the rows it showed.
    struct Listed
    {
        // The type selects the category in the tree, fill loads the page belonging to it, and
        // pRows may be null when the test does not look at the rows.
        int type;
        std::function<int(HWND)> fill;
        std::vector<std::string>* pRows;
    };

    // Restores from the archive just written what the pages leave ticked:
    // the types of treeTypes (desktop, favourites, My Documents) and those
    // of lists. With elsewhere, the desktop and My Documents go into folders
    // of their own there. The run's result (code 17), or a code of the step
    // that failed.
    int RestoreRun(const std::vector<int>& treeTypes, const CString& elsewhere, const std::vector<Listed>& lists)
    {
        // The result tells which step failed: 1000 and more is the opening, 2000 and more the
        // category tree, -2 a category missing from it, -3 the folder pages, -4 a check list. Code
        // 36 from the tree, for instance, comes out as 2036. Other values come from the run
        // itself.
        CBackupManager& engine = theBackupManager;
        engine.R_InitializeRestore();
        int code = engine.R_OpenFile(engine.m_csWrittenArchivePath);
        if (code != 0)
            return 1000 + code;
        auto makeTree = [this](CItemsTreeWnd& tree, UINT id) {
            tree.EnableCheckBoxs(TRUE);
            tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), id);
            tree.Intilize();
        };
        CItemsTreeWnd categories, desktop, docs;
        makeTree(categories, 5002);
        makeTree(desktop, 5003);
        makeTree(docs, 5004);
        // Held by pointer because a window object cannot be copied and must stay at its address
        // when the vector grows.
        std::vector<std::unique_ptr<CCheckListCtrl>> pages;
        int result = 0;
        // From here on a failure is only noted in result. The steps after it are skipped, but the
        // clean-up at the end is reached in every case.
        code = engine.R_FillDataView(categories.m_hWnd);
        if (code != 0)
            result = 2000 + code;
        std::vector<int> types = treeTypes;
        for (const Listed& l : lists)
            types.push_back(l.type);
        // Once result is set no further item is looked up, so the first failure is the one
        // reported.
        for (int type : types) {
            HTREEITEM h = result == 0 ? FindByType(categories, type) : NULL;
            if (h == NULL && result == 0)
                result = -2;
            // The tick is a state image, and the mask limits the change to those bits, leaving
            // expansion and selection alone.
            if (h != NULL)
                categories.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
        }
        // The pages are filled only when a folder category was asked for. Mind the two
        // conventions: the desktop and My Documents report success with a true value, the
        // favourites with 0.
        if (result == 0 && !treeTypes.empty() &&
            (!engine.m_DataDesktop.FillRestoreData(desktop.m_hWnd) || !engine.m_DataMyDoc.FillRestoreData(docs.m_hWnd) ||
             engine.m_DataFav.FillRestoreData() != 0))
            result = -3;
        // The windows are created even after a failure, so that the clean-up can treat them alike;
        // only the filling depends on the result so far.
        for (const Listed& l : lists) {
            pages.emplace_back(new CCheckListCtrl);
            CCheckListCtrl& list = *pages.back();
            // The page is already in the vector when its number is worked out, so the first list
            // gets 5012 + 1 = 5013 and later ones follow on without a clash.
            list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT,
                        5012 + static_cast<UINT>(pages.size()));
            list.AddColumn("Item", 150);
            list.AddColumn("Size", 50);
            list.EnableCheckBoxes(TRUE);
            if (result == 0 && l.fill(list.m_hWnd) != 0)
                result = -4;
            // Copied before the run, while the page still shows what the archive offered.
            for (int row = 0; l.pRows != nullptr && row < list.GetItemCount(); ++row)
                l.pRows->push_back(list.GetItemText(row, 0).GetString());
        }
        // The switches are set for both cases, so a second restore in the same test does not keep
        // the choice of the first. The paths are filled in even when elsewhere is empty, with the
        // switch off. The favourites have no other place here and always go back to their own.
        engine.m_DataDesktop.m_nRestoreTo = !elsewhere.IsEmpty();
        engine.m_DataDesktop.m_strRestorePath = elsewhere + "\\Desktop";
        engine.m_DataMyDoc.m_bRestoreElsewhere = !elsewhere.IsEmpty();
        engine.m_DataMyDoc.m_strOtherLocation = elsewhere + "\\Documents";
        if (result == 0)
            result = RunRestore();
        // The category tree is a local of this function, so the engine has to let go of it before
        // it is destroyed.
        engine.m_pDataView = NULL;
        for (auto& list : pages)
            list->DestroyWindow();
        docs.DestroyWindow();
        desktop.DestroyWindow();
        categories.DestroyWindow();
        // Closes the archive opened at the top, so that the next restore can open it again.
        engine.Zip_CloseZipFile();
        return result;
    }

    // The desktop, favourites and My Documents as their pages leave them.
    int Restore(const CString& elsewhere)
    {
        return RestoreRun({std::begin(kTypes), std::end(kTypes)}, elsewhere, {});
    }

    // One category whose restore page is a check list.
    int RestoreListed(int type, const std::function<int(HWND)>& fill, std::vector<std::string>* pRows = nullptr)
    {
        // With no folder types the three folder pages are not filled, and the empty path means
        // that everything goes to its own place.
        return RestoreRun({}, CString(), {{type, fill, pRows}});
    }

    // Empties the desktop, favourites and My Documents and makes sure the folders themselves are
    // there. Fonts and cookies are not among the roots; tests that use them delete those files
    // themselves.
    void DeleteFiles()
    {
        for (const CString& root : m_roots) {
            theGlobals.DeleteFolderContents(root, TRUE, TRUE);
            CreateDirectoryA(root, NULL);
        }
    }

    void ExpectFiles(const CString roots[3])
    {
        for (const UserFile& f : Files()) {
            SCOPED_TRACE(f.relative);
            const CString path = roots[f.folder] + "\\" + f.relative;
            // Compared as a truth value, so that a mismatch prints the path and not tens of
            // thousands of bytes.
            EXPECT_TRUE(qxtest::ReadFileBytes(path.GetString()) == f.bytes) << path.GetString();
            EXPECT_EQ(kFileTime, FileTimeOf(path));
        }
    }

    static std::string Report() { return RunReport(); }

    CString m_roots[3];
    CString m_fonts, m_cookies;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
    HWND m_hHost = NULL;
    CItemsTreeWnd m_dataView;

private:
    // The four program settings in the order SetUp reads them: cataloging, index, exclusion,
    // attributes.
    std::vector<int> m_saved;
};

TEST_F(UserFoldersRoadTest, DesktopFavouritesAndMyDocumentsComeBackWholeToTheirPlacesAndElsewhere)
{
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, Backup()) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    // Must come before the restores, as it copies the archive that the backup has just written.
    LeaveForTheOracle("", "folders.qxr", {}, "Desktop.kdat\nfavorites.kdat\nmydoc.kdat\n");

    DeleteFiles();
    ASSERT_EQ(0, Restore(CString())) << Report();
    ExpectFiles(m_roots);
    // The shortcut was deleted with the rest, so finding it here would mean that it had been in
    // the archive.
    EXPECT_FALSE(PathExists(m_roots[0] + "\\Mail.lnk"));

    // Deleted a second time: otherwise the files of the first restore would still lie in their old
    // places and the last two checks could not tell the difference.
    DeleteFiles();
    const CString elsewhere = Folder() + "\\Elsewhere";
    ASSERT_EQ(0, Restore(elsewhere)) << Report();
    // The middle entry stays the original folder, because the favourites are not sent elsewhere.
    const CString there[3] = {elsewhere + "\\Desktop", m_roots[1], elsewhere + "\\Documents"};
    ExpectFiles(there);
    EXPECT_FALSE(PathExists(m_roots[0] + "\\note.txt"));
    EXPECT_FALSE(PathExists(m_roots[2] + "\\a.1\\f.txt"));
}

// A restored font is installed: entered once in the system's font list under
// its full name, announced once, and a second restore adds nothing.
TEST_F(UserFoldersRoadTest, FontsComeBackInstalledAndAreEnteredOnce)
{
    const CString source = BesideTheProgram(kFontFile);
    // Decided before anything in the registry or the folders has been touched for the font.
    if (!PathExists(source))
        GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not beside the test program";
    const std::string bytes = qxtest::ReadFileBytes(source.GetString());
    const CString font = WriteBelow(m_fonts, kFontFile, bytes);
    SetFileTimeTo(font, kFileTime);
    // Order matters: entries that name the file are removed first, and only then is a remaining
    // value of the same name remembered, so the test's own leftovers are not put back at the end.
    ForgetFont(kFontFile);
    SavedFontValue savedValue;
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, BackUpWithFontsPage({kTypeFonts})) << Report();

    // The first round restores a missing file, the second finds it in place. The list entry is
    // checked after both, which shows that the second adds no other.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1)
            DeleteFileA(font);
        // Made anew in each round, which resets the count; a font change left from the first round
        // would otherwise spoil the zero expected in the second.
        FontChangeCounter counter;
        std::vector<std::string> rows;
        EXPECT_EQ(0, RestoreListed(kTypeFonts, [&engine](HWND h) { return engine.m_DataFonts.FillRestoreList(h); },
                                   &rows))
            << Report();
        EXPECT_EQ(std::vector<std::string>{kFontFile}, rows);

        EXPECT_TRUE(qxtest::ReadFileBytes(font.GetString()) == bytes);
        EXPECT_EQ(kFileTime, FileTimeOf(font));
        EXPECT_EQ(std::vector<std::string>{"DejaVu Sans (TrueType)"}, FontValuesNaming(kFontFile));
        // The file was there the second time: kept, and nothing to announce.
        EXPECT_EQ(round == 1 ? 1 : 0, FontChangeCounter::Count());
    }
    // The font is released from the system before its entries go; the saved value is written back
    // after that, when savedValue is destroyed.
    RemoveFontResourceA(font);
    ForgetFont(kFontFile);
}

// The browser's settings come back through the registry editor with this
// computer's paths in place of the macros they were stored with; the cookies
// go back into the cookies folder.
TEST_F(UserFoldersRoadTest, InternetExplorerSettingsAndCookiesComeBack)
{
    const char kMain[] = "Software\\Microsoft\\Internet Explorer\\Main";
    const char kValue[] = "QxRoadStartPage";
    char windows[MAX_PATH] = "";
    // Asked for at run time, since the path has to be that of the machine for the macro to replace
    // it.
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string data = std::string(windows) + "\\Web\\start.htm";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, kMain, kValue, REG_SZ, data.c_str(),
                                             static_cast<DWORD>(data.size() + 1)));
    const CString cookie = WriteBelow(m_cookies, "user@example[1].txt", "id\n42\nexample.org/\n");
    SetFileTimeTo(cookie, kFileTime);
    CBackupManager& engine = theBackupManager;
    Job().m_bIESettings = TRUE;
    Job().m_bIECookies = TRUE;
    ASSERT_EQ(0, Backup({44})) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    // Value and cookie are removed, so what is found at the end can only come from the archive.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kMain, kValue);
    DeleteFileA(cookie);
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(engine.m_csWrittenArchivePath));
    // As stored: a REGEDIT4 file with the Windows folder as its macro.
    CString stored;
    // Extracted into a folder of its own, to look at the stored text before the restore turns the
    // macros back into paths.
    ASSERT_EQ(0, engine.Zip_Extract(stored, "IE\\iesettings.reg", Folder() + "\\Stored"));
    const std::string reg = qxtest::ReadFileBytes(stored.GetString());
    EXPECT_EQ(0u, reg.find("REGEDIT4"));
    // A registry file doubles its backslashes. The value's Windows folder has become the macro and
    // the rest of the path follows as "\\Web\\start.htm", with both characters in the file.
    EXPECT_NE(std::string::npos, reg.find("\"QxRoadStartPage\"=\"$$P_WIN$$\\\\Web\\\\start.htm\"")) << reg;
    // The Windows folder in the form it would have in the registry file if it had been stored as
    // it is; it must not occur at all.
    CString doubled = windows;
    doubled.Replace("\\", "\\\\");
    EXPECT_EQ(std::string::npos, reg.find(std::string(doubled)));

    // The steps of RestoreRun by hand, because the archive is already open here. The item is
    // ticked in the category tree first, then the category's own page is filled, and both stay
    // open during the run.
    CItemsTreeWnd categories;
    categories.EnableCheckBoxs(TRUE);
    categories.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5002);
    categories.Intilize();
    ASSERT_EQ(0, engine.R_FillDataView(categories.m_hWnd));
    HTREEITEM h = FindByType(categories, 44);
    ASSERT_TRUE(h != NULL);
    categories.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
    CCheckListCtrl list;
    list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5012);
    list.AddColumn("Item", 150);
    list.EnableCheckBoxes(TRUE);
    ASSERT_EQ(0, engine.m_DataIE.FillRestoreList(list.m_hWnd));
    ASSERT_EQ(2, list.GetItemCount());
    EXPECT_STREQ("Internet Explorer Settings", list.GetItemText(0, 0));
    EXPECT_STREQ("Internet Explorer Cookies", list.GetItemText(1, 0));
    EngineRunWindow window;
    // The preparation comes directly before the start, once the ticks are final.
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(window.Handle()));
    // The run works in the background and sends code 17 with its result. The wait on the event
    // after it lets the run end completely before the pages and the archive are taken away.
    ASSERT_TRUE(window.WaitFor({17}));
    engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
    qxtest::PumpMessages(0);
    EXPECT_EQ(0, window.Value(17)) << Report();
    engine.m_pDataView = NULL;
    list.DestroyWindow();
    categories.DestroyWindow();
    engine.Zip_CloseZipFile();

    const auto values = qxtest::RegQuery(std::string("HKEY_CURRENT_USER\\") + kMain);
    const auto it = values.find(kValue);
    ASSERT_TRUE(it != values.end());
    // The folder's letter case is the macro's.
    EXPECT_EQ(0, _stricmp(data.c_str(), it->second.data.c_str())) << it->second.data;
    EXPECT_EQ("id\n42\nexample.org/\n", qxtest::ReadFileBytes(cookie.GetString()));
    EXPECT_EQ(kFileTime, FileTimeOf(cookie));
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kMain, kValue);
}

namespace {

// A 2 x 2 24-bit bitmap, as a paint program writes it.
std::string SmallBitmap()
{
    std::string b;
    // Low byte first, as the format demands; u32 is built from two of them, low half first.
    auto u16 = [&b](unsigned v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    b += "BM";
    // The size of the whole file: 14 + 40 = 54 bytes of headers and 16 of pixels. A row takes 2 x
    // 3 = 6 bytes and is padded to 8, which makes 16 for two rows.
    u32(54 + 16);
    u32(0);
    u32(54);
    u32(40);
    u32(2);
    u32(2);
    u16(1);
    u16(24);
    u32(0);
    u32(16);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // The length is given because the pixel data contains zero bytes, the first of which would end
    // a plain literal.
    b += std::string("\x00\x00\xff\x00\xff\x00\x00\x00\xff\x00\x00\xff\xff\xff\x00\x00", 16);
    return b;
}

}  // namespace

// The power group comes back like every other group; the wallpaper image goes
// into the Windows folder and the Wallpaper values name it as it lies there.
TEST_F(UserFoldersRoadTest, WindowsSettingsComeBackWithThePowerValuesAndTheWallpaper)
{
    const char kPower[] = "Control Panel\\PowerCfg";
    const char kDesktop[] = "Control Panel\\Desktop";
    HKEY hProbe = NULL;
    // Remembered because writing the values below creates the key; at the end it is removed only
    // if it was not there before.
    const bool bHadPower = RegOpenKeyExA(HKEY_CURRENT_USER, kPower, 0, KEY_READ, &hProbe) == ERROR_SUCCESS;
    if (bHadPower)
        RegCloseKey(hProbe);
    char savedWallpaper[MAX_PATH] = "";
    DWORD savedSize = sizeof(savedWallpaper);
    RegGetValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", RRF_RT_REG_SZ, NULL, savedWallpaper, &savedSize);

    RegSetKeyValueA(HKEY_CURRENT_USER, kPower, "QxCurrentPowerPolicy", REG_SZ, "3", 2);
    // The 17 bytes are the sixteen characters of the text and the closing zero. The value lies two
    // keys deeper, so the test also covers the subkeys of the power group.
    RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(kPower) + "\\PowerPolicies\\0").c_str(), "Name", REG_SZ,
                    "Home/Office Desk", 17);
    const CString image = WriteBelow(Folder() + "\\Pictures", "qxroadwall.bmp", SmallBitmap());
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, image.GetString(), image.GetLength() + 1);

    CProjectData& job = Job();
    // All groups off and two on again, so the rows offered later must be exactly these two.
    // TearDown switches the others back on.
    for (BOOL& b : job.m_bWinSettingsGroups)
        b = FALSE;
    job.m_bWinSettingsGroups[9] = TRUE;   // power
    job.m_bWinSettingsGroups[10] = TRUE;  // wallpaper
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, Backup({47})) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    // The power key goes with its subkeys and the wallpaper value is emptied, so the old state
    // cannot pass for a restored one.
    RegDeleteTreeA(HKEY_CURRENT_USER, kPower);
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, "", 1);
    std::vector<std::string> rows;
    // In place before the restore starts. The cursor group is off, so no reload may be asked for.
    CursorReloads reloads;
    const int result = RestoreListed(
        47, [&engine](HWND h) { return engine.m_DataWinSettings.FillRestoreList(h); }, &rows);
    EXPECT_EQ((std::vector<std::string>{"Desktop Wallpaper", "Power Settings"}), rows);
    EXPECT_EQ(0, reloads.count) << "no cursor came back";

    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The picture came from a folder of the test, but is expected directly in the Windows folder
    // under the same file name.
    const std::string restored = std::string(windows) + "\\qxroadwall.bmp";
    EXPECT_TRUE(qxtest::ReadFileBytes(restored) == SmallBitmap());
    const auto power = qxtest::RegQuery("HKEY_CURRENT_USER\\Control Panel\\PowerCfg");
    EXPECT_TRUE(power.count("QxCurrentPowerPolicy") == 1 && power.at("QxCurrentPowerPolicy").data == "3");
    const auto policy = qxtest::RegQuery("HKEY_CURRENT_USER\\Control Panel\\PowerCfg\\PowerPolicies\\0");
    EXPECT_TRUE(policy.count("Name") == 1 && policy.at("Name").data == "Home/Office Desk");
    const auto desktop = qxtest::RegQuery("HKEY_CURRENT_USER\\Control Panel\\Desktop");
    ASSERT_EQ(1u, desktop.count("Wallpaper"));
    EXPECT_EQ(0, _stricmp(restored.c_str(), desktop.at("Wallpaper").data.c_str())) << desktop.at("Wallpaper").data;
    // The system is asked as well, because a registry value alone does not show that the wallpaper
    // was really set.
    char current[MAX_PATH] = "";
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
    EXPECT_EQ(0, _stricmp(restored.c_str(), current)) << current;
    EXPECT_EQ(0, result) << Report();

    DeleteFileA(restored.c_str());
    // The registry value is put back first; the call after it then makes the old wallpaper current
    // and, with 0 as its last argument, neither saves nor announces the change.
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, savedWallpaper, lstrlenA(savedWallpaper) + 1);
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, savedWallpaper, 0);
    if (!bHadPower)
        RegDeleteTreeA(HKEY_CURRENT_USER, kPower);
}

namespace {

// DejaVu Sans under a family name of its own: the host's fonts, which Wine
// shows every program, cannot answer for it.
std::string RenamedFont(const std::string& bytes)
{
    std::string out = bytes;
    // The search goes on behind the inserted text, so a replacement is never examined again and
    // the loop ends.
    auto replace = [&out](const std::string& from, const std::string& to) {
        for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
            out.replace(at, from.size(), to);
    };
    // A zero byte before each character: font files also keep their names as 16-bit text with the
    // high byte first.
    auto wide = [](const char* text) {
        std::string big;
        for (const char* p = text; *p != '\0'; ++p) {
            big += '\0';
            big += *p;
        }
        return big;
    };
    // Old and new names are equally long, 11 and 11 or 10 and 10 characters, so the offsets and
    // lengths inside the font file still fit.
    for (const auto& names : {std::make_pair("DejaVu Sans", "QxRoad Sans"), std::make_pair("DejaVuSans", "QxRoadSans")}) {
        replace(names.first, names.second);
        replace(wide(names.first), wide(names.second));
    }
    return out;
}

// What fontprobe.exe, a program of its own, says of the family: 0 known, 1 not.
int ProbeFont(const char* face)
{
    const CString program = BesideTheProgram("fontprobe.exe");
    // Program and family name are quoted because both may contain blanks. The command lies in a
    // string of its own, since CreateProcess takes a writable buffer.
    std::string command = "\"" + std::string(program) + "\" \"" + face + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(program, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return -1;
    // -2 stays when the program has not ended within 30 seconds, and -1 means that it did not
    // start. Neither equals the 0 or 1 the test expects, so both show up as failures.
    DWORD code = static_cast<DWORD>(-2);
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

}  // namespace

// A font restored into the prefix's own fonts folder is there for every
// program started afterwards, through the system's font list.
TEST_F(UserFoldersRoadTest, ARestoredFontIsFoundByANewProcess)
{
    const CString source = BesideTheProgram(kFontFile);
    if (!PathExists(source))
        GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not beside the test program";
    const char kFace[] = "QxRoad Sans";
    const char kFile[] = "QxRoadSans.ttf";
    // The real fonts folder this time; the other folders stay the test's.
    m_folders.reset();
    // Taken down before the new one is built. In a single reset the new redirect would be created
    // first and the old one removed after it.
    m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_DESKTOP, m_roots[0].GetString()},
                                                       {CSIDL_FAVORITES, m_roots[1].GetString()},
                                                       {CSIDL_PERSONAL, m_roots[2].GetString()},
                                                       {CSIDL_COOKIES, m_cookies.GetString()}}));
    // The fonts folder is missing from the list above, so this gives the real one, and the test
    // has to remove its file from there at the end.
    const CString fonts = theGlobals.GetSpecialFolder(CSIDL_FONTS);
    ASSERT_FALSE(fonts.IsEmpty());
    const CString font = fonts + "\\" + kFile;
    qxtest::WriteFileBytes(font.GetString(), RenamedFont(qxtest::ReadFileBytes(source.GetString())));
    SetFileTimeTo(font, kFileTime);
    ForgetFont(kFile);
    CBackupManager& engine = theBackupManager;
    // The file is named because this folder may hold other fonts, which must not get into the
    // backup.
    ASSERT_EQ(0, BackUpWithFontsPage({kTypeFonts}, kFile)) << Report();

    DeleteFileA(font);
    // The counter-check: if the family were known without the file, the 0 after the restore would
    // prove nothing.
    ASSERT_EQ(1, ProbeFont(kFace)) << "the family must be unknown while its file is away";
    EXPECT_EQ(0, RestoreListed(kTypeFonts, [&engine](HWND h) { return engine.m_DataFonts.FillRestoreList(h); }))
        << Report();
    EXPECT_EQ(std::vector<std::string>{"QxRoad Sans (TrueType)"}, FontValuesNaming(kFile));
    EXPECT_EQ(0, ProbeFont(kFace)) << "a new process does not see the restored font";

    // Released first, then removed from the list, then deleted, so that the file is no longer in
    // use when it goes.
    RemoveFontResourceA(font);
    ForgetFont(kFile);
    DeleteFileA(font);
}

// Where the wallpaper must go through the Active Desktop (a picture that is
// no bitmap, before Windows XP), Wine's own object refuses: the picture is
// still restored, the failure is an error line and the run ends with errors.
TEST_F(UserFoldersRoadTest, TheActiveDesktopsRefusalIsAnErrorOfTheRun)
{
    const char kDesktop[] = "Control Panel\\Desktop";
    char savedWallpaper[MAX_PATH] = "";
    DWORD savedSize = sizeof(savedWallpaper);
    RegGetValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", RRF_RT_REG_SZ, NULL, savedWallpaper, &savedSize);
    const CString image = WriteBelow(Folder() + "\\Pictures", "qxroadwall.jpg", "\xFF\xD8\xFF\xE0 not much of a picture");
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, image.GetString(), image.GetLength() + 1);
    // Only the wallpaper is backed up, so an error of the run can come from nothing else in this
    // category.
    for (BOOL& b : Job().m_bWinSettingsGroups)
        b = FALSE;
    Job().m_bWinSettingsGroups[10] = TRUE;
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, Backup({47})) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    // The shell's own object, whatever an earlier test put in its place.
    engine.m_DataWinSettings.m_pDesktopLink.reset(new CActiveDesktopLink);
    const BOOL bWasXP = theGlobals.m_bWinXPOrLater;
    // Changed for the restore alone. The backup ran with the real value, and the flag is put back
    // before the first check that follows.
    theGlobals.m_bWinXPOrLater = FALSE;
    const int result = RestoreListed(47, [&engine](HWND h) { return engine.m_DataWinSettings.FillRestoreList(h); });
    theGlobals.m_bWinXPOrLater = bWasXP;

    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string restored = std::string(windows) + "\\qxroadwall.jpg";
    // The picture is copied although setting it fails, so the file must be there and equal to the
    // source.
    EXPECT_EQ(qxtest::ReadFileBytes(image.GetString()), qxtest::ReadFileBytes(restored));
    // 1 is a run that finished with errors, as against 0 in the other tests; the error line must
    // also name the restored file, not the original.
    EXPECT_EQ(1, result) << Report();
    EXPECT_NE(std::string::npos, Report().find("Failed to set the wallpaper " + restored)) << Report();

    DeleteFileA(restored.c_str());
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, savedWallpaper, lstrlenA(savedWallpaper) + 1);
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, savedWallpaper, 0);
}

// All six categories in one archive. The files are deleted and the values
// removed with Wine's reg.exe; everything comes back, the files byte for byte
// with their times, the values under HKCU and HKLM as reg.exe shows them, and
// the stored browser settings name the user's folders by their macros.
TEST_F(UserFoldersRoadTest, AllSixCategoriesComeBackFromOneArchive)
{
    const CString source = BesideTheProgram(kFontFile);
    if (!PathExists(source))
        GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not beside the test program";
    const std::string fontBytes = qxtest::ReadFileBytes(source.GetString());
    const CString font = WriteBelow(m_fonts, kFontFile, fontBytes);
    SetFileTimeTo(font, kFileTime);
    ForgetFont(kFontFile);
    SavedFontValue savedValue;

    const char kMain[] = "Software\\Microsoft\\Internet Explorer\\Main";
    const char kPower[] = "Control Panel\\PowerCfg";
    const char kSchemes[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes";
    auto exists = [](HKEY root, const char* key) {
        HKEY h = NULL;
        const bool bThere = RegOpenKeyExA(root, key, 0, KEY_READ, &h) == ERROR_SUCCESS;
        if (bThere)
            RegCloseKey(h);
        return bThere;
    };
    // Both keys may be created by the writes below. What was there before decides at the end
    // whether the whole key or just the test's value is deleted.
    const bool bHadPower = exists(HKEY_CURRENT_USER, kPower);
    const bool bHadSchemes = exists(HKEY_LOCAL_MACHINE, kSchemes);
    // A path below the redirected My Documents. The page itself is not created, as only its name
    // in the registry value matters.
    const std::string startPage = std::string(m_roots[2]) + "\\Letters\\start.htm";
    RegSetKeyValueA(HKEY_CURRENT_USER, kMain, "QxRoadAllStart", REG_SZ, startPage.c_str(),
                    static_cast<DWORD>(startPage.size() + 1));
    RegSetKeyValueA(HKEY_CURRENT_USER, kPower, "QxRoadAllPolicy", REG_SZ, "7", 2);
    // Stored with the variable unexpanded. sizeof counts the closing zero, and the comparison at
    // the end expects the text with "%SystemRoot%" still in it.
    const char kScheme[] = "%SystemRoot%\\Cursors\\qxroadall.cur";
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSchemes, "QxRoad Scheme", REG_EXPAND_SZ, kScheme, sizeof(kScheme));
    const CString cookie = WriteBelow(m_cookies, "user@all[1].txt", "all\n7\nexample.net/\n");
    SetFileTimeTo(cookie, kFileTime);
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    const CString cursors = CString(windows) + "\\Cursors";
    // Asked before WriteBelow, which creates the folder when it is missing.
    const bool bHadCursors = PathExists(cursors);
    const std::string cursorBytes = qxtest::Noise(766, 4);
    const CString cursor = WriteBelow(cursors, "qxroadall.cur", cursorBytes);
    SetFileTimeTo(cursor, kFileTime);

    CProjectData& job = Job();
    job.m_bIESettings = TRUE;
    job.m_bIECookies = TRUE;
    for (BOOL& b : job.m_bWinSettingsGroups)
        b = FALSE;
    // Of the Windows settings only cursors and power are on, which matches the two registry files
    // named for the oracle and the two rows expected later.
    job.m_bWinSettingsGroups[6] = TRUE;  // cursors
    job.m_bWinSettingsGroups[9] = TRUE;  // power
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, BackUpWithFontsPage({27, 14, 84, kTypeFonts, 44, 47})) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();
    LeaveForTheOracle("-all", "profile.qxr",
                      {{kFontFile, fontBytes}, {"user@all[1].txt", "all\n7\nexample.net/\n"}, {"qxroadall.cur", cursorBytes}},
                      "Desktop.kdat\nfavorites.kdat\nmydoc.kdat\nFonts.kdat\niesettings.kdat\nwinsettings.kdat\n",
                      "iesettings.reg\npower.reg\nMouseCur.reg\n");

    // As stored: REGEDIT4, the user's folder by a macro (the test's folders
    // lie below the user's temporary folder).
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(engine.m_csWrittenArchivePath));
    CString stored;
    ASSERT_EQ(0, engine.Zip_Extract(stored, "IE\\iesettings.reg", Folder() + "\\Stored"));
    // Closed again, because RestoreRun opens the archive itself.
    engine.Zip_CloseZipFile();
    const std::string reg = qxtest::ReadFileBytes(stored.GetString());
    EXPECT_EQ(0u, reg.find("REGEDIT4"));
    const size_t at = reg.find("\"QxRoadAllStart\"=\"");
    ASSERT_NE(std::string::npos, at) << reg;
    // Cut down to the one line, so that the following checks cannot be met, or spoilt, by other
    // values in the file.
    const std::string line = reg.substr(at, reg.find('\n', at) - at);
    // Only the beginning of the macro is checked: which one is chosen depends on where the user's
    // temporary folder lies.
    EXPECT_EQ(0u, line.find("\"QxRoadAllStart\"=\"$$P_")) << line;
    EXPECT_NE(std::string::npos, line.find("\\\\Documents\\\\Letters\\\\start.htm\"")) << line;
    char profile[MAX_PATH] = "";
    ExpandEnvironmentStringsA("%USERPROFILE%", profile, MAX_PATH);
    // The profile folder as it would be written in the registry file; the line must not contain
    // it, or the value would be tied to this user.
    CString doubled = profile;
    doubled.Replace("\\", "\\\\");
    EXPECT_EQ(std::string::npos, line.find(std::string(doubled))) << line;

    // Covers the three roots; the font, cookie and cursor lie outside them and are deleted one by
    // one.
    DeleteFiles();
    for (const CString& file : {font, cookie, cursor})
        DeleteFileA(file);
    qxtest::RunReg("delete \"HKCU\\Software\\Microsoft\\Internet Explorer\\Main\" /v QxRoadAllStart /f");
    qxtest::RunReg("delete \"HKCU\\Control Panel\\PowerCfg\" /v QxRoadAllPolicy /f");
    qxtest::RunReg(std::string("delete \"HKLM\\") + kSchemes + "\" /v \"QxRoad Scheme\" /f");
    // Makes sure that the deletions worked, since a value still there would look like a restored
    // one.
    ASSERT_EQ(0u, qxtest::RegQuery("HKCU\\Control Panel\\PowerCfg").count("QxRoadAllPolicy"));
    ASSERT_EQ(0u, qxtest::RegQuery(std::string("HKLM\\") + kSchemes).count("QxRoad Scheme"));

    std::vector<std::string> fontRows, browserRows, settingsRows;
    // Both observers are created before the run, as font change and cursor reload can come at any
    // moment of it.
    FontChangeCounter counter;
    CursorReloads reloads;
    // Three folder categories and three check lists go through a single run, so the counts below
    // are for the restore as a whole.
    const int result = RestoreRun(
        {std::begin(kTypes), std::end(kTypes)}, CString(),
        {{kTypeFonts, [&engine](HWND h) { return engine.m_DataFonts.FillRestoreList(h); }, &fontRows},
         {44, [&engine](HWND h) { return engine.m_DataIE.FillRestoreList(h); }, &browserRows},
         {47, [&engine](HWND h) { return engine.m_DataWinSettings.FillRestoreList(h); }, &settingsRows}});
    EXPECT_EQ(0, result) << Report();
    EXPECT_EQ(std::vector<std::string>{kFontFile}, fontRows);
    EXPECT_EQ((std::vector<std::string>{"Internet Explorer Settings", "Internet Explorer Cookies"}), browserRows);
    EXPECT_EQ((std::vector<std::string>{"Mouse Cursors", "Power Settings"}), settingsRows);
    // The run ends with the fonts announced and the cursors reloaded, once each.
    EXPECT_EQ(1, FontChangeCounter::Count());
    EXPECT_EQ(1, reloads.count);

    ExpectFiles(m_roots);
    // The files that ExpectFiles does not know, checked in the same way for bytes and time.
    const struct
    {
        CString path;
        std::string bytes;
    } others[] = {{font, fontBytes}, {cookie, "all\n7\nexample.net/\n"}, {cursor, cursorBytes}};
    for (const auto& f : others) {
        SCOPED_TRACE(f.path.GetString());
        EXPECT_TRUE(qxtest::ReadFileBytes(f.path.GetString()) == f.bytes);
        EXPECT_EQ(kFileTime, FileTimeOf(f.path));
    }
    EXPECT_EQ(std::vector<std::string>{SavedFontValue::kValue}, FontValuesNaming(kFontFile));
    const auto main = qxtest::RegQuery(std::string("HKCU\\") + kMain);
    ASSERT_EQ(1u, main.count("QxRoadAllStart"));
    // Letter case is ignored, because the path has been rebuilt from a macro and may differ in it.
    EXPECT_EQ(0, _stricmp(startPage.c_str(), main.at("QxRoadAllStart").data.c_str())) << main.at("QxRoadAllStart").data;
    const auto power = qxtest::RegQuery("HKCU\\Control Panel\\PowerCfg");
    EXPECT_TRUE(power.count("QxRoadAllPolicy") == 1 && power.at("QxRoadAllPolicy").data == "7");
    const auto schemes = qxtest::RegQuery(std::string("HKLM\\") + kSchemes);
    ASSERT_EQ(1u, schemes.count("QxRoad Scheme"));
    // An exact comparison: the value must come back with its variable, not with the folder it
    // stands for.
    EXPECT_EQ(kScheme, schemes.at("QxRoad Scheme").data);

    RemoveFontResourceA(font);
    ForgetFont(kFontFile);
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kMain, "QxRoadAllStart");
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kPower, "QxRoadAllPolicy");
    // Without a key beforehand the whole of it goes; otherwise the user's own power settings stay
    // and only the test's value has been deleted.
    if (!bHadPower)
        RegDeleteTreeA(HKEY_CURRENT_USER, kPower);
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kSchemes, "QxRoad Scheme");
    if (!bHadSchemes)
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSchemes);
    DeleteFileA(cursor);
    // Only an empty folder can be removed this way, so files of others in it would keep it in
    // place.
    if (!bHadCursors)
        RemoveDirectoryA(cursors);
}
