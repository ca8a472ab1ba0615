/*
 * Gives the compiler tests their inputs and the results to compare with. Section strings are
 * joined into whole sources, and the fault table pairs such sources with a message and sometimes
 * markup, which ExpectedReport turns into the text a test looks for. UseCompilerResources has to
 * run before code that reads dialogs or strings from the resource module, because it loads that
 * module and makes it MFC's resource source. Bytes appends fields in call order, so a chain of
 * calls must follow the layout of the compiled file.
 */
#include "CompilerTestSupport.h"

#include <gtest/gtest.h>

#include "CDefinitionFile.h"
#include "TestSupport.h"

namespace kstest {

const std::string kMain = "<Main><Name>P</Name></Main>";
const std::string kVersion = "<Version><Min>1.0.0</Min><Max>2.0.0</Max></Version>";
const std::string kPath = "<Path><FileName>p.exe</FileName><Type>1</Type><KeyName>p.exe</KeyName></Path>";
const std::string kRestore = "<Restore><RestorePath>C:\\P</RestorePath></Restore>";
// Must stay below the four strings it joins: objects at namespace scope in one file are
// initialized from top to bottom, and an earlier place would read strings not yet constructed.
const std::string kRequired = kMain + kVersion + kPath + kRestore;

// Wraps the sections of a single program. A missing-section case is made by leaving that section
// out of programBody; a source with two programs has to spell out its own wrapper.
std::string Source(const std::string& programBody)
{
    return "<Backup>\r\n<Program>" + programBody + "</Program>\r\n</Backup>\r\n";
}

std::string With(const std::string& main, const std::string& version, const std::string& path,
                 const std::string& restore, const std::string& extra)
{
    // The extra sections go in before the restore section, although extra is the last argument.
    // Files, Folders, Links and RegistryKeys therefore stand between Path and Restore in the
    // sources built here.
    return Source(main + version + path + extra + restore);
}

// The table is built on the first call, not at program start, so a call from a running test finds
// kMain and the other strings already constructed. Callers share the one vector, and the reference
// stays valid between calls.
const std::vector<FaultCase>& FaultCases()
{
    // From the Main rows on, a source is complete except for one deviation, so the report can only
    // be about that. The flag rows use values such as "yes", "1", "on" and " true" with a leading
    // space, all expected to be refused. The window test sizes its loops by this table, so a new
    // row needs no change there.
    static const std::vector<FaultCase> kCases = {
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
    return kCases;
}

std::string ExpectedReport(const FaultCase& c)
{
    std::string expected = c.message;
    // NULL leaves the message alone. With markup <To>C:\Out</To> the report is the message, a line
    // "In Line:" and then the markup, separated by CRLF and with no line break at the end.
    if (c.markup)
        expected += std::string("\r\nIn Line:\r\n") + c.markup;
    return expected;
}

// Loading happens once, but the resource handle is set on each successful call, which also puts it
// back if something changed it in between. A failed load returns from this function only: the
// caller goes on, and the next call tries again because hModule is still NULL.
void UseCompilerResources()
{
    static HINSTANCE hModule = NULL;
    if (hModule == NULL) {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string dir = path;
        dir = dir.substr(0, dir.rfind('\\') + 1);
        hModule = ::LoadLibraryA((dir + "KScriptLang.dll").c_str());
        ASSERT_NE(nullptr, hModule);
        // Inside the once-only block, so the classes are registered a single time and only after
        // the module has loaded.
        QxRegisterProgramDefinitionClasses();
    }
    AfxSetResourceHandle(hModule);
}

std::string WriteSource(const std::string& folder, const char* name, const std::string& text)
{
    // The folder is expected without a trailing backslash.
    std::string path = folder + "\\" + name;
    qxtest::WriteFileBytes(path, text);
    return path;
}

// Five characters give 05 and the text; 300 give FF 2C 01 and the text; exactly 255 needs the long
// form, FF FF 00, because FF as a first byte marks the escape. The long form holds lengths up to
// 65535.
Bytes& Bytes::Text(const std::string& s)
{
    if (s.size() < 255) {
        uint8_t n = static_cast<uint8_t>(s.size());
        Raw(&n, 1);
    } else {
        uint8_t escape = 0xFF;
        Raw(&escape, 1);
        U16(static_cast<uint16_t>(s.size()));
    }
    return Raw(s.data(), s.size());
}

Bytes& Bytes::NewClass(const char* name)
{
    // The length leaves out the terminating zero, which is not written either. A class named ABC
    // gives FF FF 00 00 03 00 41 42 43, the numbers being copied from memory in little-endian
    // order.
    U16(0xFFFF).U16(0).U16(static_cast<uint16_t>(strlen(name)));
    return Raw(name, strlen(name));
}

}  // namespace kstest
