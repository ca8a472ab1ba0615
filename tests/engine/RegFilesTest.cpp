// Registry files rewritten before their import and imported through Wine's
// registry editor, checked with reg.exe.
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CBackupManager.h"
#include "EngineTestFixture.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// UTF-16LE bytes of an ASCII text, with the byte-order mark.
std::string Utf16(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

class EngineRegFiles : public EngineTestFixture
{
protected:
    std::string PathOf(const char* name) const { return std::string(Folder()) + "\\" + name; }
};

}  // namespace

TEST_F(EngineRegFiles, ReplacesTextInAnsiAndUnicodeFiles)
{
    struct Case
    {
        const char* name;
        std::string before;
        const char* find;
        const char* replace;
        std::string after;
    };
    const Case kCases[] = {
        {"identity id replaced everywhere",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Identities\\{A1}]\n\"Id\"=\"{A1}\"\n",
         "{A1}", "{B22}",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Identities\\{B22}]\r\n\"Id\"=\"{B22}\"\r\n"},
        {"keys moved under an identity",
         "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Mail]\r\n",
         "Software\\Microsoft\\", "Identities\\{C}\\Software\\Microsoft\\",
         "REGEDIT4\r\n[HKEY_CURRENT_USER\\Identities\\{C}\\Software\\Microsoft\\Mail]\r\n"},
        {"case matters", "REGEDIT4\n\"a\"=\"{a1}\"\n", "{A1}", "x", "REGEDIT4\r\n\"a\"=\"{a1}\"\r\n"},
        {"no match still gets CR LF", "REGEDIT4\n[HKEY_CURRENT_USER\\X]\n", "nothing", "y",
         "REGEDIT4\r\n[HKEY_CURRENT_USER\\X]\r\n"},
        {"editor header becomes REGEDIT4", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Q]\n", "Q",
         "R", "REGEDIT4\r\n[HKEY_CURRENT_USER\\R]\r\n"},
        {"a line longer than any buffer", "REGEDIT4\n\"v\"=\"" + std::string(10000, 'k') + "{A1}\"\n", "{A1}", "!",
         "REGEDIT4\r\n\"v\"=\"" + std::string(10000, 'k') + "!\"\r\n"},
        {"unicode stays unicode", Utf16("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\{A1}]\r\n"),
         "{A1}", "{B22}", Utf16("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\{B22}]\r\n")},
    };
    const std::string path = PathOf("ident file.reg");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteFileBytes(path, c.before);
        EXPECT_EQ(1, theBackupManager.ReplaceRegFile(path.c_str(), c.find, c.replace));
        EXPECT_EQ(c.after, qxtest::ReadFileBytes(path));
    }
    // Nothing of the rewrites is left beside the file.
    WIN32_FIND_DATAA fd;
    HANDLE hFind = ::FindFirstFileA((std::string(Folder()) + "\\QXR*").c_str(), &fd);
    EXPECT_EQ(INVALID_HANDLE_VALUE, hFind);
    if (hFind != INVALID_HANDLE_VALUE)
        ::FindClose(hFind);
}

TEST_F(EngineRegFiles, MissingFileIsReportedAndFails)
{
    struct Case
    {
        const char* name;
        BOOL unattended;
    };
    const Case kCases[] = {{"asked", FALSE}, {"unattended: an error line", TRUE}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theBackupManager.m_bUnattendedRun = c.unattended;
        theBackupManager.m_arrRunReport.RemoveAll();
        qxtest::ScriptedPrompts prompts;
        if (!c.unattended)
            prompts.Answer(IDOK);
        EXPECT_EQ(0, theBackupManager.ReplaceRegFile(PathOf("missing.reg").c_str(), "a", "b"));
        EXPECT_FALSE(theBackupManager.RunRegistryFile(PathOf("missing.reg").c_str()));
        if (c.unattended) {
            EXPECT_TRUE(prompts.Seen().empty());
            ASSERT_EQ(1, theBackupManager.m_arrRunReport.GetSize());
            EXPECT_STREQ("Failed to open file Unicode file", theBackupManager.m_arrRunReport[0]);
        } else {
            ASSERT_EQ(1u, prompts.Seen().size());
            EXPECT_EQ("Failed to open file Unicode file", prompts.Seen()[0].text);
        }
    }
    theBackupManager.m_bUnattendedRun = FALSE;
    theBackupManager.m_arrRunReport.RemoveAll();
}

TEST_F(EngineRegFiles, ImportsThroughTheRegistryEditor)
{
    const char* kKey = "Software\\QuillmoorTest\\RegImport";
    qxtest::SavedKey saved(HKEY_CURRENT_USER, kKey, 0);
    // A path with blanks reaches the editor whole only when it is quoted.
    ::CreateDirectoryA(PathOf("with blanks").c_str(), NULL);
    const std::string path = PathOf("with blanks\\import me.reg");
    qxtest::WriteFileBytes(path, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QuillmoorTest\\RegImport]\r\n"
                                 "\"Ident\"=\"{A1}\"\r\n\r\n");
    ASSERT_EQ(1, theBackupManager.ReplaceRegFile(path.c_str(), "{A1}", "{B22}"));
    ASSERT_TRUE(theBackupManager.RunRegistryFile(path.c_str()));

    auto values = qxtest::RegQuery(std::string("HKCU\\") + kKey);
    ASSERT_EQ(1u, values.count("Ident"));
    EXPECT_EQ("REG_SZ", values["Ident"].type);
    EXPECT_EQ("{B22}", values["Ident"].data);
}
