/*
 * Tests the program's shared settings object and the free functions around it: resources, folders,
 * drawing, menus, the log and the start of outside programs. Many tests work on the one theGlobals
 * object, so the settings they change are put back, through ProgramFolder or by hand. Calls that
 * would open a program or a dialog end in RecordedActions, which installs itself as the handler
 * and keeps a line of text for each call. The folder lookup is swapped in a similar way with
 * SetSHGetFolderPath. Expected values come from the Windows API itself where they depend on the
 * machine.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <afxwin.h>
#include <shlobj.h>
#include <regex>
#include <string>
#include <vector>

#include "CColorScheme.h"
#include "CDateTimeFormat.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "COSVersion.h"
#include "COutsideActions.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "TestSupport.h"

namespace {

// Gives the folder without a closing backslash, so callers add their own: C:\t\a.exe becomes C:\t.
std::string ExeFolder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    std::string path = exe;
    return path.substr(0, path.rfind('\\'));
}

// Returns an empty list both for a file that cannot be opened and for an empty one; the
// logging-off case of the log test accepts either. Text after the last newline is dropped, so
// "a\nb" gives just "a".
std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    // Binary mode keeps carriage returns, so a CR LF line end would leave a CR on the line and
    // show up in the comparison.
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return lines;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    fclose(f);
    size_t start = 0, nl;
    // For "a\nb\n" the newline is found at 1 and then at 3, giving "a" and "b"; the search from 4
    // finds nothing and ends the loop.
    while ((nl = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// Records the actions that would leave the program.
struct RecordedActions : COutsideActions
{
    // One text for each call, in call order, so a test can compare the whole list and notice extra
    // or misplaced calls.
    std::vector<std::string> calls;
    // What BrowseForFolder hands back; empty until a test sets it.
    CString browseAnswer;
    // The handler that was active before. The destructor reinstates it, so recorders may be nested
    // as long as the last one made goes first.
    COutsideActions* previous;
    RecordedActions() { previous = SetOutsideActions(this); }
    ~RecordedActions() override { SetOutsideActions(previous); }
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int nShow) override
    {
        // A null parameters pointer is written as <null>, which keeps it apart from an empty
        // string and avoids building a string from null. The verb and file have no such guard and
        // must not be null.
        calls.push_back(std::string("execute ") + verb + " " + file + " " + (parameters ? parameters : "<null>") +
                        " " + std::to_string(nShow));
    }
    void DisplayHelpTopic(HWND hWnd, LPCSTR path) override
    {
        // Window handles differ from run to run, so the text says only whether the desktop window
        // was given.
        calls.push_back(std::string("help ") + path + (hWnd == GetDesktopWindow() ? " desktop" : " other"));
    }
    void NavigateBrowser(LPCSTR url) override { calls.push_back(std::string("browser ") + url); }
    CString BrowseForFolder(HWND, LPCSTR title, UINT flags) override
    {
        calls.push_back(std::string("browse ") + title + " " + std::to_string(flags));
        return browseAnswer;
    }
};

// Keeps the program folder of the settings for one test.
struct ProgramFolder
{
    // Copies of the old settings. The initialiser list takes them before the constructor body
    // overwrites the folder.
    CString folder, file;
    explicit ProgramFolder(const std::string& f)
        : folder(theGlobals.m_Registry.m_strProgramFolder), file(theGlobals.m_Registry.m_strProgramFile)
    {
        theGlobals.m_Registry.m_strProgramFolder = f.c_str();
    }
    // Puts back the program file too, although the constructor leaves it alone, because the log
    // test changes it while a ProgramFolder is alive.
    ~ProgramFolder()
    {
        theGlobals.m_Registry.m_strProgramFolder = folder;
        theGlobals.m_Registry.m_strProgramFile = file;
    }
};

}  // namespace

TEST(Globals, ConstructionFillsTheOsTextsAndFlags)
{
    // A fresh object, because theGlobals may already carry state from other tests or from
    // start-up.
    CGlobals globals;
    OSVersionRecord rec;
    memset(&rec, 0, sizeof(rec));
    ASSERT_TRUE(COSVersion::GetOSVersionInfo(rec));
    BOOL server = FALSE;
    // The call with TRUE also fills in server, which is compared with the flag two lines down.
    EXPECT_STREQ("Emulated OS: " + COSVersion::GetOSDescription(rec, TRUE, &server), globals.m_strEmulatedOS);
    EXPECT_STREQ("Underlying OS: " + COSVersion::GetOSDescription(rec, FALSE), globals.m_strUnderlyingOS);
    EXPECT_EQ(server, globals.m_bServerEdition);

    // Wine reports Windows 7: an NT system later than XP.
    struct Flag { const char* name; BOOL value; BOOL want; };
    const Flag kFlags[] = {
        {"NT", globals.m_bNT, TRUE},
        {"NT 4 or older", globals.m_bNT4OrOlder, FALSE},
        {"2000 or later", globals.m_bWin2000OrLater, TRUE},
        {"XP or later", globals.m_bWinXPOrLater, TRUE},
        {"XP", globals.m_bWinXP, FALSE},
        {"Server 2003", globals.m_bWinServer2003, FALSE},
        {"9x", globals.m_bWin9x, FALSE},
        {"ME", globals.m_bWinME, FALSE},
    };
    for (const Flag& f : kFlags)
        EXPECT_EQ(f.want, f.value) << f.name;

    EXPECT_STREQ("help.chm", globals.m_strHelpFile);
    EXPECT_FALSE(globals.m_bVerboseLog);
    EXPECT_EQ(nullptr, globals.m_pLogger);
    EXPECT_EQ(nullptr, globals.m_hImageList);
    // These are the font values before LoadResources; the next test shows them change to Tahoma,
    // 13 and 14 high.
    EXPECT_STREQ("Arial", globals.m_fontNormal.m_lf.lfFaceName);
    EXPECT_EQ(11, globals.m_fontLarge.m_lf.lfHeight);
    EXPECT_EQ(VARIABLE_PITCH | FF_SWISS, globals.m_fontNormal.m_lf.lfPitchAndFamily);
    EXPECT_EQ(ANTIALIASED_QUALITY, globals.m_fontNormal.m_lf.lfQuality);
}

TEST(Globals, LoadResources)
{
    CGlobals globals;
    ProgramFolder pf("C:\\Prog");
    // The folder is set through both objects, so the module paths come out under C:\Prog whichever
    // settings are read.
    globals.m_Registry.m_strProgramFolder = "C:\\Prog";
    globals.LoadResources();
    EXPECT_STREQ("C:\\Prog\\QXRLang.dll", globals.m_strResourceModule);
    EXPECT_STREQ("C:\\Prog\\QXRPages.dll", globals.m_strPagesModule);
    // The test program's bitmap 2083 holds three 16 x 16 images.
    ASSERT_NE(nullptr, globals.m_hImageList);
    EXPECT_EQ(3, ImageList_GetImageCount(globals.m_hImageList));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(globals.m_hImageList, &cx, &cy);
    EXPECT_EQ(16, cx);
    EXPECT_EQ(16, cy);
    EXPECT_STREQ("Tahoma", globals.m_fontNormal.m_lf.lfFaceName);
    EXPECT_EQ(13, globals.m_fontNormal.m_lf.lfHeight);
    EXPECT_EQ(14, globals.m_fontLarge.m_lf.lfHeight);
    EXPECT_EQ(FW_NORMAL, globals.m_fontLarge.m_lf.lfWeight);
    LOGFONTA made = {};
    // Reads the font back from its handle, which shows that a font was really made with the new
    // height and not only that m_lf was changed.
    GetObjectA((HFONT)globals.m_fontLarge, sizeof(made), &made);
    EXPECT_EQ(14, made.lfHeight);

    // Without the bitmap the list stays as it was.
    HIMAGELIST before = globals.m_hImageList;
    // The resource handle is shared by the code that loads resources, so it is saved here and put
    // back straight after the call. GetModuleHandleA adds no reference, so kernel32.dll needs no
    // release.
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(GetModuleHandleA("kernel32.dll"));
    globals.LoadResources();
    AfxSetResourceHandle(previous);
    EXPECT_EQ(before, globals.m_hImageList);
}

namespace {
// The folder numbers as they were passed, flag bits included. The list outlives a test, so it is
// cleared before use.
std::vector<int> g_folderCalls;
// Notes the number and then passes the call on to the real function, so the returned paths stay
// genuine.
HRESULT WINAPI RecordFolderCall(HWND h, int csidl, HANDLE token, DWORD flags, LPSTR out)
{
    g_folderCalls.push_back(csidl);
    return SHGetFolderPathA(h, csidl, token, flags, out);
}
// Stands for a failed lookup and leaves the out buffer untouched.
HRESULT WINAPI FailFolderCall(HWND, int, HANDLE, DWORD, LPSTR)
{
    return E_FAIL;
}
}  // namespace

TEST(Globals, SpecialFolders)
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    EXPECT_STREQ(windows, theGlobals.GetSpecialFolder(CSIDL_WINDOWS));
    EXPECT_NE(nullptr, GetSHGetFolderPath());

    g_folderCalls.clear();
    PFNSHGETFOLDERPATHA previous = SetSHGetFolderPath(RecordFolderCall);
    // Folder number 0 is the desktop.
    CString desktop = theGlobals.GetSpecialFolder(0);
    CString appData = theGlobals.GetSpecialFolder(CSIDL_APPDATA);
    SetSHGetFolderPath(previous);
    // The desktop is asked for without the create flag, every other folder with it.
    EXPECT_EQ((std::vector<int>{0, CSIDL_APPDATA | CSIDL_FLAG_CREATE}), g_folderCalls);
    char want[MAX_PATH];
    // Asked without the create flag, this gives S_OK only when the folder exists; the lookup
    // above, made with the flag, has seen to that.
    ASSERT_EQ(S_OK, SHGetFolderPathA(NULL, CSIDL_APPDATA, NULL, 0, want));
    EXPECT_STREQ(want, appData);
    EXPECT_FALSE(desktop.IsEmpty());

    previous = SetSHGetFolderPath(FailFolderCall);
    // A failed lookup gives an empty string.
    EXPECT_STREQ("", theGlobals.GetSpecialFolder(CSIDL_APPDATA));
    SetSHGetFolderPath(previous);
}

TEST(Globals, ProgramCacheDataAndSharedFolders)
{
    ProgramFolder pf("C:\\Program Files\\Quill");
    EXPECT_STREQ("C:\\Program Files\\Quill\\QXRLang.dll", theGlobals.GetProgramFilePath("QXRLang.dll"));

    // The base for the expected paths, taken from the same lookup that the previous test checks.
    CString appData = theGlobals.GetSpecialFolder(CSIDL_APPDATA);
    struct Case { const char* name; CString got; CString want; };
    // Filling this table already calls the folder methods, so the cache and data folders are made
    // here, before the attribute checks at the end. An empty sub-folder name must add no closing
    // backslash.
    const Case kCases[] = {
        {"cache", theGlobals.GetCacheFolder(""), appData + "\\Brannock\\QXRZada\\Cache"},
        {"cache sub", theGlobals.GetCacheFolder("Thumbs"), appData + "\\Brannock\\QXRZada\\Cache\\Thumbs"},
        {"data", theGlobals.GetDataFolder(""), appData + "\\Brannock\\QXRZada\\Data"},
        {"data sub", theGlobals.GetDataFolder("ofm"), appData + "\\Brannock\\QXRZada\\Data\\ofm"},
        {"shared", theGlobals.GetSharedFolder(""),
         theGlobals.GetSpecialFolder(CSIDL_PROGRAM_FILES_COMMON) + "\\Brannock RiruriV"},
        {"shared sub", theGlobals.GetSharedFolder("Update"),
         theGlobals.GetSpecialFolder(CSIDL_PROGRAM_FILES_COMMON) + "\\Brannock RiruriV\\Update"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.want, c.got);
    }
    // The cache and data folders are made; their sub-folders and the shared folder are not.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(appData + "\\Brannock\\QXRZada\\Cache"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(appData + "\\Brannock\\QXRZada\\Data"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(appData + "\\Brannock\\QXRZada\\Cache\\Thumbs"));
}

TEST(Globals, ExploreFolderOpenUrlAndHelpGoThroughTheSeam)
{
    std::string root = qxtest::TestFolder();
    // The dot in the name makes the folder look like a file with an extension, so the text of the
    // path alone cannot settle which it is.
    CreateFolder((root + "\\My.Backups").c_str());
    std::string file = root + "\\My.Backups\\job.qxr";
    FILE* f = fopen(file.c_str(), "wb");
    fclose(f);

    struct Case { const char* name; std::string path; std::string want; };
    const Case kCases[] = {
        {"file with an extension", "C:\\Backups\\job.qxr", "\"C:\\Backups\""},
        {"folder without extension", "C:\\Backups", "\"C:\\Backups\""},
        {"file in the root", "C:\\job.qxr", "\"C:\\\""},
        {"existing folder with a dot", root + "\\My.Backups", "\"" + root + "\\My.Backups\""},
        {"existing file", file, "\"" + root + "\\My.Backups\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each pass, so its list holds the calls of that case alone.
        RecordedActions actions;
        theGlobals.ExploreFolder(c.path.c_str());
        EXPECT_EQ(std::vector<std::string>{"execute open explorer " + c.want + " 1"}, actions.calls);
    }

    ProgramFolder pf("C:\\Prog");
    RecordedActions actions;
    // The second argument picks the route: TRUE goes to Execute with null parameters, FALSE to the
    // browser.
    theGlobals.OpenURL("http://example.invalid/a", TRUE);
    theGlobals.OpenURL("http://example.invalid/b", FALSE);
    // A topic is joined to the help file with "::/", while an empty topic opens the help file
    // alone.
    theGlobals.ShowHelp("help/Restore/abtrestore.htm");
    theGlobals.ShowHelp("");
    std::vector<std::string> want = {
        "execute open http://example.invalid/a <null> 1",
        "browser http://example.invalid/b",
        "help C:\\Prog\\help.chm::/help/Restore/abtrestore.htm desktop",
        "help C:\\Prog\\help.chm desktop",
    };
    EXPECT_EQ(want, actions.calls);
}

TEST(Globals, BrowseForFolder)
{
    RecordedActions actions;
    actions.browseAnswer = "C:\\Chosen";
    EXPECT_STREQ("C:\\Chosen", theGlobals.BrowseForFolder("Pick one"));
    actions.browseAnswer = "";
    EXPECT_STREQ("", theGlobals.BrowseForFolder("Pick again"));
    // The two flags are 1 and 64, so the first recorded text is "browse Pick one 65".
    std::string flags = std::to_string(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE);
    EXPECT_EQ((std::vector<std::string>{"browse Pick one " + flags, "browse Pick again " + flags}), actions.calls);
}

TEST(Globals, SysIconIndex)
{
    // Icon index 1 is checked against the icon of the program folder, so this must be a folder
    // that exists.
    ProgramFolder pf(ExeFolder());
    // An argument such as 5, which selects no icon, gives -2.
    EXPECT_EQ(-2, theGlobals.GetSysIconIndex(5));
    SHFILEINFOA sfi = {};
    SHGetFileInfoA("C:\\", 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX);
    EXPECT_EQ(sfi.iIcon, theGlobals.GetSysIconIndex(0));
    SHGetFileInfoA(ExeFolder().c_str(), 0, &sfi, sizeof(sfi), SHGFI_SYSICONINDEX);
    EXPECT_EQ(sfi.iIcon, theGlobals.GetSysIconIndex(1));
}

TEST(Globals, LongPathName)
{
    std::string root = qxtest::TestFolder();
    std::string longPath = root + "\\A rather long file name.text";
    FILE* f = fopen(longPath.c_str(), "wb");
    fclose(f);
    char shortPath[MAX_PATH], result[MAX_PATH], want[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(longPath.c_str(), shortPath, MAX_PATH));
    // The expected name comes from Windows and not from longPath, because the test folder's own
    // path may hold short names that are expanded as well.
    ASSERT_NE(0u, GetLongPathNameA(shortPath, want, MAX_PATH));
    EXPECT_NE(0u, GetLongPathNameCompat(shortPath, result, MAX_PATH));
    EXPECT_STREQ(want, result);
    // A path that does not exist gives 0, as with the Windows function.
    EXPECT_EQ(0u, GetLongPathNameCompat((root + "\\missing").c_str(), result, MAX_PATH));
}

TEST(Globals, DrawingCopiesAndTilesBitmapParts)
{
    // Source: a 4 x 2 bitmap, columns red, green, blue, white.
    const COLORREF kColumns[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    HDC screen = GetDC(NULL);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give
    // bitmaps without colours.
    HBITMAP source = CreateCompatibleBitmap(screen, 4, 2);
    HBITMAP target = CreateCompatibleBitmap(screen, 16, 16);
    HDC srcDC = CreateCompatibleDC(screen);
    HDC dstDC = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    HGDIOBJ oldSrc = SelectObject(srcDC, source);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            SetPixel(srcDC, x, y, kColumns[x]);
    // A bitmap can be selected into only one DC at a time, so the source is released here before
    // the drawing methods receive it.
    SelectObject(srcDC, oldSrc);
    HGDIOBJ oldDst = SelectObject(dstDC, target);
    CDC dc;
    // The CDC would delete the handle in its destructor; Detach at the end gives it back for the
    // explicit DeleteDC.
    dc.Attach(dstDC);
    // Blackens the target before each drawing, so pixels left from the previous one cannot satisfy
    // a check.
    auto clear = [&] { PatBlt(dstDC, 0, 0, 16, 16, BLACKNESS); };
    const COLORREF kBlack = RGB(0, 0, 0);

    clear();
    // Drawn at 1,1 the 4 x 2 bitmap covers x 1 to 4 and y 1 to 2, so 4,2 is its last white pixel
    // and 5,1 lies just outside.
    theGlobals.DrawBitmap(source, &dc, 1, 1);
    EXPECT_EQ(kColumns[0], GetPixel(dstDC, 1, 1));
    EXPECT_EQ(kColumns[3], GetPixel(dstDC, 4, 2));
    EXPECT_EQ(kBlack, GetPixel(dstDC, 5, 1));

    clear();
    theGlobals.DrawBitmapPart(source, &dc, 0, 0, 1, 0, 2, 1);  // green and blue, one row
    EXPECT_EQ(kColumns[1], GetPixel(dstDC, 0, 0));
    EXPECT_EQ(kColumns[2], GetPixel(dstDC, 1, 0));
    EXPECT_EQ(kBlack, GetPixel(dstDC, 0, 1));

    clear();
    // Red-green pairs from x = 0 while below 5: copies at 0, 2 and 4; the last is not clipped.
    theGlobals.TileBitmapHorizontal(source, &dc, 0, 0, 5, 0, 0, 2, 1);
    // Three pairs paint x 0 to 5, one pixel past the asked width of 5; x 6 is the first one left
    // black.
    const COLORREF kRow[] = {kColumns[0], kColumns[1], kColumns[0], kColumns[1], kColumns[0], kColumns[1], kBlack};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(kRow[x], GetPixel(dstDC, x, 0)) << x;

    clear();
    // Two-row blue parts from y = 0 over a height of 3: the second copy is cut to one row.
    theGlobals.TileBitmapVertical(source, &dc, 0, 0, 3, 2, 0, 1, 2);
    // The first copy fills rows 0 and 1, the second starts at row 2 and has one row left, so row 3
    // stays black.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(kColumns[2], GetPixel(dstDC, 0, y)) << y;
    EXPECT_EQ(kBlack, GetPixel(dstDC, 0, 3));

    dc.Detach();
    // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected into
    // a DC.
    SelectObject(dstDC, oldDst);
    DeleteDC(srcDC);
    DeleteDC(dstDC);
    DeleteObject(source);
    DeleteObject(target);
}

TEST(Globals, MenuItemsByPosition)
{
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 101, "One");
    // This item starts grey but ends enabled below: EnableMenuItems does not bring back an earlier
    // state.
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 102, "Two");
    // The sub-menu entry has no command number of its own choosing, so the states are read by
    // position.
    AppendMenuA(popup, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "Sub");
    CMenu menu;
    menu.Attach(popup);
    theGlobals.DisableMenuItems(&menu);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(0u, GetMenuState(popup, i, MF_BYPOSITION) & MF_GRAYED) << i;
    theGlobals.EnableMenuItems(&menu);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0u, GetMenuState(popup, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) << i;
    // Also destroys the sub-menu, which belongs to its parent.
    menu.DestroyMenu();
}

TEST(Globals, StartLogWritesTheHeader)
{
    std::string folder = qxtest::TestFolder() + "\\logs";
    ProgramFolder pf(ExeFolder());
    theGlobals.m_Registry.m_strProgramFile = (ExeFolder() + "\\test_foundation.exe").c_str();
    // Kept by hand, because ProgramFolder looks after only the two path settings.
    int logging = theGlobals.m_Registry.EnableLogging, advanced = theGlobals.m_Registry.EnableAdvLogging;

    struct Case { const char* name; int logging, advanced; };
    const Case kCases[] = {{"plain", 1, 0}, {"advanced", 1, 1}, {"logging off", 0, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theGlobals.m_Registry.EnableLogging = c.logging;
        theGlobals.m_Registry.EnableAdvLogging = c.advanced;
        // StartLog succeeds and makes a logger even with logging off; that case differs only in
        // leaving no lines in the file.
        ASSERT_TRUE(theGlobals.StartLog(folder.c_str()));
        ASSERT_NE(nullptr, theGlobals.m_pLogger);
        // The verbose flag follows the advanced setting alone, as the case with logging 0 and
        // advanced 1 shows.
        EXPECT_EQ(c.advanced, theGlobals.m_bVerboseLog);
        EXPECT_EQ(c.advanced, theGlobals.m_pLogger->IsTraceEnabled());
        {
            // The block ends the scope object, and so writes its LEAVE line, while the logger
            // still exists.
            CTraceScope scope(theGlobals.m_pLogger, "CQXRProApp::InitInstance");
            theGlobals.m_pLogger->Log(1, "a warning");
        }
        delete theGlobals.m_pLogger;
        // Cleared so that the null check after the failed start below cannot meet a stale pointer.
        theGlobals.m_pLogger = NULL;

        // The cases share one folder and one file name, so these checks also show that no lines of
        // an earlier case remain.
        std::vector<std::string> lines = FileLines(folder + "\\QXRZada.log");
        if (!c.logging) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        std::string sep(35, '-');
        std::vector<std::string> header = {"Start Logging...", "Quillmoor Zede Razuvov",
                                           theGlobals.m_strEmulatedOS.GetString(),
                                           theGlobals.m_strUnderlyingOS.GetString(), sep};
        // Of the listed modules only the two resource modules are beside the
        // test program, and only they carry version information.
        for (const char* module : {"QXRPages.dll", "QXRLang.dll"}) {
            header.push_back("Module name: " + ExeFolder() + "\\" + module);
            header.push_back("Module Version: 1.0.0.0");
            header.push_back("Product Name: QXRZada");
            header.push_back("Fixed Module Version: 1,0,0,0");
        }
        header.push_back(sep);
        // Must stop the test when lines are missing, because the ranges below would otherwise run
        // past the end of the list.
        ASSERT_GE(lines.size(), header.size());
        EXPECT_EQ(header, std::vector<std::string>(lines.begin(), lines.begin() + header.size()));
        std::vector<std::string> rest(lines.begin() + header.size(), lines.end());
        // Strips the numbers and the time, which change with each run: "0x01a4 : 0000 : 12:30:05
        // ms:007 :  LOG WARNING : a warning" becomes " LOG WARNING : a warning". A line in another
        // form stays whole and fails the comparison.
        std::regex prefix("^0x[0-9a-f]{4,} : (0x[0-9a-f]+|0000) : [0-9]{2}:[0-9]{2}:[0-9]{2} ms:[0-9]{3} : ");
        std::vector<std::string> tails;
        for (const std::string& l : rest)
            tails.push_back(std::regex_replace(l, prefix, ""));
        // The ENTER and LEAVE lines appear only with advanced logging; the warning is written in
        // both cases.
        std::vector<std::string> want = {" LOG WARNING : a warning"};
        if (c.advanced)
            want = {"    LOG INFO : CQXRProApp::InitInstance  ENTER", " LOG WARNING : a warning",
                    "    LOG INFO : CQXRProApp::InitInstance  LEAVE"};
        EXPECT_EQ(want, tails);
    }

    // A log that cannot be created leaves the program without one.
    std::string blocked = qxtest::TestFolder() + "\\file";
    // An ordinary file takes the name that StartLog is given as its folder, so no log can be made
    // inside it.
    FILE* f = fopen(blocked.c_str(), "wb");
    fclose(f);
    // The settings are still those of the last case, with logging off, so the failure is reported
    // even then.
    EXPECT_FALSE(theGlobals.StartLog(blocked.c_str()));
    EXPECT_EQ(nullptr, theGlobals.m_pLogger);
    theGlobals.m_Registry.EnableLogging = logging;
    theGlobals.m_Registry.EnableAdvLogging = advanced;
}

TEST(Globals, FontHolderMakesItsFont)
{
    CFontHolder holder;
    holder.SetFont(8, FW_BOLD, TRUE, FALSE, "Tahoma");
    LOGFONTA lf = {};
    // Read back through the handle, so the values are those of the font that was made and not of
    // the holder's own fields.
    ASSERT_TRUE(GetObjectA((HFONT)holder, sizeof(lf), &lf));
    EXPECT_EQ(8, lf.lfHeight);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_EQ(TRUE, lf.lfItalic);
    EXPECT_STREQ("Tahoma", lf.lfFaceName);
    EXPECT_EQ(CLIP_STROKE_PRECIS, lf.lfClipPrecision);  // fields not given stay
}
