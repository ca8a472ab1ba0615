// Definition sources: every fault code with its report, the defaults and
// order rules, the output name, and the output file on every road that fails.
#include <afx.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "CDataAppDefinition.h"
#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "CDefinitionFile.h"
#include "CKException.h"
#include "CScriptCompiler.h"
#include "CompilerTestSupport.h"
#include "TestSupport.h"

namespace {

using kstest::kMain;
using kstest::kPath;
using kstest::kRequired;
using kstest::kRestore;
using kstest::kVersion;
using kstest::Source;
using kstest::With;

// Names of the plain files in a folder, as a sorted set. Comparing the whole set lets a test
// notice a leftover temporary file without knowing what it would be called.
std::set<std::string> FolderFiles(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE hFind = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    // A folder that cannot be listed gives an empty set, the same as a folder without files.
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Skipping directories also drops the "." and ".." entries that the search returns.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.insert(data.cFileName);
    } while (::FindNextFileA(hFind, &data));
    ::FindClose(hFind);
    return names;
}

class CompilerSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kstest::UseCompilerResources();
        m_folder = qxtest::TestFolder();
    }

    // Hands back the code without checking it, since many callers expect a fault. The default name
    // makes the output source.kpc in the test's folder, which the tests below count on.
    int CompileText(const std::string& text, CString& report, const char* name = "source.xml")
    {
        m_compiler.SetInputFile(kstest::WriteSource(m_folder, name, text).c_str());
        m_compiler.GetOutputName("", FALSE);
        return m_compiler.Compile(report);
    }

    std::string m_folder;
    // gtest builds a new fixture for each test, but within one test this compiler is used again
    // and again. What an earlier compile left in it must not show in a later result.
    CScriptCompiler m_compiler;
};

TEST_F(CompilerSource, EveryFaultHasItsCodeAndReportAndWritesNothing)
{
    // Must match the name that the compiler derives from source.xml, or the checks on the output
    // would look at the wrong file.
    const std::string output = m_folder + "\\source.kpc";
    for (const kstest::FaultCase& c : kstest::FaultCases()) {
        SCOPED_TRACE(c.source);
        const std::string expected = kstest::ExpectedReport(c);
        // Each fault runs twice: first with no output file, which must not appear, then with an
        // old one, which must keep its content.
        for (bool existing : {false, true}) {
            if (existing)
                qxtest::WriteFileBytes(output, "old output");
            else
                ::DeleteFileA(output.c_str());
            CString report;
            EXPECT_EQ(c.code, CompileText(c.source, report));
            EXPECT_EQ(expected, report.GetString());
            EXPECT_STREQ(c.message, kscript::CKException::CodeToText(c.code));
            // "<missing>" is what the reading helper returns for a file it cannot read, so one
            // comparison serves both rounds.
            EXPECT_EQ(existing ? "old output" : "<missing>", qxtest::ReadFileBytes(output));
            // A fault must not leave behind the programs that were read before it.
            EXPECT_EQ(0, m_compiler.GetDefinitionFile().GetCount());
        }
    }
    // A source that is not there at all.
    CString report;
    m_compiler.SetInputFile((m_folder + "\\absent.xml").c_str());
    m_compiler.GetOutputName("", FALSE);
    // The output name can be formed although the source does not exist, so the fault is 2 for the
    // source and not 1 for the output.
    EXPECT_EQ(2, m_compiler.Compile(report));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(m_folder + "\\absent.kpc"));
    EXPECT_STREQ("The operation was successful", kscript::CKException::CodeToText(0));
    EXPECT_STREQ("Failed to create output file name", kscript::CKException::CodeToText(1));
}

// Each case compiles one program and checks the record in the compiler's memory, not the written
// file. The source differs from the required sections in just the parts that the case's name
// speaks of.
TEST_F(CompilerSource, DefaultsAndTheOrderOfFields)
{
    struct Case
    {
        const char* name;
        std::string source;
        // An ASSERT inside one of these functions leaves that function alone; the loop below then
        // goes on with the next case.
        std::function<void(const CDataAppDefinition&)> check;
    };
    const Case kCases[] = {
        {"category before name is not seen",
         With("<Main><Category>C</Category><Name>N</Name><Note>after</Note></Main>", kVersion, kPath, kRestore),
         [](const CDataAppDefinition& p) {
             EXPECT_STREQ("N", p.m_csName);
             // The order inside Main matters: the category stands before the name and is lost
             // without a fault, while the note behind the name is read.
             EXPECT_STREQ("", p.m_csCategory);
             EXPECT_STREQ("after", p.m_csNote);
         }},
        {"only the first of two Main sections",
         Source("<Main><Name>First</Name></Main><Main><Name>Second</Name></Main>" + kVersion + kPath + kRestore),
         [](const CDataAppDefinition& p) { EXPECT_STREQ("First", p.m_csName); }},
        {"sections in any order, flags in any case",
         Source("<Restore><RestorePath>R</RestorePath><Uninstall>FALSE</Uninstall></Restore>" + kVersion + kMain +
                "<Path><FileName>p.exe</FileName><Type>2</Type><KeyName>k</KeyName><IncludeSub>TRUE</IncludeSub>"
                "<Enable>False</Enable></Path>"),
         [](const CDataAppDefinition& p) {
             // The three spellings "FALSE", "TRUE" and "False" are all understood. Uninstall and
             // enable are switched away from their defaults, so ignoring them would show.
             EXPECT_FALSE(p.m_bUninstall);
             EXPECT_TRUE(p.m_bIncludeSub);
             EXPECT_FALSE(p.m_bEnable);
             EXPECT_EQ(2, p.m_nDetectionType);
         }},
        {"empty flags keep their defaults",
         With(kMain, kVersion,
              "<Path><FileName>p.exe</FileName><Type>1</Type><KeyName>k</KeyName><IncludeSub/><Enable></Enable></Path>",
              "<Restore><RestorePath>R</RestorePath><PathMustExist/><Uninstall/></Restore>"),
         [](const CDataAppDefinition& p) {
             // An empty element counts like an absent one, so it does not mean false: three of
             // these flags default to true and the path-must-exist flag to false.
             EXPECT_TRUE(p.m_bIncludeSub);
             EXPECT_TRUE(p.m_bEnable);
             EXPECT_FALSE(p.m_bPathMustExist);
             EXPECT_TRUE(p.m_bUninstall);
         }},
        {"numbers as the shell reads them",
         With(kMain, kVersion, "<Path><FileName>p.exe</FileName><Type>+3rd</Type><KeyName>k</KeyName></Path>", kRestore,
              "<Links><Link><IconIndex>abc</IconIndex></Link><Link><IconIndex>-12x</IconIndex></Link></Links>"),
         [](const CDataAppDefinition& p) {
             // An optional sign and the leading digits count, and the rest is ignored: "+3rd"
             // gives 3 and "-12x" gives -12. Text without leading digits, such as "abc", gives 0
             // and is no fault.
             EXPECT_EQ(3, p.m_nDetectionType);
             ASSERT_EQ(2, p.m_arrLinks.GetSize());
             EXPECT_EQ(0, static_cast<CDataApp_Links*>(p.m_arrLinks[0])->m_nIconIndex);
             EXPECT_EQ(-12, static_cast<CDataApp_Links*>(p.m_arrLinks[1])->m_nIconIndex);
         }},
        {"a file's folder from its source",
         With(kMain, kVersion, kPath, kRestore,
              "<Files><File><From>$$P_APPPATH$$\\sub\\a.ini</From></File><File><From>C:\\boot.ini</From></File>"
              "<File><Filter>true</Filter></File></Files>"),
         [](const CDataAppDefinition& p) {
             ASSERT_EQ(3, p.m_arrFiles.GetSize());
             EXPECT_STREQ("$$P_APPPATH$$\\sub", static_cast<CDataApp_Files*>(p.m_arrFiles[0])->m_csDestination);
             // In a drive's root the backslash stays. "C:" alone would mean the current folder of
             // that drive on Windows.
             EXPECT_STREQ("C:\\", static_cast<CDataApp_Files*>(p.m_arrFiles[1])->m_csDestination);
             const CDataApp_Files& empty = *static_cast<CDataApp_Files*>(p.m_arrFiles[2]);
             // A file element without "From" still makes a record, with an empty source, and its
             // other fields are read.
             EXPECT_STREQ("", empty.m_csSource);
             EXPECT_TRUE(empty.m_bFilter);
         }},
        {"a folder's destination and attributes",
         With(kMain, kVersion, kPath, kRestore,
              "<Folders><Folder IncludeSub=\"false\" Extension=\"\"><From>C:\\F</From></Folder>"
              "<Folder IncludeSub=\"bad\" Extension=\"*.x\"></Folder></Folders>"),
         [](const CDataAppDefinition& p) {
             ASSERT_EQ(2, p.m_arrFolders.GetSize());
             const CDataApp_Folders& first = *static_cast<CDataApp_Folders*>(p.m_arrFolders[0]);
             EXPECT_STREQ("C:\\F", first.m_csDestination);
             EXPECT_FALSE(first.m_bIncludeSub);
             EXPECT_STREQ("", first.m_csExtension);
             // Without "From" the attributes are not read.
             const CDataApp_Folders& second = *static_cast<CDataApp_Folders*>(p.m_arrFolders[1]);
             // "bad" is no flag value, but it does no harm here: the flag keeps its default of
             // true and the compile succeeds. The "*.x" beside it is dropped in the same way.
             EXPECT_TRUE(second.m_bIncludeSub);
             EXPECT_STREQ("", second.m_csExtension);
         }},
        {"registry keys: plain, with values, entities",
         With(kMain, kVersion, kPath, kRestore,
              "<RegistryKeys><Key>HKEY_CURRENT_USER\\A &amp; B</Key>"
              "<Key IncludeSub=\"False\"><Key>HKEY_CURRENT_USER\\V</Key><Value>one</Value><Value><![CDATA[t<w>o]]></Value>"
              "</Key></RegistryKeys>"),
         [](const CDataAppDefinition& p) {
             ASSERT_EQ(2, p.m_arrRegistryKeys.GetSize());
             const CDataApp_Registry& plain = *static_cast<CDataApp_Registry*>(p.m_arrRegistryKeys[0]);
             EXPECT_STREQ("HKEY_CURRENT_USER\\A & B", plain.m_csKeyPath);
             EXPECT_TRUE(plain.m_bIncludeSub);
             const CDataApp_Registry& values = *static_cast<CDataApp_Registry*>(p.m_arrRegistryKeys[1]);
             EXPECT_STREQ("HKEY_CURRENT_USER\\V", values.m_csKeyPath);
             EXPECT_FALSE(values.m_bIncludeSub);
             ASSERT_EQ(2, values.m_arrValueNames.GetSize());
             // The markup characters inside the CDATA section arrive as plain text and do not open
             // an element.
             EXPECT_STREQ("t<w>o", values.m_arrValueNames[1]);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CString report;
        // Fatal, because the record taken below exists only after a compile without faults.
        ASSERT_EQ(0, CompileText(c.source, report)) << report.GetString();
        ASSERT_EQ(1, m_compiler.GetDefinitionFile().GetCount());
        c.check(*m_compiler.GetDefinitionFile().GetAt(0));
    }
}

TEST_F(CompilerSource, OutputNames)
{
    struct Case
    {
        const char* input;
        const char* output;
    };
    // Just the last part of the path is searched for an extension, and there the last dot counts:
    // the dot in "my.defs" stays, and "two.dots.xml" loses only ".xml". Nothing is compiled here,
    // so these folders need not exist.
    const Case kCases[] = {
        {"C:\\defs\\office.xml", "C:\\defs\\office.kpc"},
        {"C:\\defs\\noext", "C:\\defs\\noext.kpc"},
        {"C:\\my.defs\\office", "C:\\my.defs\\office.kpc"},
        {"C:\\defs\\two.dots.xml", "C:\\defs\\two.dots.kpc"},
    };
    for (const Case& c : kCases) {
        m_compiler.SetInputFile(c.input);
        m_compiler.GetOutputName("", FALSE);
        EXPECT_STREQ(c.output, m_compiler.GetOutputFile());
    }
    // A name that is given is used as it stands, without a change of extension.
    m_compiler.GetOutputName("D:\\named.bin", FALSE);
    EXPECT_STREQ("D:\\named.bin", m_compiler.GetOutputFile());

    // A name in use gets the first free number.
    const std::string source = kstest::WriteSource(m_folder, "office.xml", Source(kRequired));
    const char* const kExpected[] = {"office.kpc", "office(1).kpc", "office(2).kpc"};
    for (const char* name : kExpected) {
        m_compiler.SetInputFile(source.c_str());
        m_compiler.GetOutputName("", TRUE);
        EXPECT_EQ(m_folder + "\\" + name, m_compiler.GetOutputFile().GetString());
        CString report;
        // The compile is part of the setup for the next round: it creates the file that makes the
        // name taken. After office.kpc exists the next name is office(1).kpc, and then
        // office(2).kpc.
        EXPECT_EQ(0, m_compiler.Compile(report));
    }
    EXPECT_EQ(qxtest::ReadFileBytes(m_folder + "\\office.kpc"), qxtest::ReadFileBytes(m_folder + "\\office(2).kpc"));
}

TEST_F(CompilerSource, FailedWriteLeavesTheOldOutputAndNoPartialFile)
{
    const std::string output = m_folder + "\\source.kpc";
    qxtest::WriteFileBytes(output, "old output");
    CString report;

    // The disk fills up while the file is written.
    CDefinitionFile::SetWriteLimitForTest(20);
    // The limit of 20 lets the 18-byte header through and stops the write soon after, so a partly
    // written file has to be cleaned up.
    EXPECT_EQ(1, CompileText(Source(kRequired), report));
    // The limit is static and would outlast this compiler, so it is lifted at once, before the
    // compiles below that must get past it.
    CDefinitionFile::SetWriteLimitForTest(-1);
    EXPECT_EQ("old output", qxtest::ReadFileBytes(output));
    EXPECT_EQ((std::set<std::string>{"source.kpc", "source.xml"}), FolderFiles(m_folder));

    // The old output is held open by another program: the move fails.
    HANDLE hHeld = ::CreateFileA(output.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    // The handle shares nothing, so while it is open no one else can open, replace or delete the
    // file.
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    EXPECT_EQ(1, CompileText(Source(kRequired), report));
    ::CloseHandle(hHeld);
    // Read only after the handle is closed; before that the helper could not open the file and
    // would return "<missing>".
    EXPECT_EQ("old output", qxtest::ReadFileBytes(output));
    EXPECT_EQ((std::set<std::string>{"source.kpc", "source.xml"}), FolderFiles(m_folder));

    // Report texts are left alone for the output's failures.
    EXPECT_EQ("", std::string(report.GetString()));

    // Then it works, replacing the old output.
    EXPECT_EQ(0, CompileText(Source(kRequired), report));
    // The new file starts with the number 4 in four bytes, low byte first, which "old output" does
    // not.
    EXPECT_EQ(std::string("\x04\0\0\0", 4), qxtest::ReadFileBytes(output).substr(0, 4));
    EXPECT_EQ((std::set<std::string>{"source.kpc", "source.xml"}), FolderFiles(m_folder));

    // An output folder that does not exist.
    m_compiler.SetInputFile(kstest::WriteSource(m_folder, "source.xml", Source(kRequired)).c_str());
    // The missing folder is not created; the compile fails with the code for the output.
    m_compiler.GetOutputName((m_folder + "\\absent\\out.kpc").c_str(), FALSE);
    EXPECT_EQ(1, m_compiler.Compile(report));
}

TEST_F(CompilerSource, SourceNamedLikeItsOutputIsNeverOverwritten)
{
    const std::string text = Source(kRequired);
    CString report;
    // The source is called defs.kpc, so the derived output name is the source itself. The compile
    // must refuse before it writes, or the definitions would be gone.
    EXPECT_EQ(1, CompileText(text, report, "defs.kpc"));
    EXPECT_EQ(text, qxtest::ReadFileBytes(m_folder + "\\defs.kpc"));
    EXPECT_EQ((std::set<std::string>{"defs.kpc"}), FolderFiles(m_folder));
    // Named in another case, through another spelling of the folder.
    m_compiler.GetOutputName((m_folder + "\\.\\DEFS.KPC").c_str(), FALSE);
    // The compiler still has defs.kpc as its input and only the output name has changed. Comparing
    // the two names as text would find them different, so the check has to see that both lead to
    // the same file.
    EXPECT_EQ(1, m_compiler.Compile(report));
    EXPECT_EQ(text, qxtest::ReadFileBytes(m_folder + "\\defs.kpc"));
}

}  // namespace
