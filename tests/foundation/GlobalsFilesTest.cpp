/*
 * Checks what theGlobals does with sizes, names, temporary items, folder listings, deletion,
 * writing, resources and disk space. Tests that change the disk prepare a tree below
 * qxtest::TestFolder, call the method and compare the sorted entries with what should be left. For
 * linked folders, a hook set through SetFolderEntryHook marks the path held in g_linkedFolder. The
 * race for temporary folders starts this same program twice; the children take their orders from
 * an environment variable, wait for a shared event and write lists that the parent compares.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <objbase.h>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "CGlobals.h"
#include "FileFunctions.h"
#include "TestSupport.h"

namespace {

// The text is written by its size, so it may contain nulls. Attributes are set after the handle is
// closed; with 0 the file keeps those it was created with.
void Touch(const std::string& path, const std::string& text = "x", DWORD attr = 0)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, NULL);
    CloseHandle(h);
    if (attr)
        SetFileAttributesA(path.c_str(), attr);
}

// True for folders as well as files.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Returns the bytes unchanged, nulls included. A file that cannot be opened gives the text
// <missing>, so a comparison reports it as an ordinary difference.
std::string ReadAll(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(GetFileSize(h, NULL), '\0');
    DWORD got = 0;
    ReadFile(h, &data[0], static_cast<DWORD>(data.size()), &got, NULL);
    CloseHandle(h);
    return data;
}

// Sorted because the order in which a folder lists its entries depends on the file system. The
// sort goes by character code, so capitals come before small letters.
std::vector<std::string> Sorted(const CStringArray& a)
{
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i].GetString());
    std::sort(v.begin(), v.end());
    return v;
}

// Names of one level only, hidden and system entries included. A missing folder gives the same
// empty list as an empty one, so a test that expects no entries should also check that the folder
// exists.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, ".."))
            names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(GlobalsFiles, FormatSize)
{
    struct Case { __int64 bytes; const char* want; };
    // The unit changes above a power of 1024, not at it: 1024 stays in bytes, while 1025 / 1024
    // gives 1.00 KB. In the same way 1048576 is still 1024.00 KB.
    const Case kCases[] = {
        {0, "0 Bytes"},
        {1024, "1024 Bytes"},
        {1025, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {1073741824, "1024.00 MB"},
        {5368709120LL, "5.00 GB"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_STREQ(c.want, theGlobals.FormatSize(c.bytes));
    }
}

TEST(GlobalsFiles, ParseSize)
{
    struct Case { const char* text; unsigned __int64 want; };
    // A number, a blank and a unit in short or long form, in any case; blanks around them do not
    // matter. 600 mb is 600 * 1048576 = 629145600. 2 GB is already one more than a signed 32-bit
    // integer can hold, and an unknown unit gives 0.
    const Case kCases[] = {
        {"  2 GB  ", 2147483648ULL},
        {"600 mb", 629145600ULL},
        {"400 megabyte", 419430400ULL},
        {"3 KiloByte", 3072},
        {"12 bytes", 12},
        {"7 byte", 7},
        {"1.5 GB", 1073741824ULL},  // the number ends at the dot
        {"10 furlongs", 0},
        {"0 MB", 0},
        {"400MB", 0},  // no blank: the whole text is taken as the unit
        {"", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.want, theGlobals.ParseSize(c.text));
    }
}

TEST(GlobalsFiles, HashTableSize)
{
    struct Case { int count; BYTE extra; int want; };
    // The size lies above the count: 100 gives 127, but 127 itself moves on to 251. The extra asks
    // for more room, so 100 with 50 gives 251 as well. 2147483647 is the largest int, so there the
    // result stops growing.
    const Case kCases[] = {
        {0, 0, 1}, {1, 0, 2}, {100, 0, 127}, {100, 50, 251}, {127, 0, 251}, {2147483647, 0, 2147483647},
        {2000000000, 20, 2147483647},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(c.want, theGlobals.GetHashTableSize(c.count, c.extra));
    }
}

TEST(GlobalsFiles, Names)
{
    for (const char* bad : {"a\\b", "a/b", "c:", "a*", "a?", "<a", "a>", "a|b"})
        EXPECT_FALSE(theGlobals.IsValidFileName(bad)) << bad;
    EXPECT_TRUE(theGlobals.IsValidFileName("My job 2004.qxr"));

    CStringArray used;
    EXPECT_STREQ("Job", theGlobals.GetUniqueName("Job", used));
    used.Add("Job");
    // Differs in case from Job(1) but still takes that number, so the next free name is Job(2).
    // The new name keeps the spelling that was asked for.
    used.Add("job(1)");
    EXPECT_STREQ("Job(2)", theGlobals.GetUniqueName("Job", used));
    EXPECT_STREQ("Other", theGlobals.GetUniqueName("Other", used));
    int index = -1;
    EXPECT_TRUE(theGlobals.FindInArray(used, "JOB(1)", &index));
    EXPECT_EQ(1, index);
    // GetUniqueName only proposed Job(2) and did not add it to the array.
    EXPECT_FALSE(theGlobals.FindInArray(used, "Job(2)", &index));
}

TEST(GlobalsFiles, UniqueFileName)
{
    std::string root = qxtest::TestFolder();
    Touch(root + "\\report.html");
    Touch(root + "\\report(1).html");
    Touch(root + "\\sales.2004.qxr");
    CreateDirectoryA((root + "\\folder").c_str(), NULL);
    struct Case { std::string path, want; };
    // The number goes before the last dot, so sales.2004.qxr becomes sales.2004(1).qxr. For
    // report.html the number 1 is taken and 2 is used. An existing folder blocks a name just as a
    // file does.
    const Case kCases[] = {
        {root + "\\new.html", root + "\\new.html"},
        {root + "\\report.html", root + "\\report(2).html"},
        {root + "\\sales.2004.qxr", root + "\\sales.2004(1).qxr"},
        {root + "\\folder", root + "\\folder(1)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.want, std::string(theGlobals.GetUniqueFileName(c.path.c_str()).GetString()));
    }
}

TEST(GlobalsFiles, GuidStrings)
{
    CString braced = theGlobals.CreateGuidString(FALSE);
    WCHAR wide[64];
    // CLSIDFromString wants wide characters and the braced form, so parsing the text proves its
    // layout. The length of 38 is 32 digits, four hyphens and two braces.
    MultiByteToWideChar(CP_ACP, 0, braced, -1, wide, 64);
    GUID guid;
    EXPECT_EQ(S_OK, CLSIDFromString(wide, &guid)) << braced.GetString();
    EXPECT_EQ(38, braced.GetLength());
    CString bare = theGlobals.CreateGuidString(TRUE);
    EXPECT_TRUE(std::regex_match(bare.GetString(), std::regex("^[0-9A-Fa-f]{32}$"))) << bare.GetString();
    EXPECT_NE(bare, theGlobals.CreateGuidString(TRUE));
}

TEST(GlobalsFiles, TemporaryFoldersAndNames)
{
    std::string root = qxtest::TestFolder();
    CString folder = theGlobals.CreateTempFolder(root.c_str());
    // Skips the root and the backslash after it, which leaves the folder's own name.
    std::string name = std::string(folder.GetString()).substr(root.size() + 1);
    EXPECT_TRUE(std::regex_match(name, std::regex("^KBP[0-9A-Fa-f]+Temp$"))) << folder.GetString();
    EXPECT_EQ(std::vector<std::string>{name}, Entries(root));  // the .tmp file is gone

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // An empty parent stands for the system's temporary folder. GetTempPathA ends its path with a
    // backslash, so finding it at position 0 shows that the folder lies inside.
    CString inTemp = theGlobals.CreateTempFolder("");
    EXPECT_EQ(0, inTemp.Find(temp));
    EXPECT_TRUE(Exists(inTemp.GetString()));
    // This folder lies outside the test's own root, so it is removed here.
    RemoveDirectoryA(inTemp);

    // A given name is put behind the temporary path as it is; the cases below leave it empty and
    // get a made-up one.
    EXPECT_EQ(std::string(temp) + "KelvaneEXE_SFX1.exe",
              std::string(theGlobals.GetTempFilePath("KelvaneEXE_SFX1.exe", "").GetString()));
    struct Case { const char* ext; const char* pattern; };
    // Without an extension the name ends in .tmp, and an extension may come with or without its
    // dot.
    const Case kCases[] = {
        {"", "^QXR[0-9A-Fa-f]+\\.tmp$"},
        {".html", "^QXR[0-9A-Fa-f]+\\.html$"},
        {"eml", "^QXR[0-9A-Fa-f]+\\.eml$"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ext);
        CString path = theGlobals.GetTempFilePath("", c.ext);
        ASSERT_EQ(0, path.Find(temp));
        EXPECT_TRUE(std::regex_match(path.Mid(lstrlenA(temp)).GetString(), std::regex(c.pattern))) << path.GetString();
        // Only a name is handed out: no file may be left under it.
        EXPECT_FALSE(Exists(path.GetString()));
    }
}

TEST(GlobalsFiles, ListAndFindFiles)
{
    std::string root = qxtest::TestFolder();
    Touch(root + "\\a.txt");
    Touch(root + "\\b.log");
    Touch(root + "\\hidden.txt", "x", FILE_ATTRIBUTE_HIDDEN);
    Touch(root + "\\system.txt", "x", FILE_ATTRIBUTE_SYSTEM);
    CreateDirectoryA((root + "\\sub1").c_str(), NULL);
    CreateDirectoryA((root + "\\sub2").c_str(), NULL);
    SetFileAttributesA((root + "\\sub2").c_str(), FILE_ATTRIBUTE_HIDDEN);

    CStringArray out;
    // This entry must be gone after the call, since ListFolder replaces the contents of the array.
    // FindFiles, further down, adds to them.
    out.Add("old");
    // The last argument picks files (TRUE) or folders (FALSE), and the pattern counts for files
    // alone. Hidden and system files are left out, whereas the hidden folder sub2 is listed.
    EXPECT_TRUE(theGlobals.ListFolder(out, root.c_str(), "*.txt", TRUE));
    EXPECT_EQ(std::vector<std::string>{"a.txt"}, Sorted(out));
    EXPECT_TRUE(theGlobals.ListFolder(out, root.c_str(), "ignored", FALSE));
    EXPECT_EQ((std::vector<std::string>{"sub1", "sub2"}), Sorted(out));
    EXPECT_FALSE(theGlobals.ListFolder(out, (root + "\\missing").c_str(), "*.*", TRUE));
    // The two folders from the call before are still there, so a failed listing leaves the array
    // as it was.
    EXPECT_EQ(2, out.GetSize());

    CStringArray found;
    found.Add("kept");
    // TRUE stores full paths and FALSE bare names. The expected order relies on the root path
    // sorting before the word kept.
    EXPECT_TRUE(theGlobals.FindFiles(root.c_str(), found, "*.*", TRUE));
    EXPECT_EQ((std::vector<std::string>{root + "\\a.txt", root + "\\b.log", "kept"}), Sorted(found));
    EXPECT_TRUE(theGlobals.FindFiles(root.c_str(), found, "*.log", FALSE));
    // Three entries were there and one is added, so b.log stands at index 3, this time without its
    // folder. A pattern without a match returns FALSE.
    EXPECT_EQ(4, found.GetSize());
    EXPECT_STREQ("b.log", found[3]);
    EXPECT_FALSE(theGlobals.FindFiles(root.c_str(), found, "*.none", FALSE));

    // Only the two plain files go. Hidden and system files and both folders stay.
    theGlobals.DeleteFolderFiles(root.c_str());
    EXPECT_EQ((std::vector<std::string>{"hidden.txt", "sub1", "sub2", "system.txt"}), Entries(root));
}

TEST(GlobalsFiles, DeleteFolderContents)
{
    std::string root = qxtest::TestFolder();
    std::string tree = root + "\\tree";
    CreateFolder((tree + "\\sub\\deeper").c_str());
    Touch(tree + "\\top.txt", "x", FILE_ATTRIBUTE_READONLY);
    Touch(tree + "\\sub\\mid.txt", "x", FILE_ATTRIBUTE_HIDDEN);
    Touch(tree + "\\sub\\deeper\\low.txt");
    std::string elsewhere = root + "\\elsewhere";
    CreateDirectoryA(elsewhere.c_str(), NULL);
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    // Moves the process to another folder, so the check further down can show that the deletion
    // does not change the current directory.
    SetCurrentDirectoryA(elsewhere.c_str());

    // The second argument also deletes read-only files, the third goes into subfolders. Here
    // top.txt goes although it is read-only.
    EXPECT_TRUE(theGlobals.DeleteFolderContents(tree.c_str(), TRUE, FALSE));
    EXPECT_EQ(std::vector<std::string>{"sub"}, Entries(tree));  // folders stay without recursion

    // The call before deleted this file, so it is made again for the run without force.
    Touch(tree + "\\top.txt", "x", FILE_ATTRIBUTE_READONLY);
    // Keeping a read-only file is no failure, the result is still TRUE. The folder sub goes
    // together with the hidden file in it, so hidden files need no force.
    EXPECT_TRUE(theGlobals.DeleteFolderContents(tree.c_str(), FALSE, TRUE));
    EXPECT_EQ(std::vector<std::string>{"top.txt"}, Entries(tree));  // read-only kept without force

    EXPECT_TRUE(theGlobals.DeleteFolderContents(tree.c_str(), TRUE, TRUE));
    EXPECT_TRUE(Entries(tree).empty());
    // Entries would also be empty for a missing folder, so this shows that the folder itself is
    // kept.
    EXPECT_TRUE(Exists(tree));

    char now[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, now);
    EXPECT_STRCASEEQ(elsewhere.c_str(), now);
    // Leaves the test folder, because Windows will not remove a folder that is a process's current
    // directory.
    SetCurrentDirectoryA(before);
    EXPECT_FALSE(theGlobals.DeleteFolderContents((root + "\\missing").c_str(), TRUE, TRUE));
}

namespace {
std::string g_linkedFolder;
// Adds the link flag for the one path in g_linkedFolder and passes other attributes through
// unchanged. The comparison is exact, case included, so the path must be spelled just as the walk
// builds it.
DWORD ShowAsLink(const CString& path, DWORD attributes)
{
    return g_linkedFolder == path.GetString() ? attributes | FILE_ATTRIBUTE_REPARSE_POINT : attributes;
}
}  // namespace

// Wine cannot make a junction and does not list or follow its symbolic links,
// so a real folder is shown to the walk as a linked one.
TEST(GlobalsFiles, DeleteFolderContentsDoesNotEnterALinkedFolder)
{
    std::string tree = qxtest::TestFolder() + "\\tree";
    CreateFolder((tree + "\\linked").c_str());
    CreateFolder((tree + "\\plain").c_str());
    Touch(tree + "\\linked\\precious.txt");
    Touch(tree + "\\plain\\scrap.txt");
    Touch(tree + "\\top.txt");

    g_linkedFolder = tree + "\\linked";
    PFNFOLDERENTRYHOOK previous = SetFolderEntryHook(ShowAsLink);
    // The result is TRUE although the linked folder remains. The ordinary folder and the file
    // beside it must be gone.
    EXPECT_TRUE(theGlobals.DeleteFolderContents(tree.c_str(), TRUE, TRUE));
    // The earlier hook is put back right after the call, so later tests see the real attributes.
    SetFolderEntryHook(previous);
    // The link is only removed (a real one goes; this folder, not being
    // empty, stays); nothing behind it is touched.
    EXPECT_EQ(std::vector<std::string>{"linked"}, Entries(tree));
    EXPECT_EQ(std::vector<std::string>{"precious.txt"}, Entries(tree + "\\linked"));
}

// A top folder that is itself linked is not emptied: what it points at is
// somebody else's.
TEST(GlobalsFiles, DeleteFolderContentsRefusesALinkedTopFolder)
{
    std::string tree = qxtest::TestFolder() + "\\linked";
    CreateFolder((tree + "\\sub").c_str());
    Touch(tree + "\\precious.txt");
    Touch(tree + "\\sub\\deep.txt");

    g_linkedFolder = tree;
    PFNFOLDERENTRYHOOK previous = SetFolderEntryHook(ShowAsLink);
    // Both the result and the untouched tree count: the refusal has to come before the first entry
    // is deleted.
    EXPECT_FALSE(theGlobals.DeleteFolderContents(tree.c_str(), TRUE, TRUE));
    SetFolderEntryHook(previous);
    EXPECT_EQ((std::vector<std::string>{"precious.txt", "sub"}), Entries(tree));
    EXPECT_EQ(std::vector<std::string>{"deep.txt"}, Entries(tree + "\\sub"));
}

namespace {
const char kRaceVariable[] = "QX_TEMP_FOLDER_RACE";
// Folders made by each child, so the parent test expects 300 in all.
const int kRaceFolders = 150;
}  // namespace

// Run by TwoProcessesGetTheirOwnTempFolders in two processes at once: makes
// temporary folders in the parent named by the variable ("event|parent|list")
// once the event is set, and writes their paths to the list.
TEST(GlobalsFiles, DISABLED_TempFolderRaceChild)
{
    char value[MAX_PATH * 2] = "";
    // The DISABLED_ prefix keeps this test out of an ordinary run. If it is started by hand
    // without the variable, it stops here.
    ASSERT_NE(0u, GetEnvironmentVariableA(kRaceVariable, value, sizeof(value)));
    const std::string text(value);
    // A vertical bar cannot occur in a Windows path, so it separates the parts without escaping.
    // In "E|C:\w|C:\l.txt" the bars are at 1 and 6, and the parent is the four characters from 2.
    const size_t first = text.find('|');
    const size_t second = text.find('|', first + 1);
    const std::string parent = text.substr(first + 1, second - first - 1);
    const std::string list = text.substr(second + 1);
    HANDLE start = OpenEventA(SYNCHRONIZE, FALSE, text.substr(0, first).c_str());
    ASSERT_TRUE(start != NULL);
    // The wait ends after 30 seconds even without the event, so a child cannot hang for good if
    // the parent has gone.
    WaitForSingleObject(start, 30000);
    CloseHandle(start);
    std::string made;
    // The paths are gathered in memory and written after the loop, so no writing of lists comes
    // between the calls that are meant to collide. A folder that could not be made leaves an empty
    // line, which the parent reports.
    for (int i = 0; i < kRaceFolders; ++i)
        made += std::string(theGlobals.CreateTempFolder(parent.c_str()).GetString()) + "\n";
    qxtest::WriteFileBytes(list, made);
}

TEST(GlobalsFiles, TwoProcessesGetTheirOwnTempFolders)
{
    const std::string root = qxtest::TestFolder();
    const std::string parent = root + "\\work";
    CreateDirectoryA(parent.c_str(), NULL);
    char self[MAX_PATH] = "";
    GetModuleFileNameA(NULL, self, MAX_PATH);
    // The process id keeps this event apart from that of another run on the same machine.
    const std::string event = "QxTempFolderRace" + std::to_string(GetCurrentProcessId());
    // A manual-reset event stays set and releases both children; one that resets itself would let
    // only one through.
    HANDLE start = CreateEventA(NULL, TRUE, FALSE, event.c_str());
    ASSERT_TRUE(start != NULL);

    // The TRUE makes the handle inheritable. Together with the TRUE passed to CreateProcessA, it
    // lets the children use it for their input and output.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), NULL, TRUE};
    HANDLE quiet = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, NULL);
    std::vector<PROCESS_INFORMATION> children;
    for (int i = 0; i < 2; ++i) {
        const std::string setting = event + "|" + parent + "|" + root + "\\list" + std::to_string(i) + ".txt";
        // A child gets its copy of the environment when it is created, so the variable can be
        // changed for the second one and removed after the loop.
        SetEnvironmentVariableA(kRaceVariable, setting.c_str());
        // CreateProcess takes a writable buffer, hence the non-const string. The quotes keep a
        // program path with blanks together.
        std::string command = "\"" + std::string(self) +
                              "\" --gtest_also_run_disabled_tests --gtest_filter=GlobalsFiles.DISABLED_TempFolderRaceChild";
        // Their own test output stays out of this one's.
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = si.hStdOutput = si.hStdError = quiet;
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessA(NULL, &command[0], NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi));
        // Only the process handle is needed for the wait, so the thread handle is closed at once.
        CloseHandle(pi.hThread);
        children.push_back(pi);
    }
    SetEnvironmentVariableA(kRaceVariable, NULL);
    // Both wait at the start line, then ask at the same moment.
    Sleep(1500);
    // The event stays set, so a child that is not yet waiting is not lost; it starts as soon as it
    // gets there.
    SetEvent(start);
    for (const PROCESS_INFORMATION& pi : children) {
        // Shows only that the child ended within two minutes. Whether it did its work is seen from
        // the lists.
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 120000));
        CloseHandle(pi.hProcess);
    }
    CloseHandle(start);
    CloseHandle(quiet);

    std::vector<std::string> all;
    for (int i = 0; i < 2; ++i) {
        const std::string list = qxtest::ReadFileBytes(root + "\\list" + std::to_string(i) + ".txt");
        ASSERT_NE("<missing>", list);
        size_t from = 0;
        // Every path ends with a newline, so the loop takes one path for each newline and stops
        // after the last.
        for (size_t end; (end = list.find('\n', from)) != std::string::npos; from = end + 1) {
            std::string path = list.substr(from, end - from);
            EXPECT_FALSE(path.empty()) << "a folder could not be made";
            // Windows ignores case in file names, so two spellings of one folder have to count as
            // the same.
            std::transform(path.begin(), path.end(), path.begin(), ::tolower);
            all.push_back(path);
        }
    }
    EXPECT_EQ(2u * kRaceFolders, all.size());
    // Sorting brings equal paths side by side, the only place where adjacent_find notices them.
    std::sort(all.begin(), all.end());
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "two processes got one folder";
    // Entries counts files too, so a temporary file left behind would lift the number above 300.
    EXPECT_EQ(2u * kRaceFolders, Entries(parent).size()) << "every folder made, no file left";
}

TEST(GlobalsFiles, SizesAndTimes)
{
    std::string root = qxtest::TestFolder();
    Touch(root + "\\a", std::string(100, 'a'));
    Touch(root + "\\b", std::string(23, 'b'));
    CreateFolder((root + "\\sub").c_str());
    Touch(root + "\\sub\\c", std::string(1000, 'c'));
    // Starts at a value that cannot be right, so the method has to set the count and not add to
    // it. The size takes in the subfolder, 100 + 23 + 1000 = 1123, while the count does not.
    int count = 99;
    EXPECT_EQ(1123, theGlobals.GetFolderSize(root.c_str(), &count));
    EXPECT_EQ(2, count);  // files directly in the folder
    EXPECT_EQ(0, theGlobals.GetFolderSize((root + "\\missing").c_str(), NULL));

    EXPECT_EQ(100, theGlobals.GetFileSize((root + "\\a").c_str()));
    // Folders and missing paths both give 0, so a caller cannot tell them from an empty file by
    // the size.
    EXPECT_EQ(0, theGlobals.GetFileSize((root + "\\sub").c_str()));
    EXPECT_EQ(0, theGlobals.GetFileSize((root + "\\missing").c_str()));

    const CTime when(2003, 3, 4, 5, 6, 7);
    DWORD attr = 0;
    ASSERT_TRUE(SetFileTimeAndAttributes((root + "\\b").c_str(), &when, &attr));
    time_t modified = 0;
    EXPECT_EQ(23, theGlobals.GetFileSizeAndTime((root + "\\b").c_str(), &modified));
    EXPECT_EQ(when.GetTime(), modified);
    // Set to a known value to show that a missing file leaves the output alone; the size of 0
    // comes back without a time.
    modified = 5;
    EXPECT_EQ(0, theGlobals.GetFileSizeAndTime((root + "\\missing").c_str(), &modified));
    EXPECT_EQ(5, modified);

    WIN32_FIND_DATAA fd;
    EXPECT_TRUE(theGlobals.GetFindData((root + "\\sub").c_str(), &fd));
    // The search gives the entry's own name, not the path that was asked for.
    EXPECT_STREQ("sub", fd.cFileName);
    EXPECT_FALSE(theGlobals.GetFindData((root + "\\missing").c_str(), &fd));
}

TEST(GlobalsFiles, WriteFiles)
{
    std::string root = qxtest::TestFolder();
    std::string data = root + "\\data.bin";
    // The length is passed along, so the null in the middle does not end the data.
    EXPECT_TRUE(theGlobals.WriteFileData(data.c_str(), "\x01\x02\x00\x03", 4));
    EXPECT_EQ(std::string("\x01\x02\x00\x03", 4), ReadAll(data));
    // Shorter than the first write. Reading back just z shows that nothing of the old contents
    // remains behind it.
    EXPECT_TRUE(theGlobals.WriteFileData(data.c_str(), "z", 1));
    EXPECT_EQ("z", ReadAll(data));

    std::string text = root + "\\new\\folder\\report.html";
    // The folders new and folder do not exist yet, and WriteTextFile makes them. WriteFileData
    // does not, as the last check of this test shows.
    EXPECT_TRUE(theGlobals.WriteTextFile(text.c_str(), "a\r\nb\n\xE9"));
    const char kWant[] = {
        '\xFF', '\xFE',        // UTF-16 little-endian mark
        'a', 0, '\r', 0, '\n', 0,  // line ends kept as given
        'b', 0, '\n', 0,
        '\xE9', 0,              // e-acute
    };
    // The array has no terminating null, so sizeof gives exactly the 14 bytes expected: the two of
    // the mark and two for each of six characters.
    EXPECT_EQ(std::string(kWant, sizeof(kWant)), ReadAll(text));

    // A file that cannot be replaced stays as it was, and no temporary file is left.
    std::string locked = root + "\\locked.txt";
    Touch(locked, "old", FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(theGlobals.WriteFileData(locked.c_str(), "new", 3));
    EXPECT_FALSE(theGlobals.WriteTextFile(locked.c_str(), "new"));
    EXPECT_EQ("old", ReadAll(locked));
    // A folder under the target's name is the second obstacle, next to the read-only file.
    CreateFolder((root + "\\folder.txt").c_str());
    EXPECT_FALSE(theGlobals.WriteFileData((root + "\\folder.txt").c_str(), "new", 3));
    // The full list of entries would also show a temporary file left over from one of the failed
    // writes.
    EXPECT_EQ((std::vector<std::string>{"data.bin", "folder.txt", "locked.txt", "new"}), Entries(root));
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(theGlobals.WriteFileData((root + "\\missing\\x.bin").c_str(), "x", 1));
}

TEST(GlobalsFiles, LoadResourceText)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, MAX_PATH);
    EXPECT_STREQ("<html><body>Job %JOB%</body></html>\r\n", theGlobals.LoadResourceText(exe, "TESTPAGE", "RT_HTML"));
    CString text = theGlobals.LoadResourceText(exe, "TESTTEXT", "Text");
    // 8 + 2 + 8 + 1 + 4 = 23 characters. Both lengths are given because a comparison of C strings
    // would stop at the null and never see the tail.
    EXPECT_EQ(std::string("line one\r\nline two\0tail", 23), std::string(text.GetString(), text.GetLength()));
    // A missing resource and a module that cannot be loaded both give an empty text and no other
    // sign.
    EXPECT_STREQ("", theGlobals.LoadResourceText(exe, "MISSING", "RT_HTML"));
    EXPECT_STREQ("", theGlobals.LoadResourceText("no-such-module.dll", "TESTPAGE", "RT_HTML"));
}

TEST(GlobalsFiles, DiskSpace)
{
    std::string root = qxtest::TestFolder();
    ULARGE_INTEGER avail, total, free;
    // Asks about drive C:, so the test folder has to lie on that drive for the totals to agree.
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &avail, &total, &free));
    EXPECT_EQ(static_cast<__int64>(total.QuadPart), theGlobals.GetDiskFreeSpace(root.c_str(), TRUE));
    // TRUE asks for the size of the whole volume, which is stable enough to compare exactly. Free
    // space changes while the test runs, so it only has to be above 0.
    EXPECT_GT(theGlobals.GetDiskFreeSpace(root.c_str(), FALSE), 0);
    // Counts on there being no drive Q:, for which the answer is 0.
    EXPECT_EQ(0, theGlobals.GetDiskFreeSpace("Q:\\nowhere", TRUE));
    // Wine reports no volume with named streams, so this sees only the "no"
    // answer; what the engine does with either answer is tested through its
    // stream store.
    DWORD flags = 0;
    GetVolumeInformationA("C:\\", NULL, 0, NULL, NULL, &flags, NULL, 0);
    // Both sides are reduced to yes or no first, since the flag's bit value and a BOOL need not be
    // the same number.
    EXPECT_EQ((flags & FILE_NAMED_STREAMS) != 0, theGlobals.SupportsNamedStreams(root.c_str()) != FALSE);
    EXPECT_FALSE(theGlobals.SupportsNamedStreams("Q:\\nowhere"));
}
