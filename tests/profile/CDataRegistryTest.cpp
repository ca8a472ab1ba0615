/*
 * Runs the registry backup and restore handler on real keys below HKEY_CURRENT_USER and on the
 * global backup manager. The fixture creates three keys, swaps in its own job settings and shows
 * the handler a data view whose registry item is ticked. Tests then either build the backup and
 * inspect the files, the stored list and the run report, or feed a stored list back through the
 * extract seam and restore from it. Since the manager is shared by the tests, results are measured
 * against array sizes noted in SetUp, and TearDown puts the job settings back.
 */
#include "CDataRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include "CBackupTreeItem.h"
#include "CCheckListCtrl.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "RegImportCheck.h"
#include "TestSupport.h"

namespace {

// Relative to the root, as the registry calls take it; kFullKey spells the root out, as the job's
// key list and the exported text do. Both have to name the same key, or the handler would be asked
// for keys that SetUp never made.
const char kTestKey[] = "Software\\QxRegistryHandlerTest";
const char kFullKey[] = "HKEY_CURRENT_USER\\Software\\QxRegistryHandlerTest";

// What the registry editor writes is UTF-16; its ASCII letters are enough to
// find a key's section.
std::string Narrow(const std::string& bytes)
{
    std::string out;
    // The bound is written as i + 1 so that an odd last byte is left out and empty input ends at
    // once; size() - 1 would wrap round for an empty string.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first, so a letter has a zero second byte. For the bytes FF FE 5B 00
        // the byte order mark is dropped and "[" is kept.
        if (bytes[i + 1] == 0)
            out += bytes[i];
    }
    return out;
}

class RegistryHandlerTest : public HandlerTestFixture
{
protected:
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        m_bWholeRegistry = job.m_bWholeRegistry;
        // AddTail copies the strings into the fixture's own list. This has to come before the
        // RemoveAll below, which would otherwise lose the job's keys for good.
        m_savedKeys.AddTail(&job.m_listRegistryKeys);
        job.m_bWholeRegistry = FALSE;
        job.m_listRegistryKeys.RemoveAll();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        for (const char* name : {"K1", "K2", "K3"}) {
            HKEY key = NULL;
            ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CURRENT_USER, (CString(kTestKey) + "\\" + name), &key));
            // The three bytes are the two letters of the name and the terminating null, which
            // belongs to REG_SZ data. With its own name as value, each key's exported file can be
            // told from the others.
            ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExA(key, "Value", 0, REG_SZ, (const BYTE*)name, 3));
            ::RegCloseKey(key);
        }
        // A stop request left set would make BuildSelectedItems return 9 in tests that expect a
        // finished backup.
        theBackupManager.m_evVerifyStop.Reset();
        m_nReportLines = theBackupManager.m_arrRunReport.GetSize();
        m_list.reset(new CCheckListCtrl);
        ASSERT_TRUE(m_list->Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 300, 200), WS_CHILD | LVS_REPORT, 5005));
        m_list->AddColumn("Key", 250);
        m_list->EnableCheckBoxes(TRUE);
        // The data view with the registry category ticked.
        ASSERT_TRUE(m_dataView.Create(WS_CHILD, CRect(0, 0, 200, 200), CWnd::FromHandle(m_hHost), 5000));
        m_dataView.Intilize();
        // The item keeps a bare pointer to a fixture member, so nothing may delete the record and
        // it has to outlive the window, which TearDown destroys first.
        m_hRegistry = m_dataView.InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, "Registry", 0, 0,
                                            INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK,
                                            reinterpret_cast<LPARAM>(&m_registryRecord), TVI_ROOT, TVI_LAST);
        theBackupManager.m_pDataView = &m_dataView;
        m_nTreeItems = theBackupManager.m_arrBackupTreeItems.GetSize();
    }
    void TearDown() override
    {
        // Cleared before the window goes, so the manager never points at a destroyed view.
        theBackupManager.m_pDataView = NULL;
        m_dataView.DestroyWindow();
        // The engine's list owns its records.
        while (theBackupManager.m_arrBackupTreeItems.GetSize() > m_nTreeItems)
            theBackupManager.m_arrBackupTreeItems.RemoveAt(theBackupManager.m_arrBackupTreeItems.GetSize() - 1);
        m_list.reset();
        // The manager outlives the test, so a seam left in place would answer the next test's
        // extraction with this test's file.
        theBackupManager.m_fnExtractSeam = nullptr;
        theBackupManager.m_evVerifyStop.Reset();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        job.m_bWholeRegistry = m_bWholeRegistry;
        // AddTail only appends; without the RemoveAll the test's keys would stay in front of the
        // saved ones.
        job.m_listRegistryKeys.RemoveAll();
        job.m_listRegistryKeys.AddTail(&m_savedKeys);
        HandlerTestFixture::TearDown();
    }

    void SetKeys(std::initializer_list<const char*> names)
    {
        CStringList& keys = theBackupManager.m_ProjectDataManager.m_listRegistryKeys;
        // Replaces the list instead of adding to it. The names are not checked, so a test can ask
        // for a key that does not exist.
        keys.RemoveAll();
        for (const char* name : names)
            keys.AddTail(CString(kFullKey) + "\\" + name);
    }

    // The stored list of a backup of K1 to K3, as the archive would give it.
    CString BackedUpList()
    {
        SetKeys({"K1", "K2", "K3"});
        CDataRegistry handler;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one. The path stays usable after the handler is gone,
        // since callers read the file later.
        EXPECT_EQ(0, handler.BuildSelectedItems());
        EXPECT_EQ(1, theBackupManager.m_DataMainFiles.GetItemCount());
        return theBackupManager.m_DataMainFiles.m_arrItems[0]->m_strSourcePath;
    }
    void ExtractFrom(const CString& kdat)
    {
        // The path is captured by value because the seam is called after ExtractFrom has returned.
        // Any entry name but the list's own gets the nonzero code 13, so a handler asking for
        // something else fails.
        theBackupManager.m_fnExtractSeam = [kdat](CString& outPath, const CString& name, const CString&) {
            if (name != "regsitry.kdat")
                return 13;
            outPath = kdat;
            return 0;
        };
    }

    std::unique_ptr<CCheckListCtrl> m_list;
    // Sizes at the end of SetUp. Tests index from them, so the first new report line is
    // m_arrRunReport[m_nReportLines].
    INT_PTR m_nReportLines = 0;
    INT_PTR m_nTreeItems = 0;
    CItemsTreeWnd m_dataView;
    CTreeItemData m_registryRecord{0, 43};
    HTREEITEM m_hRegistry = NULL;

private:
    BOOL m_bWholeRegistry = FALSE;
    CStringList m_savedKeys;
};

TEST_F(RegistryHandlerTest, EachKeyBecomesAnExportedFile)
{
    // The missing key stands second so that the gap in the numbers shows: K1 takes 1, Missing uses
    // up 2, K2 gets 3 and K3 gets 4.
    SetKeys({"K1", "Missing", "K2", "K3"});
    CDataRegistry handler;
    ASSERT_EQ(0, handler.BuildSelectedItems());
    struct Case
    {
        const char* key;
        const char* file;
    };
    // The counter runs on over a key that could not be exported.
    const Case kCases[] = {{"K1", "regfile1.reg"}, {"K2", "regfile3.reg"}, {"K3", "regfile4.reg"}};
    ASSERT_EQ(3, handler.GetItemCount());
    for (int i = 0; i < 3; i++) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.key);
        const CObjectInfo* pObject = handler.m_arrItems[i];
        CString key = CString(kFullKey) + "\\" + c.key;
        EXPECT_EQ("Reg\\" + CString(c.file), pObject->m_strArchivePath);
        EXPECT_EQ(key, pObject->m_strTreePath);
        EXPECT_EQ(43u, pObject->m_nItemType);
        EXPECT_STREQ(c.file, FileNamePart(pObject->m_strSourcePath));
        std::string text = Narrow(qxtest::ReadFileBytes(pObject->m_strSourcePath.GetString()));
        // The closing bracket makes this the section of the key itself and not of a subkey or a
        // longer name.
        EXPECT_NE(std::string::npos, text.find("[" + std::string(key) + "]")) << text;
        EXPECT_NE(std::string::npos, text.find("\"Value\"=\"" + std::string(c.key) + "\"")) << text;
    }
    ASSERT_EQ(1, theBackupManager.m_DataMainFiles.GetItemCount());
    EXPECT_STREQ("regsitry.kdat", theBackupManager.m_DataMainFiles.m_arrItems[0]->m_strArchivePath);
    // The archive's list of categories names the registry's list.
    ASSERT_EQ(m_nTreeItems + 1, theBackupManager.m_arrBackupTreeItems.GetSize());
    const CBackupTreeItem* pItem =
        static_cast<const CBackupTreeItem*>(theBackupManager.m_arrBackupTreeItems[m_nTreeItems]);
    EXPECT_STREQ("regsitry.kdat", pItem->m_strDataFileName);
    EXPECT_EQ(43u, pItem->m_nType);
    // The key that failed is an error line of the run's report.
    ASSERT_EQ(m_nReportLines + 1, theBackupManager.m_arrRunReport.GetSize());
    EXPECT_NE(-1, theBackupManager.m_arrRunReport[m_nReportLines].Find("Missing"));
}

TEST_F(RegistryHandlerTest, NothingToDoWhenTheCategoryIsNotTicked)
{
    SetKeys({"K1"});
    // The job still holds a key, so the result 6 can come only from the cleared tick.
    m_dataView.SetItemState(m_hRegistry, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK);
    CDataRegistry handler;
    EXPECT_EQ(6, handler.BuildSelectedItems());
    EXPECT_EQ(0, handler.GetItemCount());
    EXPECT_EQ(0, theBackupManager.m_DataMainFiles.GetItemCount());
    EXPECT_EQ(m_nTreeItems, theBackupManager.m_arrBackupTreeItems.GetSize());
}

TEST_F(RegistryHandlerTest, WholeRegistryIgnoresTheKeyList)
{
    SetKeys({"K1", "K2"});
    theBackupManager.m_ProjectDataManager.m_bWholeRegistry = TRUE;
    CDataRegistry handler;
    ASSERT_EQ(0, handler.BuildSelectedItems());
    ASSERT_EQ(1, handler.GetItemCount());
    const CObjectInfo* pObject = handler.m_arrItems[0];
    EXPECT_STREQ("Reg\\allreg.reg", pObject->m_strArchivePath);
    // Compared with Text(156) and with the literal, so a changed text cannot pass just by agreeing
    // with itself.
    EXPECT_STREQ(Text(156), pObject->m_strTreePath);
    EXPECT_STREQ("Entire Registry", pObject->m_strTreePath);
    std::string text = Narrow(qxtest::ReadFileBytes(pObject->m_strSourcePath.GetString()));
    // The editor may list the user's keys below another root name.
    EXPECT_NE(std::string::npos, text.find("\\Software\\QxRegistryHandlerTest\\K2]"));
    // What the editor wrote passes the check its import will make.
    CStringArray roots;
    AddRegistryRoots(roots);
    CString detail;
    EXPECT_EQ(kRegImportOk, CheckRegFileImport(pObject->m_strSourcePath, roots, FALSE, &detail)) << detail;
}

TEST_F(RegistryHandlerTest, StopRequestEndsTheStepWithoutAList)
{
    SetKeys({"K1", "K2"});
    // Set once for both passes, so the second also shows that the first did not use the request
    // up.
    theBackupManager.m_evVerifyStop.Set();
    for (BOOL whole : {FALSE, TRUE}) {
        SCOPED_TRACE(whole);
        theBackupManager.m_ProjectDataManager.m_bWholeRegistry = whole;
        CDataRegistry handler;
        EXPECT_EQ(9, handler.BuildSelectedItems());
        EXPECT_EQ(0, handler.GetItemCount());
        EXPECT_EQ(0, theBackupManager.m_DataMainFiles.GetItemCount());
        EXPECT_EQ(m_nTreeItems, theBackupManager.m_arrBackupTreeItems.GetSize());
    }
}

TEST_F(RegistryHandlerTest, BackupListShowsTheJobsKeys)
{
    CDataRegistry handler;
    EXPECT_TRUE(handler.RefreshList());  // no list yet
    // SetUp emptied the job's key list, so this fill succeeds without a row; it still counts as a
    // list for the RefreshList below.
    EXPECT_EQ(0, handler.FillBackupData(m_list->m_hWnd));
    EXPECT_EQ(0, m_list->GetItemCount());
    EXPECT_FALSE(handler.RefreshList());

    SetKeys({"K1", "K2"});
    // Two rows after the fill, and not three, show that the old ones are cleared first.
    m_list->AddItem("old row", 0);
    EXPECT_EQ(0, handler.FillBackupData(m_list->m_hWnd));
    ASSERT_EQ(2, m_list->GetItemCount());
    for (int row = 0; row < 2; row++) {
        SCOPED_TRACE(row);
        EXPECT_EQ(CString(kFullKey) + (row == 0 ? "\\K1" : "\\K2"), m_list->GetItemText(row, 0));
        LVITEMA item = {};
        item.mask = LVIF_IMAGE | LVIF_STATE;
        item.iItem = row;
        item.stateMask = LVIS_STATEIMAGEMASK;
        ASSERT_TRUE(m_list->GetItem(&item));
        EXPECT_EQ(23, item.iImage);
        // State image 0 means no check box is drawn, although SetUp enabled them for the control.
        EXPECT_EQ(0u, item.state & LVIS_STATEIMAGEMASK);
    }
}

TEST_F(RegistryHandlerTest, RestoreListOffersEveryStoredFileAndRestoresTheCheckedOnes)
{
    ExtractFrom(BackedUpList());
    CDataRegistry handler;
    ASSERT_EQ(0, handler.FillRestoreList(m_list->m_hWnd));
    ASSERT_EQ(3, m_list->GetItemCount());
    for (int row = 0; row < 3; row++) {
        SCOPED_TRACE(row);
        // Each row's value is a pointer to a stored object's record, so the handler has to live as
        // long as the rows are used.
        const CObjectInfo* pObject = reinterpret_cast<const CObjectInfo*>(m_list->GetItemValue(row));
        ASSERT_TRUE(pObject != NULL);
        EXPECT_EQ(pObject->m_strTreePath, m_list->GetItemText(row, 0));
        EXPECT_EQ(CString(kFullKey) + "\\K" + char('1' + row), pObject->m_strTreePath);
        EXPECT_EQ(2, m_list->GetCheck(row));
    }

    // Row 1 is K2, which leaves K1 and K3. No key failed in this backup, so K3 is regfile3.reg
    // here and not regfile4.reg.
    m_list->SetCheck(1, CCheckListCtrl::CHECK_OP_UNCHECK);
    // A record claiming a settings type is still only a registry file here.
    handler.m_arrItems[0]->m_nItemType = 49;
    EXPECT_EQ(0, handler.R_StartRestore());
    ASSERT_EQ(2, handler.GetRestoreCount());
    CString work = theBackupManager.m_ProjectDataManager.GetWorkFolder();
    CString folder;
    for (int i = 0; i < 2; i++) {
        const CObjectInfo* pCopy = handler.m_arrRestoreItems[i];
        const char* file = i == 0 ? "regfile1.reg" : "regfile3.reg";
        SCOPED_TRACE(file);
        EXPECT_EQ("Reg\\" + CString(file), pCopy->m_strArchivePath);
        EXPECT_EQ(43u, pCopy->m_nItemType);
        EXPECT_STREQ(file, FileNamePart(pCopy->m_strRestorePath));
        CString parent = pCopy->m_strRestorePath.Left(pCopy->m_strRestorePath.ReverseFind('\\'));
        // Position 0 means the folder's path starts with the work folder, not merely that it
        // contains it.
        EXPECT_EQ(0, parent.Find(work));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(parent));
        if (i == 1) {
            EXPECT_EQ(folder, parent);  // one folder for the whole restore
        }
        folder = parent;
    }
}

TEST_F(RegistryHandlerTest, RestoreListOfAnArchiveWithoutTheListStaysAsItWas)
{
    theBackupManager.m_fnExtractSeam = [](CString&, const CString&, const CString&) { return 16; };
    // If the extraction fails, the rows on show are kept and its code is passed on; a list that
    // was extracted but cannot be read clears them instead.
    m_list->AddItem("shown before", 0);
    CDataRegistry handler;
    EXPECT_EQ(16, handler.FillRestoreList(m_list->m_hWnd));
    ASSERT_EQ(1, m_list->GetItemCount());
    EXPECT_STREQ("shown before", m_list->GetItemText(0, 0));
}

TEST_F(RegistryHandlerTest, DamagedListIsReportedAndShownEmpty)
{
    std::string bytes = qxtest::ReadFileBytes(BackedUpList().GetString());
    struct Case
    {
        const char* name;
        std::string kdat;
    } const kCases[] = {
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"a null element", std::string("\x01\x00\x00\x00", 4)},  // one element, the null tag
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CString damaged = Folder() + "\\regsitry.kdat";
        Touch(damaged, c.kdat);
        ExtractFrom(damaged);
        m_list->DeleteAllItems();
        m_list->AddItem("shown before", 0);
        theBackupManager.m_arrRunReport.RemoveAll();
        CDataRegistry handler;
        EXPECT_NE(0, handler.FillRestoreList(m_list->m_hWnd));
        EXPECT_EQ(0, m_list->GetItemCount());
        EXPECT_EQ(0, handler.GetItemCount());
        ASSERT_EQ(1, theBackupManager.m_arrRunReport.GetSize());
        EXPECT_STREQ("Failed to read regsitry.kdat", theBackupManager.m_arrRunReport[0]);
        // Restoring after a failed fill is no error: there are no records, so nothing is copied
        // and the result is 0.
        EXPECT_EQ(0, handler.R_StartRestore());
        EXPECT_EQ(0, handler.GetRestoreCount());
    }
    // The failures were wanted, so their traces are taken out of the shared manager before other
    // tests run.
    theBackupManager.m_arrRunReport.RemoveAll();
    theBackupManager.m_bRunFailed = FALSE;
}

}  // namespace
