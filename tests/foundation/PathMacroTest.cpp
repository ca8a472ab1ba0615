/*
 * Checks how folders and names that belong to one machine are replaced by $$P_...$$ macros and
 * turned back. CollapseMacros and ExpandMacros change a string in place, while FilterFile_Reverse
 * and FilterFile do the same to a file on disk, the first collapsing and the second expanding. The
 * tests fill the macro table first and call SetAppPath before they use the program's own macros.
 * Since the table holds its values in upper case, a round trip brings back the same path but not
 * the case of its letters.
 */
#include "CBackupFilterManager.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CLogSink.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <string>

namespace {

// A table as the program builds it, with made-up folders and names.
void LoadTable(CBackupFilterManager& m)
{
    // A new manager already holds this machine's folders, so they are cleared first. The order of
    // the calls counts: $$P_WIN$$ comes before $$P_SYSTEM$$, so a path below System32 collapses to
    // $$P_WIN$$\system32.
    m.ClearMacroTable();
    m.AddMacro("$$P_WIN$$", "C:\\Windows");
    m.AddMacro("$$P_PROGRAM_FILES$$", "C:\\Program Files");
    m.AddMacro("$$P_APPDATA$$", "C:\\Documents and Settings\\Ann\\Application Data");
    m.AddMacro("$$P_SYSTEM$$", "C:\\Windows\\System32");
    m.AddMacro("$$P_COMPUTERNAME$$", "Box");
    m.AddMacro("$$P_USERNAME$$", "User");
}

// Gives the bytes of a UTF-16 little-endian file: the mark FF FE, then two bytes for each wchar_t,
// as on Windows. The closing null is not written, and a null inside the text would end it early.
std::string Utf16(const wchar_t* text)
{
    std::string s("\xFF\xFE", 2);
    s.append(reinterpret_cast<const char*>(text), wcslen(text) * 2);
    return s;
}


// Keeps the trace lines written while it is the program's logger.
class CapturedLog : public CLogSink {
public:
    // The global logger is saved before it is replaced, and the new one gets this object as its
    // sink. Objects of this class must be destroyed in reverse order of creation, or the wrong
    // logger would be put back.
    CapturedLog() : m_pOld(theGlobals.m_pLogger), m_pLogger(new CLogger(this, CLogger::LOG_INFO, 1))
    {
        // The sink is this object itself, which belongs to the test, so deleting the logger must
        // not delete it too.
        m_pLogger->m_bOwnsSink = 0;
        theGlobals.m_pLogger = m_pLogger;
    }
    ~CapturedLog() override
    {
        // Put back before the delete, so that theGlobals does not point at a deleted logger in
        // between.
        theGlobals.m_pLogger = m_pOld;
        delete m_pLogger;
    }
    int Flush() override { return 0; }
    int Write(const std::string& text) override { m_text += text; return 0; }
    int SetBufferSize(int) override { return 0; }
    void SetEnabled(BOOL) override {}
    BOOL IsEnabled() override { return TRUE; }

    std::string m_text;

private:
    CLogger* m_pOld;
    CLogger* m_pLogger;
};

// Takes its argument by value, so the caller's string keeps its case.
CString Upper(CString s)
{
    s.MakeUpper();
    return s;
}

// The buffer starts zeroed, so a folder the system cannot name should come back as an empty
// string, which the table test rejects with its IsEmpty check. The returned CString is a copy, as
// buf ends with the function.
CString ShellFolder(int csidl)
{
    char buf[MAX_PATH] = {};
    SHGetFolderPathA(NULL, csidl, NULL, 0, buf);
    return buf;
}

}  // namespace

// Reads the table straight after construction, without LoadTable, so it checks what the
// constructor itself puts in.
TEST(PathMacros, TableOfThisMachine)
{
    CBackupFilterManager m;
    char windir[MAX_PATH], user[256], computer[256];
    GetWindowsDirectoryA(windir, MAX_PATH);
    DWORD n = sizeof(user);
    GetUserNameA(user, &n);
    // The length goes both in and out: GetUserNameA has replaced it with the length of the name,
    // so it must be set again before the next call.
    n = sizeof(computer);
    GetComputerNameA(computer, &n);

    // These seventeen macros come first and in this order. The order is part of the behaviour,
    // because an earlier folder wins when one lies inside another.
    const char* const kFixed[] = {
        "$$P_WIN$$",      "$$P_WINTEMP$$", "$$P_PROGRAM_FILES$$", "$$P_DESKTOP$$",   "$$P_PROGRAMS$$",
        "$$P_STARTMENU$$", "$$P_APPDATA$$", "$$P_SENDTO$$",        "$$P_STARTUP$$",   "$$P_COOKIES$$",
        "$$P_FAVORITES$$", "$$P_HISTORY$$", "$$P_INTERNET_CACHE$$", "$$P_PERSONAL$$", "$$P_RECENT$$",
        "$$P_TEMPLATES$$", "$$P_SYSTEM$$",
    };
    // Stops the test before the loop can index past the end. Further macros follow at positions
    // that are not fixed, so the cases below search for them by name.
    ASSERT_GE(m.m_arrMacros.GetSize(), 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_STREQ(kFixed[i], m.m_arrMacros[i]);

    struct Case {
        const char* macro;
        CString want;
    };
    const Case kCases[] = {
        {"$$P_WIN$$", Upper(windir)},
        {"$$P_APPDATA$$", Upper(ShellFolder(CSIDL_APPDATA))},
        {"$$P_PERSONAL$$", Upper(ShellFolder(CSIDL_PERSONAL))},
        {"$$P_SYSTEM$$", Upper(ShellFolder(CSIDL_SYSTEM))},
        {"$$P_LOCAL_APPDATA$$", Upper(ShellFolder(CSIDL_LOCAL_APPDATA))},
        {"$$P_COMMON_APPDATA$$", Upper(ShellFolder(CSIDL_COMMON_APPDATA))},
        {"$$P_USERNAME$$", Upper(user)},
        {"$$P_COMPUTERNAME$$", Upper(computer)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.macro);
        INT_PTR found = -1;
        for (INT_PTR i = 0; i < m.m_arrMacros.GetSize(); ++i)
            if (m.m_arrMacros[i] == c.macro)
                found = i;
        // The index found among the macros is used for the paths too: m_arrMacros and m_arrPaths
        // run side by side and must stay the same length.
        ASSERT_NE(-1, found);
        EXPECT_FALSE(c.want.IsEmpty());
        EXPECT_STREQ(c.want, m.m_arrPaths[found]);
    }

    CString text = ShellFolder(CSIDL_APPDATA) + "\\Tool\\Settings.ini";
    EXPECT_TRUE(m.CollapseMacros(text, FALSE, FALSE));
    EXPECT_STREQ("$$P_APPDATA$$\\Tool\\Settings.ini", text);
    EXPECT_TRUE(m.ExpandMacros(text, FALSE, FALSE));
    // Compared without case because the expanded folder comes from the upper-case table, while the
    // part after it is kept as written.
    EXPECT_EQ(0, text.CompareNoCase(ShellFolder(CSIDL_APPDATA) + "\\Tool\\Settings.ini"));
}

TEST(PathMacros, TableKeepsUpperCaseValues)
{
    CBackupFilterManager m;
    LoadTable(m);
    ASSERT_EQ(6, m.m_arrMacros.GetSize());
    EXPECT_STREQ("$$P_APPDATA$$", m.m_arrMacros[2]);
    EXPECT_STREQ("C:\\DOCUMENTS AND SETTINGS\\ANN\\APPLICATION DATA", m.m_arrPaths[2]);
    EXPECT_STREQ("USER", m.m_arrPaths[5]);
}

TEST(PathMacros, CollapseTexts)
{
    // bApp lets the program's own macros take part, and bDouble looks for paths with doubled
    // backslashes, as registry files write them. result is TRUE when something was replaced and
    // FALSE when the text was left alone, except that an empty text counts as TRUE.
    struct Case {
        const char* name;
        const char* text;
        BOOL bApp;
        BOOL bDouble;
        const char* want;
        BOOL result;
    };
    const Case kCases[] = {
        {"folder, rest keeps its case", "C:\\Documents and Settings\\Ann\\Application Data\\X\\y.ini", FALSE, FALSE,
         "$$P_APPDATA$$\\X\\y.ini", TRUE},
        {"no local path", "Hello World", FALSE, FALSE, "Hello World", FALSE},
        {"empty", "", FALSE, FALSE, "", TRUE},
        {"earlier folder wins", "c:\\windows\\system32\\X.dll", FALSE, FALSE, "$$P_WIN$$\\system32\\X.dll", TRUE},
        {"line around a path", "Path=c:\\program files\\Tool\\Run.EXE /Quiet", FALSE, FALSE,
         "Path=$$P_PROGRAM_FILES$$\\Tool\\Run.EXE /Quiet", TRUE},
        {"registry root named like the user", "HKEY_CURRENT_USER\\Software\\User Data", FALSE, FALSE,
         "HKEY_CURRENT_USER\\Software\\User Data", FALSE},
        {"name inside a word", "SuperUser\\Users", FALSE, FALSE, "SuperUser\\Users", FALSE},
        {"names as components", "\\\\box\\Profiles\\user\\a.txt", FALSE, FALSE,
         "\\\\$$P_COMPUTERNAME$$\\Profiles\\$$P_USERNAME$$\\a.txt", TRUE},
        {"quoted name", "\"LastUser\"=\"User\"", FALSE, FALSE, "\"LastUser\"=\"$$P_USERNAME$$\"", TRUE},
        {"whole text is the name", "User", FALSE, FALSE, "$$P_USERNAME$$", TRUE},
        {"doubled backslashes", "\"Fonts\"=\"C:\\\\WINDOWS\\\\Fonts\"", FALSE, TRUE,
         "\"Fonts\"=\"$$P_WIN$$\\\\Fonts\"", TRUE},
        {"single backslashes not matched doubled", "C:\\WINDOWS\\Fonts", FALSE, TRUE, "C:\\WINDOWS\\Fonts", FALSE},
        {"program paths only with app macros", "\"C:\\Tools\\My App\\app.exe\" -x", FALSE, FALSE,
         "\"C:\\Tools\\My App\\app.exe\" -x", FALSE},
        {"program file before folder", "\"c:\\tools\\my app\\app.exe\" -x c:\\tools\\my app\\data", TRUE, FALSE,
         "\"$$P_APPPATHEXE$$\" -x $$P_APPPATH$$\\data", TRUE},
    };
    CBackupFilterManager m;
    LoadTable(m);
    // Set once for the whole table; rows with bApp FALSE must behave as if no program were known.
    m.SetAppPath("C:\\Tools\\My App", "C:\\Tools\\My App\\app.exe");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, since the call rewrites its argument.
        CString text = c.text;
        EXPECT_EQ(c.result, m.CollapseMacros(text, c.bApp, c.bDouble));
        EXPECT_STREQ(c.want, text);
    }
}

// A program installed below a folder with a macro of its own: its paths
// become the program's macro, so that they follow it to another folder.
TEST(PathMacros, ProgramFolderInsideAnotherMacroFolderCollapsesToTheProgramMacro)
{
    CBackupFilterManager m;
    LoadTable(m);
    // The program lies below $$P_PROGRAM_FILES$$, so its own macros must be tried before the
    // table. Its file must also come before its folder, or run.exe would end up as
    // $$P_APPPATH$$\run.exe. The folder Other belongs to no program and still falls to the table.
    m.SetAppPath("C:\\Program Files\\Tool", "C:\\Program Files\\Tool\\run.exe");
    CString text = "Dir=c:\\program files\\tool\\data;Exe=C:\\Program Files\\Tool\\run.exe;"
                   "Other=c:\\program files\\Other";
    EXPECT_TRUE(m.CollapseMacros(text, TRUE, FALSE));
    EXPECT_STREQ("Dir=$$P_APPPATH$$\\data;Exe=$$P_APPPATHEXE$$;Other=$$P_PROGRAM_FILES$$\\Other", text);

    // A registry file's doubled backslashes, both ways.
    text = "\"Dir\"=\"C:\\\\Program Files\\\\Tool\\\\data\"";
    EXPECT_TRUE(m.CollapseMacros(text, TRUE, TRUE));
    EXPECT_STREQ("\"Dir\"=\"$$P_APPPATH$$\\\\data\"", text);
    // The text still holds the macro when the program moves, so expanding it gives the new folder.
    // Program paths come back in the case given to SetAppPath, not in upper case.
    m.SetAppPath("D:\\New\\Tool", "D:\\New\\Tool\\run.exe");
    EXPECT_TRUE(m.ExpandMacros(text, TRUE, TRUE));
    EXPECT_STREQ("\"Dir\"=\"D:\\\\New\\\\Tool\\\\data\"", text);
}

TEST(PathMacros, ExpandTexts)
{
    struct Case {
        const char* name;
        const char* text;
        BOOL bApp;
        BOOL bDouble;
        const char* want;
        BOOL result;
    };
    // Values from the table come back in upper case and program paths as they were given. With
    // bDouble only the inserted value has its backslashes doubled; those already in the text stay
    // as they are. The result is FALSE when no macro was replaced, which includes a program macro
    // without bApp.
    const Case kCases[] = {
        {"folder", "$$P_WIN$$\\Fonts\\a.ttf", FALSE, FALSE, "C:\\WINDOWS\\Fonts\\a.ttf", TRUE},
        {"doubled", "\"$$P_APPDATA$$\\\\X\"", FALSE, TRUE,
         "\"C:\\\\DOCUMENTS AND SETTINGS\\\\ANN\\\\APPLICATION DATA\\\\X\"", TRUE},
        {"names", "\\\\$$P_COMPUTERNAME$$\\$$P_USERNAME$$", FALSE, FALSE, "\\\\BOX\\USER", TRUE},
        {"program macros", "$$P_APPPATHEXE$$ in $$P_APPPATH$$", TRUE, FALSE,
         "C:\\Tools\\My App\\app.exe in C:\\Tools\\My App", TRUE},
        {"program macros left without the flag", "$$P_APPPATH$$\\x", FALSE, FALSE, "$$P_APPPATH$$\\x", FALSE},
        {"nothing to expand", "C:\\Data", TRUE, FALSE, "C:\\Data", FALSE},
    };
    CBackupFilterManager m;
    LoadTable(m);
    m.SetAppPath("C:\\Tools\\My App", "C:\\Tools\\My App\\app.exe");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CString text = c.text;
        EXPECT_EQ(c.result, m.ExpandMacros(text, c.bApp, c.bDouble));
        EXPECT_STREQ(c.want, text);
    }
}

TEST(PathMacros, RoundTripsOnTheMachinesFolders)
{
    CBackupFilterManager m;
    LoadTable(m);
    char windir[MAX_PATH], temp[MAX_PATH];
    GetWindowsDirectoryA(windir, MAX_PATH);
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its answer with a backslash, which is why the texts below add file names
    // to temp directly but put a backslash after windir.
    m.AddMacro("$$P_WINTEMP$$", temp);
    const CString texts[] = {
        CString(windir) + "\\win.ini",
        CString(temp) + "work\\a.tmp",
        "copy \"" + CString(windir) + "\\system.ini\" \"" + CString(temp) + "b\"",
    };
    for (const CString& original : texts) {
        SCOPED_TRACE(original.GetString());
        CString text = original;
        ASSERT_TRUE(m.CollapseMacros(text, FALSE, FALSE));
        // No drive path may be left, so in the copy command both paths must have been collapsed,
        // not just the first.
        EXPECT_EQ(-1, text.Find(":\\"));
        ASSERT_TRUE(m.ExpandMacros(text, FALSE, FALSE));
        EXPECT_EQ(0, text.CompareNoCase(original)) << text.GetString();
    }
}

// Windows can give a long folder name a second, 8.3 form, and programs may store either one. Both
// must lead to the same macro.
TEST(PathMacros, ShortFormsOfFoldersCollapseToo)
{
    const std::string folder = qxtest::TestFolder() + "\\A Long Folder Name";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    char shortPath[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(folder.c_str(), shortPath, MAX_PATH));
    CString shortForm = shortPath;
    // If the volume makes no 8.3 names, the short form equals the long one and the rest would show
    // nothing, so the test stops here.
    ASSERT_NE(0, shortForm.CompareNoCase(folder.c_str())) << "the system gives this folder no 8.3 form";

    CBackupFilterManager m;
    m.ClearMacroTable();
    m.AddMacro("$$P_PERSONAL$$", folder.c_str());
    // Short forms are kept in upper case in a pair of arrays of their own, matched by index like
    // the long ones. With a single macro added, its entry is at 0.
    ASSERT_EQ(1, m.m_arrShortPaths.GetSize());
    shortForm.MakeUpper();
    EXPECT_STREQ(shortForm, m.m_arrShortPaths[0]);
    EXPECT_STREQ("$$P_PERSONAL$$", m.m_arrShortPathMacros[0]);

    CString text = CString(shortPath) + "\\Notes.txt";
    EXPECT_TRUE(m.CollapseMacros(text, FALSE, FALSE));
    EXPECT_STREQ("$$P_PERSONAL$$\\Notes.txt", text);
}

TEST(PathMacros, ProgramPathsAndTheirShortForms)
{
    const std::string folder = qxtest::TestFolder() + "\\Some Program Folder";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    const std::string file = folder + "\\Program File.exe";
    // The file has to exist because GetShortPathNameA fails for a missing path; its contents do
    // not matter here.
    qxtest::WriteFileBytes(file, "MZ");
    char shortFolder[MAX_PATH], shortFile[MAX_PATH];
    ASSERT_NE(0u, GetShortPathNameA(folder.c_str(), shortFolder, MAX_PATH));
    ASSERT_NE(0u, GetShortPathNameA(file.c_str(), shortFile, MAX_PATH));

    CBackupFilterManager m;
    m.ClearMacroTable();
    m.SetAppPath(folder.c_str(), file.c_str());
    // Compared with case: the program's short forms are kept as the system returns them, unlike
    // those of the table.
    EXPECT_STREQ(shortFolder, m.m_strAppPathShort);
    EXPECT_STREQ(shortFile, m.m_strAppPathExeShort);
    // The folder's short form is the beginning of the file's, so the file must again be tried
    // first to get $$P_APPPATHEXE$$.
    CString text = CString(shortFile) + " " + shortFolder + "\\x";
    EXPECT_TRUE(m.CollapseMacros(text, TRUE, FALSE));
    EXPECT_STREQ("$$P_APPPATHEXE$$ $$P_APPPATH$$\\x", text);

    // A program that is not on this machine has no 8.3 forms, so nothing of the
    // previous program's can match any more.
    m.SetAppPath("C:\\Missing Program", "C:\\Missing Program\\run.exe");
    EXPECT_TRUE(m.m_strAppPathShort.IsEmpty());
    EXPECT_TRUE(m.m_strAppPathExeShort.IsEmpty());
    text = shortFile;
    EXPECT_FALSE(m.CollapseMacros(text, TRUE, FALSE));
}

TEST(PathMacros, TextFileTypes)
{
    // Only the last extension of the file name counts, without regard to case. The dot in
    // "C:\a.b\noext" belongs to a folder and archive.c.bak ends in .bak, so neither is a text
    // file.
    struct Case {
        const char* path;
        BOOL text;
    };
    const Case kCases[] = {
        {"C:\\a\\export.REG", TRUE}, {"x.cpp", TRUE},      {"page.Htm", TRUE}, {"data.csv", TRUE},
        {"prog.exe", FALSE},         {"C:\\a.b\\noext", FALSE}, {"archive.c.bak", FALSE}, {"", FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.text, CBackupFilterManager::IsTextFileType(c.path));
    }
}

TEST(PathMacros, TextFileRoundTripKeepsLinesAndCase)
{
    CBackupFilterManager m;
    LoadTable(m);
    const std::string path = qxtest::TestFolder() + "\\settings.ini";
    // LF and CR LF line ends; the last line has none.
    qxtest::WriteFileBytes(path,
               "[Paths]\r\n"
               "Home=c:\\Documents and Settings\\Ann\\Application Data\\Tool\n"
               "Key=HKEY_CURRENT_USER\\User\r\n"
               "Win=C:\\Windows");
    CString p = path.c_str();
    // The file is rewritten under its own name, and each line keeps the line end it had. In the
    // Key line the user name is replaced where it stands as a component, but not inside
    // HKEY_CURRENT_USER.
    ASSERT_TRUE(m.FilterFile_Reverse(p, FALSE, FALSE));
    EXPECT_EQ("[Paths]\r\n"
              "Home=$$P_APPDATA$$\\Tool\n"
              "Key=HKEY_CURRENT_USER\\$$P_USERNAME$$\r\n"
              "Win=$$P_WIN$$",
              qxtest::ReadFileBytes(path));

    // Starts from the file that the first pass left. The folders and the user name come back in
    // upper case, and the rest of each line is unchanged.
    ASSERT_TRUE(m.FilterFile(p, FALSE, FALSE));
    EXPECT_EQ("[Paths]\r\n"
              "Home=C:\\DOCUMENTS AND SETTINGS\\ANN\\APPLICATION DATA\\Tool\n"
              "Key=HKEY_CURRENT_USER\\USER\r\n"
              "Win=C:\\WINDOWS",
              qxtest::ReadFileBytes(path));
}

TEST(PathMacros, Utf16RegistryFileStaysUtf16)
{
    CBackupFilterManager m;
    LoadTable(m);
    const std::string path = qxtest::TestFolder() + "\\export.reg";
    // A Cyrillic value that has no form in the ANSI code page must survive.
    qxtest::WriteFileBytes(path, Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n"
                           L"[HKEY_CURRENT_USER\\Software\\Tool]\r\n"
                           L"\"Dir\"=\"C:\\\\windows\\\\Fonts\"\r\n"
                           L"\"Name\"=\"\x0416\x0443\x043A\"\r\n"));
    CString p = path.c_str();
    // The last argument is TRUE because a registry export doubles the backslashes inside its
    // quoted values. Writing the result through the ANSI code page would lose the Cyrillic
    // letters, so the file must stay UTF-16 and keep its mark.
    ASSERT_TRUE(m.FilterFile_Reverse(p, FALSE, TRUE));
    EXPECT_EQ(Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n"
                    L"[HKEY_CURRENT_USER\\Software\\Tool]\r\n"
                    L"\"Dir\"=\"$$P_WIN$$\\\\Fonts\"\r\n"
                    L"\"Name\"=\"\x0416\x0443\x043A\"\r\n"),
              qxtest::ReadFileBytes(path));

    ASSERT_TRUE(m.FilterFile(p, FALSE, TRUE));
    EXPECT_EQ(Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n"
                    L"[HKEY_CURRENT_USER\\Software\\Tool]\r\n"
                    L"\"Dir\"=\"C:\\\\WINDOWS\\\\Fonts\"\r\n"
                    L"\"Name\"=\"\x0416\x0443\x043A\"\r\n"),
              qxtest::ReadFileBytes(path));
}

TEST(PathMacros, BinaryFileStringsAreRewrittenInPlace)
{
    CBackupFilterManager m;
    LoadTable(m);
    const std::string path = qxtest::TestFolder() + "\\tool.dat";
    // The length is spelled out because the data contains nulls; each number is the size of one
    // piece with its closing null, 55 bytes together.
    const std::string original("\x01\x02"                      // header bytes
                               "C:\\Windows\\tool.ini\0"        // a path, 20 bytes
                               "user\0"                         // the user name alone
                               "\"user\"\0"                     // quoted
                               "Super\x05user\0"                // after a control byte: one string
                               "superuser\0",                   // a word that only ends in it
                               2 + 20 + 5 + 7 + 11 + 10);
    qxtest::WriteFileBytes(path, original);
    CString p = path.c_str();
    ASSERT_TRUE(m.FilterFile_Reverse(p, FALSE, FALSE));
    // Each string grows or shrinks to fit its macro and the bytes after it move: the path goes
    // from 20 bytes to 19, the name from 5 to 15, and the file from 55 to 74. Nothing is padded or
    // cut to keep the old size.
    const std::string collapsed("\x01\x02"
                                "$$P_WIN$$\\tool.ini\0"
                                "$$P_USERNAME$$\0"
                                "\"$$P_USERNAME$$\"\0"
                                "Super\x05user\0"
                                "superuser\0",
                                2 + 19 + 15 + 17 + 11 + 10);
    EXPECT_EQ(collapsed, qxtest::ReadFileBytes(path));

    // The macro's dollar signs begin the string.
    ASSERT_TRUE(m.FilterFile(p, FALSE, FALSE));
    // The file is back at 55 bytes, as the table's values are as long as the original texts and
    // differ from them in case alone.
    const std::string expanded("\x01\x02"
                               "C:\\WINDOWS\\tool.ini\0"
                               "USER\0"
                               "\"USER\"\0"
                               "Super\x05user\0"
                               "superuser\0",
                               2 + 20 + 5 + 7 + 11 + 10);
    EXPECT_EQ(expanded, qxtest::ReadFileBytes(path));
}

TEST(PathMacros, FilesWithoutAMatchAreNotRewritten)
{
    CBackupFilterManager m;
    LoadTable(m);
    const std::string folder = qxtest::TestFolder();
    // UTF-16 without its mark, with U+010A, whose first byte is a line feed.
    const wchar_t* unmarked = L"C:\\User\\x\x010A\r\nend";
    // Copied byte by byte without a mark, so U+010A lies in the file as 0A 01.
    const std::string utf16(reinterpret_cast<const char*>(unmarked), wcslen(unmarked) * 2);
    struct Case { const char* name; std::string bytes; };
    // The prefixed.bin literal is cut before "Box" and "ab" because B and a are hex digits and
    // would be read as part of the escape before them. Its pieces are 2, 4, 1, 3, 2 and 2 bytes,
    // 14 in all.
    const Case kCases[] = {
        {"plain.ini", "[a]\nb=c\r\nno line end"},
        {"unmarked.txt", utf16},
        {"marked.reg", Utf16(L"[HKEY_CURRENT_USER\\Software]\n")},
        // The user's name inside length-prefixed strings: a length byte is no edge.
        {"prefixed.bin", std::string("\x00\x04User\x03" "Box\x00\x02" "ab", 14)},
        {"empty.txt", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "\\" + c.name;
        qxtest::WriteFileBytes(path, c.bytes);
        // FILE_WRITE_ATTRIBUTES is enough to set the times and gives no access to the contents.
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        FILETIME old = {0x12345600, 0x01C00000};
        SetFileTime(h, NULL, NULL, &old);
        CloseHandle(h);
        CString p = path.c_str();
        for (BOOL bExpand : {FALSE, TRUE}) {
            // TRUE here means that the file was handled without an error, even if nothing matched;
            // CollapseMacros, in contrast, returns FALSE for an unchanged text.
            ASSERT_TRUE(bExpand ? m.FilterFile(p, TRUE, FALSE) : m.FilterFile_Reverse(p, FALSE, FALSE));
            EXPECT_EQ(c.bytes, qxtest::ReadFileBytes(path));
            WIN32_FILE_ATTRIBUTE_DATA data = {};
            ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
            EXPECT_EQ(old.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
            EXPECT_EQ(old.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
        }
    }
}

// Here a macro does replace text, so the contents change while the write time and the attributes
// must be carried over. The read-only flag must not stop the rewrite either.
TEST(PathMacros, RewrittenFileKeepsItsTimeAndAttributes)
{
    CBackupFilterManager m;
    LoadTable(m);
    const std::string path = qxtest::TestFolder() + "\\kept.ini";
    qxtest::WriteFileBytes(path, "Dir=C:\\Windows\n");
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    FILETIME written = {0x22222200, 0x01C10000};
    SetFileTime(h, NULL, NULL, &written);
    CloseHandle(h);
    const DWORD kAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), kAttributes));

    CString p = path.c_str();
    ASSERT_TRUE(m.FilterFile_Reverse(p, FALSE, FALSE));
    EXPECT_EQ("Dir=$$P_WIN$$\n", qxtest::ReadFileBytes(path));
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    // Wine reports the archive bit on every file, so only the others are compared.
    EXPECT_EQ(kAttributes, data.dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(written.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(written.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
    // The read-only flag is taken off again, since it would keep the file from being deleted
    // later.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(PathMacros, FilesThatCannotBeRewritten)
{
    CBackupFilterManager m;
    LoadTable(m);
    // Takes the place of the program's logger until the end of the test, so the messages of the
    // failing calls can be read from m_text.
    CapturedLog log;
    const std::string folder = qxtest::TestFolder();
    CString missingText = (folder + "\\missing.txt").c_str();
    CString missingBinary = (folder + "\\missing.bin").c_str();
    EXPECT_FALSE(m.FilterFile_Reverse(missingText, FALSE, FALSE));
    EXPECT_NE(std::string::npos, log.m_text.find("Failed to open file: " + folder + "\\missing.txt"));
    // The file type decides what a missing file means: one with a text extension gives FALSE and a
    // message, any other counts as nothing to do.
    EXPECT_TRUE(m.FilterFile_Reverse(missingBinary, FALSE, FALSE)) << "left alone";

    // The rewritten copy cannot take the place of a file that another program
    // holds open: FALSE, and the old text is kept, read-only as it was.
    const std::string path = folder + "\\locked.txt";
    qxtest::WriteFileBytes(path, "C:\\Windows\r\n");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // This handle shares reading only, so the file can still be read and a changed copy prepared,
    // but Windows refuses to replace it while the handle is open.
    HANDLE hOther = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOther);
    CString p = path.c_str();
    EXPECT_FALSE(m.FilterFile_Reverse(p, FALSE, FALSE));
    CloseHandle(hOther);
    EXPECT_EQ("C:\\Windows\r\n", qxtest::ReadFileBytes(path));
    EXPECT_NE(0u, GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(std::string::npos, log.m_text.find("Failed to rename file: ")) << log.m_text;
    EXPECT_NE(std::string::npos, log.m_text.find(" to " + path)) << log.m_text;

    WIN32_FIND_DATAA fd;
    // Searches the file's own folder for leftover copies, which must be removed when the swap
    // fails as well.
    HANDLE h = FindFirstFileA((folder + "\\qxf*.tmp").c_str(), &fd);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h) << "no temporary file is left behind";
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
}
