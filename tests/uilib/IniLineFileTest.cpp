// One value of an ini file set or removed with every other line kept byte for
// byte, and the old file kept when the new one cannot be written.
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CIniLineFile.h"
#include "TestSupport.h"

namespace {

// Longer than the 2,047 characters at which CIniFile stops reading; here such a line has to
// survive an edit of its neighbours.
const std::string kLong(3000, 'L');

TEST(IniLineFile, EditsOnlyTheLineOfTheValue)
{
    // Comments, a line before the first section, a line without "=", a
    // 3,000-character line, mixed line ends and no line end at the end.
    const std::string kFile = "; comment = not a value\r\n"
                              "top=before sections\r\n"
                              "[Main]\r\n"
                              "Path=C:\\Old\r\n"
                              "no equals sign here\n"
                              "Long=" + kLong + "\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "Path=C:\\Other";
    // remove chooses between RemoveValue and SetValue; value is not used when removing. expected
    // is the whole file, so a change to any other line shows up.
    struct Case
    {
        const char* name;
        bool remove;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    };
    // A name that differs only in case counts as a new one: "path" is added at the end of Main,
    // and "Path" keeps its value. A line end is added to the last line only when something has to
    // follow it, as with Added=2.
    const Case kCases[] = {
        {"replace", false, "Main", "Path", "D:\\New",
         "; comment = not a value\r\ntop=before sections\r\n[Main]\r\nPath=D:\\New\r\nno equals sign here\nLong=" +
             kLong + "\r\n\r\n[Other]\r\nPath=C:\\Other"},
        {"new value at the end of its section, before its blank line", false, "Main", "Added", "1",
         "; comment = not a value\r\ntop=before sections\r\n[Main]\r\nPath=C:\\Old\r\nno equals sign here\nLong=" +
             kLong + "\r\nAdded=1\r\n\r\n[Other]\r\nPath=C:\\Other"},
        {"new value in the last section, which has no line end", false, "Other", "Added", "2",
         "; comment = not a value\r\ntop=before sections\r\n[Main]\r\nPath=C:\\Old\r\nno equals sign here\nLong=" +
             kLong + "\r\n\r\n[Other]\r\nPath=C:\\Other\r\nAdded=2\r\n"},
        {"new section at the end", false, "New", "Key", "v",
         "; comment = not a value\r\ntop=before sections\r\n[Main]\r\nPath=C:\\Old\r\nno equals sign here\nLong=" +
             kLong + "\r\n\r\n[Other]\r\nPath=C:\\Other\r\n[New]\r\nKey=v\r\n"},
        {"names compare with case", false, "Main", "path", "x",
         "; comment = not a value\r\ntop=before sections\r\n[Main]\r\nPath=C:\\Old\r\nno equals sign here\nLong=" +
             kLong + "\r\npath=x\r\n\r\n[Other]\r\nPath=C:\\Other"},
        {"remove a value", true, "Main", "Long", NULL,
         "; comment = not a value\r\ntop=before sections\r\n[Main]\r\nPath=C:\\Old\r\nno equals sign here\n\r\n"
         "[Other]\r\nPath=C:\\Other"},
        {"remove the last value of a section: its section line goes", true, "Other", "Path", NULL,
         "; comment = not a value\r\ntop=before sections\r\n[Main]\r\nPath=C:\\Old\r\nno equals sign here\nLong=" +
             kLong + "\r\n\r\n"},
        {"remove a missing value: nothing changes", true, "Main", "Gone", NULL, kFile},
        {"remove from a missing section: nothing changes", true, "Gone", "Path", NULL, kFile},
    };
    const std::string path = qxtest::TestFolder() + "\\app.ini";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The file is written afresh for each case, so no case builds on the edit of another.
        qxtest::WriteFileBytes(path, kFile);
        CIniLineFile ini(path.c_str());
        // Both calls report success even when there was nothing to remove.
        EXPECT_TRUE(c.remove ? ini.RemoveValue(c.section, c.key) : ini.SetValue(c.section, c.key, c.value));
        EXPECT_EQ(c.expected, qxtest::ReadFileBytes(path));
    }
}

TEST(IniLineFile, MissingFileAndFailures)
{
    const std::string folder = qxtest::TestFolder();
    const std::string path = folder + "\\new.ini";
    CIniLineFile ini(path.c_str());
    // Removing from a file that does not exist succeeds, and must not create the file.
    EXPECT_TRUE(ini.RemoveValue("S", "N"));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(path));
    EXPECT_TRUE(ini.SetValue("S", "N", "v"));
    // A new file has no line ends to follow and gets CR LF.
    EXPECT_EQ("[S]\r\nN=v\r\n", qxtest::ReadFileBytes(path));
    // Unix line ends are kept for the lines added.
    qxtest::WriteFileBytes(path, "[S]\nA=1\n");
    // The file was replaced since the last call on this same object. The edit builds on the new
    // text, so the object must not rely on what it knew of the file before.
    EXPECT_TRUE(ini.SetValue("S", "B", "2"));
    EXPECT_EQ("[S]\nA=1\nB=2\n", qxtest::ReadFileBytes(path));

    // Held open by another program: the old file stays, no temporary file.
    HANDLE hHeld = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    // Share mode 0 shuts out other opens, even for reading, so both edits below have to report
    // failure.
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    EXPECT_FALSE(ini.SetValue("S", "A", "changed"));
    EXPECT_FALSE(ini.RemoveValue("S", "A"));
    // The handle must be closed before the comparison, since ReadFileBytes could not open the file
    // either.
    CloseHandle(hHeld);
    EXPECT_EQ("[S]\nA=1\nB=2\n", qxtest::ReadFileBytes(path));
    // A search without a match returns an invalid handle, which is the wanted result: the failed
    // edits left no temporary file behind.
    WIN32_FIND_DATAA data;
    HANDLE hFind = FindFirstFileA((folder + "\\*.tmp").c_str(), &data);
    EXPECT_EQ(INVALID_HANDLE_VALUE, hFind);
    if (hFind != INVALID_HANDLE_VALUE)
        FindClose(hFind);

    // A file in a folder that does not exist cannot be made.
    CIniLineFile nowhere((folder + "\\absent\\x.ini").c_str());
    EXPECT_FALSE(nowhere.SetValue("S", "N", "v"));
    // Setting a value would have to create the file, which fails without its folder. Removing
    // finds no file, so there is nothing to do, and that counts as success.
    EXPECT_TRUE(nowhere.RemoveValue("S", "N"));
}

}  // namespace
