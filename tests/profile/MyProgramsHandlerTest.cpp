// The My Programs handler: which definitions make the list, the job's choice
// of programs, run-script names, damaged program lists, a stopped collection
// and names from an archive that would leave their folder.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataApplicationObject.h"
#include "CDataMyPrograms.h"
#include "CDefinitionFile.h"
#include "CRestoredProgramList.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "TestSupport.h"

namespace {

CDataApplicationObject* Program(const char* name, const char* note, const char* minVersion = "ALL",
                                const char* maxVersion = "ALL")
{
    CDataApplicationObject* p = new CDataApplicationObject;
    p->m_csName = name;
    p->m_csNote = note;
    p->m_nDetectionType = CDataAppDefinition::kDetectNone;
    p->m_csMinVersion = minVersion;
    p->m_csMaxVersion = maxVersion;
    return p;
}

class MyProgramsHandlerTest : public HandlerTestFixture
{
protected:
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        theBackupManager.m_evVerifyStop.Reset();
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRunFailed = FALSE;
        m_handler.m_csDefinitionFolder = Folder() + "\\KScript";
        m_handler.m_csRestoredListPath = Folder() + "\\Restore\\restored.dat";
        CreateDirectoryA(m_handler.m_csDefinitionFolder, NULL);
        m_list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 300, 200), WS_CHILD | LVS_REPORT, 5005);
        for (const char* column : {"Program Name", "Version", "Category", "Subcategory"})
            m_list.AddColumn(column, 80);
    }
    void TearDown() override
    {
        theBackupManager.m_evVerifyStop.Reset();
        m_handler.ClearAll();
        m_list.DestroyWindow();
        HandlerTestFixture::TearDown();
    }
    void Definitions(const char* file, std::initializer_list<CDataApplicationObject*> programs)
    {
        CDefinitionFile definitions;
        for (CDataApplicationObject* p : programs)
            definitions.Add(p);
        ASSERT_TRUE(definitions.SaveToFile(m_handler.m_csDefinitionFolder + "\\" + file));
    }
    std::vector<std::string> Rows(BOOL bCheckedOnly = FALSE)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            if (bCheckedOnly && m_list.GetCheck(i) != 2)
                continue;
            CDataApplicationObject* p = reinterpret_cast<CDataApplicationObject*>(m_list.GetItemValue(i));
            rows.push_back(std::string(m_list.GetItemText(i, 0)) + "/" + (p != NULL ? p->m_csNote.GetString() : "?"));
        }
        return rows;
    }

    CDataMyPrograms m_handler;
    CCheckListCtrl m_list;
};

TEST_F(MyProgramsHandlerTest, DefinitionFilesAreReadMainFirstThenByNameAndOneRowPerProgram)
{
    // Written in an order no listing gives: z, main, a.
    Definitions("z.kpc", {Program("Both", "z")});
    Definitions("Main.kpc", {Program("Both", "main old", "1.0.0", "2.0.0"), Program("Only", "main")});
    Definitions("a.kpc", {Program("Both", "a"), Program("only", "a")});
    qxtest::WriteFileBytes(std::string(m_handler.m_csDefinitionFolder) + "\\cut.kpc", "\x04\x00\x00");
    ASSERT_EQ(1, m_handler.ReloadDefinitions());
    ASSERT_EQ(5, m_handler.GetProgramListSize());
    EXPECT_STREQ("main old", m_handler.GetProgram(0)->m_csNote);
    EXPECT_STREQ("a", m_handler.GetProgram(2)->m_csNote);
    EXPECT_STREQ("z", m_handler.GetProgram(4)->m_csNote);

    // main's "Both" does not support the version found: a's, the first that
    // does, takes its row; z's comes too late.
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    EXPECT_EQ((std::vector<std::string>{"Both/a", "Only/main"}), Rows());
}

TEST_F(MyProgramsHandlerTest, TheJobKeepsTheChoiceAlsoWhenNothingIsChecked)
{
    Definitions("main.kpc", {Program("One", "1"), Program("Two", "2")});
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    m_list.SetCheck(1, CCheckListCtrl::CHECK_OP_CHECK);
    m_handler.SaveCheckState();
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    EXPECT_EQ(std::vector<std::string>{"Two/2"}, Rows(TRUE));

    // Unticked and saved: the next run backs up nothing.
    m_list.SetCheck(1, CCheckListCtrl::CHECK_OP_UNCHECK);
    m_handler.SaveCheckState();
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    EXPECT_TRUE(Rows(TRUE).empty());

    // A run script's names: each once; one that matches no program checks
    // nothing.
    m_handler.m_fnIsScriptDefinedJob = [] { return TRUE; };
    m_handler.AddProgramName("one");
    m_handler.AddProgramName("ONE");
    m_handler.AddProgramName("Missing");
    EXPECT_EQ(2, m_handler.m_arrRunScriptNames.GetSize());
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    EXPECT_EQ(std::vector<std::string>{"One/1"}, Rows(TRUE));
}

TEST_F(MyProgramsHandlerTest, AStoppedCollectionWritesNoProgramList)
{
    Definitions("main.kpc", {Program("One", "1")});
    m_handler.ReloadDefinitions();
    m_handler.FillBackupData(m_list.m_hWnd, FALSE);
    m_list.SetCheck(0, CCheckListCtrl::CHECK_OP_CHECK);
    theBackupManager.m_evVerifyStop.Set();
    EXPECT_EQ(9, m_handler.BuildSelectedItems());
    EXPECT_EQ(0, m_handler.GetProgramCount());
    EXPECT_FALSE(PathExists(theBackupManager.m_ProjectDataManager.GetWorkFolder() + "\\myapp.kdat"));

    theBackupManager.m_evVerifyStop.Reset();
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
    const std::string unknown = std::string(whole).replace(whole.find("CDataApplicationObject"), 4, "QXat");
    theBackupManager.m_bUnattendedRun = TRUE;  // the message becomes a report line
    for (const std::string& bytes : {whole.substr(0, whole.size() / 2), unknown, std::string("\x05")}) {
        const CString path = Folder() + "\\damaged.kdat";
        qxtest::WriteFileBytes(path.GetString(), bytes);
        CDataMyPrograms restore;
        EXPECT_EQ(0, restore.LoadDataFile(path));
        EXPECT_EQ(0, restore.GetProgramListSize());
    }
    theBackupManager.m_bUnattendedRun = FALSE;
    CDataMyPrograms restore;
    EXPECT_EQ(0, restore.LoadDataFile(Folder() + "\\none.kdat"));
}

TEST_F(MyProgramsHandlerTest, ANameThatWouldLeaveItsFolderIsNotRestored)
{
    const CString path = Folder() + "\\names.kdat";
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        CDataApplicationObject* bad = Program("..\\Evil", "bad");
        ar.WriteCount(1);
        ar.WriteObject(static_cast<CDataAppDefinition*>(bad));
        ar.Close();
        delete bad;
    }
    ASSERT_EQ(1, m_handler.LoadDataFile(path));
    m_handler.FillRestoreList(m_list.m_hWnd);
    ASSERT_EQ(1, m_list.GetItemCount());
    m_list.SetCheck(0, CCheckListCtrl::CHECK_OP_CHECK);
    EXPECT_EQ(0, m_handler.R_StartRestore());
    EXPECT_EQ(0, m_handler.GetRestoredCount());
    EXPECT_TRUE(theBackupManager.m_bRunFailed);
    EXPECT_FALSE(PathExists(m_handler.m_csRestoredListPath));
}

}  // namespace
