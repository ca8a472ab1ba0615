/*
 * Feeds path and command line text to CPathParser and compares the parts it hands back with
 * literal strings, with _splitpath, or with what Win32 reports for the same file or process. Table
 * tests name the running case through SCOPED_TRACE, so a failure points at its row. Two helpers
 * flatten the folder list and the switch list into one string each, which lets a single
 * expectation cover count, order and content. The tests on text come first; the process and disk
 * tests need a running module and a folder they can write to.
 */
#include "CPathParser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the folders by index with bars and none in front, so C:\a\b\f gives "a|b" and a path
// without folders gives an empty string.
std::string Components(CPathParser& p)
{
    std::string s;
    for (int i = 0; i < p.GetFolderCount(); ++i)
        s += std::string(i ? "|" : "") + std::string(p.GetFolder(i));
    return s;
}

// TRUE asks GetArguments for the name at an index and FALSE for its value. A switch without a
// value shows as "s=", a value without a switch as "=value1".
std::string Switches(CPathParser& p)
{
    std::string s;
    for (int i = 0; i < p.GetSwitchCount(); ++i)
        s += std::string(i ? "|" : "") + std::string(p.GetArguments(i, TRUE)) + "=" +
             std::string(p.GetArguments(i, FALSE));
    return s;
}

TEST(PathParserTest, SplitsPaths)
{
    struct Case
    {
        const char* name;
        const char* text;
        // When TRUE, the last component counts as a folder even without a final backslash: C:\a\b
        // gives the folders a and b and no file name.
        BOOL bFolderOnly;
        BOOL bHasArguments;
        const char* drive;
        const char* folder;
        const char* components;
        const char* fileName;
        const char* extension;
        // A bare file name and the empty text are expected to be FALSE here; in this table only
        // a\b\c.txt, which has folders but no root, is relative.
        BOOL relative;
        BOOL hasDrive;
        // Forward slashes come back as backslashes, outer quotes and switches are gone, and a
        // folder-only path ends in a backslash.
        const char* path;  // rebuilt
    };
    // The extension starts after the last dot, so file.tar.gz splits into file.tar and gz, the dot
    // belonging to neither. In a UNC path the server and share count as ordinary folders, giving
    // "server|share|dir" with an empty drive.
    const Case kCases[] = {
        {"two extensions", "C:\\dir\\sub\\file.tar.gz", FALSE, FALSE, "C:", "\\dir\\sub\\", "dir|sub", "file.tar",
         "gz", FALSE, TRUE, "C:\\dir\\sub\\file.tar.gz"},
        {"forward slashes", "C:/dir/sub/file.tar.gz", FALSE, FALSE, "C:", "\\dir\\sub\\", "dir|sub", "file.tar",
         "gz", FALSE, TRUE, "C:\\dir\\sub\\file.tar.gz"},
        {"relative", "a\\b\\c.txt", FALSE, FALSE, "", "a\\b\\", "a|b", "c", "txt", TRUE, FALSE, "a\\b\\c.txt"},
        {"UNC", "\\\\server\\share\\dir\\f.doc", FALSE, FALSE, "", "\\\\server\\share\\dir\\", "server|share|dir",
         "f", "doc", FALSE, FALSE, "\\\\server\\share\\dir\\f.doc"},
        {"rooted without drive", "\\Windows\\System\\x.dll", FALSE, FALSE, "", "\\Windows\\System\\",
         "Windows|System", "x", "dll", FALSE, FALSE, "\\Windows\\System\\x.dll"},
        {"folder only", "C:\\a\\b", TRUE, FALSE, "C:", "\\a\\b\\", "a|b", "", "", FALSE, TRUE, "C:\\a\\b\\"},
        {"folder only with final backslash", "C:\\a\\b\\", TRUE, FALSE, "C:", "\\a\\b\\", "a|b", "", "", FALSE,
         TRUE, "C:\\a\\b\\"},
        {"quoted", "\"C:\\Program Files\\x.exe\"", FALSE, FALSE, "C:", "\\Program Files\\", "Program Files", "x",
         "exe", FALSE, TRUE, "C:\\Program Files\\x.exe"},
        {"no extension", "C:\\bin\\tool", FALSE, FALSE, "C:", "\\bin\\", "bin", "tool", "", FALSE, TRUE,
         "C:\\bin\\tool"},
        {"file name alone", "readme.txt", FALSE, FALSE, "", "", "", "readme", "txt", FALSE, FALSE, "readme.txt"},
        {"drive alone", "C:", FALSE, FALSE, "C:", "", "", "", "", FALSE, FALSE, "C:"},
        {"empty", "", FALSE, FALSE, "", "", "", "", "", FALSE, FALSE, ""},
        {"command line", "\"C:\\Program Files\\Quill\\QXRST.exe\" /s -job \"My Job\"", FALSE, TRUE, "C:",
         "\\Program Files\\Quill\\", "Program Files|Quill", "QXRST", "exe", FALSE, TRUE,
         "C:\\Program Files\\Quill\\QXRST.exe"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CPathParser p(c.text, c.bFolderOnly, c.bHasArguments);
        EXPECT_STREQ(c.drive, p.GetDrive());
        // Index -1 asks for the whole folder text with its outer backslashes, not for one
        // component.
        EXPECT_STREQ(c.folder, p.GetFolder(-1));
        EXPECT_EQ(c.components, Components(p));
        EXPECT_STREQ(c.fileName, p.GetFileName());
        EXPECT_STREQ(c.extension, p.GetExtensionName());
        EXPECT_EQ(c.relative, p.IsRelative());
        EXPECT_EQ(c.hasDrive, p.HasDrive());
        EXPECT_STREQ(c.path, p.GetPath(FALSE, FALSE));
        EXPECT_STREQ(c.path, p.GetFullPath());
        // TRUE as the second argument returns the input untouched, with its quotes, forward
        // slashes and switches.
        EXPECT_STREQ(c.text, p.GetPath(FALSE, TRUE));
    }
}

// The runtime library supplies the expected values, so a new path needs no hand-written result.
// Unlike the getters checked above, this split keeps the dot in the extension and leaves forward
// slashes as they are.
TEST(PathParserTest, SplitsAsTheRuntimeLibrary)
{
    // The paths probe the borders between parts: in dir.d\name the dot lies before the last
    // separator and must not start an extension, and C:file.txt has a drive but no folder.
    const char* const kPaths[] = {
        "C:\\dir\\sub\\file.tar.gz", "C:/dir/sub/file", "C:file.txt", "\\\\srv\\share\\", ".profile",
        "dir.d\\name", "a/b.c/d", "C:", "", "..", "dir\\..\\x.", "name.", "\\", "x:y:z.q",
    };
    for (const char* path : kPaths) {
        SCOPED_TRACE(path);
        // _splitpath is not told the buffer sizes, so a path added above must keep each part
        // within these limits.
        char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(path, drive, dir, name, ext);
        CString d, f, n, e;
        CPathParser::SplitPath(path, d, f, n, e);
        EXPECT_STREQ(drive, d);
        EXPECT_STREQ(dir, f);
        EXPECT_STREQ(name, n);
        EXPECT_STREQ(ext, e);
    }
}

TEST(PathParserTest, FolderPathsAndParts)
{
    CPathParser p("C:\\a\\b\\f");
    // An index gives the path from the drive down to that folder, without a final backslash. Past
    // the last folder the result is empty, while -1 gives the folder text without the drive.
    EXPECT_STREQ("C:\\a", p.GetFolderPath(0));
    EXPECT_STREQ("C:\\a\\b", p.GetFolderPath(1));
    EXPECT_STREQ("", p.GetFolderPath(2));
    EXPECT_STREQ("\\a\\b\\", p.GetFolderPath(-1));
    EXPECT_STREQ("", p.GetFolder(2));
    EXPECT_STREQ("C:\\a\\b\\", p.GetDriveFolder());
    EXPECT_STREQ("", p.GetExtension());
    EXPECT_STREQ("f", p.GetFileNameExt());

    CPathParser unc("\\\\server\\share\\dir\\f.doc");
    // Index 1 is the share, since the server is folder 0; the two leading backslashes are kept.
    EXPECT_STREQ("\\\\server\\share", unc.GetFolderPath(1));
    EXPECT_STREQ(".doc", unc.GetExtension());
    // TRUE yields the server name of a UNC path. The relative path below has neither a server nor
    // a drive, so both forms give an empty string.
    EXPECT_STREQ("server", unc.GetVolumeLabel(TRUE));

    CPathParser relative("a\\b\\c.txt");
    EXPECT_STREQ("", relative.GetVolumeLabel(FALSE));
    EXPECT_STREQ("", relative.GetVolumeLabel(TRUE));
}

TEST(PathParserTest, SwitchesOfTheArgumentText)
{
    struct Case
    {
        const char* name;
        const char* arguments;
        const char* switches;  // name=value|...
        const char* rebuilt;   // shows each switch's sign
    };
    // A word without a sign becomes the value of the switch before it: in "/a /b c" the c goes to
    // b and a stays empty. With an unclosed quote the switch survives but its value is dropped.
    const Case kCases[] = {
        {"quoted value", "/s -job \"My Job\"", "s=|job=My Job", "/s -job \"My Job\""},
        {"value without switch", "value1 /x", "=value1|x=", "value1 /x"},
        {"name then name with value", "/a /b c", "a=|b=c", "/a /b c"},
        {"outer and inner blanks", "   /a    b   ", "a=b", "/a b"},
        {"unclosed quote stops", "-job \"unterminated", "job=", "-job"},
        {"both signs: the dash wins", "-/mixed v", "mixed=v", "-mixed v"},
        {"quote right after a switch", "/job\"My Job\"", "job=My Job", "/job \"My Job\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CPathParser p;
        p.SetArguments(c.arguments);
        EXPECT_EQ(c.switches, Switches(p));
        // The text is handed back as it was until a switch changes.
        EXPECT_STREQ(c.arguments, p.GetArguments(-1));
        // Adding a switch and taking it out again leaves the list as it was, but forces the text
        // to be built anew from it. Extra blanks then shrink to one, and quotes surround only
        // values that hold a blank.
        p.SetSwitch("zz", "1");
        p.RemoveSwitch(p.FindSwitch("ZZ"));
        EXPECT_STREQ(c.rebuilt, p.GetArguments(-1));
        // The rebuilt text must parse to the same list, or a changed command line would mean
        // something else when read again.
        CPathParser again;
        again.SetArguments(p.GetArguments(-1));
        EXPECT_EQ(c.switches, Switches(again));
    }
}

TEST(PathParserTest, ChangingSwitchesRebuildsTheArguments)
{
    CPathParser p("\"C:\\Program Files\\Quill\\QXRST.exe\" /s -job \"My Job\"", FALSE, TRUE);
    EXPECT_STREQ("C:\\Program Files\\Quill\\QXRST.exe", p.GetPath(FALSE, FALSE));
    EXPECT_STREQ("s=|job=My Job", Switches(p).c_str());
    // The lookup ignores the sign, the case and, as the next line shows, blanks inside the name.
    // It returns the index, or -1 when nothing matches.
    EXPECT_EQ(1, p.FindSwitch("-JOB"));
    EXPECT_EQ(1, p.FindSwitch("/j o b"));
    EXPECT_EQ(-1, p.FindSwitch("e"));

    // An existing switch keeps its place and its dash though the name is given without a sign; a
    // new one goes to the end with the sign it was given.
    p.SetSwitch("job", "Weekly");
    EXPECT_STREQ("/s -job Weekly", p.GetArguments(-1));
    p.SetSwitch("-v", "two words");
    EXPECT_STREQ("/s -job Weekly -v \"two words\"", p.GetArguments(-1));
    p.SetSwitch("/n", "");
    // Removal moves later switches down: job becomes 0, v 1 and n 2. Index 7 below is therefore
    // out of range and must change nothing.
    p.RemoveSwitch(0);
    EXPECT_STREQ("-job Weekly -v \"two words\" /n", p.GetArguments(-1));
    EXPECT_STREQ("C:\\Program Files\\Quill\\QXRST.exe -job Weekly -v \"two words\" /n", p.GetPath(TRUE, FALSE));
    p.RemoveSwitch(7);
    EXPECT_EQ(3, p.GetSwitchCount());
    EXPECT_STREQ("", p.GetArguments(3, TRUE));

    // Assigning after the changes shows that the copy takes over the edited switches as well as
    // the path parts.
    CPathParser copy;
    copy = p;
    EXPECT_STREQ("-job Weekly -v \"two words\" /n", copy.GetArguments(-1));
    EXPECT_STREQ("QXRST", copy.GetFileName());
    EXPECT_EQ(2, copy.GetFolderCount());
}

TEST(PathParserTest, RelativeAndAbsolute)
{
    struct Case
    {
        const char* name;
        const char* path;
        const char* base;
        const char* absolute;
        const char* from;
        const char* relative;
    };
    // Each row runs both calls, and the one that does not fit the path must give an empty string:
    // a relative path has no relative form, an absolute one is not joined to a base. From C:\a\d,
    // one step up reaches C:\a, hence ..\b\c.txt.
    const Case kCases[] = {
        {"up one", "..\\b\\c.txt", "C:\\x\\y", "C:\\x\\b\\c.txt", "C:\\x", ""},
        {"base with final backslash", "sub\\c.txt", "C:\\x\\", "C:\\x\\sub\\c.txt", "C:\\x", ""},
        {"empty base", "sub\\c.txt", "", "", "C:\\x", ""},
        {"absolute below", "C:\\a\\b\\c.txt", "C:\\x", "", "C:\\a", "b\\c.txt"},
        {"absolute beside", "C:\\a\\b\\c.txt", "C:\\x", "", "C:\\a\\d", "..\\b\\c.txt"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CPathParser p(c.path);
        EXPECT_STREQ(c.absolute, p.GetAbsolutePath(c.base));
        EXPECT_STREQ(c.relative, p.GetRelativePath(c.from));
    }
}

TEST(PathParserTest, LongTextIsKeptWhole)
{
    // The folder is 3 + 151 + 151 = 305 characters, more than MAX_PATH (260), while parsing must
    // still keep all of it.
    std::string folder = "C:\\" + std::string(150, 'a') + "\\" + std::string(150, 'b') + "\\";
    std::string text = "\"" + folder + "file.txt\" /x y";
    CPathParser p(text.c_str(), FALSE, TRUE);
    EXPECT_EQ(folder + "file.txt", std::string(p.GetPath(FALSE, FALSE)));
    EXPECT_EQ(2, p.GetFolderCount());
    EXPECT_STREQ("x=y", Switches(p).c_str());
    // The shell's path calls take no more than a path buffer: a longer path
    // or folder gives no answer rather than one made from a cut-off text.
    EXPECT_STREQ("", p.GetRelativePath(folder.substr(0, 153).c_str()));
    // Here the path is short and the folder passed in is too long, at 305 + 302 characters; the
    // call before had it the other way round.
    CPathParser shortPath("C:\\x\\f.txt");
    EXPECT_STREQ("", shortPath.GetRelativePath((folder + folder.substr(3)).c_str()));
    CPathParser relative((folder.substr(3) + "f.txt").c_str());
    EXPECT_STREQ("", relative.GetAbsolutePath("C:\\"));
}

// The number passed to the constructor picks the source: 1 the module's path, 0 the command line.
// Another number, such as 7, leaves the parser empty.
TEST(PathParserTest, OwnProcess)
{
    char module[MAX_PATH] = "";
    GetModuleFileNameA(NULL, module, MAX_PATH);
    CPathParser program(1);
    EXPECT_STREQ(module, program.GetPath(FALSE, FALSE));
    EXPECT_EQ(0, program.GetSwitchCount());
    CPathParser commandLine(0);
    // Only the file names are compared, without case, because a command line may name the program
    // by a relative path or in other letters.
    EXPECT_EQ(0, commandLine.GetFileNameExt().CompareNoCase(program.GetFileNameExt()));
    CPathParser none(7);
    EXPECT_STREQ("", none.GetPath(FALSE, TRUE));
}

TEST(PathParserTest, FilesOnDisk)
{
    // Blanks and a name of more than eight characters let the short form differ from the long one
    // where the volume makes short names.
    std::string dir = qxtest::TestFolder() + "\\Long Folder Name\\";
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), NULL));
    std::string file = dir + "some data.bin";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // Sparse on the host: five gigabytes and a few bytes without writing them.
    LARGE_INTEGER size;
    // The size needs both halves: 5368709243 is 1 in the high DWORD and 1073741947 in the low one.
    size.QuadPart = 5LL * 1024 * 1024 * 1024 + 123;
    ASSERT_TRUE(SetFilePointerEx(h, size, NULL, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    // The handle was opened without sharing, so it must be closed before the parser looks at the
    // file.
    CloseHandle(h);

    CPathParser p(file.c_str());
    EXPECT_TRUE(p.FileExists());
    EXPECT_TRUE(p.FolderExists());
    DWORD lowHigh[2] = {0, 0};
    ASSERT_TRUE(p.GetFileSize(lowHigh));
    // Element 0 is the low half and 1 the high half. The cast comes before the shift because a
    // DWORD cannot be shifted by 32 bits.
    EXPECT_EQ(size.QuadPart, (static_cast<long long>(lowHigh[1]) << 32) + lowHigh[0]);

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data));
    CTime written;
    // Selector 2 is the last write time; 3 is out of range and is refused. Both sides are compared
    // as CTime, in whole seconds.
    ASSERT_TRUE(p.GetFileTime(written, 2));
    EXPECT_EQ(CTime(data.ftLastWriteTime).GetTime(), written.GetTime());
    EXPECT_FALSE(p.GetFileTime(written, 3));

    char shortPath[MAX_PATH] = "";
    ASSERT_GT(GetShortPathNameA(file.c_str(), shortPath, MAX_PATH), 0u);
    EXPECT_STREQ(shortPath, p.GetShortPath());
    CPathParser fromShort(shortPath);
    EXPECT_EQ(0, fromShort.GetLongPath().CompareNoCase(file.c_str()));

    // Parsed as a folder there is no file name, so FileExists is FALSE although the directory is
    // there.
    CPathParser folder(dir.c_str(), TRUE);
    EXPECT_FALSE(folder.HasFileName());
    EXPECT_FALSE(folder.FileExists());
    EXPECT_TRUE(folder.FolderExists());

    CPathParser missing((dir + "missing.txt").c_str());
    EXPECT_FALSE(missing.FileExists());
    EXPECT_FALSE(missing.GetFileSize(lowHigh));
    EXPECT_FALSE(missing.GetFileTime(written, 0));
    EXPECT_STREQ("", missing.GetShortPath());

    // GetVolumeInformation wants a root with its final backslash, which GetDrive leaves out.
    char label[256] = "";
    ASSERT_TRUE(GetVolumeInformationA((std::string(p.GetDrive()) + "\\").c_str(), label, sizeof(label), NULL,
                                      NULL, NULL, NULL, 0));
    EXPECT_STREQ(label, p.GetVolumeLabel(FALSE));
}

TEST(PathParserTest, TrailingBackslashHelpers)
{
    struct Case
    {
        const char* text;
        BOOL forward;
        const char* added;
        const char* removed;
    };
    const Case kCases[] = {
        {"", FALSE, "", ""},
        {"C:", FALSE, "C:\\", "C:"},
        {"C:\\a", FALSE, "C:\\a\\", "C:\\a"},
        {"C:\\a\\", FALSE, "C:\\a\\", "C:\\a"},
        {"dir/sub/", FALSE, "dir/sub/", "dir/sub"},
        {"ftp/dir", TRUE, "ftp/dir/", "ftp/dir"},
        {"a\\\\", FALSE, "a\\\\", "a\\"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.added, AddTrailingBackslash(c.text, c.forward));
        EXPECT_STREQ(c.removed, RemoveTrailingBackslash(c.text));
    }
}

}  // namespace
