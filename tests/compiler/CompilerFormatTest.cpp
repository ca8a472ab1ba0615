// The compiled definition file: bytes against golden bytes written from the
// format's tables, the records read back, and damaged files.
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CDataAppDefinition.h"
#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "CDefinitionFile.h"
#include "CScriptCompiler.h"
#include "CompilerTestSupport.h"
#include "TestSupport.h"

using kstest::Bytes;

namespace {

// At 300 characters the note is too long for a one-byte length. MFC's archive then writes 0xFF and
// a 16-bit length, here 2C 01 (0x012C = 300), so this constant brings the second length form into
// the golden bytes.
const std::string kLongNote(300, 'n');

// Two programs that between them set every field a source can set.
const std::string kTwoPrograms =
    "<?xml version=\"1.0\"?>\r\n"
    "<Backup>\r\n"
    " <Program>\r\n"
    "  <Main><Name>Alpha Writer</Name><Category>Office</Category><SubCategory>Word processing</SubCategory>"
    "<ZadaPageURL>http://alpha.test/</ZadaPageURL><ZadaPageText>Alpha home</ZadaPageText>"
    "<Note>" + kLongNote + "</Note></Main>\r\n"
    "  <Version><Min>5.0.0</Min><Max>5.1.2</Max></Version>\r\n"
    "  <Path><FileName>alpha.exe</FileName><Type>1</Type><KeyName>alpha.exe</KeyName>"
    "<IncludeSub>false</IncludeSub><Enable>TRUE</Enable></Path>\r\n"
    "  <RegistryKeys>\r\n"
    "   <Key>HKEY_CURRENT_USER\\Software\\Alpha</Key>\r\n"
    "   <Key IncludeSub=\"false\"><Value>Color</Value><Value>Size</Value>"
    "<Key>HKEY_LOCAL_MACHINE\\Software\\Alpha</Key></Key>\r\n"
    "  </RegistryKeys>\r\n"
    "  <Files><File><RegServer>true</RegServer><From>$$P_APPPATH$$\\data\\alpha.dat</From>"
    "<Filter>true</Filter></File></Files>\r\n"
    "  <Restore><RestorePath>$$P_PROGRAMFILES$$\\Alpha</RestorePath><RestoreNote>Close Alpha first</RestoreNote>"
    "<PathMustExist>true</PathMustExist><Uninstall>false</Uninstall></Restore>\r\n"
    "  <Author><Name>Ann Author</Name><Company>Alpha &amp; Co</Company><Date>2004-05-06</Date>"
    "<ZadaPage>http://author.test/</ZadaPage><email>ann@alpha.test</email></Author>\r\n"
    " </Program>\r\n"
    " <Other>ignored</Other>\r\n"
    " <Program>\r\n"
    "  <Restore><RestorePath/></Restore>\r\n"
    "  <Main><Name>Beta Mail</Name><Category>Mail</Category></Main>\r\n"
    "  <Version><Min>ALL</Min><Max>ALL</Max></Version>\r\n"
    "  <Path><FileName>beta.exe</FileName><Type>3</Type><KeyName>HKEY_LOCAL_MACHINE\\Software\\Beta</KeyName>"
    "<Value>InstallDir</Value></Path>\r\n"
    "  <Links><Link><Arguments>-quiet</Arguments><URL>false</URL>"
    "<SavePath>$$P_COMMON_PROGRAMS$$\\Beta\\Beta Mail.lnk</SavePath><Target>$$P_APPPATHEXE$$</Target>"
    "<IconIndex>2</IconIndex><IconLocation>$$P_APPPATHEXE$$</IconLocation><Comment>Start Beta</Comment>"
    "</Link></Links>\r\n"
    "  <Ini><IniFile><Value>$$P_APPPATH$$</Value><File>$$P_WIN$$\\beta.ini</File><Key>Main</Key>"
    "<ValueName>Path</ValueName></IniFile></Ini>\r\n"
    "  <Folders><Folder IncludeSub=\"false\" Extension=\"*.dat;*.idx\"><From>$$P_APPDATA$$\\Beta</From></Folder>"
    "</Folders>\r\n"
    "  <Files><File><To>$$P_APPPATH$$</To><From>C:\\Beta\\beta.ini</From><NeverUninstall>true</NeverUninstall>"
    "<CompareTimeStamp>TRUE</CompareTimeStamp></File></Files>\r\n"
    "  <RegistryKeys><Key IncludeSub=\"FALSE\">HKEY_CURRENT_USER\\Software\\Beta</Key></RegistryKeys>\r\n"
    " </Program>\r\n"
    "</Backup>\r\n";

// Leaves out whatever a source may omit and still compile: the version is an empty element, the
// key name is empty, the type is negative and there are no lists. The golden bytes for it
// therefore show the defaults.
const std::string kMinimal =
    "<Backup><Program>"
    "<Main><Name>Gamma</Name></Main><Version/>"
    "<Path><FileName>g.exe</FileName><Type>-1</Type><KeyName></KeyName></Path>"
    "<Restore><RestorePath>C:\\Gamma</RestorePath></Restore>"
    "</Program></Backup>";

// Builds the file's opening by hand. With a count of 1 it comes to 18 bytes: 4 for the first
// number, 4 for 400002 (82 1A 06 00, low byte first), 1 + 5 for the text with its length, and 4
// for the count.
Bytes Header(int32_t count)
{
    Bytes b;
    b.I32(4).I32(400002).Text("4.0.2").I32(count);
    return b;
}

// The minimal program; its registry list is given as raw bytes.
std::string GoldenMinimal(const std::string& registryList = std::string("\0\0", 2))
{
    // The default registry list is two zero bytes, a 16-bit count of 0. Its length is passed
    // explicitly because a string made from the bare literal would end at the first zero byte and
    // be empty.
    Bytes b = Header(1);
    b.Text("Gamma").Text("").Text("").Text("").Text("");     // name, page text, URL, max, min
    b.Text("").Text("C:\\Gamma").Text("").Text("").Text(""); // note, path, category, subcategory, note
    // The source has neither element, so these are defaults: the path need not exist (0) and
    // uninstall is on (1). Both flags take four bytes, as do the other flags in the record.
    b.I32(0).I32(1);                                         // path must exist, uninstall
    b.Text("").Text("").Text("").Text("").Text("");         // author
    // The type -1 is stored as a signed 32-bit number. The two ones after the key name are the
    // include-sub and enable flags, which default to on.
    b.Text("g.exe").I32(-1).Text("").I32(1).I32(1).Text(""); // path section
    b.Text("").Text("");                                     // program folder and file: never compiled
    // The registry list is the first of a program's five lists, so the caller's raw bytes go in
    // here, between the fixed fields and the other four counts. The damage tests use this to spoil
    // one list in an otherwise valid file.
    std::string bytes = b.Get() + registryList;
    b = Bytes();
    b.Count(0).Count(0).Count(0).Count(0);  // files, ini, links, folders
    return bytes + b.Get();
}

// Expected bytes for the two-program source, in the stored order rather than the source's order.
// MFC numbers classes and objects from one shared counter that starts at 1, and a later object of
// a known class refers to that class's number. Adding or moving an object shifts the numbers of
// those behind it, so the class references have to be worked out again.
std::string GoldenTwoPrograms()
{
    Bytes b = Header(2);
    // Alpha Writer.
    b.Text("Alpha Writer").Text("Alpha home").Text("http://alpha.test/").Text("5.1.2").Text("5.0.0");
    b.Text("Close Alpha first").Text("$$P_PROGRAMFILES$$\\Alpha").Text("Office").Text("Word processing");
    b.Text(kLongNote);
    // Both flags are the opposite of their defaults in the minimal program, so a compiler that
    // ignored the elements would fail here.
    b.I32(1).I32(0);
    b.Text("Ann Author").Text("Alpha & Co").Text("2004-05-06").Text("http://author.test/").Text("ann@alpha.test");
    b.Text("alpha.exe").I32(1).Text("alpha.exe").I32(0).I32(1).Text("");
    b.Text("").Text("");
    b.Count(2);
    b.NewClass("CDataApp_Registry");  // class 1, object 2
    // A plain key: the sub-key flag stays at its default of 1 and the list of value names is
    // empty.
    b.Text("HKEY_CURRENT_USER\\Software\\Alpha").I32(1).Count(0);
    b.ClassRef(1);  // object 3
    // In the source the two values stand before the inner key element, yet the path is stored
    // first. The names keep their source order, which the read-back test relies on when it takes
    // the second one.
    b.Text("HKEY_LOCAL_MACHINE\\Software\\Alpha").I32(0).Count(2).Text("Color").Text("Size");
    b.Count(1);
    b.NewClass("CDataApp_Files");  // class 4, object 5
    // The source gives no "To", so the destination is the "From" path without its last part:
    // $$P_APPPATH$$\data\alpha.dat gives $$P_APPPATH$$\data.
    b.Text("$$P_APPPATH$$\\data\\alpha.dat").Text("$$P_APPPATH$$\\data");
    b.I32(1).I32(0).I32(0).I32(0).I32(1).I32(0);  // filter, reserved, never uninstall, compare, regsvr, time
    b.Count(0).Count(0).Count(0);                 // ini, links, folders
    // Beta Mail: its registry key and file refer to the classes above.
    b.Text("Beta Mail").Text("").Text("").Text("ALL").Text("ALL");
    b.Text("").Text("").Text("Mail").Text("").Text("");
    b.I32(0).I32(1);
    b.Text("").Text("").Text("").Text("").Text("");
    b.Text("beta.exe").I32(3).Text("HKEY_LOCAL_MACHINE\\Software\\Beta").I32(1).I32(1).Text("InstallDir");
    b.Text("").Text("");
    // The class number from the first program still holds: the counter runs through the whole file
    // and does not start again for a new program. The last numbered object was 5, so this one is
    // 6.
    b.Count(1).ClassRef(1);  // object 6
    b.Text("HKEY_CURRENT_USER\\Software\\Beta").I32(0).Count(0);
    b.Count(1).ClassRef(4);  // object 7
    // Here the source has a "To", which is stored as it stands instead of a folder taken from
    // "From". The two ones are never-uninstall and compare-time-stamp.
    b.Text("C:\\Beta\\beta.ini").Text("$$P_APPPATH$$").I32(0).I32(0).I32(1).I32(1).I32(0).I32(0);
    b.Count(1).NewClass("CDataApp_IniFiles");  // class 8, object 9
    b.Text("$$P_WIN$$\\beta.ini").Text("Main").Text("$$P_APPPATH$$").Text("Path");
    b.Count(1).NewClass("CDataApp_Links");  // class 10, object 11
    // One field in this record is 16 bits wide between texts and 32-bit numbers. Writing it as
    // four bytes would shift the rest of the file by two.
    b.I32(0).Text("$$P_APPPATHEXE$$").Text("-quiet").Text("Start Beta").U16(0).Text("$$P_APPPATHEXE$$");
    b.I32(0).I32(2).Text("").Text("$$P_COMMON_PROGRAMS$$\\Beta\\Beta Mail.lnk");
    b.Count(1).NewClass("CDataApp_Folders");  // class 12, object 13
    // A folder without a "To" gets its whole source path as destination. Nothing is cut off,
    // unlike with a file.
    b.Text("$$P_APPDATA$$\\Beta").Text("$$P_APPDATA$$\\Beta").I32(0).Text("*.dat;*.idx");
    return b.Get();
}

// Turns bytes into text such as "82 1A 06 00 " so that a failed comparison prints something
// readable, zero bytes included.
std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The element type must be unsigned: as a signed char, 0xFF would be -1 and the shift would
    // give a negative index into the digits.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
        out += ' ';
    }
    return out;
}

class CompilerFormat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kstest::UseCompilerResources();
        m_folder = qxtest::TestFolder();
    }

    // Compiles source text; the compiled file's bytes, or "" after a fault.
    std::string Compile(const char* name, const std::string& source, CScriptCompiler& compiler)
    {
        // The input must be set before the output name is asked for, because an empty name means
        // that the output is derived from the input: two.xml gives two.kpc in the same folder.
        compiler.SetInputFile(kstest::WriteSource(m_folder, name, source).c_str());
        compiler.GetOutputName("", FALSE);
        CString report;
        int code = compiler.Compile(report);
        // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns
        // a value. The caller gets an empty string after a fault and must cope with it.
        EXPECT_EQ(0, code) << report.GetString();
        return code == 0 ? qxtest::ReadFileBytes(compiler.GetOutputFile().GetString()) : std::string();
    }

    std::string m_folder;
};

TEST_F(CompilerFormat, CompiledFilesEqualTheGoldenBytes)
{
    // One compiler handles both sources in turn, so the second comparison would also show anything
    // left over from the first compile.
    CScriptCompiler compiler;
    std::string minimal = Compile("minimal.xml", kMinimal, compiler);
    EXPECT_EQ(Hex(GoldenMinimal()), Hex(minimal));
    // The header in its documented bytes.
    EXPECT_EQ(0, minimal.compare(0, 18, std::string("\x04\0\0\0\x82\x1A\x06\0\x05" "4.0.2\x01\0\0\0", 18)));

    std::string two = Compile("two.xml", kTwoPrograms, compiler);
    EXPECT_EQ(Hex(GoldenTwoPrograms()), Hex(two));
    // The long note: 0xFF, then 300 as a u16.
    EXPECT_NE(std::string::npos, two.find(std::string("\xFF\x2C\x01") + kLongNote));

    // The files are handed over even when a comparison above has failed, because those checks do
    // not end the test.
    std::string oracle = qxtest::OracleFolder();
    if (!oracle.empty()) {
        qxtest::WriteFileBytes(oracle + "\\two.kpc", two);
        qxtest::WriteFileBytes(oracle + "\\minimal.kpc", minimal);
    }
}

TEST_F(CompilerFormat, RecordsReadBackWithEveryStoredValue)
{
    CScriptCompiler compiler;
    std::string bytes = Compile("two.xml", kTwoPrograms, compiler);
    CDefinitionFile file;
    // Fatal, like the size checks below: the lines that follow take elements by index and would
    // read past the end of a short list.
    ASSERT_EQ(CDefinitionFile::kLoaded, file.LoadFromFile(compiler.GetOutputFile()));
    ASSERT_EQ(2, file.GetCount());
    EXPECT_EQ(400002, file.m_nDefinitionVersion);
    EXPECT_STREQ("4.0.2", file.m_csVersionText);

    const CDataAppDefinition& a = *file.GetAt(0);
    EXPECT_STREQ("Alpha Writer", a.m_csName);
    EXPECT_STREQ(kLongNote.c_str(), a.m_csNote);
    EXPECT_STREQ("Alpha & Co", a.m_csAuthorCompany);
    EXPECT_TRUE(a.m_bPathMustExist);
    EXPECT_FALSE(a.m_bUninstall);
    // False in the source but true by default, so this value can only have come from the file.
    EXPECT_FALSE(a.m_bIncludeSub);
    EXPECT_TRUE(a.m_bEnable);
    ASSERT_EQ(2, a.m_arrRegistryKeys.GetSize());
    const CDataApp_Registry& key = *static_cast<CDataApp_Registry*>(a.m_arrRegistryKeys[1]);
    EXPECT_STREQ("HKEY_LOCAL_MACHINE\\Software\\Alpha", key.m_csKeyPath);
    ASSERT_EQ(2, key.m_arrValueNames.GetSize());
    EXPECT_STREQ("Size", key.m_arrValueNames[1]);

    // A loaded record keeps none of the construction values.
    const CDataAppDefinition& b = *file.GetAt(1);
    EXPECT_EQ(3, b.m_nDetectionType);
    EXPECT_FALSE(static_cast<CDataApp_Registry*>(b.m_arrRegistryKeys[0])->m_bIncludeSub);
    const CDataApp_Folders& folder = *static_cast<CDataApp_Folders*>(b.m_arrFolders[0]);
    EXPECT_FALSE(folder.m_bIncludeSub);
    EXPECT_STREQ("*.dat;*.idx", folder.m_csExtension);
    const CDataApp_Links& link = *static_cast<CDataApp_Links*>(b.m_arrLinks[0]);
    EXPECT_EQ(2, link.m_nIconIndex);
    EXPECT_STREQ("-quiet", link.m_csArguments);
    const CDataApp_IniFiles& ini = *static_cast<CDataApp_IniFiles*>(b.m_arrIniFiles[0]);
    EXPECT_STREQ("Path", ini.m_csValueName);

    // Stored again, the records give the same bytes.
    std::string again = m_folder + "\\again.kpc";
    // Saving under a second name and comparing whole files also covers the stored fields that are
    // not checked one by one above.
    ASSERT_TRUE(file.SaveToFile(again.c_str()));
    EXPECT_EQ(bytes, qxtest::ReadFileBytes(again));
}

// Loading is all or nothing. One reader object takes all the damaged files in turn, and after each
// it must report damage and hold no program, even when the first program was complete before the
// cut.
TEST_F(CompilerFormat, CutFileOrUnknownClassKeepsNoProgram)
{
    CScriptCompiler compiler;
    const std::string bytes = Compile("two.xml", kTwoPrograms, compiler);
    ASSERT_FALSE(bytes.empty());
    const std::string path = m_folder + "\\damaged.kpc";
    CDefinitionFile file;
    // Every cut, the header's included, fails the whole file.
    for (size_t cut = 0; cut < bytes.size(); cut += (cut < 64 ? 1 : 7)) {
        // Lengths 0 to 63 are tried one by one, which takes in the 18-byte header and the start of
        // the first program. After that it is every seventh length: 64, 71, 78. The full length is
        // left out by the loop's condition, since that file is valid.
        SCOPED_TRACE(cut);
        qxtest::WriteFileBytes(path, bytes.substr(0, cut));
        EXPECT_EQ(CDefinitionFile::kDamaged, file.LoadFromFile(path.c_str()));
        EXPECT_EQ(0, file.GetCount());
    }

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    std::string unknown = bytes;
    // The new name has the same 14 characters, so the stored length still fits and the bytes
    // behind it stay in place. The unknown name is then the sole reason to refuse the file.
    unknown.replace(unknown.find("CDataApp_Links"), 14, "CDataApp_Linkz");
    Bytes iniAsKey;  // well formed, but an ini value in the registry list
    // Four empty texts make a complete ini record, so the bytes can be read without running short.
    // What must be refused is the object's type in this list.
    iniAsKey.Count(1).NewClass("CDataApp_IniFiles").Text("").Text("").Text("").Text("");
    Bytes nullKey;
    // A tag of 0 is how MFC's archive stores a null pointer. The count promises one element, and a
    // null one must not end up in the list.
    nullKey.Count(1).U16(0);
    const Case kCases[] = {
        {"unknown class", unknown},
        {"element of another list", GoldenMinimal(iniAsKey.Get())},
        {"null element", GoldenMinimal(nullKey.Get())},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteFileBytes(path, c.bytes);
        EXPECT_EQ(CDefinitionFile::kDamaged, file.LoadFromFile(path.c_str()));
        EXPECT_EQ(0, file.GetCount());
    }
    // A file that is not there has a result of its own, so callers can tell it from a damaged one.
    EXPECT_EQ(CDefinitionFile::kCannotOpen, file.LoadFromFile((m_folder + "\\missing.kpc").c_str()));
}

// The program a reading program makes for a stored record.
class CountedDefinition : public CDataAppDefinition
{
public:
    // Counts constructions, which lets the test see how many programs a load makes.
    CountedDefinition() { ++s_made; }
    static int s_made;
};
int CountedDefinition::s_made = 0;

TEST_F(CompilerFormat, LoadingMakesTheProgramsTheReaderAsksFor)
{
    CScriptCompiler compiler;
    Compile("two.xml", kTwoPrograms, compiler);
    // The setting is shared by the whole program and the setter returns the old function, which is
    // kept for putting back. The lambda captures nothing, as it must to convert to a plain
    // function pointer.
    CDataAppDefinition::PFN_CREATE previous =
        CDataAppDefinition::SetCreateFunction([]() -> CDataAppDefinition* { return new CountedDefinition; });
    // Reset after the compile and just before the load, so that the count covers loading alone.
    CountedDefinition::s_made = 0;
    CDefinitionFile file;
    EXPECT_EQ(CDefinitionFile::kLoaded, file.LoadFromFile(compiler.GetOutputFile()));
    // Put back before the checks, so that later tests in this program get the usual records
    // whatever the checks find.
    CDataAppDefinition::SetCreateFunction(previous);
    EXPECT_EQ(2, CountedDefinition::s_made);
    // The dynamic type is checked as well as the count: the object kept in the list must be the
    // one the function made, not a copy cut down to the base class.
    EXPECT_NE(nullptr, dynamic_cast<CountedDefinition*>(file.GetAt(1)));
}

}  // namespace
