// Registry files rewritten before their import and imported through Wine's
// registry editor, checked with reg.exe.
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "EngineTestFixture.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

// UTF-16LE bytes of an ASCII text, with the byte-order mark.
std::string Utf16(const std::string& text)
{
    // The mark FF FE is the little-endian order, so each character's low byte comes first.
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        // The high byte is zero for ASCII: 'A' becomes 41 00. Text beyond ASCII would need a real
        // conversion.
        bytes += '\0';
    }
    return bytes;
}

class EngineRegFiles : public EngineTestFixture
{
protected:
    void TearDown() override
    {
        // A seam set by a test refers to that test's local variables, so it must not stay in the
        // global engine.
        theBackupManager.m_fnRegeditSeam = nullptr;
        theBackupManager.m_bRestoreErrors = FALSE;
        theBackupManager.m_arrRunReport.RemoveAll();
        EngineTestFixture::TearDown();
    }
    std::string PathOf(const char* name) const { return std::string(Folder()) + "\\" + name; }
};

}  // namespace

TEST_F(EngineRegFiles, ReplacesTextInAnsiAndUnicodeFiles)
{
    struct Case
    {
        const char* name;
        // The whole file as bytes, so line ends and the byte-order mark are part of what is
        // tested.
        std::string before;
        const char* find;
        const char* replace;
        std::string after;
    };
    // The expected texts fix these rules: every match is replaced and letter case counts; lines
    // end in CR LF even where only LF stood or nothing matched; an ANSI file gets the REGEDIT4
    // header, while a UTF-16 file keeps its encoding, mark and header.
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
    // The blank in the name is deliberate, and every case overwrites the same file.
    const std::string path = PathOf("ident file.reg");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteFileBytes(path, c.before);
        // 1 means the file was rewritten, not that something was replaced: the cases without a
        // match return it too.
        EXPECT_EQ(1, theBackupManager.ReplaceRegFile(path.c_str(), c.find, c.replace));
        EXPECT_EQ(c.after, qxtest::ReadFileBytes(path));
    }
    // Nothing of the rewrites is left beside the file.
    WIN32_FIND_DATAA fd;
    // With no matching name FindFirstFile returns INVALID_HANDLE_VALUE, which is the wanted
    // outcome here.
    HANDLE hFind = ::FindFirstFileA((std::string(Folder()) + "\\QXR*").c_str(), &fd);
    EXPECT_EQ(INVALID_HANDLE_VALUE, hFind);
    // EXPECT does not end the test, so a handle that was found after all still has to be closed.
    if (hFind != INVALID_HANDLE_VALUE)
        ::FindClose(hFind);
}

TEST_F(EngineRegFiles, MissingFileIsReportedAndFails)
{
    struct Case
    {
        const char* name;
        // Decides where the failed rewrite is told: in a message box when FALSE, as a line of the
        // run report when TRUE.
        BOOL unattended;
    };
    const Case kCases[] = {{"asked", FALSE}, {"unattended: an error line", TRUE}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theBackupManager.m_bUnattendedRun = c.unattended;
        theBackupManager.m_arrRunReport.RemoveAll();
        // Only the attended case is given an answer. The unattended one must get through both
        // calls without a prompt.
        qxtest::ScriptedPrompts prompts;
        if (!c.unattended)
            prompts.Answer(IDOK);
        EXPECT_EQ(0, theBackupManager.ReplaceRegFile(PathOf("missing.reg").c_str(), "a", "b"));
        EXPECT_FALSE(theBackupManager.RunRegistryFile(PathOf("missing.reg").c_str(), CStringArray()));
        if (c.unattended) {
            EXPECT_TRUE(prompts.Seen().empty());
            // One line from each call, in call order: the rewrite that could not open the file,
            // then the import.
            ASSERT_EQ(2, theBackupManager.m_arrRunReport.GetSize());
            EXPECT_STREQ("Failed to open file Unicode file", theBackupManager.m_arrRunReport[0]);
            // Find returns the position, so 0 means that the line begins with this text.
            EXPECT_EQ(0, theBackupManager.m_arrRunReport[1].Find("Failed to import "));
        } else {
            // Two calls but one box: the failed import raises none of its own.
            ASSERT_EQ(1u, prompts.Seen().size());
            EXPECT_EQ("Failed to open file Unicode file", prompts.Seen()[0].text);
        }
    }
    // TearDown of this class does not reset this flag, so it is put back here.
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
    // The rewrite comes before the import, so reading {B22} back from the registry proves that the
    // rewritten text was imported.
    ASSERT_EQ(1, theBackupManager.ReplaceRegFile(path.c_str(), "{A1}", "{B22}"));
    CStringArray keys;
    // The allowed keys are given with the root's full name, as section headers write it, while
    // kKey alone serves the registry functions.
    keys.Add(CString("HKEY_CURRENT_USER\\") + kKey);
    ASSERT_TRUE(theBackupManager.RunRegistryFile(path.c_str(), keys));

    auto values = qxtest::RegQuery(std::string("HKCU\\") + kKey);
    ASSERT_EQ(1u, values.count("Ident"));
    EXPECT_EQ("REG_SZ", values["Ident"].type);
    EXPECT_EQ("{B22}", values["Ident"].data);
}

namespace {

// The same key in two forms: without its root for API calls and queries, and in kScope with the
// root for file text and the list of allowed keys.
const char kScopeKey[] = "Software\\QxRegImportTest\\Import";
const char kScope[] = "HKEY_CURRENT_USER\\Software\\QxRegImportTest\\Import";
// Lies outside the allowed key and is part of the snapshot, so an entry added there would show.
const char kRunKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Everything an import could have touched, as reg.exe lists it.
std::string RegistrySnapshot()
{
    // Covers the places the refused files name: the test key under both roots with all its
    // subkeys, the Run key, and the class used by the old file form.
    return qxtest::RunReg("query \"HKCU\\Software\\QxRegImportTest\" /s") +
           qxtest::RunReg("query \"HKLM\\Software\\QxRegImportTest\" /s") + qxtest::RunReg(std::string("query \"") +
           kRunKey + "\"") + qxtest::RunReg("query \"HKCR\\QuillmoorTestClass\"");
}

}  // namespace

TEST_F(EngineRegFiles, FileThatDeletesOrWritesElsewhereIsRefusedAndTheRegistryStaysAsItWas)
{
    qxtest::SavedKey saved(HKEY_CURRENT_USER, "Software\\QxRegImportTest", 0);
    HKEY hKey = NULL;
    // Sub is given a named value and a default value, so the deletion cases have something real to
    // remove. The sizes 4 and 8 count the closing NUL of "yes" and "default".
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CURRENT_USER, (CString(kScopeKey) + "\\Sub"), &hKey));
    ::RegSetValueExA(hKey, "Keep", 0, REG_SZ, reinterpret_cast<const BYTE*>("yes"), 4);
    ::RegSetValueExA(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8);
    ::RegCloseKey(hKey);
    // A section that is allowed by itself. Put before a forbidden one, it shows that the file is
    // refused as a whole and not imported up to the bad line.
    const std::string in = std::string("[") + kScope + "\\Sub]\r\n";
    struct Case
    {
        const char* name;
        std::string text;
        // A fragment of the report line, so a case cannot pass by being refused for another
        // reason.
        const char* why;
    };
    // The sibling case reads "ImportOther", which begins like the allowed key but is another one,
    // so a match must end at a backslash or at the end of the name. In the NUL case the length 20
    // keeps the bytes after the NUL; without it the string would stop after 15.
    const Case kCases[] = {
        {"a Run entry", "REGEDIT4\r\n\r\n" + in + "\"New\"=\"1\"\r\n\r\n[" + kRunKey + "]\r\n\"QxEvil\"=\"evil.exe\"\r\n",
         "writes outside"},
        {"a sibling sharing the key's first letters",
         std::string("REGEDIT4\r\n[") + kScope + "Other]\r\n\"New\"=\"1\"\r\n", "writes outside"},
        {"another root", "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\QxRegImportTest\\Import]\r\n\"New\"=\"1\"\r\n",
         "writes outside"},
        {"a step up", std::string("REGEDIT4\r\n[") + kScope + "\\..\\Other]\r\n\"New\"=\"1\"\r\n", "writes outside"},
        {"an empty component", std::string("REGEDIT4\r\n[") + kScope + "\\\\Other]\r\n", "writes outside"},
        {"a key deletion", std::string("REGEDIT4\r\n[-") + kScope + "\\Sub]\r\n", "deletes"},
        {"a key deletion after a blank", std::string("REGEDIT4\r\n[ -") + kScope + "\\Sub]\r\n", "deletes"},
        {"a value deletion", "REGEDIT4\r\n" + in + "\"Keep\"=-\r\n", "deletes"},
        {"a value deletion with blanks and an escaped quote", "REGEDIT4\r\n" + in + "  \"K\\\"eep\" = -\r\n",
         "deletes"},
        {"a default value deletion", "REGEDIT4\r\n" + in + "@=-\r\n", "deletes"},
        {"UTF-16 writing elsewhere",
         Utf16(std::string("Windows Registry Editor Version 5.00\r\n\r\n[") + kRunKey + "]\r\n\"QxEvil\"=\"e\"\r\n"),
         "writes outside"},
        {"the old form without sections",
         "REGEDIT\r\nHKEY_CLASSES_ROOT\\QuillmoorTestClass = evil\r\n", "not a registry file"},
        {"a lone CR between sections",
         "REGEDIT4\r\n" + in.substr(0, in.size() - 2) + "\r[" + kRunKey + "]\r\n", "not a registry file"},
        {"a NUL that ends a line early", std::string("REGEDIT4\r\n\"x\"=\"\0\"\r\n[", 20) + kRunKey + "]\r\n",
         "not a registry file"},
    };
    CStringArray keys;
    keys.Add(CString(kScope) + "\\");  // a trailing backslash names the same key
    // Taken once before the cases and compared once after them, so a change made by any case is
    // caught at the end.
    const std::string before = RegistrySnapshot();
    const std::string path = PathOf("crafted.reg");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteFileBytes(path, c.text);
        theBackupManager.m_arrRunReport.RemoveAll();
        // Cleared for each case, so the TRUE checked below was set by this refusal.
        theBackupManager.m_bRestoreErrors = FALSE;
        EXPECT_FALSE(theBackupManager.RunRegistryFile(path.c_str(), keys));
        ASSERT_EQ(1, theBackupManager.m_arrRunReport.GetSize());
        EXPECT_NE(-1, theBackupManager.m_arrRunReport[0].Find(c.why)) << theBackupManager.m_arrRunReport[0];
        EXPECT_TRUE(theBackupManager.m_bRestoreErrors);
    }
    EXPECT_EQ(before, RegistrySnapshot());
}

TEST_F(EngineRegFiles, FileWithinItsKeyIsImported)
{
    qxtest::SavedKey saved(HKEY_CURRENT_USER, "Software\\QxRegImportTest", 0);
    struct Case
    {
        const char* name;
        std::string text;
        // The subkey that must exist below the allowed key after the import.
        const char* sub;
    };
    // A deletion is a minus directly after the equals sign. In "x=-y" and "-5" the minus stands
    // inside quotes and is data. Key names ignore letter case in the registry, so the
    // all-lower-case section lies within the allowed key.
    const Case kCases[] = {
        {"the key and one below, data that only looks like a deletion",
         std::string("REGEDIT4\r\n\r\n[") + kScope + "]\r\n\"A\"=\"x=-y\"\r\n\"B\"=\"-5\"\r\n\r\n[" + kScope +
             "\\Deeper]\r\n\"C\"=dword:00000001\r\n",
         "Deeper"},
        {"UTF-16 with the root in other letters",
         Utf16("Windows Registry Editor Version 5.00\r\n\r\n[hkey_current_user\\software\\qxregimporttest\\import\\W]\r\n"
               "\"Wide\"=\"1\"\r\n"),
         "W"},
    };
    CStringArray keys;
    // Here without the closing backslash; both spellings allow the same key.
    keys.Add(kScope);
    const std::string path = PathOf("genuine.reg");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteFileBytes(path, c.text);
        theBackupManager.m_arrRunReport.RemoveAll();
        EXPECT_TRUE(theBackupManager.RunRegistryFile(path.c_str(), keys));
        EXPECT_EQ(0, theBackupManager.m_arrRunReport.GetSize());
        // Queried below the key, so a file imported only in part, without its last section, would
        // fail.
        EXPECT_FALSE(qxtest::RegQuery(std::string("HKCU\\") + kScopeKey + "\\" + c.sub).empty());
    }
    // The data arrived unchanged, with its equals sign and minus.
    EXPECT_EQ("x=-y", qxtest::RegQuery(std::string("HKCU\\") + kScopeKey)["A"].data);
}

TEST_F(EngineRegFiles, LeftOverMacroAndFailedEditorAreErrors)
{
    CStringArray keys;
    keys.Add(kScope);
    const std::string path = PathOf("settings.reg");
    // The value holds a macro that names no known folder. The same file serves all cases; only the
    // arguments and the editor's outcome differ.
    qxtest::WriteFileBytes(path, std::string("REGEDIT4\r\n[") + kScope + "]\r\n\"Path\"=\"$$P_NOSUCHFOLDER$$\\\\x\"\r\n");
    std::vector<std::string> commands;
    // Captured by reference in the seam, so each case sets the outcome without installing a new
    // one.
    DWORD exitCode = 0;
    BOOL started = TRUE;
    // Stands in for starting the editor: it records the command line and reports the chosen
    // outcome, so the registry is not touched.
    theBackupManager.m_fnRegeditSeam = [&](const CString& command, DWORD* pExitCode) {
        commands.push_back(command.GetString());
        *pExitCode = exitCode;
        return started;
    };
    struct Case
    {
        const char* name;
        // Tells the import that macros were already replaced in this file. One still present is
        // then an error; with FALSE the same text is ordinary data.
        BOOL expanded;
        BOOL started;
        DWORD exitCode;
        bool imported;
        // A fragment of the single report line, left empty for the case that succeeds and reports
        // nothing.
        const char* line;
    };
    // A started editor is not enough: its exit code must be 0 as well, and the code 1 is repeated
    // in the report line.
    const Case kCases[] = {
        {"expanded, a macro left", TRUE, TRUE, 0, false, "path macro"},
        {"not expanded: the text is data", FALSE, TRUE, 0, true, ""},
        {"editor failed", FALSE, TRUE, 1, false, "ended with 1"},
        {"editor did not start", FALSE, FALSE, 0, false, "could not be started"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        commands.clear();
        exitCode = c.exitCode;
        started = c.started;
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRestoreErrors = FALSE;
        EXPECT_EQ(c.imported ? TRUE : FALSE, theBackupManager.RunRegistryFile(path.c_str(), keys, c.expanded));
        EXPECT_EQ(c.imported ? 0 : 1, theBackupManager.m_arrRunReport.GetSize());
        EXPECT_EQ(!c.imported, theBackupManager.m_bRestoreErrors != FALSE);
        // The size is checked again because the EXPECT above does not stop the test, and index 0
        // must exist before it is read.
        if (!c.imported && theBackupManager.m_arrRunReport.GetSize() == 1) {
            EXPECT_NE(-1, theBackupManager.m_arrRunReport[0].Find(c.line)) << theBackupManager.m_arrRunReport[0];
        }
        // The macro case never reaches the editor; the others start it by its full path.
        if (c.expanded) {
            EXPECT_TRUE(commands.empty());
        } else {
            ASSERT_EQ(1u, commands.size());
            // The closing quote after regedit.exe shows that the program's path is quoted as well
            // as the file's, so blanks in either do not split the command. The switch -s imports
            // without asking.
            EXPECT_NE(std::string::npos, commands[0].find("\\regedit.exe\" -s \"" + path + "\""));
        }
    }
}
