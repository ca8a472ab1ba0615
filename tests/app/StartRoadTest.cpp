/*
 * Checks how ChooseStartRoad sorts a program's argument text into a road and a path. The first
 * test builds real files in a test folder, since the expected result depends on what exists on
 * disk and on how a file begins, then runs a table of argument texts against them. The second test
 * covers the length limit with a file whose path is as long as the shared buffer allows. Both pass
 * the test program's own path as the second argument.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "StartRoad.h"
#include "TestSupport.h"

namespace {

CString OwnPath()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    return path;
}

CString Quoted(const CString& s)
{
    return "\"" + s + "\"";
}

// A file whose full path is exactly nLength characters, in sub-folders of
// folder so that no component is too long.
CString MakeFileOfPathLength(const std::string& folder, int nLength)
{
    std::string path = folder;
    // Each pass adds 101 characters and stops while at least one is left for the file name. For a
    // folder of 40 and nLength 259 the path grows to 141, then 242, and the name gets 259 - 242 -
    // 1 = 16 characters. The folder must be shorter than nLength - 1, or the unsigned subtraction
    // below wraps.
    while (static_cast<int>(path.size()) + 1 + 100 + 1 < nLength) {
        path += "\\" + std::string(100, 'd');
        CreateDirectoryA(path.c_str(), NULL);
    }
    path += "\\" + std::string(nLength - path.size() - 1, 'f');
    qxtest::WriteFileBytes(path, "PK\x03\x04");
    return path.c_str();
}

}  // namespace

TEST(StartRoadTest, RoadByArgumentText)
{
    const std::string folder = qxtest::TestFolder();
    const CString dir = folder.c_str();
    const CString archive = dir + "\\My Backup.qxr";
    const CString xmlScript = dir + "\\night run.xml";
    const CString bomScript = dir + "\\night.krs";
    const CString wideScript = dir + "\\wide.txt";
    const CString plainText = dir + "\\notes.txt";
    qxtest::WriteFileBytes(archive.GetString(), "PK\x03\x04 not a script <Backup>");
    qxtest::WriteFileBytes(xmlScript.GetString(), "garbage, but the extension decides");
    qxtest::WriteFileBytes(bomScript.GetString(), "\xEF\xBB\xBF \r\n\t<Backup><Main/></Backup>");
    // The length is given because the text holds zero bytes: built from the pointer alone, the
    // string would end after three bytes.
    qxtest::WriteFileBytes(wideScript.GetString(), std::string("\xFF\xFE \0<\0B\0", 8));
    qxtest::WriteFileBytes(plainText.GetString(), "hello <not first>");
    const CString own = OwnPath();
    // ReverseFind gives -1 when there is no backslash, so Mid(0) then keeps the whole text.
    CString upperName = own.Mid(own.ReverseFind('\\') + 1);
    upperName.MakeUpper();
    const CString longSwitches = "-e -job \"" + CString('j', 300) + "\" -noexit";

    struct Case
    {
        const char* name;
        CString text;
        StartRoad road;
        // Empty where the road must come back without a path.
        CString path;
    };
    const Case cases[] = {
        {"no argument", "", StartRoad::MainDialog, ""},
        {"blanks only", "   ", StartRoad::MainDialog, ""},
        {"own path unquoted", own, StartRoad::MainDialog, ""},
        {"own path quoted", Quoted(own), StartRoad::MainDialog, ""},
        {"own file name in another case", upperName, StartRoad::MainDialog, ""},
        {"quoted existing archive", Quoted(archive), StartRoad::Restore, archive},
        {"unquoted existing archive", archive, StartRoad::Restore, archive},
        {"existing folder", Quoted(dir), StartRoad::Restore, dir},
        {"xml extension", Quoted(xmlScript), StartRoad::MonitorScript, xmlScript},
        {"'<' after UTF-8 BOM and blanks", bomScript, StartRoad::MonitorScript, bomScript},
        {"'<' after UTF-16 BOM", wideScript, StartRoad::MonitorScript, wideScript},
        {"other text file", plainText, StartRoad::Restore, plainText},
        {"missing path", Quoted(dir + "\\gone.qxr"), StartRoad::MonitorSwitches, ""},
        {"scheduled-task switches", "-e -job \"Daily Docs\"", StartRoad::MonitorSwitches, ""},
        {"switches longer than 260", longSwitches, StartRoad::MonitorSwitches, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartChoice choice = ChooseStartRoad(c.text, own);
        EXPECT_EQ(static_cast<int>(c.road), static_cast<int>(choice.road));
        EXPECT_STREQ(c.path, choice.path);
    }
}

// The shared buffer holds 259 characters: a longer argument whose first 259
// characters name an existing file must not take the restore road.
TEST(StartRoadTest, OverlongArgumentIsRoutedOnItsFullText)
{
    const CString file = MakeFileOfPathLength(qxtest::TestFolder(), 259);
    // Without a real file of this length, the switches result below would prove nothing.
    ASSERT_EQ(259, file.GetLength());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file));
    const CString own = OwnPath();

    EXPECT_EQ(static_cast<int>(StartRoad::Restore), static_cast<int>(ChooseStartRoad(file, own).road));
    // 259 + 11 = 270 characters, the first 259 still naming the file.
    StartChoice longer = ChooseStartRoad(file + " -e -noexit", own);
    EXPECT_EQ(static_cast<int>(StartRoad::MonitorSwitches), static_cast<int>(longer.road));
    EXPECT_TRUE(longer.path.IsEmpty());
}
