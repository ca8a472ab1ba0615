// The My Programs handler: which definitions make the list, the job's choice
// of programs, run-script names, damaged program lists, a stopped collection,
// names from an archive that would leave their folder, and a file compiled
// by KScript read back.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "CDataApplicationObject.h"
#include "CDataMyPrograms.h"
#include "CDefinitionFile.h"
#include "CRestoredProgramList.h"
#include "CScriptCompiler.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "TestSupport.h"

namespace {

// Makes a heap record for a definition file or an archive. The note serves as a marker: Rows
// prints it after the name, so a test can tell which of several same-named records filled a row.
// The default "ALL" on both ends leaves the version range open.
CDataApplicationObject* Program(const char* name, const char* note, const char* minVersion = "ALL",
                                const char* maxVersion = "ALL")
{
    CDataApplicationObject* p = new CDataApplicationObject;
    p->m_csName = name;
    p->m_csNote = note;
    // With no detection the invented programs get their rows although nothing of the kind is
    // installed on the test machine.
    p->m_nDetectionType = CDataAppDefinition::kDetectNone;
    p->m_csMinVersion = minVersion;
    p->m_csMaxVersion = maxVersion;
    return p;
}

// Holds the handler under test and a real list control for it to fill. The paths the handler reads
// and writes are turned to the test's own folder, so no installed definitions or restored-program
// list come into play.
class MyProgramsHandlerTest : public HandlerTestFixture
{
protected:
    // The base goes first because Folder() and m_hHost, both used below, belong to the base
    // fixtures.
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        // theBackupManager is global and outlives each test. A stop event left set would end the
        // next collection with result 9, and a failure flag left over would satisfy the check in
        // the last test without any refusal.
        theBackupManager.m_evVerifyStop.Reset();
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRunFailed = FALSE;
        m_handler.m_csDefinitionFolder = Folder() + "\\KScript";
        // Only named here, not created: one test creates the Restore folder itself, another checks
        // that no file has appeared at this path.
        m_handler.m_csRestoredListPath = Folder() + "\\Restore\\restored.dat";
        CreateDirectoryA(m_handler.m_csDefinitionFolder, NULL);
        m_list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 300, 200), WS_CHILD | LVS_REPORT, 5005);
        // Rows reads the name from column 0, so the program name has to stay the first column.
        for (const char* column : {"Program Name", "Version", "Category", "Subcategory"})
            m_list.AddColumn(column, 80);
    }
    // The rows hold plain pointers to the handler's programs, so after ClearAll nothing may read
    // them, and the list is destroyed next. The base comes last, because its host window is the
    // parent of the list. The stop event is reset again so that it cannot reach the next test.
    void TearDown() override
    {
        theBackupManager.m_evVerifyStop.Reset();
        m_handler.ClearAll();
        m_list.DestroyWindow();
        HandlerTestFixture::TearDown();
    }
    // Writes the given programs, in the given order, as one definition file. It returns void
    // because ASSERT_TRUE needs that; a failed save ends only this helper, and the calling test
    // runs on.
    void Definitions(const char* file, std::initializer_list<CDataApplicationObject*> programs)
    {
        CDefinitionFile definitions;
        for (CDataApplicationObject* p : programs)
            definitions.Add(p);
        ASSERT_TRUE(definitions.SaveToFile(m_handler.m_csDefinitionFolder + "\\" + file));
    }
    // Gives the rows in list order as "name/note", such as "Both/a". The pointers behind the rows
    // belong to the handler's current program list, so after a ReloadDefinitions the list has to
    // be filled again before this is called.
    std::vector<std::string> Rows(BOOL bCheckedOnly = FALSE)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            // State 2 is a ticked row; with bCheckedOnly anything else is left out.
            if (bCheckedOnly && m_list.GetCheck(i) != 2)
                continue;
            CDataApplicationObject* p = reinterpret_cast<CDataApplicationObject*>(m_list.GetItemValue(i));
            // A row without a record shows as "?", which makes the comparison fail with a readable
            // text instead of a crash.
            rows.push_back(std::string(m_list.GetItemText(i, 0)) + "/" + (p != NULL ? p->m_csNote.GetString() : "?"));
        }
        return rows;
    }

    // GoogleTest builds a new fixture object for each test, so handler and list start out empty,
    // unlike the global job data.
    CDataMyPrograms m_handler;
    CCheckListCtrl m_list;
};

TEST_F(MyProgramsHandlerTest, DefinitionFilesAreReadMainFirstThenByNameAndOneRowPerProgram)
{
    // Written in an order no listing gives: z, main, a.
    Definitions("z.kpc", {Program("Both", "z")});
    // The capital M shows that the main file is recognised whatever its case. The range 1.0.0 to
    // 2.0.0 is there to be rejected, so that a later file has to supply "Both".
    Definitions("Main.kpc", {Program("Both", "main old", "1.0.0", "2.0.0"), Program("Only", "main")});
    Definitions("a.kpc", {Program("Both", "a"), Program("only", "a")});
    qxtest::WriteFileBytes(std::string(m_handler.m_csDefinitionFolder) + "\\cut.kpc", "\x04\x00\x00");
    // The stub cut.kpc neither fails the load nor adds a program; the result is still 1.
    ASSERT_EQ(1, m_handler.ReloadDefinitions());
    // Two programs from main, two from a, one from z, duplicates included: they are dropped only
    // when the list is filled. Indexes 0 and 1 are main's, 2 and 3 are a's, 4 is z's, although by
    // name alone a would come before main.
    ASSERT_EQ(5, m_handler.GetProgramListSize());
    EXPECT_STREQ("main old", m_handler.GetProgram(0)->m_csNote);
    EXPECT_STREQ("a", m_handler.GetProgram(2)->m_csNote);
    EXPECT_STREQ("z", m_handler.GetProgram(4)->m_csNote);

    // main's "Both" does not support the version found: a's, the first that
    // does, takes its row; z's comes too late.
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    // "Both" keeps the first row although its record now comes from a. "Only" and "only" count as
    // one program, and main's record stays because it was read first and fits.
    EXPECT_EQ((std::vector<std::string>{"Both/a", "Only/main"}), Rows());
}

// Every stored field of two records, their element lists included.
void ExpectSameRecord(const CDataAppDefinition& want, const CDataAppDefinition& got)
{
    // Pairs of pointers let one loop compare all the texts. A text member added to the record must
    // be added here too, or its loss would go unnoticed. A failure prints the two values but not
    // the member's name, so the values have to tell them apart.
    const CString* const kTexts[][2] = {
        {&want.m_csName, &got.m_csName},
        {&want.m_csZadaPageURL, &got.m_csZadaPageURL},
        {&want.m_csZadaPageText, &got.m_csZadaPageText},
        {&want.m_csRestoreNote, &got.m_csRestoreNote},
        {&want.m_csRestorePath, &got.m_csRestorePath},
        {&want.m_csCategory, &got.m_csCategory},
        {&want.m_csSubCategory, &got.m_csSubCategory},
        {&want.m_csNote, &got.m_csNote},
        {&want.m_csAuthorName, &got.m_csAuthorName},
        {&want.m_csAuthorCompany, &got.m_csAuthorCompany},
        {&want.m_csAuthorDate, &got.m_csAuthorDate},
        {&want.m_csAuthorZadaPage, &got.m_csAuthorZadaPage},
        {&want.m_csAuthorEmail, &got.m_csAuthorEmail},
        {&want.m_csMinVersion, &got.m_csMinVersion},
        {&want.m_csMaxVersion, &got.m_csMaxVersion},
        {&want.m_csFileName, &got.m_csFileName},
        {&want.m_csKeyName, &got.m_csKeyName},
        {&want.m_csValueName, &got.m_csValueName},
        {&want.m_csProgramFolder, &got.m_csProgramFolder},
        {&want.m_csProgramFile, &got.m_csProgramFile},
    };
    for (const auto& t : kTexts)
        EXPECT_STREQ(*t[0], *t[1]);
    EXPECT_EQ(want.m_bPathMustExist, got.m_bPathMustExist);
    EXPECT_EQ(want.m_bUninstall, got.m_bUninstall);
    EXPECT_EQ(want.m_nDetectionType, got.m_nDetectionType);
    EXPECT_EQ(want.m_bIncludeSub, got.m_bIncludeSub);
    EXPECT_EQ(want.m_bEnable, got.m_bEnable);

    // The sizes are asserted before the loop since it indexes both arrays by the first one's size.
    // A failed ASSERT leaves this function only: the lists after it go uncompared, while the
    // caller goes on to its next record.
    ASSERT_EQ(want.m_arrRegistryKeys.GetSize(), got.m_arrRegistryKeys.GetSize());
    for (INT_PTR i = 0; i < want.m_arrRegistryKeys.GetSize(); ++i) {
        // static_cast checks nothing at run time, so each array must be read with its own element
        // type; a mix-up would compare unrelated memory.
        const CDataApp_Registry& w = *static_cast<CDataApp_Registry*>(want.m_arrRegistryKeys[i]);
        const CDataApp_Registry& g = *static_cast<CDataApp_Registry*>(got.m_arrRegistryKeys[i]);
        EXPECT_STREQ(w.m_csKeyPath, g.m_csKeyPath);
        EXPECT_EQ(w.m_bIncludeSub, g.m_bIncludeSub);
        // Each key carries its own list of value names, guarded in the same way before it is
        // indexed.
        ASSERT_EQ(w.m_arrValueNames.GetSize(), g.m_arrValueNames.GetSize());
        for (INT_PTR v = 0; v < w.m_arrValueNames.GetSize(); ++v)
            EXPECT_STREQ(w.m_arrValueNames[v], g.m_arrValueNames[v]);
    }
    ASSERT_EQ(want.m_arrFiles.GetSize(), got.m_arrFiles.GetSize());
    for (INT_PTR i = 0; i < want.m_arrFiles.GetSize(); ++i) {
        const CDataApp_Files& w = *static_cast<CDataApp_Files*>(want.m_arrFiles[i]);
        const CDataApp_Files& g = *static_cast<CDataApp_Files*>(got.m_arrFiles[i]);
        EXPECT_STREQ(w.m_csSource, g.m_csSource);
        EXPECT_STREQ(w.m_csDestination, g.m_csDestination);
        EXPECT_EQ(w.m_bFilter, g.m_bFilter);
        EXPECT_EQ(w.m_nReserved, g.m_nReserved);
        EXPECT_EQ(w.m_bNeverUninstall, g.m_bNeverUninstall);
        EXPECT_EQ(w.m_bCompareTimeStamp, g.m_bCompareTimeStamp);
        EXPECT_EQ(w.m_bRegServer, g.m_bRegServer);
        EXPECT_EQ(w.m_nTimeStamp, g.m_nTimeStamp);
    }
    ASSERT_EQ(want.m_arrFolders.GetSize(), got.m_arrFolders.GetSize());
    for (INT_PTR i = 0; i < want.m_arrFolders.GetSize(); ++i) {
        const CDataApp_Folders& w = *static_cast<CDataApp_Folders*>(want.m_arrFolders[i]);
        const CDataApp_Folders& g = *static_cast<CDataApp_Folders*>(got.m_arrFolders[i]);
        EXPECT_STREQ(w.m_csSource, g.m_csSource);
        EXPECT_STREQ(w.m_csDestination, g.m_csDestination);
        EXPECT_EQ(w.m_bIncludeSub, g.m_bIncludeSub);
        EXPECT_STREQ(w.m_csExtension, g.m_csExtension);
    }
    ASSERT_EQ(want.m_arrIniFiles.GetSize(), got.m_arrIniFiles.GetSize());
    for (INT_PTR i = 0; i < want.m_arrIniFiles.GetSize(); ++i) {
        const CDataApp_IniFiles& w = *static_cast<CDataApp_IniFiles*>(want.m_arrIniFiles[i]);
        const CDataApp_IniFiles& g = *static_cast<CDataApp_IniFiles*>(got.m_arrIniFiles[i]);
        EXPECT_STREQ(w.m_csIniFile, g.m_csIniFile);
        EXPECT_STREQ(w.m_csSection, g.m_csSection);
        EXPECT_STREQ(w.m_csValue, g.m_csValue);
        EXPECT_STREQ(w.m_csValueName, g.m_csValueName);
    }
    ASSERT_EQ(want.m_arrLinks.GetSize(), got.m_arrLinks.GetSize());
    for (INT_PTR i = 0; i < want.m_arrLinks.GetSize(); ++i) {
        const CDataApp_Links& w = *static_cast<CDataApp_Links*>(want.m_arrLinks[i]);
        const CDataApp_Links& g = *static_cast<CDataApp_Links*>(got.m_arrLinks[i]);
        EXPECT_EQ(w.m_bURL, g.m_bURL);
        EXPECT_STREQ(w.m_csTarget, g.m_csTarget);
        EXPECT_STREQ(w.m_csArguments, g.m_csArguments);
        EXPECT_STREQ(w.m_csComment, g.m_csComment);
        // Neither test's XML gives a link a hot key, a show command or a working folder, so for
        // these three the comparison covers whatever the compiler left in the record.
        EXPECT_EQ(w.m_wHotKey, g.m_wHotKey);
        EXPECT_STREQ(w.m_csIconLocation, g.m_csIconLocation);
        EXPECT_EQ(w.m_nShowCmd, g.m_nShowCmd);
        EXPECT_EQ(w.m_nIconIndex, g.m_nIconIndex);
        EXPECT_STREQ(w.m_csWorkingDir, g.m_csWorkingDir);
        EXPECT_STREQ(w.m_csSavePath, g.m_csSavePath);
    }
}

// What KScript writes is what the handler reads: every field the compiler
// filled comes back in the handler's own program objects.
TEST_F(MyProgramsHandlerTest, AFileCompiledByKScriptLoadsWithEveryFieldAsCompiled)
{
    // Alpha fills nearly all the elements, often with the less usual value, while Beta leaves most
    // of them out, so both given and defaulted fields make the trip. The note of 300 characters
    // matters because MFC's archive writes string lengths from 255 up in a longer form. The second
    // Key of Alpha is nested: the outer one carries the flag and the values, the inner one the
    // path.
    const std::string source =
        "<Backup>\r\n"
        "<Program><Main><Name>Alpha</Name><Category>Office</Category><SubCategory>Words</SubCategory>"
        "<ZadaPageURL>http://alpha.test/</ZadaPageURL><ZadaPageText>Alpha home</ZadaPageText>"
        "<Note>" + std::string(300, 'n') + "</Note></Main>"
        "<Version><Min>5.0.0</Min><Max>5.1.2</Max></Version>"
        "<Path><FileName>alpha.exe</FileName><Type>3</Type><KeyName>HKEY_CURRENT_USER\\Software\\Alpha</KeyName>"
        "<Value>Dir</Value><IncludeSub>false</IncludeSub><Enable>false</Enable></Path>"
        "<RegistryKeys><Key>HKEY_CURRENT_USER\\Software\\Alpha</Key>"
        "<Key IncludeSub=\"false\"><Value>One</Value><Value>Two</Value><Key>HKEY_CURRENT_USER\\Software\\A2</Key></Key>"
        "</RegistryKeys>"
        "<Files><File><From>$$P_APPPATH$$\\a.cfg</From><Filter>true</Filter><NeverUninstall>true</NeverUninstall>"
        "<CompareTimeStamp>true</CompareTimeStamp><RegServer>true</RegServer></File></Files>"
        "<Folders><Folder IncludeSub=\"false\" Extension=\"*.dat\"><From>$$P_APPDATA$$\\Alpha</From>"
        "<To>$$P_APPDATA$$\\Alpha2</To></Folder></Folders>"
        "<Ini><IniFile><File>$$P_WIN$$\\a.ini</File><Key>Main</Key><ValueName>Path</ValueName>"
        "<Value>$$P_APPPATH$$</Value></IniFile></Ini>"
        "<Links><Link><URL>true</URL><SavePath>$$P_DESKTOP$$\\Alpha.url</SavePath><Target>http://alpha.test/</Target>"
        "<IconIndex>3</IconIndex><IconLocation>$$P_APPPATHEXE$$</IconLocation><Comment>c</Comment>"
        "<Arguments>-a</Arguments></Link></Links>"
        "<Restore><RestorePath>$$P_PROGRAMFILES$$\\Alpha</RestorePath><RestoreNote>r</RestoreNote>"
        "<PathMustExist>true</PathMustExist><Uninstall>false</Uninstall></Restore>"
        "<Author><Name>Ann</Name><Company>A &amp; Co</Company><Date>2004</Date><ZadaPage>http://ann.test/</ZadaPage>"
        "<email>ann@a.test</email></Author></Program>\r\n"
        "<Program><Main><Name>Beta</Name></Main><Version><Min>ALL</Min><Max>ALL</Max></Version>"
        "<Path><FileName>b.exe</FileName><Type>-1</Type><KeyName/></Path>"
        "<RegistryKeys><Key>HKEY_CURRENT_USER\\Software\\Beta</Key></RegistryKeys>"
        "<Files><File><From>C:\\b.ini</From></File></Files>"
        "<Restore><RestorePath>C:\\Beta</RestorePath></Restore></Program>\r\n"
        "</Backup>\r\n";
    const CString sourcePath = Folder() + "\\defs.xml";
    qxtest::WriteFileBytes(sourcePath.GetString(), source);
    CScriptCompiler compiler;
    compiler.SetInputFile(sourcePath);
    // Called for its effect, not its result: it makes Main.kpc in the handler's definition folder
    // the compiler's output, which is where ReloadDefinitions will look.
    compiler.GetOutputName(m_handler.m_csDefinitionFolder + "\\Main.kpc", FALSE);
    CString report;
    // Compile returns 0 on success; its report is printed only when the assertion fails.
    ASSERT_EQ(0, compiler.Compile(report)) << report.GetString();

    ASSERT_EQ(1, m_handler.ReloadDefinitions());
    // After the load the handler holds the same version in two forms, as a number and as text.
    EXPECT_EQ(400002, m_handler.m_nDefinitionVersion);
    EXPECT_STREQ("4.0.2", m_handler.m_csDefinitionVersion);
    const CDefinitionFile& compiled = compiler.GetDefinitionFile();
    ASSERT_EQ(2, compiled.GetCount());
    ASSERT_EQ(2, m_handler.GetProgramListSize());
    for (int i = 0; i < 2; ++i) {
        // Adds the record's index to any failure inside ExpectSameRecord, which cannot tell the
        // two programs apart by itself.
        SCOPED_TRACE(i);
        ExpectSameRecord(*compiled.GetAt(i), *m_handler.GetProgram(i));
    }
    // And the values are the source's, not only equal to each other.
    const CDataApplicationObject& alpha = *m_handler.GetProgram(0);
    EXPECT_EQ(300, alpha.m_csNote.GetLength());
    EXPECT_STREQ("A & Co", alpha.m_csAuthorCompany);
    // The 3 in the XML's Type element arrives as kDetectFullKey.
    EXPECT_EQ(CDataAppDefinition::kDetectFullKey, alpha.m_nDetectionType);
    EXPECT_FALSE(alpha.m_bEnable);
    EXPECT_FALSE(alpha.m_bUninstall);
    // Two outer Key elements give two records; the Key nested in the second one supplies its path
    // and is not counted as a third. Its values are One and Two, so index 1 is "Two".
    ASSERT_EQ(2, alpha.m_arrRegistryKeys.GetSize());
    EXPECT_STREQ("Two", static_cast<CDataApp_Registry*>(alpha.m_arrRegistryKeys[1])->m_arrValueNames[1]);
    EXPECT_TRUE(static_cast<CDataApp_Files*>(alpha.m_arrFiles[0])->m_bRegServer);
    EXPECT_STREQ("$$P_APPDATA$$\\Alpha2", static_cast<CDataApp_Folders*>(alpha.m_arrFolders[0])->m_csDestination);
    EXPECT_EQ(3, static_cast<CDataApp_Links*>(alpha.m_arrLinks[0])->m_nIconIndex);
    EXPECT_STREQ("Path", static_cast<CDataApp_IniFiles*>(alpha.m_arrIniFiles[0])->m_csValueName);
    const CDataApplicationObject& beta = *m_handler.GetProgram(1);
    EXPECT_STREQ("ALL", beta.m_csMaxVersion);
    // Beta's file has a From but no To. The destination is then the folder of the source, with its
    // backslash: C:\b.ini gives C:\.
    EXPECT_STREQ("C:\\", static_cast<CDataApp_Files*>(beta.m_arrFiles[0])->m_csDestination);
}

// The program list a backup writes (myapp.kdat) and the list of restored
// programs (restored.dat with the files each restore wrote) give back every
// field they were written with; a cut list keeps no record and the old list
// survives a write that fails.
TEST_F(MyProgramsHandlerTest, ProgramListsOfTheArchiveAndOfRestoredProgramsKeepEveryField)
{
    // Compared with the test before, Alpha has a second file with a To of its own, and Beta has an
    // empty Version and no keys, files, folders or links, so empty element lists are stored as
    // well. Both must get a row without being installed, because only ticked rows reach the
    // backup's list.
    const std::string source =
        "<Backup><Program><Main><Name>Alpha</Name><Category>Office</Category><SubCategory>Words</SubCategory>"
        "<ZadaPageURL>http://alpha.test/</ZadaPageURL><ZadaPageText>Alpha home</ZadaPageText>"
        "<Note>" + std::string(300, 'n') + "</Note></Main>"
        "<Version><Min>ALL</Min><Max>ALL</Max></Version>"
        "<Path><FileName>alpha.exe</FileName><Type>-1</Type><KeyName/><IncludeSub>false</IncludeSub></Path>"
        "<RegistryKeys><Key>HKEY_CURRENT_USER\\Software\\Alpha</Key>"
        "<Key IncludeSub=\"false\"><Value>One</Value><Value>Two</Value><Key>HKEY_CURRENT_USER\\Software\\A2</Key></Key>"
        "</RegistryKeys>"
        "<Files><File><From>$$P_APPPATH$$\\a.cfg</From><Filter>true</Filter><NeverUninstall>true</NeverUninstall>"
        "<CompareTimeStamp>true</CompareTimeStamp><RegServer>true</RegServer></File>"
        "<File><From>C:\\Shared\\a.ini</From><To>C:\\Other</To></File></Files>"
        "<Folders><Folder IncludeSub=\"false\" Extension=\"*.dat\"><From>$$P_APPDATA$$\\Alpha</From></Folder></Folders>"
        "<Ini><IniFile><File>$$P_WIN$$\\a.ini</File><Key>Main</Key><ValueName>Path</ValueName>"
        "<Value>$$P_APPPATH$$</Value></IniFile></Ini>"
        "<Links><Link><SavePath>$$P_DESKTOP$$\\Alpha.lnk</SavePath><Target>$$P_APPPATHEXE$$</Target>"
        "<IconIndex>3</IconIndex><IconLocation>$$P_APPPATHEXE$$</IconLocation><Comment>c</Comment>"
        "<Arguments>-a</Arguments></Link></Links>"
        "<Restore><RestorePath>$$P_PROGRAMFILES$$\\Alpha</RestorePath><RestoreNote>r</RestoreNote>"
        "<Uninstall>false</Uninstall></Restore>"
        "<Author><Name>Ann</Name><Company>A &amp; Co</Company><Date>2004</Date><ZadaPage>http://ann.test/</ZadaPage>"
        "<email>ann@a.test</email></Author></Program>"
        "<Program><Main><Name>Beta</Name></Main><Version/><Path><FileName>b.exe</FileName><Type>-1</Type>"
        "<KeyName/></Path><Restore><RestorePath>C:\\Beta</RestorePath></Restore></Program></Backup>";
    const CString sourcePath = Folder() + "\\lists.xml";
    qxtest::WriteFileBytes(sourcePath.GetString(), source);
    CScriptCompiler compiler;
    compiler.SetInputFile(sourcePath);
    compiler.GetOutputName(m_handler.m_csDefinitionFolder + "\\Main.kpc", FALSE);
    CString report;
    ASSERT_EQ(0, compiler.Compile(report)) << report.GetString();
    ASSERT_EQ(1, m_handler.ReloadDefinitions());
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    ASSERT_EQ(2, m_list.GetItemCount());
    // BuildSelectedItems collects the ticked rows, so both are ticked to get both records into
    // myapp.kdat.
    m_list.SetCheck(0, CCheckListCtrl::CHECK_OP_CHECK);
    m_list.SetCheck(1, CCheckListCtrl::CHECK_OP_CHECK);
    ASSERT_EQ(0, m_handler.BuildSelectedItems());

    // The backup's list, read as the restore reads it.
    const CString kdat = theBackupManager.m_ProjectDataManager.GetWorkFolder() + "\\myapp.kdat";
    // A second handler does the reading, so whatever it returns can only have come from the file
    // and not from m_handler's memory.
    CDataMyPrograms restore;
    ASSERT_EQ(1, restore.LoadDataFile(kdat));
    ASSERT_EQ(2, restore.GetProgramListSize());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ExpectSameRecord(*m_handler.GetProgram(i), *restore.GetProgram(i));
    }

    // Restored: where it went, and the files its restore wrote.
    CDataApplicationObject* pAlpha = restore.GetProgram(0);
    // Both pointers refer to records owned by restore, which has to stay alive and unchanged in
    // its list until the end of the test.
    CDataApplicationObject* pBeta = restore.GetProgram(1);
    // Folder and file are filled in by hand here as the result of a restore. Both are among the
    // texts ExpectSameRecord compares, so the restored list must store them too.
    pAlpha->m_csProgramFolder = "D:\\Elsewhere\\Alpha";
    pAlpha->m_csProgramFile = "D:\\Elsewhere\\Alpha\\alpha.exe";
    CStringArray alphaFiles, betaFiles;
    alphaFiles.Add("D:\\Elsewhere\\Alpha\\alpha.exe");
    alphaFiles.Add("D:\\Elsewhere\\Alpha\\sub\\" + CString('d', 200) + ".dat");
    betaFiles.Add("C:\\Beta\\b.exe");
    const CString listPath = Folder() + "\\Restore\\restored.dat";
    CreateDirectoryA(Folder() + "\\Restore", NULL);
    {
        // The block ends the list's life before the file is read back. pAlpha and pBeta are used
        // again after it, so the list must not delete the records it was given.
        CRestoredProgramList list;
        // A missing file is not an error for the caller: the list stays usable and the first
        // restore starts from it.
        EXPECT_EQ(CRestoredProgramList::kMissing, list.Load(listPath));
        // Alpha is first given Beta's single file on purpose. The third call must replace that
        // entry, not add to it: the list goes from Alpha, Beta to Beta, Alpha, and Alpha's
        // recorded files from one to two.
        list.AddRestored(pAlpha, betaFiles);
        list.AddRestored(pBeta, betaFiles);
        list.AddRestored(pAlpha, alphaFiles);  // restored again, under another case
        // The name is changed after the record was added and still comes back as "ALPHA", so the
        // list refers to the caller's record until it is saved. The old name is put back right
        // after the save.
        pAlpha->m_csName = "ALPHA";
        ASSERT_TRUE(list.Save(listPath));
        pAlpha->m_csName = "Alpha";
    }
    CRestoredProgramList loaded;
    ASSERT_EQ(CRestoredProgramList::kLoaded, loaded.Load(listPath));
    ASSERT_EQ(2, loaded.GetCount());
    // The name comparison minds the case, so the record takes the saved spelling for the
    // comparison only.
    pAlpha->m_csName = "ALPHA";
    ExpectSameRecord(*pBeta, *loaded.GetAt(0));
    ExpectSameRecord(*pAlpha, *loaded.GetAt(1));
    pAlpha->m_csName = "Alpha";
    // Recorded files are looked up by program name without regard to case: "alpha" finds what was
    // saved as "ALPHA".
    const CStringArray* pPaths = loaded.GetRecordedPaths("alpha");
    ASSERT_TRUE(pPaths != NULL);
    ASSERT_EQ(2, pPaths->GetSize());
    EXPECT_STREQ(alphaFiles[1], (*pPaths)[1]);
    ASSERT_TRUE(loaded.GetRecordedPaths("Beta") != NULL);
    EXPECT_STREQ("C:\\Beta\\b.exe", (*loaded.GetRecordedPaths("Beta"))[0]);

    // Every cut of the list: no record, no crash. A cut list of files only
    // loses the recorded files.
    const std::string whole = qxtest::ReadFileBytes(listPath.GetString());
    const CString filesPath = CRestoredProgramList::RecordedPathsFile(listPath);
    const std::string files = qxtest::ReadFileBytes(filesPath.GetString());
    // ReadFileBytes gives "<missing>" when there is no file. Without this check the later
    // comparison could match one missing file with another.
    ASSERT_NE("<missing>", files);
    // The cuts go into a folder of their own, because the original pair is needed unchanged for
    // the failed write below.
    const CString cutPath = Folder() + "\\Cut\\restored.dat";
    CreateDirectoryA(Folder() + "\\Cut", NULL);
    // Cuts at each length from 0 to 64, then at 69, 74 and so on, which keeps the loop short while
    // covering the start byte by byte. The full length is never reached. Length 0 is an empty file
    // and must count as damaged, not as missing.
    for (size_t cut = 0; cut < whole.size(); cut += (cut < 64 ? 1 : 5)) {
        SCOPED_TRACE(cut);
        qxtest::WriteFileBytes(cutPath.GetString(), whole.substr(0, cut));
        CRestoredProgramList damaged;
        EXPECT_EQ(CRestoredProgramList::kDamaged, damaged.Load(cutPath));
        EXPECT_EQ(0, damaged.GetCount());
    }
    qxtest::WriteFileBytes(cutPath.GetString(), whole);
    // Now the list is complete and only its companion file lacks the last three bytes. The records
    // must load all the same, with no recorded files instead of half of them.
    qxtest::WriteFileBytes(CRestoredProgramList::RecordedPathsFile(cutPath).GetString(),
                           files.substr(0, files.size() - 3));
    CRestoredProgramList withoutFiles;
    EXPECT_EQ(CRestoredProgramList::kLoaded, withoutFiles.Load(cutPath));
    EXPECT_EQ(2, withoutFiles.GetCount());
    EXPECT_TRUE(withoutFiles.GetRecordedPaths("Alpha") == NULL);

    // A write that cannot be made leaves both old files as they were.
    HANDLE hHeld = CreateFileA(listPath, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    // Share mode 0 keeps others from opening, replacing or deleting restored.dat until the handle
    // is closed, so the save has to fail.
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    // Takes Beta out first, so that a save which did get through would change the bytes and be
    // noticed.
    loaded.RemoveAt(0);
    EXPECT_FALSE(loaded.Save(listPath));
    // Closed before the comparison, as the exclusive handle would keep ReadFileBytes out as well.
    CloseHandle(hHeld);
    EXPECT_EQ(whole, qxtest::ReadFileBytes(listPath.GetString()));
    // Only restored.dat was locked, yet the companion file must be unchanged too: the two describe
    // the same programs and may not drift apart.
    EXPECT_EQ(files, qxtest::ReadFileBytes(filesPath.GetString()));
    std::vector<std::string> left;
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA(Folder() + "\\Restore\\*", &found);
    for (BOOL more = hFind != INVALID_HANDLE_VALUE; more; more = FindNextFileA(hFind, &found)) {
        // Skips the "." and ".." entries, which are directories.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            left.push_back(found.cFileName);
    }
    if (hFind != INVALID_HANDLE_VALUE)
        FindClose(hFind);
    // The order in which FindNextFile returns names depends on the file system, so they are sorted
    // before the comparison.
    std::sort(left.begin(), left.end());
    // Exactly these two names: the failed save may not leave a temporary file behind.
    EXPECT_EQ((std::vector<std::string>{"restored.dat", "restored_files.dat"}), left);

    // Without the lock it is written, both files together.
    ASSERT_TRUE(loaded.Save(listPath));
    CRestoredProgramList again;
    ASSERT_EQ(CRestoredProgramList::kLoaded, again.Load(listPath));
    // The removal made before the failed save is still in memory and is written now. Beta is gone
    // together with its recorded files, and Alpha keeps its own.
    ASSERT_EQ(1, again.GetCount());
    EXPECT_STREQ("ALPHA", again.GetAt(0)->m_csName);
    EXPECT_TRUE(again.GetRecordedPaths("Beta") == NULL);
    EXPECT_TRUE(again.GetRecordedPaths("Alpha") != NULL);
}

TEST_F(MyProgramsHandlerTest, TheJobKeepsTheChoiceAlsoWhenNothingIsChecked)
{
    Definitions("main.kpc", {Program("One", "1"), Program("Two", "2")});
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    m_list.SetCheck(1, CCheckListCtrl::CHECK_OP_CHECK);
    // Moves the ticks from the control into the job. The reload and refill that follow discard the
    // rows, so the tick found afterwards can only come from the job.
    m_handler.SaveCheckState();
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    EXPECT_EQ(std::vector<std::string>{"Two/2"}, Rows(TRUE));

    // A list without rows (no definitions at hand) leaves the choice alone.
    const CString definitions = m_handler.m_csDefinitionFolder + "\\main.kpc";
    const CString aside = Folder() + "\\main.kpc.aside";
    ASSERT_TRUE(MoveFileA(definitions, aside));
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    EXPECT_EQ(0, m_list.GetItemCount());
    // The point of this part: with no rows at all, "nothing is ticked" says nothing about the
    // user's choice, so the saved "Two" has to survive.
    m_handler.SaveCheckState();
    ASSERT_TRUE(MoveFileA(aside, definitions));
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    EXPECT_EQ(std::vector<std::string>{"Two/2"}, Rows(TRUE));

    // Unticked and saved: the next run backs up nothing.
    m_list.SetCheck(1, CCheckListCtrl::CHECK_OP_UNCHECK);
    // The opposite case: rows are there and none is ticked, which is a real choice and must be
    // stored as an empty one.
    m_handler.SaveCheckState();
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    EXPECT_TRUE(Rows(TRUE).empty());

    // A run script's names: each once; one that matches no program checks
    // nothing.
    m_handler.m_fnIsScriptDefinedJob = [] { return TRUE; };
    // With the job reported as script-defined, the names added here decide the ticks in place of
    // the job's saved choice, which is empty by now. "one" and "ONE" are the same name and
    // "Missing" is kept although no program has it, hence two entries.
    m_handler.AddProgramName("one");
    m_handler.AddProgramName("ONE");
    m_handler.AddProgramName("Missing");
    EXPECT_EQ(2, m_handler.m_arrRunScriptNames.GetSize());
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    // "one" ticks the program "One", so the match ignores case too.
    EXPECT_EQ(std::vector<std::string>{"One/1"}, Rows(TRUE));
}

TEST_F(MyProgramsHandlerTest, AStoppedCollectionWritesNoProgramList)
{
    Definitions("main.kpc", {Program("One", "1")});
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    m_list.SetCheck(0, CCheckListCtrl::CHECK_OP_CHECK);
    // Set before the collection starts, so it stops at once: result 9, nothing counted and no
    // myapp.kdat that could pass for a complete list.
    theBackupManager.m_evVerifyStop.Set();
    EXPECT_EQ(9, m_handler.BuildSelectedItems());
    EXPECT_EQ(0, m_handler.GetProgramCount());
    EXPECT_FALSE(PathExists(theBackupManager.m_ProjectDataManager.GetWorkFolder() + "\\myapp.kdat"));

    theBackupManager.m_evVerifyStop.Reset();
    // The same handler with the same ticks now succeeds, so a stopped collection leaves nothing
    // behind that blocks the next one.
    EXPECT_EQ(0, m_handler.BuildSelectedItems());
    EXPECT_EQ(1, m_handler.GetProgramCount());
    const CString written = theBackupManager.m_ProjectDataManager.GetWorkFolder() + "\\myapp.kdat";
    ASSERT_TRUE(PathExists(written));
    // Read back as the restore reads it.
    CDataMyPrograms restore;
    ASSERT_EQ(1, restore.LoadDataFile(written));
    ASSERT_EQ(1, restore.GetProgramListSize());
    EXPECT_STREQ("One", restore.GetProgram(0)->m_csName);
}

TEST_F(MyProgramsHandlerTest, DamagedProgramListsAreRefusedWhole)
{
    Definitions("main.kpc", {Program("One", "1"), Program("Two", "2")});
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    m_list.SetCheck(0, CCheckListCtrl::CHECK_OP_CHECK);
    m_list.SetCheck(1, CCheckListCtrl::CHECK_OP_CHECK);
    ASSERT_EQ(0, m_handler.BuildSelectedItems());
    const CString written = theBackupManager.m_ProjectDataManager.GetWorkFolder() + "\\myapp.kdat";
    const std::string whole = qxtest::ReadFileBytes(written.GetString());
    // MFC's archive stores the class name with an object. The replacement is as long as the part
    // it replaces, giving "QXataApplicationObject", so the rest of the file stays in place and
    // only the class is unknown.
    const std::string unknown = std::string(whole).replace(whole.find("CDataApplicationObject"), 4, "QXat");
    theBackupManager.m_bUnattendedRun = TRUE;  // the message becomes a report line
    // Three kinds of damage: a file ending halfway, an object of an unknown class, and a single
    // byte, shorter than the two-byte count that MFC's WriteCount starts with.
    for (const std::string& bytes : {whole.substr(0, whole.size() / 2), unknown, std::string("\x05")}) {
        const CString path = Folder() + "\\damaged.kdat";
        qxtest::WriteFileBytes(path.GetString(), bytes);
        CDataMyPrograms restore;
        EXPECT_EQ(0, restore.LoadDataFile(path));
        // Even if the first record could still be read from the half file, it may not stay in the
        // list; a refused file leaves no programs.
        EXPECT_EQ(0, restore.GetProgramListSize());
    }
    // The flag is global and the TearDown of this fixture does not touch it, so the test puts it
    // back itself.
    theBackupManager.m_bUnattendedRun = FALSE;
    CDataMyPrograms restore;
    EXPECT_EQ(0, restore.LoadDataFile(Folder() + "\\none.kdat"));
}

TEST_F(MyProgramsHandlerTest, ANameThatWouldLeaveItsFolderIsNotRestored)
{
    const CString path = Folder() + "\\names.kdat";
    {
        // The list is written by hand in the layout LoadDataFile reads: a count, then the objects.
        // That puts a name into it which starts with a step up to the parent folder.
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        CDataApplicationObject* bad = Program("..\\Evil", "bad");
        ar.WriteCount(1);
        ar.WriteObject(static_cast<CDataAppDefinition*>(bad));
        ar.Close();
        // Deleted only after Close, because a storing archive remembers the addresses of the
        // objects it has written.
        delete bad;
    }
    // The file itself is sound, so it loads and its program is listed and can be ticked; the name
    // is turned down only when the restore runs.
    ASSERT_EQ(1, m_handler.LoadDataFile(path));
    m_handler.FillRestoreList(m_list.m_hWnd);
    ASSERT_EQ(1, m_list.GetItemCount());
    m_list.SetCheck(0, CCheckListCtrl::CHECK_OP_CHECK);
    // The result is 0 here although nothing was restored. What shows the refusal is the count of
    // 0, the run marked as failed, and the list of restored programs that was never written.
    EXPECT_EQ(0, m_handler.R_StartRestore());
    EXPECT_EQ(0, m_handler.GetRestoredCount());
    EXPECT_TRUE(theBackupManager.m_bRunFailed);
    EXPECT_FALSE(PathExists(m_handler.m_csRestoredListPath));
}

}  // namespace
