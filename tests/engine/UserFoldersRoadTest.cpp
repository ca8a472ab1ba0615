// Whole runs of the desktop, favourites and My Documents categories through
// the engine, with folders of the test standing in for the user's: backed up
// unattended, the files deleted, restored to their places and into another
// folder, byte for byte with their times. The archive is left for Info-ZIP
// and Python's zipfile (program_road_check.sh).
#include <afxwin.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// 2009-02-13 23:31:30: a whole even second, as the zip time keeps it.
const time_t kFileTime = 1234567890;

struct UserFile
{
    int folder;  // 0 desktop, 1 favourites, 2 My Documents
    const char* relative;
    std::string bytes;
    const char* stored;  // its archive name; NULL for a substitute name
};

const std::vector<UserFile>& Files()
{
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

void SetFileTimeTo(const CString& path, time_t when)
{
    const ULONGLONG ticks = (static_cast<ULONGLONG>(when) + 11644473600ULL) * 10000000ULL;
    FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    SetFileTime(h, NULL, NULL, &ft);
    CloseHandle(h);
}

time_t FileTimeOf(const CString& path)
{
    struct _stat64 st;
    return _stat64(path, &st) == 0 ? static_cast<time_t>(st.st_mtime) : 0;
}

HTREEITEM FindByType(CItemsTreeWnd& tree, int type)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pRecord != NULL && static_cast<int>(pRecord->type) == type)
            return h;
    }
    return NULL;
}

const int kTypes[] = {27, 14, 84};
const int kTypeFonts = 25;
const char kFontsKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char kFontFile[] = "DejaVuSans.ttf";

// The values of the system's font list that name the file.
std::vector<std::string> FontValuesNaming(const char* file)
{
    std::vector<std::string> names;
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
    for (const std::string& name : FontValuesNaming(file))
        RegDeleteValueA(hKey, name.c_str());
    RegCloseKey(hKey);
}

// A top-level window that counts the font-change announcements it gets.
class FontChangeCounter
{
public:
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

}  // namespace

class UserFoldersRoadTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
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
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_DESKTOP, m_roots[0].GetString()},
                                                           {CSIDL_FAVORITES, m_roots[1].GetString()},
                                                           {CSIDL_PERSONAL, m_roots[2].GetString()},
                                                           {CSIDL_FONTS, m_fonts.GetString()},
                                                           {CSIDL_COOKIES, m_cookies.GetString()}}));
        CBackupManager& engine = theBackupManager;
        engine.ClearAll();
        engine.m_DataDesktop.Initialize();
        engine.m_DataFav.Initialize();
        engine.m_DataMyDoc.Initialize();
        engine.m_DataFonts.Initialize();
        engine.m_DataIE.Initialize();
        engine.m_DataWinSettings.Initialize();
        engine.m_DataShellFolders.ClearAll();
        m_hHost = CreateWindowExA(0, "STATIC", "user folders road", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL,
                                  NULL);
        ASSERT_TRUE(m_hHost != NULL);
        ASSERT_TRUE(m_dataView.Create(WS_CHILD, CRect(0, 0, 200, 300), CWnd::FromHandle(m_hHost), 5000));
        m_dataView.Intilize();
        NewLocalJob("UserFolders", Out(), "folders.qxr");
        Job().m_bWholeRegistry = FALSE;
        Job().m_listRegistryKeys.RemoveAll();
        Job().m_bDesktopListShortcuts = FALSE;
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
        ResetEngineRun();
        engine.R_ResetRestore();
        engine.m_pDataView = NULL;
        engine.ClearAll();
        // What the run collected is no business of the tests after it.
        for (CDataBase* p : {static_cast<CDataBase*>(&engine.m_DataDesktop), static_cast<CDataBase*>(&engine.m_DataFav),
                             static_cast<CDataBase*>(&engine.m_DataMyDoc), static_cast<CDataBase*>(&engine.m_DataFonts),
                             static_cast<CDataBase*>(&engine.m_DataIE),
                             static_cast<CDataBase*>(&engine.m_DataWinSettings)})
            p->ClearAll();
        Job().m_bDesktopListShortcuts = TRUE;
        for (BOOL& b : Job().m_bWinSettingsGroups)
            b = TRUE;
        m_dataView.DestroyWindow();
        if (m_hHost != NULL)
            DestroyWindow(m_hHost);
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
        return UnattendedBackup(m_dataView, types);
    }

    // Restores the three categories as their pages leave them; elsewhere:
    // the desktop and My Documents into folders of their own there.
    int Restore(const CString& elsewhere)
    {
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
        code = engine.R_FillDataView(categories.m_hWnd);
        if (code != 0)
            return 2000 + code;
        for (int type : kTypes) {
            HTREEITEM h = FindByType(categories, type);
            if (h == NULL)
                return -2;
            categories.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
        }
        if (!engine.m_DataDesktop.FillRestoreData(desktop.m_hWnd) || !engine.m_DataMyDoc.FillRestoreData(docs.m_hWnd) ||
            engine.m_DataFav.FillRestoreData() != 0)
            return -3;
        engine.m_DataDesktop.m_nRestoreTo = !elsewhere.IsEmpty();
        engine.m_DataDesktop.m_strRestorePath = elsewhere + "\\Desktop";
        engine.m_DataMyDoc.m_bRestoreElsewhere = !elsewhere.IsEmpty();
        engine.m_DataMyDoc.m_strOtherLocation = elsewhere + "\\Documents";
        const int result = RunRestore();
        engine.m_pDataView = NULL;
        docs.DestroyWindow();
        desktop.DestroyWindow();
        categories.DestroyWindow();
        engine.Zip_CloseZipFile();
        return result;
    }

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
    std::vector<int> m_saved;
};

TEST_F(UserFoldersRoadTest, DesktopFavouritesAndMyDocumentsComeBackWholeToTheirPlacesAndElsewhere)
{
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, Backup()) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    const char* pOracle = getenv("QX_FOLDERS_ORACLE");
    if (pOracle != NULL && *pOracle != '\0') {
        const std::string dir = pOracle;
        SHCreateDirectoryExA(NULL, dir.c_str(), NULL);
        CopyFileA(engine.m_csWrittenArchivePath, (dir + "\\folders.qxr").c_str(), FALSE);
        std::string entries;
        int n = 0;
        for (const UserFile& f : Files()) {
            if (f.stored == NULL)
                continue;
            const std::string file = "content" + std::to_string(n++);
            qxtest::WriteFileBytes(dir + "\\" + file, f.bytes);
            entries += std::string(f.stored) + "\t" + file + "\n";
        }
        qxtest::WriteFileBytes(dir + "\\entries.txt", entries);
        qxtest::WriteFileBytes(dir + "\\absent.txt", "Desktop\\Mail.lnk\nFav\\c.lnk\nFav\\desktop.ini\n");
        qxtest::WriteFileBytes(dir + "\\members.txt", "Desktop.kdat\nfavorites.kdat\nmydoc.kdat\n");
    }

    DeleteFiles();
    ASSERT_EQ(0, Restore(CString())) << Report();
    ExpectFiles(m_roots);
    EXPECT_FALSE(PathExists(m_roots[0] + "\\Mail.lnk"));

    DeleteFiles();
    const CString elsewhere = Folder() + "\\Elsewhere";
    ASSERT_EQ(0, Restore(elsewhere)) << Report();
    const CString there[3] = {elsewhere + "\\Desktop", m_roots[1], elsewhere + "\\Documents"};
    ExpectFiles(there);
    EXPECT_FALSE(PathExists(m_roots[0] + "\\note.txt"));
    EXPECT_FALSE(PathExists(m_roots[2] + "\\a.1\\f.txt"));
}

// A restored font is installed: entered once in the system's font list under
// its full name, announced once, and a second restore adds nothing.
TEST_F(UserFoldersRoadTest, FontsComeBackInstalledAndAreEnteredOnce)
{
    char own[MAX_PATH] = "";
    GetModuleFileNameA(NULL, own, MAX_PATH);
    const CString source = FolderPart(own) + "\\" + kFontFile;
    if (!PathExists(source))
        GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not beside the test program";
    const std::string bytes = qxtest::ReadFileBytes(source.GetString());
    const CString font = WriteBelow(m_fonts, kFontFile, bytes);
    SetFileTimeTo(font, kFileTime);
    ForgetFont(kFontFile);
    // The prefix may list the host's copy under the same name: put back after.
    const char kValue[] = "DejaVu Sans (TrueType)";
    char before[MAX_PATH] = "";
    DWORD beforeSize = sizeof(before);
    const bool bHadValue = RegGetValueA(HKEY_LOCAL_MACHINE, kFontsKey + 5, kValue, RRF_RT_REG_SZ, NULL, before,
                                        &beforeSize) == ERROR_SUCCESS;
    CBackupManager& engine = theBackupManager;
    engine.m_DataFonts.Initialize();

    auto makeList = [this](CCheckListCtrl& list, UINT id) {
        list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, id);
        list.AddColumn("Font", 150);
        list.AddColumn("Size", 50);
        list.EnableCheckBoxes(TRUE);
    };
    CCheckListCtrl page;
    makeList(page, 5011);
    ASSERT_EQ(0, engine.m_DataFonts.FillBackupData(page.m_hWnd));
    ASSERT_EQ(1, page.GetCheckedCount());
    ASSERT_EQ(0, Backup({kTypeFonts})) << Report();
    page.DestroyWindow();

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1)
            DeleteFileA(font);
        engine.R_InitializeRestore();
        ASSERT_EQ(0, engine.R_OpenFile(engine.m_csWrittenArchivePath));
        CItemsTreeWnd categories;
        categories.EnableCheckBoxs(TRUE);
        categories.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5002);
        categories.Intilize();
        ASSERT_EQ(0, engine.R_FillDataView(categories.m_hWnd));
        HTREEITEM h = FindByType(categories, kTypeFonts);
        ASSERT_TRUE(h != NULL);
        categories.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
        CCheckListCtrl list;
        makeList(list, 5012);
        ASSERT_EQ(0, engine.m_DataFonts.FillRestoreList(list.m_hWnd));
        ASSERT_EQ(1, list.GetItemCount());
        EXPECT_STREQ(kFontFile, list.GetItemText(0, 0));
        FontChangeCounter counter;
        EngineRunWindow window;
        engine.R_PreStartRestore();
        ASSERT_EQ(0, engine.R_StartRestore(window.Handle()));
        ASSERT_TRUE(window.WaitFor({17}));
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        EXPECT_EQ(0, window.Value(17)) << Report();
        engine.m_pDataView = NULL;
        list.DestroyWindow();
        categories.DestroyWindow();
        engine.Zip_CloseZipFile();

        EXPECT_TRUE(qxtest::ReadFileBytes(font.GetString()) == bytes);
        EXPECT_EQ(kFileTime, FileTimeOf(font));
        EXPECT_EQ(std::vector<std::string>{"DejaVu Sans (TrueType)"}, FontValuesNaming(kFontFile));
        // The file was there the second time: kept, and nothing to announce.
        EXPECT_EQ(round == 1 ? 1 : 0, FontChangeCounter::Count());
    }
    RemoveFontResourceA(font);
    ForgetFont(kFontFile);
    if (bHadValue)
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, kFontsKey + 5, kValue, REG_SZ, before, lstrlenA(before) + 1);
}

// The browser's settings come back through the registry editor with this
// computer's paths in place of the macros they were stored with; the cookies
// go back into the cookies folder.
TEST_F(UserFoldersRoadTest, InternetExplorerSettingsAndCookiesComeBack)
{
    const char kMain[] = "Software\\Microsoft\\Internet Explorer\\Main";
    const char kValue[] = "QxRoadStartPage";
    char windows[MAX_PATH] = "";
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

    RegDeleteKeyValueA(HKEY_CURRENT_USER, kMain, kValue);
    DeleteFileA(cookie);
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(engine.m_csWrittenArchivePath));
    // As stored: a REGEDIT4 file with the Windows folder as its macro.
    CString stored;
    ASSERT_EQ(0, engine.Zip_Extract(stored, "IE\\iesettings.reg", Folder() + "\\Stored"));
    const std::string reg = qxtest::ReadFileBytes(stored.GetString());
    EXPECT_EQ(0u, reg.find("REGEDIT4"));
    EXPECT_NE(std::string::npos, reg.find("\"QxRoadStartPage\"=\"$$P_WIN$$\\\\Web\\\\start.htm\"")) << reg;
    CString doubled = windows;
    doubled.Replace("\\", "\\\\");
    EXPECT_EQ(std::string::npos, reg.find(std::string(doubled)));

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
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(window.Handle()));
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
    auto u16 = [&b](unsigned v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
    b += "BM";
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
    const bool bHadPower = RegOpenKeyExA(HKEY_CURRENT_USER, kPower, 0, KEY_READ, &hProbe) == ERROR_SUCCESS;
    if (bHadPower)
        RegCloseKey(hProbe);
    char savedWallpaper[MAX_PATH] = "";
    DWORD savedSize = sizeof(savedWallpaper);
    RegGetValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", RRF_RT_REG_SZ, NULL, savedWallpaper, &savedSize);

    RegSetKeyValueA(HKEY_CURRENT_USER, kPower, "QxCurrentPowerPolicy", REG_SZ, "3", 2);
    RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(kPower) + "\\PowerPolicies\\0").c_str(), "Name", REG_SZ,
                    "Home/Office Desk", 17);
    const CString image = WriteBelow(Folder() + "\\Pictures", "qxroadwall.bmp", SmallBitmap());
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, image.GetString(), image.GetLength() + 1);

    CProjectData& job = Job();
    for (BOOL& b : job.m_bWinSettingsGroups)
        b = FALSE;
    job.m_bWinSettingsGroups[9] = TRUE;   // power
    job.m_bWinSettingsGroups[10] = TRUE;  // wallpaper
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, Backup({47})) << Report();
    EXPECT_FALSE(engine.m_bRunFailed) << Report();

    RegDeleteTreeA(HKEY_CURRENT_USER, kPower);
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, "", 1);
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(engine.m_csWrittenArchivePath));
    CItemsTreeWnd categories;
    categories.EnableCheckBoxs(TRUE);
    categories.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5002);
    categories.Intilize();
    ASSERT_EQ(0, engine.R_FillDataView(categories.m_hWnd));
    HTREEITEM h = FindByType(categories, 47);
    ASSERT_TRUE(h != NULL);
    categories.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
    CCheckListCtrl list;
    list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5012);
    list.AddColumn("Group", 150);
    list.EnableCheckBoxes(TRUE);
    ASSERT_EQ(0, engine.m_DataWinSettings.FillRestoreList(list.m_hWnd));
    ASSERT_EQ(2, list.GetItemCount());
    EXPECT_STREQ("Desktop Wallpaper", list.GetItemText(0, 0));
    EXPECT_STREQ("Power Settings", list.GetItemText(1, 0));
    EngineRunWindow window;
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(window.Handle()));
    ASSERT_TRUE(window.WaitFor({17}));
    engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
    qxtest::PumpMessages(0);
    const LPARAM result = window.Value(17);
    engine.m_pDataView = NULL;
    list.DestroyWindow();
    categories.DestroyWindow();
    engine.Zip_CloseZipFile();

    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string restored = std::string(windows) + "\\qxroadwall.bmp";
    EXPECT_TRUE(qxtest::ReadFileBytes(restored) == SmallBitmap());
    const auto power = qxtest::RegQuery("HKEY_CURRENT_USER\\Control Panel\\PowerCfg");
    EXPECT_TRUE(power.count("QxCurrentPowerPolicy") == 1 && power.at("QxCurrentPowerPolicy").data == "3");
    const auto policy = qxtest::RegQuery("HKEY_CURRENT_USER\\Control Panel\\PowerCfg\\PowerPolicies\\0");
    EXPECT_TRUE(policy.count("Name") == 1 && policy.at("Name").data == "Home/Office Desk");
    const auto desktop = qxtest::RegQuery("HKEY_CURRENT_USER\\Control Panel\\Desktop");
    ASSERT_EQ(1u, desktop.count("Wallpaper"));
    EXPECT_EQ(0, _stricmp(restored.c_str(), desktop.at("Wallpaper").data.c_str())) << desktop.at("Wallpaper").data;
    char current[MAX_PATH] = "";
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
    EXPECT_EQ(0, _stricmp(restored.c_str(), current)) << current;
    EXPECT_EQ(0, result) << Report();

    DeleteFileA(restored.c_str());
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "Wallpaper", REG_SZ, savedWallpaper, lstrlenA(savedWallpaper) + 1);
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, savedWallpaper, 0);
    if (!bHadPower)
        RegDeleteTreeA(HKEY_CURRENT_USER, kPower);
}
