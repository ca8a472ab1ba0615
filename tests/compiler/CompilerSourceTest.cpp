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

const std::string kMain = "<Main><Name>P</Name></Main>";
const std::string kVersion = "<Version><Min>1.0.0</Min><Max>2.0.0</Max></Version>";
const std::string kPath = "<Path><FileName>p.exe</FileName><Type>1</Type><KeyName>p.exe</KeyName></Path>";
const std::string kRestore = "<Restore><RestorePath>C:\\P</RestorePath></Restore>";
const std::string kRequired = kMain + kVersion + kPath + kRestore;

std::string Source(const std::string& programBody)
{
    return "<Backup>\r\n<Program>" + programBody + "</Program>\r\n</Backup>\r\n";
}

// The required sections with one of them replaced.
std::string With(const std::string& main, const std::string& version, const std::string& path,
                 const std::string& restore, const std::string& extra = "")
{
    return Source(main + version + path + extra + restore);
}

std::set<std::string> FolderFiles(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE hFind = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do {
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

    int CompileText(const std::string& text, CString& report, const char* name = "source.xml")
    {
        m_compiler.SetInputFile(kstest::WriteSource(m_folder, name, text).c_str());
        m_compiler.GetOutputName("", FALSE);
        return m_compiler.Compile(report);
    }

    std::string m_folder;
    CScriptCompiler m_compiler;
};

TEST_F(CompilerSource, EveryFaultHasItsCodeAndReportAndWritesNothing)
{
    struct Case
    {
        int code;
        const char* message;
        std::string source;
        const char* markup;  // the offending element after "In Line:", or NULL
    };
    const Case kCases[] = {
        {2, "File does not exist", "<Backup><Program></Backup>", NULL},
        {3, "Could not find \"Backup\" main tag", "<backup><Program/></backup>", NULL},
        {3, "Could not find \"Backup\" main tag", "<Backup>text only</Backup>", NULL},
        {4, "Could not find \"Program\" tag", "<Backup><Other/></Backup>", NULL},
        {5, "Could not find \"Main\" tag", Source(kVersion + kPath + kRestore), NULL},
        {6, "Could not find \"Main -> Name\" tag", With("<Main><Category>C</Category></Main>", kVersion, kPath, kRestore),
         NULL},
        {7, "Could not find \"Version\" tag", Source(kMain + kPath + kRestore), NULL},
        {8, "Could not find \"Path\" tag", Source(kMain + kVersion + kRestore), NULL},
        {9, "Could not find \"Path -> Finename\" tag",
         With(kMain, kVersion, "<Path><Type>1</Type><KeyName>k</KeyName></Path>", kRestore), NULL},
        // A field before one read earlier is not seen.
        {10, "Could not find \"Path -> Type\" tag",
         With(kMain, kVersion, "<Path><Type>1</Type><FileName>p.exe</FileName><KeyName>k</KeyName></Path>", kRestore),
         NULL},
        {11, "Could not find \"Path -> Keyname\" tag",
         With(kMain, kVersion, "<Path><FileName>p.exe</FileName><Type>1</Type></Path>", kRestore), NULL},
        {13, "Could not find \"RegistryKeys -> Key\" tag",
         With(kMain, kVersion, kPath, kRestore,
              "<RegistryKeys><Key><Value>a</Value><Value>b</Value></Key></RegistryKeys>"),
         NULL},
        {13, "Could not find \"RegistryKeys -> Key\" tag",
         With(kMain, kVersion, kPath, kRestore, "<RegistryKeys><Key>HKEY_CURRENT_USER\\A</Key><Key/></RegistryKeys>"),
         NULL},
        {14, "Error while Parsing \"IncludeSub\" Attribute inside \"Key\" tag",
         With(kMain, kVersion, kPath, kRestore,
              "<RegistryKeys><Key IncludeSub=\"yes\">HKEY_CURRENT_USER\\A</Key></RegistryKeys>"),
         NULL},
        {16, "To wihtout From, Must write from tag",
         With(kMain, kVersion, kPath, kRestore, "<Files><File><Filter>true</Filter><To>C:\\Out</To></File></Files>"),
         "<To>C:\\Out</To>"},
        {18, "Icon index is invalid",
         With(kMain, kVersion, kPath, kRestore, "<Links><Link><IconIndex>-1</IconIndex></Link></Links>"),
         "<IconIndex>-1</IconIndex>"},
        {19, "Could not find \"Restore\" tag", Source(kMain + kVersion + kPath), NULL},
        // The first program is good; the second one decides.
        {19, "Could not find \"Restore\" tag",
         "<Backup><Program>" + kRequired + "</Program><Program>" + kMain + kVersion + kPath + "</Program></Backup>",
         NULL},
        {20, "Could not find \"RestorePath\" tag",
         With(kMain, kVersion, kPath, "<Restore><RestoreNote>n</RestoreNote></Restore>"), NULL},
        {21, "Could not parse \"Path -> IncludeSub\" tag",
         With(kMain, kVersion,
              "<Path><FileName>p.exe</FileName><Type>1</Type><KeyName>k</KeyName><IncludeSub> true</IncludeSub></Path>",
              kRestore),
         NULL},
        {22, "Could not parse \"File -> Filter\" tag",
         With(kMain, kVersion, kPath, kRestore, "<Files><File><From>C:\\a</From><Filter>yes</Filter></File></Files>"),
         NULL},
        {24, "To wihtout From, Must write from tag",
         With(kMain, kVersion, kPath, kRestore, "<Folders><Folder><To>C:\\F</To></Folder></Folders>"), "<To>C:\\F</To>"},
        {25, "Could not parse \"Folders -> IncludeSub\" tag",
         With(kMain, kVersion, kPath, kRestore,
              "<Folders><Folder IncludeSub=\"maybe\"><From>C:\\F</From></Folder></Folders>"),
         NULL},
        {27, "Could not parse \"File -> NeverUninstall\" tag",
         With(kMain, kVersion, kPath, kRestore,
              "<Files><File><From>C:\\a</From><NeverUninstall>1</NeverUninstall></File></Files>"),
         NULL},
        {28, "Could not parse \"File -> CompareTimeStamp\" tag",
         With(kMain, kVersion, kPath, kRestore,
              "<Files><File><From>C:\\a</From><CompareTimeStamp>no</CompareTimeStamp></File></Files>"),
         NULL},
        {29, "Could not parse \"File -> RegServer\" tag",
         With(kMain, kVersion, kPath, kRestore, "<Files><File><From>C:\\a</From><RegServer>yes</RegServer></File></Files>"),
         NULL},
        {31, "Error while Parsing \"Links -> URL\" tag",
         With(kMain, kVersion, kPath, kRestore, "<Links><Link><URL>x</URL></Link></Links>"), NULL},
        {32, "Error while Parsing \"Path -> Enable\" tag",
         With(kMain, kVersion, "<Path><FileName>p.exe</FileName><Type>1</Type><KeyName>k</KeyName><Enable>on</Enable></Path>",
              kRestore),
         NULL},
        {33, "Error while Parsing \"Restore -> PathMustExist\" tag",
         With(kMain, kVersion, kPath, "<Restore><RestorePath>C:\\P</RestorePath><PathMustExist>1</PathMustExist></Restore>"),
         NULL},
        {34, "Error while Parsing \"Restore -> Uninstall\" tag",
         With(kMain, kVersion, kPath, "<Restore><RestorePath>C:\\P</RestorePath><Uninstall>0</Uninstall></Restore>"),
         NULL},
    };
    const std::string output = m_folder + "\\source.kpc";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        std::string expected = c.message;
        if (c.markup)
            expected += std::string("\r\nIn Line:\r\n") + c.markup;
        for (bool existing : {false, true}) {
            if (existing)
                qxtest::WriteFileBytes(output, "old output");
            else
                ::DeleteFileA(output.c_str());
            CString report;
            EXPECT_EQ(c.code, CompileText(c.source, report));
            EXPECT_EQ(expected, report.GetString());
            EXPECT_STREQ(c.message, kscript::CKException::CodeToText(c.code));
            EXPECT_EQ(existing ? "old output" : "<missing>", qxtest::ReadFileBytes(output));
            EXPECT_EQ(0, m_compiler.GetDefinitionFile().GetCount());
        }
    }
    // A source that is not there at all.
    CString report;
    m_compiler.SetInputFile((m_folder + "\\absent.xml").c_str());
    m_compiler.GetOutputName("", FALSE);
    EXPECT_EQ(2, m_compiler.Compile(report));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(m_folder + "\\absent.kpc"));
    EXPECT_STREQ("The operation was successful", kscript::CKException::CodeToText(0));
    EXPECT_STREQ("Failed to create output file name", kscript::CKException::CodeToText(1));
}

TEST_F(CompilerSource, DefaultsAndTheOrderOfFields)
{
    struct Case
    {
        const char* name;
        std::string source;
        std::function<void(const CDataAppDefinition&)> check;
    };
    const Case kCases[] = {
        {"category before name is not seen",
         With("<Main><Category>C</Category><Name>N</Name><Note>after</Note></Main>", kVersion, kPath, kRestore),
         [](const CDataAppDefinition& p) {
             EXPECT_STREQ("N", p.m_csName);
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
             EXPECT_TRUE(p.m_bIncludeSub);
             EXPECT_TRUE(p.m_bEnable);
             EXPECT_FALSE(p.m_bPathMustExist);
             EXPECT_TRUE(p.m_bUninstall);
         }},
        {"numbers as the shell reads them",
         With(kMain, kVersion, "<Path><FileName>p.exe</FileName><Type>+3rd</Type><KeyName>k</KeyName></Path>", kRestore,
              "<Links><Link><IconIndex>abc</IconIndex></Link><Link><IconIndex>-12x</IconIndex></Link></Links>"),
         [](const CDataAppDefinition& p) {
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
             EXPECT_STREQ("C:\\", static_cast<CDataApp_Files*>(p.m_arrFiles[1])->m_csDestination);
             const CDataApp_Files& empty = *static_cast<CDataApp_Files*>(p.m_arrFiles[2]);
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
             EXPECT_STREQ("t<w>o", values.m_arrValueNames[1]);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CString report;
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
    EXPECT_EQ(1, CompileText(Source(kRequired), report));
    CDefinitionFile::SetWriteLimitForTest(-1);
    EXPECT_EQ("old output", qxtest::ReadFileBytes(output));
    EXPECT_EQ((std::set<std::string>{"source.kpc", "source.xml"}), FolderFiles(m_folder));

    // The old output is held open by another program: the move fails.
    HANDLE hHeld = ::CreateFileA(output.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    EXPECT_EQ(1, CompileText(Source(kRequired), report));
    ::CloseHandle(hHeld);
    EXPECT_EQ("old output", qxtest::ReadFileBytes(output));
    EXPECT_EQ((std::set<std::string>{"source.kpc", "source.xml"}), FolderFiles(m_folder));

    // Report texts are left alone for the output's failures.
    EXPECT_EQ("", std::string(report.GetString()));

    // Then it works, replacing the old output.
    EXPECT_EQ(0, CompileText(Source(kRequired), report));
    EXPECT_EQ(std::string("\x04\0\0\0", 4), qxtest::ReadFileBytes(output).substr(0, 4));
    EXPECT_EQ((std::set<std::string>{"source.kpc", "source.xml"}), FolderFiles(m_folder));

    // An output folder that does not exist.
    m_compiler.SetInputFile(kstest::WriteSource(m_folder, "source.xml", Source(kRequired)).c_str());
    m_compiler.GetOutputName((m_folder + "\\absent\\out.kpc").c_str(), FALSE);
    EXPECT_EQ(1, m_compiler.Compile(report));
}

TEST_F(CompilerSource, SourceNamedLikeItsOutputIsNeverOverwritten)
{
    const std::string text = Source(kRequired);
    CString report;
    EXPECT_EQ(1, CompileText(text, report, "defs.kpc"));
    EXPECT_EQ(text, qxtest::ReadFileBytes(m_folder + "\\defs.kpc"));
    EXPECT_EQ((std::set<std::string>{"defs.kpc"}), FolderFiles(m_folder));
    // Named in another case, through another spelling of the folder.
    m_compiler.GetOutputName((m_folder + "\\.\\DEFS.KPC").c_str(), FALSE);
    EXPECT_EQ(1, m_compiler.Compile(report));
    EXPECT_EQ(text, qxtest::ReadFileBytes(m_folder + "\\defs.kpc"));
}

}  // namespace
